/*
 * Loads the goods list page by page, tracks which rows are selected and runs bulk actions on them.
 * loadPageData turns sort, search and filters into listQuery and returns the rows; appendLoaded
 * adds a page to loadedGoods and gives its grid rows. The count, the id list and the bulk shelf
 * edit reuse listQuery, so "all" means the query last loaded, not filters changed since. Selection
 * is either the allSelected flag, which also covers goods not loaded yet, or the marks on the
 * loaded rows. The lookups by id, barcode or code are independent of this state.
 */
#include "model/goods_list_model.h"
#include "clock/clock.h"

#include "entity/base/id_entity.h"
#include "entity/base/id_list_entity.h"
#include "json/compact_json.h"
#include "model/request_entity.h"
#include "network/dio_utils.h"
#include "util/firm.h"
#include "util/ui_service.h"

#include <algorithm>

namespace {

using Map = nlohmann::ordered_json;

// The fixed pattern keeps the text the same in every locale, as the date filters and the shelf day
// need.
QString goodsDay(const QDate &day) { return day.toString(QStringLiteral("yyyy-MM-dd")); }

// Ids 3 and 7 give "3,7"; an empty list gives an empty string.
QString joinIds(const QList<int> &ids) {
    QStringList parts;
    for (int id : ids)
        parts.append(QString::number(id));
    return parts.join(QLatin1Char(','));
}

// A GET whose reply names one goods id; none when it names none.
QCoro::Task<std::optional<int>> goodsIdOf(QString url, QueryParams query) {
    auto finding = requestId(Method::GET, std::move(url), std::nullopt, std::move(query));
    co_return co_await finding;
}

} // namespace

nlohmann::ordered_json GoodsListModel::gridRow(const GoodsListData &goods) {
    nlohmann::ordered_json row = goods.toJson();
    // A goods without a price gets no level columns at all. Otherwise each of the firm's levels
    // gets one, 0 where the goods has no price for it: with levels 1 and 3 and only level 1 priced
    // at 12.5, the row holds lvl_1 = 12.5 and lvl_3 = 0.
    if (!goods.price)
        return row;
    for (const PriceLevelData &level : Firm::priceLevelList)
        row["lvl_" + std::to_string(level.id.get())] = goods.levelPrice(level.id.get()).value_or(0);
    return row;
}

// Returns the grid rows of the new page alone, in the order in which the goods were added to
// loadedGoods. The position index is not updated here; positionOf catches up by itself when it
// misses.
QList<nlohmann::ordered_json> GoodsListModel::appendLoaded(const QList<GoodsListData> &page) {
    QList<nlohmann::ordered_json> rows;
    rows.reserve(page.size());
    loadedGoods.reserve(loadedGoods.size() + page.size());
    for (const GoodsListData &g : page) {
        loadedGoods.append(g);
        rows.append(gridRow(g));
    }
    return rows;
}

std::optional<qsizetype> GoodsListModel::positionOf(int goodsId) const {
    // A remembered position counts only if that row still holds the same id. If goods 7 was at 5
    // and a row above it was removed, position 5 is past the end or holds another id, and the
    // index is rebuilt.
    const auto valid = [&](qsizetype at) { return at < loadedGoods.size() && loadedGoods[at].id.get() == goodsId; };
    if (const auto it = positions_.constFind(goodsId); it != positions_.constEnd() && valid(*it))
        return *it;
    // The owner changed the rows: the index is read again from them.
    positions_.clear();
    // The whole list is read, so looking up an id that is not loaded costs a full pass each time.
    // If an id occurs twice, the later row wins.
    for (qsizetype i = 0; i < loadedGoods.size(); ++i)
        positions_.insert(loadedGoods[i].id.get(), i);
    if (const auto it = positions_.constFind(goodsId); it != positions_.constEnd())
        return *it;
    return std::nullopt;
}

// Adds sort, search and filters to the given map and returns that same map. A filter left at its
// neutral value adds no key, so the service sees only what the user narrowed.
QueryParams &GoodsListModel::buildQueryParams(QueryParams &map) const {
    // The direction is the key and the field is the value, so just one of "asc" and "desc" is set.
    map.set(sortAscending ? QStringLiteral("asc") : QStringLiteral("desc"), sortFields.value(sortPosition));
    if (!searchWord.isEmpty())
        map.set(QStringLiteral("q"), searchWord);
    if (filterClassId > 0)
        map.set(QStringLiteral("class_id"), filterClassId);
    const GoodsListDrawerData &f = filterValues;
    if (!f.levelPriceRanges.isEmpty()) {
        // The nested ranges travel as one query value, so they are packed into JSON text: level,
        // then bound name, then the typed text.
        Map ranges = Map::object();
        for (const auto &[level, bounds] : f.levelPriceRanges) {
            Map b = Map::object();
            for (const auto &[key, text] : bounds)
                b[key.toStdString()] = text.toStdString();
            ranges[level.toStdString()] = std::move(b);
        }
        map.set(QStringLiteral("price_list"), QString::fromStdString(kelvo::compactJson(ranges)));
    }
    if (!f.stockFrom.isEmpty())
        map.set(QStringLiteral("min_stock"), f.stockFrom);
    if (!f.stockTo.isEmpty())
        map.set(QStringLiteral("max_stock"), f.stockTo);
    // Choices below 2 are sent as they are; 2 and above mean no filter. The shelves choice follows
    // the same rule.
    if (f.statusChoice < 2)
        map.set(QStringLiteral("status"), f.statusChoice);
    if (f.shelvesChoice < 2)
        map.set(QStringLiteral("on_shelves"), f.shelvesChoice);
    if (!f.attrChoices.isEmpty()) {
        Map attrs = Map::object();
        for (const auto &[type, ids] : f.attrChoices) {
            Map list = Map::array();
            // A choice without an id becomes JSON null and keeps its place in the list: type "5"
            // with id 8 and an empty choice gives {"5":[8,null]}.
            for (const auto &id : ids)
                list.push_back(id ? Map(*id) : Map());
            attrs[type.toStdString()] = std::move(list);
        }
        map.set(QStringLiteral("attr_dict"), QString::fromStdString(kelvo::compactJson(attrs)));
    }
    if (f.createdFrom)
        map.set(QStringLiteral("min_date"), goodsDay(*f.createdFrom));
    if (f.createdTo)
        map.set(QStringLiteral("max_date"), goodsDay(*f.createdTo));
    return map;
}

QCoro::Task<QList<GoodsListData>> GoodsListModel::loadPageData(int page, int pageSize, LoadPageArgs args) {
    // The query is kept in the member before the request goes out, and is replaced even if that
    // request then fails. Later select-all actions send this copy, page numbers included.
    listQuery = QueryParams{{QStringLiteral("page"), page},
                            {QStringLiteral("page_size"), pageSize},
                            {QStringLiteral("whse_id"), Firm::config ? Firm::config->defaultWhseId.get() : 0}};
    if (args.getPrice)
        listQuery.set(QStringLiteral("get_price"), true);
    if (args.showClass)
        listQuery.set(QStringLiteral("show_class"), true);
    buildQueryParams(listQuery);
    QList<GoodsListData> rows;
    RequestArgs<GoodsListEntity> request{
        .url = QStringLiteral("base/goods/list"),
        .getParam = listQuery,
        .onSuccess = [&rows](std::optional<GoodsListEntity> reply, int) {
            if (reply)
                rows = std::move(reply->data);
        },
    };
    // Taken before the wait, because the model may be destroyed while the request runs. After that
    // only the local rows may be touched, which is why the check comes before allSelected is read.
    const auto alive = life_.watch();
    co_await DioUtils::instance().requestNetwork<GoodsListEntity>(std::move(request));
    if (alive.expired())
        co_return rows;
    // Under select-all, pages loaded later arrive already marked, so the rows match the flag.
    if (allSelected)
        for (auto &row : rows)
            row.selected = true;
    co_return rows;
}

// Counts marks on loaded rows only; under select-all the number comes from the service instead.
int GoodsListModel::markedCount_() const {
    return int(std::count_if(loadedGoods.cbegin(), loadedGoods.cend(), [](const GoodsListData &g) { return g.selected; }));
}

// Without an index the call switches select-all, with one it switches a single row; a missing
// select value flips the present state. The rows are marked before the count is awaited, so the
// marks show at once and selectedCount follows.
QCoro::Task<> GoodsListModel::setSelect(SetSelectArgs args) {
    if (!args.index) {
        allSelected = args.select.value_or(!allSelected);
        for (auto &row : loadedGoods)
            row.selected = allSelected;
        // Deselecting needs no count from the service: nothing is selected any more.
        if (!allSelected) {
            selectedCount = 0;
            co_return;
        }
        const auto alive = life_.watch();
        // The loaded rows may be just some of the matching goods, so the number has to come from
        // the service.
        auto counting = countOrNone_();
        const auto count = co_await counting;
        if (alive.expired())
            co_return;
        if (!count) {
            // Without the count a bulk edit would apply to every goods under
            // "0 selected": select-all stays off.
            clearSelect();
            co_return;
        }
        selectedCount = *count;
        co_return;
    }
    // Switching one row ends select-all, and only loaded rows stay selected. With 120 matching
    // goods, 50 of them loaded and all selected, unmarking one leaves 49, not 119. An index out of
    // range marks nothing but still ends select-all and recounts.
    allSelected = false;
    if (*args.index >= 0 && *args.index < loadedGoods.size()) {
        GoodsListData &row = loadedGoods[*args.index];
        row.selected = args.select.value_or(!row.selected);
    }
    selectedCount = markedCount_();
}

// Flag, count and row marks are reset together, because getSelectGoodsId reads the flag first and
// falls back to the marks.
void GoodsListModel::clearSelect() {
    allSelected = false;
    selectedCount = 0;
    for (auto &row : loadedGoods)
        row.selected = false;
}

// Without select-all the marked rows answer directly and no request is made. Under select-all the
// service lists the ids for listQuery, since goods not loaded have no row here; a failed call
// gives an empty list.
QCoro::Task<QList<int>> GoodsListModel::getSelectGoodsId() {
    QList<int> ids;
    if (!allSelected) {
        for (const auto &row : loadedGoods)
            if (row.selected)
                ids.append(row.id.get());
        co_return ids;
    }
    RequestArgs<IdListEntity> args{
        .url = QStringLiteral("base/goods/all_id_list"),
        .getParam = listQuery,
        .onSuccess = [&ids](std::optional<IdListEntity> reply, int) {
            if (reply && reply->data)
                ids = std::move(*reply->data);
        },
    };
    co_await DioUtils::instance().requestNetwork<IdListEntity>(std::move(args));
    co_return ids;
}

void GoodsListModel::setSortType(int position) {
    // The direction is worked out before the position is overwritten, as it depends on the old
    // one. Choosing the current column flips it, and a new column starts descending: from column 2
    // descending, 2 gives ascending, then 4 gives descending. The loaded rows keep their order
    // until the list is loaded again.
    sortAscending = position == sortPosition ? !sortAscending : false;
    sortPosition = position;
}

// Gives none for a failed call or an unexpected reply, so setSelect can tell an unknown count from
// a real 0.
QCoro::Task<std::optional<int>> GoodsListModel::countOrNone_() {
    std::optional<int> count;
    RequestArgs<> args{
        .url = QStringLiteral("base/goods/count"),
        .getParam = listQuery,
        .onSuccess = [&count](std::optional<Map> reply, int) {
            if (!reply || !reply->contains("data"))
                return;
            const Map &data = (*reply)["data"];
            // Each test guards the next: the key must exist before the read-only lookup, and the
            // value must be an integer before it is converted.
            if (data.is_object() && data.contains("count") && data["count"].is_number_integer())
                count = data["count"].get<int>();
        },
    };
    co_await DioUtils::instance().requestNetwork<>(std::move(args));
    co_return count;
}

QCoro::Task<int> GoodsListModel::getGoodsCount() {
    auto counting = countOrNone_();
    // Here a failed count reads as 0; use countOrNone_ where the difference matters.
    co_return (co_await counting).value_or(0);
}

QCoro::Task<bool> GoodsListModel::batchEditShelves(bool state, BatchShelvesArgs args) {
    Map ids = Map::array();
    // The list names the marked loaded rows even under select-all. In that case edit_all and the
    // query sent along describe the goods beyond them.
    for (const auto &row : loadedGoods)
        if (row.selected)
            ids.push_back(row.id.get());
    Map body = Map::object();
    body["edit_all"] = allSelected;
    body["id_list"] = std::move(ids);
    body["dst_shelves"] = state;
    // Optional settings are left out of the body when not given, so the request does not name a
    // value for them.
    if (args.moq)
        body["dst_moq"] = *args.moq;
    if (args.levelIdList)
        body["shelves_tp"] = args.levelIdList->toStdString();
    bool accepted = false;
    RequestArgs<> request{
        .method = Method::POST,
        .url = QStringLiteral("base/goods/batch_edit_mall"),
        .postParam = std::move(body),
        .getParam = listQuery,
        .limitTimeOut = false,
        .onSuccess = [&accepted](std::optional<Map>, int) { accepted = true; },
    };
    co_await DioUtils::instance().requestNetwork<>(std::move(request));
    // A refused edit leaves the loaded rows as they were.
    if (!accepted)
        co_return false;
    const QString today = goodsDay(Clock::today());
    for (auto &row : loadedGoods) {
        if (!row.selected)
            continue;
        row.onShelves = state;
        if (args.moq)
            row.moq = *args.moq;
        row.shelvesTime = today;
    }
    co_return true;
}

// Tells whether the service accepted the delete. loadedGoods is not changed here, so removing the
// rows is up to the caller.
QCoro::Task<bool> GoodsListModel::deleteGoods(QList<int> ids) {
    UiService::showLoading(QStringLiteral("正在批量删除商品，请稍后"));
    Map list = Map::array();
    for (int id : ids)
        list.push_back(id);
    bool accepted = false;
    RequestArgs<> args{
        .method = Method::DELETE,
        .url = QStringLiteral("base/goods/list"),
        .postParam = Map{{"id_list", std::move(list)}},
        .onSuccess = [&accepted](std::optional<Map>, int) { accepted = true; },
    };
    co_await DioUtils::instance().requestNetwork<>(std::move(args));
    // The failure's toast has taken the box's place already.
    UiService::closeLoading();
    co_return accepted;
}

QCoro::Task<std::optional<GoodsInfoData>> GoodsListModel::getGoodsInfo(int id) {
    std::optional<GoodsInfoData> goods;
    RequestArgs<GoodsInfoEntity> args{
        .url = QStringLiteral("base/goods/info"),
        .getParam = QueryParams{{QStringLiteral("id"), id}},
        .onSuccess = [&goods](std::optional<GoodsInfoEntity> reply, int) {
            // The reply holds a list, of which the first entry is taken; an empty list gives none,
            // just as a failed call does.
            if (reply && reply->data && !reply->data->isEmpty())
                goods = reply->data->first();
        },
    };
    co_await DioUtils::instance().requestNetwork<GoodsInfoEntity>(std::move(args));
    co_return goods;
}

QCoro::Task<std::optional<int>> GoodsListModel::getGoodsIdFromBarcode(QString barcode) {
    // Both switches read as off while no firm settings are loaded.
    const bool openSn = Firm::config && Firm::config->openSn.get();
    const bool openBatch = Firm::config && Firm::config->openBatch.get();
    auto finding = goodsIdOf(QStringLiteral("base/goods/barcode"), QueryParams{{QStringLiteral("barcode"), barcode},
                                                                               {QStringLiteral("open_sn"), openSn},
                                                                               {QStringLiteral("open_batch"), openBatch}});
    co_return co_await finding;
}

QCoro::Task<std::optional<int>> GoodsListModel::getCodeNameGoods(std::optional<QString> code,
                                                                  std::optional<QString> name) {
    // Both keys are sent in every case, a missing code or name as empty text.
    auto finding = goodsIdOf(QStringLiteral("base/goods/code_name"),
                             QueryParams{{QStringLiteral("code"), code.value_or(QString())},
                                         {QStringLiteral("name"), name.value_or(QString())}});
    co_return co_await finding;
}

QCoro::Task<QList<int>> GoodsListModel::getPowerGoodsIdList(QList<int> ids) {
    QList<int> allowed;
    // With nothing to ask about, no request is sent. Otherwise a failed call also gives an empty
    // list, which reads as no goods allowed.
    if (ids.isEmpty())
        co_return allowed;
    RequestArgs<IdListEntity> args{
        .url = QStringLiteral("base/goods/power"),
        .getParam = QueryParams{{QStringLiteral("id_list"), joinIds(ids)}},
        .onSuccess = [&allowed](std::optional<IdListEntity> reply, int) {
            if (reply && reply->data)
                allowed = std::move(*reply->data);
        },
    };
    co_await DioUtils::instance().requestNetwork<IdListEntity>(std::move(args));
    co_return allowed;
}

// The ids arrive as ready-made text and travel in the query, although the method is POST. A reply
// without data gives an empty list.
QCoro::Task<QList<BillGoodsAttrData>> GoodsListModel::getGoodsAttr(QString ids) {
    QList<BillGoodsAttrData> attrs;
    RequestArgs<BillGoodsAttrEntity> args{
        .method = Method::POST,
        .url = QStringLiteral("bill/goods/attr"),
        .getParam = QueryParams{{QStringLiteral("goods_id_list"), ids}},
        .onSuccess = [&attrs](std::optional<BillGoodsAttrEntity> reply, int) {
            if (reply && reply->data)
                attrs = std::move(*reply->data);
        },
    };
    co_await DioUtils::instance().requestNetwork<BillGoodsAttrEntity>(std::move(args));
    co_return attrs;
}
