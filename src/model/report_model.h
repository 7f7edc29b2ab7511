#pragma once

#include "entity/base/owner_entity.h"
#include "entity/base/shop_list_entity.h"
#include "entity/base/tp_entity.h"
#include "entity/base/whse_entity.h"
#include "entity/report/report_bill_total_entity.h"
#include "entity/report/report_overall_total_entity.h"
#include "model/report_page.h"
#include "network/query_params.h"

#include <QDateTime>
#include <QList>
#include <nlohmann/json.hpp>
#include <optional>
#include <qcoro/qcorotask.h>

// The filter of the bill totals and the overall totals. Its codes are the
// positions of the filter page's buttons; the last of each row means "any".
struct BillTotalDrawerData {
    static constexpr int kAnyStatus = 3;
    static constexpr int kAnySettle = 2;
    static constexpr int kAnySource = 2;

    int status = kAnyStatus; // 0 草稿, 1 已下单, 2 已发货
    int settle = kAnySettle; // 0 未结算, 1 已结算
    int source = kAnySource; // 0 线下, 1 微商
    std::optional<nlohmann::ordered_json> goods; // the goods picker's row, with "id" and "name"
    std::optional<TpData> tp;
    std::optional<WhseData> whse;
    std::optional<ShopListData> shop;
    std::optional<OwnerData> owner;
    QList<int> typeIdList; // empty: every type
    // Attribute type id (as text) → chosen value ids, in the packages' order.
    nlohmann::ordered_json attrDict = nlohmann::ordered_json::object();

    std::optional<int> goodsId() const;
    void clear();
};

// The grouping switches both totals take.
struct ReportGrouping {
    bool grpShop = false;
    bool grpDate = false;
    bool grpTp = false;
    bool grpWhse = false;
    bool grpGoods = false;
    bool grpOwner = false;
};

struct BillTotalArgs {
    int page = 1;
    int pageSize = 50;
    int typeId = 0;
    QDateTime startTime;
    QDateTime endTime;
    ReportGrouping grouping;
    BillTotalDrawerData filter;
};

struct OverallTotalArgs {
    int page = 1;
    int pageSize = 50;
    QDateTime startTime;
    QDateTime endTime;
    ReportGrouping grouping;
    bool grpClass = false;
    std::optional<int> grpAttrTypeId;
    bool showAdjust = false;
    bool showCash = false;
    bool showPackage = false;
    bool showPur = false;
    bool showSale = false;
    bool showTrans = false;
    BillTotalDrawerData filter;
};

// The report centre's two totals; no state of its own.
class ReportModel {
public:
    ReportModel() = delete;

    // The rows in the server's order; empty after a failure (its toast says why).
    static QCoro::Task<QList<ReportBillTotalData>> billTotal(BillTotalArgs args);
    static QCoro::Task<QList<ReportOverallTotalData>> overallTotal(OverallTotalArgs args);
    // The same page with the sums of every group's figures and the number of groups.
    static QCoro::Task<ReportPage<ReportBillTotalData>> billTotalPage(BillTotalArgs args);
    static QCoro::Task<ReportPage<ReportOverallTotalData>> overallTotalPage(OverallTotalArgs args);

    static QueryParams billTotalQuery(const BillTotalArgs &args);
    static QueryParams overallTotalQuery(const OverallTotalArgs &args);
};
