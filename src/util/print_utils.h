#pragma once

#include <QList>
#include <QString>
#include <nlohmann/json.hpp>
#include <optional>
#include <qcoro/qcorotask.h>

class PrinterDriver;

// The event published on every change of BluePrint's connection flags.
inline const QString kRefreshPrinter = QStringLiteral("refreshPrinter");

// One printer as the driver reports it; two are the same printer when their
// addresses are equal.
struct PrinterDevice {
    std::optional<QString> name;
    std::optional<QString> address;
    std::optional<int> type;

    // {"name", "address", "type"}, a missing value left out.
    nlohmann::ordered_json toMap() const;
    static PrinterDevice fromMap(const nlohmann::ordered_json &map);
    bool operator==(const PrinterDevice &) const = default;
};

// One entry of what the pages send to the printer. A missing type is a blank
// feed line; a missing content belongs to markers, feed lines and copies.
struct PrinterLine {
    std::optional<QString> type;
    std::optional<QString> content;
    int size = 0;
    int align = 0;
    int weight = 0;
    int width = 0;
    int height = 0;
    int underline = 0;
    int linefeed = 0;
    int x = 0;
    int y = 0;

    nlohmann::ordered_json toMap() const;
    bool operator==(const PrinterLine &) const = default;
};

// The phone layout's one link to a Bluetooth receipt or label printer: the
// printer in use, the driver's connection state as three flags, and
// "refreshPrinter" on every change of them.
class BluePrint {
public:
    static BluePrint &inst();

    PrinterDriver *driver;
    bool isBlueOn = false;
    std::optional<PrinterDevice> device;
    bool isConnected = false;
    bool isConnecting = false;

    QCoro::Task<> init();
    void addListen();
    QCoro::Task<QList<PrinterDevice>> scanPrint(bool openTips = false);
    QCoro::Task<bool> connectDevice(PrinterDevice device);
    QCoro::Task<bool> connectPrint(PrinterDevice device);
    QCoro::Task<bool> disconnectDevice();

    bool isInitialised() const { return initialised_; }

    // Every wait of the printing service and its pages, scaled for tests.
    static QCoro::Task<> delay(int ms);
    static void setTimeScale(double scale);
    static double timeScale();

    // Forgets the printer and the flags and listens anew (tests).
    void resetForTest();

private:
    BluePrint();
    QCoro::Task<> onState(int code);
    void publish();

    bool initialised_ = false;
    bool listening_ = false;
};
