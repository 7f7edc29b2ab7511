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
#include <unordered_map>

// The purchase–sale–stock summary and its detail, from the posted lines of the books:
//   GET report/goods_jxc/list     start_time, end_time ("yyyy-MM-dd HH:mm:ss.zzz"), grp_type, page,
//                                 page_size, goods_id (optional), q (optional: code, name or barcode)
//   GET report/goods_jxc/history  start_time, end_time, id (the goods), grp_index, page, page_size
// The list has one row per goods that posted lines moved in the period (by business
// date), in base units, each movement signed by its effect on stock: purchases and
// their returns at their amounts, sales and their returns at theirs, transfers
// (both legs, which net out over the firm), gains, losses, checks and assemblies
// as adjustments at cost. The opening quantity is today's stock less what the
// lines moved from the first day on; its value is what the books held then.
// The history gives the same movements bill by bill (a transfer's two legs
// apart), so its rows add up to the list's row. The books index their lines by
// day, so a period reads only its own days and those after it.
namespace goods_jxc_routes {
namespace {

using Json = nlohmann::ordered_json;
using Line = SandboxBooks::Line;
using sandbox_json::intOf;
using sandbox_json::textOf;

enum class Kind { purchase, sale, transfer, adjust };

// One leg of a line on stock: its kind, base quantity and amount (to the cent), signed.
struct Leg {
    Kind kind;
    int whseId;
    double qty;
    double total;
};

double cents(double v) { return std::round(v * 100) / 100; }
double tidy(double v) { return std::round(v * 1e6) / 1e6; }

// The legs of a line; none for the types that move no stock (orders, cost adjustments).
template <class Visit>
void legsOf(const Line &l, Visit visit) {
    switch (l.typeId) {
    case 1: visit(Leg{Kind::purchase, l.whseId, l.baseQty, cents(l.amount)}); break;
    case 2: visit(Leg{Kind::purchase, l.whseId, -l.baseQty, -cents(l.amount)}); break;
    case 4: visit(Leg{Kind::sale, l.whseId, -l.baseQty, -cents(l.amount)}); break;
    case 5: visit(Leg{Kind::sale, l.whseId, l.baseQty, cents(l.amount)}); break;
    case 7:
        visit(Leg{Kind::transfer, l.whseId, -l.baseQty, -cents(std::abs(l.costTotal))});
        visit(Leg{Kind::transfer, l.whseInId, l.baseQty, cents(std::abs(l.costTotal))});
        break;
    case 8: case 10: visit(Leg{Kind::adjust, l.whseId, l.baseQty, cents(l.costTotal)}); break;
    case 9: visit(Leg{Kind::adjust, l.whseId, -l.baseQty, -cents(std::abs(l.costTotal))}); break;
    case 11: {
        const double sign = l.product ? 1 : -1;
        visit(Leg{Kind::adjust, l.whseId, sign * l.baseQty, sign * cents(std::abs(l.costTotal))});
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
    double afterStart = 0; // net base quantity moved from the first day on, also after the period
    bool moved = false;
    void add(const Leg &leg) {
        moved = true;
        switch (leg.kind) {
        case Kind::purchase: purQty += leg.qty; purTotal += leg.total; break;
        case Kind::sale: saleQty += leg.qty; saleTotal += leg.total; break;
        case Kind::transfer: transQty += leg.qty; transTotal += leg.total; break;
        case Kind::adjust: adjQty += leg.qty; adjTotal += leg.total; break;
        }
    }
};

// Visits the alive lines of the days from `fromDay` on, in posting order.
template <class Visit>
void linesFrom(const SandboxBooks &books, int fromDay, Visit visit) {
    const auto &lines = books.lines();
    for (auto it = books.linesByDay().lower_bound(fromDay); it != books.linesByDay().end(); ++it)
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

    std::unordered_map<int, Figures> figures;
    std::unordered_map<int, bool> shown; // goods: found and matching the search
    linesFrom(world.books(), startDay, [&](int day, const Line &l) {
        if (hasId && l.goodsId != onlyId)
            return;
        auto seen = shown.find(l.goodsId);
        if (seen == shown.end()) {
            const Json *goods = world.goods().find(l.goodsId);
            seen = shown.emplace(l.goodsId, goods && matches(*goods, q)).first;
        }
        if (!seen->second)
            return;
        Figures &f = figures[l.goodsId];
        const bool inPeriod = day <= endDay;
        legsOf(l, [&](const Leg &leg) {
            f.afterStart += leg.qty;
            if (inPeriod)
                f.add(leg);
        });
    });

    std::vector<int> ids;
    ids.reserve(figures.size());
    for (const auto &[id, f] : figures)
        if (f.moved)
            ids.push_back(id);
    std::sort(ids.begin(), ids.end());

    Json rows = Json::array();
    const int startTime = SandboxBooks::timeOfDay(startDay);
    for (size_t i = size_t(page - 1) * size_t(pageSize); i < ids.size() && int(rows.size()) < pageSize; ++i) {
        const int id = ids[i];
        const Figures &f = figures.at(id);
        const Json &goods = *world.goods().find(id);
        double stockNow = 0;
        for (const SandboxStock::Sku &sku : world.stock().skus(0, id))
            stockNow += sku.qty * world.goods().unitRate(id, sku.key.specId);
        double upTotal = 0;
        for (const auto &w : world.warehouses)
            upTotal += world.books().heldAt(id, intOf(w, "id"), startTime).second;
        rows.push_back({{"goods_code", goods.value("code", Json())},
                        {"goods_id", id},
                        {"goods_name", goods.value("name", Json())},
                        {"unit_name", goods.value("unit_name", Json())},
                        {"photo", goods.value("photo", Json())},
                        {"pur_qty", tidy(f.purQty)},
                        {"pur_total", cents(f.purTotal)},
                        {"sale_qty", tidy(f.saleQty)},
                        {"sale_total", cents(f.saleTotal)},
                        {"up_qty", tidy(stockNow - f.afterStart)},
                        {"up_total", cents(upTotal)},
                        {"adj_qty", tidy(f.adjQty)},
                        {"adj_total", cents(f.adjTotal)},
                        {"trans_qty", tidy(f.transQty)},
                        {"trans_total", cents(f.transTotal)}});
    }
    return SandboxReply::ok(rows);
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
    linesFrom(world.books(), startDay, [&](int day, const Line &l) {
        if (day > endDay || l.goodsId != goodsId)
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
    return SandboxReply::ok(out);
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
