#pragma once

#include "model/print/print_page_type.h"
#include "print/desktop/print_document.h"
#include "print/desktop/printing_service.h"

#include <QWidget>
#include <functional>
#include <optional>
#include <qcoro/qcorotask.h>

class ExIconButton;

struct DesktopPrintButtonArgs {
    std::optional<Printer> printer;
    // Makes the document afresh for every press; none: nothing happens (it
    // reports why itself).
    std::function<QCoro::Task<std::optional<PrintDocument>>()> builder;
    PageFormat pageFormat; // never swapped for landscape
    QString title;         // the job's name and the PDF file's
    bool landscape = false;
    QString preferenceKey; // where a picked printer is stored
    std::function<void(Printer)> onPrinterChanged;
};

// "立即打印", the system's print dialog and the PDF file of a print form.
class DesktopPrintButton : public QWidget {
    Q_OBJECT
public:
    explicit DesktopPrintButton(DesktopPrintButtonArgs args, QWidget *parent = nullptr);
    // The form's current values; the builder stays.
    void setArgs(DesktopPrintButtonArgs args);
    const DesktopPrintButtonArgs &args() const { return args_; }

    ExIconButton *printButton() const { return print_; }
    ExIconButton *dialogButton() const { return dialog_; }
    ExIconButton *pdfButton() const { return pdf_; }

    QCoro::Task<> printNow();
    QCoro::Task<> printWithDialog();
    QCoro::Task<> saveAsPdf();

private:
    PrintJobArgs jobArgs() const;
    DesktopPrintButtonArgs args_;
    ExIconButton *print_;
    ExIconButton *dialog_;
    ExIconButton *pdf_;
};
