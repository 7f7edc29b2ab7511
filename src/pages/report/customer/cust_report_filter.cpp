/*
 * Works on copies of the report's filter: the constructor fills the fields from the shared drawer
 * data, and edits stay in the widget until confirm or clearFilter writes through the pointer and
 * closes the route with true. Closing any other way leaves the report's filter as it was. The
 * drawer data is held by a plain pointer and must outlive this widget.
 */
#include "pages/report/customer/cust_report_filter.h"

#include "model/cust_label_model.h"
#include "widgets/dialog/modal_route.h"
#include "widgets/editor/text_editor.h"

#include <QPointer>

CustReportFilter::CustReportFilter(CustReportDrawerData *drawerData, Period clearedPeriod, QWidget *parent)
    : ReportRangeFilter(kMaxLabels, QString::fromUtf8(kTooManyLabels), parent), drawerData_(drawerData),
      clearedPeriod_(std::move(clearedPeriod)) {
    setObjectName(QStringLiteral("CustReportFilter"));
    const CustReportDrawerData &d = *drawerData_;
    minQty->setText(d.minQty);
    maxQty->setText(d.maxQty);
    minTotal->setText(d.minTotal);
    maxTotal->setText(d.maxTotal);
    labelIds = d.labelIds;
    startTime = d.startTime;
    endTime = d.endTime;
    tp = d.tp;
    whse = d.whse;
    owner = d.owner;
    // Comes after the copies, so the saved choices are already in the fields when it runs.
    start();
}

QCoro::Task<QList<ReportFilterTags>> CustReportFilter::loadTags() {
    QPointer<CustReportFilter> self(this);
    auto loading = CustLabelModel::loadLabelGroupList();
    QList<LabelGroupData> loaded = co_await loading;
    QList<ReportFilterTags> groups;
    // The drawer may be closed during the wait; labelGroups then no longer exists and must not be
    // written.
    if (!self)
        co_return groups;
    labelGroups = std::move(loaded);
    for (const LabelGroupData &group : labelGroups) {
        ReportFilterTags g{group.typeName.value_or(QString()), {}};
        for (const LabelGroupDataLabelList &l : group.labelList.value_or(QList<LabelGroupDataLabelList>()))
            g.tags.append({l.id.value_or(0), l.name.value_or(QString())});
        groups << g;
    }
    co_return groups;
}

void CustReportFilter::confirm() {
    CustReportDrawerData &d = *drawerData_;
    d.minQty = minQty->text();
    d.maxQty = maxQty->text();
    d.minTotal = minTotal->text();
    d.maxTotal = maxTotal->text();
    d.labelIds = labelIds;
    d.startTime = startTime;
    d.endTime = endTime;
    d.tp = tp;
    d.whse = whse;
    d.owner = owner;
    ModalRoute::closeOwn(this, true);
}

// The fields on screen are left alone, since the route closes at once.
void CustReportFilter::clearFilter() {
    *drawerData_ = CustReportDrawerData{};
    drawerData_->startTime = clearedPeriod_.start;
    drawerData_->endTime = clearedPeriod_.end;
    ModalRoute::closeOwn(this, true);
}
