/*
 * Previews goods labels through a template and prints them on a desktop printer. The data runs one
 * way: a template is loaded or chosen, takeTemplate fills the labels for it, rebuildPdf turns
 * labels, template and font into PDF bytes, and redraw pushes the state into the widgets. Loading
 * starts in the constructor, perhaps before body() has made any widget, so redraw does nothing
 * until then and body() ends with a redraw to catch up. The preview and the print job both come
 * from _buildLabelPdf, which keeps them alike. Member coroutines hold a QPointer to the form and
 * test it after waiting, before they touch members.
 */
#include "print/print_label_form.h"

#include "print/desktop/desktop_other_print_set.h"
#include "print/desktop/desktop_print_button.h"
#include "print/desktop/print_panel_parts.h"
#include "print/desktop/select_desktop_printer.h"
#include "print/label/label_pdf.h"
#include "print/label_select_goods_page.h"
#include "print/label_select_template_page.h"
#include "print/label_template_page.h"
#include "print/pdf/pdf_band_painter.h"
#include "print/preview/pdf_preview_custom.h"
#include "util/font_util.h"
#include "util/sp_util.h"
#include "util/theme.h"
#include "util/toast.h"
#include "widgets/button/ex_icon_button.h"
#include "widgets/ex_icon.h"
#include "widgets/routes/routes.h"
#include "widgets/text/super_rich_text.h"

#include <QFile>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QPointer>
#include <QStackedLayout>
#include <QVBoxLayout>

namespace print_label_form {
namespace {
// The restore in the constructor, choosePrinter and the print button's preferenceKey share this
// key, so they must change together.
const QString kLabelPrinterKey = QStringLiteral("desktopLabelPrinter");
const QString kLabelFontPathKey = QStringLiteral("desktopLabelPath");
const QString kLabelLoadFailed = QStringLiteral("标签模板加载失败！，请在上部更多模板选择其他模板");
const QColor kLabelLoadingGround = QColor::fromRgba(0xFF4E4E4E);
const QColor kLabelPreviewGround = QColor::fromRgba(0xFF94D2F8);

// The print button's builder awaits; the label document is made at once.
QCoro::Task<std::optional<PrintDocument>> readyLabelDocument(std::optional<PrintDocument> doc) { co_return doc; }

// Counts a running load for as long as the object lives, so early co_return paths are covered too.
// Scopes nest: loadTemplate takes the count to 1, takeTemplate inside it to 2, and isBusy() turns
// false when the outer one ends.
struct LabelFormBusy {
    LabelFormBusy(QObject *owner, int &n) : owner_(owner), n_(&n) { ++*n_; }
    ~LabelFormBusy() {
        // The counter is a member of the owner. If the form was destroyed while the coroutine
        // waited, the pointer is null and the write into freed memory is skipped.
        if (owner_)
            --*n_;
    }
    QPointer<QObject> owner_;
    int *n_;
};
} // namespace
} // namespace print_label_form
using namespace print_label_form;

// Restores the remembered printer and font before the first build needs them. No widget exists
// yet, so the redraw calls made from here return at once.
PrintLabelForm::PrintLabelForm(QList<LabelGoodsPtr> labels, QWidget *parent) : WindowState(parent), labels_(std::move(labels)) {
    setObjectName(QStringLiteral("PrintLabelForm"));
    if (const auto stored = SpUtil::getObject(kLabelPrinterKey); stored && stored->is_object() && !stored->empty())
        printer_record_ = Printer::fromJson(*stored);
    // The font chosen here last time, while its file is still there.
    if (const auto path = SpUtil::getString(kLabelFontPathKey); path && !path->isEmpty()) {
        QFile file(*path);
        // Bytes and path are set together. When the file can't be opened both stay empty, the
        // panel shows no path, and fontFamily() falls back to the default font on first use.
        if (file.open(QIODevice::ReadOnly)) {
            fontBytes_ = file.readAll();
            fontPath_ = *path;
        }
    }
    _refreshGoodsQty();
    // A QCoro task starts running at the call and goes on after the returned task object is
    // dropped, so nothing has to await it here.
    loadTemplate();
}

PrintLabelForm::~PrintLabelForm() = default;

// The other open functions end here, so the check for an empty list covers them all. The task
// finishes when the route does.
QCoro::Task<> PrintLabelForm::open(QList<LabelGoodsPtr> labels) {
    if (labels.isEmpty())
        co_return;
    auto opening = Routes::inst().to(new PrintLabelForm(std::move(labels)), ToArgs{.maxWindow = true});
    co_await opening;
}

QCoro::Task<> PrintLabelForm::openForGoods(int goodsId) {
    auto opening = openForGoods(QList<int>{goodsId});
    co_await opening;
}

QCoro::Task<> PrintLabelForm::openForGoods(QList<int> goodsIds) {
    auto building = PrintLabelModel::buildGoodsLabels(std::move(goodsIds));
    QList<LabelGoodsPtr> labels = co_await building;
    co_await open(std::move(labels));
}

QCoro::Task<> PrintLabelForm::openForLines(QList<std::shared_ptr<CartGoods>> lines) {
    auto building = PrintLabelModel::buildGoodsLabelList(std::move(lines));
    QList<LabelGoodsPtr> labels = co_await building;
    co_await open(std::move(labels));
}

QWidget *PrintLabelForm::title() {
    auto *row = new QWidget;
    auto *l = new QHBoxLayout(row);
    l->setContentsMargins(0, 0, 0, 0);
    l->setSpacing(4);
    l->addWidget(new ExIcon(59322, {.size = 18}));
    l->addWidget(textView(QStringLiteral("标签打印预览"), TST::contentBold()));
    auto *b = new ExIconButton({.text = row, .onPressed = [this] { close(); }, .padding = Insets::symmetric(10, 4)});
    b->setObjectName(QStringLiteral("closeLabelForm"));
    auto *strip = new QWidget;
    auto *sl = new QHBoxLayout(strip);
    sl->setContentsMargins(5, 0, 0, 0);
    sl->addWidget(b);
    sl->addStretch();
    return strip;
}

// Makes the widgets and stores their pointers. redraw tests templateRow_ alone and then uses the
// others, so it must not run before all of them are set.
QWidget *PrintLabelForm::body() {
    // redraw makes a preview only when this is null. A pointer left from an earlier body would get
    // the new arguments while the new stack stayed without a preview.
    preview_ = nullptr;
    auto *root = new QWidget;
    root->setAutoFillBackground(true);
    QPalette ground = root->palette();
    ground.setColor(QPalette::Window, ThemeColor::scaffoldBackground());
    root->setPalette(ground);
    auto *l = new QHBoxLayout(root);
    l->setContentsMargins(0, 40, 0, 0);
    l->setSpacing(0);

    auto *left = new QWidget;
    left->setFixedWidth(260);
    auto *ll = new QVBoxLayout(left);
    ll->setContentsMargins(0, 0, 0, 10);
    ll->setSpacing(10);

    ll->addWidget(print_panel::headBar(QStringLiteral("模板选择")));
    auto *tRow = new QWidget;
    auto *tl = new QHBoxLayout(tRow);
    tl->setContentsMargins(0, 0, 0, 0);
    auto *texts = new QWidget;
    auto *tv = new QVBoxLayout(texts);
    tv->setContentsMargins(0, 0, 0, 0);
    tv->setSpacing(2);
    templateName_ = new SuperRichText({}, QString(), {.style = TST::normalPrimaryBold(), .maxLines = 1, .overflow = TextOverflow::ellipsis});
    templateName_->setObjectName(QStringLiteral("labelTemplateName"));
    // The row keeps the height it is made with: room for a name from the start.
    templateName_->setText(QStringLiteral("宽"));
    templateName_->setMinimumHeight(templateName_->sizeHint().height());
    templateName_->setText(QString());
    templateSize_ = textView(QString(), TST::note());
    templateSize_->setObjectName(QStringLiteral("labelTemplateSize"));
    tv->addWidget(templateName_);
    tv->addWidget(templateSize_);
    tl->addWidget(texts, 1);
    tl->addWidget(new ExIcon(59148, {.size = 20}));
    templateRow_ = new ExIconButton({.text = tRow, .onPressed = [this] { chooseTemplate(); }, .padding = Insets::symmetric(10, 3), .fillContent = true});
    templateRow_->setObjectName(QStringLiteral("labelTemplateRow"));
    ll->addWidget(templateRow_);

    ll->addWidget(print_panel::headBar(QStringLiteral("标签数量")));
    auto *cRow = new QWidget;
    auto *cl = new QHBoxLayout(cRow);
    cl->setContentsMargins(0, 0, 0, 0);
    // The counts are wrapped in this mark in redraw's text; the mark used there must be the same
    // as this one.
    countText_ = new SuperRichText({MarkerText{QStringLiteral("┋"), {.fontSize = 14.2, .fontWeight = 700, .color = KitColor::positive()}}},
                                   QString(), {.style = TST::normalPrimaryBold()});
    countText_->setObjectName(QStringLiteral("labelCountText"));
    cl->addWidget(countText_, 1);
    cl->addWidget(new ExIcon(59148, {.size = 20}));
    countRow_ = new ExIconButton({.text = cRow, .onPressed = [this] { changeCopies(); }, .padding = Insets::symmetric(10, 5), .fillContent = true});
    countRow_->setObjectName(QStringLiteral("labelCountRow"));
    ll->addWidget(countRow_);

    printer_ = new SelectDeskTopPrinter({.printerName = printer_record_ ? std::optional<QString>(printer_record_->name) : std::nullopt,
                                         .onChosen = [this](Printer p) { choosePrinter(std::move(p)); }});
    ll->addWidget(printer_);
    other_ = new DesktopOtherPrintSet({.fontSize = labelFontSize,
                                       .fontPath = fontPath_,
                                       .onFontSizeChanged = [this](double size) {
                                           labelFontSize = size;
                                           rebuildPdf();
                                       },
                                       .onFontChanged = [this](std::optional<QByteArray> bytes, QString path) {
                                           fontBytes_ = std::move(bytes);
                                           fontPath_ = path;
                                           SpUtil::putString(kLabelFontPathKey, path);
                                           rebuildPdf();
                                       }});
    ll->addWidget(other_);
    ll->addStretch(1);
    // The builder makes the document when it is called, so the print uses the labels, template and
    // font of that moment, not those from when the button was made.
    printButton_ = new DesktopPrintButton({.printer = printer_record_,
                                           .builder = [this]() { return printDocument(); },
                                           .pageFormat = pageFormat_,
                                           .title = QStringLiteral("标签打印"),
                                           .landscape = false,
                                           .preferenceKey = kLabelPrinterKey,
                                           .onPrinterChanged = [this](Printer p) { choosePrinter(std::move(p)); }});
    ll->addWidget(printButton_);
    l->addWidget(left);

    // The loading view goes in first and is therefore the current page of the stack. The preview
    // joins it when redraw first has PDF bytes.
    auto *rightBox = new QWidget;
    right_ = new QStackedLayout(rightBox);
    loading_ = new QWidget;
    loading_->setObjectName(QStringLiteral("labelLoading"));
    loading_->setAutoFillBackground(true);
    QPalette pal = loading_->palette();
    pal.setColor(QPalette::Window, kLabelLoadingGround);
    loading_->setPalette(pal);
    auto *lv = new QVBoxLayout(loading_);
    loadingText_ = textView(QStringLiteral("正在加载标签模板信息..."), TST::onPrimary(14.2));
    loadingText_->setObjectName(QStringLiteral("labelLoadingText"));
    lv->addWidget(loadingText_, 0, Qt::AlignCenter);
    right_->addWidget(loading_);
    l->addWidget(rightBox, 1);
    // Shows whatever arrived before the widgets existed; if a PDF was already built, this also
    // makes the preview.
    redraw();
    return root;
}

void PrintLabelForm::onWindowClose() { close(); }

void PrintLabelForm::close() { Routes::inst().back(); }

// The printer panel and the print button both report here, and redraw hands the choice back to
// both, so they can't show different printers.
void PrintLabelForm::choosePrinter(Printer p) {
    printer_record_ = p;
    SpUtil::putObject(kLabelPrinterKey, p.toJson());
    redraw();
}

// Recounts from nothing, so it can be called again after any change. Ids go into a set: entries
// with id 7 and qty 3, id 7 and qty 2, id 9 and qty 1 give 2 goods and 6 labels.
void PrintLabelForm::_refreshGoodsQty() {
    labelCount_ = 0;
    goodsIds_.clear();
    for (const LabelGoodsPtr &l : labels_) {
        if (!l)
            continue;
        labelCount_ += int(l->qty);
        goodsIds_.insert(l->id);
    }
    redraw();
}

// Copies the form's state into the widgets and builds no PDF; a change to labels, template or font
// needs rebuildPdf, which ends up here.
void PrintLabelForm::redraw() {
    if (!templateRow_)
        return;
    templateName_->setText(template_ ? template_->name : QString());
    templateSize_->setText(QStringLiteral("宽%1mm 高%2mm").arg(template_ ? template_->width : 0).arg(template_ ? template_->height : 0));
    countText_->setText(QStringLiteral("共 ┋%1┋ 款货品 ┋%2┋ 张标签").arg(goodsIds_.size()).arg(labelCount_));
    printer_->setPrinterName(printer_record_ ? std::optional<QString>(printer_record_->name) : std::nullopt);
    other_->setValues(labelFontSize, fontPath_);
    printButton_->setArgs({.printer = printer_record_,
                           .pageFormat = pageFormat_,
                           .title = QStringLiteral("标签打印"),
                           .landscape = false,
                           .preferenceKey = kLabelPrinterKey,
                           .onPrinterChanged = [this](Printer p) { choosePrinter(std::move(p)); }});
    // Without bytes the preview is left as it is; rebuildPdf has then put the loading view in
    // front of it.
    if (!pdfBytes_)
        return;
    // Pages stand apart like labels on the roll: three times the gap.
    const double gap = template_ ? double(template_->gap) : 1.0;
    // The margin applies above and below a page: a gap of 2 gives 3 on both sides, so 6 between
    // two neighbours.
    PdfPreviewArgs args{.scale = 0.5,
                        .pageFormat = pageFormat_,
                        .pdfBytes = *pdfBytes_,
                        .decoration = kLabelPreviewGround,
                        .pageMargin = Insets{10, 1.5 * gap, 10, 1.5 * gap},
                        .previewPageRadius = 10,
                        .onEditTemplate = [this] { editTemplate(); },
                        .onClose = [this] { close(); }};
    // The first PDF makes the preview and brings it to the front. Later ones just replace its
    // arguments, and rebuildPdf decides which page of the stack is shown.
    if (!preview_) {
        preview_ = new PdfPreviewCustom(std::move(args));
        preview_->setObjectName(QStringLiteral("labelPreview"));
        right_->addWidget(preview_);
        right_->setCurrentWidget(preview_);
    } else {
        preview_->setArgs(std::move(args));
    }
}

// ---- Template

QCoro::Task<> PrintLabelForm::loadTemplate() {
    // The user may close the form during the load; after that no member may be touched, not even
    // to report a failure.
    QPointer<PrintLabelForm> self(this);
    LabelFormBusy busy(this, busy_);
    auto loading = PrintLabelModel::loadTemplate();
    std::optional<LabelTemplateData> t = co_await loading;
    if (!self)
        co_return;
    // The form has nothing to show without a first template, so it closes. A failed reload in
    // editTemplate is milder and keeps the current one.
    if (!t) {
        Toast::show(kLabelLoadFailed);
        close();
        co_return;
    }
    co_await takeTemplate(std::move(*t));
}

// The template is taken by value so that it lives in the coroutine while the labels are filled.
// template_ keeps the old one until then, so the form goes on showing a complete state.
QCoro::Task<> PrintLabelForm::takeTemplate(LabelTemplateData t) {
    QPointer<PrintLabelForm> self(this);
    LabelFormBusy busy(this, busy_);
    // If template A gets number 1 and B is taken while A still waits, B gets 2. A then finds 1
    // against 2 and stops, so a slow A can't replace the later choice.
    const quint64 gen = ++generation_;
    auto filling = PrintLabelModel::buildPrintData(&imageCache_, labels_, t);
    co_await filling;
    if (!self || gen != generation_)
        co_return; // another template was taken meanwhile
    template_ = std::move(t);
    const double p = kLabelPointsPerMm;
    // The page is exactly the label, turned from millimetres into points, with no margins. It must
    // be set before rebuildPdf, whose redraw passes it to the button and the preview.
    pageFormat_ = PageFormat{template_->width * p, template_->height * p, 0, 0, 0, 0};
    rebuildPdf();
    _refreshGoodsQty();
}

QCoro::Task<> PrintLabelForm::chooseTemplate() {
    QPointer<PrintLabelForm> self(this);
    auto *page = new LabelSelectTemplateWidget;
    // The dialog takes 80 % of the window's height: 1000 gives 800.
    const double height = (window() ? window()->height() : 900) * 0.8;
    auto opening = Routes::inst().to(page, ToArgs{.width = 600, .height = height});
    const std::any result = co_await opening;
    if (!self)
        co_return;
    // The pointer form of any_cast gives null for an empty or different result instead of
    // throwing, so leaving the dialog without a choice changes nothing.
    const auto *chosen = std::any_cast<LabelTemplateData>(&result);
    if (!chosen)
        co_return;
    // A template without an id is used for this form but not remembered.
    if (chosen->id)
        SpUtil::putInt(PrintLabelModel::kTemplateKey, *chosen->id);
    co_await takeTemplate(*chosen);
}

QCoro::Task<> PrintLabelForm::editTemplate() {
    QPointer<PrintLabelForm> self(this);
    if (!template_)
        co_return;
    // The designer edits its own copy; a save is read back from the server.
    auto *page = new LabelTemplatePage(*template_);
    auto opening = Routes::inst().to(page, ToArgs{.maxWindow = true});
    const std::any result = co_await opening;
    if (!self)
        co_return;
    // Anything but a true bool counts as not saved, and then the reload and rebuild are spared.
    const bool *saved = std::any_cast<bool>(&result);
    if (!saved || !*saved)
        co_return;
    auto loading = PrintLabelModel::loadTemplate();
    std::optional<LabelTemplateData> t = co_await loading;
    if (self && t)
        co_await takeTemplate(std::move(*t));
}

// ---- Copies

QCoro::Task<> PrintLabelForm::changeCopies() {
    // The picker works on the same label objects, so the new quantities are already in labels_
    // when it returns. The filled fields stay valid; just the counts and the pages are made anew.
    QPointer<PrintLabelForm> self(this);
    auto opening = LabelSelectGoodsWidget::open(labels_);
    const bool saved = co_await opening;
    if (!self || !saved)
        co_return;
    _refreshGoodsQty();
    rebuildPdf();
}

// ---- The PDF

QString PrintLabelForm::fontFamily() {
    // The default font is fetched at the first build that needs it and then kept. fontPath_ stays
    // empty, which tells the panel that no font was chosen.
    if (!fontBytes_)
        fontBytes_ = FontUtil::getPrintFontBytes();
    return printFontFamily(*fontBytes_);
}

// Decodes just the pictures added to the cache since the last call. Bytes that are no image give a
// null QImage, which is stored as well, so they are not tried again at each build.
const QHash<QString, QImage> &PrintLabelForm::pictures() {
    for (auto it = imageCache_.cbegin(); it != imageCache_.cend(); ++it)
        if (!decoded_.contains(it.key()))
            decoded_.insert(it.key(), QImage::fromData(it.value()));
    return decoded_;
}

// Works from the members alone, so preview and print get the same pages for the same state.
std::optional<PrintDocument> PrintLabelForm::_buildLabelPdf() {
    if (!template_)
        return std::nullopt;
    // The layout is in millimetres, while pageFormat_ holds points. The pictures are passed as a
    // pointer to decoded_, which the form owns.
    LabelDocumentArgs args{.labels = labels_,
                           .layout = {.widthMm = double(template_->width),
                                      .heightMm = double(template_->height),
                                      .fontSize = labelFontSize,
                                      .fontFamily = fontFamily(),
                                      .pictures = &pictures()}};
    PrintDocument doc = labelDocument(args);
    if (doc.isEmpty())
        return std::nullopt; // no copies: a blank page would print
    return doc;
}

// Builds afresh instead of reusing the preview's bytes. This is no coroutine itself: the document
// is made, and the note shown, before the task is returned.
QCoro::Task<std::optional<PrintDocument>> PrintLabelForm::printDocument() {
    std::optional<PrintDocument> doc = _buildLabelPdf();
    // With a template set, a missing document means that there are no copies. Without a template
    // it says nothing.
    if (!doc && template_)
        Toast::show(QString::fromUtf8(kNoCopies));
    return readyLabelDocument(std::move(doc));
}

// Must follow a change of labels, template or font. buildCount_ goes up even when no document
// results.
void PrintLabelForm::rebuildPdf() {
    const std::optional<PrintDocument> doc = _buildLabelPdf();
    ++buildCount_;
    if (!doc) {
        // No copies: the note instead of a preview the print would not match.
        pdfBytes_.reset();
        // The widgets are missing while body() has not run; the state is still updated and shown
        // later.
        if (loadingText_) {
            loadingText_->setText(QString::fromUtf8(kNoCopies));
            right_->setCurrentWidget(loading_);
        }
        redraw();
        return;
    }
    // The bytes must be in place before redraw, which makes or feeds the preview from them.
    pdfBytes_ = doc->toPdf();
    redraw();
    // redraw brings only a new preview to the front. An existing one may still be behind the note
    // about missing copies, so it is raised here.
    if (preview_) {
        right_->setCurrentWidget(preview_);
        preview_->raster();
    }
}
