#pragma once

#include "util/bluetooth/bluetooth_backend.h"

#include <QHash>
#include <QList>
#include <QString>

// A scripted Bluetooth for tests: printers that answer a connect after so many
// (scaled) milliseconds or never, a power switch, and the bytes each printer
// received, one entry per print call. Installs itself as the driver's backend.
class FakeBluetoothBackend : public BluetoothBackend {
    Q_OBJECT
public:
    struct Printer {
        PrinterDevice device;
        int connectAfterMs = 100; // -1: never answers
        int disconnectAfterMs = 50; // -1: never lets go
    };

    explicit FakeBluetoothBackend(QList<Printer> printers = {}, bool on = true);
    ~FakeBluetoothBackend() override;

    // A receipt and a label printer, both answering.
    static QList<Printer> twoPrinters();

    bool isOn() const override { return on_; }
    void turnOn() override;
    void startScan(int type) override;
    void stopScan() override;
    bool isScanning() const override { return scanning_; }
    QList<PrinterDevice> found() const override { return found_; }
    void connectTo(const PrinterDevice &device) override;
    void disconnectFrom() override;
    bool isLinked() const override { return !linked_.isEmpty(); }
    bool write(const QByteArray &bytes) override;

    // Switches the power as the system would, with its state codes.
    void setPower(bool on);

    QList<Printer> printers;
    int turnOnMs = 100; // from the ask to switch on to code 12
    QHash<QString, QList<QByteArray>> received; // address → one entry per print
    QStringList connectCalls; // addresses asked for
    int disconnectCalls = 0;
    int turnOnCalls = 0;
    int scanCalls = 0;
    QString linked() const { return linked_; }

private:
    bool on_;
    bool scanning_ = false;
    QList<PrinterDevice> found_;
    QString linked_;
    int generation_ = 0;
};
