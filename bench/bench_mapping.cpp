// A list reply of 10,000 rows (7.2 MB) and of 100,000 rows (72 MB) from reply
// bytes to records, and its pieces: parsing alone and mapping an already
// parsed value. The figure that counts is BM_ReplyToRecords (bytes of the
// reply per second): the road of typed replies, simdjson read straight into
// records. The nlohmann road (untyped replies, values held raw) is measured
// beside it. Each sized benchmark runs at both sizes (the argument is the row
// count); compare.py prints the ×10 ÷ ×1 ratio beside the peer's.
#include "entity/mall/mall_album_entity.h"
#include "entity/mall/mall_category_entity.h"
#include "entity/mall/mall_coupon_entity.h"
#include "entity/mall/mall_home_entity.h"
#include "entity/mall/mall_limit_entity.h"
#include "entity/mall/mall_reach_entity.h"
#include "entity/mall/mall_shop_entity.h"
#include "entity/mall/mall_special_entity.h"
#include "entity/mall/mall_swiper_entity.h"
#include "json/record_io.h"
#include "network/base_entity.h"
#include "network/dio_utils.h"
#include "util/sp_util.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QJsonDocument>
#include <QTimer>
#include <algorithm>
#include <arpa/inet.h>
#include <benchmark/benchmark.h>
#include <ctime>
#include <map>
#include <memory>
#include <mutex>
#include <netinet/in.h>
#include <qcoro/qcorotask.h>
#include <random>
#include <set>
#include <simdjson.h>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>
#include <vector>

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

// The reply of `rowCount` rows, generated from a fixed seed.
std::string makeReply(int rowCount) {
    {
        std::mt19937 rng(20240611);
        const auto pick = [&](int n) { return int(rng() % unsigned(n)); };
        const char *colors[] = {"红", "黑", "白", "藏青", "卡其"};
        const char *sizes[] = {"S", "M", "L", "XL", "XXL"};
        Json rows = Json::array();
        for (int i = 0; i < rowCount; ++i) {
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
    }
}

// Made once per size and kept (the ×10 reply takes seconds to make).
const std::string &reply(int rowCount) {
    static std::map<int, std::string> made;
    auto it = made.find(rowCount);
    if (it == made.end())
        it = made.emplace(rowCount, makeReply(rowCount)).first;
    return it->second;
}
const std::string &reply(const benchmark::State &state) { return reply(int(state.range(0))); }

// The body as HttpClient holds it: room reserved for the announced length and the parser's padding.
QByteArray replyBytes(const benchmark::State &state) {
    const std::string &text = reply(state);
    QByteArray body;
    body.reserve(qsizetype(text.size() + kelvo::JsonDocument::kPadding));
    body.append(text.data(), qsizetype(text.size()));
    return body;
}

void count(benchmark::State &state) {
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(reply(state).size()));
    state.counters["reply_MB"] = double(reply(state).size()) / 1e6;
}

// The two sizes: ×1 and ×10. A warm-up first (see timed).
void bothSizes(benchmark::internal::Benchmark *b) {
    b->Arg(10000)->Arg(100000)->MinWarmUpTime(0.2)->Unit(benchmark::kMillisecond);
}

// Each iteration runs `body`; the first time a benchmark runs at a size it
// runs once more before, untimed, so that a ×10 run of one iteration does
// not time the process's first reply (the parser's buffers faulted in, the
// text cache empty) against warm ×1 iterations. Google Benchmark 1.7 skips
// MinWarmUpTime unless the benchmark also sets MinTime, which would override
// the caller's --benchmark_min_time.
template <class Body>
void timed(benchmark::State &state, Body &&body) {
    static std::set<int64_t> warm; // one set per benchmark: each passes its own lambda
    if (warm.insert(state.range(0)).second)
        body();
    for (auto _ : state)
        body();
}

} // namespace

// What DioUtils does with a typed reply: decode and check the envelope, then convert to the named record.
static void BM_ReplyToRecords(benchmark::State &state) {
    const QByteArray bytes = replyBytes(state);
    timed(state, [&] {
        DecodedReply decoded = DecodedReply::decodeForRecords(bytes);
        auto entity = BaseEntity<BenchEntity>::generateOBJ(decoded);
        if (!decoded.document || !entity || entity->data.size() != state.range(0))
            state.SkipWithError("conversion failed");
        benchmark::DoNotOptimize(entity);
    });
    count(state);
}
BENCHMARK(BM_ReplyToRecords)->Apply(bothSizes);

namespace {

// A mall home page of 30 blocks: every kind, goods and pictures in each.
const std::string &mallHomeReply() {
    static const std::string text = [] {
        const int kinds[] = {1, 2, 3, 4, 5, 9, 10, 11, 12};
        const auto goods = [](int block, int n, bool limit) {
            Json list = Json::array();
            for (int i = 0; i < n; ++i) {
                const int id = 10000 + block * 10 + i;
                Json g{{"code", "T" + std::to_string(id)}};
                if (limit)
                    g.update({{"def_price", 69.0 + i}, {"default_spec_id", 31}, {"id", id}, {"name", "纯棉圆领T恤" + std::to_string(i)},
                              {"cart_price", 55.2}, {"photo", "goods/10001/t" + std::to_string(id) + ".jpg"}, {"stock_qty", 86.0}});
                else
                    g.update({{"color_count", 3}, {"def_price", 69.0 + i}, {"id", id}, {"name", "纯棉圆领T恤" + std::to_string(i)},
                              {"photo", "goods/10001/t" + std::to_string(id) + ".jpg"}, {"size_count", 4}, {"spec_count", 1}});
                list.push_back(std::move(g));
            }
            return list;
        };
        const Json scheme{{"begin_date", "2026-12-01 00:00:00"}, {"create_time", "2026-11-28 10:00:00"},
                          {"end_date", "2026-12-31 23:59:59"}, {"firm_id", 10001}, {"name", "限时折扣"}};
        Json rows = Json::array();
        for (int b = 0; b < 30; ++b) {
            const int type = kinds[b % 9];
            Json w = Json::object();
            switch (type) {
            case 2: {
                Json images = Json::array();
                for (int k = 0; k < 3; ++k)
                    images.push_back({{"image_id", k}, {"image_url", "mall/10001/banner-" + std::to_string(b * 3 + k) + ".png"},
                                      {"link_id", nullptr}, {"link_type", nullptr}});
                w = {{"auto_play", true}, {"id", b}, {"image_list", images}, {"ratio", 0.5}, {"style", 0}};
                break;
            }
            case 3: {
                Json list = Json::array();
                for (int i = 0; i < 8; ++i)
                    list.push_back({{"code", "T" + std::to_string(i)}, {"id", 10000 + i}, {"name", "加绒连帽卫衣"},
                                    {"photo", "goods/10001/w" + std::to_string(i) + ".jpg"}, {"defPrice", 168.0}});
                w = {{"caption", "本季精选"}, {"goods_list", list}, {"id", b}, {"goods_cols", 2}, {"goods_rows", 4},
                     {"image", "mall/10001/album-" + std::to_string(b) + ".png"}, {"name", "夏季上新"}, {"style", b % 3}};
                break;
            }
            case 4:
                w = {{"category_id", 1}, {"category_type", 0}, {"goods_list", goods(b, 6, false)}, {"id", b}, {"name", "上装"}};
                break;
            case 5:
                w = {{"address", "杭州市四季青2楼"}, {"firm_id", 10001}, {"logo", "firm/10001/logo.png"}, {"name", "锦绣服饰"},
                     {"profile", "专注休闲服饰十五年"}, {"shop_image", "mall/10001/shop.png"}, {"tel", "0571-86012345"}};
                break;
            case 9: case 10: case 11:
                w = scheme;
                w["goods_list"] = goods(b, 6, type == 10);
                w["id"] = b;
                if (type == 11)
                    w["reach"] = Json::array({Json{{"reach", 300.0}, {"reach_type", "y"}, {"reduce", 30.0}, {"reduce_type", "y"}}});
                else
                    w.update({{"day_begin_time", "09:00:00"}, {"day_end_time", "21:00:00"}, {"repeat_days", ""}, {"repeat_type", "每天"}});
                w["status"] = 1;
                break;
            case 12: {
                Json coupons = Json::array();
                for (int i = 0; i < 4; ++i)
                    coupons.push_back({{"begin_date", "2026-12-01 00:00:00"}, {"end_date", "2026-12-31 23:59:59"}, {"firm_id", 10001},
                                       {"id", i}, {"name", "满100减10"}, {"reach", 100.0}, {"reduce", 10.0}, {"stock", 500}, {"tp_limit", 1}});
                w = {{"color_style", 1}, {"data", coupons}, {"show_all", true}};
                break;
            }
            }
            rows.push_back({{"id", 100 + b}, {"widget_id", type}, {"show_goods_count", 6}, {"type_id", type}, {"status", 1},
                            {"type_name", "区块" + std::to_string(b)}, {"goods_cols", 2}, {"goods_rows", 3}, {"widget", w}});
        }
        return Json{{"data", rows}, {"msg", ""}, {"retCode", 0}}.dump();
    }();
    return text;
}

// Each block's settings as its record; how many converted.
int widgetsToRecords(const QList<MallHomeData> &blocks) {
    int n = 0;
    for (const MallHomeData &b : blocks) {
        switch (b.typeId.value_or(0)) {
        case 2: n += JsonConvert::fromJsonAsT<MallSwiperEntity>(b.widget).has_value(); break;
        case 3: n += JsonConvert::fromJsonAsT<MallAlbumEntity>(b.widget).has_value(); break;
        case 4: n += JsonConvert::fromJsonAsT<MallCategoryEntity>(b.widget).has_value(); break;
        case 5: n += JsonConvert::fromJsonAsT<MallShopData>(b.widget).has_value(); break;
        case 9: n += JsonConvert::fromJsonAsT<MallSpecialEntity>(b.widget).has_value(); break;
        case 10: n += JsonConvert::fromJsonAsT<MallLimitEntity>(b.widget).has_value(); break;
        case 11: n += JsonConvert::fromJsonAsT<MallReachEntity>(b.widget).has_value(); break;
        case 12: n += JsonConvert::fromJsonAsT<MallCouponEntity>(b.widget).has_value(); break;
        default: ++n; // the search bar has no settings
        }
    }
    return n;
}

} // namespace

// The mall home page: the block list as DioUtils converts it, then each block's settings.
static void BM_MallHomeToRecords(benchmark::State &state) {
    const QByteArray bytes = QByteArray::fromStdString(mallHomeReply());
    for (auto _ : state) {
        DecodedReply decoded = DecodedReply::decodeForRecords(bytes);
        auto entity = BaseEntity<MallHomeEntity>::generateOBJ(decoded);
        if (!entity || !entity->data || entity->data->size() != 30 || widgetsToRecords(*entity->data) != 30)
            state.SkipWithError("conversion failed");
        benchmark::DoNotOptimize(entity);
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(bytes.size()));
    state.counters["reply_KB"] = double(bytes.size()) / 1e3;
}
BENCHMARK(BM_MallHomeToRecords)->Unit(benchmark::kMillisecond);

// The same through an nlohmann tree.
static void BM_ReplyToRecordsThroughTree(benchmark::State &state) {
    const QByteArray bytes = replyBytes(state);
    timed(state, [&] {
        DecodedReply decoded = DecodedReply::decode(bytes);
        auto entity = BaseEntity<BenchEntity>::generateOBJ(decoded.object);
        if (!entity || entity->data.size() != state.range(0))
            state.SkipWithError("conversion failed");
        benchmark::DoNotOptimize(entity);
    });
    count(state);
}
BENCHMARK(BM_ReplyToRecordsThroughTree)->Apply(bothSizes);

// Bytes to the checked envelope on the typed road.
static void BM_DecodeForRecordsOnly(benchmark::State &state) {
    const QByteArray bytes = replyBytes(state);
    timed(state, [&] {
        DecodedReply decoded = DecodedReply::decodeForRecords(bytes);
        benchmark::DoNotOptimize(decoded);
    });
    count(state);
}
BENCHMARK(BM_DecodeForRecordsOnly)->Apply(bothSizes);

// Records from an already parsed document.
static void BM_MapParsedDocument(benchmark::State &state) {
    const QByteArray bytes = replyBytes(state);
    const DecodedReply decoded = DecodedReply::decodeForRecords(bytes);
    timed(state, [&] {
        auto entity = JsonConvert::fromJsonAsT<BenchEntity>(decoded.document->root());
        benchmark::DoNotOptimize(entity);
    });
    count(state);
}
BENCHMARK(BM_MapParsedDocument)->Apply(bothSizes);

// The same without the envelope check.
static void BM_ParseThenMap(benchmark::State &state) {
    timed(state, [&] {
        const Json value = Json::parse(reply(state));
        auto entity = JsonConvert::fromJsonAsT<BenchEntity>(value);
        benchmark::DoNotOptimize(entity);
    });
    count(state);
}
BENCHMARK(BM_ParseThenMap)->Apply(bothSizes);

// Bytes to the checked envelope.
static void BM_DecodeOnly(benchmark::State &state) {
    const QByteArray bytes = replyBytes(state);
    timed(state, [&] {
        DecodedReply decoded = DecodedReply::decode(bytes);
        benchmark::DoNotOptimize(decoded);
    });
    count(state);
}
BENCHMARK(BM_DecodeOnly)->Apply(bothSizes);

static void BM_ParseOnly(benchmark::State &state) {
    timed(state, [&] {
        auto value = Json::parse(reply(state));
        benchmark::DoNotOptimize(value);
    });
    count(state);
}
BENCHMARK(BM_ParseOnly)->Apply(bothSizes);

static void BM_MapParsedValue(benchmark::State &state) {
    const Json value = Json::parse(reply(state));
    timed(state, [&] {
        auto entity = JsonConvert::fromJsonAsT<BenchEntity>(value);
        benchmark::DoNotOptimize(entity);
    });
    count(state);
}
BENCHMARK(BM_MapParsedValue)->Apply(bothSizes);

static void BM_SimdjsonParseOnly(benchmark::State &state) {
    simdjson::dom::parser parser;
    const simdjson::padded_string padded(reply(state));
    timed(state, [&] {
        auto doc = parser.parse(padded);
        benchmark::DoNotOptimize(doc);
    });
    count(state);
}
BENCHMARK(BM_SimdjsonParseOnly)->Apply(bothSizes);

// The peer: Qt's own parser, parsing alone (no records made).
static void BM_QJsonDocumentParseOnly(benchmark::State &state) {
    const QByteArray bytes = replyBytes(state);
    timed(state, [&] {
        QJsonParseError error;
        const QJsonDocument doc = QJsonDocument::fromJson(bytes, &error);
        if (error.error != QJsonParseError::NoError || !doc.isObject())
            state.SkipWithError("parse failed");
        benchmark::DoNotOptimize(doc);
    });
    count(state);
}
BENCHMARK(BM_QJsonDocumentParseOnly)->Apply(bothSizes);

namespace {

// A plain HTTP server on its own thread that answers every request with one
// reply body, so that the GUI thread's share of a fetch can be timed alone.
class ReplyServer {
public:
    static ReplyServer &serving(const std::string &body) {
        static ReplyServer server;
        server.setBody(body);
        return server;
    }
    QString baseUrl() const { return QStringLiteral("http://127.0.0.1:%1/").arg(port_); }

private:
    ReplyServer() {
        listener_ = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        ::bind(listener_, reinterpret_cast<sockaddr *>(&a), sizeof a);
        ::listen(listener_, 8);
        socklen_t len = sizeof a;
        ::getsockname(listener_, reinterpret_cast<sockaddr *>(&a), &len);
        port_ = ntohs(a.sin_port);
        std::thread([this] {
            for (;;) {
                const int c = ::accept(listener_, nullptr, nullptr);
                if (c < 0)
                    return;
                std::thread([this, c] { serve(c); }).detach();
            }
        }).detach();
    }
    void setBody(const std::string &body) {
        std::lock_guard<std::mutex> lock(lock_);
        if (body_ && *body_ == body)
            return;
        body_ = std::make_shared<const std::string>(body);
    }
    void serve(int c) {
        std::string in;
        char buf[4096];
        for (;;) {
            std::size_t end;
            while ((end = in.find("\r\n\r\n")) == std::string::npos) {
                const ssize_t n = ::read(c, buf, sizeof buf);
                if (n <= 0) {
                    ::close(c);
                    return;
                }
                in.append(buf, std::size_t(n));
            }
            in.erase(0, end + 4);
            std::shared_ptr<const std::string> body;
            {
                std::lock_guard<std::mutex> lock(lock_);
                body = body_;
            }
            const std::string head = "HTTP/1.1 200 OK\r\nContent-Type: application/json\r\nContent-Length: "
                                     + std::to_string(body->size()) + "\r\n\r\n";
            if (!sendAll(c, head.data(), head.size()) || !sendAll(c, body->data(), body->size())) {
                ::close(c);
                return;
            }
        }
    }
    static bool sendAll(int c, const char *p, std::size_t n) {
        while (n) {
            const ssize_t w = ::send(c, p, n, MSG_NOSIGNAL);
            if (w <= 0)
                return false;
            p += w;
            n -= std::size_t(w);
        }
        return true;
    }

    int listener_ = -1;
    int port_ = 0;
    std::mutex lock_;
    std::shared_ptr<const std::string> body_;
};

} // namespace

// The GUI thread's share of a typed fetch of the reply over HTTP (CPU time of
// this thread), beside the wall time until the records are there (what the
// user waits for) and the CPU time of every thread of the program
// ("process_cpu_ms"). A reply that takes longer than a frame to decode is
// decoded on the reply thread, so what is left here is receiving the bytes, in
// pieces between other events.
static void BM_FetchGuiThread(benchmark::State &state) {
    ReplyServer &server = ReplyServer::serving(reply(state));
    DioUtils::instance().getDio().options().baseUrl = server.baseUrl();
    // the longest the event loop went without a turn during a fetch (what the
    // screen froze for), the median over the fetches: one fetch's worst can be
    // the machine's other work
    QElapsedTimer sinceTurn;
    qint64 longestNs = 0;
    std::vector<qint64> longest;
    // a tick every 2 ms (its own cost is small beside the figure; 0 ms would spin)
    QTimer turns;
    turns.setTimerType(Qt::PreciseTimer);
    turns.setInterval(2);
    QObject::connect(&turns, &QTimer::timeout, [&] {
        longestNs = std::max(longestNs, sinceTurn.nsecsElapsed());
        sinceTurn.restart();
    });
    const auto processCpuNs = [] {
        timespec t{};
        ::clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
        return qint64(t.tv_sec) * 1'000'000'000 + t.tv_nsec;
    };
    qint64 processNs = 0;
    for (auto _ : state) {
        const qint64 cpuBefore = processCpuNs();
        longestNs = 0;
        sinceTurn.start();
        turns.start();
        FetchArgs args{.url = QStringLiteral("rows"), .toastFailure = false};
        auto fetched = std::make_unique<Fetched<BenchEntity>>(QCoro::waitFor(DioUtils::instance().fetch<BenchEntity>(std::move(args))));
        turns.stop();
        processNs += processCpuNs() - cpuBefore; // the server thread's share too: it is small beside the decode
        longest.push_back(std::max(longestNs, sinceTurn.nsecsElapsed()));
        if (!fetched->ok() || !fetched->data || fetched->data->data.size() != state.range(0))
            state.SkipWithError("fetch failed");
        // the records' end belongs to the screen that drops them, not to the fetch
        state.PauseTiming();
        fetched.reset();
        state.ResumeTiming();
    }
    count(state);
    std::sort(longest.begin(), longest.end());
    state.counters["process_cpu_ms"] = double(processNs) / 1e6 / double(std::max<benchmark::IterationCount>(1, state.iterations()));
    state.counters["longest_block_ms"] = longest.empty() ? 0.0 : double(longest[longest.size() / 2]) / 1e6;
}
BENCHMARK(BM_FetchGuiThread)->Apply(bothSizes)->UseRealTime();

int main(int argc, char **argv) {
    // fetches need an event loop; nothing else here uses the application
    QCoreApplication app(argc, argv);
    QCoro::waitFor(SpUtil::getInstance());
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
