#pragma once

#include "model/print/print_page_type.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <nlohmann/json.hpp>
#include <optional>
#include <qcoro/qcorotask.h>

struct PrintDocument;

// A printer as the printing service lists it and as the forms store it.
// Read leniently: a stored object without "name" shows its "url".
struct Printer {
    QString url;
    QString name;
    std::optional<QString> model;
    std::optional<QString> location;
    std::optional<QString> comment;
    bool isDefault = false;
    bool available = true;

    nlohmann::ordered_json toJson() const;
    // None for anything that is not an object with a "url".
    static std::optional<Printer> fromJson(const nlohmann::ordered_json &json);
    bool operator==(const Printer &) const = default;
};

// What a print job is told besides its drawing.
struct PrintJobArgs {
    QString jobName;
    PageFormat format; // never swapped for landscape
    bool landscape = false;
};

// The platform's printing: printers, the system's dialogs, printing and
// saving a PDF. The desktop one sits on Qt's print support; tests install a
// recorder.
class PrintingService {
public:
    virtual ~PrintingService() = default;

    static PrintingService &inst();
    // Null puts the desktop service back.
    static void install(PrintingService *service);

    virtual bool canListPrinters() = 0;
    virtual QList<Printer> listPrinters() = 0;
    // The system's own printer picker; none when cancelled.
    virtual QCoro::Task<std::optional<Printer>> pickSystemPrinter() = 0;
    // Starts the job and returns at once.
    virtual void directPrint(Printer printer, const PrintDocument &document, PrintJobArgs args) = 0;
    // The system's print dialog; ends when its job has.
    virtual QCoro::Task<> printWithDialog(const PrintDocument &document, PrintJobArgs args) = 0;
    // Offers the bytes to be saved under the file name.
    virtual QCoro::Task<> sharePdf(QByteArray bytes, QString fileName) = 0;
};

// Printers sorted for the picker: the default first, the others by name.
QList<Printer> sortedPrinters(QList<Printer> printers);

// A page layout of a format in whole points, the margins as given.
class QPageLayout;
QPageLayout pageLayoutOf(const PageFormat &format, bool landscape = false);
