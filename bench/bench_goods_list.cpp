// The goods list of a large firm: ./build/bench/bench_goods_list (Release build).
// An all_id_list reply of 100,000 goods ids, decoded and read into its record as
// GoodsListModel::getSelectGoodsId does (through DioUtils' typed road); a page of
// 100 goods with four price levels appended and made into grid rows at the
// 1,000th page; the check boxes with 10,000 goods loaded.
#include "entity/base/id_list_entity.h"
#include "model/goods_list_model.h"
#include "network/base_entity.h"
#include "util/firm.h"

#include <QByteArray>
#include <benchmark/benchmark.h>

namespace {

QByteArray allIdReply(int count) {
    QByteArray body = R"({"retCode":0,"msg":"","data":[)";
    body.reserve(count * 8 + 64);
    for (int i = 0; i < count; ++i) {
        if (i)
            body += ',';
        body += QByteArray::number(100001 + i * 3);
    }
    body += "]}";
    return body;
}

void BM_AllIdList(benchmark::State &state) {
    const QByteArray bytes = allIdReply(int(state.range(0)));
    for (auto _ : state) {
        DecodedReply decoded = DecodedReply::decodeForRecords(bytes);
        auto entity = BaseEntity<IdListEntity>::generateOBJ(decoded);
        if (!entity || !entity->data || entity->data->size() != state.range(0))
            state.SkipWithError("ids not read");
        benchmark::DoNotOptimize(entity);
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_AllIdList)->Arg(100000)->Unit(benchmark::kMillisecond);

QList<GoodsListData> goodsPage(int first, int count) {
    QList<GoodsListData> page;
    for (int i = 0; i < count; ++i) {
        GoodsListData g;
        g.id = first + i;
        g.code = QStringLiteral("TS%1").arg(first + i);
        g.name = QStringLiteral("纯棉圆领短袖T恤%1").arg(first + i);
        g.unitName = QStringLiteral("件");
        g.className = QStringLiteral("短袖T恤");
        g.barcode = QStringLiteral("69068810%1").arg(first + i, 5, 10, QLatin1Char('0'));
        g.stockQty = 12;
        g.status = 1;
        g.createTime = QStringLiteral("2026-03-01 10:00:00");
        QList<GoodsListDataPrice> prices;
        for (int level = 1; level <= 4; ++level)
            if (level != 3) // one level without a price
                prices.append({.price = 10.0 * level, .priceName = QStringLiteral("价%1").arg(level), .priceId = level});
        g.price = prices;
        page.append(g);
    }
    return page;
}

void fourLevels() {
    Firm::priceLevelList.clear();
    for (int level = 1; level <= 4; ++level) {
        PriceLevelData l;
        l.firmId = 1;
        l.id = level;
        l.name = QStringLiteral("价%1").arg(level);
        l.sys = true;
        l.type = QStringLiteral("S");
        Firm::priceLevelList.append(l);
    }
}

// The loader's work for one page once 999 pages are loaded.
void BM_PageRows(benchmark::State &state) {
    fourLevels();
    GoodsListModel model;
    const qsizetype loaded = 999 * 100;
    model.loadedGoods = goodsPage(1, int(loaded));
    const QList<GoodsListData> page = goodsPage(int(loaded) + 1, 100);
    for (auto _ : state) {
        auto rows = model.appendLoaded(page);
        benchmark::DoNotOptimize(rows);
        model.loadedGoods.resize(loaded);
    }
    state.SetItemsProcessed(state.iterations() * 100);
}
BENCHMARK(BM_PageRows)->Unit(benchmark::kMicrosecond);

// The header box switched off, then one row checked, over 10,000 loaded goods.
void BM_CheckBoxes(benchmark::State &state) {
    GoodsListModel model;
    model.loadedGoods = goodsPage(1, int(state.range(0)));
    for (auto _ : state) {
        auto off = model.setSelect({.select = false});
        auto one = model.setSelect({.index = state.range(0) / 2, .select = true});
        benchmark::DoNotOptimize(model.selectedCount);
    }
}
BENCHMARK(BM_CheckBoxes)->Arg(10000)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
