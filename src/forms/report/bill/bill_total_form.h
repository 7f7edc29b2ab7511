#pragma once

#include "forms/report/report_frame.h"
#include "model/report_model.h"

#include <QDateTime>
#include <qcoro/qcorotask.h>

class CheckBoxList;
class DateScopeCombo;

// The totals of one bill type over a period, grouped by the ticked dimensions
// and narrowed by the filter; a double click opens the bills behind a row.
class BillTotalForm : public ReportFrame {
    Q_OBJECT
public:
    explicit BillTotalForm(int typeId, QWidget *parent = nullptr);

    int typeId() const { return typeId_; }
    QString heading() const { return title(); }
    // Headed as the menu names the type's totals.
    static QString headingOf(int typeId);
    // "供应商" for the purchase types, "客户" for the others.
    static QString partnerLabel(int typeId);

    FormGridController *gridController() const { return controller(); }
    DateScopeCombo *dateCombo() const { return dates_; }
    CheckBoxList *dimensions() const { return dims_; }
    QWidget *filterButton() const { return filterButton_; }
    BillTotalDrawerData &filter() { return filter_; }
    QDateTime beginTime() const { return begin_; }
    QDateTime endTime() const { return end_; }

    // A period the date box reported: the grid reloads from page 1.
    void onPeriod(const QDateTime &start, const QDateTime &end);
    QCoro::Task<> openFilter();
    void openRow(const MosraRowPtr &row);

    static constexpr const char *kLayoutKey = "bill_total_form";

private:
    QCoro::Task<QList<FormRecord>> loadPage(int page, int pageSize);
    void onDimensions(const QList<int> &ticked);
    FormGridColumns buildColumns() const;

    int typeId_;
    QDateTime begin_;
    QDateTime end_;
    ReportGrouping grouping_{.grpDate = true};
    BillTotalDrawerData filter_;
    DateScopeCombo *dates_ = nullptr;
    CheckBoxList *dims_ = nullptr;
    QWidget *filterButton_ = nullptr;
};
