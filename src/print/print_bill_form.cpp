/*
 * Lets the user choose template, paper, printer and font for one bill, and shows the resulting PDF
 * beside the choices. loadTemplateList picks a template, _refreshTemplateDetail loads it, layOut
 * puts its rows into the shared PrintModel, and buildAndShow turns them into a document whose
 * bytes redraw() hands to the preview. These steps are coroutines that can outlive the form, so
 * they hold a QPointer to it and test it when they resume. generation_ discards answers to an
 * older choice, while rebuilding_ and rebuildAgain_ fold changes made during a build into one
 * further pass.
 */
#include "print/print_bill_form.h"

#include <QPointer>

#include "model/bill/bill_model.h"
#include "model/print/print_model.h"
#include "print/desktop/desktop_other_print_set.h"
#include "print/desktop/desktop_print_button.h"
#include "print/desktop/print_panel_parts.h"
#include "print/desktop/select_desktop_printer.h"
#include "print/desktop/select_print_paper.h"
#include "print/edit/print_edit_template_page.h"
#include "print/pdf/pdf_band_layout.h"
#include "print/pdf/pdf_band_painter.h"
#include "print/preview/pdf_preview_custom.h"
#include "util/firm.h"
#include "util/font_util.h"
#include "util/image_utils.h"
#include "util/sp_util.h"
#include "util/theme.h"
#include "util/toast.h"
#include "util/ui_service.h"
#include "widgets/button/ex_icon_button.h"
#include "widgets/ex_icon.h"
#include "widgets/media/net_image_cache.h"
#include "widgets/routes/routes.h"
#include "widgets/text/super_rich_text.h"

#include <QDebug>
#include <QHBoxLayout>
#include <QScrollArea>
#include <QStackedLayout>
#include <QVBoxLayout>
#include <qcoro/qcorosignal.h>

namespace {
const QString kPrinterKey = QStringLiteral("desktopBillPrinter");
const QString kTemplateKey = QStringLiteral("selectBillTemplateId");
const QString kFontSizeKey = QStringLiteral("desktopFontSize");
const QString kFontPathKey = QStringLiteral("desktopFontPath");
const QColor kLoadingGround = QColor::fromRgba(0xFF4E4E4E);
const QColor kGrey = QColor::fromRgba(0xFF999999);

// Has to hold before a page type is used as an index into PAGE_TYPES; an absent, negative or too
// large value fails.
bool validPageType(const std::optional<qint64> &t) { return t && *t >= 0 && *t < PAGE_TYPES.size(); }

// Counts the form's work in flight, so tests can wait for it to settle.
// Counts a running load on the form; the form may be gone when the load
// resumes, and then there is nothing left to count down.
struct Busy {
    // The counter has to be a member of the owner: the QPointer going null is the only sign that
    // n_ no longer points to anything.
    Busy(QObject *owner, int &n) : owner_(owner), n_(&n) { ++*n_; }
    ~Busy() {
        if (owner_)
            --*n_;
    }
    QPointer<QObject> owner_;
    int *n_;
};
} // namespace

PrintBillForm::PrintBillForm(BM *bill, QWidget *parent) : WindowState(parent), bill_(bill) {
    setObjectName(QStringLiteral("PrintBillForm"));
    // Set before the first load starts, because the layout and the PDF read the size from the
    // model.
    PrintModel::instance().printFontSize = SpUtil::getDouble(kFontSizeKey, 11);
    if (const auto stored = SpUtil::getObject(kPrinterKey); stored && stored->is_object() && !stored->empty())
        printer = Printer::fromJson(*stored);
    // The task runs at once up to its first wait and goes on by itself, though its result is not
    // kept. body() may not have been called by then, which redraw() allows for.
    loadTemplateList();
}

PrintBillForm::~PrintBillForm() = default;

QString PrintBillForm::paperTitle(const std::optional<qint64> &pageType) {
    return validPageType(pageType) ? PAGE_TYPES.at(int(*pageType)).title : QString();
}

// Without a bill the type is 0, and a type without a configured name leaves just the word 打印.
QString PrintBillForm::printTitle() const {
    const int type = bill_ ? bill_->typeId : 0;
    return Firm::billConfigList.value(type).typeName.value_or(QString()) + QStringLiteral("打印");
}

QWidget *PrintBillForm::title() {
    auto *row = new QWidget;
    auto *l = new QHBoxLayout(row);
    l->setContentsMargins(0, 0, 0, 0);
    l->setSpacing(4);
    l->addWidget(new ExIcon(59322, {.size = 18}));
    l->addWidget(textView(QStringLiteral("单据打印预览"), TST::contentBold()));
    auto *b = new ExIconButton({.text = row, .onPressed = [this] { close(); }, .padding = Insets::symmetric(10, 4)});
    b->setObjectName(QStringLiteral("closePrintForm"));
    auto *strip = new QWidget;
    auto *sl = new QHBoxLayout(strip);
    sl->setContentsMargins(5, 0, 0, 0);
    sl->addWidget(b);
    sl->addStretch();
    return strip;
}

QWidget *PrintBillForm::body() {
    auto *root = new QWidget;
    // The form covers the screen it opens over; the title strip lies over its top.
    root->setAutoFillBackground(true);
    QPalette ground = root->palette();
    ground.setColor(QPalette::Window, ThemeColor::scaffoldBackground());
    root->setPalette(ground);
    auto *l = new QHBoxLayout(root);
    l->setContentsMargins(0, 40, 0, 0);
    l->setSpacing(0);

    auto *left = new QWidget;
    left->setFixedWidth(300);
    auto *ll = new QVBoxLayout(left);
    ll->setContentsMargins(0, 0, 0, 10);
    ll->setSpacing(0);
    auto *scroll = new QScrollArea;
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    auto *column = new QWidget;
    templateColumn_ = new QVBoxLayout(column);
    templateColumn_->setContentsMargins(0, 0, 0, 0);
    templateColumn_->setSpacing(0);

    auto *actions = new QWidget;
    auto *al = new QHBoxLayout(actions);
    al->setContentsMargins(0, 0, 0, 0);
    al->setSpacing(0);
    delete_ = new ExIconButton({.icon = 59249, .onPressed = [this] { deleteTemplate(); }, .tooltip = QStringLiteral("删除")});
    delete_->setObjectName(QStringLiteral("deleteTemplate"));
    new_ = new ExIconButton({.icon = 59104, .onPressed = [this] { openEditor(true); }, .tooltip = QStringLiteral("新建")});
    new_->setObjectName(QStringLiteral("newTemplate"));
    edit_ = new ExIconButton({.icon = 58945, .onPressed = [this] { openEditor(false); }, .tooltip = QStringLiteral("编辑")});
    edit_->setObjectName(QStringLiteral("editTemplate"));
    for (auto *b : {delete_, new_, edit_})
        al->addWidget(b);
    templateColumn_->addWidget(print_panel::headBar(QStringLiteral("模板选择"), actions));
    templateListBox_ = new QWidget;
    templateColumn_->addWidget(templateListBox_);
    new QVBoxLayout(templateListBox_);
    templateListBox_->layout()->setContentsMargins(0, 0, 0, 0);
    templateListBox_->layout()->setSpacing(0);

    // A change of paper needs the rows laid out anew, so it takes the full rebuild. While a build
    // is running this only leaves a request for another pass.
    paper_ = new SelectPrintPaper({.pageIndex = pageIndex_, .onChanged = [this](int index) {
                                       pageIndex_ = index;
                                       _reBuildPreviewForm();
                                   }});
    // Stays hidden until redraw() finds a loaded template.
    paper_->setVisible(false);
    templateColumn_->addWidget(paper_);
    printer_ = new SelectDeskTopPrinter({.printerName = printer ? std::optional<QString>(printer->name) : std::nullopt,
                                         .onChosen = [this](Printer p) {
                                             printer = p;
                                             SpUtil::putObject(kPrinterKey, p.toJson());
                                             redraw();
                                         }});
    templateColumn_->addWidget(printer_);
    // The two handlers differ in how much they redo. A new size goes through layOut() again before
    // the PDF is built; a new font keeps the rows in the model and only builds the PDF from them.
    other_ = new DesktopOtherPrintSet({.fontSize = PrintModel::instance().printFontSize,
                                       .fontPath = fontPath_,
                                       .onFontSizeChanged = [this](double size) {
                                           PrintModel::instance().printFontSize = size;
                                           SpUtil::putDouble(kFontSizeKey, size);
                                           redraw();
                                           _reBuildPreviewForm();
                                       },
                                       .onFontChanged = [this](std::optional<QByteArray> bytes, QString path) {
                                           // An empty value is allowed: the next build then
                                           // fetches the print font through FontUtil.
                                           fontBytes_ = std::move(bytes);
                                           fontPath_ = path;
                                           SpUtil::putString(kFontPathKey, path);
                                           redraw();
                                           buildAndShow();
                                       }});
    templateColumn_->addWidget(other_);
    templateColumn_->addStretch();
    scroll->setWidget(column);
    ll->addWidget(scroll, 1);

    // The builder makes a new document from the form's state at the time it is called and does not
    // reuse the bytes shown in the preview.
    printButton_ = new DesktopPrintButton({.printer = printer,
                                           .builder = [this]() { return _buildBillPdf(); },
                                           .pageFormat = PAGE_TYPES.at(pageIndex_).originalFormat(),
                                           .title = printTitle(),
                                           .landscape = PAGE_TYPES.at(pageIndex_).landscape,
                                           .preferenceKey = kPrinterKey,
                                           .onPrinterChanged = [this](Printer p) {
                                               printer = p;
                                               SpUtil::putObject(kPrinterKey, p.toJson());
                                               redraw();
                                           }});
    ll->addWidget(printButton_);
    l->addWidget(left);

    auto *rightBox = new QWidget;
    right_ = new QStackedLayout(rightBox);
    loading_ = new QWidget;
    loading_->setObjectName(QStringLiteral("printLoading"));
    loading_->setAutoFillBackground(true);
    QPalette pal = loading_->palette();
    pal.setColor(QPalette::Window, kLoadingGround);
    loading_->setPalette(pal);
    auto *lv = new QVBoxLayout(loading_);
    lv->addWidget(textView(QStringLiteral("正在加载模板打印信息..."), TST::onPrimary(14.2)), 0, Qt::AlignCenter);
    // The first widget of the stack is the one shown, so this ground stays in view until redraw()
    // adds the preview and makes it current.
    right_->addWidget(loading_);
    l->addWidget(rightBox, 1);
    rebuildTemplateList();
    // Templates or even a finished PDF may have arrived before the widgets existed; this brings
    // them in. It has to come last, as redraw() uses the paper, printer, font and print controls
    // without testing them.
    redraw();
    return root;
}

void PrintBillForm::onWindowClose() { close(); }

void PrintBillForm::close() { Routes::inst().back(); }

void PrintBillForm::rebuildTemplateList() {
    if (!templateListBox_)
        return;
    // Deleted later, not here, because the press handler of one of these buttons may still be on
    // the stack. Hiding them takes them out of sight until then.
    for (ExIconButton *b : templateButtons_) {
        b->hide();
        b->deleteLater();
    }
    templateButtons_.clear();
    const std::optional<qint64> current = template_ ? template_->id : std::nullopt;
    for (const TemplateListData &t : templateList_) {
        // The test of current matters: with no template loaded, an entry without an id would
        // otherwise count as chosen, since two empty optionals compare equal.
        const bool chosen = current && t.id == current;
        auto *row = new QWidget;
        auto *rl = new QHBoxLayout(row);
        rl->setContentsMargins(0, 0, 0, 0);
        const QString text = t.name.value_or(QString()) + paperTitle(t.pageType);
        auto *label = new SuperRichText({}, text,
                                        {.style = chosen ? TST::smallPrimaryBold() : TextStyle{.fontSize = 13, .color = kGrey},
                                         .maxLines = 1,
                                         .overflow = TextOverflow::ellipsis,
                                         .softWrap = false});
        // The label's own width is ignored, so a long name is cut with an ellipsis and does not
        // widen the list.
        label->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
        rl->addWidget(label, 1);
        if (chosen) {
            rl->addWidget(new ExIcon(58906, {.color = RGB::primary, .size = 20}));
        } else {
            // As wide as the tick of the chosen row, so the names have the same room in each row.
            auto *gap = new QWidget;
            gap->setFixedWidth(20);
            rl->addWidget(gap);
        }
        const qint64 id = t.id.value_or(0);
        auto *b = new ExIconButton({.text = row,
                                    .onPressed = [this, id] { chooseTemplate(id); },
                                    .padding = Insets::symmetric(10, 0),
                                    .height = 35,
                                    .fillContent = true});
        b->setObjectName(QStringLiteral("template:%1").arg(id));
        b->setToolTip(text);
        templateListBox_->layout()->addWidget(b);
        b->show();
        templateButtons_.append(b);
    }
}

// Brings the widgets in line with the form's fields and builds nothing itself, so it can be called
// after any change. templateListBox_ stands for the whole body: while it is null there is nothing
// to update.
void PrintBillForm::redraw() {
    if (!templateListBox_)
        return;
    rebuildTemplateList();
    paper_->setVisible(template_.has_value());
    if (paper_->pageIndex() != pageIndex_ || template_)
        paper_->setPageIndex(pageIndex_);
    printer_->setPrinterName(printer ? std::optional<QString>(printer->name) : std::nullopt);
    other_->setValues(PrintModel::instance().printFontSize, fontPath_);
    const PrintPageType &page = PAGE_TYPES.at(pageIndex_);
    printButton_->setArgs({.printer = printer,
                           .pageFormat = page.originalFormat(),
                           .title = printTitle(),
                           .landscape = page.landscape,
                           .preferenceKey = kPrinterKey,
                           .onPrinterChanged = [this](Printer p) {
                               printer = p;
                               SpUtil::putObject(kPrinterKey, p.toJson());
                               redraw();
                           }});
    // Before the first successful build there is no preview, and the loading ground stays.
    if (!pdfBytes_)
        return;
    // previewScale_ goes in on every redraw, so a zoom made with the preview's buttons gives way
    // to the template's scale, for instance after choosing a printer.
    PdfPreviewArgs args{.scale = previewScale_,
                        .pageFormat = page.getFormat(),
                        .pdfBytes = *pdfBytes_,
                        .pagePadding = Insets{15, 5, 15, 5},
                        .previewPageRadius = 0,
                        .onEditTemplate = [this] { openEditor(false); },
                        .onClose = [this] { close(); }};
    if (!preview_) {
        // A new preview asks for its first raster itself. The raster() call in buildAndShow right
        // after restarts the same timer, so the pages are made once.
        preview_ = new PdfPreviewCustom(std::move(args));
        preview_->setObjectName(QStringLiteral("billPreview"));
        right_->addWidget(preview_);
        right_->setCurrentWidget(preview_);
    } else {
        preview_->setArgs(std::move(args));
    }
}

// ---- Loading

QCoro::Task<> PrintBillForm::loadTemplateList() {
    QPointer<PrintBillForm> self(this);
    Busy busy(this, busy_);
    if (!bill_)
        co_return;
    // Raising the number makes any detail load or build still under way drop its result when it
    // resumes.
    const quint64 gen = ++generation_;
    auto loading = PrintModel::instance().loadTemplateList(bill_->typeId);
    QList<TemplateListData> list = co_await loading;
    if (!self || gen != generation_)
        co_return;
    templateList_ = std::move(list);
    if (templateList_.isEmpty()) {
        Toast::show(QStringLiteral("模板为空，无法加载打印数据!"));
        redraw();
        co_return;
    }
    // The stored choice counts only if it is still in the list. With templates 4, 7 and 9, a
    // stored 7 is taken, while a stored 5 falls back to 4.
    qint64 id = templateList_.first().id.value_or(0);
    if (const auto chosen = SpUtil::getInt(kTemplateKey))
        for (const TemplateListData &t : templateList_)
            if (t.id == *chosen)
                id = *chosen;
    // Shows the list at once; the chosen template is marked after its detail has arrived.
    redraw();
    co_await _refreshTemplateDetail(id);
}

void PrintBillForm::chooseTemplate(qint64 id) {
    SpUtil::putInt(kTemplateKey, id);
    // PAGE_TYPES is shared, so a paper turned sideways would stay so beyond this form's choice.
    // pageIndex_ still names the former template's paper here.
    PAGE_TYPES[pageIndex_].landscape = false;
    _refreshTemplateDetail(id);
}

QCoro::Task<> PrintBillForm::_refreshTemplateDetail(qint64 id) {
    QPointer<PrintBillForm> self(this);
    Busy busy(this, busy_);
    // Choosing A and then B gives them, say, 5 and 6. When the answer for A comes, generation_ is
    // 6 and the answer is dropped, whichever of the two arrives first.
    const quint64 gen = ++generation_;
    auto loading = PrintModel::instance().loadTemplateDetail(id);
    std::optional<PrtTemplateData> detail = co_await loading;
    if (!self || gen != generation_)
        co_return; // a newer choice has been made meanwhile
    // The former template, its paper and its preview stay in place when the new one cannot be
    // loaded.
    if (!detail) {
        Toast::show(QStringLiteral("无法加载打印模板!"));
        co_return;
    }
    template_ = std::move(detail);
    if (validPageType(template_->pageType)) {
        pageIndex_ = int(*template_->pageType);
    } else {
        // A "page_type" outside the paper kinds counts as none.
        template_->pageType.reset();
        // The paper is then found by width; the first match wins. If none matches, pageIndex_
        // keeps its former value, so it remains a usable index.
        for (int i = 0; i < PAGE_TYPES.size(); ++i)
            if (PAGE_TYPES.at(i).pageWidth == template_->pageWidth.value_or(-1)) {
                pageIndex_ = i;
                break;
            }
    }
    // Paper with 80 characters to the line is shown at 1.0, paper with 48 at 0.6.
    previewScale_ = PAGE_TYPES.at(pageIndex_).charCount / 80.0;
    // A newly loaded template may warn again, even on the paper that was warned about before.
    warnedChoice_.clear();
    // Raised before the wait in buildAndShow, so that a paper or size changed during it is noted
    // in rebuildAgain_ and not built alongside.
    rebuilding_ = true;
    layOut();
    co_await buildAndShow();
    if (!self)
        co_return;
    // Has to be lowered before the call below, which would otherwise find it set, leave a request
    // and return without building.
    rebuilding_ = false;
    if (rebuildAgain_) {
        rebuildAgain_ = false;
        co_await _reBuildPreviewForm();
    }
}

// Fills the shared PrintModel with this form's template and bill. _buildBillPdf reads the rows
// from there, so this has to run first whenever the template, paper or font size has changed.
void PrintBillForm::layOut() {
    if (!template_ || !bill_)
        return;
    PrintModel &m = PrintModel::instance();
    m.initTemplate(template_);
    m.buildPrintData(*bill_);
}

// Runs one build at a time. A call during a build returns at once, before its change is shown.
// Three changes during one build lead to a single further pass, which uses the latest values.
QCoro::Task<> PrintBillForm::_reBuildPreviewForm() {
    QPointer<PrintBillForm> self(this);
    Busy busy(this, busy_);
    if (rebuilding_) {
        // A paper or size changed meanwhile: lay out again once this one ends.
        rebuildAgain_ = true;
        co_return;
    }
    rebuilding_ = true;
    do {
        // Cleared before the layout, not after the wait, so that a request made during the wait
        // survives to the loop's test.
        rebuildAgain_ = false;
        layOut();
        co_await buildAndShow();
        if (!self)
            co_return;
    } while (rebuildAgain_);
    rebuilding_ = false;
}

QCoro::Task<> PrintBillForm::buildAndShow() {
    QPointer<PrintBillForm> self(this);
    Busy busy(this, busy_);
    // Only read, not raised: a build belongs to the choice in force when it starts and does not
    // make other work outdated.
    const quint64 gen = generation_;
    auto building = _buildBillPdf();
    const std::optional<PrintDocument> doc = co_await building;
    if (!self || gen != generation_)
        co_return; // built for an older choice
    // A build that gave no document leaves the previous bytes, and so the previous preview, as
    // they were.
    if (doc) {
        pdfBytes_ = doc->toPdf();
        ++buildCount_;
    }
    // The order matters: redraw() creates the preview if needed and gives it the new bytes, and
    // the raster asked for next opens those bytes.
    redraw();
    if (preview_ && doc)
        preview_->raster();
}

// ---- The PDF

QCoro::Task<QHash<QString, QImage>> PrintBillForm::loadPictures() {
    QPointer<PrintBillForm> self(this);
    QHash<QString, QImage> out;
    if (!bill_)
        co_return out;
    // Each path is listed once, however many rows show the picture. The list is complete before
    // the first wait, so later changes to the model do not affect it.
    QStringList paths;
    for (const PrintRowPtr &line : PrintModel::instance().billRows(bill_->id))
        if (line->templateRow && line->templateRow->rowType() == QLatin1String("image")) {
            const QString path = line->templateRow->data.rowImage.value_or(QString());
            if (!path.isEmpty() && !paths.contains(path))
                paths.append(path);
        }
    NetImageCache &cache = NetImageCache::instance();
    for (const QString &path : paths) {
        const QString url = ImageUtils::deliveryBase() + QLatin1Char('/') + path;
        QImage img;
        NetImageCache::State state = cache.request(url, &img);
        // The signal is sent for any picture of the cache, so others are passed over until this
        // address is reported. Pictures are asked for one after another: the next request goes out
        // only once this one is settled, and its signal cannot be missed meanwhile.
        while (state == NetImageCache::State::loading) {
            const auto [done, image] = co_await qCoro(&cache, &NetImageCache::finished);
            if (done != url)
                continue;
            img = image;
            state = image.isNull() ? NetImageCache::State::failed : NetImageCache::State::ready;
        }
        if (!self)
            co_return out;
        // A picture that fails does not stop the print. It is left out of the result, the layout
        // gets an empty size for it, and the painter draws nothing in its place.
        if (state == NetImageCache::State::failed || img.isNull())
            qDebug().noquote() << "print picture not loaded:" << url;
        else
            out.insert(path, img);
    }
    co_return out;
}

QCoro::Task<std::optional<PrintDocument>> PrintBillForm::_buildBillPdf() {
    QPointer<PrintBillForm> self(this);
    PrintModel &m = PrintModel::instance();
    // Both are needed: the form's own template and a page type in the model's copy, which layOut()
    // fills.
    if (!template_ || !m.printTemplate.data.pageType) {
        Toast::show(QStringLiteral("没有选择打印模板！"));
        co_return std::nullopt;
    }
    // Taken before the wait, because the paper, the size and the model can change while pictures
    // load. The document then has rows and format that belong together.
    const int billId = bill_ ? bill_->id : 0;
    const int page = pageIndex_;
    const qint64 templateWidth = m.printTemplate.data.pageWidth.value_or(0);
    const double maxImageWidth = m.maxImageWidth;
    const double fontSize = m.printFontSize;
    const QList<PrintRowPtr> lines = m.billRows(billId);
    // The task starts here and collects its paths before it first waits, so it sees the same rows
    // as the list above.
    auto loading = loadPictures();
    QHash<QString, QImage> pictures = co_await loading;
    if (!self)
        co_return std::nullopt;
    // Fetched at the first build and kept for later ones, until the user chooses another font.
    if (!fontBytes_)
        fontBytes_ = FontUtil::getPrintFontBytes();
    const QString family = printFontFamily(*fontBytes_);

    PdfBandLayoutArgs args{.lines = lines,
                           .format = PAGE_TYPES.at(page).getFormat(),
                           .fontSize = fontSize,
                           .maxImageWidth = maxImageWidth,
                           .templatePageWidth = double(templateWidth)};
    // Holds a reference to the local pictures, so the layout has to be done before they are moved
    // into the document at the end.
    args.pictureSize = [&pictures](const QString &path) { return pictures.value(path).size(); };
    PdfBandLayout layout = layoutPdfBands(args);
    if (layout.overflows) {
        // Template 12 on paper 3 gives "12/3". Further builds of that pair stay silent; paper 4
        // gives "12/4" and warns again. Only the last pair is remembered, so going back to paper 3
        // warns once more.
        const QString choice = QStringLiteral("%1/%2").arg(template_->id.value_or(0)).arg(page);
        if (warnedChoice_ != choice) {
            warnedChoice_ = choice;
            Toast::show(QStringLiteral("纸张宽度小于模板宽度，超出部分将无法打印"));
        }
    }
    co_return pdfBandDocument(std::move(layout), std::move(pictures), family, QStringLiteral("单据打印"));
}

// ---- Template actions

QCoro::Task<> PrintBillForm::deleteTemplate() {
    QPointer<PrintBillForm> self(this);
    // The last template cannot be deleted, so the form is not left with an empty list by its own
    // doing.
    if (templateList_.size() <= 1 || !template_) {
        Toast::show(QStringLiteral("不能删除全部打印模板"));
        co_return;
    }
    const QString question = QStringLiteral("确认删除模板") + template_->name.value_or(QString())
                           + paperTitle(template_->pageType) + QStringLiteral("吗？");
    const bool yes = co_await UiService::confirm(question);
    // Tested again after the dialog, since the form may have been closed while it was open; a
    // template without an id cannot be deleted.
    if (!self || !yes || !template_ || !template_->id)
        co_return;
    auto deleting = PrintModel::instance().deleteTemplate(*template_->id);
    const bool done = co_await deleting;
    // The reload also picks the next template: if the stored choice is no longer listed, the first
    // one is taken.
    if (self && done)
        co_await loadTemplateList();
}

QCoro::Task<> PrintBillForm::openEditor(bool blank) {
    QPointer<PrintBillForm> self(this);
    if (!bill_)
        co_return;
    PrintModel &m = PrintModel::instance();
    // The blank template replaces the form's own in the shared model, while template_ keeps the
    // form's own for the way back.
    if (blank) {
        PrtTemplateData t;
        t.billTypeId = QString();
        t.pageWidth = 80;
        m.initTemplate(t);
    }
    auto *page = new PrintEditTemplatePage(bill_->typeId);
    auto opening = Routes::inst().to(page, ToArgs{.maxWindow = true});
    const std::any result = co_await opening;
    if (!self)
        co_return;
    // The pointer form of any_cast gives null for an empty result or another type, where the other
    // form would throw.
    const int *code = std::any_cast<int>(&result);
    // Code 0 loads the list and the template's detail again, so the preview shows what is stored
    // now. Any other result falls through.
    if (code && *code == 0 && template_ && template_->id) {
        co_await loadTemplateList();
        co_return;
    }
    // Closed unsaved: the form's own template is current again, laid out anew.
    if (blank)
        co_await _reBuildPreviewForm();
}
