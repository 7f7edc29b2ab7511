/*
 * Shows the goods classes as three side-by-side columns, where a tap on a class lists its children
 * one column further right. The panel keeps the loaded records in one flat list, and per column
 * the ids shown and the parent they belong to; redraw() turns these into rows and hands them to
 * the columns. A column paints its rows, finds the row under the mouse by arithmetic and reports
 * taps, menu requests and adds back through its handlers. Adds, renames, deletes and moves run as
 * coroutines that wait for the service, check that the panel still exists, and then change the
 * local records and redraw.
 */
#include "widgets/list/goods_class_panel.h"

#include "model/goods_class_model.h"
#include "util/text_style.h"
#include "util/theme.h"
#include "util/toast.h"
#include "widgets/paint/box_decoration.h"
#include "widgets/button/ex_icon_button.h"
#include "widgets/button/pressable.h"
#include "widgets/dialog/dialog_function.h"
#include "widgets/dialog/input_dialog.h"
#include "widgets/dialog/modal_route.h"
#include "widgets/ex_icon.h"
#include "widgets/list/context_menu.h"
#include "widgets/text/super_rich_text.h"

#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>
#include <QTimer>
#include <QVBoxLayout>
#include <algorithm>

namespace {

constexpr int kCheck = 58906;
constexpr int kChevron = 59148;
constexpr int kAdd = 59104;
const QColor kChevronIdle = KitColor::idleIcon();

// A class without an id reads as 0, the value reserved for "全部"; childIds() leaves such classes
// out.
int idOf(const GoodsClassData &c) { return c.id.raw().value_or(0); }
// A class without a parent link counts as top level, the same as one whose parent is 0.
int parentOf(const GoodsClassData &c) { return c.parId.value_or(0); }

QWidget *dialogTitle() { return textView(QStringLiteral("请输入分类名称"), {.fontSize = 14.2}); }

} // namespace

// ---- GoodsClassColumn ----

GoodsClassColumn::GoodsClassColumn(Handlers handlers, QWidget *parent)
    : QAbstractScrollArea(parent), handlers_(std::move(handlers)) {
    setFrameShape(QFrame::NoFrame);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // Without tracking, move events arrive only while a button is held, and the hover highlight
    // would not follow the mouse.
    viewport()->setMouseTracking(true);
    viewport()->setAutoFillBackground(false);
    setAutoFillBackground(false);
    // The index is checked again when the timer fires. The add button's index equals rows_.size(),
    // so the upper bound also keeps it from opening a menu.
    longPress_ = new LongPress(
        [this] {
            if (pressed_ >= 0 && pressed_ < rows_.size() && handlers_.onMenu)
                handlers_.onMenu(rows_[pressed_].id, pressGlobal_);
        },
        this);
}

void GoodsClassColumn::setRows(QList<Row> rows, bool showAdd) {
    // The panel's redraw() calls this for all three columns after a change. Returning early lets a
    // column whose content is the same keep its press and its long-press timer.
    if (rows == rows_ && showAdd == showAdd_)
        return;
    rows_ = std::move(rows);
    showAdd_ = showAdd;
    // A press in progress points at a row that may have moved: it no longer counts.
    pressed_ = -1;
    longPress_->stop();
    updateRange();
    viewport()->update();
}

// The add button counts as one more row: three classes plus the button give 4 * 45 = 180.
int GoodsClassColumn::contentHeight() const { return int(rows_.size() + (showAdd_ ? 1 : 0)) * kRowHeight; }

void GoodsClassColumn::updateRange() {
    const int h = viewport()->height();
    verticalScrollBar()->setPageStep(h);
    verticalScrollBar()->setSingleStep(kRowHeight);
    // The scroll range is the part that does not fit: ten rows in a view 200 high give 450 - 200 =
    // 250. Content shorter than the view gives 0 instead of a negative maximum.
    verticalScrollBar()->setRange(0, std::max(0, contentHeight() - h));
}

QRect GoodsClassColumn::rowRect(int i) const {
    // Viewport position, not content position: row 2 with the bar at 30 starts at 2 * 45 - 30 =
    // 60. rowAt() is the inverse and must use the same row height and scroll offset.
    return QRect(0, i * kRowHeight - verticalScrollBar()->value(), viewport()->width(), kRowHeight);
}

int GoodsClassColumn::rowAt(QPoint pos) const {
    // Negative y has to be refused before the division, which rounds toward zero and would report
    // row 0 for a point just above the first row.
    if (pos.y() < 0 || pos.x() < 0 || pos.x() >= viewport()->width())
        return -1;
    // With the bar at 30, a point at y = 70 gives (70 + 30) / 45 = 2.
    const int i = (pos.y() + verticalScrollBar()->value()) / kRowHeight;
    const int count = int(rows_.size()) + (showAdd_ ? 1 : 0);
    return i < count ? i : -1;
}

void GoodsClassColumn::resizeEvent(QResizeEvent *e) {
    QAbstractScrollArea::resizeEvent(e);
    updateRange();
}

// Positions are computed from the scroll bar's value at paint time, so a scroll needs a full
// repaint and no shifting of pixels or child widgets.
void GoodsClassColumn::scrollContentsBy(int, int) { viewport()->update(); }

void GoodsClassColumn::paintEvent(QPaintEvent *) {
    QPainter p(viewport());
    p.setRenderHint(QPainter::Antialiasing);
    const QRect visible = viewport()->rect();
    const int count = int(rows_.size()) + (showAdd_ ? 1 : 0);
    for (int i = 0; i < count; ++i) {
        const QRect row = rowRect(i);
        // Rows scrolled out of view cost just this test, as there is no widget per row.
        if (!row.intersects(visible))
            continue;
        const QRectF button = QRectF(row).adjusted(3, 3, -3, -3);
        if (i == hovered_ || i == pressed_) {
            BoxDecoration overlay;
            overlay.color = ThemeColor::buttonOverlay();
            overlay.radius = Radii::all(5);
            overlay.paint(p, button);
        }
        // The add button sits one past the last class, so it must be handled before rows_[i] is
        // read, which would be out of range.
        if (i == rows_.size()) {
            ExIcon::paint(p, button, kAdd, ThemeColor::text(), 18);
            continue;
        }
        const Row &r = rows_[i];
        QRectF content = button.adjusted(5, 5, -5, -5);
        if (r.trailingIcon) {
            const double size = *r.trailingIcon == kCheck ? 18 : 20;
            const QRectF icon(content.right() - size, content.center().y() - size / 2, size, size);
            ExIcon::paint(p, icon, *r.trailingIcon, r.trailingColor, size);
            // The name ends 2 pixels before the icon. The narrowed rectangle also sets the width
            // for eliding below, so a long name is cut with dots and does not run under the icon.
            content.setRight(icon.left() - 2);
        }
        const TextStyle style = r.selected ? TST::smallPrimaryBold()
                                           : TST::body();
        p.setFont(fontFor(style, font()));
        p.setPen(*style.color);
        const QString shown = p.fontMetrics().elidedText(r.name, Qt::ElideRight, int(content.width()));
        p.drawText(content, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, shown);
    }
}

void GoodsClassColumn::mousePressEvent(QMouseEvent *e) {
    const int i = rowAt(e->position().toPoint());
    const bool onClass = i >= 0 && i < rows_.size();
    // A right click opens the menu at once and leaves pressed_ alone, so its release cannot be
    // taken for a tap.
    if (e->button() == Qt::RightButton) {
        if (onClass && handlers_.onMenu)
            handlers_.onMenu(rows_[i].id, e->globalPosition().toPoint());
        return;
    }
    if (e->button() != Qt::LeftButton)
        return;
    // This may be -1 for empty space or the add button's index; the long press is started for
    // classes alone.
    pressed_ = i;
    pressGlobal_ = e->globalPosition().toPoint();
    if (onClass)
        longPress_->start(pressGlobal_);
    viewport()->update();
}

void GoodsClassColumn::mouseReleaseEvent(QMouseEvent *e) {
    if (e->button() != Qt::LeftButton)
        return;
    longPress_->stop();
    // The press is copied and cleared before a handler runs, because a handler can lead to
    // setRows() or to other changes of this state.
    const int pressed = pressed_;
    pressed_ = -1;
    viewport()->update();
    // A tap needs a press that began on a row and a release on the same row. A long press that has
    // already opened the menu must not also choose the class. The add button does not start the
    // timer, so fired() is not consulted for it.
    if (pressed < 0 || (pressed < rows_.size() && longPress_->fired()) || rowAt(e->position().toPoint()) != pressed)
        return;
    // The handlers come last: they may change the rows.
    if (pressed == rows_.size()) {
        if (handlers_.onAdd)
            handlers_.onAdd();
    } else if (handlers_.onTap) {
        handlers_.onTap(rows_[pressed].id);
    }
}

void GoodsClassColumn::mouseMoveEvent(QMouseEvent *e) {
    const int i = rowAt(e->position().toPoint());
    // Leaving the pressed row ends the long press but keeps pressed_, so coming back and releasing
    // on that row still counts as a tap.
    if (pressed_ >= 0 && i != pressed_)
        longPress_->stop();
    if (i != hovered_) {
        hovered_ = i;
        viewport()->update();
    }
}

// No move event follows once the mouse is outside, so the highlight has to be cleared here.
void GoodsClassColumn::leaveEvent(QEvent *) {
    hovered_ = -1;
    longPress_->stop();
    viewport()->update();
}

// ---- GoodsClassPanel ----

GoodsClassPanel::GoodsClassPanel(GoodsClassPanelArgs args, QWidget *parent) : QWidget(parent), args_(std::move(args)) {
    everything_.id = 0;
    everything_.name = QStringLiteral("全部");
    // Tap and add need to know their column, so the handlers capture the level. The menu works by
    // id alone, and moveToTop() finds the column through levelOf().
    for (int level = 0; level < kLevels; ++level) {
        columns_[size_t(level)] = new GoodsClassColumn(
            {.onTap = [this, level](int id) { tap(level, id); },
             .onMenu = [this](int id, QPoint at) { openMenu(id, at); },
             .onAdd = [this, level] { addAt(level); }},
            this);
    }
    (void)load();
}

GoodsClassPanel::~GoodsClassPanel() = default;

// Started by the constructor and not awaited there, so the panel can be shown, or deleted, before
// the list arrives. The weak pointer is tested after the wait, before any member is touched.
QCoro::Task<> GoodsClassPanel::load() {
    QPointer<GoodsClassPanel> self(this);
    auto loading = GoodsClassModel::loadList();
    QList<GoodsClassData> all = co_await loading;
    if (!self)
        co_return;
    all_ = std::move(all);
    const auto given = args_.goodsClass ? args_.goodsClass->id.raw() : std::nullopt;
    if (given && find(*given)) {
        current_ = *given;
        // The class and its ancestors, guarded against a loop in the links.
        int steps = 0;
        for (GoodsClassData *c = find(*given); c && steps < all_.size(); c = find(parentOf(*c)), ++steps) {
            c->isSelected = true;
            // Stops at the top level on purpose: outside edit mode find(0) returns "全部", and going
            // on would mark that as selected too. For class 7 under class 3 at the top, 7 and 3
            // are marked.
            if (parentOf(*c) == 0)
                break;
        }
    }
    // Just the first column is filled here; the deeper ones get their content from tap().
    shown_[0] = childIds(0);
    shownParent_[0] = 0;
    if (!args_.style.editMode)
        shown_[0].prepend(0);
    loaded_ = true;
    redraw();
    // Emitted last, when the state is complete and the columns are filled; nothing after it
    // touches the panel, so a slot may delete it.
    Q_EMIT loaded();
}

// Shares the search of the const version. Casting const away is allowed because this overload runs
// on a panel that is not const.
GoodsClassData *GoodsClassPanel::find(int id) {
    return const_cast<GoodsClassData *>(std::as_const(*this).find(id));
}

// Returns a pointer into all_ or to everything_. A pointer into all_ must not be kept across a
// co_await or a change of the list; callers look the id up again instead. In edit mode 0 finds
// nothing, as "全部" is not offered there.
const GoodsClassData *GoodsClassPanel::find(int id) const {
    if (id == 0)
        return args_.style.editMode ? nullptr : &everything_;
    for (const auto &c : all_)
        if (idOf(c) == id)
            return &c;
    return nullptr;
}

int GoodsClassPanel::levelOf(int id) const {
    for (int level = 0; level < kLevels; ++level)
        if (shown_[size_t(level)].contains(id))
            return level;
    return -1;
}

// Children come in the order of all_, so moveToTop() has to reorder that list too for its result
// to survive a new listing.
QList<int> GoodsClassPanel::childIds(int parentId) const {
    QList<int> out;
    for (const auto &c : all_)
        if (parentOf(c) == parentId && idOf(c) != 0)
            out.append(idOf(c));
    return out;
}

QList<GoodsClassData> GoodsClassPanel::classColumn(int level) const {
    QList<GoodsClassData> out;
    for (int id : shown_[size_t(level)])
        if (const auto *c = find(id))
            out.append(*c);
    return out;
}

// Returns a copy, and nothing when the remembered id is no longer in the list.
std::optional<GoodsClassData> GoodsClassPanel::current() const {
    if (!current_)
        return std::nullopt;
    const auto *c = find(*current_);
    return c ? std::optional<GoodsClassData>(*c) : std::nullopt;
}

void GoodsClassPanel::tap(int level, int id) {
    GoodsClassData *tapped = find(id);
    if (!tapped)
        return;
    current_ = id;
    lastLevel_ = level;
    // The tapped class is among these ids, so its own mark has to be set after this loop.
    for (int other : shown_[size_t(level)])
        if (GoodsClassData *c = find(other))
            c->isSelected = false;
    tapped->isSelected = true;
    // A choice is complete in the last column or on "全部". Below, a class without children also
    // completes it outside edit mode; in edit mode the empty column stays open for adding.
    bool done = level == 2 || id == 0;
    if (level < 2) {
        // "全部" is no parent: its next column stays empty.
        shown_[size_t(level + 1)] = id == 0 ? QList<int>() : childIds(id);
        // "全部" leaves the parent unset and not 0, because 0 stands for the top level and runAdds()
        // compares against this value.
        shownParent_[size_t(level + 1)] = id == 0 ? std::nullopt : std::optional<int>(id);
        // A new first-level choice makes the third column stale, since it listed children of a
        // class from the old second column.
        if (level == 0) {
            shown_[2].clear();
            shownParent_[2].reset();
        }
        if (shown_[size_t(level + 1)].isEmpty() && !args_.style.editMode)
            done = true;
    }
    redraw();
    report(*tapped, done);
}

// The callbacks run from the event loop, never inside the column's own mouse
// handling: a caller may close or delete the panel in them.
void GoodsClassPanel::report(const GoodsClassData &cls, bool done) {
    // The panel is the timer's context object, so the call is dropped if the panel is destroyed
    // first. The record is captured by value because the list may change before the timer runs.
    QTimer::singleShot(0, this, [this, cls, done] {
        QPointer<GoodsClassPanel> self(this);
        // Copies: a callback that deletes the panel must not pull the other away.
        const auto onChanged = args_.onChanged;
        const auto onDone = args_.onDone;
        if (onChanged)
            onChanged(cls);
        // onChanged may have deleted the panel, so self is tested again before the second
        // callback.
        if (done && self && onDone)
            onDone(cls);
    });
}

// A new class goes under the selected class of the column to the left; the first column adds at
// the top level, parent 0. Without a selection there is no parent, and the user is asked to choose
// one.
void GoodsClassPanel::addAt(int level) {
    std::optional<int> parentId;
    if (level == 0) {
        parentId = 0;
    } else {
        for (int id : shown_[size_t(level - 1)])
            if (const auto *c = find(id); c && c->isSelected && id != 0)
                parentId = id;
    }
    if (!parentId) {
        Toast::show(QStringLiteral("请选择上级分类"));
        return;
    }
    QPointer<GoodsClassPanel> self(this);
    const int parent = *parentId;
    // Level and parent are fixed when the dialog opens, so names typed later still go to that
    // parent even if the selection has changed. Blank input is ignored, and the dialog may outlive
    // the panel.
    auto asking = showInputDialogContinue(
        [self, level, parent](const QString &text) {
            if (self && !text.trimmed().isEmpty())
                self->queueAdd(level, parent, text.trimmed());
        },
        dialogTitle());
    Q_UNUSED(asking);
}

// Names go to the service one after another, so they land in the order typed.
void GoodsClassPanel::queueAdd(int level, int parentId, const QString &name) {
    pendingAdds_.append({level, parentId, name});
    // One loop at a time: a name queued while runAdds() waits for the service is picked up by the
    // loop already running.
    if (!adding_)
        (void)runAdds();
}

QCoro::Task<> GoodsClassPanel::runAdds() {
    QPointer<GoodsClassPanel> self(this);
    adding_ = true;
    // The queue is read anew after each wait, since queueAdd() can append in the meantime.
    while (!pendingAdds_.isEmpty()) {
        const PendingAdd next = pendingAdds_.takeFirst();
        auto adding = GoodsClassModel::addClass(next.parentId, next.name);
        const std::optional<GoodsClassData> made = co_await adding;
        if (!self)
            co_return;
        // A failed name is reported and skipped; the names behind it are still sent.
        if (!made || !made->id.isSet()) {
            Toast::show(QStringLiteral("分类添加失败！"));
            continue;
        }
        GoodsClassData cls = *made;
        // An answer without a parent link would otherwise be treated as a top-level class by
        // parentOf().
        if (!cls.parId)
            cls.parId = next.parentId;
        // Append first, then look up the parent: growing the list can move its records and leave
        // an earlier pointer dangling.
        all_.append(cls);
        if (GoodsClassData *parent = find(next.parentId); parent && next.parentId != 0)
            ++parent->sonCount;
        // Only where the column still lists that parent's children.
        if (shownParent_[size_t(next.level)] == next.parentId)
            shown_[size_t(next.level)].append(idOf(cls));
        redraw();
    }
    // Cleared with no wait after the last empty check, so no name can be queued between the two
    // and left behind.
    adding_ = false;
}

// "全部" is not a stored class, so it has nothing to rename, delete or move.
void GoodsClassPanel::openMenu(int id, QPoint globalPos) {
    if (id == 0)
        return;
    QPointer<GoodsClassPanel> self(this);
    auto builder = [self, id]() {
        QList<QWidget *> entries;
        const std::pair<QString, int> actions[] = {
            {QStringLiteral("修改"), 0}, {QStringLiteral("删除"), 1}, {QStringLiteral("置顶"), 2}};
        for (const auto &[text, action] : actions) {
            auto *b = new ExIconButton({.text = textView(text, {.fontSize = 14, .color = ThemeColor::text()}),
                                        .padding = Insets::symmetric(12, 5),
                                        .alignment = Qt::AlignLeft | Qt::AlignVCenter,
                                        .borderRadius = Radii{}});
            // The handler runs long after the actions array is gone, so it captures a copy of the
            // number.
            const int chosen = action;
            b->setOnPressed([b, self, id, chosen] {
                closeContextMenu(b);
                if (!self)
                    return;
                switch (chosen) {
                case 0: (void)self->rename(id); break;
                case 1: (void)self->remove(id); break;
                default: (void)self->moveToTop(id); break;
                }
            });
            entries.append(b);
        }
        return entries;
    };
    showContextMenu(std::move(builder), this, globalPos);
}

// The dialog and the service call both suspend, so the pointer found here serves only to read the
// old name. The record is looked up again afterwards and changed only if the service reports
// success.
QCoro::Task<> GoodsClassPanel::rename(int id) {
    QPointer<GoodsClassPanel> self(this);
    const GoodsClassData *c = find(id);
    if (!c)
        co_return;
    InputDialogArgs ask{.autoSelection = false, .iniValue = c->name, .textAlign = Qt::AlignLeft};
    auto asking = showInputDialog(dialogTitle(), std::move(ask));
    const std::optional<QString> text = co_await asking;
    // A blank name would leave the class without one.
    if (!self || !text || text->trimmed().isEmpty())
        co_return;
    const QString name = text->trimmed();
    auto sending = GoodsClassModel::editClass(id, name);
    const bool saved = co_await sending;
    if (!self || !saved)
        co_return;
    if (GoodsClassData *renamed = find(id)) {
        renamed->name = name;
        redraw();
    }
}

QCoro::Task<> GoodsClassPanel::remove(int id) {
    QPointer<GoodsClassPanel> self(this);
    const GoodsClassData *c = find(id);
    if (!c)
        co_return;
    // The subtree goes with it: ask first.
    if (c->sonCount > 0) {
        auto asking = showConfirmDialog(QStringLiteral("分类含有下级分类，是否一并删除？"));
        const bool yes = co_await asking;
        if (!self || !yes)
            co_return;
    }
    auto deleting = GoodsClassModel::delClass(id);
    // An empty string means the delete succeeded; other text is the reason shown to the user, and
    // the local list stays as it was.
    const QString failure = co_await deleting;
    if (!self)
        co_return;
    if (!failure.isEmpty()) {
        auto tips = showTipsDialog({.content = failure});
        Q_UNUSED(tips);
        co_return;
    }
    // The list may have changed during the waits, so the class is searched again.
    const GoodsClassData *gone = find(id);
    if (!gone)
        co_return;
    // Read the parent before dropSubtree(), which removes the record that gone points to.
    const int parentId = parentOf(*gone);
    dropSubtree(id);
    // The count decides whether redraw() shows a chevron, so the parent must lose one child here;
    // it is kept from going below 0.
    if (GoodsClassData *parent = find(parentId); parent && parentId != 0)
        parent->sonCount = std::max(0, parent->sonCount - 1);
    // After a delete, current() returns nothing until the next tap.
    current_.reset();
    redraw();
}

// Takes the class and everything under it out of the loaded list and the
// columns; a column that listed children of a removed class empties.
void GoodsClassPanel::dropSubtree(int id) {
    QList<int> ids{id};
    // The list grows while it is walked, hence the index and not an iterator. If 5 has children 6
    // and 7, and 7 has 8, it becomes 5, 6, 7, 8. Skipping known ids ends the walk even if the
    // links form a loop.
    for (qsizetype i = 0; i < ids.size(); ++i)
        for (int child : childIds(ids[i]))
            if (!ids.contains(child))
                ids.append(child);
    // Removal waits until all ids are collected, because childIds() reads the links from this same
    // list.
    all_.removeIf([&](const GoodsClassData &c) { return ids.contains(idOf(c)); });
    for (int level = 0; level < kLevels; ++level) {
        auto &shown = shown_[size_t(level)];
        shown.removeIf([&](int shownId) { return ids.contains(shownId); });
        if (shownParent_[size_t(level)] && ids.contains(*shownParent_[size_t(level)])) {
            shown.clear();
            shownParent_[size_t(level)].reset();
        }
    }
}

QCoro::Task<> GoodsClassPanel::moveToTop(int id) {
    QPointer<GoodsClassPanel> self(this);
    const GoodsClassData *c = find(id);
    if (!c)
        co_return;
    // Copied now, because c must not be used after the wait.
    const int parentId = parentOf(*c);
    auto sending = GoodsClassModel::topClass(id, parentId);
    co_await sending;
    if (!self || !find(id))
        co_return;
    // -1 means no column shows the class at the moment; then just the loaded list is reordered.
    const int level = levelOf(id);
    if (level >= 0) {
        auto &shown = shown_[size_t(level)];
        // Remove before insert, so the id is not listed twice. Moving 8 in 0, 3, 5, 8 gives 0, 8,
        // 3, 5; without "全部", 3, 5, 8 becomes 8, 3, 5.
        shown.removeOne(id);
        // "全部" keeps the first place.
        shown.insert(!shown.isEmpty() && shown.first() == 0 ? 1 : 0, id);
    }
    // The loaded list follows: before the first of its siblings.
    const auto at = std::find_if(all_.begin(), all_.end(), [&](const GoodsClassData &o) { return parentOf(o) == parentId; });
    const auto from = std::find_if(all_.begin(), all_.end(), [&](const GoodsClassData &o) { return idOf(o) == id; });
    // The rotation puts the class at the place of its first sibling and shifts those between by
    // one, keeping their order: A, B, C with C moved becomes C, A, B. A class already first is
    // left alone.
    if (at != all_.end() && from != all_.end() && at < from)
        std::rotate(at, from, from + 1);
    redraw();
}

// Call this after any change to the records, the shown ids or the selection; the columns hold
// their own copies of the rows and do not see such changes themselves.
void GoodsClassPanel::redraw() {
    const std::optional<int> given = args_.goodsClass ? args_.goodsClass->id.raw() : std::nullopt;
    // lastLevel_ is set by tap() alone, so no add button appears before the first tap, even with
    // both flags on.
    const bool adding = args_.style.canAdd && args_.style.editMode && lastLevel_;
    for (int level = 0; level < kLevels; ++level) {
        QList<GoodsClassColumn::Row> rows;
        for (int id : shown_[size_t(level)]) {
            const GoodsClassData *c = find(id);
            if (!c)
                continue;
            GoodsClassColumn::Row row{.id = id, .name = c->name, .selected = c->isSelected};
            // The check mark wins over the chevron, so a chosen class with children shows the
            // check. An ancestor that is merely selected keeps a chevron, in the primary colour.
            if (c->isSelected && (id == current_ || id == given)) {
                row.trailingIcon = kCheck;
                row.trailingColor = RGB::primary;
            } else if (c->sonCount >= 1) {
                row.trailingIcon = kChevron;
                row.trailingColor = c->isSelected ? RGB::primary : kChevronIdle;
            }
            rows.append(row);
        }
        // The button reaches one column past the last tap: after a tap in the first column, the
        // first two have it; after one in the second, all three do.
        const bool showAdd = adding && level <= *lastLevel_ + 1;
        columns_[size_t(level)]->setRows(std::move(rows), showAdd);
    }
}

void GoodsClassPanel::resizeEvent(QResizeEvent *) {
    // Three equal columns with a one-pixel line between them, under the header.
    const int top = 1 + kHeaderHeight + 1;
    const int h = std::max(0, height() - top - 1);
    // The two divider lines are taken off before the width is shared out.
    const int w = std::max(0, width() - (kLevels - 1));
    int x = 0;
    for (int level = 0; level < kLevels; ++level) {
        // The first columns take the remainder, one pixel each: a panel 304 wide leaves 302, split
        // into 101, 101 and 100, so no gap remains at the right edge.
        const int cw = w / kLevels + (level < w % kLevels ? 1 : 0);
        columns_[size_t(level)]->setGeometry(x, top, cw, h);
        x += cw + 1;
    }
}

void GoodsClassPanel::paintEvent(QPaintEvent *) {
    QPainter p(this);
    const QColor line = ThemeColor::divider();
    p.fillRect(QRect(0, 0, width(), 1), line);
    p.fillRect(QRect(0, 1 + kHeaderHeight, width(), 1), line);
    p.fillRect(QRect(0, height() - 1, width(), 1), line);
    const TextStyle title = TST::note();
    p.setFont(fontFor(title, font()));
    p.setPen(*title.color);
    static const QStringList titles{QStringLiteral("一级分类"), QStringLiteral("二级分类"), QStringLiteral("三级分类")};
    for (int level = 0; level < kLevels; ++level) {
        // Titles and dividers follow the columns' actual geometry, so they stay in line with the
        // layout made in resizeEvent().
        const QRect col = columns_[size_t(level)]->geometry();
        p.drawText(QRect(col.x(), 1, col.width(), kHeaderHeight), Qt::AlignCenter, titles[level]);
        // Fills the one-pixel gap that resizeEvent() leaves to the left of the second and third
        // columns.
        if (level > 0)
            p.fillRect(QRect(col.x() - 1, 1 + kHeaderHeight + 1, 1, col.height()), line);
    }
}
