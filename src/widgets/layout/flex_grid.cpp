/*
 * Cuts a flat list of widgets into rows of equal cells, stacks them as one column in the base
 * list, and then keeps pointers to the rows.
 */
#include "widgets/layout/flex_grid.h"

#include <algorithm>

namespace {
QList<QWidget *> gridRows(const QList<QWidget *> &children, double gap, int columnCount) {
    QList<QWidget *> column;
    // Seven children in 3 columns start rows at 0, 3 and 6; the last row gets two fillers so its
    // one cell stays a third wide.
    for (qsizetype start = 0; start < children.size(); start += columnCount) {
        QList<QWidget *> cells = children.mid(start, columnCount);
        while (cells.size() < columnCount)
            cells.append(new QWidget);
        if (!column.isEmpty())
            column.append(sizedBox(0, gap));
        column.append(new FlexList(cells, {.axis = FlexAxis::row, .flexes = {1},
                                           .separator = [gap] { return sizedBox(gap, 0); }}));
    }
    return column;
}
} // namespace

// A count of 0 would keep the loop in gridRows from advancing.
FlexGrid::FlexGrid(const QList<QWidget *> &children, double gap, int columnCount, QWidget *parent)
    : FlexList(gridRows(children, gap, std::max(1, columnCount)), {.axis = FlexAxis::column, .mainSize = MainAxisSize::min},
               parent) {
    for (QWidget *w : views())
        if (auto *row = qobject_cast<FlexList *>(w))
            rows_.append(row);
}
