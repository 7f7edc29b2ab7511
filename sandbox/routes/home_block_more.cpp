#include "sandbox_goods.h"
#include "clock/clock.h"
#include "sandbox_money.h"
#include "sandbox_server.h"
#include "sandbox_stock.h"
#include "sandbox_stock_warn.h"
#include "sandbox_values.h"
#include "sandbox_world.h"

#include <QDate>
#include <QDateTime>
#include <QHash>
#include <algorithm>
#include <cmath>

// The stock and money blocks of the dashboard, worked out of the live world:
//   GET home/block/goods_stock_warn                → goods above their upper or below their lower
//                                                    limit, per warehouse, ten of each, worst first
//   GET home/block/goods_exp_warn                  → batches within their warning days of expiry or
//                                                    past it, ten: the soonest to expire, then the
//                                                    most recently expired
//   GET home/block/money_account start_time, end_time → per money account the money in and out of
//                                                    the posted bills of those days
namespace home_block_more {
namespace {

using Json = nlohmann::ordered_json;
using sandbox_json::cents;
using sandbox_json::intOf;
using sandbox_json::textOf;

constexpr int kRowsShown = 10;

std::string whseName(const SandboxWorld &world, int whseId) {
    const Json w = SandboxWorld::findIn(world.warehouses, whseId);
    return w.is_object() ? w.value("name", std::string()) : std::string();
}

Json stockWarn(const SandboxWorld &world) {
    Json upper = Json::array(), lower = Json::array();
    for (const SandboxStockWarning &w : sandboxStockWarnings(world)) {
        Json &list = w.upper ? upper : lower;
        if (list.size() >= kRowsShown)
            continue;
        const Json &g = *w.goods;
        const SandboxStockLimits limits = sandboxStockLimits(g);
        list.push_back(Json{{"id", intOf(g, "id")},
                            {"code", g.value("code", std::string())},
                            {"name", g.value("name", std::string())},
                            {"photo", g.value("photo", std::string())},
                            {"qty", w.qty},
                            {"lower_limit", limits.lower ? Json(*limits.lower) : Json()},
                            {"upper_limit", limits.upper ? Json(*limits.upper) : Json()},
                            {"whse_id", w.whseId},
                            {"whse_name", whseName(world, w.whseId)}});
    }
    return Json{{"upper_list", upper}, {"lower_list", lower}};
}

Json expWarn(const SandboxWorld &world, const QDate &today) {
    struct Row {
        int days;
        Json json;
    };
    QList<Row> rows;
    for (const SandboxStock::Batch &b : world.stock().allBatches()) {
        if (b.qty <= 0)
            continue;
        const Json *g = world.goods().find(b.key.goodsId);
        if (!g || !g->value("exp_state", false))
            continue;
        const int shelfLife = intOf(*g, "exp_days");
        const QDate made = QDate::fromString(b.prodDate, Qt::ISODate);
        if (shelfLife <= 0 || !made.isValid())
            continue;
        const int left = int(today.daysTo(made.addDays(shelfLife)));
        const int warn = intOf(*g, "warn_days");
        if (left > warn)
            continue;
        rows.append({left, Json{{"goods_id", intOf(*g, "id")},
                                {"goods_code", g->value("code", std::string())},
                                {"goods_name", g->value("name", std::string())},
                                {"goods_photo", g->value("photo", std::string())},
                                {"batch_code", b.code.toStdString()},
                                {"stock_qty", std::round(b.qty * world.goods().unitRate(b.key.goodsId, b.key.specId) * 1e6) / 1e6},
                                {"prod_date", b.prodDate.toStdString()},
                                {"exp_days", shelfLife},
                                {"expire_days", left},
                                {"warn_days", warn},
                                {"whse_id", b.key.whseId},
                                {"whse_name", whseName(world, b.key.whseId)}}});
    }
    // What is still to sell first, the soonest to expire at the top; then what
    // has expired, the most recent first.
    const auto rank = [](int days) { return days >= 0 ? std::pair(0, days) : std::pair(1, -days); };
    std::stable_sort(rows.begin(), rows.end(), [&](const Row &a, const Row &b) { return rank(a.days) < rank(b.days); });
    Json out = Json::array();
    for (const Row &r : rows.mid(0, kRowsShown))
        out.push_back(r.json);
    return out;
}

// Each account's money in and out over the days: the net of each bill on it,
// so a bill posted and taken back again moves nothing.
Json moneyAccounts(const SandboxWorld &world, const QDate &from, const QDate &to) {
    QHash<QPair<QString, int>, double> perBill;
    for (const SandboxMoneyMove &m : world.money().moves()) {
        const QDate d = QDate::fromString(m.date.left(10), Qt::ISODate);
        if (d.isValid() && d >= from && d <= to)
            perBill[{m.code, m.billId}] += m.money;
    }
    QHash<QString, std::pair<double, double>> totals; // code: in, out
    for (auto it = perBill.cbegin(); it != perBill.cend(); ++it) {
        auto &t = totals[it.key().first];
        (it.value() > 0 ? t.first : t.second) += it.value();
    }
    Json out = Json::array();
    for (const Json &s : world.subjects) {
        const QString code = textOf(s, "code");
        if (!SandboxMoney::isAccount(code))
            continue;
        const auto t = totals.value(code);
        out.push_back(Json{{"subject_code", code.toStdString()},
                           {"subject_name", s.value("name", std::string())},
                           {"receipt_total", cents(t.first)},
                           {"pay_total", cents(t.second)}});
    }
    return out;
}

} // namespace
} // namespace home_block_more

void register_home_block_more(SandboxServer &server) {
    using namespace home_block_more;
    const SandboxWorld *world = &SandboxWorld::of(server);

    server.route(QStringLiteral("GET"), QStringLiteral("home/block/goods_stock_warn"),
                 [world](const SandboxRequest &) { return SandboxReply::ok(stockWarn(*world)); });

    server.route(QStringLiteral("GET"), QStringLiteral("home/block/goods_exp_warn"),
                 [world](const SandboxRequest &) { return SandboxReply::ok(expWarn(*world, Clock::today())); });

    server.route(QStringLiteral("GET"), QStringLiteral("home/block/money_account"), [world](const SandboxRequest &r) {
        const auto start = sandbox_query::timeOf(r, "start_time"), end = sandbox_query::timeOf(r, "end_time");
        if (!start || !end)
            return SandboxReply::refusal(QStringLiteral("时间格式不正确"));
        if (*end < *start)
            return SandboxReply::refusal(QStringLiteral("时间范围无效"));
        return SandboxReply::ok(moneyAccounts(*world, start->date(), end->date()));
    });
}
