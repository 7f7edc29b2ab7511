/*
 * Shows a floating list of goods for a typed text and reports which one was picked. The
 * constructor does all the building: it marks the matches, makes a focusable entry for each goods,
 * places the panel and puts an event filter on the application. Arrow keys work only once
 * `focusFirst` has moved the focus to an entry; from there they walk the list, and Enter calls
 * `onPick`. Esc or a press outside calls `onClose`, which only notifies: the overlay does not
 * delete itself.
 */
#include "forms/bill/goods_search_overlay.h"

#include "util/bill_theme.h"
#include "util/pub_function.h"
#include "util/text_style.h"
#include "util/theme.h"
#include "widgets/button/pressable.h"
#include "widgets/text/super_rich_text.h"

#include <QApplication>
#include <QFrame>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QTimer>
#include <QVBoxLayout>

// `marked` writes this sign and the entries' rich text looks for it, so both must use the same
// one.
const QString GoodsSearchOverlay::kMarker = QStringLiteral("‡");

namespace goods_search_overlay {
namespace {

constexpr int kEntryHeight = 30;
constexpr int kRoomPerGoods = 35; // an entry and its share of the panel's room
constexpr int kPadEntryHeight = 30;
constexpr int kWidth = 500;
constexpr int kHintHeight = 20; // the key hint's line under the entries

// Every occurrence of `text` in `s` between markers.
QString marked(const QString &s, const QString &text) {
    // An empty text would be found at every position with length 0, and the loop below would never
    // move on.
    if (text.isEmpty())
        return s;
    QString out;
    qsizetype from = 0;
    for (qsizetype at = s.indexOf(text, 0, Qt::CaseInsensitive); at >= 0;
         at = s.indexOf(text, from, Qt::CaseInsensitive)) {
        // The match is copied from `s`, so it keeps its own case: "Abab" searched for "ab" becomes
        // "‡Ab‡‡ab‡".
        out += s.mid(from, at - from) + GoodsSearchOverlay::kMarker + s.mid(at, text.size()) + GoodsSearchOverlay::kMarker;
        // The search goes on behind the match, so overlapping finds are not marked: "aaa" searched
        // for "aa" has one.
        from = at + text.size();
    }
    return out + s.mid(from);
}

// One goods of the list: a focusable row that a press or Enter picks.
class Entry : public Pressable {
public:
    Entry(std::function<void()> pick, QWidget *parent) : Pressable(parent), pick_(std::move(pick)) {
        // The arrows bring the focus here; a press leaves it in the grid's
        // cell, whose losing it would end the search before the click.
        setFocusPolicy(Qt::TabFocus);
        setFixedHeight(kEntryHeight);
        setCursor(Qt::PointingHandCursor);
    }

protected:
    void paintEvent(QPaintEvent *) override {
        if (!hasFocus() && !underMouse())
            return;
        QPainter p(this);
        p.fillRect(rect(), ThemeColor::focus());
    }
    // `paintEvent` reads hover and focus directly, so each change of either needs a repaint.
    void enterEvent(QEnterEvent *) override { update(); }
    void leaveEvent(QEvent *) override { update(); }
    void focusInEvent(QFocusEvent *) override { update(); }
    void focusOutEvent(QFocusEvent *) override { update(); }
    bool hasClick() const override { return bool(pick_); }
    void click() override { call(pick_); }
    // Enter picks; Space stays with the search text.
    void keyPressEvent(QKeyEvent *e) override {
        if (e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter)
            call(pick_);
        else
            QWidget::keyPressEvent(e);
    }

private:
    std::function<void()> pick_;
};

QWidget *figureCell(const QString &label, const QString &value, QWidget *parent) {
    auto *cell = new QWidget(parent);
    // The fixed width keeps the stock and price figures in columns from entry to entry.
    cell->setFixedWidth(120);
    auto *l = new QHBoxLayout(cell);
    l->setContentsMargins(0, 0, 0, 0);
    l->setSpacing(0);
    l->addWidget(textView(label, {.fontSize = 13, .color = ThemeColor::hint()}, cell));
    l->addWidget(textView(value, {.fontSize = 13, .color = ThemeColor::text()}, cell), 1);
    return cell;
}

} // namespace
} // namespace goods_search_overlay

// An offset of (106, 292) puts the corner at (100, 300). With 4 goods the list wants 35 × 4 + 20 =
// 160: it gets that in a window 800 tall, but only 95 in one 400 tall. On a pad the height is 30 ×
// 4 + 20 = 140 and the top lies at 300 - 140 - 40 = 120.
QRect goodsSearchOverlayPlace(QPointF offset, int count, int windowHeight, bool pad) {
    const QPoint at = (offset + QPointF(-6, 8)).toPoint();
    // An empty list reserves no room for the key hint, which the constructor hides in that case.
    const int hint = count > 0 ? goods_search_overlay::kHintHeight : 0;
    if (pad) {
        const int height = std::min(at.y(), goods_search_overlay::kPadEntryHeight * count + hint);
        return QRect(at.x(), at.y() - height - 40, goods_search_overlay::kWidth, height);
    }
    // Logical pixels throughout: the offset is logical, so is the window's height.
    const int height =
        std::max(0, std::min(goods_search_overlay::kRoomPerGoods * count + hint, windowHeight - at.y() - 5));
    return QRect(at.x(), at.y(), goods_search_overlay::kWidth, height);
}

// The constructor adds this room around `place` and `panelRect` takes it off again, so both must
// use the same value.
const Insets GoodsSearchOverlay::kShadowRoom{12, 8, 12, 16};

GoodsSearchOverlay::GoodsSearchOverlay(QWidget *window, GoodsSearchOverlayArgs args)
    : DecoratedBox(nullptr,
                   {.decoration = {.color = ThemeColor::card(),
                                   .border = BorderSide{ThemeColor::outline(), 0.5},
                                   .radius = Radii::all(10),
                                   // elevation 10
                                   .shadows = {BoxShadow{.color = ThemeColor::shadow(), .offset = {0, 4}, .blurRadius = 10}}},
                    .margin = kShadowRoom},
                   window),
      args_(std::move(args)) {
    using namespace goods_search_overlay;
    setObjectName(QStringLiteral("goodsSearchOverlay"));
    auto *row = new QVBoxLayout(this);
    // The layout covers the whole widget, shadow room included, so the entries are moved in by
    // that room to lie on the panel.
    row->setContentsMargins(kShadowRoom.margins() + QMargins(4, 0, 0, 0));
    row->setSpacing(0);
    auto *list = new QVBoxLayout;
    list->setContentsMargins(0, 0, 0, 0);
    list->setSpacing(0);
    const TextStyle plain{.fontSize = 13, .color = ThemeColor::text()};
    const QList<MarkerText> markers{{kMarker, {.fontWeight = 700, .color = BillColor::searchMark()}}};
    for (const BillGoodsData &g : args_.goods) {
        const QString code = g.code;
        const QString name = g.name;
        // A goods without a code shows its name alone. With code "A1", name "Cap" and the text "a"
        // the entry reads "‡A‡1-C‡a‡p".
        const QString text = marked(code, args_.text).isEmpty()
                                 ? marked(name, args_.text)
                                 : marked(code, args_.text) + QStringLiteral("-") + marked(name, args_.text);
        // The goods is captured by value, because the loop's reference is gone by the time the
        // entry is pressed.
        auto *entry = new Entry([this, g] { if (args_.onPick) args_.onPick(g); }, this);
        entry->setObjectName(QStringLiteral("goodsSearchEntry"));
        auto *l = new QHBoxLayout(entry);
        l->setContentsMargins(6, 0, 6, 0);
        auto *goodsText = new SuperRichText(markers, text, {.style = plain, .maxLines = 1, .overflow = TextOverflow::ellipsis,
                                                            .softWrap = false},
                                            entry);
        goodsText->setObjectName(QStringLiteral("goodsText"));
        l->addWidget(goodsText, 1);
        l->addWidget(figureCell(QStringLiteral("库："), roundToQty(g.stockQty), entry));
        l->addWidget(figureCell(QStringLiteral("价："), args_.maskPrice ? QStringLiteral("***") : roundToPrice(g.price), entry));
        list->addWidget(entry);
        entries_.append(entry);
        // The entry has already been appended, so the last one gets no divider: 3 goods have 2
        // lines between them.
        if (entries_.size() < args_.goods.size()) {
            auto *line = new QFrame(this);
            line->setFixedHeight(1);
            line->setAutoFillBackground(true);
            QPalette lp = line->palette();
            lp.setColor(QPalette::Window, ThemeColor::divider());
            line->setPalette(lp);
            list->addWidget(line);
        }
    }
    list->addStretch(1);
    row->addLayout(list, 1);
    // One line under the entries: beside a short list an upright hint had no room to be read.
    hint_ = new SuperRichText({}, QStringLiteral("按下键盘↓↑箭头选择，回车确认"),
                              {.style = TST::caption(), .textAlign = Qt::AlignRight | Qt::AlignVCenter, .maxLines = 1,
                               .softWrap = false},
                              this);
    hint_->setObjectName(QStringLiteral("goodsSearchHint"));
    hint_->setFixedHeight(kHintHeight);
    hint_->setVisible(!args_.goods.isEmpty());
    auto *hintRow = new QHBoxLayout;
    hintRow->setContentsMargins(0, 0, 8, 0);
    hintRow->addWidget(hint_);
    row->addLayout(hintRow);

    setGeometry(args_.place.marginsAdded(kShadowRoom.margins()));
    // The filter sits on the application because a press on some other widget would not reach this
    // one.
    qApp->installEventFilter(this);
    show();
    raise();
}

GoodsSearchOverlay::~GoodsSearchOverlay() { qApp->removeEventFilter(this); }

QRect GoodsSearchOverlay::panelRect() const { return geometry().marginsRemoved(kShadowRoom.margins()); }

QStringList GoodsSearchOverlay::entryTexts() const {
    QStringList out;
    for (QWidget *e : entries_)
        if (auto *t = e->findChild<SuperRichText *>(QStringLiteral("goodsText")))
            out << t->text();
    return out;
}

void GoodsSearchOverlay::focusFirst() {
    if (!entries_.isEmpty())
        entries_.first()->setFocus(Qt::TabFocusReason);
}

void GoodsSearchOverlay::close() {
    // One press can pass the filter several times on its way up through the parents. The flag is
    // not reset, so `onClose` is called at most once.
    if (closing_)
        return;
    closing_ = true;
    // After the press has reached its target: the owner deletes this overlay.
    QTimer::singleShot(0, this, [this] {
        if (args_.onClose)
            args_.onClose();
    });
}

bool GoodsSearchOverlay::eventFilter(QObject *watched, QEvent *event) {
    // Qt also delivers a press to the native window object; only the delivery to a widget is
    // judged here.
    if (event->type() == QEvent::MouseButtonPress && watched->isWidgetType()) {
        const auto *me = static_cast<QMouseEvent *>(event);
        if (!boxRect().contains(mapFromGlobal(me->globalPosition())))
            close();
        return false; // the press goes on to what was pressed
    }
    if (event->type() == QEvent::KeyPress && (watched == this || isAncestorOf(qobject_cast<QWidget *>(watched)))) {
        auto *ke = static_cast<QKeyEvent *>(event);
        // This is -1 while the focus is not on an entry, and the arrow keys are then passed on.
        const int at = int(entries_.indexOf(QApplication::focusWidget()));
        if (ke->key() == Qt::Key_Escape) {
            close();
            return true;
        }
        if ((ke->key() == Qt::Key_Down || ke->key() == Qt::Key_Up) && at >= 0) {
            // The ends do not wrap: with 5 entries, Down on index 4 stays at 4 and Up on 0 stays
            // at 0.
            const int next = std::clamp(at + (ke->key() == Qt::Key_Down ? 1 : -1), 0, int(entries_.size()) - 1);
            entries_[next]->setFocus(Qt::TabFocusReason);
            return true;
        }
    }
    return DecoratedBox::eventFilter(watched, event);
}
