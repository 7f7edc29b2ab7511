#include "sandbox_bills.h"
#include "sandbox_goods.h"
#include "sandbox_server.h"
#include "sandbox_stock.h"
#include "sandbox_values.h"
#include "sandbox_world.h"

#include <QDate>
#include <QMap>
#include <cmath>

// The purchase–sale–stock summary, computed from the stored bills:
//   GET report/goods_jxc/list  start_time, end_time ("yyyy-MM-dd HH:mm:ss.zzz"), grp_type, page,
//                              page_size, goods_id (optional), q (optional: code, name or barcode)
// One row per goods that posted bills moved in the period (by business date), in
// base units, each movement signed by its effect on stock: purchases and their
// returns, sales and their returns, transfers (both legs), gains, losses,
// checks and assemblies as adjustments. The opening figures are today's stock
// less what the bills moved from the first day on, valued by the books.
namespace {

using Json = nlohmann::ordered_json;
using sandbox_json::intOf;
using sandbox_json::numOf;
using sandbox_json::textOf;

struct JxcFigures {
    double purQty = 0, purTotal = 0, saleQty = 0, saleTotal = 0, adjQty = 0, adjTotal = 0, transQty = 0,
           transTotal = 0;
    double afterStart = 0; // net base quantity moved from the first day on, also after the period
    bool moved = false;
};

double jxcRound(double v, double unit) { return std::round(v / unit) * unit; }

// Net direction of a bill line on stock, summed over its legs.
int jxcDirection(int typeId, bool product) {
    switch (typeId) {
    case 1: case 5: case 8: case 10: return 1;
    case 2: case 4: case 9: return -1;
    case 11: return product ? 1 : -1;
    default: return 0; // orders; transfers net out and are counted apart
    }
}

QDate jxcDay(const QString &time) { return QDate::fromString(time.left(10), QStringLiteral("yyyy-MM-dd")); }

bool jxcMatches(const Json &goods, const QString &q) {
    if (q.isEmpty())
        return true;
    for (const char *key : {"code", "name", "barcode"})
        if (textOf(goods, key).contains(q, Qt::CaseInsensitive))
            return true;
    return false;
}

double jxcRate(const Json &goods, int specId) {
    const auto specs = goods.find("specs");
    if (specs == goods.end() || !specs->is_array())
        return 1.0;
    for (const auto &s : *specs)
        if (intOf(s, "id") == specId)
            return s.value("unit_rate", 1.0);
    return 1.0;
}

SandboxReply goodsJxcList(const SandboxRequest &r, const SandboxWorld &world) {
    const QDate start = jxcDay(r.queryValue(QStringLiteral("start_time")));
    const QDate end = jxcDay(r.queryValue(QStringLiteral("end_time")));
    if (!start.isValid() || !end.isValid())
        return SandboxReply::refusal(QStringLiteral("统计时间不正确"));
    bool hasId = false;
    const int onlyId = r.queryValue(QStringLiteral("goods_id")).toInt(&hasId);
    const QString q = r.queryValue(QStringLiteral("q"));
    const int page = std::max(1, r.queryValue(QStringLiteral("page")).toInt());
    const int pageSize = std::max(1, r.queryValue(QStringLiteral("page_size")).toInt());

    QMap<int, JxcFigures> figures;
    for (const Json &bill : world.bills().documents()) {
        if (bill.value("status", 0) < 1)
            continue;
        const QDate day = jxcDay(textOf(bill, "date"));
        if (!day.isValid() || day < start)
            continue;
        const bool inPeriod = day <= end;
        const int typeId = intOf(bill, "type_id");
        const char *qtyKey = typeId == 10 ? "diff_qty" : "qty";
        for (const auto &row : bill.value("rows", Json::array())) {
            const int goodsId = intOf(row, "goods_id");
            if (hasId && goodsId != onlyId)
                continue;
            const Json *goods = world.goods().find(goodsId);
            if (!goods || !jxcMatches(*goods, q))
                continue;
            const auto expand = row.find("expand");
            const int direction = jxcDirection(typeId, expand != row.end() && expand->is_boolean() && expand->get<bool>());
            JxcFigures &f = figures[goodsId];
            for (const auto &d : row.value("details", Json::array())) {
                const double qty = numOf(d, qtyKey);
                const double base = qty * jxcRate(*goods, intOf(d, "spec_id"));
                const double amount = qty * numOf(d, "price");
                f.afterStart += base * direction;
                if (!inPeriod || (direction == 0 && typeId != 7))
                    continue;
                f.moved = true;
                if (typeId == 1 || typeId == 2) {
                    f.purQty += base * direction;
                    f.purTotal += amount * direction;
                } else if (typeId == 4 || typeId == 5) {
                    f.saleQty += base * direction;
                    f.saleTotal += amount * direction;
                } else if (typeId != 7) { // a transfer's two legs net out over the firm
                    f.adjQty += base * direction;
                    f.adjTotal += amount * direction;
                }
            }
        }
    }

    Json rows = Json::array();
    int skipped = (page - 1) * pageSize;
    for (auto it = figures.cbegin(); it != figures.cend() && int(rows.size()) < pageSize; ++it) {
        if (!it->moved)
            continue;
        if (skipped-- > 0)
            continue;
        const Json &goods = *world.goods().find(it.key());
        double stockNow = 0;
        for (const SandboxStock::Sku &sku : world.stock().skus(0, it.key()))
            stockNow += sku.qty * jxcRate(goods, sku.key.specId);
        const double upQty = jxcRound(stockNow - it->afterStart, 1e-6);
        // the opening value: what the books held at the period's start, warehouse by warehouse
        double upTotal = 0;
        for (const auto &w : world.warehouses)
            upTotal += world.books().heldAt(it.key(), intOf(w, "id"), SandboxBooks::timeOf(start.toString(Qt::ISODate))).second;
        const auto q6 = [](double v) { return jxcRound(v, 1e-6); };
        const auto c2 = [](double v) { return jxcRound(v, 0.01); };
        rows.push_back({{"goods_code", goods.value("code", Json())},
                        {"goods_id", it.key()},
                        {"goods_name", goods.value("name", Json())},
                        {"unit_name", goods.value("unit_name", Json())},
                        {"photo", goods.value("photo", Json())},
                        {"pur_qty", q6(it->purQty)},
                        {"pur_total", c2(it->purTotal)},
                        {"sale_qty", q6(it->saleQty)},
                        {"sale_total", c2(it->saleTotal)},
                        {"up_qty", upQty},
                        {"up_total", c2(upTotal)},
                        {"adj_qty", q6(it->adjQty)},
                        {"adj_total", c2(it->adjTotal)},
                        {"trans_qty", q6(it->transQty)},
                        {"trans_total", c2(it->transTotal)}});
    }
    return SandboxReply::ok(rows);
}

} // namespace

void register_goods_jxc(SandboxServer &server) {
    server.route(QStringLiteral("GET"), QStringLiteral("report/goods_jxc/list"),
                 [world = &SandboxWorld::of(server)](const SandboxRequest &r) { return goodsJxcList(r, *world); });
}
