#pragma once

#include "util/bluetooth/bluetooth_backend.h"

#include <memory>

class BluetoothLink;

// The system's Bluetooth through the Bluetooth module (QtBluetooth), loaded
// at the first call. Without an adapter, or without the module, it is off and
// its scans end at once, empty; a module that cannot be loaded is said once.
class QtBluetoothBackend : public BluetoothBackend {
    Q_OBJECT
public:
    explicit QtBluetoothBackend(QObject *parent = nullptr);
    ~QtBluetoothBackend() override;

    bool isOn() const override;
    void turnOn() override;
    void startScan(int type) override;
    void stopScan() override;
    bool isScanning() const override;
    QList<PrinterDevice> found() const override { return found_; }
    void connectTo(const PrinterDevice &device) override;
    void disconnectFrom() override;
    bool isLinked() const override;
    bool write(const QByteArray &bytes) override;

private:
    BluetoothLink *link() const;
    void endScan();

    mutable std::unique_ptr<BluetoothLink> link_;
    QList<PrinterDevice> found_;
    bool scanning_ = false;
};
