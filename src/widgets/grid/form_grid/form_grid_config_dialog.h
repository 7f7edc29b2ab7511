#pragma once

#include "widgets/grid/mosra_grid/model/mosra_column.h"

#include <QList>
#include <QWidget>

class MosraGridStateManager;
class QScrollArea;
class ExIconButton;

// "网格列配置": title, show/hide, print, lock at left, text position and
// width of every column the user may see. Changes act on the grid at once;
// "保存" answers the changed columns, "放弃" nothing.
class FormGridConfigDialog : public QWidget {
    Q_OBJECT
public:
    FormGridConfigDialog(QList<MosraColumnPtr> columns, MosraGridStateManager *stateManager, bool onlyPrintConfig,
                         bool isBillGrid, QWidget *parent = nullptr);

    const QList<MosraColumnPtr> &changedColumns() const { return changed_; }
    // The listed columns, in line order.
    const QList<MosraColumnPtr> &listed() const { return listed_; }
    QWidget *line(int i) const { return lines_.value(i); }

private:
    void markChanged(const MosraColumnPtr &column);
    void paintAlignButtons(int lineIdx);

    QList<MosraColumnPtr> columns_;
    QList<MosraColumnPtr> listed_;
    MosraGridStateManager *sm_;
    QList<MosraColumnPtr> changed_;
    QList<QWidget *> lines_;
    QList<QWidget *> alignRows_;
};
