#include "sandbox_finance.h"
#include "sandbox_server.h"
#include "sandbox_values.h"
#include "sandbox_world.h"

#include <QDateTime>

// The profit statement and the balance view, read from the bookings of the posted bills:
//   GET report/finance/total   type, start_time, end_time, shop_id → every subject with its total
//       (income and expense over the period, assets and liabilities as at its end)
//   GET report/finance/detail  page, page_size, subject_code, start_time, end_time, shop_id →
//       the subject's bookings, newest first, with "sum" (total) and "count" of them all;
//       an empty or unknown code has none
namespace report_finance {
namespace {

using Json = nlohmann::ordered_json;

struct Scope {
    QDate start, end;
    std::optional<int> shopId;
};

// The period and shop of a query; a refusal text when a given value is wrong.
std::variant<Scope, QString> scopeOf(const SandboxRequest &r) {
    Scope s;
    for (const auto &[key, day] : {std::pair{"start_time", &s.start}, std::pair{"end_time", &s.end}}) {
        if (!r.hasQuery(QLatin1String(key)) || r.queryValue(QLatin1String(key)).isEmpty())
            continue;
        const auto t = sandbox_query::timeOf(r, key);
        if (!t)
            return QStringLiteral("时间格式不正确");
        *day = t->date();
    }
    if (s.start.isValid() && s.end.isValid() && s.end < s.start)
        return QStringLiteral("时间范围无效");
    if (r.hasQuery(QStringLiteral("shop_id")) && !r.queryValue(QStringLiteral("shop_id")).isEmpty()) {
        const auto shop = sandbox_query::intOf(r, "shop_id");
        if (!shop)
            return QStringLiteral("参数 shop_id 无效");
        if (*shop != 0)
            s.shopId = *shop;
    }
    return s;
}

} // namespace
} // namespace report_finance

void register_report_finance(SandboxServer &server) {
    using namespace report_finance;
    const SandboxWorld *world = &SandboxWorld::of(server);
    server.route(QStringLiteral("GET"), QStringLiteral("report/finance/total"), [world](const SandboxRequest &r) {
        auto scope = scopeOf(r);
        if (auto *bad = std::get_if<QString>(&scope))
            return SandboxReply::refusal(*bad);
        const Scope &s = std::get<Scope>(scope);
        Json rows = Json::array();
        for (const auto &[subject, total] : sandbox_finance::totals(*world, s.start, s.end, s.shopId))
            rows.push_back({{"subject_code", subject.code.toStdString()},
                            {"subject_name", subject.name.toStdString()},
                            {"shop_id", s.shopId ? Json(*s.shopId) : Json()},
                            {"total", total}});
        return SandboxReply::ok(rows);
    });
    server.route(QStringLiteral("GET"), QStringLiteral("report/finance/detail"), [world](const SandboxRequest &r) {
        auto scope = scopeOf(r);
        if (auto *bad = std::get_if<QString>(&scope))
            return SandboxReply::refusal(*bad);
        const Scope &s = std::get<Scope>(scope);
        const int page = sandbox_query::intOf(r, "page").value_or(1);
        const int pageSize = sandbox_query::intOf(r, "page_size").value_or(50);
        if (page < 1 || pageSize < 1)
            return SandboxReply::refusal(QStringLiteral("分页参数无效"));
        const QString code = r.queryValue(QStringLiteral("subject_code")).trimmed();
        const sandbox_finance::DetailPage found =
            sandbox_finance::detail(*world, code, s.start, s.end, s.shopId, page, pageSize);
        return SandboxReply::page(found.rows, Json{{"total", found.total}}, found.count);
    });
}
