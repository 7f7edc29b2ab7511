/*
 * Works on copies of a caller's goods report filter: the constructor fills the inherited fields
 * from it, confirm writes them back, and clearing replaces it with a default one. loadTags turns
 * the attribute packages into the tag groups to choose from. The filter is held by pointer, so it
 * must outlive this widget.
 */
#include "pages/report/goods/goods_report_filter.h"

#include "model/attr_model.h"
#include "widgets/dialog/modal_route.h"
#include "widgets/editor/text_editor.h"

#include <QPointer>

GoodsReportFilter::GoodsReportFilter(GoodsReportDrawerData *drawerData, QWidget *parent)
    : ReportRangeFilter(kMaxAttrValues, QString::fromUtf8(kTooManyAttrs), parent), drawerData_(drawerData) {
    setObjectName(QStringLiteral("GoodsReportFilter"));
    const GoodsReportDrawerData &d = *drawerData_;
    minQty->setText(d.minQty);
    maxQty->setText(d.maxQty);
    minTotal->setText(d.minTotal);
    maxTotal->setText(d.maxTotal);
    attrIds = d.attrList;
    startTime = d.startTime;
    endTime = d.endTime;
    tp = d.tp;
    whse = d.whse;
    owner = d.owner;
    // Comes after the fields are filled, so it starts from the caller's values.
    start();
}

QCoro::Task<QList<ReportFilterTags>> GoodsReportFilter::loadTags() {
    QPointer<GoodsReportFilter> self(this);
    auto loading = AttrModel::getAttrPackage();
    QList<AttrPackageData> loaded = co_await loading;
    QList<ReportFilterTags> groups;
    // The widget may be closed during the wait; its members are touched only while it exists.
    if (!self)
        co_return groups;
    packages = std::move(loaded);
    for (const AttrPackageData &pkg : packages) {
        ReportFilterTags g{pkg.typeName.value_or(QString()), {}};
        // A value without an id gets tag id 0.
        for (const AttrPackageDataAttrList &v : pkg.attrList)
            g.tags.append({v.id.value_or(0), v.name.value_or(QString())});
        groups << g;
    }
    co_return groups;
}

void GoodsReportFilter::confirm() {
    GoodsReportDrawerData &d = *drawerData_;
    d.minQty = minQty->text();
    d.maxQty = maxQty->text();
    d.minTotal = minTotal->text();
    d.maxTotal = maxTotal->text();
    d.attrList = attrIds;
    d.startTime = startTime;
    d.endTime = endTime;
    d.tp = tp;
    d.whse = whse;
    d.owner = owner;
    ModalRoute::closeOwn(this, true);
}

void GoodsReportFilter::clearFilter() {
    *drawerData_ = GoodsReportDrawerData{};
    ModalRoute::closeOwn(this, true);
}
