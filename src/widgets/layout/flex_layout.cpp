/*
 * Lays out items along one axis in two passes: mainSizes() gives each item its length, then
 * setGeometry() places them and asks crossSize() for the other dimension. Items without flex are
 * measured first, and flexed ones divide what is left. Size hints, minimums and the last height
 * for a width are kept until invalidate(), so a change to the items or alignments has to end
 * there. Empty items, such as hidden widgets, take no room.
 */
#include "widgets/layout/flex_layout.h"

#include <QWidget>
#include <climits>

FlexLayout::FlexLayout(FlexAxis axis, QWidget *parent) : QLayout(parent), axis_(axis) {
    setContentsMargins(0, 0, 0, 0);
    setSpacing(0);
}

// Deleting a widget's layout item leaves the widget alone; that belongs to its parent widget.
// Items handed out by takeAt() are no longer in the list and belong to the caller.
FlexLayout::~FlexLayout() {
    for (auto &it : items_)
        delete it.item;
}

// addChildWidget gives the widget its parent once the layout is installed. A negative flex counts
// as 0, the natural size.
void FlexLayout::addWidget(QWidget *w, int flex, std::optional<CrossAxisAlignment> cross) {
    addChildWidget(w);
    items_.append(Item{new QWidgetItem(w), std::max(0, flex), cross});
    invalidate();
}

void FlexLayout::addSpacing(int size) {
    const QSize s = axis_ == FlexAxis::row ? QSize(size, 0) : QSize(0, size);
    items_.append(Item{new QSpacerItem(s.width(), s.height(), QSizePolicy::Fixed, QSizePolicy::Fixed), 0, {}});
    invalidate();
}

// Items that arrive through the general QLayout interface get no flex and follow the layout's own
// cross alignment. The layout owns them from here on.
void FlexLayout::addItem(QLayoutItem *item) {
    items_.append(Item{item, 0, {}});
    invalidate();
}

QLayoutItem *FlexLayout::itemAt(int index) const {
    return index >= 0 && index < items_.size() ? items_[index].item : nullptr;
}

QLayoutItem *FlexLayout::takeAt(int index) {
    if (index < 0 || index >= items_.size())
        return nullptr;
    QLayoutItem *item = items_.takeAt(index).item;
    invalidate();
    return item;
}

// An item that expands across fills the room but never goes below its minimum; any other takes its
// hint, and there the room wins over the minimum. With 40 of room and a minimum of 50, the first
// gets 50 and the second 40.
int FlexLayout::crossSize(const Item &it, int mainSize, int crossSpace) const {
    QLayoutItem *item = it.item;
    const Qt::Orientation crossDir = axis_ == FlexAxis::row ? Qt::Vertical : Qt::Horizontal;
    const int maxCross = crossOf(item->maximumSize());
    const int minCross = crossOf(item->minimumSize());
    if (item->expandingDirections() & crossDir)
        return std::max(minCross, std::min(crossSpace, maxCross));
    int hint = crossOf(item->sizeHint());
    if (axis_ == FlexAxis::row && item->hasHeightForWidth())
        hint = item->heightForWidth(mainSize);
    return std::min(std::max(hint, minCross), std::min(crossSpace, maxCross));
}

// Works in three steps: natural lengths for items without flex, shrinking if these exceed the
// room, then sharing what is left by flex. Empty items stay at 0 throughout.
QList<int> FlexLayout::mainSizes(int mainSpace, int crossSpace) const {
    QList<int> sizes(items_.size(), 0);
    QList<int> mins(items_.size(), 0);
    int fixed = 0, totalFlex = 0;
    for (qsizetype i = 0; i < items_.size(); ++i) {
        const Item &it = items_[i];
        if (it.item->isEmpty())
            continue;
        if (it.flex > 0) {
            totalFlex += it.flex;
            continue;
        }
        int natural = mainOf(it.item->sizeHint());
        // The main size of 0 does no harm, as crossSize() reads it only for a row.
        if (axis_ == FlexAxis::column && it.item->hasHeightForWidth())
            natural = it.item->heightForWidth(crossSize(it, 0, crossSpace));
        mins[i] = mainOf(it.item->minimumSize());
        natural = std::max(mins[i], std::min(natural, mainOf(it.item->maximumSize())));
        sizes[i] = natural;
        fixed += natural;
    }
    int free = mainSpace - fixed;
    if (free < 0) {
        // Not enough room: shrink the natural-size children towards their minimums.
        int shrinkable = 0;
        for (qsizetype i = 0; i < items_.size(); ++i)
            if (items_[i].flex == 0)
                shrinkable += sizes[i] - mins[i];
        // Each item gives up the same fraction of its slack. Naturals 100 and 60 with minimums of
        // 40 in a room of 120 lack 40 of 80 shrinkable, so f is 0.5 and they become 70 and 50. At
        // f = 1 all stand at their minimums and may still overrun the room.
        if (shrinkable > 0) {
            const double f = std::min(1.0, double(-free) / shrinkable);
            for (qsizetype i = 0; i < items_.size(); ++i)
                if (items_[i].flex == 0)
                    sizes[i] -= int((sizes[i] - mins[i]) * f + 0.5);
        }
        // Flexed items then get length 0, whatever their minimum.
        free = 0;
    }
    if (totalFlex > 0) {
        // Cumulative rounding so the shares add up to the room exactly.
        int acc = 0, given = 0;
        for (qsizetype i = 0; i < items_.size(); ++i) {
            if (items_[i].flex == 0 || items_[i].item->isEmpty())
                continue;
            acc += items_[i].flex;
            // Each share is the difference of two running totals: 100 over flexes 1, 1, 1 gives
            // totals 33, 66, 100 and so shares 33, 33, 34. The product is taken in long long
            // because it can exceed int.
            const int upto = int((long long)free * acc / totalFlex);
            sizes[i] = upto - given;
            given = upto;
        }
    }
    return sizes;
}

void FlexLayout::invalidate() {
    hint_.reset();
    min_.reset();
    // No real width is negative, so -1 matches no request and forces a new calculation.
    hfwWidth_ = -1;
    QLayout::invalidate();
}

QSize FlexLayout::sizeHint() const {
    if (hint_)
        return *hint_;
    int mainTotal = 0, crossMax = 0;
    for (const auto &it : items_) {
        if (it.item->isEmpty())
            continue;
        const QSize h = it.item->sizeHint();
        // Flexed items count with their natural length here, unlike in minimumSize().
        mainTotal += mainOf(h);
        crossMax = std::max(crossMax, crossOf(h));
    }
    const QMargins m = contentsMargins();
    const QSize s = axis_ == FlexAxis::row ? QSize(mainTotal, crossMax) : QSize(crossMax, mainTotal);
    hint_ = s + QSize(m.left() + m.right(), m.top() + m.bottom());
    return *hint_;
}

QSize FlexLayout::minimumSize() const {
    if (min_)
        return *min_;
    int mainTotal = 0, crossMax = 0;
    for (const auto &it : items_) {
        if (it.item->isEmpty())
            continue;
        const QSize h = it.item->minimumSize();
        // A flexed item can be squeezed to nothing along the main axis, so it adds no length, yet
        // its cross minimum still counts below.
        if (it.flex == 0)
            mainTotal += mainOf(h);
        crossMax = std::max(crossMax, crossOf(h));
    }
    const QMargins m = contentsMargins();
    const QSize s = axis_ == FlexAxis::row ? QSize(mainTotal, crossMax) : QSize(crossMax, mainTotal);
    min_ = s + QSize(m.left() + m.right(), m.top() + m.bottom());
    return *min_;
}

Qt::Orientations FlexLayout::expandingDirections() const {
    Qt::Orientations o;
    for (const auto &it : items_)
        o |= it.item->expandingDirections();
    return o;
}

bool FlexLayout::hasHeightForWidth() const {
    for (const auto &it : items_)
        if (it.item->hasHeightForWidth())
            return true;
    return false;
}

int FlexLayout::heightForWidth(int width) const {
    if (width == hfwWidth_)
        return hfwHeight_;
    const QMargins m = contentsMargins();
    const int inner = std::max(0, width - m.left() - m.right());
    int h = 0;
    if (axis_ == FlexAxis::row) {
        // Widths have to be settled first, since the height of a wrapping child depends on the
        // width it gets. For a row the cross room passed here is not read.
        const QList<int> sizes = mainSizes(inner, INT_MAX / 4);
        for (qsizetype i = 0; i < items_.size(); ++i) {
            if (items_[i].item->isEmpty())
                continue;
            QLayoutItem *item = items_[i].item;
            const int ch = item->hasHeightForWidth() ? item->heightForWidth(sizes[i]) : item->sizeHint().height();
            h = std::max(h, ch);
        }
    } else {
        // In a column the heights add up, each taken at the width crossSize() would grant; flex
        // plays no part, so this is the natural height.
        for (const auto &it : items_) {
            if (it.item->isEmpty())
                continue;
            h += it.item->hasHeightForWidth() ? it.item->heightForWidth(crossSize(it, 0, inner))
                                              : it.item->sizeHint().height();
        }
    }
    hfwWidth_ = width;
    hfwHeight_ = h + m.top() + m.bottom();
    return hfwHeight_;
}

void FlexLayout::setGeometry(const QRect &rect) {
    QLayout::setGeometry(rect);
    const QMargins m = contentsMargins();
    const QRect r = rect.marginsRemoved(m);
    const int mainSpace = mainOf(r.size());
    const int crossSpace = crossOf(r.size());
    const QList<int> sizes = mainSizes(mainSpace, crossSpace);

    int used = 0, shown = 0;
    bool flexed = false;
    for (qsizetype i = 0; i < items_.size(); ++i) {
        if (items_[i].item->isEmpty())
            continue;
        used += sizes[i];
        ++shown;
        flexed = flexed || items_[i].flex > 0;
    }
    // Flexed items use up the free room themselves, so the main alignment shows only when none is
    // present.
    const int leftover = flexed ? 0 : std::max(0, mainSpace - used);
    double pos = 0, gap = 0;
    switch (main_) {
    case MainAxisAlignment::start: break;
    case MainAxisAlignment::center: pos = leftover / 2.0; break;
    case MainAxisAlignment::end: pos = leftover; break;
    // With 30 left over and three items, spaceBetween puts 15 between neighbours, while
    // spaceAround puts 10 between them and 5 at either end.
    case MainAxisAlignment::spaceBetween: gap = shown > 1 ? double(leftover) / (shown - 1) : 0; break;
    case MainAxisAlignment::spaceAround:
        gap = shown > 0 ? double(leftover) / shown : 0;
        pos = gap / 2;
        break;
    }
    for (qsizetype i = 0; i < items_.size(); ++i) {
        const Item &it = items_[i];
        if (it.item->isEmpty())
            continue;
        const int mainSize = sizes[i];
        const int cs = crossSize(it, mainSize, crossSpace);
        int crossPos = 0;
        switch (it.cross.value_or(cross_)) {
        case CrossAxisAlignment::start: break;
        // An expanding item whose minimum exceeds the room makes this negative and overhangs both
        // sides.
        case CrossAxisAlignment::center: crossPos = (crossSpace - cs) / 2; break;
        case CrossAxisAlignment::end: crossPos = crossSpace - cs; break;
        }
        // The position stays fractional and is rounded only for placing, so rounding errors of the
        // gaps do not add up along the line.
        const int p = int(pos + 0.5);
        if (axis_ == FlexAxis::row)
            it.item->setGeometry(QRect(r.x() + p, r.y() + crossPos, mainSize, cs));
        else
            it.item->setGeometry(QRect(r.x() + crossPos, r.y() + p, cs, mainSize));
        pos += mainSize + gap;
    }
}
