// The Bluetooth module: QtBluetooth behind BluetoothLink, loaded on first use.
// The local adapter for power, a discovery agent for scans, an RFCOMM socket
// to the printer's serial-port service. Without an adapter it is off and
// starts no scan.
#include "util/bluetooth/bluetooth_link.h"

#include <QBluetoothDeviceDiscoveryAgent>
#include <QBluetoothDeviceInfo>
#include <QBluetoothLocalDevice>
#include <QBluetoothSocket>
#include <QBluetoothUuid>
#include <QTimer>

namespace {

// Turns requests for power, scans, links and writes into QtBluetooth calls and reports the outcome
// through the callbacks in events_. The adapter object and the scan agent are made at first need
// and kept, while each connectTo that goes ahead makes a new socket. stateChanged carries two sets
// of numbers: 10, 11 and 12 for the adapter, 0 and 1 for the link. write works only after the
// socket's connected signal has set linked_.
class QtBluetoothLink : public BluetoothLink {
public:
    explicit QtBluetoothLink(Events events) : events_(std::move(events)) {}

    bool isOn() override {
        QBluetoothLocalDevice *device = local();
        return device->isValid() && device->hostMode() != QBluetoothLocalDevice::HostPoweredOff;
    }

    void turnOn() override {
        QBluetoothLocalDevice *device = local();
        if (!device->isValid())
            return;
        // Sent before powerOn, so the owner hears 11 ahead of the 12 that the handler in local()
        // sends once the adapter is up.
        events_.stateChanged(11);
        device->powerOn();
    }

    bool startScan(int type) override {
        if (!isOn())
            return false;
        // The agent is reused, so its handlers are connected once; connecting them per scan would
        // report each device several times.
        if (!agent_) {
            agent_ = new QBluetoothDeviceDiscoveryAgent(&context_);
            QObject::connect(agent_, &QBluetoothDeviceDiscoveryAgent::deviceDiscovered, &context_,
                             [this](const QBluetoothDeviceInfo &info) {
                                 const bool le = info.coreConfigurations() & QBluetoothDeviceInfo::LowEnergyCoreConfiguration;
                                 const bool classic = info.coreConfigurations() & QBluetoothDeviceInfo::BaseRateCoreConfiguration;
                                 // A device with both radios gives 3, one with low energy alone 2,
                                 // and everything else 1, including a device that states neither
                                 // configuration.
                                 events_.found(info.name(), info.address().toString(), classic && le ? 3 : le ? 2 : 1);
                             });
            auto ended = [this] { events_.scanEnded(); };
            QObject::connect(agent_, &QBluetoothDeviceDiscoveryAgent::finished, &context_, ended);
            QObject::connect(agent_, &QBluetoothDeviceDiscoveryAgent::canceled, &context_, ended);
            QObject::connect(agent_, &QBluetoothDeviceDiscoveryAgent::errorOccurred, &context_, ended);
        }
        QBluetoothDeviceDiscoveryAgent::DiscoveryMethods methods;
        // The type is a bit set: 1 asks for classic, 2 for low energy, and 3 for both.
        if (type & 1)
            methods |= QBluetoothDeviceDiscoveryAgent::ClassicMethod;
        if (type & 2)
            methods |= QBluetoothDeviceDiscoveryAgent::LowEnergyMethod;
        agent_->start(methods);
        // start() returns nothing, so the agent's activity tells whether the scan began.
        return agent_->isActive();
    }

    void stopScan() override {
        // Stopping makes the agent emit canceled, so the owner still gets scanEnded.
        if (agent_ && agent_->isActive())
            agent_->stop();
    }

    void connectTo(const QString &address) override {
        if (address.isEmpty() || !isOn()) {
            // Posted through the event loop, so the owner hears the refusal after connectTo has
            // returned, not from inside the call.
            QTimer::singleShot(0, &context_, [this]() { events_.stateChanged(0); });
            return;
        }
        // The old socket lives until the event loop deletes it and may still signal; the handlers
        // below drop such signals by comparing sockets.
        if (socket_)
            socket_->deleteLater();
        linked_ = false;
        socket_ = new QBluetoothSocket(QBluetoothServiceInfo::RfcommProtocol, &context_);
        QBluetoothSocket *socket = socket_;
        QObject::connect(socket, &QBluetoothSocket::connected, &context_, [this, socket]() {
            if (socket != socket_)
                return;
            linked_ = true;
            events_.stateChanged(1);
        });
        // One failure can raise both errorOccurred and disconnected. The first to arrive clears
        // socket_ through unlink, so the owner gets a single 0.
        auto lost = [this, socket]() {
            if (socket != socket_)
                return;
            unlink();
            events_.stateChanged(0);
        };
        QObject::connect(socket, &QBluetoothSocket::disconnected, &context_, lost);
        QObject::connect(socket, &QBluetoothSocket::errorOccurred, &context_, lost);
        socket->connectToService(QBluetoothAddress(address),
                                 QBluetoothUuid(QBluetoothUuid::ServiceClassUuid::SerialPort));
    }

    void disconnectFrom() override {
        // Read before unlink clears socket_. It is also true for a socket still connecting, so
        // giving up an attempt reports 0 too.
        const bool had = socket_ != nullptr;
        unlink();
        if (had)
            QTimer::singleShot(0, &context_, [this]() { events_.stateChanged(0); });
    }

    bool isLinked() const override { return linked_; }

    bool write(const QByteArray &bytes) override {
        if (!linked_ || !socket_)
            return false;
        // True means the socket accepted all the bytes, not that the printer has received them. An
        // error or a short count gives false.
        return socket_->write(bytes) == bytes.size();
    }

private:
    QBluetoothLocalDevice *local() {
        if (!local_) {
            local_ = new QBluetoothLocalDevice(&context_);
            QObject::connect(local_, &QBluetoothLocalDevice::hostModeStateChanged, &context_,
                             [this](QBluetoothLocalDevice::HostMode mode) {
                                 // Every mode other than powered off reports 12, so a switch
                                 // between connectable and discoverable sends 12 again.
                                 if (mode == QBluetoothLocalDevice::HostPoweredOff) {
                                     // The link goes first, so isLinked() is already false when
                                     // the owner hears 10. No separate 0 follows.
                                     unlink();
                                     events_.stateChanged(10);
                                 } else {
                                     events_.stateChanged(12);
                                 }
                             });
        }
        return local_;
    }

    void unlink() {
        linked_ = false;
        if (socket_) {
            // The handlers are cut off before abort(), whose disconnected signal would otherwise
            // run them in the middle of this method.
            socket_->disconnect(&context_);
            socket_->abort();
            // Deleted later because unlink can run inside a signal of this very socket.
            socket_->deleteLater();
            socket_ = nullptr;
        }
    }

    Events events_;
    // The receiver of every connection and timer here, and the owner of the
    // objects below; it goes before the callbacks.
    QObject context_;
    QBluetoothLocalDevice *local_ = nullptr;
    QBluetoothDeviceDiscoveryAgent *agent_ = nullptr;
    QBluetoothSocket *socket_ = nullptr;
    bool linked_ = false;
};

class QtBluetoothModule : public BluetoothModule {
public:
    // The module keeps no pointer to the link, so its lifetime is the caller's affair.
    BluetoothLink *newLink(BluetoothLink::Events events) override { return new QtBluetoothLink(std::move(events)); }
};

} // namespace

// The pointer is cast to the base class before it becomes void*, so the loader must cast it back
// to exactly BluetoothModule. The object is static and must not be deleted.
extern "C" Q_DECL_EXPORT void *kelvoBluetoothModule() {
    static QtBluetoothModule module;
    return static_cast<BluetoothModule *>(&module);
}
