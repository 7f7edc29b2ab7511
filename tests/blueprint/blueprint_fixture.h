/*
 * Gives the printer tests a common ground: a fake Bluetooth backend, recorders for toasts and
 * notices, and helpers that store or connect a printer. A bench resets the shared BluePrint
 * instance and clears both stored printers, so a test builds its bench first, then stores
 * printers, then starts the service. The waits run the event loop, so pending signals and timers
 * are served, and give up after kPatienceMs.
 */
#pragma once

#include "support/fake_bluetooth_backend.h"
#include "support/toast_recorder.h"
#include "support/ui_recorder.h"
#include "util/bluetooth/printer_driver.h"
#include "util/print_utils.h"
#include "util/sp_util.h"
#include "util/state_notify.h"

#include <QObject>
#include <QTest>
#include <memory>
#include <qcoro/qcorotask.h>

namespace blueprint_test {

// Printing waits scaled down a hundred times: a 4 s scan takes 40 ms.
inline constexpr double kFastTime = 0.01;

inline PrinterDevice receiptPrinter() { return FakeBluetoothBackend::twoPrinters().at(0).device; }
inline PrinterDevice labelPrinter() { return FakeBluetoothBackend::twoPrinters().at(1).device; }

// Counts "refreshPrinter" while it lives.
class RefreshCounter : public QObject {
public:
    RefreshCounter() {
        StateNotify::inst().listen(kRefreshPrinter, this, [this](const QVariant &) { ++count; });
    }
    // The listener captures this, so it has to be cancelled before the object goes.
    ~RefreshCounter() override { StateNotify::inst().cancel(kRefreshPrinter, this); }
    int count = 0;
};

// A fresh service over a fresh fake, with nothing stored.
struct PrinterBench {
    explicit PrinterBench(QList<FakeBluetoothBackend::Printer> printers = FakeBluetoothBackend::twoPrinters(),
                          bool on = true)
        : fake(std::move(printers), on) {
        BluePrint::setTimeScale(kFastTime);
        BluePrint::inst().resetForTest();
        SpUtil::remove(QStringLiteral("receiptPrinter"));
        SpUtil::remove(QStringLiteral("LabelPrinter"));
    }
    // This body runs before the members are destroyed, so the service is reset while the fake
    // still exists.
    ~PrinterBench() {
        BluePrint::inst().resetForTest();
        BluePrint::setTimeScale(1.0);
    }

    // Listens, and lets the first state (Bluetooth on: a scan) settle.
    bool listen() {
        BluePrint &bp = BluePrint::inst();
        bp.addListen();
        if (!fake.isOn())
            return true;
        return QTest::qWaitFor([&] { return bp.isBlueOn && !fake.isScanning(); }, kelvo::test::kPatienceMs);
    }

    bool connect(const PrinterDevice &device) {
        const bool ok = QCoro::waitFor(BluePrint::inst().connectPrint(device));
        return ok && QTest::qWaitFor([] { return !BluePrint::inst().isConnecting; }, kelvo::test::kPatienceMs);
    }

    FakeBluetoothBackend fake;
    ToastRecorder toasts;
    UiRecorder ui;
};

// Call it after the bench is built, as the bench's constructor removes both keys.
inline void storePrinter(const QString &key, const PrinterDevice &device) { SpUtil::putObject(key, device.toMap()); }

} // namespace blueprint_test
