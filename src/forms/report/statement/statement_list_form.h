#pragma once

#include "forms/report/report_frame.h"
#include "model/statement_list_model.h"

#include <QWidget>
#include <qcoro/qcorotask.h>

class SearchEditor;

// 客户对账 / 供应商对账: the partners of one kind with their debts and trade; a
// double-click opens the partner's statement as a tab.
class StatementListForm : public ReportFrame {
    Q_OBJECT
public:
    explicit StatementListForm(int tpType, QWidget *parent = nullptr);

    StatementListModel model;
    QString searchStr;

    int tpType() const { return tpType_; }
    FormGridController *gridController() const { return controller(); }
    SearchEditor *search() const { return search_; }
    QWidget *filterButton() const { return filter_; }

    // "客户" for customers, "供应商" otherwise.
    static QString kindWord(int tpType);
    static FormGridColumns buildColumns(int tpType);

private:
    QCoro::Task<QList<FormRecord>> loadPage(int page, int pageSize);
    QCoro::Task<> openFilter();
    void openRow(const MosraRowPtr &row);

    int tpType_;
    SearchEditor *search_ = nullptr;
    QWidget *filter_ = nullptr;
};
