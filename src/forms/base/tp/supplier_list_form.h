/*
 * Ties a supplier model, a search text and a paged grid together in one widget. Adding, modifying
 * and removing are coroutines that wait for a page or a dialog and then bring the grid in line
 * with the outcome.
 */
#pragma once

#include "model/supplier_list_model.h"
#include "widgets/grid/form_grid/form_grid.h"

#include <QWidget>
#include <qcoro/qcorotask.h>

class SearchEditor;

// "供应商资料": the firm's suppliers in a paged grid with search, print, add,
// modify and delete.
class SupplierListForm : public QWidget {
    Q_OBJECT
public:
    explicit SupplierListForm(QWidget *parent = nullptr);

    SupplierListModel model;
    QString searchStr;
    FormGridController *gridController() const { return gridCtrl_; }
    FormGrid *formGrid() const { return grid_; }
    SearchEditor *searchEditor() const { return search_; }
    QWidget *addButton() const { return add_; }

    QCoro::Task<> addSupplier();
    QCoro::Task<> modify(MosraRowPtr row);
    QCoro::Task<> remove(MosraRowPtr row);
    static FormGridColumns buildColumns();

    // Handed to the grid as its page size.
    static constexpr int kPageSize = 50;

private:
    void reload();
    FormGridColumns tabCols_;
    FormGridController *gridCtrl_;
    FormGrid *grid_ = nullptr;
    SearchEditor *search_ = nullptr;
    QWidget *add_ = nullptr;
};
