/*
 * Shows the user's chosen dashboard blocks in a resizable column that shrinks to dots and then to
 * a bare handle. loadHomeBlock fills the shared Firm::blockList and derives chosen_ from it, and
 * showBlocks turns chosen_ into the views held in items_. The chooser sheet works on the same
 * Firm::blockList and replaces chosen_ only after a successful save. Mouse and wheel input arrives
 * through eventFilter, which feeds dragBy and the pull to refresh. Loads and saves are coroutines,
 * so each checks a QPointer to the widget after waiting, and generation_ drops answers that have
 * been overtaken.
 */
#include "forms/home/right_block_widget.h"

#include "model/common_model.h"
#include "util/device_utils.h"
#include "util/env.h"
#include "util/firm.h"
#include "util/sp_util.h"
#include "util/state_notify.h"
#include "util/theme.h"
#include "util/toast.h"
#include "widgets/button/ex_icon_button.h"
#include "widgets/list/data_list_sheet.h"
#include "widgets/mouse_keyboard_control.h"
#include "widgets/paint/decorated_box.h"
#include "widgets/text/super_rich_text.h"

#include <QHBoxLayout>
#include <QMouseEvent>
#include <QPainter>
#include <QPointer>
#include <QScrollArea>
#include <QScrollBar>
#include <QStackedWidget>
#include <QVBoxLayout>
#include <QWheelEvent>
#include <algorithm>

namespace right_block_widget {

// Read by the constructor and written by dragBy, so both must use the same key or the dragged
// width is forgotten at the next start.
constexpr const char *kWidthKey = "mainFormRightWidth";

// The drag handle at the column's left edge.
class BlockHandle : public QWidget {
public:
    // Has no mouse handling of its own: RightBlockWidget installs an event filter on it and does
    // the dragging there.
    BlockHandle() {
        setObjectName(QStringLiteral("blockHandle"));
        setFixedWidth(RightBlockWidget::kHandleWidth);
        setCursor(Qt::SizeHorCursor);
    }

protected:
    // Draws two upright grip lines, each 20 high, 2 to either side of the centre. With the handle
    // 10 wide they stand at x = 3 and x = 7.
    void paintEvent(QPaintEvent *) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(QPen(ThemeColor::hint(), 1.5, Qt::SolidLine, Qt::RoundCap));
        const double cx = width() / 2.0, cy = height() / 2.0;
        p.drawLine(QPointF(cx - 2, cy - 10), QPointF(cx - 2, cy + 10));
        p.drawLine(QPointF(cx + 2, cy - 10), QPointF(cx + 2, cy + 10));
    }
};

QWidget *chooserCell(const BlockData &block, bool selected) {
    auto *cell = new QWidget;
    auto *l = new QHBoxLayout(cell);
    l->setContentsMargins(10, 0, 4, 0);
    // Marked in the look's title colour: white would not read on the sheet's light marked ground.
    const QColor marked = ENV::isDark ? QColor(Qt::white) : ThemeColor::titleText();
    auto *title = textView(block.title.value_or(QString()),
                           {.fontSize = 14.2, .color = selected ? marked : KitColor::secondaryText()});
    title->setObjectName(QStringLiteral("blockChoice"));
    l->addWidget(title, 1);
    // The id is copied out because the press handler runs long after the block reference has gone.
    // A missing id counts as 0, here and in the search below.
    const int id = block.id.value_or(0);
    auto *top = new ExIconButton({.icon = 59065, .text = nullptr, .iconSize = 18,
                                  .color = selected ? marked : KitColor::secondaryText(),
                                  .tooltip = QStringLiteral("移到最前")});
    top->setObjectName(QStringLiteral("blockToTop"));
    top->setProperty("blockId", id);
    // Takes the block out of the offered list, puts it first and shows the list again, the marks kept.
    QPointer<ExIconButton> self(top);
    top->setOnPressed([self, id] {
        const auto at = std::find_if(Firm::blockList.begin(), Firm::blockList.end(),
                                     [id](const BlockData &b) { return b.id.value_or(0) == id; });
        if (at == Firm::blockList.end() || !self)
            return;
        // Copied before the erase, which destroys the element and invalidates the iterator.
        // Pressing the button of C in A, B, C gives C, A, B.
        const BlockData moved = *at;
        Firm::blockList.erase(at);
        Firm::blockList.prepend(moved);
        // The cell doesn't know its sheet, so the parents are walked up until one is a
        // BottomDataSheet. Outside such a sheet the shared list is still reordered, but nothing is
        // redrawn.
        for (QWidget *w = self; w; w = w->parentWidget())
            if (auto *sheet = qobject_cast<BottomDataSheet *>(w)) {
                sheet->setDataList(detail::toAny(Firm::blockList));
                return;
            }
    });
    l->addWidget(top);
    return cell;
}

} // namespace right_block_widget

RightBlockWidget::RightBlockWidget(QWidget *parent) : QWidget(parent) {
    using namespace right_block_widget;
    setObjectName(QStringLiteral("RightBlockWidget"));
    // A pad starts at 260 whatever width was saved; elsewhere the saved width is used, or 300 when
    // there is none. A drag can save a negative width, which the next line lifts to 0.
    width_ = DeviceUtils::isPad() ? 260 : SpUtil::getDouble(QString::fromLatin1(kWidthKey), 300);
    width_ = std::max(0.0, width_);

    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    handle_ = new BlockHandle;
    // The filter turns presses and moves on the handle into dragBy calls.
    handle_->installEventFilter(this);
    row->addWidget(handle_);
    stack_ = new QStackedWidget;
    row->addWidget(stack_, 1);

    // The full column: the toolbar over the rounded list.
    auto *full = new QWidget;
    auto *fl = new QVBoxLayout(full);
    fl->setContentsMargins(0, 0, 0, 0);
    fl->setSpacing(4);
    refresh_ = new ExIconButton({.icon = 59212, .text = textView(QStringLiteral("刷新"), TST::note()),
                                 .onPressed = [this] { (void)loadHomeBlock(); }, .infoStyle = ButtonInfoStyle::RIT,
                                 .iconSize = 16, .color = ThemeColor::hint()});
    refresh_->setObjectName(QStringLiteral("blockRefresh"));
    settings_ = new ExIconButton({.icon = 59297, .text = nullptr, .onPressed = [this] { (void)chooseBlocks(); },
                                  .iconSize = 18, .color = ThemeColor::hint(), .tooltip = QStringLiteral("设置首页栏目")});
    settings_->setObjectName(QStringLiteral("blockSettings"));
    auto *bar = new QHBoxLayout;
    bar->setContentsMargins(0, 0, 0, 0);
    bar->addWidget(refresh_);
    bar->addStretch(1);
    bar->addWidget(settings_);
    fl->addLayout(bar);
    scroll_ = new QScrollArea;
    scroll_->setObjectName(QStringLiteral("blockList"));
    scroll_->setWidgetResizable(true);
    scroll_->setFrameShape(QFrame::NoFrame);
    scroll_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll_->viewport()->setAutoFillBackground(false);
    // Wheel and mouse events of the list reach the viewport, not the scroll area, so the pull to
    // refresh has to watch it there.
    scroll_->viewport()->installEventFilter(this);
    listBody_ = new QWidget;
    listBody_->setAutoFillBackground(false);
    // showBlocks casts this layout to QVBoxLayout without a check, so it must stay one.
    auto *bl = new QVBoxLayout(listBody_);
    bl->setContentsMargins(8, 8, 8, 8);
    bl->setSpacing(12);
    scroll_->setWidget(listBody_);
    auto *scrolling = new MouseKeyboardScroll(scroll_, scroll_->verticalScrollBar(),
                                              {.scrollStep = 40, .keyTypes = {KeyType::Page}});
    BoxDecoration panel;
    panel.color = ThemeColor::scaffoldBackground();
    panel.radius = Radii::all(10);
    fl->addWidget(new DecoratedBox(scrolling, {.decoration = panel, .clip = true}), 1);
    // The stack's pages are added in the order relayout counts on: 0 the full column, 1 the dots,
    // 2 an empty page.
    stack_->addWidget(full);

    auto *dots = new QWidget;
    auto *dl = new QVBoxLayout(dots);
    auto *dotText = textView(QStringLiteral("..."), TST::hint());
    dotText->setObjectName(QStringLiteral("blockDots"));
    dl->addWidget(dotText, 0, Qt::AlignCenter);
    stack_->addWidget(dots);
    stack_->addWidget(new QWidget);

    // Needs all three pages in the stack, and width_ already set.
    relayout();
    StateNotify::inst().listen(kRefreshHomeBlock, this, [this](const QVariant &) { reloadBlocks(); });
    (void)loadHomeBlock();
}

// The listener captures this, so it must be cancelled before the widget is gone.
RightBlockWidget::~RightBlockWidget() { StateNotify::inst().cancel(kRefreshHomeBlock, this); }

// Both limits belong to the narrower state: 201 shows the column, 200 the dots, 21 still the dots
// and 20 only the handle.
RightBlockWidget::Shown RightBlockWidget::shown() const {
    return width_ > kWidenAt ? Shown::column : width_ > 20 ? Shown::dots : Shown::handleOnly;
}

// Must run after each change of width_. The fixed width is the handle plus the block width cut to
// whole pixels: 300 gives 310, 120 gives 130 with dots, and 15 gives just the 10 of the handle.
void RightBlockWidget::relayout() {
    const Shown s = shown();
    stack_->setCurrentIndex(s == Shown::column ? 0 : s == Shown::dots ? 1 : 2);
    stack_->setVisible(s != Shown::handleOnly);
    setFixedWidth(kHandleWidth + (s == Shown::handleOnly ? 0 : int(width_)));
}

// A column narrower than 10 asks for nothing. Each load that does start takes a new generation
// number, so of two overlapping loads only the later one may change the column.
QCoro::Task<> RightBlockWidget::loadHomeBlock() {
    if (width_ < 10)
        co_return;
    QPointer<RightBlockWidget> self(this);
    const int generation = ++generation_;
    auto fetching = CommonModel::fetchBlockList();
    auto list = co_await fetching;
    // Gone, overtaken by a newer load, or failed: what is shown stays.
    if (!self || generation != self->generation_ || !list)
        co_return;
    Firm::blockList = *list;
    // A block is chosen when it has a sortId, and that number gives its place. Blocks with equal
    // numbers keep the order of the fetched list. With A at 2, B without one and C at 1, the
    // column shows C, A.
    QList<BlockData> chosen;
    for (const BlockData &b : std::as_const(*list))
        if (b.sortId)
            chosen.append(b);
    std::stable_sort(chosen.begin(), chosen.end(),
                     [](const BlockData &a, const BlockData &b) { return *a.sortId < *b.sortId; });
    self->chosen_ = std::move(chosen);
    self->showBlocks();
}

// Deletes the old views at once and builds new ones, so any state inside a block is lost;
// reloadBlocks is the way to keep it.
void RightBlockWidget::showBlocks() {
    for (const BlockItem &item : std::as_const(items_))
        delete item.view;
    items_ = buildBlockList(chosen_);
    auto *l = static_cast<QVBoxLayout *>(listBody_->layout());
    // The views are already deleted, which took them out of the layout. What is left is the old
    // stretch, which would otherwise pile up above the new blocks.
    while (QLayoutItem *it = l->takeAt(0))
        delete it;
    for (const BlockItem &item : std::as_const(items_))
        l->addWidget(item.view);
    l->addStretch(1);
}

// Widening past kWidenAt first loads the blocks and only then changes the width; any other drag
// takes effect at once. From 195, a step of -10 would reach 205, so a load starts. If steps of -5
// and -7 arrive meanwhile, they add up in pendingDx_ and the width becomes 195 + 22 = 217.
QCoro::Task<> RightBlockWidget::dragBy(double dx) {
    if (widening_) {
        pendingDx_ += dx; // applied once the load that widening asked for is back
        co_return;
    }
    QPointer<RightBlockWidget> self(this);
    if (width_ <= kWidenAt && width_ - dx > kWidenAt) {
        widening_ = true;
        pendingDx_ = 0;
        auto loading = loadHomeBlock();
        co_await loading;
        // The members below may be touched only while the widget still exists.
        if (!self)
            co_return;
        widening_ = false;
        dx += pendingDx_;
        pendingDx_ = 0;
    }
    double w = width_ - dx;
    // The column takes at most half the screen, so 960 on a screen 1920 wide. While the screen
    // size is still 0 there is no cap, as it would force the width to 0.
    if (ENV::screenSize.width() > 0)
        w = std::min(w, ENV::screenSize.width() / 2);
    width_ = w; // no lower bound: below 0 only the handle shows
    SpUtil::putDouble(QString::fromLatin1(right_block_widget::kWidthKey), width_);
    relayout();
}

void RightBlockWidget::refreshBlock() {
    scroll_->verticalScrollBar()->setValue(0);
    reloadBlocks();
}

// Asks the existing views for new data and leaves the views and the scroll position alone. Blocks
// without a blockKey are skipped, and before the first load items_ is empty, so nothing happens.
void RightBlockWidget::reloadBlocks() {
    for (const BlockItem &item : std::as_const(items_))
        if (item.blockKey) {
            auto loading = item.blockKey->loadData();
            Q_UNUSED(loading);
        }
}

// Clears both pull counters first, so one long wheel turn or drag doesn't refresh twice and the
// next pull starts from zero.
void RightBlockWidget::pulled() {
    pullWheel_ = 0;
    pullFrom_.reset();
    refreshBlock();
}

QCoro::Task<> RightBlockWidget::chooseBlocks() {
    using namespace right_block_widget;
    QPointer<RightBlockWidget> self(this);
    // Blocks are matched by id, so the copies in chosen_ and in the offered list count as the same
    // block even after a move to the front. A block that isn't in the list gives -1.
    auto choosing = showDataListSheet<BlockData>(
        [](const QList<BlockData> &list, const BlockData &b) {
            for (int i = 0; i < list.size(); ++i)
                if (list[i].id == b.id)
                    return i;
            return -1;
        },
        chosen_,
        [](const BlockData &b, int, bool selected, std::function<void()>) { return chooserCell(b, selected); },
        SheetStyle{.columns = 2, .itemHeight = 60, .multiSelect = true},
        DataListSheetArgs<BlockData>{.dataList = Firm::blockList, .width = 500});
    const std::optional<QList<BlockData>> result = co_await choosing;
    if (!self || !result)
        co_return;
    // In the chooser's order.
    QList<BlockData> picked;
    // Walks the offered list rather than the result, because the move buttons reorder only that
    // list. With C, A, B offered and A and C marked, the column gets C, A.
    for (const BlockData &b : std::as_const(Firm::blockList))
        if (std::any_of(result->begin(), result->end(), [&b](const BlockData &r) { return r.id == b.id; }))
            picked.append(b);
    // Checked before saving: 10 blocks pass, while 11 show the message and leave the column and
    // the saved choice unchanged.
    if (picked.size() > kMaxBlocks) {
        Toast::show(QStringLiteral("首页最多设置10个栏目"));
        co_return;
    }
    // The ids go out in display order.
    QList<int> ids;
    for (const BlockData &b : std::as_const(picked))
        ids.append(b.id.value_or(0));
    auto saving = Firm::saveBlockList(ids);
    const bool saved = co_await saving;
    // A refused save keeps the column as it was (the client has shown why).
    if (!self || !saved)
        co_return;
    ++self->generation_; // a load still under way shows an older choice
    self->chosen_ = std::move(picked);
    self->showBlocks();
}

bool RightBlockWidget::eventFilter(QObject *watched, QEvent *event) {
    if (watched == handle_) {
        if (event->type() == QEvent::MouseButtonPress) {
            // Global positions are used because the handle moves as the column is resized, which
            // would distort positions measured inside it.
            dragFrom_ = static_cast<QMouseEvent *>(event)->globalPosition().x();
            return true;
        }
        if (event->type() == QEvent::MouseMove && dragFrom_) {
            const double x = static_cast<QMouseEvent *>(event)->globalPosition().x();
            const double dx = x - *dragFrom_;
            // Moved on with each event, so dragBy gets the step since the last move and not the
            // whole distance from the press.
            dragFrom_ = x;
            if (dx != 0)
                (void)dragBy(dx);
            return true;
        }
        if (event->type() == QEvent::MouseButtonRelease) {
            dragFrom_.reset();
            return true;
        }
    } else if (watched == scroll_->viewport()) {
        // A pull counts only from the very top; further down, the wheel and the mouse just scroll.
        const bool atTop = scroll_->verticalScrollBar()->value() <= scroll_->verticalScrollBar()->minimum();
        switch (event->type()) {
        case QEvent::Wheel: {
            const int dy = static_cast<QWheelEvent *>(event)->angleDelta().y();
            if (atTop && dy > 0) {
                // Upward turns add up until kPullWheel. A usual wheel notch is 120, so two notches
                // at the top refresh. Turning down, or turning while away from the top, starts the
                // count again.
                pullWheel_ += dy;
                if (pullWheel_ >= kPullWheel)
                    pulled();
                return true;
            }
            pullWheel_ = 0;
            break;
        }
        case QEvent::MouseButtonPress:
            pullFrom_.reset();
            if (atTop)
                pullFrom_ = static_cast<QMouseEvent *>(event)->position().y();
            break;
        case QEvent::MouseButtonRelease:
            // Measured from press to release: pressed at y = 100 and released at 165 is 65, enough
            // for kPullDrag, while a release at 150 isn't. The events are passed on, so normal
            // handling goes on.
            if (pullFrom_ && static_cast<QMouseEvent *>(event)->position().y() - *pullFrom_ >= kPullDrag)
                pulled();
            pullFrom_.reset();
            break;
        default: break;
        }
    }
    return QWidget::eventFilter(watched, event);
}
