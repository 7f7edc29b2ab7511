#pragma once

#include "model/cust_total_model.h"
#include "widgets/grid/form_grid/form_grid_controller.h"

#include <QWidget>
#include <qcoro/qcorotask.h>

class DateScopeCombo;
class FormGrid;
class SearchEditor;

// "客户销售统计": per customer the sale bills, quantity, average price, amount
// and profit over a period, searched by phone or name and narrowed by the
// customer report filter; a double click opens the customer's sales detail.
class CustTotalListForm : public QWidget {
    Q_OBJECT
public:
    explicit CustTotalListForm(QWidget *parent = nullptr);

    static constexpr const char *kLayoutKey = "cust_total_list_form";

    CustTotalModel &model() { return model_; }
    FormGridController *gridController() const { return gridCtrl_; }
    FormGrid *grid() const { return grid_; }
    DateScopeCombo *dateCombo() const { return dates_; }
    SearchEditor *searchEditor() const { return search_; }
    QWidget *filterButton() const { return filterButton_; }

    void reload();

private:
    QCoro::Task<> openFilter();
    QCoro::Task<QList<FormRecord>> loadPage(int page, int pageSize);
    void openRow(const MosraRowPtr &row);
    FormGridColumns buildColumns() const;

    CustTotalModel model_;
    // The period the combo starts with, where "清除筛选" returns.
    std::optional<QDateTime> startOfPeriod_, endOfPeriod_;
    QString searchText_;
    FormGridColumns tabCols_;
    FormGridController *gridCtrl_;
    FormGrid *grid_ = nullptr;
    DateScopeCombo *dates_ = nullptr;
    SearchEditor *search_ = nullptr;
    QWidget *filterButton_ = nullptr;
};
