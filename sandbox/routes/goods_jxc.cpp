#include "sandbox_bills.h"
#include "sandbox_books.h"
#include "sandbox_goods.h"
#include "sandbox_server.h"
#include "sandbox_stock.h"
#include "sandbox_values.h"
#include "sandbox_world.h"

#include <QDate>
#include <algorithm>
#include <cmath>
#include <string_view>
#include <unordered_map>

// The purchase–sale–stock summary and its detail, from the posted lines of the books:
//   GET report/goods_jxc/list     start_time, end_time ("yyyy-MM-dd HH:mm:ss.zzz"), grp_type, page,
//                                 page_size, goods_id (optional), q (optional: code, name or barcode)
//   GET report/goods_jxc/history  start_time, end_time, id (the goods), grp_index, page, page_size
// Both give the whole result's "sum" of the figures and its row "count" beside the page.
// The list has one row per goods that posted lines moved in the period (by business
// date), in base units, every figure at cost and signed by its effect on stock, so
// that each row's opening plus its movements is its closing stock, quantity and
// value, as the stock list shows it at the period's end: purchases and their
// returns, sales and their returns, transfers (both legs, which net out over the
// firm), and as adjustments gains, losses, checks, assemblies and what the books
// revalued (cost adjustments, stock run out held at the average). The opening is
// what the books held at the first second of the period.
// The history gives the lines' movements bill by bill (a transfer's two legs
// apart). The books index their lines by day, so a period reads only its own days.
namespace goods_jxc_routes {
namespace {

using Json = nlohmann::ordered_json;
using Line = SandboxBooks::Line;
using sandbox_json::intOf;
using sandbox_json::textOf;

enum class Kind { purchase, sale, transfer, adjust };

// One leg of a line on stock: its kind, base quantity and value at cost, signed.
struct Leg {
    Kind kind;
    int whseId;
    double qty;
    double total;
};

double cents(double v) { return std::round(v * 100) / 100; }
double tidy(double v) { return std::round(v * 1e6) / 1e6; }

// The legs of a line at cost; none for the types that move no stock (orders, cost
// adjustments). Rounded where they are shown: a row's column, a bill's history row.
template <class Visit>
void legsOf(const Line &l, Visit visit) {
    const double cost = std::abs(l.costTotal);
    switch (l.typeId) {
    case 1: visit(Leg{Kind::purchase, l.whseId, l.baseQty, l.costTotal}); break;
    case 2: visit(Leg{Kind::purchase, l.whseId, -l.baseQty, -cost}); break;
    case 4: visit(Leg{Kind::sale, l.whseId, -l.baseQty, -cost}); break;
    case 5: visit(Leg{Kind::sale, l.whseId, l.baseQty, cost}); break;
    case 7:
        visit(Leg{Kind::transfer, l.whseId, -l.baseQty, -cost});
        visit(Leg{Kind::transfer, l.whseInId, l.baseQty, cost});
        break;
    case 8: case 10: visit(Leg{Kind::adjust, l.whseId, l.baseQty, l.costTotal}); break;
    case 9: visit(Leg{Kind::adjust, l.whseId, -l.baseQty, -cost}); break;
    case 11: {
        const double sign = l.product ? 1 : -1;
        visit(Leg{Kind::adjust, l.whseId, sign * l.baseQty, sign * cost});
        break;
    }
    default: break;
    }
}

QDate dayOfText(const QString &time) { return QDate::fromString(time.left(10), QStringLiteral("yyyy-MM-dd")); }

// The period of a request as Julian days, or the refusal.
std::optional<QString> periodOf(const SandboxRequest &r, int &startDay, int &endDay) {
    const QDate start = dayOfText(r.queryValue(QStringLiteral("start_time")));
    const QDate end = dayOfText(r.queryValue(QStringLiteral("end_time")));
    if (!start.isValid() || !end.isValid())
        return QStringLiteral("统计时间不正确");
    startDay = int(start.toJulianDay());
    endDay = int(end.toJulianDay());
    return std::nullopt;
}

bool matches(const Json &goods, const QString &q) {
    if (q.isEmpty())
        return true;
    for (const char *key : {"code", "name", "barcode"})
        if (textOf(goods, key).contains(q, Qt::CaseInsensitive))
            return true;
    return false;
}

struct Figures {
    double purQty = 0, purTotal = 0, saleQty = 0, saleTotal = 0, transQty = 0, transTotal = 0, adjQty = 0,
           adjTotal = 0;
    void add(const Leg &leg) {
        switch (leg.kind) {
        case Kind::purchase: purQty += leg.qty; purTotal += leg.total; break;
        case Kind::sale: saleQty += leg.qty; saleTotal += leg.total; break;
        case Kind::transfer: transQty += leg.qty; transTotal += leg.total; break;
        case Kind::adjust: adjQty += leg.qty; adjTotal += leg.total; break;
        }
    }
};

// Visits the alive lines of the days from `fromDay` to `toDay`, in posting order.
template <class Visit>
void linesFrom(const SandboxBooks &books, int fromDay, int toDay, Visit visit) {
    const auto &lines = books.lines();
    const auto end = books.linesByDay().upper_bound(toDay);
    for (auto it = books.linesByDay().lower_bound(fromDay); it != end; ++it)
        for (const int i : it->second)
            if (lines[size_t(i)].alive)
                visit(it->first, lines[size_t(i)]);
}

SandboxReply goodsJxcList(const SandboxRequest &r, const SandboxWorld &world) {
    int startDay = 0, endDay = 0;
    if (const auto refused = periodOf(r, startDay, endDay))
        return SandboxReply::refusal(*refused);
    bool hasId = false;
    const int onlyId = r.queryValue(QStringLiteral("goods_id")).toInt(&hasId);
    const QString q = r.queryValue(QStringLiteral("q"));
    const int page = std::max(1, r.queryValue(QStringLiteral("page")).toInt());
    const int pageSize = std::max(1, r.queryValue(QStringLiteral("page_size")).toInt());

    std::unordered_map<int, bool> shown; // goods: found and matching the search
    const auto isShown = [&](int goodsId) {
        if (hasId && goodsId != onlyId)
            return false;
        auto seen = shown.find(goodsId);
        if (seen == shown.end()) {
            const Json *goods = world.goods().find(goodsId);
            seen = shown.emplace(goodsId, goods && matches(*goods, q)).first;
        }
        return seen->second;
    };
    std::unordered_map<int, Figures> figures;
    linesFrom(world.books(), startDay, endDay, [&](int, const Line &l) {
        if (isShown(l.goodsId))
            legsOf(l, [&](const Leg &leg) { figures[l.goodsId].add(leg); });
    });
    // What the books held at the start and the end, per goods over its warehouses.
    const SandboxBooks &books = world.books();
    const int startTime = SandboxBooks::timeOfDay(startDay), endTime = SandboxBooks::timeOfDay(endDay + 1);
    struct Held {
        double upQty = 0, upValue = 0, finalValue = 0;
    };
    std::unordered_map<int, Held> held;
    for (const auto &[goodsId, whseId] : books.holdings()) {
        if (!isShown(goodsId))
            continue;
        if (!figures.count(goodsId))
            continue;
        const auto up = books.heldAt(goodsId, whseId, startTime);
        const auto end = books.heldAt(goodsId, whseId, endTime);
        Held &h = held[goodsId];
        h.upQty += up.first;
        h.upValue += up.second;
        h.finalValue += end.second;
    }

    std::vector<int> ids;
    ids.reserve(held.size());
    for (const auto &entry : held)
        ids.push_back(entry.first);
    std::sort(ids.begin(), ids.end());

    // Every row is made for the whole result's sums; the page keeps its own.
    static constexpr const char *kFigures[] = {"up_qty",   "up_total",   "pur_qty",  "pur_total",
                                               "sale_qty", "sale_total", "trans_qty", "trans_total",
                                               "adj_qty",  "adj_total"};
    std::unordered_map<std::string, double> sums;
    const size_t from = size_t(page - 1) * size_t(pageSize);
    Json rows = Json::array();
    for (size_t i = 0; i < ids.size(); ++i) {
        const int id = ids[i];
        const auto found = figures.find(id);
        const Figures f = found == figures.end() ? Figures{} : found->second;
        const Held &h = held.at(id);
        const Json &goods = *world.goods().find(id);
        // The books' revaluations are adjustments too: the row closes at the value held.
        const double up = cents(h.upValue);
        const double adjTotal = cents(h.finalValue) - up - cents(f.purTotal) - cents(f.saleTotal) - cents(f.transTotal);
        Json row{{"goods_code", goods.value("code", Json())},
                 {"goods_id", id},
                 {"goods_name", goods.value("name", Json())},
                 {"unit_name", goods.value("unit_name", Json())},
                 {"photo", goods.value("photo", Json())},
                 {"pur_qty", tidy(f.purQty)},
                 {"pur_total", cents(f.purTotal)},
                 {"sale_qty", tidy(f.saleQty)},
                 {"sale_total", cents(f.saleTotal)},
                 {"up_qty", tidy(h.upQty)},
                 {"up_total", up},
                 {"adj_qty", tidy(f.adjQty)},
                 {"adj_total", cents(adjTotal)},
                 {"trans_qty", tidy(f.transQty)},
                 {"trans_total", cents(f.transTotal)}};
        double finalQty = 0, finalTotal = 0;
        for (const char *key : kFigures) {
            const double v = row[key].get<double>();
            sums[key] += v;
            (std::string_view(key).ends_with("_qty") ? finalQty : finalTotal) += v;
        }
        sums["final_qty"] += tidy(finalQty);
        sums["final_total"] += tidy(finalTotal);
        if (i >= from && int(rows.size()) < pageSize)
            rows.push_back(std::move(row));
    }
    Json sum = Json::object();
    for (const char *key : kFigures)
        sum[key] = std::string_view(key).ends_with("_qty") ? tidy(sums[key]) : cents(sums[key]);
    sum["final_qty"] = tidy(sums["final_qty"]);
    sum["final_total"] = cents(sums["final_total"]);
    return SandboxReply::page(rows, sum, qint64(ids.size()));
}

SandboxReply goodsJxcHistory(const SandboxRequest &r, const SandboxWorld &world) {
    int startDay = 0, endDay = 0;
    if (const auto refused = periodOf(r, startDay, endDay))
        return SandboxReply::refusal(*refused);
    bool hasId = false;
    const int goodsId = r.queryValue(QStringLiteral("id")).toInt(&hasId);
    if (!hasId || !world.goods().find(goodsId))
        return SandboxReply::refusal(QStringLiteral("货品不存在：%1").arg(r.queryValue(QStringLiteral("id"))));
    const int page = std::max(1, r.queryValue(QStringLiteral("page")).toInt());
    const int pageSize = std::max(1, r.queryValue(QStringLiteral("page_size")).toInt());

    // One row per bill and warehouse leg, in posting order (business date, time, bill).
    struct Row {
        int time, billId, typeId, whseId;
        bool in;
        double qty = 0, total = 0;
    };
    std::vector<Row> rows;
    linesFrom(world.books(), startDay, endDay, [&](int, const Line &l) {
        if (l.goodsId != goodsId)
            return;
        legsOf(l, [&](const Leg &leg) {
            const bool in = leg.qty > 0 || (leg.qty == 0 && leg.total >= 0);
            // A bill's lines are posted together: only the rows at the end can be its own.
            auto same = rows.rbegin();
            while (same != rows.rend() && same->billId == l.billId && (same->whseId != leg.whseId || same->in != in))
                ++same;
            if (same == rows.rend() || same->billId != l.billId) {
                rows.push_back({l.time, l.billId, l.typeId, leg.whseId, in});
                same = rows.rbegin();
            }
            same->qty += leg.qty;
            same->total += leg.total;
        });
    });
    std::stable_sort(rows.begin(), rows.end(), [](const Row &a, const Row &b) {
        return a.time != b.time ? a.time < b.time : a.billId < b.billId;
    });

    Json out = Json::array();
    const auto &bills = world.bills().documents();
    for (size_t i = size_t(page - 1) * size_t(pageSize); i < rows.size() && int(out.size()) < pageSize; ++i) {
        const Row &row = rows[i];
        const auto bill = bills.constFind(row.billId);
        const Json none = Json::object();
        const Json &b = bill == bills.cend() ? none : *bill;
        out.push_back({{"id", row.billId},
                       {"type_id", row.typeId},
                       {"date", QDate::fromJulianDay(SandboxBooks::dayOf(row.time)).toString(Qt::ISODate).toStdString()},
                       {"tp_id", intOf(b, "tp_id") ? Json(intOf(b, "tp_id")) : Json()},
                       {"tp_name", textOf(b, "tp_name").toStdString()},
                       {"qty", tidy(row.qty)},
                       {"total", cents(row.total)},
                       {"summary", textOf(b, "summary").toStdString()}});
    }
    double qty = 0, total = 0;
    for (const Row &row : rows) {
        qty += tidy(row.qty);
        total += cents(row.total);
    }
    return SandboxReply::page(out, Json{{"qty", tidy(qty)}, {"total", cents(total)}}, qint64(rows.size()));
}

} // namespace
} // namespace goods_jxc_routes

void register_goods_jxc(SandboxServer &server) {
    const SandboxWorld *world = &SandboxWorld::of(server);
    server.route(QStringLiteral("GET"), QStringLiteral("report/goods_jxc/list"),
                 [world](const SandboxRequest &r) { return goods_jxc_routes::goodsJxcList(r, *world); });
    server.route(QStringLiteral("GET"), QStringLiteral("report/goods_jxc/history"),
                 [world](const SandboxRequest &r) { return goods_jxc_routes::goodsJxcHistory(r, *world); });
}
