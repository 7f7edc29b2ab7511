#pragma once

#include "widgets/layout/flex_list.h"

#include <QList>
#include <QWidget>

// Views in rows of `columnCount` equal-width cells, `gap` between the cells of
// a row and between rows; the last row is filled up with empty boxes. Only as
// tall as its rows. `columnCount` is at least 1.
class FlexGrid : public FlexList {
    Q_OBJECT
public:
    FlexGrid(const QList<QWidget *> &children, double gap, int columnCount, QWidget *parent = nullptr);

    // The rows, top to bottom; each holds its cells, fillers included.
    const QList<FlexList *> &rows() const { return rows_; }

private:
    QList<FlexList *> rows_;
};
