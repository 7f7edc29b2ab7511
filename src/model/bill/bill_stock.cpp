/*
 * Brings the service's stock figures onto the lines of a bill and offers two plain stock queries
 * for the views. refreshBillGoodsStock asks for all goods of the bill in one request, drops the
 * reply if the bill or its warehouse is no longer the one asked for, and otherwise hands each line
 * its record through takeStock. Stock and difference are set together throughout, because the
 * difference is the quantity less the stock.
 */
#include "model/bill/bill_model.h"

#include "entity/bill/bill_goods_stock_detail_entity.h"
#include "model/bill/bill_math.h"
#include "network/dio_utils.h"

#include <QPointer>
#include <QStringList>

namespace {

// Subtracted as decimals, so that 0.3 less 0.1 is 0.2 and not the binary 0.19999999999999998.
double minus(double a, double b) { return (BillMath::dec(a) - BillMath::dec(b)).toDouble(); }

// A SKU's stock changes its difference with it: a stock check sends what it
// counted against the stock now.
void setSkuStock(GoodsSku &sku, double stock) {
    sku.stockQty = stock;
    sku.diffQty = minus(sku.qty(), stock);
}

const BillGoodsStockDetailData *recordOf(const QList<BillGoodsStockDetailData> &records, int goodsId) {
    for (const auto &r : records)
        if (r.goodsId.raw() == goodsId)
            return &r;
    return nullptr;
}

// Without a record the goods has no stock in this warehouse: the line and its SKUs go to 0 and the
// differences equal the quantities. With a record, a quantity of 5 against a stock of 8 gives -3.
// SKUs that the record's detail does not mention keep the stock they had.
void takeStock(CartGoods &line, const BillGoodsStockDetailData *record) {
    if (!record) {
        line.stockQty = 0;
        line.diffQty = line.qty;
        line.stockList.clear();
        for (const auto &sku : line.skuList)
            setSkuStock(*sku, 0);
        return;
    }
    line.stockQty = record->qty.raw().value_or(0);
    line.diffQty = minus(line.qty, line.stockQty);
    for (const auto &item : record->detail.raw().value_or(QList<BillGoodsStockDetailDataDetail>())) {
        // Unset ids count as 0, the same value a SKU holds for a dimension it does not use, so the
        // look-up finds it.
        const SkuIds key{{SkuKey::spec, item.specId.raw().value_or(0)},
                         {SkuKey::size, item.sizeId.raw().value_or(0)},
                         {SkuKey::color, item.colorId.raw().value_or(0)}};
        // Matched in the line's gift state, like every look-up by key.
        if (GoodsSku *sku = line.findSku(key))
            setSkuStock(*sku, item.qty.raw().value_or(0));
    }
}

} // namespace

QCoro::Task<> BM::refreshBillGoodsStock() {
    if (cartGoodsList.isEmpty())
        co_return;
    // The warehouse is remembered before the wait so that the reply can be checked against it
    // afterwards.
    QPointer<BM> self(this);
    const std::optional<int> whseId = warehouse.id;
    QStringList goodsIds;
    // Two lines of the same goods put its id in the list twice; on the reply both find the same
    // record.
    for (const auto &line : cartGoodsList)
        goodsIds << QString::number(line->id);
    nlohmann::ordered_json body;
    body["whse_id"] = whseId ? nlohmann::ordered_json(*whseId) : nlohmann::ordered_json();
    body["goods_id_list"] = goodsIds.join(u',').toStdString();
    FetchArgs args{.method = Method::POST, .url = QStringLiteral("bill/goods/stock/detail"), .postParam = std::move(body)};
    const auto reply = co_await DioUtils::instance().fetch<BillGoodsStockDetailEntity>(std::move(args));
    std::optional<QList<BillGoodsStockDetailData>> records;
    if (reply.data && reply.data->data.isSet())
        records = *reply.data->data;
    // A reply for a warehouse the bill has left since would show the wrong stock.
    if (!self || !records || warehouse.id != whseId)
        co_return;
    for (const auto &line : cartGoodsList) {
        // The line takes the warehouse along with its stock, so the two belong together.
        line->whseId = whseId;
        takeStock(*line, recordOf(*records, line->id));
    }
}

QCoro::Task<QList<GoodsStockDistributeData>> BM::loadBillGoodsStockList(int goodsId) {
    FetchArgs args{.url = QStringLiteral("report/stock/goods_distribute"),
                   .getParam = QueryParams{{QStringLiteral("goods_id"), goodsId}}};
    const auto reply = co_await DioUtils::instance().fetch<GoodsStockDistributeEntity>(std::move(args));
    co_return reply.payload().value_or(QList<GoodsStockDistributeData>());
}

QCoro::Task<QList<GoodsStockDetailData>> BM::loadBillGoodsStockDetail(int goodsId, int whseId) {
    FetchArgs args{.url = QStringLiteral("report/stock/goods_detail"),
                   .getParam = QueryParams{{QStringLiteral("goods_id"), goodsId}, {QStringLiteral("whse_id"), whseId}}};
    const auto reply = co_await DioUtils::instance().fetch<GoodsStockDetailEntity>(std::move(args));
    co_return reply.payload().value_or(QList<GoodsStockDetailData>());
}
