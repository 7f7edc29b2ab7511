// A report-centre reply of 10,000 overall-total rows (35 keys each) from reply
// bytes to the row maps a report grid loads (each record's toJson), and its two
// halves. The figure that counts is BM_OverallReplyToGridRows.
#include "entity/report/report_overall_total_entity.h"
#include "network/base_entity.h"

#include <benchmark/benchmark.h>
#include <random>

namespace {

// Also the record count that BM_OverallReplyToGridRows expects back.
constexpr int kRows = 10000;

// The reply, generated from a fixed seed: grouped by date, shop, warehouse and goods.
const QByteArray &reply() {
    static const QByteArray bytes = [] {
        // The standard fixes this generator's sequence for a given seed, and the plain remainder
        // below avoids the library's distributions, whose results may differ between
        // implementations. Adding, dropping or moving a draw changes the values that follow it.
        std::mt19937 rng(20261217);
        // Gives 0 to n - 1, so each call that picks a name must pass the length of its array.
        const auto pick = [&](int n) { return int(rng() % unsigned(n)); };
        // Amounts from 0 to just under n in whole cents: for n = 5000, a draw of 123456 becomes
        // 1234.56.
        const auto money = [&](int n) { return double(pick(n * 100)) / 100; };
        const char *goods[] = {"纯棉圆领短袖T恤", "弹力修身牛仔裤", "中筒纯棉运动袜", "男士休闲牛仔裤", "羊毛针织开衫"};
        const char *classes[] = {"男装/T恤", "男装/裤装", "配饰/袜子", "女装/针织"};
        const char *shops[] = {"总店", "万达店"};
        const char *whses[] = {"总仓", "中山路门店仓", "次品仓"};
        Json rows = Json::array();
        for (int i = 0; i < kRows; ++i) {
            const int g = pick(5);
            Json r;
            r["bill_code"] = nullptr;
            r["bill_id"] = nullptr;
            r["class_name"] = classes[pick(4)];
            // Month and day are not padded: i = 13 gives "2026-2-14". Days stop at 28, so each
            // date exists in February too.
            r["date"] = "2026-" + std::to_string(1 + i % 12) + "-" + std::to_string(1 + i % 28);
            // Code and id are different in each row, though only five goods names are used.
            r["goods_code"] = "HP" + std::to_string(20000 + i);
            r["goods_id"] = 100000 + i;
            r["goods_name"] = goods[g];
            r["owner_name"] = "李小梅";
            for (const char *key : {"pay_total", "pur_back_qty", "pur_back_total", "pur_qty", "pur_total",
                                    "receipt_total", "round_total", "sale_back_qty", "sale_back_total",
                                    "sale_profit", "sale_qty", "sale_total"})
                r[key] = money(5000);
            // Drawn once and used for both fields, so that id and name agree: 0 is shop 1, "总店".
            // The warehouse below works the same way.
            const int shop = pick(2);
            r["shop_id"] = shop + 1;
            r["shop_name"] = shops[shop];
            for (const char *key : {"stock_adjust_qty", "stock_package_qty", "stock_package_total", "stock_total",
                                    "stock_trans_qty", "stock_trans_total"})
                r[key] = money(800);
            r["tp_id"] = 2 + pick(60);
            r["tp_name"] = "杭州四季青服饰批发部";
            r["type_id"] = 4;
            r["unit_name"] = "件";
            const int whse = pick(3);
            r["whse_id"] = whse + 1;
            r["whse_name"] = whses[whse];
            r["attr_name"] = nullptr;
            rows.push_back(std::move(r));
        }
        Json env;
        env["data"] = std::move(rows);
        env["msg"] = "成功";
        env["retCode"] = 0;
        return QByteArray::fromStdString(env.dump());
    }();
    return bytes;
}

// Call it after the loop, when the iteration count is final. The counter's megabyte is 1,000,000
// bytes.
void count(benchmark::State &state) {
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(reply().size()));
    state.counters["reply_MB"] = double(reply().size()) / 1e6;
}

// Keeps the records' order, one map for each; both benchmarks that make grid rows go through here,
// so their figures cover the same work.
QList<Json> gridRows(const QList<ReportOverallTotalData> &records) {
    QList<Json> rows;
    rows.reserve(records.size());
    for (const ReportOverallTotalData &record : records)
        rows.append(record.toJson());
    return rows;
}

} // namespace

// What a report form's loader does: the typed reply, then one row map per record.
static void BM_OverallReplyToGridRows(benchmark::State &state) {
    for (auto _ : state) {
        const DecodedReply decoded = DecodedReply::decodeForRecords(reply());
        const auto entity = BaseEntity<ReportOverallTotalEntity>::generateOBJ(decoded);
        // The count is compared with the rows generated, because a conversion that lost some would
        // look faster.
        if (!entity || !entity->data || entity->data->size() != kRows)
            state.SkipWithError("conversion failed");
        const QList<Json> rows = gridRows(*entity->data);
        benchmark::DoNotOptimize(rows);
    }
    count(state);
}
BENCHMARK(BM_OverallReplyToGridRows)->Unit(benchmark::kMillisecond);

// The first half alone: it stops at the typed records, so the toJson calls are not in its time.
static void BM_OverallReplyToRecords(benchmark::State &state) {
    for (auto _ : state) {
        const DecodedReply decoded = DecodedReply::decodeForRecords(reply());
        auto entity = BaseEntity<ReportOverallTotalEntity>::generateOBJ(decoded);
        benchmark::DoNotOptimize(entity);
    }
    count(state);
}
BENCHMARK(BM_OverallReplyToRecords)->Unit(benchmark::kMillisecond);

static void BM_OverallRecordsToGridRows(benchmark::State &state) {
    // Decoding happens once, before the loop, so only the toJson half is timed. The list is held
    // by value because what generateOBJ returns is a temporary that ends with the next statement.
    const DecodedReply decoded = DecodedReply::decodeForRecords(reply());
    const QList<ReportOverallTotalData> records = *BaseEntity<ReportOverallTotalEntity>::generateOBJ(decoded)->data;
    for (auto _ : state) {
        const QList<Json> rows = gridRows(records);
        benchmark::DoNotOptimize(rows);
    }
}
BENCHMARK(BM_OverallRecordsToGridRows)->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
