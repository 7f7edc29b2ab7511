/*
 * Turns bills into receipt rows, previews them on white sheets and sends the same rows to the
 * receipt printer or shares one sheet as a picture. Choosing a template sets off the chain: the
 * detail is fetched, handed to PrintModel, the bills are laid out with it and the sheets rebuilt
 * from the rows PrintModel keeps by bill id. With a list model the bills come in pages, otherwise
 * the one bill open in BM is used. PrintModel, BluePrint and BM are shared instances, so a
 * template or bill set here is seen by other users of them. The work runs in coroutines that look
 * at a QPointer to the page after waiting and at a counter or flag where two runs could overlap.
 */
#include "print/print_bill_page.h"

#include "model/bill/bill_model.h"
#include "model/bill_list_model.h"
#include "model/print/print_model.h"
#include "print/print_scan_page.h"
#include "print/print_widgets.h"
#include "util/bluetooth/printer_driver.h"
#include "util/env.h"
#include "util/firm.h"
#include "util/image_utils.h"
#include "util/sp_util.h"
#include "util/state_notify.h"
#include "util/state_page/frame_parts.h"
#include "util/theme.h"
#include "util/toast.h"
#include "util/ui_service.h"
#include "print/edit/print_edit_template_page.h"
#include "widgets/button/ex_icon_button.h"
#include "widgets/dashed_container.h"
#include "widgets/dialog/modal_route.h"
#include "widgets/list/data_list_sheet.h"
#include "widgets/list/list_sheet.h"
#include "widgets/list/tap_box.h"
#include "widgets/media/image_capture.h"
#include "widgets/routes/routes.h"
#include "widgets/text/super_rich_text.h"

#include <QBuffer>
#include <QHBoxLayout>
#include <QHash>
#include <QImage>
#include <QPainter>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QTimer>
#include <QTouchEvent>
#include <QUuid>
#include <QVBoxLayout>
#include <cmath>
#include <stdexcept>

namespace {

// Where the chosen printer is stored: goSearchPrint writes it through choosePrinter, and
// connectPrint reads it back when the page is first shown.
const QString kReceiptKey = QStringLiteral("receiptPrinter");
const QString kBillLoadingText = QStringLiteral("正在加载打印预览数据，请稍后...");
constexpr int kShareIcon = 59301;
constexpr int kMoreIcon = 58835;

// The round print button: its text follows BluePrint's flags.
class RoundPrintButton : public Pressable {
public:
    RoundPrintButton(std::function<void()> onPressed, QWidget *parent) : Pressable(parent), onPressed_(std::move(onPressed)) {
        setObjectName(QStringLiteral("printButton"));
        setFixedSize(100, 100);
        setCursor(Qt::PointingHandCursor);
    }
    // Filled from outside by refreshPrintButton; painting only reads it, so a change shows once
    // update() has been called.
    QString text;

protected:
    bool hasClick() const override { return true; }
    void click() override { call(onPressed_); }
    void paintEvent(QPaintEvent *) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(Qt::NoPen);
        p.setBrush(isDown() ? RGB::primary.darker(120) : RGB::primary);
        // Inset by 10 on all sides: the widget is 100 square, the disc 80 across.
        p.drawEllipse(rect().adjusted(10, 10, -10, -10));
        QFont f = font();
        // Pixels turned into points at 96 dpi: 14 × 72 / 96 = 10.5.
        f.setPointSizeF(14 * 72.0 / 96);
        f.setBold(true);
        p.setFont(f);
        p.setPen(Qt::white);
        p.drawText(rect(), Qt::AlignCenter, text);
    }

private:
    std::function<void()> onPressed_;
};

// One bill of the preview: its laid-out rows painted on a white sheet.
class BillSheet : public QWidget {
public:
    // Measures the sheet once, at zoom 1: 10 above, the rows rounded up one by one, 40 for the
    // note if rows are left out, 10 below. Rows of 24.2 and 30 give 10 + 25 + 30 + 10 = 75.
    // paintEvent has to add up the same figures, or the content no longer fits the sheet.
    BillSheet(QList<PrintRowPtr> rows, double zoom, QWidget *parent) : QWidget(parent), rows_(std::move(rows)) {
        setObjectName(QStringLiteral("billSheet"));
        width_ = PrintModel::instance().previewWidth;
        int h = 10;
        for (int i = 0; i < rows_.size() && i < PrintBillPage::kMaxRows; ++i)
            h += int(std::ceil(rowHeight(*rows_[i])));
        if (rows_.size() > PrintBillPage::kMaxRows)
            h += 40;
        // Ten wider than the rows, which leaves the margin of 5 on either side that painting
        // relies on.
        base_ = QSize(int(std::ceil(width_)) + 10, h + 10);
        setZoom(zoom);
    }
    const QList<PrintRowPtr> &rows() const { return rows_; }
    // Only the widget's size and the painter's scale change; the rows keep their measures from the
    // constructor. A base of 310 × 80 at 1.5 becomes 465 × 120.
    void setZoom(double zoom) {
        zoom_ = zoom;
        setFixedSize((QSizeF(base_) * zoom).toSize());
        update();
    }
    // The note under a bill of more than 500 rows.
    QString omitted() const {
        // With a limit of 500, a bill of 520 rows reports 20 as left out; at exactly 500 there is
        // no note.
        return rows_.size() > PrintBillPage::kMaxRows ? QStringLiteral("打印数据太多\n预览已省略%1行...").arg(rows_.size() - PrintBillPage::kMaxRows)
                                                      : QString();
    }

protected:
    // A picture is stretched to the full preview width with its proportions kept, plus 10 for the
    // gaps around it: 200 × 100 on a width of 300 takes 150 + 10 = 160. One that is missing or
    // can't be decoded takes no room at all.
    double rowHeight(const PrintRow &row) const {
        if (row.templateRow->rowType() != QLatin1String("image"))
            return PrintRowWidget::lineHeight(row);
        const QImage picture = picture_(row);
        return picture.isNull() ? 0 : picture.height() * width_ / qMax(1, picture.width()) + 10;
    }
    // Raw bytes win over Base64 when a row has both. With neither, or with data that is no image,
    // the result is a null image, which the callers test for.
    static QImage picture_(const PrintRow &row) {
        QImage picture;
        if (!row.imageBytes.isEmpty())
            picture.loadFromData(row.imageBytes);
        else if (!row.imageBase64.isEmpty())
            picture.loadFromData(QByteArray::fromBase64(row.imageBase64.toLatin1()));
        return picture;
    }
    void paintEvent(QPaintEvent *) override {
        QPainter p(this);
        p.fillRect(rect(), Qt::white);
        p.setRenderHint(QPainter::Antialiasing);
        p.setRenderHint(QPainter::TextAntialiasing);
        // From here on all coordinates are those of zoom 1, the same units the constructor
        // measured in.
        p.scale(zoom_, zoom_);
        // Starts at 10 and moves on by the rounded-up height, in step with the constructor's sum.
        double y = 10;
        for (int i = 0; i < rows_.size() && i < PrintBillPage::kMaxRows; ++i) {
            const PrintRow &row = *rows_[i];
            const double h = rowHeight(row);
            if (row.templateRow->rowType() == QLatin1String("image")) {
                // rowHeight added 10 to the picture's height, so it is drawn 5 down and 10 less
                // high; a row of 160 shows a picture of 150.
                const QImage picture = picture_(row);
                if (!picture.isNull())
                    p.drawImage(QRectF(5, y + 5, width_, h - 10), picture);
            } else {
                // paintLine draws from the row's own top left corner, so the origin is moved there
                // and put back for the next row.
                p.save();
                p.translate(5, y);
                PrintRowWidget::paintLine(p, row, width_);
                p.restore();
            }
            y += std::ceil(h);
        }
        // Uses the 40 the constructor reserved under the last row shown; both depend on the same
        // test for too many rows.
        if (const QString note = omitted(); !note.isEmpty()) {
            QFont f = font();
            f.setPointSizeF(11 * 72.0 / 96);
            p.setFont(f);
            p.setPen(QColor::fromRgba(0xFFEEA300));
            p.drawText(QRectF(0, y, base_.width(), 40), Qt::AlignCenter, note);
        }
    }

private:
    QList<PrintRowPtr> rows_;
    double width_ = 0;
    QSize base_;
    double zoom_ = 1;
};

// One entry of the template menu: centred, bold 13.6.
QWidget *billMenuEntry(const QString &text, std::function<void()> action) {
    auto *entry = new TapBox(textView(text, TST::labelBold()), {.onPressed = std::move(action),
                                                                 .padding = Insets::symmetric(20, 0),
                                                                 .height = 50,
                                                                 .alignment = Qt::AlignCenter,
                                                                 .fill = false});
    entry->setObjectName(QStringLiteral("menuEntry:") + text);
    return entry;
}

QWidget *billMenuDivider() {
    auto *line = new QWidget;
    line->setFixedHeight(1);
    fillBackground(line, ThemeColor::divider());
    return line;
}

// The menu sheet closes with one of these as an int, and showLongPressMenu turns it back. Counting
// starts at 1, so 0 stands for no action.
enum class BillMenuAction { remove = 1, top, edit, connect, share, print };

} // namespace

// The preview as the user handles it: a tap edits the template, a hold opens
// the menu; with two fingers it zooms and moves, with one it moves.
class PrintPreviewPad : public Pressable {
public:
    struct Args {
        std::function<void()> onTap;
        std::function<void()> onLongPress;
        std::function<void(double factor)> onPinch; // since the last update
        // The distance since the last report, in the pad's coordinates; it is reported during a
        // pinch too.
        std::function<void(QPointF delta)> onMove;
    };
    // touchHold_ times the hold for touches only. They never reach Pressable, whose own longPress
    // therefore serves the other kinds of input.
    PrintPreviewPad(Args args, QWidget *parent = nullptr)
        : Pressable(parent), args_(std::move(args)), touchHold_(new LongPress([this] { onTouchHold(); }, this)) {
        setObjectName(QStringLiteral("previewPad"));
        // Without this attribute Qt doesn't deliver touch events to the widget, and event() would
        // see only the mouse events made from them.
        setAttribute(Qt::WA_AcceptTouchEvents);
    }

protected:
    bool hasClick() const override { return bool(args_.onTap); }
    bool hasLongPress() const override { return bool(args_.onLongPress); }
    void click() override { call(args_.onTap); }
    void longPress() override { call(args_.onLongPress); }

    // Touches are taken whole (else Qt would make mouse presses of them): one
    // finger taps, holds or moves; a second starts a pinch, which is no tap.
    bool event(QEvent *e) override {
        switch (e->type()) {
        case QEvent::TouchBegin:
        case QEvent::TouchUpdate:
        case QEvent::TouchEnd:
        case QEvent::TouchCancel:
            touch(static_cast<QTouchEvent *>(e));
            return true;
        default:
            return Pressable::event(e);
        }
    }

private:
    // Compared with the distance across plus the distance down: 5 and 3 make 8 and still count as
    // a tap, 5 and 4 make 9 and start a move.
    static constexpr int kSlop = 8;

    // Follows one touch sequence from begin to end. gesture_ and moved_, once set, stay set until
    // the next TouchBegin, so lifting one finger after a pinch, or coming back to the starting
    // point after a move, doesn't end in a tap.
    void touch(QTouchEvent *e) {
        e->accept();
        const QList<QEventPoint> &points = e->points();
        // The system took the touch away: no tap follows, and the flags left over are reset by the
        // next TouchBegin.
        if (e->type() == QEvent::TouchCancel) {
            touchHold_->stop();
            return;
        }
        if (e->type() == QEvent::TouchBegin) {
            gesture_ = false;
            moved_ = false;
            pinchDistance_ = 0;
            // The reference for the first move; the hold is timed from the same spot.
            last_ = centre(points);
            touchHold_->start(last_.toPoint());
        }
        // The event also lists fingers being lifted right now; leaving them out is what tells two
        // fingers from one.
        QList<QEventPoint> down;
        for (const QEventPoint &p : points)
            if (p.state() != QEventPoint::Released)
                down << p;
        if (down.size() >= 2) {
            // A second finger rules out a long press, even if neither finger moves.
            touchHold_->stop();
            gesture_ = true;
            const double distance = QLineF(down[0].position(), down[1].position()).length();
            // A distance of 0 means that no pinch is being measured. The first event with two
            // fingers only sets the reference, and last_ jumps to the point between them: fingers
            // at 100 and 300 give 200, which would otherwise be reported as a move of 100.
            if (pinchDistance_ <= 0) {
                pinchDistance_ = qMax(1.0, distance);
                last_ = centre(down);
            } else {
                // The ratio to the last distance, not to the first one: 200 to 220 gives 1.1, and
                // 220 to 242 gives 1.1 again. The receiver multiplies the steps together.
                call1(args_.onPinch, distance / pinchDistance_);
                // At least 1, because the next update divides by it and two fingers can meet in
                // one point.
                pinchDistance_ = qMax(1.0, distance);
            }
        } else if (pinchDistance_ > 0) {
            // Makes a second finger put down again start a fresh measurement instead of comparing
            // with the old distance.
            pinchDistance_ = 0; // back to one finger
        }
        // A TouchBegin has just set last_ itself, so there is nothing to compare yet.
        if (!down.isEmpty() && e->type() != QEvent::TouchBegin) {
            // The finger itself, or the middle between several, which is why a pinch can also
            // shift the preview.
            const QPointF at = centre(down);
            // Only the first step has to get past the slop; with moved_ set even the smallest one
            // counts. Until then last_ stays where it was, so the first report covers the whole
            // way from the start.
            if ((at - last_).manhattanLength() > kSlop || moved_ || gesture_) {
                // The moment a touch becomes a drag: the pending long press is dropped. A pinch
                // has already dropped it above.
                if (!moved_ && !gesture_)
                    touchHold_->stop();
                moved_ = true;
                if (args_.onMove)
                    args_.onMove(at - last_);
                last_ = at;
            }
        }
        if (e->type() == QEvent::TouchEnd) {
            touchHold_->stop();
            // A tap is a touch that neither pinched nor moved nor already fired as a hold. The
            // click is queued so that it runs after this event has been handled, since it may open
            // another page; the QPointer covers a pad deleted in the meantime.
            if (!gesture_ && !moved_ && !touchHold_->fired() && hasClick())
                QMetaObject::invokeMethod(
                    qApp,
                    [self = QPointer<PrintPreviewPad>(this)] {
                        if (self)
                            self->click();
                    },
                    Qt::QueuedConnection);
        }
    }
    // The touch counterpart of longPress(), kept from firing once a move or pinch has begun.
    void onTouchHold() {
        if (!gesture_ && !moved_)
            call(args_.onLongPress);
    }
    void call1(const std::function<void(double)> &fn, double v) {
        // The copy keeps the function alive during the call, even if the call leads to the pad,
        // and args_ with it, being destroyed.
        const auto copy = fn;
        if (copy)
            copy(v);
    }
    // The mean of the positions, or (0, 0) for an empty list, which avoids dividing by zero.
    static QPointF centre(const QList<QEventPoint> &points) {
        QPointF sum;
        for (const QEventPoint &p : points)
            sum += p.position();
        return points.isEmpty() ? sum : sum / points.size();
    }

    Args args_;
    LongPress *touchHold_;
    bool gesture_ = false;
    bool moved_ = false;
    double pinchDistance_ = 0;
    QPointF last_;
};

// ---- shared with the label page

QString blue_print_page::printButtonText() {
    // Connecting is tested first and hides the other two texts. The line breaks fit the text into
    // the round button.
    const BluePrint &bp = BluePrint::inst();
    if (bp.isConnecting)
        return QStringLiteral("正在\n连接...");
    return bp.isConnected ? QStringLiteral("立即\n打印") : QStringLiteral("选择\n打印机");
}

// Empty without a printer, and also for a printer that has no name.
QString blue_print_page::printerCaption() {
    const BluePrint &bp = BluePrint::inst();
    if (bp.isConnecting)
        return QStringLiteral("正在连接");
    return bp.device ? bp.device->name.value_or(QString()) : QString();
}

// Writes the label for the printer's name to *caption, which must not be null. The label belongs
// to the bar, so the caller may update it while the bar lives but must not delete it.
QWidget *blue_print_page::printerBar(const QString &title, std::function<void()> onSwitch, SuperRichText **caption) {
    auto *bar = new QWidget;
    fillBackground(bar, ThemeColor::appBar());
    bar->setFixedHeight(50);
    auto *bl = new QHBoxLayout(bar);
    bl->setContentsMargins(60, 0, 10, 0);
    bl->addStretch(1);
    bl->addWidget(textView(title, TST::title()));
    bl->addStretch(1);
    auto *printer = new QWidget;
    auto *pl = new QVBoxLayout(printer);
    pl->setContentsMargins(0, 0, 0, 0);
    pl->setSpacing(0);
    *caption = new SuperRichText({}, QString(), {.style = TextStyle{.fontSize = 11, .color = KitColor::secondaryText()}, .textAlign = Qt::AlignRight});
    (*caption)->setObjectName(QStringLiteral("printerCaption"));
    pl->addWidget(*caption);
    pl->addWidget(new SuperRichText({}, QStringLiteral("切换打印机"), {.style = TST::body(), .textAlign = Qt::AlignRight}));
    auto *button = new TapBox(printer, {.onPressed = std::move(onSwitch), .padding = Insets::all(4)});
    button->setObjectName(QStringLiteral("printerButton"));
    button->setFixedWidth(90);
    bl->addWidget(button);
    return bar;
}

QWidget *blue_print_page::printButton(std::function<void()> onPressed, QWidget *parent) {
    auto *button = new RoundPrintButton(std::move(onPressed), parent);
    // Gives the button its text at once; later changes of the connection need another call of
    // refreshPrintButton.
    refreshPrintButton(button);
    return button;
}

void blue_print_page::refreshPrintButton(QWidget *button) {
    // The button's class is private to these sources, so callers hold a plain QWidget. Null or a
    // widget of another kind is ignored.
    if (auto *round = dynamic_cast<RoundPrintButton *>(button)) {
        round->text = printButtonText();
        // The text is painted rather than held by a label, so assistive tools get it from here.
        round->setAccessibleName(round->text);
        round->update();
    }
}

// Asks whether to look for another printer and waits for the answer: true for the scan button,
// false for the quit button or when the dialog ends without a result.
QCoro::Task<bool> blue_print_page::askPrinterFailed(QString text) {
    auto *page = new QWidget;
    page->setObjectName(QStringLiteral("printerFailDialog"));
    page->setFixedWidth(300);
    fillBackground(page, Qt::white);
    auto *l = new QVBoxLayout(page);
    l->setContentsMargins(20, 20, 20, 20);
    l->setSpacing(12);
    auto *message = textView(text, {.fontSize = 13.6, .color = QColor::fromRgba(0xFF333333)});
    message->setObjectName(QStringLiteral("printerFailText"));
    l->addWidget(message);
    ModalRoute *route = ModalRoute::open(page, {.barrierDismissible = false});
    // The button handlers may run when the dialog is already closing or gone; they check for both,
    // so it isn't closed twice.
    QPointer<ModalRoute> guard(route);
    for (const auto &[label, scan] : {std::pair{QStringLiteral("扫描新的打印机"), true}, std::pair{QStringLiteral("退出"), false}}) {
        auto *button = new ExIconButton({.text = textView(label, {.fontSize = 13.6, .fontWeight = 700, .color = QColor::fromRgba(0xFF333333)}),
                                         .onPressed = [guard, scan = scan] {
                                             if (guard && !guard->isClosed())
                                                 guard->close(std::any(scan));
                                         },
                                         .height = 36,
                                         .backgroundColor = QColor::fromRgba(0xFFF5F5F5),
                                         .borderRadius = Radii::all(18)});
        button->setObjectName(scan ? QStringLiteral("printerFailScan") : QStringLiteral("printerFailQuit"));
        l->addWidget(button);
    }
    const std::any answer = co_await route->result();
    // Both buttons close with a bool. A value of another type would make any_cast throw, so a new
    // button has to keep to bool.
    co_return answer.has_value() && std::any_cast<bool>(answer);
}

// Opens the scan page and waits for a choice. Leaving it without one gives none and keeps the
// printer stored under the key as it was.
QCoro::Task<std::optional<PrinterDevice>> blue_print_page::choosePrinter(QString key) {
    const std::any result = co_await Routes::inst().to(new PrintScanPage);
    if (!result.has_value())
        co_return std::nullopt;
    // The scan page has to hand back exactly a PrinterDevice, or the cast throws.
    const PrinterDevice device = std::any_cast<PrinterDevice>(result);
    SpUtil::putObject(key, device.toMap());
    co_return device;
}

// ---- PrintBillPage

PrintBillPage::PrintBillPage(BillListModel *model, QWidget *parent) : QWidget(parent), listModel(model) {
    // Only the widgets are built here; connecting and loading wait for the first showEvent. A null
    // model means that the single bill open in BM is shown.
    setObjectName(QStringLiteral("PrintBillPage"));
    const QColor ground = ENV::isDark ? QColor::fromRgba(0xFF272727) : QColor::fromRgba(0xFF747474);
    fillBackground(this, ground);
    auto *l = new QVBoxLayout(this);
    l->setContentsMargins(0, 0, 0, 0);
    l->setSpacing(0);

    // Sets caption_, which redraw() uses, so the bar has to exist before the first redraw. The
    // task cast to void runs on by itself; nobody waits for it.
    l->addWidget(blue_print_page::printerBar(QStringLiteral("打印预览"), [this] { (void)goSearchPrint(); }, &caption_));

    // The template strip.
    auto *strip = new QScrollArea;
    strip->setFixedHeight(100);
    strip->setFrameShape(QFrame::NoFrame);
    strip->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    strip->setWidgetResizable(true);
    auto *tabsBox = new QWidget;
    fillBackground(tabsBox, ThemeColor::card());
    tabsLayout_ = new QHBoxLayout(tabsBox);
    tabsLayout_->setContentsMargins(10, 20, 10, 20);
    tabsLayout_->setSpacing(10);
    strip->setWidget(tabsBox);
    l->addWidget(strip);

    // The preview: the comment and the ruler over the list of bills.
    pad_ = new PrintPreviewPad({.onTap = [this] { (void)editTemplate(false); },
                                .onLongPress = [this] { (void)showLongPressMenu(); },
                                .onPinch = [this](double factor) { setZoom(zoom * factor); },
                                .onMove = [this](QPointF delta) {
                                    // The bars go against the finger so that the paper goes with
                                    // it: a finger moving 10 to the right lowers the value by 10.
                                    scroll_->horizontalScrollBar()->setValue(scroll_->horizontalScrollBar()->value() - int(delta.x()));
                                    scroll_->verticalScrollBar()->setValue(scroll_->verticalScrollBar()->value() - int(delta.y()));
                                }});
    fillBackground(pad_, ground);
    auto *pl = new QVBoxLayout(pad_);
    pl->setContentsMargins(0, 10, 0, 0);
    pl->setSpacing(4);
    loadingText_ = textView(kBillLoadingText, {.fontSize = 12, .color = QColor(Qt::white)});
    loadingText_->setObjectName(QStringLiteral("billLoading"));
    pl->addWidget(loadingText_, 0, Qt::AlignHCenter);
    comment_ = textView(QString(), {.fontSize = 10, .color = QColor(Qt::white)});
    comment_->setObjectName(QStringLiteral("templateComment"));
    pl->addWidget(comment_, 0, Qt::AlignHCenter);
    rulerBox_ = new QWidget;
    rulerBox_->setFixedHeight(20);
    // rebuildRuler puts the ruler into this layout and replaces it there when its inset or text
    // changes.
    new QVBoxLayout(rulerBox_);
    rulerBox_->layout()->setContentsMargins(0, 0, 0, 0);
    pl->addWidget(rulerBox_);
    scroll_ = new QScrollArea;
    scroll_->setObjectName(QStringLiteral("billPreview"));
    scroll_->setFrameShape(QFrame::NoFrame);
    scroll_->setWidgetResizable(true);
    body_ = new QWidget;
    fillBackground(body_, ground);
    fillBackground(scroll_->viewport(), ground);
    auto *vl = new QVBoxLayout(body_);
    vl->setContentsMargins(10, 0, 10, 10);
    vl->setSpacing(0);
    auto *sheets = new QWidget;
    sheetsLayout_ = new QVBoxLayout(sheets);
    sheetsLayout_->setContentsMargins(0, 0, 0, 0);
    sheetsLayout_->setSpacing(25);
    vl->addWidget(sheets, 0, Qt::AlignHCenter);
    footer_ = textView(QString(), {.fontSize = 12, .color = QColor(Qt::white)});
    footer_->setObjectName(QStringLiteral("billFooter"));
    vl->addWidget(footer_, 0, Qt::AlignHCenter);
    vl->addStretch(1);
    scroll_->setWidget(body_);
    pl->addWidget(scroll_, 1);
    l->addWidget(pad_, 1);
    // Reaching the lower end of the list asks for the next page of bills.
    connect(scroll_->verticalScrollBar(), &QScrollBar::valueChanged, this, &PrintBillPage::onScroll);

    // Not part of the layout: it floats over the preview, and placeFloating sets its place at each
    // resize. The same holds for the share and menu buttons below.
    printButton_ = blue_print_page::printButton([this] { (void)printBill(); }, this);

    // At the bottom left: share, and the template menu.
    auto *shareText = new SuperRichText({}, QStringLiteral("分享"), {.style = TextStyle{.fontSize = 13, .fontWeight = 700, .color = QColor::fromRgba(0xFFEEA300)}});
    share_ = new ExIconButton({.icon = kShareIcon,
                               .text = shareText,
                               .onPressed = [this] { (void)sharePrintImage(); },
                               .infoStyle = ButtonInfoStyle::CIT,
                               .iconSize = 30,
                               .color = QColor::fromRgba(0xFFEEA300),
                               .outlineColor = QColor::fromRgba(0xFF999999),
                               .borderRadius = Radii::all(6)});
    share_->setObjectName(QStringLiteral("shareButton"));
    share_->setParent(this);
    more_ = new ExIconButton({.icon = kMoreIcon,
                              .text = nullptr,
                              .onPressed = [this] { (void)showLongPressMenu(); },
                              .iconSize = 30,
                              .color = QColor(Qt::white)});
    more_->setObjectName(QStringLiteral("moreButton"));
    more_->setParent(this);
    connect(&PrintModel::instance(), &PrintModel::changed, this, &PrintBillPage::redraw);
    // No templates are loaded yet, so only the tab for adding one appears; redraw() then shows the
    // loading text in place of the preview.
    rebuildTabs();
    redraw();
}

// The callback given to listen() holds a bare pointer to the page, so it must be withdrawn before
// the page is gone. The Qt connections end by themselves.
PrintBillPage::~PrintBillPage() { StateNotify::inst().cancel(kRefreshPrinter, this); }

void PrintBillPage::showEvent(QShowEvent *e) {
    QWidget::showEvent(e);
    // A widget gets this event each time it is shown again; connecting and loading are meant for
    // the first time only.
    if (started_)
        return;
    started_ = true;
    // Both tasks below are started without waiting, so templates load while the printer is still
    // connecting.
    StateNotify::inst().listen(kRefreshPrinter, this, [this](const QVariant &) { redraw(); });
    (void)connectPrint();
    (void)loadData();
}

void PrintBillPage::resizeEvent(QResizeEvent *e) {
    QWidget::resizeEvent(e);
    placeFloating();
    // The ruler's inset falls back on the page's width when no screen size is known.
    redraw();
}

// Needs all three buttons, and sizes share and menu before placing them. These two are centred in
// a column as wide as the wider one: with widths of 60 and 40, share starts at 10 and the menu
// button at 20. Share sits 10 above the menu button, so the latter is placed first.
void PrintBillPage::placeFloating() {
    printButton_->move(width() - printButton_->width() - 10, height() - printButton_->height() - 40);
    printButton_->raise();
    share_->adjustSize();
    more_->adjustSize();
    const int column = qMax(share_->width(), more_->width());
    more_->move(10 + (column - more_->width()) / 2, height() - more_->height() - 40);
    share_->move(10 + (column - share_->width()) / 2, more_->y() - share_->height() - 10);
    share_->raise();
    more_->raise();
}

QWidget *PrintBillPage::previewPad() const { return pad_; }

QWidget *PrintBillPage::ruler() const {
    // Null until the first redraw; rebuildRuler keeps to one ruler at a time by deleting the old
    // one first.
    return rulerBox_->findChild<LinePainterView *>(QString(), Qt::FindDirectChildrenOnly);
}

// Takes a wished zoom and keeps it within the limits. Once a limit is reached, pinching further
// changes nothing and the function returns before any repainting.
void PrintBillPage::setZoom(double value) {
    const double z = std::clamp(value, kMinZoom, kMaxZoom);
    if (std::abs(z - zoom) < 1e-9)
        return;
    zoom = z;
    // The cast holds because rebuildSheets is what fills this layout, and it adds nothing but
    // BillSheets.
    for (QWidget *w : sheets())
        static_cast<BillSheet *>(w)->setZoom(zoom);
    redraw();
}

QList<QWidget *> PrintBillPage::sheets() const {
    QList<QWidget *> out;
    for (int i = 0; i < sheetsLayout_->count(); ++i)
        if (QWidget *w = sheetsLayout_->itemAt(i)->widget())
            out << w;
    return out;
}

// Brings caption, button, texts and ruler in line with the present state. Tabs and sheets are left
// alone; they have their own rebuild functions. It runs often, on resizing, zooming and model
// changes, so it should stay cheap.
void PrintBillPage::redraw() {
    caption_->setText(blue_print_page::printerCaption());
    caption_->setVisible(BluePrint::inst().device.has_value() || BluePrint::inst().isConnecting);
    blue_print_page::refreshPrintButton(printButton_);
    // Templates decide this, not bills: with an empty list the loading text takes the place of
    // comment, ruler and preview.
    const bool shown = !templateList.isEmpty();
    loadingText_->setVisible(!shown);
    comment_->setVisible(shown);
    rulerBox_->setVisible(shown);
    scroll_->setVisible(shown);
    const QString comment = template_ ? template_->comment.value_or(QString()) : QString();
    comment_->setText(comment.isEmpty() ? QStringLiteral("点击可修改打印样式") : comment);
    // Empty for a single bill and after the last page; otherwise it tells that more bills follow.
    footer_->setText(!listModel || noMore ? QString() : QStringLiteral("加载中..."));
    rebuildRuler();
}

// Draws the template's width in mm over the paper, with the line's ends set to follow the paper's
// edges as the zoom changes.
void PrintBillPage::rebuildRuler() {
    const double screen = ENV::screenSize.width() > 0 ? ENV::screenSize.width() : width();
    const double paper = PrintModel::instance().previewWidth * zoom;
    // Space beside the paper, less 10: a screen of 400 and paper of 300 give 50 − 10 = 40. Paper
    // wider than the screen would come out negative and is held at 0.
    const double inset = qMax(0.0, (screen - paper) / 2 - 10);
    const QString text = QStringLiteral("  %1mm  ").arg(template_ ? template_->pageWidth.value_or(0) : 0);
    if (auto *old = qobject_cast<LinePainterView *>(ruler())) {
        // redraw() comes here each time, so an unchanged ruler is kept. The two properties set
        // below remember what it was built from.
        if (old->property("inset").toDouble() == inset && old->property("text").toString() == text)
            return;
        // Deleted at once rather than later, so that ruler() can't find the old one beside the
        // new.
        delete old;
    }
    auto *label = textView(text, {.fontSize = 11, .color = QColor(Qt::white)});
    label->setObjectName(QStringLiteral("rulerText"));
    fillBackground(label, palette().color(QPalette::Window));
    auto *view = new LinePainterView(MarkPainter{.padding = Insets{inset, 4, inset, 4}, .color = QColor::fromRgba(0xFFBBBBBB)}, label);
    view->setProperty("inset", inset);
    view->setProperty("text", text);
    rulerBox_->layout()->addWidget(view);
}

// Deletes the tabs and makes them anew from templateList and tabIndex. Because they are deleted on
// the spot, this must not be called from inside a tab's own click handler.
void PrintBillPage::rebuildTabs() {
    for (QWidget *tab : tabs_)
        delete tab;
    tabs_.clear();
    delete addTab_;
    // The deleted tabs have already left the layout; this clears what remains, such as the
    // stretch. takeAt hands the item over to the caller, who has to delete it.
    while (QLayoutItem *item = tabsLayout_->takeAt(0))
        delete item;
    for (int i = 0; i < templateList.size(); ++i) {
        const TemplateListData &t = templateList[i];
        const bool selected = i == tabIndex;
        const QString text = QStringLiteral("%1mm\n%2").arg(t.pageWidth.value_or(0)).arg(t.name.value_or(QString()));
        // A long name is cut after three lines: the tab is 60 square.
        auto *tab = new ExIconButton({.text = new SuperRichText({}, text,
                                                                {.style = TST::detail(),
                                                                 .textAlign = Qt::AlignCenter,
                                                                 .maxLines = 3,
                                                                 .overflow = TextOverflow::ellipsis}),
                                      .onPressed = [this, i] {
                                          // The index is captured when the tab is made, which fits
                                          // as long as the tabs are rebuilt together with the
                                          // list. Tapping the selected tab loads nothing.
                                          if (i == tabIndex)
                                              return;
                                          tabIndex = i;
                                          // Not from inside the pressed tab itself.
                                          QTimer::singleShot(0, this, [this] { rebuildTabs(); });
                                          (void)_refreshTemplateDetail(i);
                                      },
                                      .width = 60,
                                      .height = 60,
                                      .outlineColor = selected ? std::optional<QColor>(RGB::primary) : std::nullopt,
                                      .outlineWidth = 2,
                                      .borderRadius = Radii::all(6)});
        tab->setObjectName(selected ? QStringLiteral("templateTabSelected") : QStringLiteral("templateTab"));
        tabsLayout_->addWidget(tab);
        tabs_ << tab;
    }
    auto *add = new ExIconButton({.text = new SuperRichText({}, QStringLiteral("+\n增加"), {.style = TST::detail(), .textAlign = Qt::AlignCenter}),
                                  .onPressed = [this] { (void)editTemplate(true); },
                                  .width = 60,
                                  .height = 60,
                                  .borderRadius = Radii::all(6)});
    add->setObjectName(QStringLiteral("addTemplate"));
    tabsLayout_->addWidget(add);
    // Kept apart from tabs_, so that tabs_.size() counts templates alone; deleteFromMenu depends
    // on it.
    addTab_ = add;
    tabsLayout_->addStretch(1);
}

// Makes the sheets anew from the rows PrintModel holds, so the bills in billList have to be laid
// out before.
void PrintBillPage::rebuildSheets() {
    while (QLayoutItem *item = sheetsLayout_->takeAt(0)) {
        // The layout item doesn't own its widget, so both are deleted.
        delete item->widget();
        delete item;
    }
    captureKeys.clear();
    const PrintModel &m = PrintModel::instance();
    for (const BatchPrintBillData &bill : billList) {
        const QList<PrintRowPtr> rows = m.billRows(int(bill.id.value_or(0)));
        if (rows.isEmpty()) {
            // A bill without rows gets no sheet but still an entry, which keeps captureKeys in
            // step with billList: sharePrintImage uses one index for both.
            captureKeys << QPointer<QWidget>();
            continue;
        }
        auto *sheet = new BillSheet(rows, zoom, nullptr);
        sheetsLayout_->addWidget(sheet, 0, Qt::AlignHCenter);
        captureKeys << QPointer<QWidget>(sheet);
    }
    redraw();
}

QCoro::Task<> PrintBillPage::loadData() { co_await loadTemplateList(); }

QCoro::Task<> PrintBillPage::loadTemplateList() {
    QPointer<PrintBillPage> self(this);
    // The size before tells whether the list itself changed. Going from 3 templates to 4 selects
    // the first tab; the same count, as after saving an edit, keeps the selected one.
    const qsizetype before = templateList.size();
    auto loading = PrintModel::instance().loadTemplateList(BM::inst().typeId);
    QList<TemplateListData> list = co_await loading;
    if (!self)
        co_return;
    templateList = std::move(list);
    if (templateList.isEmpty()) {
        Toast::show(QStringLiteral("模板为空，无法加载打印数据!"));
        redraw();
        co_return;
    }
    if (templateList.size() != before)
        tabIndex = 0;
    rebuildTabs();
    co_await _refreshTemplateDetail(tabIndex);
}

// Makes the template at this index current and lays the bills out with it. An index outside the
// list does nothing.
QCoro::Task<> PrintBillPage::_refreshTemplateDetail(int index) {
    QPointer<PrintBillPage> self(this);
    if (index < 0 || index >= templateList.size())
        co_return;
    // Each call takes the next number and gives up if a later call has started meanwhile. Tapping
    // A, then B gives 1 and 2; should A's answer come last, 1 no longer matches and B stays.
    const int generation = ++tabGeneration_;
    auto loading = PrintModel::instance().loadTemplateDetail(templateList[index].id.value_or(0));
    std::optional<PrtTemplateData> detail = co_await loading;
    if (!self || generation != tabGeneration_)
        co_return;
    template_ = std::move(detail);
    // Has to come before loadPrintData, which lays the bills out with the template the model
    // holds.
    PrintModel::instance().initTemplate(template_);
    co_await loadPrintData(true);
    if (self)
        redraw();
}

// Loads the bill into the shared BM and builds its rows from there; they are then found in
// PrintModel under the bill's id. BM holds one bill at a time, so one call has to be finished
// before the next begins.
QCoro::Task<> PrintBillPage::layOutBill(const BatchPrintBillData &bill) {
    co_await BM::inst().loadBillInfo(int(bill.id.value_or(0)), int(bill.typeId.value_or(0)));
    PrintModel::instance().buildPrintData(BM::inst());
}

// Loads and lays out the next page of bills, or starts again at the first page with reset, as a
// change of template needs.
QCoro::Task<> PrintBillPage::loadPrintData(bool reset) {
    QPointer<PrintBillPage> self(this);
    if (!listModel) {
        // The bill is already open in BM, so it is laid out as it stands, without loading. noMore
        // keeps onScroll from asking for pages.
        noMore = true;
        BatchPrintBillData bill;
        bill.id = BM::inst().id;
        bill.typeId = BM::inst().typeId;
        billList = {bill};
        PrintModel::instance().buildPrintData(BM::inst());
        rebuildSheets();
        co_return;
    }
    // One page at a time: two runs would load different bills into BM and count pageIndex twice.
    if (isLoading) {
        // A template switch meanwhile: start again once this page is in.
        if (reset)
            resetPending_ = true;
        co_return;
    }
    if (noMore && !reset)
        co_return;
    if (reset) {
        // The rows kept so far were laid out with the previous template. If they stayed, the loop
        // below would find them present and skip their bills.
        PrintModel::instance().clearBillPrintData();
        billList.clear();
        pageIndex = 1;
        noMore = false;
    }
    // Set before the first wait, so that a scroll or a change of template in the meantime sees it.
    isLoading = true;
    redraw();
    auto asking = listModel->getBatchPrintBill(pageIndex);
    const QList<BatchPrintBillData> page = co_await asking;
    if (!self)
        co_return;
    for (const BatchPrintBillData &bill : page) {
        // Rows already laid out are kept, which saves loading the bill again.
        if (PrintModel::instance().billPrintRows.contains(int(bill.id.value_or(0))))
            continue;
        co_await layOutBill(bill);
        if (!self)
            co_return;
    }
    // Added only once the whole page is laid out, so that rebuildSheets finds the rows of the new
    // bills.
    billList += page;
    ++pageIndex;
    // An answer without bills (or a failed one) counts as the last page.
    if (page.size() < kBatchPage)
        noMore = true;
    // Has to be cleared before the call below, which would otherwise take the loading for
    // unfinished, return at once and leave the reset pending again.
    isLoading = false;
    // The template changed while this page was loading, so its rows may belong to the old one.
    // Everything is loaded again from page 1, and that run rebuilds the sheets.
    if (resetPending_) {
        resetPending_ = false;
        co_await loadPrintData(true);
        co_return;
    }
    rebuildSheets();
}

// Both flags are checked because the value can change several times at the lower end while a page
// is still on its way.
void PrintBillPage::onScroll(int value) {
    if (value >= scroll_->verticalScrollBar()->maximum() && !isLoading && !noMore)
        (void)loadPrintData(false);
}

// Connects to the printer chosen last. Without a stored one, or with something stored that isn't a
// filled object, nothing happens and the user chooses later.
QCoro::Task<> PrintBillPage::connectPrint() {
    QPointer<PrintBillPage> self(this);
    const auto stored = SpUtil::getObject(kReceiptKey);
    if (!stored || !stored->is_object() || stored->empty())
        co_return;
    co_await BluePrint::inst().connectPrint(PrinterDevice::fromMap(*stored));
    if (self)
        redraw();
}

// One button for all states of the printer: it prints when connected, asks for patience while
// connecting, and otherwise leads to the choice of a printer.
QCoro::Task<> PrintBillPage::printBill() {
    BluePrint &bp = BluePrint::inst();
    if (!bp.device || !bp.device->address) {
        co_await goSearchPrint();
    } else if (bp.isConnected) {
        co_await printData();
    } else if (bp.isConnecting) {
        // The first tap while connecting makes the count 1 and shows the toast; the second makes
        // it 2, sets it back to 0 and opens the dialog. A third tap starts over with the toast.
        if (++connectTries > 1) {
            connectTries = 0;
            co_await printFailDialog();
        } else {
            Toast::show(QStringLiteral("正在连接,请稍后重试..."));
        }
    } else {
        // A printer is known but neither connected nor connecting: the user chooses again.
        co_await goSearchPrint();
    }
}

// Redraws even when nothing was chosen, since the scan page may have changed the connection shown
// in the caption and on the button.
QCoro::Task<> PrintBillPage::goSearchPrint() {
    QPointer<PrintBillPage> self(this);
    co_await blue_print_page::choosePrinter(kReceiptKey);
    if (self)
        redraw();
}

QCoro::Task<> PrintBillPage::printFailDialog() {
    QPointer<PrintBillPage> self(this);
    const QString name = BluePrint::inst().device ? BluePrint::inst().device->name.value_or(QString()) : QString();
    const bool scan = co_await blue_print_page::askPrinterFailed(QStringLiteral("请确认原打印机") + name +
                                                                   QStringLiteral("电源或手机蓝牙是否打开?"));
    if (scan && self)
        co_await goSearchPrint();
}

// Translates rows into the printer driver's lines: a cell becomes a text line, a picture row an
// image line, and table borders become markers of their own. Pictures are taken from imageBase64
// alone, so fetchRowPictures has to run first.
QList<PrinterLine> PrintBillPage::receiptLines(const QList<PrintRowPtr> &rows, double maxImageWidth) {
    QList<PrinterLine> lines;
    auto marker = [](const char *type) {
        PrinterLine line;
        line.type = QString::fromLatin1(type);
        return line;
    };
    for (const PrintRowPtr &row : rows) {
        if (row->templateRow->rowType() == QLatin1String("image")) {
            PrinterLine line;
            line.type = QStringLiteral("image");
            line.content = row->imageBase64;
            line.align = 1;
            line.width = int(maxImageWidth) - 10;
            line.linefeed = 1;
            lines << line;
            continue;
        }
        // The markers enclose the cells: the start goes before the row's first cell, the end after
        // its last.
        if (row->startTableLine)
            lines << marker("startTableLine");
        for (int i = 0; i < row->cells.size(); ++i) {
            const PrintCell &cell = row->cells[i];
            // Stands in for a cell without a template field, so that width, align, weight and
            // extra height all come out as 0.
            const PrtTemplateDataRowField empty;
            const PrtTemplateDataRowField &field = cell.field ? *cell.field : empty;
            PrinterLine line;
            line.type = QStringLiteral("text");
            line.content = cell.value;
            line.width = int(field.width.value_or(0));
            // Whole-number division: a width of 240 gives 10, 250 gives 10 as well, and anything
            // below 24 gives 0.
            line.size = line.width / 24;
            line.align = int(field.align.value_or(0));
            line.weight = int(field.weight.value_or(0));
            line.height = row->rowHeight + int(field.height.value_or(0));
            // Only the last cell ends the line, which keeps a row's cells side by side: three
            // cells get 0, 0, 1.
            line.linefeed = i == row->cells.size() - 1 ? 1 : 0;
            lines << line;
        }
        if (row->endTableLine)
            lines << marker("endTableLine");
    }
    PrinterLine feed;
    // Two empty lines after the bill, also for a bill without rows.
    feed.linefeed = 1;
    lines << feed << feed;
    return lines;
}

// Fills in the pictures still missing before printing. The list is taken by value because the
// coroutine needs it across its waits; the result goes into the rows themselves through the
// pointers, so the caller's list sees it.
QCoro::Task<> PrintBillPage::fetchRowPictures(QList<PrintRowPtr> rows, double maxImageWidth) {
    QHash<QString, QString> fetched; // picture name → Base64, one fetch a picture
    for (const PrintRowPtr &row : rows) {
        // Rows that already have their picture are passed over, so nothing is fetched for them.
        if (row->templateRow->rowType() != QLatin1String("image") || !row->imageBase64.isEmpty())
            continue;
        const QString name = row->templateRow->data.rowImage.value_or(QString());
        if (name.isEmpty())
            continue;
        // The same picture used in several rows, a logo for instance, is loaded once.
        if (!fetched.contains(name)) {
            auto loading = ImageUtils::loadImageBytes(ImageUtils::deliveryBase() + QLatin1Char('/') + name);
            const std::optional<QByteArray> bytes = co_await loading;
            // Decoding is tried as well, because an answer can arrive and still be no image.
            if (bytes && !QImage::fromData(*bytes).isNull()) {
                fetched.insert(name, QString::fromLatin1(bytes->toBase64()));
            } else {
                // The print goes on with the row's room left blank.
                const int w = std::max(1, int(maxImageWidth) - 10);
                // A white picture a third as high as wide: a maximum of 384 gives 374 × 124. The
                // lower bounds of 1 keep the size valid for very narrow paper.
                QImage blank(w, std::max(1, w / 3), QImage::Format_RGB32);
                blank.fill(Qt::white);
                QByteArray png;
                QBuffer buffer(&png);
                buffer.open(QIODevice::WriteOnly);
                blank.save(&buffer, "PNG");
                // Stored like a real picture, so a failed one isn't asked for again within this
                // run.
                fetched.insert(name, QString::fromLatin1(png.toBase64()));
            }
        }
        row->imageBase64 = fetched.value(name);
    }
}

// Adds one bill to the lines to be printed, asking first if it is very long. lines is a reference,
// so the caller has to keep the list alive and await the call. If the user declines, this bill
// adds nothing, while other bills in the batch go on.
QCoro::Task<> PrintBillPage::_addBillPrintText(QList<PrinterLine> &lines, QList<PrintRowPtr> rows) {
    if (rows.size() > kMaxRows) {
        const bool go = co_await UiService::confirm(QStringLiteral("警告！\n打印数据超过%1行，会比较费时费纸，确认继续吗？").arg(rows.size()));
        if (!go)
            co_return;
    }
    auto fetching = fetchRowPictures(rows, PrintModel::instance().maxImageWidth);
    co_await fetching;
    // All rows are printed; the limit on rows shortens only the preview.
    lines += receiptLines(rows, PrintModel::instance().maxImageWidth);
}

// Prints the open bill, or all bills of the list page by page, after a question when there is more
// than one.
QCoro::Task<> PrintBillPage::printData() {
    QPointer<PrintBillPage> self(this);
    const int n = listModel ? listModel->selectCount : 1;
    if (n > 1) {
        const QString question = n <= 10 ? QStringLiteral("确认打印这%1张单据的数据？").arg(n)
                                         : QStringLiteral("打印数据比较多，共%1张单据数据，会比较费纸，确认继续吗？").arg(n);
        if (!co_await UiService::confirm(question))
            co_return;
    }
    UiService::showLoading(QStringLiteral("请稍后..."));
    PrinterDriver *driver = BluePrint::inst().driver;
    // The single bill was laid out when its template was loaded, so its rows are taken as they
    // are.
    if (!listModel) {
        QList<PrinterLine> lines;
        co_await _addBillPrintText(lines, PrintModel::instance().billRows(BM::inst().id));
        co_await driver->printReceipt(nlohmann::ordered_json::object(), std::move(lines));
    } else {
        const nlohmann::ordered_json config{{"iniFeedLines", 0}, {"endFeedLines", 0}, {"openTill", 0}, {"cutPaper", 0}};
        BillListModel *model = listModel;
        // The pages are asked for again from the first instead of taking billList, so bills not
        // yet scrolled into the preview are printed too.
        for (int p = 1;; ++p) {
            auto asking = model->getBatchPrintBill(p);
            const QList<BatchPrintBillData> page = co_await asking;
            // A page without bills sends nothing.
            if (page.isEmpty())
                break;
            QList<PrinterLine> lines;
            for (const BatchPrintBillData &bill : page) {
                const int id = int(bill.id.value_or(0));
                // Bills the preview has already laid out aren't loaded again.
                if (!PrintModel::instance().billPrintRows.contains(id))
                    co_await layOutBill(bill);
                co_await _addBillPrintText(lines, PrintModel::instance().billRows(id));
            }
            // receiptLines already closes a bill with two feeds, so the last bill of a page is
            // followed by four.
            PrinterLine feed;
            feed.linefeed = 1;
            lines << feed << feed;
            // One print job per page, awaited before the next page is asked for.
            co_await driver->printReceipt(config, std::move(lines));
            // A short page is the last one. If pages hold 5, twelve bills come as 5, 5 and 2 and
            // end here; ten come as 5 and 5, and the empty third page ends the loop above.
            if (page.size() <= 4)
                break;
        }
    }
    // The loading view doesn't belong to the page, so it is closed even when the page is gone;
    // only the redraw needs the page.
    UiService::closeLoading();
    if (self)
        redraw();
}

// ---- sharing, the template menu and the editor

QCoro::Task<> PrintBillPage::sharePrintImage() {
    QPointer<PrintBillPage> self(this);
    if (billList.isEmpty())
        co_return;
    int index = 0;
    // Only a batch needs the question; a single bill is shared straight away.
    if (billList.size() > 1) {
        auto *title = new SuperRichText({}, QStringLiteral("批量打印，分享哪张单据的图片?"), {.style = TST::hint(), .textAlign = Qt::AlignCenter});
        title->setMinimumHeight(36);
        title->setObjectName(QStringLiteral("shareSheetTitle"));
        const int count = int(billList.size());
        ListSheetArgs args{.backColor = QColor::fromRgba(0xFFF3F3F3),
                           .builder =
                               [](int i) {
                                   // Dark on the light grey ground in either theme.
                                   auto *entry = new SuperRichText({}, QStringLiteral("第%1张单据").arg(i + 1),
                                                                   {.style = TextStyle{.fontSize = 13, .color = QColor::fromRgba(0xFF333333)},
                                                                    .textAlign = Qt::AlignCenter});
                                   entry->setObjectName(QStringLiteral("shareEntry:%1").arg(i + 1));
                                   entry->setMinimumHeight(44);
                                   return entry;
                               },
                           .itemCount = count,
                           .position = SheetPosition::bottom,
                           .titleWidget = title};
        auto asking = showListSheet(std::move(args));
        // The bills may be reloaded while the sheet is open, so the choice is checked against the
        // present size of billList and falls back on the first bill.
        const std::optional<int> chosen = co_await asking;
        if (!self)
            co_return;
        // Closed without a choice: the first bill.
        index = chosen && *chosen >= 0 && *chosen < billList.size() ? *chosen : 0;
    }
    // A missing sheet, an empty picture and a failure while sharing all end in the same toast,
    // with the reason added.
    try {
        Toast::show(QStringLiteral("正在构建图片......"));
        // The picture is taken from the preview sheet, so a bill past the row limit is shared
        // shortened, with its note. Null for a bill without rows or an index past the end.
        QWidget *sheet = index < captureKeys.size() ? captureKeys[index].data() : nullptr;
        if (!sheet)
            throw std::runtime_error("单据预览还没有生成");
        const QByteArray bytes = captureImageBytes(sheet, 4);
        Toast::cancelToast();
        if (bytes.isEmpty())
            throw std::runtime_error("图片生成失败");
        const int typeId = int(billList[index].typeId.value_or(0));
        const QString typeName = Firm::billConfigList.contains(typeId) ? Firm::billConfigList.value(typeId).typeName.value_or(QString()) : QString();
        // A new name for each share, so files of earlier shares aren't overwritten.
        const QString fileName = QUuid::createUuid().toString(QUuid::WithoutBraces) + QStringLiteral(".png");
        auto sharing = ImageUtils::shareBytesFile(bytes, fileName, QStringLiteral("image/png"), typeName);
        co_await sharing;
    } catch (const std::exception &e) {
        Toast::cancelToast();
        Toast::show(QStringLiteral("分享失败: ") + QString::fromUtf8(e.what()));
    }
}

// Builds the menu's content only. Apart from deleting, an entry just closes the sheet with its
// action, and showLongPressMenu, which waits for that, carries it out once the menu is closed.
QWidget *PrintBillPage::templateMenu(const PrtTemplateData &current) {
    QPointer<PrintBillPage> self(this);
    auto *view = new QWidget;
    view->setObjectName(QStringLiteral("templateMenu"));
    auto *column = new QVBoxLayout(view);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    auto *head = new SuperRichText({}, QStringLiteral("你选择了：%1mm%2模板").arg(current.pageWidth.value_or(0)).arg(current.name.value_or(QString())),
                                   {.style = TST::labelBold(), .textAlign = Qt::AlignCenter});
    head->setObjectName(QStringLiteral("menuHead"));
    head->setMinimumHeight(45);
    column->addWidget(head);
    // The handlers live inside the view, so they hold it weakly and do nothing once it is gone.
    QPointer<QWidget> sheet(view);
    const auto closeWith = [sheet](BillMenuAction action) {
        return [sheet, action] {
            if (sheet)
                ModalRoute::closeOwn(sheet, int(action));
        };
    };
    const auto add = [column](QWidget *entry) {
        column->addWidget(billMenuDivider());
        column->addWidget(entry);
    };
    // The exception: the menu stays open during the question, and deleteFromMenu closes it. The id
    // is captured now, so a later change of the current template can't redirect the deletion.
    add(billMenuEntry(QStringLiteral("删除模板"), [self, sheet, id = current.id.value_or(0)] {
        if (self)
            (void)self->deleteFromMenu(id, sheet);
    }));
    add(billMenuEntry(QStringLiteral("设为首选打印模板"), closeWith(BillMenuAction::top)));
    add(billMenuEntry(QStringLiteral("编辑打印模板"), closeWith(BillMenuAction::edit)));
    add(billMenuEntry(QStringLiteral("连接打印机"), closeWith(BillMenuAction::connect)));
    add(billMenuEntry(QStringLiteral("分享"), closeWith(BillMenuAction::share)));
    add(billMenuEntry(QStringLiteral("打印"), closeWith(BillMenuAction::print)));
    return view;
}

QCoro::Task<> PrintBillPage::showLongPressMenu() {
    QPointer<PrintBillPage> self(this);
    // A copy, because the model's template may be replaced while the menu is open; the action
    // still applies to the one it was opened for.
    const PrtTemplateData current = PrintModel::instance().printTemplate.data;
    // Only a stored template has a menu.
    if (!current.id)
        co_return;
    QWidget *view = templateMenu(current);
    auto showing = showBottomScrollSheet<int>(view);
    const std::optional<int> action = co_await showing;
    // Closed without choosing an entry, or the page is gone: nothing to do.
    if (!self || !action)
        co_return;
    switch (BillMenuAction(*action)) {
    case BillMenuAction::top: {
        auto topping = PrintModel::instance().topTemplate(*current.id);
        const bool done = co_await topping;
        // The list is loaded again only if the change went through.
        if (self && done)
            co_await loadData();
        break;
    }
    case BillMenuAction::edit:
        co_await editTemplate(false);
        break;
    case BillMenuAction::connect:
        co_await goSearchPrint();
        break;
    case BillMenuAction::share:
        co_await sharePrintImage();
        break;
    case BillMenuAction::print:
        co_await printBill();
        break;
    // The deletion is already done or declined by the time the menu closes with this.
    case BillMenuAction::remove:
        break;
    }
}

// Deletes a template after a question while the menu is still open behind it, and closes the menu
// in all cases, also on a no or a failure.
QCoro::Task<> PrintBillPage::deleteFromMenu(qint64 templateId, QPointer<QWidget> sheet) {
    QPointer<PrintBillPage> self(this);
    // At least one template has to remain. The tab for adding one isn't in tabs_, so a size of 1
    // means the last template.
    if (tabs_.size() < 2) {
        if (sheet)
            ModalRoute::closeOwn(sheet, int(BillMenuAction::remove));
        Toast::show(QStringLiteral("不能删除全部打印模板"));
        co_return;
    }
    auto asking = UiService::confirm(QStringLiteral("此模板中所有设置的数据都将删除，确认吗？"));
    const bool yes = co_await asking;
    if (yes && self) {
        auto deleting = PrintModel::instance().deleteTemplate(templateId);
        const bool done = co_await deleting;
        // Not awaited, so the menu closes without waiting for the reload.
        if (self && done)
            (void)loadData();
    }
    if (sheet)
        ModalRoute::closeOwn(sheet, int(BillMenuAction::remove));
}

// Opens the editor on the template PrintModel holds. With blank, that template is first replaced
// by an empty one.
QCoro::Task<> PrintBillPage::editTemplate(bool blank) {
    QPointer<PrintBillPage> self(this);
    if (blank) {
        // The starting point for a new template, 80 mm wide. It has no id, which marks it as not
        // stored; showLongPressMenu offers no menu for such a template.
        PrtTemplateData t;
        t.billTypeId = QString();
        t.pageWidth = 80;
        t.pageDiv = 1;
        // Replaces the model's current template. This is why the list is reloaded afterwards even
        // if the editor was left without saving: the reload makes the selected template current
        // again.
        PrintModel::instance().initTemplate(t);
    }
    auto opening = Routes::inst().to(new PrintEditTemplatePage(BM::inst().typeId));
    const std::any result = co_await opening;
    if (!self)
        co_return;
    // The pointer form of any_cast gives null for an empty result or another type instead of
    // throwing, so leaving the editor without a result counts as not saved.
    const int *code = std::any_cast<int>(&result);
    // A new template reloads whatever the editor did; an edit only once saved.
    if (blank || (code && *code == 0))
        co_await loadTemplateList();
}
