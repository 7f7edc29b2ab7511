#pragma once

#include "util/print_utils.h"

#include <QByteArray>
#include <QList>
#include <QObject>
#include <functional>
#include <nlohmann/json.hpp>
#include <qcoro/qcorotask.h>

class BluetoothBackend;

// The Bluetooth printer driver of the phone layout: scanning, the connection
// and the receipt (ESC/POS) and label (TSPL) bytes, over a BluetoothBackend.
class PrinterDriver : public QObject {
    Q_OBJECT
public:
    using Map = nlohmann::ordered_json;

    static PrinterDriver &inst();

    // Tests put a scripted backend in (not owned); null goes back to the
    // system's, made on first use.
    void setBackend(BluetoothBackend *backend);
    BluetoothBackend *backend();
    bool uses(const BluetoothBackend *backend) const { return backend_ == backend; }

    bool isOn();
    // The state stream: `callback` gets the current code on the next turn of
    // the event loop, then every change, while `context` lives.
    void listenState(QObject *context, std::function<void(int)> callback);
    // The devices found when the scan ends, `timeoutMs` (scaled) after its start.
    QCoro::Task<QList<PrinterDevice>> startScan(int timeoutMs);
    QList<PrinterDevice> scanResults();
    bool isScanning();
    void stopScan();
    void connect(const PrinterDevice &device);
    void disconnect();
    QCoro::Task<> turnOn();
    QCoro::Task<> printReceipt(Map config, QList<PrinterLine> lines);
    QCoro::Task<> printLabel(Map config, QList<PrinterLine> lines);

    static QByteArray receiptBytes(const Map &config, const QList<PrinterLine> &lines);
    static QByteArray labelBytes(const Map &config, const QList<PrinterLine> &lines);

signals:
    void state(int code);
    void scanResultsChanged(const QList<PrinterDevice> &devices);

private:
    PrinterDriver() = default;
    void attach(BluetoothBackend *backend);

    BluetoothBackend *backend_ = nullptr;
    BluetoothBackend *own_ = nullptr;
};
