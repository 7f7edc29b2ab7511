#pragma once

#include "forms/report/report_frame.h"
#include "model/cust_total_model.h"

#include <qcoro/qcorotask.h>

class DateScopeCombo;
class SearchEditor;

// "客户销售统计": per customer the sale bills, quantity, average price, amount
// and profit over a period, searched by phone or name and narrowed by the
// customer report filter; a double click opens the customer's sales detail.
class CustTotalListForm : public ReportFrame {
    Q_OBJECT
public:
    explicit CustTotalListForm(QWidget *parent = nullptr);

    static constexpr const char *kLayoutKey = "cust_total_list_form";

    CustTotalModel &model() { return model_; }
    FormGridController *gridController() const { return controller(); }
    DateScopeCombo *dateCombo() const { return dates_; }
    SearchEditor *searchEditor() const { return search_; }
    QWidget *filterButton() const { return filterButton_; }

private:
    QCoro::Task<> openFilter();
    QCoro::Task<QList<FormRecord>> loadPage(int page, int pageSize);
    void openRow(const MosraRowPtr &row);
    FormGridColumns buildColumns() const;

    CustTotalModel model_;
    // The period the combo starts with, where "清除筛选" returns.
    std::optional<QDateTime> startOfPeriod_, endOfPeriod_;
    QString searchText_;
    DateScopeCombo *dates_ = nullptr;
    SearchEditor *search_ = nullptr;
    QWidget *filterButton_ = nullptr;
};
