#pragma once

#include "entity/base/label_group_entity.h"
#include "model/cust_total_model.h"
#include "pages/report/report_range_filter.h"

// The filter of the customer sales report, its tags the customer labels:
// confirm writes the copies into the report's filter; "清除筛选" empties it and
// puts back the report's starting period (none when it has none). Both close
// with true, the close icon with nothing.
class CustReportFilter : public ReportRangeFilter {
    Q_OBJECT
public:
    struct Period {
        std::optional<QDateTime> start, end;
    };
    explicit CustReportFilter(CustReportDrawerData *drawerData, Period clearedPeriod = {}, QWidget *parent = nullptr);

    static constexpr int kMaxLabels = 10;
    static constexpr const char *kTooManyLabels = "标签筛选项最多选择10个";

    QList<int> &labelIds = tagIds;
    QList<LabelGroupData> labelGroups;

    void confirm() override;
    void clearFilter() override;

protected:
    QCoro::Task<QList<ReportFilterTags>> loadTags() override;

private:
    CustReportDrawerData *drawerData_;
    Period clearedPeriod_;
};
