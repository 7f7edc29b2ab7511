/*
 * Shows a report grid as a paged PDF beside panels for paper, printer and font size, and prints
 * it. The grid and rows become a report table, which document() lays out for the chosen page;
 * _loadData() turns that into the bytes redraw() hands to the preview. A change of paper, font
 * size or columns goes through _loadData(), while a change of printer needs redraw() alone, since
 * the pages stay the same. The constructor makes the first PDF before body() has built any widget,
 * so body() ends by calling redraw() itself.
 */
#include "print/print_report_form.h"
#include "clock/clock.h"

#include "model/print/print_model.h"
#include "print/desktop/desktop_other_print_set.h"
#include "print/desktop/desktop_print_button.h"
#include "print/desktop/select_desktop_printer.h"
#include "print/desktop/select_print_paper.h"
#include "print/pdf/pdf_band_painter.h"
#include "print/preview/pdf_preview_custom.h"
#include "util/firm.h"
#include "util/font_util.h"
#include "util/sp_util.h"
#include "util/state_page/frame_parts.h"
#include "util/theme.h"
#include "widgets/button/ex_icon_button.h"
#include "widgets/grid/form_grid/form_grid_controller.h"
#include "widgets/ex_icon.h"
#include "widgets/routes/routes.h"

#include <QHBoxLayout>
#include <QStackedLayout>
#include <QVBoxLayout>

PrintReportForm::PrintReportForm(PrintReportRequest request, QWidget *parent)
    : WindowState(parent), request_(std::move(request)), grid_(request_.controller) {
    setObjectName(QStringLiteral("PrintReportForm"));
    // Only a non-empty stored object becomes a printer; otherwise printer_ stays unset and the
    // printer panel starts without a name.
    if (const auto stored = SpUtil::getObject(QString::fromLatin1(kPrinterKey)); stored && stored->is_object() && !stored->empty())
        printer_ = Printer::fromJson(*stored);
    // The table has to exist before _loadData(), whose layout reads table_.
    _initTableList();
    _loadData();
}

PrintReportForm::~PrintReportForm() = default;

void PrintReportForm::install() {
    // The maker returns the form without a parent, so the caller has to take it over.
    PrintReportButton::setFormMaker([](const PrintReportRequest &r) -> QWidget * { return new PrintReportForm(r); });
}

QWidget *PrintReportForm::title() {
    auto *row = new QWidget;
    auto *l = new QHBoxLayout(row);
    l->setContentsMargins(0, 0, 0, 0);
    l->setSpacing(4);
    l->addWidget(new ExIcon(59322, {.size = 18}));
    l->addWidget(textView(QStringLiteral("打印预览"), TST::contentBold()));
    auto *b = new ExIconButton({.text = row, .onPressed = [this] { close(); }, .padding = Insets::symmetric(10, 4)});
    b->setObjectName(QStringLiteral("closePrintForm"));
    auto *strip = new QWidget;
    auto *sl = new QHBoxLayout(strip);
    sl->setContentsMargins(5, 0, 0, 0);
    sl->addWidget(b);
    sl->addStretch();
    return strip;
}

QWidget *PrintReportForm::body() {
    auto *root = new QWidget;
    // The form covers the report it opens over; the title strip lies over its top.
    fillBackground(root, ThemeColor::scaffoldBackground());
    auto *l = new QHBoxLayout(root);
    l->setContentsMargins(0, 40, 0, 0);
    l->setSpacing(0);
    auto *left = new QWidget;
    left->setFixedWidth(260);
    auto *ll = new QVBoxLayout(left);
    ll->setContentsMargins(0, 0, 0, 10);
    ll->setSpacing(0);
    // pageIndex_ has to change before _loadData(): the layout, the preview and the print button
    // all look up their page format with it.
    paper_ = new SelectPrintPaper({.pageIndex = pageIndex_, .onChanged = [this](int index) {
                                       pageIndex_ = index;
                                       _loadData();
                                   }});
    ll->addWidget(paper_);
    printerPanel_ = new SelectDeskTopPrinter({.printerName = printer_ ? std::optional<QString>(printer_->name) : std::nullopt,
                                              .onChosen = [this](Printer p) {
                                                  // The choice is saved under the key the constructor
                                                  // reads, so the next form starts with it. redraw()
                                                  // passes it on to the print button, and the PDF is
                                                  // not made again.
                                                  printer_ = p;
                                                  SpUtil::putObject(QString::fromLatin1(kPrinterKey), p.toJson());
                                                  redraw();
                                              }});
    ll->addWidget(printerPanel_);
    other_ = new DesktopOtherPrintSet({.fontSize = PrintModel::instance().printFontSize,
                                       .onFontSizeChanged = [this](double size) {
                                           // The size lives in the shared PrintModel, not in this
                                           // form, so it outlasts the form. pageArgs() reads it
                                           // from there, which is why it is set before
                                           // _loadData().
                                           PrintModel::instance().printFontSize = size;
                                           SpUtil::putDouble(QStringLiteral("desktopFontSize"), size);
                                           _loadData();
                                       }});
    ll->addWidget(other_);
    ll->addStretch(1);
    // The builder lays the document out again when it runs instead of reusing pdfBytes_, so the
    // print time on paper is that of the printing, not of the preview.
    printButton_ = new DesktopPrintButton({.printer = printer_,
                                           .builder = [this]() -> QCoro::Task<std::optional<PrintDocument>> {
                                               co_return document();
                                           },
                                           .pageFormat = PAGE_TYPES.at(pageIndex_).originalFormat(),
                                           .title = QStringLiteral("报表打印"),
                                           .landscape = PAGE_TYPES.at(pageIndex_).landscape,
                                           .preferenceKey = QString::fromLatin1(kPrinterKey),
                                           .onPrinterChanged = [this](Printer p) {
                                               printer_ = p;
                                               SpUtil::putObject(QString::fromLatin1(kPrinterKey), p.toJson());
                                               redraw();
                                           }});
    ll->addWidget(printButton_);
    l->addWidget(left);
    auto *rightBox = new QWidget;
    right_ = new QStackedLayout(rightBox);
    // An empty page fills the right side until redraw() adds the preview.
    right_->addWidget(new QWidget);
    l->addWidget(rightBox, 1);
    redraw();
    return root;
}

void PrintReportForm::onWindowClose() { close(); }

void PrintReportForm::close() { Routes::inst().back(); }

void PrintReportForm::_initTableList() { table_ = reportTableOf(grid_, request_.rows); }

ReportPageArgs PrintReportForm::pageArgs() const {
    const PrintPageType &page = PAGE_TYPES.at(pageIndex_);
    return {.title = request_.title,
            .subtitles = request_.subtitles,
            .format = page.getFormat(),
            .fontSize = PrintModel::instance().printFontSize,
            .fontFamily = printFontFamily(fontBytes_.value_or(QByteArray())),
            .maker = Firm::data.userName,
            .printTime = Clock::now()};
}

// Loads the print font on the first call and keeps it for later ones. This has to come before
// pageArgs(), which derives the font family from fontBytes_ and would otherwise pass an empty
// array.
PrintDocument PrintReportForm::document() {
    if (!fontBytes_)
        fontBytes_ = FontUtil::getPrintFontBytes();
    // One set of arguments serves both the layout and the document, so both see the same format,
    // font and print time.
    const ReportPageArgs args = pageArgs();
    return reportDocument(table_, layoutReport(table_, args), args);
}

QByteArray PrintReportForm::_generatePdf() { return document().toPdf(); }

void PrintReportForm::_loadData() {
    pdfBytes_ = _generatePdf();
    redraw();
}

// Lets the user configure the grid's columns, then rebuilds the table and the PDF. Does nothing
// when there is no grid controller or it has been destroyed, as grid_ is then null.
QCoro::Task<> PrintReportForm::editColumns() {
    QPointer<PrintReportForm> self(this);
    if (!grid_)
        co_return;
    auto configuring = grid_->configGridColumnData(true);
    const bool changed = co_await configuring;
    // The form may have been closed while the configuration was open, so self is checked before
    // any member is touched.
    if (!self || !changed)
        co_return;
    // _loadData() alone would lay out the old columns again, because table_ is a snapshot of the
    // grid.
    _initTableList();
    _loadData();
}

void PrintReportForm::redraw() {
    // The constructor gets here before body() has made right_; the bytes wait in pdfBytes_ until
    // body() calls again.
    if (!right_ || !pdfBytes_)
        return;
    const PrintPageType &page = PAGE_TYPES.at(pageIndex_);
    if (printButton_)
        printButton_->setArgs({.printer = printer_,
                               .pageFormat = page.originalFormat(),
                               .title = QStringLiteral("报表打印"),
                               .landscape = page.landscape,
                               .preferenceKey = QString::fromLatin1(kPrinterKey),
                               .onPrinterChanged = [this](Printer p) {
                                   printer_ = p;
                                   SpUtil::putObject(QString::fromLatin1(kPrinterKey), p.toJson());
                                   redraw();
                               }});
    PdfPreviewArgs args{.scale = 0.7,
                        .pageFormat = page.getFormat(),
                        .pdfBytes = *pdfBytes_,
                        .previewPageRadius = 0,
                        .onEditTemplate = [this] { editColumns(); },
                        .onClose = [this] { close(); }};
    // The preview is made once and updated afterwards. A stacked layout keeps showing its first
    // page when another is added, so the new preview has to be made current explicitly.
    if (!preview_) {
        preview_ = new PdfPreviewCustom(std::move(args));
        preview_->setObjectName(QStringLiteral("reportPreview"));
        right_->addWidget(preview_);
        right_->setCurrentWidget(preview_);
    } else {
        preview_->setArgs(std::move(args));
    }
}
