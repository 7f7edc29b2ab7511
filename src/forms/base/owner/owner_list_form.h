#pragma once

#include "widgets/grid/form_grid/form_grid_controller.h"

#include <QWidget>
#include <qcoro/qcorotask.h>

class FormGrid;
class AddBaseButton;

// "员工资料": every staff member with his rights at a glance; records are
// added and edited on the staff record page, and deleted here.
class OwnerListForm : public QWidget {
    Q_OBJECT
public:
    explicit OwnerListForm(QWidget *parent = nullptr);

    FormGrid *grid() const { return grid_; }
    FormGridController *controller() const { return gridCtrl_; }
    AddBaseButton *addButton() const { return add_; }

    QCoro::Task<> addOwner();
    QCoro::Task<> modifyOwner(MosraRowPtr row);
    QCoro::Task<> deleteOwner(MosraRowPtr row);

private:
    FormGridColumns tabCols_;
    FormGridController *gridCtrl_;
    FormGrid *grid_ = nullptr;
    AddBaseButton *add_ = nullptr;
};
