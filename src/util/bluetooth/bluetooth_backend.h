#pragma once

#include "util/print_utils.h"

#include <QByteArray>
#include <QList>
#include <QObject>

// What the printer driver needs of the system's Bluetooth: power, discovery
// and one byte link to the connected printer. Codes on `stateChanged`:
// 10 off, 11 turning on, 12 on, 13 turning off; 1 printer linked, 0 unlinked.
class BluetoothBackend : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;

    virtual bool isOn() const = 0;
    virtual void turnOn() = 0;
    // `type`: 1 classic, 2 low energy, 3 both. Ends with `scanEnded`, at once
    // when there is nothing to scan with.
    virtual void startScan(int type) = 0;
    virtual void stopScan() = 0;
    virtual bool isScanning() const = 0;
    virtual QList<PrinterDevice> found() const = 0;
    virtual void connectTo(const PrinterDevice &device) = 0;
    virtual void disconnectFrom() = 0;
    virtual bool isLinked() const = 0;
    virtual bool write(const QByteArray &bytes) = 0;

signals:
    void stateChanged(int code);
    void devicesChanged(const QList<PrinterDevice> &devices);
    void scanEnded();
};
