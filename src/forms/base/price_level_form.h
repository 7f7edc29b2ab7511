#pragma once

#include "widgets/grid/form_grid/form_grid.h"

#include <QString>
#include <QWidget>
#include <qcoro/qcorotask.h>

// "报价类型": the firm's price levels as cached, with add, rename and delete.
class PriceLevelForm : public QWidget {
    Q_OBJECT
public:
    explicit PriceLevelForm(QWidget *parent = nullptr);

    FormGridController *gridController() const { return gridCtrl_; }
    FormGrid *formGrid() const { return grid_; }
    QWidget *addButton() const { return add_; }

    QCoro::Task<> addLevel();
    QCoro::Task<> renameLevel(MosraRowPtr row);
    QCoro::Task<> removeLevel(MosraRowPtr row);

    // The label of a level's type: "批发价", "零售价", else "进货价".
    static QString typeLabel(const QString &type);

private:
    FormGridColumns tabCols_;
    FormGridController *gridCtrl_;
    FormGrid *grid_ = nullptr;
    QWidget *add_ = nullptr;
};
