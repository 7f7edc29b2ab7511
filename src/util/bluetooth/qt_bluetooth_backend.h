#pragma once

#include "util/bluetooth/bluetooth_backend.h"

class QBluetoothDeviceDiscoveryAgent;
class QBluetoothLocalDevice;
class QBluetoothSocket;

// The system's Bluetooth through QtBluetooth: the local adapter for power,
// a discovery agent for scans, an RFCOMM socket to the printer's serial-port
// service. Without an adapter it is off and its scans end at once, empty.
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
    bool isLinked() const override { return linked_; }
    bool write(const QByteArray &bytes) override;

private:
    QBluetoothLocalDevice *local();
    void endScan();
    void unlink();

    QBluetoothLocalDevice *local_ = nullptr;
    QBluetoothDeviceDiscoveryAgent *agent_ = nullptr;
    QBluetoothSocket *socket_ = nullptr;
    QList<PrinterDevice> found_;
    bool scanning_ = false;
    bool linked_ = false;
};
