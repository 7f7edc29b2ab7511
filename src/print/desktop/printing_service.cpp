/*
 * Puts Qt's print support behind a service that can be swapped through install. Qt's printer
 * records become Printer values whose url is Qt's printer name, the key by which directPrint finds
 * the device again. Both ways of printing go through prepare and then PrintDocument::paint, so
 * they differ only in how the printer is chosen. The JSON functions let a chosen printer be stored
 * and read back.
 */
#include "print/desktop/printing_service.h"

#include "print/desktop/print_document.h"
#include "util/file_share.h"

#include <QPageLayout>
#include <QPageSize>
#include <QPointer>
#include <QPrintDialog>
#include <QPrinter>
#include <QPrinterInfo>
#include <algorithm>
#include <cmath>
#include <qcoro/qcorosignal.h>

using Json = nlohmann::ordered_json;

namespace {

// An absent text is written as JSON null, which textOf reads back as none because null isn't a
// string.
Json optText(const std::optional<QString> &s) { return s ? Json(s->toStdString()) : Json(); }

// The type is tested before get, which would throw on a mismatch; a missing key and a wrong type
// both give none.
std::optional<QString> textOf(const Json &o, const char *key) {
    const auto it = o.find(key);
    if (it == o.end() || !it->is_string())
        return std::nullopt;
    return QString::fromStdString(it->get<std::string>());
}

bool boolOf(const Json &o, const char *key, bool fallback) {
    const auto it = o.find(key);
    return it != o.end() && it->is_boolean() ? it->get<bool>() : fallback;
}

Printer fromInfo(const QPrinterInfo &info) {
    Printer p;
    p.url = info.printerName();
    // The readable description is preferred for display, with the system name as fallback. The url
    // above keeps the system name, since a description can't be used for the lookup.
    p.name = info.description().isEmpty() ? info.printerName() : info.description();
    if (!info.makeAndModel().isEmpty())
        p.model = info.makeAndModel();
    if (!info.location().isEmpty())
        p.location = info.location();
    p.isDefault = info.isDefault();
    // Only the error state counts as unavailable; a printer that is busy or idle can still be
    // chosen.
    p.available = info.state() != QPrinter::Error;
    return p;
}

// Prints the same drawing whatever the printer's own settings say.
void prepare(QPrinter &printer, const PrintJobArgs &args) {
    printer.setDocName(args.jobName);
    // Without full page the origin lies inside the margins, which is where paintPage expects it.
    printer.setFullPage(false);
    // An endless height can't form a page size, so no layout is set here; paint still applies the
    // document's own page layouts later.
    if (std::isfinite(args.format.height))
        printer.setPageLayout(pageLayoutOf(args.format, args.landscape));
}

class DesktopPrintingService : public PrintingService {
public:
    bool canListPrinters() override { return true; }
    QList<Printer> listPrinters() override {
        QList<Printer> out;
        for (const QPrinterInfo &info : QPrinterInfo::availablePrinters())
            out.append(fromInfo(info));
        return out;
    }
    QCoro::Task<std::optional<Printer>> pickSystemPrinter() override {
        // The dialog keeps a raw pointer to the printer, so the printer is held in the coroutine's
        // frame to outlast the wait. The dialog deletes itself on closing.
        auto printer = std::make_shared<QPrinter>();
        QPointer<QPrintDialog> dialog = new QPrintDialog(printer.get());
        dialog->setAttribute(Qt::WA_DeleteOnClose);
        dialog->open();
        const int result = co_await qCoro(dialog.data(), &QDialog::finished);
        if (result != QDialog::Accepted)
            co_return std::nullopt;
        // The accepted dialog has written its choice into printer; the name is looked up again to
        // get the full record.
        co_return fromInfo(QPrinterInfo::printerInfo(printer->printerName()));
    }
    void directPrint(Printer target, const PrintDocument &document, PrintJobArgs args) override {
        QPrinter printer(QPrinterInfo::printerInfo(target.url));
        prepare(printer, args);
        document.paint(printer);
    }
    QCoro::Task<> printWithDialog(const PrintDocument &document, PrintJobArgs args) override {
        auto printer = std::make_shared<QPrinter>();
        // Preparing comes before the dialog, so it opens with the job's name and layout already
        // filled in.
        prepare(*printer, args);
        QPointer<QPrintDialog> dialog = new QPrintDialog(printer.get());
        dialog->setAttribute(Qt::WA_DeleteOnClose);
        dialog->open();
        // A reference parameter isn't copied into the coroutine's frame, so the document is copied
        // before the wait in case the caller's is gone when the dialog closes.
        const PrintDocument copy = document;
        const int result = co_await qCoro(dialog.data(), &QDialog::finished);
        if (result == QDialog::Accepted) {
            // The same drawing on whatever paper was picked.
            copy.paint(*printer);
        }
    }
    QCoro::Task<> sharePdf(QByteArray bytes, QString fileName) override {
        try {
            co_await FileShare::shareBytesFile(std::move(bytes), std::move(fileName),
                                               QStringLiteral("application/pdf"), QString());
        } catch (const std::exception &) {
            // The share reports its own failure.
        }
    }
};

// One slot shared by inst, which reads it, and install, which writes it through the reference. The
// service isn't owned: nothing here deletes it, so whoever installs one must keep it alive while
// it is in place.
PrintingService *&installed() {
    static PrintingService *service = nullptr;
    return service;
}

} // namespace

Json Printer::toJson() const {
    Json o = Json::object();
    o["url"] = url.toStdString();
    o["name"] = name.toStdString();
    o["model"] = optText(model);
    o["location"] = optText(location);
    o["comment"] = optText(comment);
    o["default"] = isDefault;
    o["available"] = available;
    return o;
}

// Only the url is required, as printing can't find the device without it. For example, an object
// with just the url "P1" gives a printer named "P1" that is available and not the default.
std::optional<Printer> Printer::fromJson(const Json &json) {
    if (!json.is_object())
        return std::nullopt;
    const auto url = textOf(json, "url");
    if (!url || url->isEmpty())
        return std::nullopt;
    Printer p;
    p.url = *url;
    p.name = textOf(json, "name").value_or(*url);
    p.model = textOf(json, "model");
    p.location = textOf(json, "location");
    p.comment = textOf(json, "comment");
    p.isDefault = boolOf(json, "default", false);
    p.available = boolOf(json, "available", true);
    return p;
}

PrintingService &PrintingService::inst() {
    static DesktopPrintingService desktop;
    return installed() ? *installed() : desktop;
}

void PrintingService::install(PrintingService *service) { installed() = service; }

// The list B, C (default), A comes out as C, A, B. Names compare by character code, and the stable
// sort keeps printers with equal names in the order they were listed.
QList<Printer> sortedPrinters(QList<Printer> printers) {
    std::stable_sort(printers.begin(), printers.end(), [](const Printer &a, const Printer &b) {
        if (a.isDefault != b.isDefault)
            return a.isDefault;
        return a.name < b.name;
    });
    return printers;
}

// The size must come in upright, because QPageLayout swaps the sides itself: 595.28 by 841.89 is
// rounded to 595 by 842 and lies as 842 by 595 in landscape. ExactMatch stops Qt from replacing a
// size with a standard one that is merely close.
QPageLayout pageLayoutOf(const PageFormat &format, bool landscape) {
    const QSizeF size(std::round(format.width), std::round(format.height));
    const QPageSize pageSize(size, QPageSize::Point, QString(), QPageSize::ExactMatch);
    const QMarginsF margins(format.marginLeft, format.marginTop, format.marginRight, format.marginBottom);
    return QPageLayout(pageSize, landscape ? QPageLayout::Landscape : QPageLayout::Portrait, margins,
                       QPageLayout::Point);
}
