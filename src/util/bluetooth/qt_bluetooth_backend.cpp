#include "util/bluetooth/qt_bluetooth_backend.h"

#include <QBluetoothDeviceDiscoveryAgent>
#include <QBluetoothDeviceInfo>
#include <QBluetoothLocalDevice>
#include <QBluetoothSocket>
#include <QBluetoothUuid>
#include <QTimer>

QtBluetoothBackend::QtBluetoothBackend(QObject *parent) : BluetoothBackend(parent) {}

QtBluetoothBackend::~QtBluetoothBackend() = default;

QBluetoothLocalDevice *QtBluetoothBackend::local() {
    if (!local_) {
        local_ = new QBluetoothLocalDevice(this);
        connect(local_, &QBluetoothLocalDevice::hostModeStateChanged, this,
                [this](QBluetoothLocalDevice::HostMode mode) {
                    if (mode == QBluetoothLocalDevice::HostPoweredOff) {
                        unlink();
                        emit stateChanged(10);
                    } else {
                        emit stateChanged(12);
                    }
                });
    }
    return local_;
}

bool QtBluetoothBackend::isOn() const {
    auto *self = const_cast<QtBluetoothBackend *>(this);
    QBluetoothLocalDevice *device = self->local();
    return device->isValid() && device->hostMode() != QBluetoothLocalDevice::HostPoweredOff;
}

void QtBluetoothBackend::turnOn() {
    QBluetoothLocalDevice *device = local();
    if (!device->isValid())
        return;
    emit stateChanged(11);
    device->powerOn();
}

void QtBluetoothBackend::startScan(int type) {
    found_.clear();
    emit devicesChanged(found_);
    if (!isOn()) {
        QTimer::singleShot(0, this, &BluetoothBackend::scanEnded);
        return;
    }
    if (!agent_) {
        agent_ = new QBluetoothDeviceDiscoveryAgent(this);
        connect(agent_, &QBluetoothDeviceDiscoveryAgent::deviceDiscovered, this, [this](const QBluetoothDeviceInfo &info) {
            const QString address = info.address().toString();
            for (const PrinterDevice &known : found_)
                if (known.address == address)
                    return;
            const bool le = info.coreConfigurations() & QBluetoothDeviceInfo::LowEnergyCoreConfiguration;
            const bool classic = info.coreConfigurations() & QBluetoothDeviceInfo::BaseRateCoreConfiguration;
            found_.append({info.name(), address, classic && le ? 3 : le ? 2 : 1});
            emit devicesChanged(found_);
        });
        connect(agent_, &QBluetoothDeviceDiscoveryAgent::finished, this, &QtBluetoothBackend::endScan);
        connect(agent_, &QBluetoothDeviceDiscoveryAgent::canceled, this, &QtBluetoothBackend::endScan);
        connect(agent_, &QBluetoothDeviceDiscoveryAgent::errorOccurred, this, &QtBluetoothBackend::endScan);
    }
    QBluetoothDeviceDiscoveryAgent::DiscoveryMethods methods;
    if (type & 1)
        methods |= QBluetoothDeviceDiscoveryAgent::ClassicMethod;
    if (type & 2)
        methods |= QBluetoothDeviceDiscoveryAgent::LowEnergyMethod;
    scanning_ = true;
    agent_->start(methods);
    if (!agent_->isActive())
        QTimer::singleShot(0, this, &QtBluetoothBackend::endScan);
}

void QtBluetoothBackend::endScan() {
    if (!scanning_)
        return;
    scanning_ = false;
    emit scanEnded();
}

void QtBluetoothBackend::stopScan() {
    if (agent_ && agent_->isActive())
        agent_->stop();
    endScan();
}

bool QtBluetoothBackend::isScanning() const { return scanning_; }

void QtBluetoothBackend::connectTo(const PrinterDevice &device) {
    if (!device.address || !isOn()) {
        QTimer::singleShot(0, this, [this]() { emit stateChanged(0); });
        return;
    }
    if (socket_)
        socket_->deleteLater();
    linked_ = false;
    socket_ = new QBluetoothSocket(QBluetoothServiceInfo::RfcommProtocol, this);
    QBluetoothSocket *socket = socket_;
    connect(socket, &QBluetoothSocket::connected, this, [this, socket]() {
        if (socket != socket_)
            return;
        linked_ = true;
        emit stateChanged(1);
    });
    auto lost = [this, socket]() {
        if (socket != socket_)
            return;
        unlink();
        emit stateChanged(0);
    };
    connect(socket, &QBluetoothSocket::disconnected, this, lost);
    connect(socket, &QBluetoothSocket::errorOccurred, this, lost);
    socket->connectToService(QBluetoothAddress(*device.address),
                             QBluetoothUuid(QBluetoothUuid::ServiceClassUuid::SerialPort));
}

void QtBluetoothBackend::unlink() {
    linked_ = false;
    if (socket_) {
        socket_->disconnect(this);
        socket_->abort();
        socket_->deleteLater();
        socket_ = nullptr;
    }
}

void QtBluetoothBackend::disconnectFrom() {
    const bool had = socket_ != nullptr;
    unlink();
    if (had)
        QTimer::singleShot(0, this, [this]() { emit stateChanged(0); });
}

bool QtBluetoothBackend::write(const QByteArray &bytes) {
    if (!linked_ || !socket_)
        return false;
    return socket_->write(bytes) == bytes.size();
}
