#include "sandbox_money.h"
#include "sandbox_server.h"
#include "sandbox_world.h"

#include <QDateTime>
#include <QHash>
#include <cmath>

// Money totals over a period, out of the posted money lines of the world:
//   GET report/cash/total start_time, end_time (shop_id accepted) → receipt_total (money in),
//       pay_total (money out, as a positive figure) and total (in less out); each bill counts
//       by its net on each account, so a bill posted and taken back again moves nothing
namespace report_cash {
namespace {

using Json = nlohmann::ordered_json;

double cents(double v) { return std::round(v * 100) / 100; }

std::optional<QDateTime> queryTime(const SandboxRequest &r, const char *key) {
    const QString text = r.queryValue(QString::fromLatin1(key));
    for (const QString &f : {QStringLiteral("yyyy-MM-dd HH:mm:ss.zzz"), QStringLiteral("yyyy-MM-dd HH:mm:ss")}) {
        const QDateTime t = QDateTime::fromString(text, f);
        if (t.isValid())
            return t;
    }
    return std::nullopt;
}

Json cashTotal(const SandboxWorld &world, const QDate &from, const QDate &to) {
    QHash<QPair<QString, int>, double> perBill;
    for (const SandboxMoneyMove &m : world.money().moves()) {
        const QDate d = QDate::fromString(m.date.left(10), Qt::ISODate);
        if (d.isValid() && d >= from && d <= to)
            perBill[{m.code, m.billId}] += m.money;
    }
    double in = 0, out = 0;
    for (double v : std::as_const(perBill))
        (v > 0 ? in : out) += v;
    return Json{{"receipt_total", cents(in)}, {"pay_total", cents(-out)}, {"total", cents(in + out)}};
}

} // namespace
} // namespace report_cash

void register_report_cash(SandboxServer &server) {
    using namespace report_cash;
    const SandboxWorld *world = &SandboxWorld::of(server);
    server.route(QStringLiteral("GET"), QStringLiteral("report/cash/total"), [world](const SandboxRequest &r) {
        const auto start = queryTime(r, "start_time"), end = queryTime(r, "end_time");
        if (!start || !end)
            return SandboxReply::refusal(QStringLiteral("时间格式不正确"));
        if (*end < *start)
            return SandboxReply::refusal(QStringLiteral("时间范围无效"));
        return SandboxReply::ok(cashTotal(*world, start->date(), end->date()));
    });
}
