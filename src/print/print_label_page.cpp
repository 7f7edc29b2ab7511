/*
 * Shows goods labels as cards on a phone screen and sends them to a Bluetooth printer. The first
 * show starts the printer connection and the template load; the load fills the labels' fields,
 * then buildPreviewData makes one card per copy. That step also sets the counts and the scale,
 * which redraw, printBill and labelLines read later, so it must run after any change of template
 * or quantities. Printing goes from printBill, which checks the connection, through printLabel to
 * labelLines, which turns fields into printer lines. A template width of 0 stands for no template.
 */
#include "print/print_label_page.h"

#include "json/number_text.h"
#include "print/label_select_goods_page.h"
#include "print/label_select_template_page.h"
#include "print/label_template_page.h"
#include "print/print_bill_page.h"
#include "print/print_widgets.h"
#include "util/bluetooth/printer_driver.h"
#include "util/env.h"
#include "util/pub_function.h"
#include "util/sp_util.h"
#include "util/state_notify.h"
#include "util/state_page/frame_parts.h"
#include "util/theme.h"
#include "util/toast.h"
#include "util/ui_service.h"
#include "widgets/button/ex_icon_button.h"
#include "widgets/list/tap_box.h"
#include "widgets/routes/routes.h"
#include "widgets/text/super_rich_text.h"

#include <QDebug>
#include <QHBoxLayout>
#include <QPointer>
#include <QScrollArea>
#include <QVBoxLayout>
#include <cmath>

namespace {
// connectPrint reads the remembered printer under this key, and the printer search is given the
// same one.
const QString kLabelKey = QStringLiteral("LabelPrinter");
const QString kNoLabelTemplate = QStringLiteral("标签模板加载失败！，请在上部更多模板选择其他模板");
constexpr int kLabelMoreIcon = 0xE70C;

// Halves go away from zero: 12.5 becomes 13 and -12.5 becomes -13, where a plain int cast would
// give 12 and -12.
int halfAway(double v) { return int(std::lround(v)); }

// The content takes the spare width, so the action stays at the right edge at its own size.
QWidget *labelCard(QWidget *content, QWidget *action) {
    auto *card = new QWidget;
    fillBackground(card, ThemeColor::card());
    auto *l = new QHBoxLayout(card);
    l->setContentsMargins(15, 10, 10, 10);
    l->addWidget(content, 1);
    l->addWidget(action);
    return card;
}
} // namespace

// Builds the widgets but loads nothing; that waits for showEvent. The counts and the name show
// empty values until then.
PrintLabelPage::PrintLabelPage(QList<LabelGoodsPtr> labels, QWidget *parent) : QWidget(parent), labelList(std::move(labels)) {
    setObjectName(QStringLiteral("PrintLabelPage"));
    // Black at 54 % over the page's ground.
    const QColor base = ThemeColor::scaffoldBackground();
    // What is left under 54 % black is 46 % of each channel, so 200 becomes 92. The mix is worked
    // out here and painted as one opaque colour.
    const QColor ground = QColor::fromRgbF(base.redF() * 0.46, base.greenF() * 0.46, base.blueF() * 0.46);
    fillBackground(this, ground);
    auto *l = new QVBoxLayout(this);
    l->setContentsMargins(0, 0, 0, 0);
    l->setSpacing(8);

    l->addWidget(blue_print_page::printerBar(QStringLiteral("货品标签打印"), [this] { (void)goSearchPrint(); }, &caption_));

    auto *names = new QWidget;
    auto *nl = new QVBoxLayout(names);
    nl->setContentsMargins(0, 0, 0, 0);
    name_ = textView(QString(), TST::labelBold());
    size_ = textView(QString(), TST::note());
    nl->addWidget(name_);
    nl->addWidget(size_);
    auto *more = new ExIconButton({.icon = kLabelMoreIcon, .text = textView(QStringLiteral("更多模板"), TST::body()),
                                   .onPressed = [this] { (void)chooseTemplate(); }});
    more->setObjectName(QStringLiteral("moreTemplates"));
    l->addWidget(labelCard(names, more));

    count_ = new SuperRichText({{QStringLiteral("┋"), TextStyle{.fontSize = 14.2, .fontWeight = 700, .color = QColor::fromRgba(0xFFFB7135)}}},
                               QString(), {.style = TST::labelBold()});
    count_->setObjectName(QStringLiteral("labelCount"));
    auto *copies = new ExIconButton({.icon = kLabelMoreIcon, .text = textView(QStringLiteral("修改..."), TST::body()),
                                     .onPressed = [this] { (void)changeCopies(); }});
    copies->setObjectName(QStringLiteral("changeCopies"));
    l->addWidget(labelCard(count_, copies));

    auto *scroll = new QScrollArea;
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    fillBackground(scroll->viewport(), ground);
    auto *holder = new QWidget;
    fillBackground(holder, ground);
    auto *hl = new QHBoxLayout(holder);
    hl->setContentsMargins(0, 0, 0, 0);
    QColor blue = QColor::fromRgba(0xFF94D2F8);
    blue.setAlphaF(0.7);
    column_ = new QWidget;
    fillBackground(column_, blue);
    cards_ = new QVBoxLayout(column_);
    cards_->setContentsMargins(5, 0, 5, 0);
    cards_->setSpacing(0);
    // The box wraps the whole column, so a tap on any card opens the designer for the one shared
    // template.
    columnBox_ = new TapBox(column_, {.onPressed = [this] { (void)editTemplate(); }, .radius = Radii::all(0), .shade = false});
    columnBox_->setObjectName(QStringLiteral("labelPreview"));
    hl->addStretch(1);
    hl->addWidget(columnBox_, 0, Qt::AlignTop);
    hl->addStretch(1);
    scroll->setWidget(holder);
    l->addWidget(scroll, 1);

    // This text and the print button lie over the page outside its layout. Nothing places them
    // automatically, and resizeEvent has to keep them in front.
    caption_v_ = new SuperRichText({}, QStringLiteral("点击标签可修改细节"), {.style = TextStyle{.fontSize = 11, .color = QColor(Qt::white)}});
    caption_v_->setParent(this);
    caption_v_->setFixedWidth(20);
    caption_v_->move(10, 125);
    printButton_ = blue_print_page::printButton([this] { (void)printBill(); }, this);
    redraw();
}

QCoro::Task<> PrintLabelPage::openForGoods(int goodsId) {
    auto building = PrintLabelModel::buildGoodsLabel(goodsId);
    QList<LabelGoodsPtr> labels = co_await building;
    co_await Routes::inst().to(new PrintLabelPage(std::move(labels)));
}

// The listener registered in showEvent captures this page, so it must be gone before the page is.
PrintLabelPage::~PrintLabelPage() { StateNotify::inst().cancel(kRefreshPrinter, this); }

// Qt calls this at each show, for instance on coming back from another page. The flag keeps the
// connection, the load and the listener to one start.
void PrintLabelPage::showEvent(QShowEvent *e) {
    QWidget::showEvent(e);
    if (started_)
        return;
    started_ = true;
    // Listening comes first, so that a printer change reported during the connection attempt
    // already reaches redraw.
    StateNotify::inst().listen(kRefreshPrinter, this, [this](const QVariant &) { redraw(); });
    (void)connectPrint();
    (void)loadTemplate();
}

void PrintLabelPage::resizeEvent(QResizeEvent *e) {
    QWidget::resizeEvent(e);
    // Keeps the button 10 from the right edge and 40 from the bottom: a 60 by 60 button on a 360
    // by 640 page goes to 290, 540.
    printButton_->move(width() - printButton_->width() - 10, height() - printButton_->height() - 40);
    printButton_->raise();
    caption_v_->raise();
}

// Returns the outer boxes in preview order, one per printed copy. The white card with the fields
// is a child of such a box.
QList<QWidget *> PrintLabelPage::cards() const {
    QList<QWidget *> out;
    for (int i = 0; i < cards_->count(); ++i)
        if (QWidget *w = cards_->itemAt(i)->widget())
            out << w;
    return out;
}

QString PrintLabelPage::countText() const { return count_->shownText(); }

// Updates texts and the button but not the cards. The counts come from buildPreviewData, so that
// has to run first when quantities change.
void PrintLabelPage::redraw() {
    caption_->setText(blue_print_page::printerCaption());
    blue_print_page::refreshPrintButton(printButton_);
    name_->setText(template_.name);
    size_->setText(QStringLiteral("宽%1mm 高%2mm").arg(template_.width).arg(template_.height));
    count_->setText(QStringLiteral("共 ┋%1┋ 款货品 ┋%2┋ 张标签").arg(goodsIds.size()).arg(roundToQty(labelCount)));
}

QCoro::Task<> PrintLabelPage::loadTemplate() {
    QPointer<PrintLabelPage> self(this);
    auto loading = PrintLabelModel::loadTemplate();
    std::optional<LabelTemplateData> t = co_await loading;
    if (!self)
        co_return;
    // A failed load gives a blank template; buildPreviewData then clears the cards, and printLabel
    // refuses with a message.
    template_ = t.value_or(LabelTemplateData{});
    auto filling = PrintLabelModel::buildPrintData(&imageCache, labelList, template_);
    co_await filling;
    if (!self)
        co_return;
    // The cards need the filled fields, and redraw needs the counts made here, which fixes the
    // order of these steps.
    buildPreviewData();
    redraw();
}

void PrintLabelPage::buildPreviewData() {
    // takeAt hands the item over, and deleting a layout item does not delete its widget, so both
    // are deleted. The inner cards go with their parent.
    while (QLayoutItem *item = cards_->takeAt(0)) {
        delete item->widget();
        delete item;
    }
    // Counted anew at each call and before the early return, so the totals are right even without
    // a template. Labels with the same id count as one kind of goods.
    goodsIds.clear();
    labelCount = 0;
    for (const LabelGoodsPtr &label : labelList) {
        goodsIds.insert(label->id);
        labelCount += double(label->qty);
    }
    // Without a template (width 0) there is no scale: no cards.
    if (template_.width <= 0) {
        column_->setFixedWidth(10);
        columnBox_->updateGeometry();
        return;
    }
    const double screenWidth = ENV::screenSize.width() > 0 ? ENV::screenSize.width() : width();
    // A label takes as many percent of the screen width as it has millimetres. At 400 wide, a 50
    // mm label gets w = 200 and a scale of 4; the column becomes 210, the extra 10 being its side
    // margins.
    const double w = template_.width / 100.0 * screenWidth;
    scale = w / template_.width;
    column_->setFixedWidth(int(std::ceil(template_.width * scale + 10)));
    for (const LabelGoodsPtr &label : labelList) {
        // A quantity of 0 gives no card, though the label still counts as goods above.
        for (qint64 copy = 0; copy < label->qty; ++copy) {
            auto *outer = new QWidget;
            auto *ol = new QVBoxLayout(outer);
            // Half the gap goes above and half below: a gap of 3 at scale 4 gives 6 on both sides,
            // so 12 between two cards. Fractions are cut off.
            const int margin = int(template_.gap * scale / 2);
            ol->setContentsMargins(0, margin, 0, margin);
            auto *card = new QWidget;
            card->setObjectName(QStringLiteral("labelCard"));
            fillBackground(card, ThemeColor::card());
            // Sizes are rounded up so that the card is never smaller than the scaled label: 30 at
            // scale 3.75 is 112.5 and becomes 113.
            card->setFixedSize(int(std::ceil(template_.width * scale)), int(std::ceil(template_.height * scale)));
            // The label's own fields are passed by address, so the copies of a label share one set
            // of them.
            for (LabelTemplateDataFields &element : label->fields)
                new PositionedLabelPrtWidget(&element, scale, element.value, w, card);
            ol->addWidget(card);
            cards_->addWidget(outer);
        }
    }
    // Lays the new cards out at once, then tells the surrounding layout that the size has changed.
    cards_->activate();
    columnBox_->updateGeometry();
}

// Nothing stored, or an empty object, means that no printer was chosen yet; the page then waits
// for the user to search for one.
QCoro::Task<> PrintLabelPage::connectPrint() {
    QPointer<PrintLabelPage> self(this);
    const auto stored = SpUtil::getObject(kLabelKey);
    if (!stored || !stored->is_object() || stored->empty())
        co_return;
    co_await BluePrint::inst().connectPrint(PrinterDevice::fromMap(*stored));
    if (self)
        redraw();
}

QCoro::Task<> PrintLabelPage::goSearchPrint() {
    QPointer<PrintLabelPage> self(this);
    // The page is redrawn whatever came of the search, since the shared printer state may have
    // changed.
    co_await blue_print_page::choosePrinter(kLabelKey);
    if (self)
        redraw();
}

QCoro::Task<> PrintLabelPage::printFailDialog() {
    QPointer<PrintLabelPage> self(this);
    // Both the device and its name may be missing; the message then simply carries no name.
    const QString name = BluePrint::inst().device ? BluePrint::inst().device->name.value_or(QString()) : QString();
    const bool scan = co_await blue_print_page::askPrinterFailed(QStringLiteral("原打印机") + name +
                                                                   QStringLiteral("连接失败!, 请确认原打印机电源或手机蓝牙是否打开?"));
    if (scan && self)
        co_await goSearchPrint();
}

// The cases are tested in order: no usable device leads to the search, a connected one prints, one
// still connecting makes the user wait, and a known but disconnected one leads to the search
// again.
QCoro::Task<> PrintLabelPage::printBill() {
    BluePrint &bp = BluePrint::inst();
    if (!bp.device || !bp.device->address) {
        co_await goSearchPrint();
    } else if (bp.isConnected) {
        // 100 labels print without a question; 101 ask first.
        if (labelCount > 100) {
            const bool go = co_await UiService::confirm(QStringLiteral("标签较多...\n确认一次性打印%1张标签？").arg(kelvo::realQText(labelCount)));
            if (!go)
                co_return;
        }
        co_await printLabel();
    } else if (bp.isConnecting) {
        // The first tap during a connection shows the note. The second resets the counter and
        // opens the failure dialog, so a third starts over with the note.
        if (++connectTries > 1) {
            connectTries = 0;
            co_await printFailDialog();
        } else {
            Toast::show(QStringLiteral("正在连接,请稍后重试..."));
        }
    } else {
        co_await goSearchPrint();
    }
}

// Gives the lines of all labels in one list, fields first and then a copy line for each label. The
// labels are not const because aligning a text writes its new x back into the field.
QList<PrinterLine> PrintLabelPage::labelLines(QList<LabelGoodsPtr> &labels, const LabelTemplateData &t, double scale,
                                              const LabelImageCache &images) {
    QList<PrinterLine> lines;
    const double W = double(t.width);
    for (const LabelGoodsPtr &label : labels) {
        for (LabelTemplateDataFields &e : label->fields) {
            const QString type = e.type.value_or(QString());
            PrinterLine line;
            // Positions are multiplied by 8 and cut to whole numbers: x = 5 becomes 40.
            line.x = int(e.x * 8);
            line.y = int(e.y * 8);
            if (type == QLatin1String("text") || type == QLatin1String("field")) {
                if (e.spaceBetween == 1 && e.labelWidth && scale > 0) {
                    // Dividing by the preview's scale brings the measured width back to the
                    // template's unit. With W 50, labelWidth 80, width 1 and scale 4, used is 20:
                    // align 1 gives x 15 and a line at 120, align 2 gives 30 and 240, others 0.
                    // The old x plays no part, so printing twice gives the same place.
                    const double used = *e.labelWidth * e.width / scale;
                    e.x = e.align == 1 ? qint64((W - used) / 2) : e.align == 2 ? qint64(W - used) : 0;
                    line.x = int(e.x * 8);
                }
                line.type = QStringLiteral("text");
                line.content = e.value;
                line.width = int(e.width);
                line.height = int(e.height);
            } else if (type == QLatin1String("barcode")) {
                // The code printed is the label's own barcode, not the field's value. The continue
                // skips the append below, so without one no line is added.
                if (label->barcode.value_or(QString()).isEmpty())
                    continue;
                line.type = type;
                line.content = *label->barcode;
                line.height = halfAway(e.height * 5);
            } else if (type == QLatin1String("image")) {
                // A picture that could not be fetched adds nothing.
                if (e.value.isEmpty() || !images.contains(e.value))
                    continue;
                line.type = type;
                // The line's content is text, so the picture's bytes travel as Base64, which is
                // plain ASCII and passes through Latin-1 unchanged.
                line.content = QString::fromLatin1(images.value(e.value).toBase64());
                line.width = halfAway(e.width * 8);
                line.height = halfAway(e.height * 8);
            } else if (type == QLatin1String("qrcode")) {
                if (e.value.isEmpty())
                    continue;
                line.type = type;
                line.content = e.value;
                // The width is capped at 36 and mapped to at most 10: 18 gives 5, 20 gives 5.56
                // and so 6, and 50 gives 10.
                line.width = halfAway(qMin(e.width, 36.0) / 36 * 10);
            } else {
                continue;
            }
            lines << line;
        }
        // Closes the label's group of lines and carries its quantity, so the fields are listed
        // once however many copies are wanted.
        PrinterLine copy;
        copy.type = QStringLiteral("copy");
        copy.size = int(label->qty);
        lines << copy;
    }
    return lines;
}

QCoro::Task<> PrintLabelPage::printLabel() {
    // Without a template there is nothing to print.
    if (template_.width <= 0) {
        Toast::show(kNoLabelTemplate);
        co_return;
    }
    // The ordered JSON type keeps the keys in the order written here.
    const nlohmann::ordered_json config{{"width", template_.width}, {"height", template_.height}, {"gap", template_.gap}};
    // The scale is the one left by the last buildPreviewData; text alignment is skipped while it
    // is still 0.
    QList<PrinterLine> lines = labelLines(labelList, template_, scale, imageCache);
    co_await BluePrint::inst().driver->printLabel(config, std::move(lines));
}

QCoro::Task<> PrintLabelPage::chooseTemplate() {
    QPointer<PrintLabelPage> self(this);
    const std::any result = co_await Routes::inst().to(new LabelSelectTemplateWidget);
    if (!self)
        co_return;
    const auto *chosen = std::any_cast<LabelTemplateData>(&result);
    if (!chosen)
        co_return;
    // The id is remembered for later loads; a template without one serves this page alone.
    if (chosen->id)
        SpUtil::putInt(PrintLabelModel::kTemplateKey, *chosen->id);
    // Copied out of the result before the labels are filled, because the fill works on template_
    // itself.
    template_ = *chosen;
    auto filling = PrintLabelModel::buildPrintData(&imageCache, labelList, template_);
    co_await filling;
    if (!self)
        co_return;
    buildPreviewData();
    redraw();
}

QCoro::Task<> PrintLabelPage::changeCopies() {
    QPointer<PrintLabelPage> self(this);
    auto opening = LabelSelectGoodsWidget::open(labelList);
    const bool changed = co_await opening;
    // The quantities were changed in the shared labels. Rebuilding the cards also recounts them,
    // while the filled fields can stay.
    if (self && changed) {
        buildPreviewData();
        redraw();
    }
}

QCoro::Task<> PrintLabelPage::editTemplate() {
    QPointer<PrintLabelPage> self(this);
    const std::any result = co_await Routes::inst().to(new LabelTemplatePage(template_));
    if (!self)
        co_return;
    const bool *saved = std::any_cast<bool>(&result);
    // The page returns just whether it saved, so the template is loaded again and the labels are
    // refilled from it.
    if (saved && *saved)
        co_await loadTemplate();
}
