#include "sandbox_finance.h"
#include "sandbox_money.h"
#include "sandbox_server.h"
#include "sandbox_values.h"
#include "sandbox_world.h"

#include <QDateTime>
#include <QHash>
#include <algorithm>
#include <cmath>
#include <map>

// Money in and out of the money accounts, out of the posted money lines of the world
// (the money bookings of the finance reports). Each bill counts by its net on each
// account, so a bill posted and taken back again moves nothing.
//   GET report/cash/total    start_time, end_time, shop_id (without a value: every shop) →
//       receipt_total (in), pay_total (out, positive), total (in less out)
//   GET report/cash/list     start_time, end_time, grp_shop, grp_sub, grp_date, page, page_size →
//       one row per group: receipt_total, pay_total and balance (the opening and every line up
//       to the end of the row's period: its day when grouped by date, else the period's end)
//   GET report/cash/account  start_time, end_time, shop_id → every money account's receipt_total, pay_total
namespace report_cash {
namespace {

using Json = nlohmann::ordered_json;

double cents(double v) { return std::round(v * 100) / 100; }

struct Scope {
    QDate start, end;
    std::optional<int> shopId;
};

std::variant<Scope, QString> scopeOf(const SandboxRequest &r, bool needsDates) {
    Scope s;
    for (const auto &[key, day] : {std::pair{"start_time", &s.start}, std::pair{"end_time", &s.end}}) {
        if (!needsDates && (!r.hasQuery(QLatin1String(key)) || r.queryValue(QLatin1String(key)).isEmpty()))
            continue;
        const auto t = sandbox_query::timeOf(r, key);
        if (!t)
            return QStringLiteral("时间格式不正确");
        *day = t->date();
    }
    if (s.start.isValid() && s.end.isValid() && s.end < s.start)
        return QStringLiteral("时间范围无效");
    if (!r.queryValue(QStringLiteral("shop_id")).isEmpty()) {
        const auto shop = sandbox_query::intOf(r, "shop_id");
        if (!shop)
            return QStringLiteral("参数 shop_id 无效");
        if (*shop != 0)
            s.shopId = *shop;
    }
    return s;
}

bool flag(const SandboxRequest &r, const char *key) {
    const QString v = r.queryValue(QLatin1String(key)).trimmed();
    return r.hasQuery(QLatin1String(key)) && (v == QLatin1String("true") || v == QLatin1String("1"));
}

// A group of money lines: any part left out is not grouped by.
struct Key {
    int shopId = 0;
    QString code;
    QString date;
    bool operator==(const Key &) const = default;
};
size_t qHash(const Key &k, size_t seed = 0) { return qHashMulti(seed, k.shopId, k.code, k.date); }

struct Flow {
    double in = 0, out = 0;
};

// The bills' nets on each account within the period, added up per group.
QHash<Key, Flow> flows(const SandboxWorld &world, const Scope &s, bool grpShop, bool grpSub, bool grpDate) {
    struct Net {
        Key key;
        double money = 0;
    };
    QHash<QPair<int, QString>, Net> perBill;
    for (const SandboxMoneyMove &m : world.money().moves()) {
        const QDate d = QDate::fromString(m.date.left(10), Qt::ISODate);
        if (!d.isValid() || (s.start.isValid() && d < s.start) || (s.end.isValid() && d > s.end))
            continue;
        if (s.shopId && m.shopId != *s.shopId)
            continue;
        Net &n = perBill[{m.billId, m.code}];
        n.key = {grpShop ? m.shopId : 0, grpSub ? m.code : QString(), grpDate ? m.date.left(10) : QString()};
        n.money += m.money;
    }
    QHash<Key, Flow> out;
    for (const Net &n : std::as_const(perBill)) {
        Flow &f = out[n.key];
        (n.money > 0 ? f.in : f.out) += n.money;
    }
    return out;
}

QString accountName(const SandboxWorld &world, const QString &code) {
    for (const auto &s : world.subjects)
        if (sandbox_json::textOf(s, "code") == code)
            return sandbox_json::textOf(s, "name");
    return {};
}

QStringList accounts(const SandboxWorld &world) {
    QStringList out = world.money().codes();
    for (const auto &s : world.subjects)
        if (const QString code = sandbox_json::textOf(s, "code"); SandboxMoney::isAccount(code) && !out.contains(code))
            out.append(code);
    std::sort(out.begin(), out.end());
    return out;
}

// Balances at the end of a day, per shop and account as far as grouped by.
class Balances {
public:
    Balances(const SandboxWorld &world, bool grpShop, bool grpSub) : world_(world), grpShop_(grpShop), grpSub_(grpSub) {
        for (const SandboxMoneyMove &m : world.money().moves())
            days_[{grpShop ? m.shopId : 0, grpSub ? m.code : QString()}][m.date.left(10)] += m.money;
        for (auto &byDay : days_) {
            double run = 0;
            for (double &sum : byDay)
                sum = run += sum;
        }
    }
    double at(int shopId, const QString &code, const QString &day) const {
        double sum = 0;
        if (!grpShop_ || shopId == sandbox_finance::systemShop(world_))
            for (const QString &c : accounts(world_))
                if (!grpSub_ || c == code)
                    sum += world_.money().openingBalance(c);
        const auto found = days_.constFind({shopId, code});
        if (found != days_.constEnd()) {
            auto it = found->upperBound(day); // QMap: the first day after
            if (it != found->constBegin())
                sum += std::prev(it).value();
        }
        return cents(sum);
    }

private:
    const SandboxWorld &world_;
    bool grpShop_, grpSub_;
    QHash<QPair<int, QString>, QMap<QString, double>> days_;
};

Json cashTotal(const SandboxWorld &world, const Scope &s) {
    const Flow f = flows(world, s, false, false, false).value({});
    return Json{{"receipt_total", cents(f.in)}, {"pay_total", cents(-f.out)}, {"total", cents(f.in + f.out)}};
}

Json cashList(const SandboxWorld &world, const Scope &s, bool grpShop, bool grpSub, bool grpDate, int page, int pageSize) {
    const QHash<Key, Flow> groups = flows(world, s, grpShop, grpSub, grpDate);
    QList<Key> keys = groups.keys();
    std::sort(keys.begin(), keys.end(), [](const Key &a, const Key &b) {
        if (a.date != b.date)
            return a.date > b.date; // newest day first
        return a.shopId != b.shopId ? a.shopId < b.shopId : a.code < b.code;
    });
    const Balances balances(world, grpShop, grpSub);
    const QString periodEnd = s.end.isValid() ? s.end.toString(Qt::ISODate) : QStringLiteral("9999-12-31");
    Json rows = Json::array();
    const qsizetype from = qsizetype(page - 1) * pageSize;
    for (qsizetype i = from; i < keys.size() && i < from + pageSize; ++i) {
        const Key &k = keys[i];
        const Flow &f = groups[k];
        Json row;
        row["shop_id"] = grpShop ? Json(k.shopId) : Json();
        row["shop_name"] = grpShop ? sandbox_finance::shopName(world, k.shopId).toStdString() : std::string();
        row["subject_code"] = k.code.toStdString();
        row["subject_name"] = accountName(world, k.code).toStdString();
        row["bill_date"] = grpDate ? Json(k.date.toStdString()) : Json();
        row["receipt_total"] = cents(f.in);
        row["pay_total"] = cents(-f.out);
        row["balance"] = balances.at(k.shopId, k.code, grpDate ? k.date : periodEnd);
        rows.push_back(std::move(row));
    }
    return rows;
}

Json cashAccount(const SandboxWorld &world, const Scope &s) {
    const QHash<Key, Flow> groups = flows(world, s, false, true, false);
    Json rows = Json::array();
    for (const QString &code : accounts(world)) {
        const Flow f = groups.value({0, code, QString()});
        Json row;
        row["bill_date"] = nullptr;
        row["pay_total"] = cents(-f.out);
        row["receipt_total"] = cents(f.in);
        row["shop_id"] = s.shopId ? Json(*s.shopId) : Json();
        row["subject_code"] = code.toStdString();
        row["subject_name"] = accountName(world, code).toStdString();
        row["shop_name"] = s.shopId ? sandbox_finance::shopName(world, *s.shopId).toStdString() : std::string();
        rows.push_back(std::move(row));
    }
    return rows;
}

} // namespace
} // namespace report_cash

void register_report_cash(SandboxServer &server) {
    using namespace report_cash;
    const SandboxWorld *world = &SandboxWorld::of(server);
    const auto scoped = [world](bool needsDates, auto answer) {
        return [world, needsDates, answer](const SandboxRequest &r) {
            auto scope = scopeOf(r, needsDates);
            if (auto *bad = std::get_if<QString>(&scope))
                return SandboxReply::refusal(*bad);
            return SandboxReply::ok(answer(*world, std::get<Scope>(scope), r));
        };
    };
    server.route(QStringLiteral("GET"), QStringLiteral("report/cash/total"),
                 scoped(true, [](const SandboxWorld &w, const Scope &s, const SandboxRequest &) { return cashTotal(w, s); }));
    server.route(QStringLiteral("GET"), QStringLiteral("report/cash/account"),
                 scoped(true, [](const SandboxWorld &w, const Scope &s, const SandboxRequest &) { return cashAccount(w, s); }));
    server.route(QStringLiteral("GET"), QStringLiteral("report/cash/list"), [world](const SandboxRequest &r) {
        auto scope = scopeOf(r, false);
        if (auto *bad = std::get_if<QString>(&scope))
            return SandboxReply::refusal(*bad);
        const int page = sandbox_query::intOf(r, "page").value_or(1);
        const int pageSize = sandbox_query::intOf(r, "page_size").value_or(50);
        if (page < 1 || pageSize < 1)
            return SandboxReply::refusal(QStringLiteral("分页参数无效"));
        return SandboxReply::ok(cashList(*world, std::get<Scope>(scope), flag(r, "grp_shop"), flag(r, "grp_sub"),
                                         flag(r, "grp_date"), page, pageSize));
    });
}
