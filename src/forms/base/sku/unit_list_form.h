#pragma once

#include "entity/base/unit_entity.h"
#include "widgets/grid/form_grid/form_grid_controller.h"

#include <QHash>
#include <QString>
#include <QWidget>
#include <qcoro/qcorotask.h>

class FormGrid;
class SearchEditor;
class AddBaseButton;

// "货品单位": the firm's units in a grid, searched, printed, added, changed and deleted.
class UnitListForm : public QWidget {
    Q_OBJECT
public:
    explicit UnitListForm(QWidget *parent = nullptr);

    FormGrid *grid() const { return grid_; }
    FormGridController *controller() const { return gridCtrl_; }
    SearchEditor *searchEditor() const { return search_; }
    AddBaseButton *addButton() const { return add_; }
    const QString &searchText() const { return searchText_; }

    QCoro::Task<> addUnit();
    QCoro::Task<> modifyUnit(MosraRowPtr row);
    QCoro::Task<> deleteUnit(MosraRowPtr row);
    // Remembers a unit shown in a row, specs included.
    void keep(const UnitData &unit);

private:
    // The unit a row stands for, with its specs.
    UnitData unitOf(const MosraRow &row) const;

    FormGridColumns tabCols_;
    FormGridController *gridCtrl_;
    FormGrid *grid_ = nullptr;
    SearchEditor *search_ = nullptr;
    AddBaseButton *add_ = nullptr;
    QString searchText_;
    QHash<int, UnitData> units_; // by id: every unit a row shows, specs included
};
