/*
 * Plays printers and a power switch on timers, so delays and silence can be tested without
 * hardware. A scan, connect or disconnect request returns at once, and its outcome comes later as
 * a signal from a single-shot timer tied to this object. State can change while such a timer runs,
 * so the callbacks check it again when they fire.
 */
#include "support/fake_bluetooth_backend.h"

#include "util/bluetooth/printer_driver.h"

#include <QTimer>

namespace {
int fakeScaled(int ms) { return qMax(0, qRound(ms * BluePrint::timeScale())); }
} // namespace

FakeBluetoothBackend::FakeBluetoothBackend(QList<Printer> list, bool on) : printers(std::move(list)), on_(on) {
    PrinterDriver::inst().setBackend(this);
}

FakeBluetoothBackend::~FakeBluetoothBackend() {
    // Another backend may have been installed since, and that one must stay.
    if (PrinterDriver::inst().uses(this))
        PrinterDriver::inst().setBackend(nullptr);
}

QList<FakeBluetoothBackend::Printer> FakeBluetoothBackend::twoPrinters() {
    return {
        {{QStringLiteral("小票机-58"), QStringLiteral("00:11:22:33:44:55"), 1}},
        {{QStringLiteral("标签机-40"), QStringLiteral("66:77:88:99:AA:BB"), 3}},
    };
}

void FakeBluetoothBackend::turnOn() {
    ++turnOnCalls;
    if (on_)
        return;
    emit stateChanged(11);
    QTimer::singleShot(fakeScaled(turnOnMs), this, [this]() { setPower(true); });
}

void FakeBluetoothBackend::setPower(bool on) {
    if (on_ == on)
        return;
    // The switching code goes out while isOn() still gives the old value; 12 or 10 follows once
    // the new one holds. Switching off drops the link without a code 0.
    emit stateChanged(on ? 11 : 13);
    on_ = on;
    if (!on) {
        linked_.clear();
        stopScan();
    }
    emit stateChanged(on ? 12 : 10);
}

void FakeBluetoothBackend::startScan(int) {
    ++scanCalls;
    found_.clear();
    emit devicesChanged(found_);
    scanning_ = true;
    if (!on_) {
        QTimer::singleShot(0, this, [this]() { stopScan(); });
        return;
    }
    // The printers come in one by one, in their order.
    const int generation = ++generation_;
    for (int i = 0; i < printers.size(); ++i) {
        QTimer::singleShot(fakeScaled(10 * (i + 1)), this, [this, generation, i]() {
            // Starting or stopping a scan changes generation_, so timers left from an earlier scan
            // add nothing. The list is public and may have shrunk meanwhile, hence the check on i.
            if (generation != generation_ || !scanning_ || i >= printers.size())
                return;
            found_.append(printers[i].device);
            emit devicesChanged(found_);
        });
    }
}

void FakeBluetoothBackend::stopScan() {
    if (!scanning_)
        return;
    scanning_ = false;
    ++generation_;
    emit scanEnded();
}

void FakeBluetoothBackend::connectTo(const PrinterDevice &device) {
    connectCalls.append(device.address.value_or(QString()));
    if (!on_)
        return;
    for (const Printer &printer : printers) {
        // A negative delay means no signal comes, though the request is already recorded.
        if (printer.device.address != device.address || printer.connectAfterMs < 0)
            continue;
        const QString address = *device.address;
        QTimer::singleShot(fakeScaled(printer.connectAfterMs), this, [this, address]() {
            if (!on_)
                return;
            linked_ = address;
            emit stateChanged(1);
        });
        return;
    }
}

void FakeBluetoothBackend::disconnectFrom() {
    ++disconnectCalls;
    if (linked_.isEmpty())
        return;
    // Used when the linked printer is no longer in the list.
    int after = 50;
    for (const Printer &printer : printers)
        if (printer.device.address == linked_)
            after = printer.disconnectAfterMs;
    if (after < 0)
        return;
    const QString address = linked_;
    QTimer::singleShot(fakeScaled(after), this, [this, address]() {
        // The link may have dropped or moved to another printer during the delay.
        if (linked_ != address)
            return;
        linked_.clear();
        emit stateChanged(0);
    });
}

bool FakeBluetoothBackend::write(const QByteArray &bytes) {
    if (linked_.isEmpty())
        return false;
    received[linked_].append(bytes);
    return true;
}
