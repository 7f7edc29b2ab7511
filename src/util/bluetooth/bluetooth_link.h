#pragma once

#include <QByteArray>
#include <QString>
#include <functional>

// The system's Bluetooth as the Bluetooth module (libkelvo_bluetooth.so,
// src/modules/bluetooth) offers it to QtBluetoothBackend: plain calls one way,
// callbacks the other, so that the module needs none of the program's symbols.
class BluetoothLink {
public:
    struct Events {
        std::function<void(int code)> stateChanged; // BluetoothBackend's codes
        std::function<void(const QString &name, const QString &address, int type)> found;
        std::function<void()> scanEnded;
    };

    virtual ~BluetoothLink() = default;
    virtual bool isOn() = 0;
    virtual void turnOn() = 0;
    // false when no scan started (no adapter, or it is off)
    virtual bool startScan(int type) = 0;
    virtual void stopScan() = 0;
    virtual void connectTo(const QString &address) = 0;
    virtual void disconnectFrom() = 0;
    virtual bool isLinked() const = 0;
    virtual bool write(const QByteArray &bytes) = 0;
};

class BluetoothModule {
public:
    virtual ~BluetoothModule() = default;
    virtual BluetoothLink *newLink(BluetoothLink::Events events) = 0;
};

// The module's entry: returns its one BluetoothModule.
#define KELVO_BLUETOOTH_ENTRY "kelvoBluetoothModule"
