/*
 * Drives the Bluetooth printer through PrinterDriver and mirrors its state in flags, announced by
 * a published event. init() restores the stored printer and connects when a scan sees its address;
 * connectPrint() switches printers and drops the old link before it hands over to connectDevice().
 * Results arrive as state codes in onState(), which changes isConnected, while the waiting
 * coroutines poll that flag. So addListen() must have run before a connection or a disconnection
 * can be noticed.
 */
#include "util/print_utils.h"

#include "util/bluetooth/bluetooth_backend.h"
#include "util/bluetooth/printer_driver.h"
#include "util/sp_util.h"
#include "util/state_notify.h"
#include "util/toast.h"
#include "util/ui_service.h"

#include <QDebug>
#include <QPointer>
#include <chrono>
#include <qcoro/qcorotimer.h>

namespace {
double g_printTimeScale = 1.0;
const QString kConnectTimeout = QStringLiteral("连接打印机超时，请检查打印机是否打开");

// The stored printer of a preference key; an absent key is an empty object.
std::optional<PrinterDevice> storedPrinter(const QString &key) {
    const auto map = SpUtil::getObject(key);
    // An empty object means that no printer is stored; it must not become a device with every
    // field missing.
    if (!map || !map->is_object() || map->empty())
        return std::nullopt;
    return PrinterDevice::fromMap(*map);
}
} // namespace

nlohmann::ordered_json PrinterDevice::toMap() const {
    nlohmann::ordered_json map = nlohmann::ordered_json::object();
    if (name)
        map["name"] = name->toStdString();
    if (address)
        map["address"] = address->toStdString();
    if (type)
        map["type"] = *type;
    return map;
}

PrinterDevice PrinterDevice::fromMap(const nlohmann::ordered_json &map) {
    PrinterDevice device;
    if (!map.is_object())
        return device;
    if (auto it = map.find("name"); it != map.end() && it->is_string())
        device.name = QString::fromStdString(it->get<std::string>());
    if (auto it = map.find("address"); it != map.end() && it->is_string())
        device.address = QString::fromStdString(it->get<std::string>());
    // Any JSON number is accepted and its fraction cut, so 3.7 becomes 3. A field of another JSON
    // type stays unset instead of throwing.
    if (auto it = map.find("type"); it != map.end() && it->is_number())
        device.type = static_cast<int>(it->get<double>());
    return device;
}

nlohmann::ordered_json PrinterLine::toMap() const {
    nlohmann::ordered_json map = nlohmann::ordered_json::object();
    if (type)
        map["type"] = type->toStdString();
    if (content)
        map["content"] = content->toStdString();
    // The numbers are written even when zero; only type and content can be absent from the map.
    map["size"] = size;
    map["align"] = align;
    map["weight"] = weight;
    map["width"] = width;
    map["height"] = height;
    map["underline"] = underline;
    map["linefeed"] = linefeed;
    map["x"] = x;
    map["y"] = y;
    return map;
}

BluePrint::BluePrint() : driver(&PrinterDriver::inst()) {}

BluePrint &BluePrint::inst() {
    static BluePrint printer;
    return printer;
}

QCoro::Task<> BluePrint::delay(int ms) {
    // 200 ms at scale 0.01 sleeps 2 ms; a negative product is raised to 0.
    co_await QCoro::sleepFor(std::chrono::milliseconds(qMax(0, qRound(ms * g_printTimeScale))));
}

void BluePrint::setTimeScale(double scale) { g_printTimeScale = scale; }
double BluePrint::timeScale() { return g_printTimeScale; }

void BluePrint::publish() { StateNotify::inst().publish(kRefreshPrinter); }

void BluePrint::resetForTest() {
    isBlueOn = false;
    device.reset();
    isConnected = false;
    isConnecting = false;
    listening_ = false;
    // With listening_ cleared, a handler left connected would run beside the one that the next
    // addListen() adds.
    QObject::disconnect(driver, &PrinterDriver::state, nullptr, nullptr);
}

QCoro::Task<> BluePrint::init() {
    initialised_ = true;
    // Listening starts before the disconnect, so a state change caused by it is already seen.
    addListen();
    driver->disconnect();
    device = storedPrinter(QStringLiteral("receiptPrinter"));
    if (!device)
        device = storedPrinter(QStringLiteral("LabelPrinter"));
    if (!device)
        co_return;
    const QString address = device->address.value_or(QString());
    const QList<PrinterDevice> found = co_await scanPrint();
    for (const PrinterDevice &seen : found) {
        // device is tested again because it may have changed while the scan was awaited.
        if (seen.address.value_or(QString()) == address && device) {
            (void)connectDevice(*device);
            break;
        }
    }
}

void BluePrint::addListen() {
    if (listening_)
        return;
    listening_ = true;
    driver->listenState(driver, [this](int code) { (void)onState(code); });
}

QCoro::Task<> BluePrint::onState(int code) {
    // Codes 10 to 13 report Bluetooth itself (off, turning on, on, turning off), 1 and 0 the
    // printer link. The two passing states are only logged and change no flag.
    switch (code) {
    case 13:
        qDebug() << "正在关闭蓝牙";
        break;
    case 11:
        qDebug() << "正在打开蓝牙";
        break;
    case 10:
        qDebug() << "蓝牙已关闭";
        isConnecting = false;
        isConnected = false;
        publish();
        break;
    case 12:
        qDebug() << "蓝牙已打开" << isBlueOn;
        // Setting the flag before the first wait keeps a second code 12 from starting another scan
        // or connection.
        if (!isBlueOn) {
            isBlueOn = true;
            if (!device) {
                if (!driver->isScanning())
                    co_await driver->startScan(4000);
            } else {
                co_await connectPrint(*device);
            }
        }
        publish();
        break;
    case 1:
        qDebug() << "打印机已经连接---------";
        // isConnected turns true only after this wait, so its 2 seconds count against the time
        // limit in connectDevice().
        co_await delay(2000);
        isConnecting = false;
        isConnected = true;
        publish();
        break;
    case 0:
        qDebug() << "打印机取消连接..........";
        isConnected = false;
        isConnecting = false;
        publish();
        break;
    default:
        qDebug() << QStringLiteral("其他打印状态变化---%1----").arg(code);
        break;
    }
}

QCoro::Task<QList<PrinterDevice>> BluePrint::scanPrint(bool openTips) {
    // With Bluetooth off the caller gets an empty list, the same as from a scan that finds
    // nothing; openTips only adds the message.
    QList<PrinterDevice> list;
    isBlueOn = driver->isOn();
    if (isBlueOn) {
        qDebug() << "正在扫描.....";
        list = co_await driver->startScan(4000);
    } else if (openTips) {
        Toast::show(QStringLiteral("蓝牙没有打开"));
    }
    co_return list;
}

QCoro::Task<bool> BluePrint::connectDevice(PrinterDevice target) {
    // An existing connection counts as success whichever printer it belongs to, so a caller that
    // wants another one must disconnect first, as connectPrint() does.
    if (isConnected)
        co_return true;
    isConnecting = true;
    publish();
    // The link the attempt is made on: once it goes away the attempt ends, so
    // no wait outlives it.
    QPointer<BluetoothBackend> link(driver->backend());
    if (!driver->isScanning())
        co_await driver->startScan(1000);
    if (link) {
        driver->connect(target);
        // At most 50 waits of 200 ms, 10 seconds at scale 1; onState() sets isConnected during
        // them.
        for (int i = 0; i < 50 && !isConnected && link; ++i)
            co_await delay(200);
    }
    // The connection may have come during the last wait: only an unconnected
    // printer has timed out, and then nothing is under way any more.
    if (!isConnected) {
        if (link)
            Toast::show(kConnectTimeout);
        // onState() may have cleared the flag and published already; the test avoids a second
        // event.
        if (isConnecting) {
            isConnecting = false;
            publish();
        }
    }
    co_return isConnected;
}

QCoro::Task<bool> BluePrint::connectPrint(PrinterDevice target) {
    isConnecting = true;
    publish();
    bool result = false;
    isBlueOn = driver->isOn();
    if (isBlueOn) {
        // Only a different address needs the old link dropped. If that fails, no connection is
        // tried and the result stays false.
        bool free = !device || device->address == target.address;
        if (!free)
            free = co_await disconnectDevice();
        if (free)
            result = co_await connectDevice(target);
    } else {
        co_await driver->turnOn();
    }
    // The target is kept even after a failed attempt, so onState() has a printer to connect to
    // when Bluetooth comes on.
    device = target;
    isConnecting = false;
    co_return result;
}

QCoro::Task<bool> BluePrint::disconnectDevice() {
    driver->stopScan();
    if (isConnected) {
        QPointer<BluetoothBackend> link(driver->backend());
        driver->disconnect();
        int waits = 0;
        // At most 15 waits of 500 ms, 7.5 seconds at scale 1.
        while (waits < 15 && isConnected && link) {
            co_await delay(500);
            ++waits;
        }
        // A loop that ended earlier, on a disconnection or a vanished link, shows no message.
        if (waits == 15 && isConnected)
            (void)UiService::showTips(QString(), kConnectTimeout);
    }
    co_return !isConnected;
}
