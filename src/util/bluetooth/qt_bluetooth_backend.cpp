/*
 * Hands Bluetooth requests to a link object that a run-time module supplies on first need, and
 * turns the link's callbacks into signals. link() creates that object and keeps it in link_ for
 * later calls. A scan runs from startScan(), which empties found_, through the found callback,
 * which fills it, to endScan(), which closes it.
 */
#include "util/bluetooth/qt_bluetooth_backend.h"

#include "util/bluetooth/bluetooth_link.h"
#include "util/lazy_module.h"

#include <QTimer>

QtBluetoothBackend::QtBluetoothBackend(QObject *parent) : BluetoothBackend(parent) {}

// The link goes first: its objects wind down while the signals it calls are still here.
QtBluetoothBackend::~QtBluetoothBackend() { link_.reset(); }

BluetoothLink *QtBluetoothBackend::link() const {
    if (link_)
        return link_.get();
    auto *module = LazyModule::getOrTell<BluetoothModule>(QStringLiteral("bluetooth"), KELVO_BLUETOOTH_ENTRY);
    if (!module)
        return nullptr;
    auto *self = const_cast<QtBluetoothBackend *>(this);
    BluetoothLink::Events events{
        .stateChanged = [self](int code) { emit self->stateChanged(code); },
        .found =
            [self](const QString &name, const QString &address, int type) {
                // A device announced again under a known address is dropped, so devicesChanged
                // goes out only when the list has grown.
                for (const PrinterDevice &known : self->found_)
                    if (known.address == address)
                        return;
                self->found_.append({name, address, type});
                emit self->devicesChanged(self->found_);
            },
        .scanEnded = [self] { self->endScan(); },
    };
    link_.reset(module->newLink(std::move(events)));
    return link_.get();
}

bool QtBluetoothBackend::isOn() const { return link() && link()->isOn(); }

void QtBluetoothBackend::turnOn() {
    if (link())
        link()->turnOn();
}

void QtBluetoothBackend::startScan(int type) {
    found_.clear();
    emit devicesChanged(found_);
    if (!isOn()) {
        // Queued, so the end reaches the caller only after startScan() has returned.
        QTimer::singleShot(0, this, &BluetoothBackend::scanEnded);
        return;
    }
    // Set before the link is asked, because endScan() ignores an end that arrives while scanning_
    // is false.
    scanning_ = true;
    if (!link()->startScan(type))
        QTimer::singleShot(0, this, &QtBluetoothBackend::endScan);
}

void QtBluetoothBackend::endScan() {
    // stopScan() and the link's own callback can both report the same end; the flag lets only the
    // first through.
    if (!scanning_)
        return;
    scanning_ = false;
    emit scanEnded();
}

void QtBluetoothBackend::stopScan() {
    if (link())
        link()->stopScan();
    endScan();
}

bool QtBluetoothBackend::isScanning() const { return scanning_; }

void QtBluetoothBackend::connectTo(const PrinterDevice &device) {
    if (!link()) {
        QTimer::singleShot(0, this, [this]() { emit stateChanged(0); });
        return;
    }
    link()->connectTo(device.address.value_or(QString()));
}

void QtBluetoothBackend::disconnectFrom() {
    if (link())
        link()->disconnectFrom();
}

// Looks at link_ rather than link(), so asking does not load the module.
bool QtBluetoothBackend::isLinked() const { return link_ && link_->isLinked(); }

bool QtBluetoothBackend::write(const QByteArray &bytes) { return link() && link()->write(bytes); }
