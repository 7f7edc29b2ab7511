/*
 * Holds a grid, its controller and an add button for the warehouse list, with each edit a
 * coroutine that resumes once its dialog has answered.
 */
#pragma once

#include "widgets/grid/form_grid/form_grid_controller.h"

#include <QWidget>
#include <qcoro/qcorotask.h>

class FormGrid;
class AddBaseButton;

// "仓库资料": the firm's warehouses, added, changed and deleted.
class WarehouseListForm : public QWidget {
    Q_OBJECT
public:
    explicit WarehouseListForm(QWidget *parent = nullptr);

    FormGrid *grid() const { return grid_; }
    FormGridController *controller() const { return gridCtrl_; }
    AddBaseButton *addButton() const { return add_; }

    QCoro::Task<> addWhse();
    // The row comes by value, so the coroutine keeps its own pointer while suspended.
    QCoro::Task<> modifyWhse(MosraRowPtr row);
    QCoro::Task<> deleteWhse(MosraRowPtr row);

private:
    FormGridColumns tabCols_;
    FormGridController *gridCtrl_;
    FormGrid *grid_ = nullptr;
    AddBaseButton *add_ = nullptr;
};
