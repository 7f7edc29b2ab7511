/*
 * Finds, builds, stores and removes a bill's goods lines and fetches the goods records behind
 * them. A new line runs from loadGoodsInfo through buildCartGoods to addCartGoods; an existing one
 * at most has its lists refreshed. goodsInfoList holds the fetched records, found again by goods
 * id, until deleteCartGoods drops them. The coroutines that use the model after a wait hold a
 * QPointer to it and check that first, since it may be gone by then.
 */
#include "model/bill/bill_groups.h"
#include "model/bill/bill_model.h"
#include "network/dio_utils.h"
#include "util/firm.h"
#include "util/toast.h"

#include <QPointer>

namespace {

bool isGoods(const BillGoodsData &goods, int goodsId) { return goods.id.isSet() && *goods.id == goodsId; }

} // namespace

// A line is found by autoId and expand together; without a match a new one is built from goodsId,
// and the searched autoId is not handed on to it. The result is null when the goods could not be
// fetched or the model went away meanwhile.
QCoro::Task<std::shared_ptr<CartGoods>> BM::findAddGoods(bool expand, int autoId, int goodsId) {
    QPointer<BM> self(this);
    std::shared_ptr<CartGoods> line;
    for (const auto &l : cartGoodsList) {
        if (l->autoId == autoId && l->expand == expand) {
            line = l;
            break;
        }
    }
    if (!line) {
        auto made = newCartGoods(expand, goodsId);
        line = co_await made;
        if (!self || !line)
            co_return line;
        addCartGoods(line);
        co_return line;
    }
    // A single-SKU line is returned without asking for its goods again.
    if (line->isSingleSku())
        co_return line;
    auto fetch = loadGoodsInfo(goodsId);
    const std::optional<BillGoodsData> goods = co_await fetch;
    // A goods that cannot be had leaves the line's lists as they were.
    if (self && goods)
        line->takeGoodsLists(*goods);
    co_return line;
}

QCoro::Task<std::optional<BillGoodsData>> BM::loadGoodsInfo(int goodsId) {
    // The record is looked up by goods id alone: level, partner and warehouse shape the query, but
    // a record already held is returned whatever they are now.
    for (const auto &goods : goodsInfoList) {
        if (isGoods(goods, goodsId)) {
            std::optional<BillGoodsData> cached = goods;
            co_return cached;
        }
    }
    QPointer<BM> self(this);
    QueryParams query{{QStringLiteral("id"), goodsId},
                      {QStringLiteral("bill_type_id"), typeId},
                      {QStringLiteral("level_id"), tp.levelId}};
    if (tp.id)
        query.set(QStringLiteral("tp_id"), *tp.id);
    if (warehouse.id)
        query.set(QStringLiteral("whse_id"), *warehouse.id);
    FetchArgs args{.url = QStringLiteral("bill/goods/info"), .getParam = std::move(query)};
    const auto reply = co_await DioUtils::instance().fetch<BillGoodsEntity>(std::move(args));
    std::optional<BillGoodsData> found;
    if (const auto list = reply.payload(); list && !list->isEmpty() && list->first().id.isSet())
        found = list->first();
    // The fetched record still goes back when the model is gone; only storing it needs the model.
    if (!self || !found)
        co_return found;
    // Another line of the goods may have fetched it meanwhile: one record per goods.
    for (const auto &goods : goodsInfoList) {
        if (isGoods(goods, goodsId)) {
            std::optional<BillGoodsData> cached = goods;
            co_return cached;
        }
    }
    goodsInfoList.append(*found);
    co_return found;
}

QCoro::Task<std::shared_ptr<CartGoods>> BM::newCartGoods(bool expand, int goodsId) {
    QPointer<BM> self(this);
    auto fetch = loadGoodsInfo(goodsId);
    const std::optional<BillGoodsData> goods = co_await fetch;
    std::shared_ptr<CartGoods> line;
    if (!self)
        co_return line;
    if (!goods) {
        // No line without its goods: it could be neither priced nor saved.
        Toast::show(QStringLiteral("未能获取货品资料，货品没有添加！"));
        co_return line;
    }
    line = buildCartGoods(*goods, expand);
    co_return line;
}

std::shared_ptr<CartGoods> BM::buildCartGoods(const BillGoodsData &goods, bool expand) {
    // A goods without an id yields null, which addCartGoods ignores.
    if (!goods.id.isSet())
        return nullptr;
    auto line = std::make_shared<CartGoods>(this);
    line->id = *goods.id;
    line->name = goods.name;
    line->code = goods.code;
    line->barcode = goods.barcode;
    line->photo = goods.photo;
    line->discount = goods.discount;
    line->stockQty = goods.stockQty;
    line->defPrice = goods.defPrice;
    line->unitId = goods.unitId;
    line->unitName = goods.unitName.value_or(QString());
    line->unitType = goods.unitType;
    line->specCount = goods.specCount;
    line->sizeCount = goods.sizeCount;
    line->colorCount = goods.colorCount;
    line->batchState = goods.batchState;
    line->expState = goods.expState;
    line->snState = goods.snState;
    line->expDays = goods.expDays;
    line->warnDays = goods.warnDays;
    line->whseId = warehouse.id;
    line->whseExId = warehouseEx().id;
    line->expand = expand;
    line->takeGoodsLists(goods);
    line->levelId = goods.levelId;
    line->defaultSpecId = goods.defaultSpecId;
    line->defaultSpecName = goods.defaultSpecName;
    return line;
}

// A line with the same autoId is replaced where it stands, so the order of the bill's lines is
// kept; a new autoId goes to the end.
void BM::addCartGoods(std::shared_ptr<CartGoods> line) {
    if (!line)
        return;
    for (auto &l : cartGoodsList) {
        if (l->autoId == line->autoId) {
            l = std::move(line);
            return;
        }
    }
    cartGoodsList.append(std::move(line));
}

// Matches the object itself, not its autoId. `keep` holds a share until the totals are done, so
// the line outlives its removal from the list.
void BM::deleteCartGoods(CartGoods *line) {
    if (!line)
        return;
    std::shared_ptr<CartGoods> keep; // the caller may be the line itself
    for (const auto &l : cartGoodsList)
        if (l.get() == line)
            keep = l;
    const int goodsId = line->id;
    cartGoodsList.removeIf([&](const auto &l) { return l.get() == line; });
    // The next line of this goods fetches fresh prices and stock.
    goodsInfoList.removeIf([&](const BillGoodsData &g) { return isGoods(g, goodsId); });
    promoteTips.clear();
    refreshTotal();
}

// Only the first line with the autoId goes, and goodsInfoList keeps its record, unlike in
// deleteCartGoods. Tips and totals are renewed even when no line matched.
void BM::deleteCartGoodsFromAutoId(int autoId) {
    for (qsizetype i = 0; i < cartGoodsList.size(); ++i) {
        if (cartGoodsList[i]->autoId != autoId)
            continue;
        const std::shared_ptr<CartGoods> line = cartGoodsList.takeAt(i);
        // Other holders of the shared line see it without SKUs from here on.
        line->skuList.clear();
        break;
    }
    promoteTips.clear();
    refreshTotal();
}

// The first line with the autoId decides; later lines are not searched. The plain pointer carries
// no ownership, so it must not be kept past the SKU's removal.
GoodsSku *BM::findSkuFromId(int lineAutoId, int skuAutoId) const {
    for (const auto &line : cartGoodsList)
        if (line->autoId == lineAutoId)
            return line->findSkuFromAutoId(skuAutoId);
    return nullptr;
}

// A refusal and a reply without a payload both give an empty list, so the caller cannot tell them
// apart by the result. Bill types that are neither sales nor purchases need only a warehouse.
QCoro::Task<QList<BillGoodsData>> BM::loadSelectGoodsList(int pageSize, SelectGoodsArgs args) {
    // The service prices goods for the partner and counts them in the warehouse.
    if (BillGroup::isSale(typeId) && !tp.id) {
        Toast::show(QStringLiteral("为了带入货品报价，请先选择客户！"), {.duration = 2000});
        co_return QList<BillGoodsData>();
    }
    if (BillGroup::isPurchase(typeId) && !tp.id) {
        Toast::show(QStringLiteral("为了带入货品报价，请先选择供应商！"), {.duration = 2000});
        co_return QList<BillGoodsData>();
    }
    if (!warehouse.id) {
        Toast::show(QStringLiteral("为了查看库存数量，必须选择仓库!"));
        co_return QList<BillGoodsData>();
    }
    QueryParams query{{QStringLiteral("page"), 1},
                      {QStringLiteral("page_size"), pageSize},
                      {QStringLiteral("type"), 0},
                      {QStringLiteral("bill_type_id"), typeId},
                      {QStringLiteral("whse_id"), *warehouse.id}};
    if (args.q)
        query.set(QStringLiteral("q"), *args.q);
    if (tp.id) {
        query.set(QStringLiteral("level_id"), tp.levelId);
        query.set(QStringLiteral("tp_id"), *tp.id);
    }
    if (!args.barcode.isEmpty())
        query.set(QStringLiteral("barcode"), args.barcode);
    if (Firm::config && *Firm::config->openBatch)
        query.set(QStringLiteral("open_batch"), true);
    if (Firm::config && *Firm::config->openSn)
        query.set(QStringLiteral("open_sn"), true);
    FetchArgs request{.url = QStringLiteral("bill/goods/list"), .getParam = std::move(query)};
    // No member is touched after this wait, so no QPointer guard is needed.
    const auto reply = co_await DioUtils::instance().fetch<BillGoodsEntity>(std::move(request));
    co_return reply.payload().value_or(QList<BillGoodsData>());
}
