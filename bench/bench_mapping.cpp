// A list reply of 10,000 rows (7 MB) from reply bytes to records, and its
// pieces: parsing alone and mapping an already parsed value. The figure that
// counts is BM_ReplyToRecords (bytes of the reply per second): the road of
// typed replies, simdjson read straight into records. The nlohmann road
// (untyped replies, values held raw) is measured beside it.
#include "json/record_io.h"
#include "network/base_entity.h"

#include <QJsonDocument>
#include <benchmark/benchmark.h>
#include <random>
#include <simdjson.h>

struct BenchRowSku {
    Opt<int> skuId;
    Opt<QString> colorName;
    Opt<QString> sizeName;
    Opt<double> qty;
    double price = 0;
    KELVO_FIELDS(BenchRowSku, (skuId, "sku_id"), (colorName, "color_name"), (sizeName, "size_name"), (qty, "qty"),
                 (price, "price"))
};

// Thirty members of the kinds the goods and bill rows hold.
struct BenchRow {
    KELVO_REQ(int, id);
    Opt<QString> code;
    QString name;
    Opt<QString> spell;
    Opt<int> classId;
    Opt<QString> className;
    Opt<int> unitId;
    Opt<QString> unitName;
    Opt<double> retailPrice;
    Opt<double> tradePrice;
    Opt<double> vipPrice;
    Opt<double> costPrice;
    Opt<double> stockQty;
    Opt<double> stockTotal;
    bool status = false;
    bool sys = false;
    Opt<QString> barcode;
    Opt<QString> photo;
    Opt<QString> createTime;
    Opt<QString> updateTime;
    Opt<int> ownerId;
    Opt<QString> ownerName;
    Opt<QString> comment;
    Opt<int> sortId;
    int colorCount = 0;
    int sizeCount = 0;
    QList<int> attrIds;
    QList<QString> tags;
    QList<BenchRowSku> sku;
    Opt<bool> select;
    KELVO_FIELDS(BenchRow, (id, "id"), (code, "code"), (name, "name"), (spell, "spell"), (classId, "class_id"),
                 (className, "class_name"), (unitId, "unit_id"), (unitName, "unit_name"),
                 (retailPrice, "retail_price"), (tradePrice, "trade_price"), (vipPrice, "vip_price"),
                 (costPrice, "cost_price"), (stockQty, "stock_qty"), (stockTotal, "stock_total"),
                 (status, "status"), (sys, "sys"), (barcode, "barcode"), (photo, "photo"),
                 (createTime, "create_time"), (updateTime, "update_time"), (ownerId, "owner_id"),
                 (ownerName, "owner_name"), (comment, "comment"), (sortId, "sort_id"), (colorCount, "color_count"),
                 (sizeCount, "size_count"), (attrIds, "attr_ids"), (tags, "tags"), (sku, "sku"), (select, "select"))
};

struct BenchEntity {
    QList<BenchRow> data;
    Opt<QString> msg;
    Opt<int> retCode;
    KELVO_FIELDS(BenchEntity, (data, "data"), (msg, "msg"), (retCode, "retCode"))
};

KELVO_RECORD_IMPL(BenchRowSku)
KELVO_RECORD_IMPL(BenchRow)
KELVO_RECORD_IMPL(BenchEntity)

namespace {

// The reply, generated from a fixed seed.
const std::string &reply() {
    static const std::string text = [] {
        std::mt19937 rng(20240611);
        const auto pick = [&](int n) { return int(rng() % unsigned(n)); };
        const char *colors[] = {"红", "黑", "白", "藏青", "卡其"};
        const char *sizes[] = {"S", "M", "L", "XL", "XXL"};
        Json rows = Json::array();
        for (int i = 0; i < 10000; ++i) {
            Json r;
            r["id"] = 100000 + i;
            r["code"] = "HP" + std::to_string(20000 + i);
            r["name"] = "羊毛针织开衫" + std::to_string(i);
            r["spell"] = "ymzzks";
            r["class_id"] = 10 + pick(40);
            r["class_name"] = "女装/针织";
            r["unit_id"] = 1 + pick(3);
            r["unit_name"] = "件";
            r["retail_price"] = 199.0 + pick(100);
            r["trade_price"] = 120.5 + pick(50);
            r["vip_price"] = 179.9;
            r["cost_price"] = 80.25 + pick(20);
            r["stock_qty"] = double(pick(500));
            r["stock_total"] = pick(500) * 80.25;
            r["status"] = pick(2) == 1;
            r["sys"] = false;
            r["barcode"] = std::to_string(6900000000000ll + i);
            r["photo"] = std::to_string(i) + ".jpg";
            r["create_time"] = "2024-03-01";
            r["update_time"] = "2024-06-11";
            r["owner_id"] = 3;
            r["owner_name"] = "李娜";
            r["comment"] = i % 3 ? Json(nullptr) : Json("秋冬新款");
            r["sort_id"] = i;
            r["color_count"] = 2;
            r["size_count"] = 3;
            r["attr_ids"] = {1 + pick(9), 10 + pick(9)};
            r["tags"] = {"新品", "热卖"};
            Json sku = Json::array();
            for (int k = 0; k < 2; ++k)
                sku.push_back({{"sku_id", i * 10 + k}, {"color_name", colors[pick(5)]}, {"size_name", sizes[pick(5)]},
                               {"qty", double(pick(40))}, {"price", 199.0}});
            r["sku"] = sku;
            r["select"] = false;
            rows.push_back(std::move(r));
        }
        Json env;
        env["retCode"] = 0;
        env["msg"] = "";
        env["data"] = std::move(rows);
        return env.dump();
    }();
    return text;
}

QByteArray replyBytes() { return QByteArray::fromStdString(reply()); }

void count(benchmark::State &state) {
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(reply().size()));
    state.counters["reply_MB"] = double(reply().size()) / 1e6;
}

} // namespace

// What DioUtils does with a typed reply: decode and check the envelope, then convert to the named record.
static void BM_ReplyToRecords(benchmark::State &state) {
    const QByteArray bytes = replyBytes();
    for (auto _ : state) {
        DecodedReply decoded = DecodedReply::decodeForRecords(bytes);
        auto entity = BaseEntity<BenchEntity>::generateOBJ(decoded);
        if (!decoded.document || !entity || entity->data.size() != 10000)
            state.SkipWithError("conversion failed");
        benchmark::DoNotOptimize(entity);
    }
    count(state);
}
BENCHMARK(BM_ReplyToRecords)->Unit(benchmark::kMillisecond);

// The same through an nlohmann tree.
static void BM_ReplyToRecordsThroughTree(benchmark::State &state) {
    const QByteArray bytes = replyBytes();
    for (auto _ : state) {
        DecodedReply decoded = DecodedReply::decode(bytes);
        auto entity = BaseEntity<BenchEntity>::generateOBJ(decoded.object);
        if (!entity || entity->data.size() != 10000)
            state.SkipWithError("conversion failed");
        benchmark::DoNotOptimize(entity);
    }
    count(state);
}
BENCHMARK(BM_ReplyToRecordsThroughTree)->Unit(benchmark::kMillisecond);

// Bytes to the checked envelope on the typed road.
static void BM_DecodeForRecordsOnly(benchmark::State &state) {
    const QByteArray bytes = replyBytes();
    for (auto _ : state) {
        DecodedReply decoded = DecodedReply::decodeForRecords(bytes);
        benchmark::DoNotOptimize(decoded);
    }
    count(state);
}
BENCHMARK(BM_DecodeForRecordsOnly)->Unit(benchmark::kMillisecond);

// Records from an already parsed document.
static void BM_MapParsedDocument(benchmark::State &state) {
    const QByteArray bytes = replyBytes();
    const DecodedReply decoded = DecodedReply::decodeForRecords(bytes);
    for (auto _ : state) {
        auto entity = JsonConvert::fromJsonAsT<BenchEntity>(decoded.document->root());
        benchmark::DoNotOptimize(entity);
    }
    count(state);
}
BENCHMARK(BM_MapParsedDocument)->Unit(benchmark::kMillisecond);

// The same without the envelope check.
static void BM_ParseThenMap(benchmark::State &state) {
    for (auto _ : state) {
        const Json value = Json::parse(reply());
        auto entity = JsonConvert::fromJsonAsT<BenchEntity>(value);
        benchmark::DoNotOptimize(entity);
    }
    count(state);
}
BENCHMARK(BM_ParseThenMap)->Unit(benchmark::kMillisecond);

// Bytes to the checked envelope.
static void BM_DecodeOnly(benchmark::State &state) {
    const QByteArray bytes = replyBytes();
    for (auto _ : state) {
        DecodedReply decoded = DecodedReply::decode(bytes);
        benchmark::DoNotOptimize(decoded);
    }
    count(state);
}
BENCHMARK(BM_DecodeOnly)->Unit(benchmark::kMillisecond);

static void BM_ParseOnly(benchmark::State &state) {
    for (auto _ : state) {
        auto value = Json::parse(reply());
        benchmark::DoNotOptimize(value);
    }
    count(state);
}
BENCHMARK(BM_ParseOnly)->Unit(benchmark::kMillisecond);

static void BM_MapParsedValue(benchmark::State &state) {
    const Json value = Json::parse(reply());
    for (auto _ : state) {
        auto entity = JsonConvert::fromJsonAsT<BenchEntity>(value);
        benchmark::DoNotOptimize(entity);
    }
    count(state);
}
BENCHMARK(BM_MapParsedValue)->Unit(benchmark::kMillisecond);

static void BM_SimdjsonParseOnly(benchmark::State &state) {
    simdjson::dom::parser parser;
    const simdjson::padded_string padded(reply());
    for (auto _ : state) {
        auto doc = parser.parse(padded);
        benchmark::DoNotOptimize(doc);
    }
    count(state);
}
BENCHMARK(BM_SimdjsonParseOnly)->Unit(benchmark::kMillisecond);

// The peer: Qt's own parser, parsing alone (no records made).
static void BM_QJsonDocumentParseOnly(benchmark::State &state) {
    const QByteArray bytes = replyBytes();
    for (auto _ : state) {
        QJsonParseError error;
        const QJsonDocument doc = QJsonDocument::fromJson(bytes, &error);
        if (error.error != QJsonParseError::NoError || !doc.isObject())
            state.SkipWithError("parse failed");
        benchmark::DoNotOptimize(doc);
    }
    count(state);
}
BENCHMARK(BM_QJsonDocumentParseOnly)->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
