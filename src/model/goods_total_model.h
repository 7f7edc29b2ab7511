#pragma once

#include "entity/report/goods_pur_history_entity.h"
#include "entity/report/goods_pur_info_entity.h"
#include "entity/report/goods_pur_list_entity.h"
#include "entity/report/goods_sale_history_entity.h"
#include "entity/report/goods_sale_info_entity.h"
#include "entity/report/goods_sale_list_entity.h"
#include "model/report_page.h"

#include <QDateTime>
#include <QList>
#include <QString>
#include <nlohmann/json.hpp>
#include <optional>
#include <qcoro/qcorotask.h>

class QueryParams;

// The filter of the goods totals lists. The bounds go out as typed; the
// partner, warehouse and staff are the rows picked, sent by their "id".
struct GoodsReportDrawerData {
    QString minQty;
    QString maxQty;
    QString minTotal;
    QString maxTotal;
    QList<int> attrList;
    std::optional<QDateTime> startTime;
    std::optional<QDateTime> endTime;
    std::optional<nlohmann::ordered_json> tp;
    std::optional<nlohmann::ordered_json> whse;
    std::optional<nlohmann::ordered_json> owner;
};

struct GoodsSortOption {
    QString title;
    QString tips;
    QString key; // sent to the service; "" its default order
};

// The client of the goods purchase and sales totals. Each screen owns one, so
// its filter and sort state live as long as the screen. A failed call shows
// the client's toast and gives none (an empty list for the lines).
class GoodsTotalModel {
public:
    GoodsReportDrawerData drawerData;
    int sortIndex = 0;
    bool ascending = false;
    static const QList<GoodsSortOption> purSortList;
    static const QList<GoodsSortOption> saleSortList;

    // The same option again flips the direction; another one starts descending.
    void chooseSort(int index);

    QCoro::Task<std::optional<GoodsSaleListData>> getGoodsSaleList(int page, int pageSize, QString q = {});
    QCoro::Task<std::optional<GoodsPurListData>> getGoodsPurchaseList(int page, int pageSize, QString q);

    struct InfoArgs {
        int goodsId = 0;
        std::optional<QDateTime> startTime;
        std::optional<QDateTime> endTime;
    };
    QCoro::Task<std::optional<GoodsSaleInfoData>> getGoodsSaleInfo(InfoArgs args);
    QCoro::Task<std::optional<GoodsPurInfoData>> getGoodsPurchaseInfo(InfoArgs args);

    struct HistoryArgs {
        int goodsId = 0;
        int page = 1;
        int pageSize = 50;
        std::optional<QDateTime> startTime;
        std::optional<QDateTime> endTime;
    };
    QCoro::Task<QList<GoodsSaleHistoryData>> getGoodsSaleHistory(HistoryArgs args);
    QCoro::Task<QList<GoodsPurHistoryData>> getGoodsPurchaseHistory(HistoryArgs args);
    // The same pages with the whole result's sums and row count the reply tells.
    QCoro::Task<ReportPage<GoodsSaleHistoryData>> getGoodsSaleHistoryPage(HistoryArgs args);
    QCoro::Task<ReportPage<GoodsPurHistoryData>> getGoodsPurchaseHistoryPage(HistoryArgs args);

    // The query of a list request of the kind (sales unless `purchase`).
    QueryParams listQuery(bool purchase, int page, int pageSize, const QString &q) const;
};
