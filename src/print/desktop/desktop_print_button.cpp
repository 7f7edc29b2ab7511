/*
 * Offers three buttons that each start a coroutine: it gets a document from the form's builder and
 * hands it to PrintingService for direct printing, the system dialog or a PDF file. Direct
 * printing also needs a printer and asks for one when args_ holds none. The widget may be
 * destroyed during a wait, so the coroutines test a QPointer to it before they touch args_ again.
 */
#include "print/desktop/desktop_print_button.h"

#include "print/desktop/printer_picker.h"
#include "util/sp_util.h"
#include "util/theme.h"
#include "util/toast.h"
#include "widgets/button/ex_icon_button.h"
#include "widgets/text/super_rich_text.h"

#include <QHBoxLayout>
#include <QPointer>

namespace {
const QColor kPdfRed = QColor::fromRgba(0xFFFF3660);

// Runs a member coroutine from a plain click handler without waiting for it. The pointer and the
// member are parameters of a lambda without captures, so they live in the coroutine's frame after
// this function has returned.
template <class F>
void start(DesktopPrintButton *self, F member) {
    auto run = [](QPointer<DesktopPrintButton> self, F member) -> QCoro::Task<> {
        if (!self)
            co_return;
        co_await (self.data()->*member)();
    };
    run(QPointer<DesktopPrintButton>(self), member);
}
} // namespace

DesktopPrintButton::DesktopPrintButton(DesktopPrintButtonArgs args, QWidget *parent)
    : QWidget(parent), args_(std::move(args)) {
    auto *l = new QHBoxLayout(this);
    l->setContentsMargins(10, 10, 10, 0);
    l->setSpacing(5);
    print_ = new ExIconButton({.text = textView(QStringLiteral("立即打印"), TST::onPrimary(14.2)),
                               .onPressed = [this] { start(this, &DesktopPrintButton::printNow); },
                               .height = 40 - 12,
                               .backgroundColor = RGB::deepPrimary,
                               .borderRadius = Radii::all(5),
                               .tooltip = QStringLiteral("按选择的打印机及纸张立即打印")});
    print_->setObjectName(QStringLiteral("printNowButton"));
    l->addWidget(print_, 1);
    dialog_ = new ExIconButton({.icon = 59093,
                                .onPressed = [this] { start(this, &DesktopPrintButton::printWithDialog); },
                                .iconSize = 26,
                                .height = 40 - 12,
                                .backgroundColor = ThemeColor::card(),
                                .borderRadius = Radii::all(5),
                                .tooltip = QStringLiteral("打开系统打印配置，再进行打印")});
    dialog_->setObjectName(QStringLiteral("printDialogButton"));
    l->addWidget(dialog_);
    pdf_ = new ExIconButton({.icon = 59311,
                             .onPressed = [this] { start(this, &DesktopPrintButton::saveAsPdf); },
                             .iconSize = 26,
                             .iconColor = kPdfRed,
                             .height = 40 - 12,
                             .backgroundColor = ThemeColor::card(),
                             .borderRadius = Radii::all(5),
                             .tooltip = QStringLiteral("将打印内容输出到pdf文件")});
    pdf_->setObjectName(QStringLiteral("pdfButton"));
    l->addWidget(pdf_);
}

void DesktopPrintButton::setArgs(DesktopPrintButtonArgs args) {
    // The old builder must be moved over before the assignment below overwrites it. Nothing else
    // is carried over: arguments without a printer clear the one picked earlier, and the next
    // direct print asks again.
    if (!args.builder)
        args.builder = std::move(args_.builder);
    args_ = std::move(args);
}

// The format goes out unswapped with landscape as a separate flag; pageLayoutOf does the turning,
// so swapping the sides here as well would turn the page twice.
PrintJobArgs DesktopPrintButton::jobArgs() const {
    return {.jobName = args_.title, .format = args_.pageFormat, .landscape = args_.landscape};
}

QCoro::Task<> DesktopPrintButton::printNow() {
    QPointer<DesktopPrintButton> self(this);
    std::optional<Printer> printer = args_.printer;
    if (!printer) {
        printer = co_await showPrinterPicker();
        if (!self)
            co_return;
    }
    // Reached without a printer only when the picker gave none; nothing has been stored or built
    // by then.
    if (!printer) {
        Toast::show(QStringLiteral("请选择打印机"));
        co_return;
    }
    // The printer is stored and announced before the document is built, so the choice is kept even
    // if the builder then returns nothing. This happens on every direct print, also when the
    // printer came from args_.
    SpUtil::putObject(args_.preferenceKey, printer->toJson());
    args_.printer = printer;
    if (args_.onPrinterChanged)
        args_.onPrinterChanged(*printer);
    // onPrinterChanged is the owner's code and may have destroyed this widget or called setArgs,
    // so self is tested again here even though there was no wait in between.
    if (!self || !args_.builder)
        co_return;
    const std::optional<PrintDocument> document = co_await args_.builder();
    if (!self || !document)
        co_return;
    // The job's name, format and orientation are read now, after the build, so they reflect a
    // setArgs call made in the meantime.
    PrintingService::inst().directPrint(*printer, *document, jobArgs());
}

QCoro::Task<> DesktopPrintButton::printWithDialog() {
    QPointer<DesktopPrintButton> self(this);
    if (!args_.builder)
        co_return;
    const std::optional<PrintDocument> document = co_await args_.builder();
    if (!self || !document)
        co_return;
    const PrintJobArgs job = jobArgs();
    // The service takes the document by reference across its own wait; that holds because document
    // lives in this coroutine's frame, which stays until the awaited call ends.
    co_await PrintingService::inst().printWithDialog(*document, job);
}

QCoro::Task<> DesktopPrintButton::saveAsPdf() {
    QPointer<DesktopPrintButton> self(this);
    if (!args_.builder)
        co_return;
    const std::optional<PrintDocument> document = co_await args_.builder();
    if (!self || !document)
        co_return;
    QByteArray bytes = document->toPdf();
    QString name = args_.title + QStringLiteral(".pdf");
    co_await PrintingService::inst().sharePdf(std::move(bytes), std::move(name));
}
