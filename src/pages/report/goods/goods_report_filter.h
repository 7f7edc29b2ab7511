#pragma once

#include "entity/base/attr_package_entity.h"
#include "model/goods_total_model.h"
#include "pages/report/report_range_filter.h"

// The filter of the goods totals reports, its tags the attribute values:
// confirm writes the copies into the caller's filter, "清除筛选" empties that
// filter; both close with true, the close icon with nothing.
class GoodsReportFilter : public ReportRangeFilter {
    Q_OBJECT
public:
    explicit GoodsReportFilter(GoodsReportDrawerData *drawerData, QWidget *parent = nullptr);

    static constexpr int kMaxAttrValues = 10;
    static constexpr const char *kTooManyAttrs = "属性筛选项最多选择10个";

    QList<int> &attrIds = tagIds;
    QList<AttrPackageData> packages;

    void confirm() override;
    void clearFilter() override;
    void tapAttr(int valueId) { tapTag(valueId); }

protected:
    QCoro::Task<QList<ReportFilterTags>> loadTags() override;

private:
    GoodsReportDrawerData *drawerData_;
};
