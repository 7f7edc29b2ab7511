/*
 * Lays items out in rows and works out the height a given width needs. arrange() serves both
 * purposes, so measuring through heightForWidth() and placing through setGeometry() break the rows
 * alike. The layout owns its items, and adding or taking one invalidates what Qt has cached.
 */
#include "widgets/layout/wrap_layout.h"

#include <QWidget>

WrapLayout::WrapLayout(int spacing, int runSpacing, QWidget *parent)
    : QLayout(parent), spacing_(spacing), runSpacing_(runSpacing) {
    setContentsMargins(0, 0, 0, 0);
}

WrapLayout::~WrapLayout() {
    // Deletes the layout items only; the widgets belong to their parent widget.
    while (QLayoutItem *item = takeAt(0))
        delete item;
}

void WrapLayout::addItem(QLayoutItem *item) {
    items_.append(item);
    invalidate();
}

QLayoutItem *WrapLayout::takeAt(int index) {
    // Null past the end is what stops loops that take items until none is left.
    if (index < 0 || index >= items_.size())
        return nullptr;
    QLayoutItem *item = items_.takeAt(index);
    invalidate();
    return item;
}

QSize WrapLayout::sizeHint() const {
    // One row of everything.
    int w = 0, h = 0, n = 0;
    for (QLayoutItem *item : items_) {
        // Hidden widgets count as empty and take neither width nor spacing.
        if (item->isEmpty())
            continue;
        const QSize s = item->sizeHint();
        w += s.width() + (n++ ? spacing_ : 0);
        h = std::max(h, s.height());
    }
    const QMargins m = contentsMargins();
    return QSize(w + m.left() + m.right(), h + m.top() + m.bottom());
}

QSize WrapLayout::minimumSize() const {
    QSize s;
    // Any item may end up alone in a row, so the widest and the tallest set the minimum.
    for (QLayoutItem *item : items_)
        if (!item->isEmpty())
            s = s.expandedTo(item->minimumSize());
    const QMargins m = contentsMargins();
    return s + QSize(m.left() + m.right(), m.top() + m.bottom());
}

void WrapLayout::setGeometry(const QRect &rect) {
    QLayout::setGeometry(rect);
    arrange(rect, true);
}

int WrapLayout::arrange(const QRect &rect, bool place) const {
    const QRect r = rect.marginsRemoved(contentsMargins());
    int x = r.x(), y = r.y(), rowHeight = 0;
    for (QLayoutItem *item : items_) {
        if (item->isEmpty())
            continue;
        const QSize s = item->sizeHint();
        // The first item of a row is never wrapped, even if it is too wide. QRect::right() is one
        // less than the real edge: in a width of 100 with spacing 8, an item of 42 still fits
        // after one of 50, and one of 43 wraps.
        if (x > r.x() && x + s.width() > r.right() + 1) {
            x = r.x();
            y += rowHeight + runSpacing_;
            rowHeight = 0;
        }
        if (place)
            item->setGeometry(QRect(QPoint(x, y), s));
        x += s.width() + spacing_;
        rowHeight = std::max(rowHeight, s.height());
    }
    const QMargins m = contentsMargins();
    // Two rows 20 high with a runSpacing of 6 give 46, plus the margins.
    return y + rowHeight - r.y() + m.top() + m.bottom();
}
