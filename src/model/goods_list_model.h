#pragma once

#include "entity/base/goods_info_entity.h"
#include "entity/base/goods_list_entity.h"
#include "entity/bill/bill_goods_attr_entity.h"
#include "network/query_params.h"
#include "util/life_token.h"
#include "util/linked_map.h"

#include <QDate>
#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>
#include <optional>
#include <qcoro/qcorotask.h>

// The values of the goods list's filter drawer, as typed.
struct GoodsListDrawerData {
    // Price level id → {"min": text, "max": text}.
    LinkedMap<QString, LinkedMap<QString, QString>> levelPriceRanges;
    QString stockFrom;
    QString stockTo;
    int statusChoice = 2; // 2: any
    // Attribute type id → the chosen value ids.
    LinkedMap<QString, QList<std::optional<int>>> attrChoices;
    std::optional<QDate> createdFrom;
    std::optional<QDate> createdTo;
    int shelvesChoice = 2; // 2: any
};

struct LoadPageArgs {
    bool getPrice = false;
    bool showClass = false;
};

struct SetSelectArgs {
    std::optional<qsizetype> index; // none: the select-all box
    std::optional<bool> select;     // none: the opposite of now
};

struct BatchShelvesArgs {
    std::optional<QString> levelIdList;
    std::optional<double> moq;
};

// The model of one paged goods list: its query, sort, filters, the rows the
// owner loaded and their selection, with a select-all mode that stands for every
// goods matching the query on the service. Failed calls give their defaults
// after the client's toast.
class GoodsListModel {
public:
    QueryParams listQuery; // of the last page load
    int filterClassId = 0;
    bool allSelected = false;
    int selectedCount = 0;
    QString searchWord;
    bool sortAscending = false;
    GoodsListDrawerData filterValues;
    static inline const QStringList sortTitles{QStringLiteral("创建时间"), QStringLiteral("库存"), QStringLiteral("价格"),
                                               QStringLiteral("名称"), QStringLiteral("货号")};
    static inline const QStringList sortFields{QStringLiteral("create_time"), QStringLiteral("stock_qty"),
                                               QStringLiteral("def_price"), QStringLiteral("name"),
                                               QStringLiteral("code")};
    int sortPosition = 0;
    // The rows the owner loaded, in load order; their "selected" flags are the selection.
    QList<GoodsListData> loadedGoods;

    // A grid row of a goods: its record's keys plus "lvl_" + level id per price
    // level of the firm holding that level's price (0 without one); a record
    // that came without prices gets no level keys.
    static nlohmann::ordered_json gridRow(const GoodsListData &goods);
    // Appends a loaded page and gives its grid rows.
    QList<nlohmann::ordered_json> appendLoaded(const QList<GoodsListData> &page);

    // The position of a goods in `loadedGoods`; none when it is not loaded.
    std::optional<qsizetype> positionOf(int goodsId) const;

    QCoro::Task<QList<GoodsListData>> loadPageData(int page, int pageSize, LoadPageArgs args = {});
    // Adds the sort, search, class and filter keys to `map` and returns it.
    QueryParams &buildQueryParams(QueryParams &map) const;
    QCoro::Task<> setSelect(SetSelectArgs args = {});
    void clearSelect();
    QCoro::Task<QList<int>> getSelectGoodsId();
    void setSortType(int position);
    // 0 when the call failed.
    QCoro::Task<int> getGoodsCount();
    QCoro::Task<bool> batchEditShelves(bool state, BatchShelvesArgs args = {});

    static QCoro::Task<bool> deleteGoods(QList<int> ids);
    static QCoro::Task<std::optional<GoodsInfoData>> getGoodsInfo(int id);
    static QCoro::Task<std::optional<int>> getGoodsIdFromBarcode(QString barcode);
    static QCoro::Task<std::optional<int>> getCodeNameGoods(std::optional<QString> code, std::optional<QString> name);
    // The goods among `ids` that the signed-in user may use.
    static QCoro::Task<QList<int>> getPowerGoodsIdList(QList<int> ids);
    // `ids`: goods ids joined with ",".
    static QCoro::Task<QList<BillGoodsAttrData>> getGoodsAttr(QString ids);

private:
    // None when the call failed.
    QCoro::Task<std::optional<int>> countOrNone_();
    int markedCount_() const;

    mutable QHash<int, qsizetype> positions_;
    LifeToken life_; // a list form closed while its page loads: the reply writes nowhere
};
