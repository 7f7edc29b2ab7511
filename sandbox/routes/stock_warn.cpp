/*
 * Answers two read-only stock queries by working them out from the world on each request, with no
 * result kept between calls. Both handlers filter first, add up what passed, and let only the rows
 * depend on the page, so the sum and the count describe the whole result. The warning list does
 * this in one pass and keeps the order in which sandboxStockWarnings delivers; the batch list has
 * to collect and sort before it can cut a page. The routes hold a bare pointer to the world, which
 * must outlive them.
 */
#include "sandbox_books.h"
#include "clock/clock.h"
#include "sandbox_firm.h"
#include "sandbox_goods.h"
#include "sandbox_server.h"
#include "sandbox_stock.h"
#include "sandbox_stock_report.h"
#include "sandbox_stock_warn.h"
#include "sandbox_values.h"
#include "sandbox_world.h"

#include <QDate>
#include <QHash>
#include <algorithm>

// The stock warnings and the batches by expiry, from the live stock:
//   GET report/stock/warn       page, page_size, warn_type ("upper", "lower", "" both), whse_id (optional)
//                               (both lists: "sum" of the figures and "count" of the whole result beside the page)
//                               → the goods outside their limits per warehouse, worst first (base units)
//   GET report/stock/batch_exp  page, page_size, exp_state (1: within the warning days or past),
//                               whse_id, goods_str (code or name), batch_str (batch code), all optional
//                               → the batches in stock of goods that keep expiry, soonest expiry first,
//                                 valued by the books
namespace stock_warn_routes {
namespace {

using Json = nlohmann::ordered_json;
using sandbox_json::intOf;
using sandbox_json::textOf;

struct Paging {
    qsizetype from = 0, size = 40;
};

// A missing or unreadable number reads as 0 and is raised to 1, so from is never negative. Page 3
// of size 20 starts at row (3 - 1) * 20 = 40. The product is taken in qsizetype, so a high page
// number is not limited to the range of int.
Paging pagingOf(const SandboxRequest &r) {
    const int page = std::max(1, r.queryValue(QStringLiteral("page")).toInt());
    const int size = std::max(1, r.queryValue(QStringLiteral("page_size")).toInt());
    return {qsizetype(page - 1) * size, size};
}

// An id that matches no warehouse gives an empty name instead of failing the whole list.
std::string whseName(const SandboxWorld &world, int whseId) {
    const Json w = SandboxWorld::findIn(world.warehouses, whseId);
    return w.is_object() ? w.value("name", std::string()) : std::string();
}

SandboxReply warnList(const SandboxRequest &r, const SandboxWorld &world) {
    const QString type = r.queryValue(QStringLiteral("warn_type"));
    // An unknown type is refused here because the filter below would let it through as if both
    // kinds were wanted.
    if (!type.isEmpty() && type != QLatin1String("upper") && type != QLatin1String("lower"))
        return SandboxReply::refusal(QStringLiteral("预警类型不正确：%1").arg(type));
    const int whseId = r.queryValue(QStringLiteral("whse_id")).toInt();
    const Paging p = pagingOf(r);
    Json rows = Json::array();
    // Counts every match, not just those before the page, and so ends up as the total count of the
    // reply.
    qsizetype skipped = 0;
    double qty = 0;
    for (const SandboxStockWarning &w : sandboxStockWarnings(world)) {
        if ((type == QLatin1String("upper") && !w.upper) || (type == QLatin1String("lower") && w.upper))
            continue;
        if (whseId != 0 && w.whseId != whseId)
            continue;
        // Added before the page test, so the sum covers matches on other pages too.
        qty += w.qty;
        // The increment stands left of the ||, so it also runs once the page is full. With page 2
        // of size 2, matches 0 and 1 are passed over, 2 and 3 become rows, and a fifth match adds
        // no row but still raises the count to 5.
        if (skipped++ < p.from || qsizetype(rows.size()) >= p.size)
            continue;
        const Json &g = *w.goods;
        const SandboxStockLimits limits = sandboxStockLimits(g);
        // A limit that is not set goes out as null, which keeps it distinct from a limit of 0.
        rows.push_back(Json{{"id", intOf(g, "id")},
                            {"code", g.value("code", std::string())},
                            {"name", g.value("name", std::string())},
                            {"photo", g.value("photo", std::string())},
                            {"unit_name", g.value("unit_name", std::string())},
                            {"whse_id", w.whseId},
                            {"whse_name", whseName(world, w.whseId)},
                            {"qty", w.qty},
                            {"lower_limit", limits.lower ? Json(*limits.lower) : Json()},
                            {"upper_limit", limits.upper ? Json(*limits.upper) : Json()}});
    }
    return SandboxReply::page(std::move(rows), Json{{"qty", sandboxStockTidy(qty)}}, skipped);
}

SandboxReply batchExpList(const SandboxRequest &r, const SandboxWorld &world) {
    const bool warnedOnly = r.queryValue(QStringLiteral("exp_state")).toInt() == 1;
    const int whseId = r.queryValue(QStringLiteral("whse_id")).toInt();
    const QString goodsStr = r.queryValue(QStringLiteral("goods_str")).trimmed();
    const QString batchStr = r.queryValue(QStringLiteral("batch_str")).trimmed();
    const QDate today = Clock::today();
    // Decides whether price and value keys appear in the reply; the values are worked out either
    // way.
    const bool cost = sandboxUserSeesCost(world, r.account);

    // Keeps pointers beside the derived figures, so the batches and goods they point to must stay
    // in place until the rows are built.
    struct Found {
        const SandboxStock::Batch *batch;
        const Json *goods;
        QDate expiry; // invalid without production date or shelf life
        double qty;   // base units
        double total;
    };
    std::vector<Found> found;
    QHash<int, QPair<double, double>> sums; // goods: quantity, value of its batches listed
    for (const SandboxStock::Batch &b : world.stock().allBatches()) {
        // Batches with nothing left are dropped, and warehouse 0 stands for no warehouse filter.
        if (b.qty <= 0 || (whseId != 0 && b.key.whseId != whseId))
            continue;
        const Json *g = world.goods().find(b.key.goodsId);
        if (!g || !g->value("exp_state", false))
            continue;
        if (!batchStr.isEmpty() && !b.code.contains(batchStr, Qt::CaseInsensitive))
            continue;
        if (!goodsStr.isEmpty() && !textOf(*g, "code").contains(goodsStr, Qt::CaseInsensitive)
            && !textOf(*g, "name").contains(goodsStr, Qt::CaseInsensitive))
            continue;
        // A batch made on 1 January with a shelf life of 30 days expires on 31 January. An
        // unreadable production date or a shelf life of 0 leaves the expiry invalid instead of
        // guessing one.
        const int shelfLife = intOf(*g, "exp_days");
        const QDate made = QDate::fromString(b.prodDate, Qt::ISODate);
        const QDate expiry = made.isValid() && shelfLife > 0 ? made.addDays(shelfLife) : QDate();
        // daysTo is negative for a past expiry, so expired batches pass as well. With warn_days
        // 30, a batch expiring in 30 days is listed and one expiring in 31 is not. Batches without
        // an expiry appear only when this filter is off.
        if (warnedOnly && (!expiry.isValid() || today.daysTo(expiry) > intOf(*g, "warn_days")))
            continue;
        // The batch quantity counts units of its spec: 5 at a rate of 12 become 60 base units.
        // skuValue below gets the unconverted quantity together with the spec id.
        const double qty = sandboxStockTidy(b.qty * world.goods().unitRate(b.key.goodsId, b.key.specId));
        const double total = sandboxStockCents(world.books().skuValue(b.key.goodsId, b.key.whseId, b.key.specId, b.qty));
        found.push_back({&b, g, expiry, qty, total});
        // Summed after the filters, so sum_qty and sum_total cover the goods' listed batches, not
        // its whole stock.
        auto &s = sums[b.key.goodsId];
        s.first += qty;
        s.second += total;
    }
    // Soonest expiry first; batches without one last; then by batch id, so pages never overlap.
    std::stable_sort(found.begin(), found.end(), [](const Found &a, const Found &b) {
        // Validity is compared first, which puts batches without an expiry last; comparing the
        // dates alone would not ensure that.
        if (a.expiry.isValid() != b.expiry.isValid())
            return a.expiry.isValid();
        if (a.expiry != b.expiry)
            return a.expiry < b.expiry;
        return a.batch->id < b.batch->id;
    });

    const Paging p = pagingOf(r);
    Json rows = Json::array();
    // A page past the end runs no turn of the loop and yields an empty list, while the sum and
    // count stay the same.
    for (qsizetype i = p.from; i < qsizetype(found.size()) && i < p.from + p.size; ++i) {
        const Found &f = found[size_t(i)];
        const SandboxStock::Batch &b = *f.batch;
        const Json &g = *f.goods;
        const auto s = sums.value(b.key.goodsId);
        Json row{{"goods_id", b.key.goodsId},
                 {"goods_code", g.value("code", std::string())},
                 {"goods_name", g.value("name", std::string())},
                 {"goods_photo", g.value("photo", std::string())},
                 {"whse_id", b.key.whseId},
                 {"whse_name", whseName(world, b.key.whseId)},
                 {"batch_code", b.code.toStdString()},
                 {"prod_date", b.prodDate.toStdString()},
                 {"exp_days", intOf(g, "exp_days")},
                 {"warn_days", intOf(g, "warn_days")},
                 {"qty", f.qty},
                 {"sum_qty", sandboxStockTidy(s.first)}};
        // Without the right to see cost the keys are left out altogether, not sent as 0.
        if (cost) {
            row["price"] = sandboxStockTidy(world.books().unitCost(b.key.goodsId, b.key.whseId));
            row["total"] = f.total;
            row["sum_total"] = sandboxStockCents(s.second);
        }
        rows.push_back(std::move(row));
    }
    // Runs over found, not over rows, to cover all pages.
    double qty = 0, total = 0;
    for (const Found &f : found) {
        qty += f.qty;
        total += f.total;
    }
    Json sum{{"qty", sandboxStockTidy(qty)}};
    if (cost)
        sum["total"] = sandboxStockCents(total);
    return SandboxReply::page(std::move(rows), std::move(sum), qint64(found.size()));
}

} // namespace
} // namespace stock_warn_routes

void register_stock_warn(SandboxServer &server) {
    using namespace stock_warn_routes;
    const SandboxWorld *world = &SandboxWorld::of(server);
    server.route(QStringLiteral("GET"), QStringLiteral("report/stock/warn"),
                 [world](const SandboxRequest &r) { return warnList(r, *world); });
    server.route(QStringLiteral("GET"), QStringLiteral("report/stock/batch_exp"),
                 [world](const SandboxRequest &r) { return batchExpList(r, *world); });
}
