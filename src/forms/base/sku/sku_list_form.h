#pragma once

#include "entity/base/sku_group_entity.h"
#include "widgets/grid/form_grid/form_grid_controller.h"

#include <QString>
#include <QWidget>
#include <qcoro/qcorotask.h>

class FormGrid;
class AddBaseButton;

// "颜色管理" / "尺码管理": the firm's groups of one kind with their items, in a
// grid that adds, changes and deletes groups.
class SkuListForm : public QWidget {
    Q_OBJECT
public:
    explicit SkuListForm(int typeId, QWidget *parent = nullptr);

    int typeId() const { return typeId_; }
    const QString &typeName() const { return typeName_; }
    FormGrid *grid() const { return grid_; }
    FormGridController *controller() const { return gridCtrl_; }
    AddBaseButton *addButton() const { return add_; }

    QCoro::Task<> addGroup();
    QCoro::Task<> modifyGroup(MosraRowPtr row);
    QCoro::Task<> deleteGroup(MosraRowPtr row);

private:
    int typeId_;
    QString typeName_;
    FormGridColumns tabCols_;
    FormGridController *gridCtrl_;
    FormGrid *grid_ = nullptr;
    AddBaseButton *add_ = nullptr;
};
