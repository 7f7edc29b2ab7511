#pragma once

#include "model/statement_list_model.h"
#include "widgets/grid/form_grid/form_grid.h"

#include <QWidget>
#include <qcoro/qcorotask.h>

class SearchEditor;

// 客户对账 / 供应商对账: the partners of one kind with their debts and trade; a
// double-click opens the partner's statement as a tab.
class StatementListForm : public QWidget {
    Q_OBJECT
public:
    explicit StatementListForm(int tpType, QWidget *parent = nullptr);

    StatementListModel model;
    QString searchStr;

    int tpType() const { return tpType_; }
    FormGridController *gridController() const { return gridCtrl_; }
    FormGrid *grid() const { return grid_; }
    SearchEditor *search() const { return search_; }
    QWidget *filterButton() const { return filter_; }

    // "客户" for customers, "供应商" otherwise.
    static QString kindWord(int tpType);
    static FormGridColumns buildColumns(int tpType);

private:
    void reload();
    QCoro::Task<> openFilter();
    void openRow(const MosraRowPtr &row);

    int tpType_;
    FormGridController *gridCtrl_;
    FormGridColumns tabCols_;
    FormGrid *grid_ = nullptr;
    SearchEditor *search_ = nullptr;
    QWidget *filter_ = nullptr;
};
