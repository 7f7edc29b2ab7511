/*
 * Turns the arguments of the two report totals into query parameters and fetches the matching page
 * of rows. The query builders write paging, period and switches, then call shared helpers that add
 * grouping and filter, leaving out whatever is switched off or set to "any". The page coroutines
 * hand the query to fetchReportPage, and the list coroutines run the page ones and keep just the
 * rows. No state is held between calls.
 */
#include "model/report_model.h"

#include "json/compact_json.h"
#include "json/json_convert.h"
#include "network/dio_utils.h"

namespace report_model {
namespace {

// A switch that is on goes out as true; one that is off leaves its key out, so false is never
// written.
void putReportGrouping(QueryParams &q, const ReportGrouping &g) {
    const std::pair<const char *, bool> keys[] = {{"grp_shop", g.grpShop}, {"grp_date", g.grpDate},
                                                  {"grp_tp", g.grpTp},     {"grp_whse", g.grpWhse},
                                                  {"grp_goods", g.grpGoods}, {"grp_owner", g.grpOwner}};
    for (const auto &[key, on] : keys)
        if (on)
            q.set(QLatin1String(key), true);
}

template <class Record>
void putReportId(QueryParams &q, const char *key, const std::optional<Record> &r) {
    // Both the record and its id may be absent, and either gap leaves the key out of the query.
    if (r && r->id)
        q.set(QLatin1String(key), *r->id);
}

void putReportFilter(QueryParams &q, const BillTotalDrawerData &f) {
    if (const auto id = f.goodsId())
        q.set(QStringLiteral("goods_id"), *id);
    putReportId(q, "tp_id", f.tp);
    putReportId(q, "whse_id", f.whse);
    putReportId(q, "shop_id", f.shop);
    putReportId(q, "owner_id", f.owner);
    // The codes count up from 0 and the last one means "any", so only smaller ones are sent:
    // status 0 goes out as a real choice, while 3 (kAnyStatus) adds no key. Another button in a
    // row means raising its constant too.
    if (f.status < BillTotalDrawerData::kAnyStatus)
        q.set(QStringLiteral("status"), f.status);
    if (f.settle < BillTotalDrawerData::kAnySettle)
        q.set(QStringLiteral("settle"), f.settle);
    if (f.source < BillTotalDrawerData::kAnySource)
        q.set(QStringLiteral("source"), f.source);
    // The chosen attributes travel as one JSON text in a single parameter; an empty object adds
    // none.
    if (f.attrDict.is_object() && !f.attrDict.empty())
        q.set(QStringLiteral("attr_dict"), QString::fromStdString(kelvo::compactJson(f.attrDict)));
    // Ids 3 and 5 become "3,5"; an empty list adds no key.
    if (!f.typeIdList.isEmpty()) {
        QStringList ids;
        for (int id : f.typeIdList)
            ids << QString::number(id);
        q.set(QStringLiteral("type_id_list"), ids.join(u','));
    }
}

} // namespace
} // namespace report_model

using namespace report_model;

// The picked goods is free-form JSON, so its shape is checked before the id is read; a row without
// an "id" counts as no goods chosen.
std::optional<int> BillTotalDrawerData::goodsId() const {
    if (!goods || !goods->is_object() || !goods->contains("id"))
        return std::nullopt;
    return JsonConvert::convert<int>((*goods)["id"]);
}

// Assigning a fresh value restores the struct's own defaults, so a field added there is reset too.
void BillTotalDrawerData::clear() { *this = BillTotalDrawerData(); }

// type_id is sent even at its default of 0, unlike the optional filter keys.
QueryParams ReportModel::billTotalQuery(const BillTotalArgs &a) {
    QueryParams q{{QStringLiteral("page"), a.page},
                  {QStringLiteral("page_size"), a.pageSize},
                  {QStringLiteral("type_id"), a.typeId},
                  {QStringLiteral("start_time"), a.startTime},
                  {QStringLiteral("end_time"), a.endTime}};
    putReportGrouping(q, a.grouping);
    putReportFilter(q, a.filter);
    return q;
}

QueryParams ReportModel::overallTotalQuery(const OverallTotalArgs &a) {
    QueryParams q{{QStringLiteral("page"), a.page},
                  {QStringLiteral("page_size"), a.pageSize},
                  {QStringLiteral("start_time"), a.startTime},
                  {QStringLiteral("end_time"), a.endTime}};
    putReportGrouping(q, a.grouping);
    if (a.grpClass)
        q.set(QStringLiteral("grp_class"), true);
    // Tested for presence, not value: an id of 0 would still be sent.
    if (a.grpAttrTypeId)
        q.set(QStringLiteral("grp_attr_type_id"), *a.grpAttrTypeId);
    const std::pair<const char *, bool> shows[] = {{"show_adjust", a.showAdjust},   {"show_cash", a.showCash},
                                                   {"show_package", a.showPackage}, {"show_pur", a.showPur},
                                                   {"show_sale", a.showSale},       {"show_trans", a.showTrans}};
    for (const auto &[key, on] : shows)
        if (on)
            q.set(QLatin1String(key), true);
    putReportFilter(q, a.filter);
    return q;
}

QCoro::Task<ReportPage<ReportBillTotalData>> ReportModel::billTotalPage(BillTotalArgs args) {
    auto query = billTotalQuery(args);
    auto loading = fetchReportPage<ReportBillTotalEntity>(QStringLiteral("report/center/bill"), std::move(query));
    co_return co_await loading;
}

QCoro::Task<ReportPage<ReportOverallTotalData>> ReportModel::overallTotalPage(OverallTotalArgs args) {
    auto query = overallTotalQuery(args);
    auto loading = fetchReportPage<ReportOverallTotalEntity>(QStringLiteral("report/center/overall"), std::move(query));
    co_return co_await loading;
}

QCoro::Task<QList<ReportBillTotalData>> ReportModel::billTotal(BillTotalArgs args) {
    auto loading = billTotalPage(std::move(args));
    co_return (co_await loading).rows;
}

QCoro::Task<QList<ReportOverallTotalData>> ReportModel::overallTotal(OverallTotalArgs args) {
    auto loading = overallTotalPage(std::move(args));
    co_return (co_await loading).rows;
}
