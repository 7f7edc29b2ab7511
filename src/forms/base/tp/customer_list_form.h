/*
 * Ties a customer model, a search text and a paged grid together in one widget. The grid loads
 * through model with searchStr, while the coroutines for adding, modifying and removing touch
 * single rows and leave the rest of the grid loaded.
 */
#pragma once

#include "model/cust_list_model.h"
#include "widgets/grid/form_grid/form_grid.h"

#include <QWidget>
#include <qcoro/qcorotask.h>

class ExButton;
class SearchEditor;

// "客户资料": the firm's customers in a paged grid with search, filter, print,
// add, modify and delete.
class CustomerListForm : public QWidget {
    Q_OBJECT
public:
    explicit CustomerListForm(QWidget *parent = nullptr);

    CustListModel model;
    // Read at each page load; a new value takes effect on the shown rows only after a reload.
    QString searchStr;
    FormGridController *gridController() const { return gridCtrl_; }
    FormGrid *formGrid() const { return grid_; }
    SearchEditor *searchEditor() const { return search_; }
    ExButton *filterButton() const { return filter_; }
    QWidget *addButton() const { return add_; }

    QCoro::Task<> openFilter();
    QCoro::Task<> addCustomer();
    QCoro::Task<> modify(MosraRowPtr row);
    QCoro::Task<> remove(MosraRowPtr row);
    static FormGridColumns buildColumns();

private:
    void reload();
    FormGridColumns tabCols_;
    FormGridController *gridCtrl_;
    FormGrid *grid_ = nullptr;
    SearchEditor *search_ = nullptr;
    ExButton *filter_ = nullptr;
    QWidget *add_ = nullptr;
};
