/*
 * Supplies the shared parts of the line dialogs: the draggable head, a painted row list, and
 * helpers for the save button, the footer and the layout. The list holds only texts and the index
 * of the current row. Steps, activation and quantity taps leave through its callbacks, and new
 * texts come back in through setRows and setRow. Painting and hit testing share one geometry, a
 * fixed title row with equally high rows scrolling beneath it, so a change to row height or
 * stepper width has to stay consistent in both. A dialog builds its widgets first, lays them out
 * with layBillSelectDialog and then calls fitWindow.
 */
#include "forms/bill/info/bill_select_head.h"

#include "forms/bill/common/bill_goods_stock_bar.h"
#include "model/bill/bill_groups.h"
#include "model/bill/cart_goods.h"
#include "util/firm.h"
#include "util/env.h"
#include "util/provider/window_provider.h"
#include "util/text_style.h"
#include "util/theme.h"
#include "widgets/button/ex_icon_button.h"
#include "widgets/dialog/custom_dialog.h"
#include "widgets/ex_icon.h"
#include "widgets/goods/goods_widget.h"
#include "widgets/text/super_rich_text.h"

#include <QHBoxLayout>
#include <QVBoxLayout>
#include <QKeyEvent>
#include <QPainter>
#include <QPointer>
#include <QScrollBar>
#include <QShortcut>
#include <QTimer>

namespace bill_select_head {
namespace {
constexpr int kCloseIcon = 0xE6F3;
constexpr int kMinusIcon = 0xE738;
constexpr int kPlusIcon = 0xE6E1;
// Width of the minus cell and of the plus cell. With kStepperWidth at 200 this leaves 200 - 2 * 40
// = 120 for the quantity between them.
constexpr int kStepButton = 40;
} // namespace
} // namespace bill_select_head

BillSelectHead::BillSelectHead(BillSelectHeadArgs args, QWidget *parent) : QWidget(parent) {
    setObjectName(QStringLiteral("billSelectHead"));
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    auto *strip = new QWidget;
    auto *stripRow = new QHBoxLayout(strip);
    stripRow->setContentsMargins(10, 10, 0, 0);
    stripRow->setSpacing(10);
    // Without goods the photo gets an empty url, so a null pointer is allowed here.
    stripRow->addWidget(new GoodsImageWidget({.url = args.goods ? args.goods->photo : QString(), .size = 90}), 0,
                        Qt::AlignTop);
    stockBar_ = new BillGoodsStockBar({.goods = args.goods, .whseId = args.whseId, .onChanged = std::move(args.onChanged)});
    stripRow->addWidget(stockBar_, 1, Qt::AlignTop);
    // The strip moves the floating window it stands in.
    row->addWidget(new MouseMovedTitle(strip, Insets{}), 1);
    close_ = new ExIconButton({.icon = bill_select_head::kCloseIcon,
                               .text = nullptr,
                               .iconSize = 20,
                               .color = ThemeColor::hint(),
                               .width = 45 - 6,
                               .height = 45 - 6});
    close_->setObjectName(QStringLiteral("selectClose"));
    // The button itself is handed to closeOwn, so the head needs no pointer to the dialog it was
    // placed in.
    close_->setOnPressed([c = QPointer<ExIconButton>(close_)] {
        if (c)
            ModalRoute::closeOwn(c);
    });
    row->addWidget(close_, 0, Qt::AlignTop);
}

void BillSelectHead::fitWindow(QWidget *dialog) {
    QPointer<QWidget> d(dialog);
    // The zero timer waits for the event loop, so a dialog can call this from its constructor and
    // still be measured complete. The dialog is the timer's context: if it is destroyed first, the
    // call is dropped.
    QTimer::singleShot(0, dialog, [d] {
        if (!d)
            return;
        WindowProvider *w = MouseMovedTitle::providerOf(d);
        if (!w)
            return;
        // The height is capped by what the window may take: a hint of 563 asks for 593, but with a
        // constraint of 500 the window gets 500.
        const double wanted = std::min<double>(d->sizeHint().height() + 30, w->constraints.height());
        // A difference below one pixel is ignored, which spares the window a needless move and
        // refresh.
        if (wanted <= 0 || std::abs(w->windHeight - wanted) < 1)
            return;
        w->windHeight = wanted;
        w->reSetWindowPosition();
        w->refresh();
    });
}

// ---- BillSelectRows

BillSelectRows::BillSelectRows(QStringList titles, bool stepper, QWidget *parent)
    : QAbstractScrollArea(parent), titles_(std::move(titles)), stepper_(stepper) {
    setObjectName(QStringLiteral("billSelectRows"));
    setFrameShape(QFrame::NoFrame);
    // Key events reach the list only while it has the focus, so it accepts focus from clicks as
    // well as from the keyboard.
    setFocusPolicy(Qt::StrongFocus);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // Without tracking, Qt reports mouse moves only while a button is held, and hovering could not
    // change the current row.
    viewport()->setMouseTracking(true);
    setMouseTracking(true);
}

// The fraction is cut off: a font scale of 1.25 gives 37, not 37.5.
int BillSelectRows::rowHeight() const { return int(30 * ENV::fontScaleFactor); }

// The title counts as one more row: 10 rows of 30 need 11 * 30 + 2 = 332.
int BillSelectRows::contentHeight() const { return rowHeight() * int(rows_.size() + 1) + 2; }

QSize BillSelectRows::sizeHint() const { return QSize(600, contentHeight()); }

void BillSelectRows::setRows(QList<QStringList> rows) {
    rows_ = std::move(rows);
    // The current row is kept by index, not by content. A shorter list pulls it back to the last
    // row, and an empty one gives -1. A list that had no current row still has none after it is
    // filled.
    if (current_ >= rows_.size())
        current_ = int(rows_.size()) - 1;
    refreshScroll();
    updateGeometry();
    viewport()->update();
}

void BillSelectRows::setRow(int row, QStringList texts) {
    if (row < 0 || row >= rows_.size())
        return;
    // Only this row's strip is repainted; the row count is unchanged, so scroll range and size
    // hint stay valid.
    rows_[row] = std::move(texts);
    viewport()->update(rowRect(row));
}

void BillSelectRows::setCurrent(int row) {
    if (rows_.isEmpty())
        row = -1;
    else
        row = std::clamp(row, 0, int(rows_.size()) - 1);
    if (row == current_)
        return;
    current_ = row;
    ensureVisible(row);
    viewport()->update();
}

int BillSelectRows::textWidth() const {
    // The stepper's width comes off first and the rest is shared equally: 800 wide with a stepper
    // and 3 titles gives (800 - 200) / 3 = 200 a cell.
    const int free = viewport()->width() - (stepper_ ? kStepperWidth : 0);
    return titles_.isEmpty() ? free : free / int(titles_.size());
}

QRect BillSelectRows::rowRect(int row) const {
    const int h = rowHeight();
    // Row 0 starts one row height down, below the fixed title. At height 30 and scroll value 45,
    // row 2 starts at 90 - 45 = 45.
    return QRect(0, h * (row + 1) - verticalScrollBar()->value(), viewport()->width(), h);
}

QRect BillSelectRows::qtyRect(int row) const {
    const QRect r = rowRect(row);
    // QRect::right() is the last pixel inside, so in a viewport of 800 it is 799. Minus then
    // covers 599 to 638, the quantity 639 to 758 and plus 759 to 798, without gaps or overlap.
    return QRect(r.right() - kStepperWidth + bill_select_head::kStepButton, r.top(),
                 kStepperWidth - 2 * bill_select_head::kStepButton, r.height());
}
QRect BillSelectRows::minusRect(int row) const {
    const QRect r = rowRect(row);
    return QRect(r.right() - kStepperWidth, r.top(), bill_select_head::kStepButton, r.height());
}
QRect BillSelectRows::plusRect(int row) const {
    const QRect r = rowRect(row);
    return QRect(r.right() - bill_select_head::kStepButton, r.top(), bill_select_head::kStepButton, r.height());
}

int BillSelectRows::rowAt(QPoint p) const {
    const int h = rowHeight();
    // Scrolled rows also lie under the title, so a point on the title must be refused before any
    // row is computed.
    if (p.y() < h)
        return -1;
    // The inverse of rowRect: at height 30 and scroll value 45, y = 50 gives 95 / 30 - 1 = 2.
    // Space below the last row gives an index past the end and so -1.
    const int row = (p.y() + verticalScrollBar()->value()) / h - 1;
    return row >= 0 && row < rows_.size() ? row : -1;
}

void BillSelectRows::refreshScroll() {
    const int h = rowHeight();
    // The title does not scroll, so only the height below it counts as the page. 10 rows of 30 in
    // a viewport of 180 leave 150 for rows and a scroll range up to 302 - 150 = 152.
    const int rowsArea = std::max(0, viewport()->height() - h);
    verticalScrollBar()->setPageStep(rowsArea);
    verticalScrollBar()->setSingleStep(h);
    verticalScrollBar()->setRange(0, std::max(0, h * int(rows_.size()) + 2 - rowsArea));
}

void BillSelectRows::ensureVisible(int row) {
    if (row < 0)
        return;
    const int h = rowHeight();
    // Positions here are relative to the first row, the same scale as the scroll value. The list
    // moves just far enough: with 150 visible from value 0, row 7 ends at 240 and the value
    // becomes 90.
    const int top = h * row, bottom = top + h;
    const int rowsArea = std::max(h, viewport()->height() - h);
    QScrollBar *bar = verticalScrollBar();
    if (top < bar->value())
        bar->setValue(top);
    else if (bottom > bar->value() + rowsArea)
        bar->setValue(bottom - rowsArea);
}

void BillSelectRows::resizeEvent(QResizeEvent *e) {
    QAbstractScrollArea::resizeEvent(e);
    refreshScroll();
}

void BillSelectRows::paintEvent(QPaintEvent *e) {
    QPainter p(viewport());
    p.fillRect(e->rect(), ThemeColor::card());
    const int h = rowHeight();
    const int w = viewport()->width();
    const int cell = textWidth();
    QFont f = font();
    setFontPx(f, 13);
    p.setFont(f);
    const QColor line = ThemeColor::outline();
    const QColor text = ThemeColor::text();
    // Rows first, so that the title row stays on top of a scrolled list.
    const int first = std::max(0, (e->rect().top() + verticalScrollBar()->value()) / h - 1);
    for (int i = first; i < rows_.size(); ++i) {
        const QRect r = rowRect(i);
        // Rows are laid out in ascending order, so the first one below the exposed area ends the
        // loop. The cost follows the visible rows, not the length of the list.
        if (r.top() > e->rect().bottom())
            break;
        if (i == current_)
            p.fillRect(r, ThemeColor::gridActiveRow());
        p.setPen(line);
        p.drawLine(r.topLeft(), r.topRight());
        const QStringList &texts = rows_[i];
        p.setPen(text);
        // A row may hold fewer texts than there are titles; the missing cells stay blank. With a
        // stepper the text after the last title is the quantity and is drawn separately below.
        for (int c = 0; c < titles_.size() && c < texts.size(); ++c) {
            const QRect box(c * cell + 4, r.top(), cell - 8, h);
            p.drawText(box, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine,
                       p.fontMetrics().elidedText(QStringLiteral("  ") + texts[c], Qt::ElideRight, box.width()));
        }
        if (stepper_) {
            ExIcon::paint(p, minusRect(i), bill_select_head::kMinusIcon, ThemeColor::hint(), 20);
            ExIcon::paint(p, plusRect(i), bill_select_head::kPlusIcon, RGB::primary, 20);
            const TextStyle qty = TST::smallPrimaryBold();
            QFont qf = f;
            setFontPx(qf, *qty.fontSize);
            qf.setBold(true);
            p.setFont(qf);
            p.setPen(*qty.color);
            p.drawText(qtyRect(i), Qt::AlignCenter, texts.value(int(titles_.size())));
            p.setFont(f);
        }
    }
    // The opaque fill hides the part of a scrolled row that reaches into the title area.
    const QRect title(0, 0, w, h);
    p.fillRect(title, ThemeColor::secondaryHeader());
    p.setPen(text);
    for (int c = 0; c < titles_.size(); ++c) {
        p.drawText(QRect(c * cell + 4, 0, cell - 8, h), Qt::AlignLeft | Qt::AlignVCenter,
                   QStringLiteral("  ") + titles_[c]);
        if (c > 0) {
            p.setPen(line);
            p.drawLine(c * cell, 0, c * cell, h);
            p.setPen(text);
        }
    }
    if (stepper_) {
        const QRect qty(w - kStepperWidth, 0, kStepperWidth, h);
        p.setPen(line);
        p.drawLine(qty.topLeft(), qty.bottomLeft());
        p.setPen(text);
        p.drawText(qty, Qt::AlignCenter, QStringLiteral("数量"));
    }
    p.setPen(line);
    p.drawLine(0, h - 1, w, h - 1);
}

void BillSelectRows::keyPressEvent(QKeyEvent *e) {
    switch (e->key()) {
    case Qt::Key_Up: setCurrent(current_ - 1); return;
    case Qt::Key_Down: setCurrent(current_ + 1); return;
    case Qt::Key_Right:
    case Qt::Key_Left:
        // The list does not change the quantity itself; it only reports the step. Without a
        // stepper the arrow is still consumed here and does not reach the base class.
        if (stepper_ && current_ >= 0 && onStep)
            onStep(current_, e->key() == Qt::Key_Right ? 1 : -1);
        return;
    case Qt::Key_Return:
    case Qt::Key_Enter:
        if (current_ >= 0 && onActivate)
            onActivate(current_);
        return;
    default: QAbstractScrollArea::keyPressEvent(e);
    }
}

void BillSelectRows::mouseMoveEvent(QMouseEvent *e) {
    const int row = rowAt(e->position().toPoint());
    if (row >= 0) {
        // Moving within one row ends early in setCurrent. A partly hidden row under the pointer is
        // scrolled fully into view.
        setCurrent(row);
        setFocus(Qt::MouseFocusReason);
    }
}

void BillSelectRows::mousePressEvent(QMouseEvent *e) {
    const QPoint at = e->position().toPoint();
    const int row = rowAt(at);
    if (row < 0 || e->button() != Qt::LeftButton)
        return;
    setCurrent(row);
    setFocus(Qt::MouseFocusReason);
    if (!stepper_)
        return;
    if (minusRect(row).contains(at) && onStep)
        onStep(row, -1);
    else if (plusRect(row).contains(at) && onStep)
        onStep(row, 1);
    else if (qtyRect(row).contains(at) && onQtyTap)
        onQtyTap(row);
}

void BillSelectRows::mouseDoubleClickEvent(QMouseEvent *e) {
    const QPoint at = e->position().toPoint();
    const int row = rowAt(at);
    if (row < 0 || e->button() != Qt::LeftButton)
        return;
    // Qt delivers the second press of a quick pair as a double click, so the stepper area has to
    // be told apart from the texts, where it activates the row.
    if (stepper_ && at.x() >= viewport()->width() - kStepperWidth) {
        mousePressEvent(e); // a quick second tap on the stepper steps again
        return;
    }
    if (onActivate)
        onActivate(row);
}

bool billSelectPriceMasked(int typeId) {
    // A permission that is not set counts as refused: for the types in costMasked, only an
    // explicit true shows the price.
    return BillGroup::costMasked.contains(typeId) && !(Firm::data.viewCostPrice.isSet() && *Firm::data.viewCostPrice);
}

ExIconButton *billSelectSaveButton(QWidget *dialog, std::function<void()> save) {
    auto *shortcut = new QShortcut(QKeySequence(Qt::ALT | Qt::Key_S), dialog);
    // The shortcut works while the focus is in the dialog or one of its children, so other windows
    // do not trigger it.
    shortcut->setContext(Qt::WidgetWithChildrenShortcut);
    shortcut->setAutoRepeat(false);
    // This connection copies `save`; the button below moves it away, so the order of the two
    // matters.
    QObject::connect(shortcut, &QShortcut::activated, dialog, save);
    auto *button = new ExIconButton({.icon = 0xE61A,
                                     .text = textView(QStringLiteral("【Alt+S】保存"), TST::onPrimary(13.6)),
                                     .onPressed = std::move(save),
                                     .iconSize = 18,
                                     .color = TST::onPrimary().color,
                                     .height = 34,
                                     .backgroundColor = RGB::primary,
                                     .borderRadius = Radii::all(5)});
    button->setObjectName(QStringLiteral("selectSave"));
    return button;
}

QWidget *billSelectFooter(const QString &hint, const QList<QWidget *> &right) {
    auto *bar = new QWidget;
    bar->setObjectName(QStringLiteral("selectFooter"));
    auto *l = new QHBoxLayout(bar);
    l->setContentsMargins(10, 6, 10, 8);
    l->setSpacing(10);
    auto *text = textView(hint, TST::note(), bar);
    text->setObjectName(QStringLiteral("selectHint"));
    // The hint takes all spare width, which pushes the widgets of `right` to the right edge.
    l->addWidget(text, 1);
    for (QWidget *w : right)
        l->addWidget(w);
    return bar;
}

void layBillSelectDialog(QWidget *dialog, BillSelectHead *head, const QList<QWidget *> &body, bool framed,
                         QWidget *bottom) {
    QWidget *box = nullptr;
    if (framed) {
        box = new QWidget;
        box->setObjectName(QStringLiteral("selectBody"));
        auto *fl = new QVBoxLayout(box);
        // The frame is the box's own background showing through a margin of one pixel, with the
        // body widgets covering the rest. That is why the box must fill its background in the
        // outline colour.
        fl->setContentsMargins(1, 1, 1, 1);
        fl->setSpacing(0);
        for (QWidget *w : body)
            fl->addWidget(w);
        box->setAutoFillBackground(true);
        QPalette pal = box->palette();
        pal.setColor(QPalette::Window, ThemeColor::outline());
        box->setPalette(pal);
    }
    auto *l = new QVBoxLayout(dialog);
    l->setContentsMargins(0, 0, 0, 0);
    l->setSpacing(0);
    l->addWidget(head);
    auto *bodyBox = new QVBoxLayout;
    bodyBox->setContentsMargins(10, 6, 10, 0);
    if (box)
        bodyBox->addWidget(box, 1);
    else
        for (QWidget *w : body)
            bodyBox->addWidget(w, 1);
    // The body takes all spare height; head and bottom row keep theirs.
    l->addLayout(bodyBox, 1);
    if (bottom)
        l->addWidget(bottom);
    else
        l->addSpacing(40);
    dialog->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
}
