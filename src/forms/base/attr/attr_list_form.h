#pragma once

#include "widgets/grid/form_grid/form_grid_controller.h"

#include <QWidget>
#include <qcoro/qcorotask.h>

class FormGrid;
class AddBaseButton;

// "辅助属性管理": the firm's attribute types in a grid that adds, opens and
// deletes them.
class AttrListForm : public QWidget {
    Q_OBJECT
public:
    explicit AttrListForm(QWidget *parent = nullptr);

    FormGrid *grid() const { return grid_; }
    FormGridController *controller() const { return gridCtrl_; }
    AddBaseButton *addButton() const { return add_; }

    QCoro::Task<> addType();
    QCoro::Task<> modifyType(MosraRowPtr row);
    QCoro::Task<> deleteType(MosraRowPtr row);

private:
    FormGridColumns tabCols_;
    FormGridController *gridCtrl_;
    FormGrid *grid_ = nullptr;
    AddBaseButton *add_ = nullptr;
};
