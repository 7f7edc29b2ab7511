#include "sandbox_partners.h"
#include "sandbox_server.h"
#include "sandbox_values.h"
#include "sandbox_world.h"

#include <QDate>
#include <QDateTime>
#include <QHash>
#include <algorithm>
#include <cmath>
#include <cstdint>

// The customer blocks of the dashboard: the trend is a history generated from
// a fixed seed with periods counted back from today; debts, lost customers and
// birthdays are read from the partners and the posted bills at each request.
namespace {

using Json = nlohmann::ordered_json;
using sandbox_json::intOf;
using sandbox_json::numOf;
using sandbox_json::textOf;

constexpr std::uint64_t kTrendSeed = 0x6375737474726e64ull;

// A fraction in [0, 1) fixed by the seed, the kind of figure and how many
// periods back it lies, so a period shows the same figures whatever today is.
double seeded(std::uint64_t salt, int back) {
    std::uint64_t z = kTrendSeed ^ (salt * 0x9E3779B97F4A7C15ull) ^ (std::uint64_t(back) * 0xBF58476D1CE4E5B9ull);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    z ^= z >> 31;
    return double(z >> 11) / double(1ull << 53);
}

bool isCustomer(const Json &p) { return intOf(p, "type") == 1 && !p.value("sys", false); }

int customerCount(const SandboxWorld &world) {
    int n = 0;
    for (const Json &p : world.partners().all())
        n += isCustomer(p) ? 1 : 0;
    return n;
}

// New customers of the month `back` months before this one.
int newInMonth(int back) { return int(seeded(1, back) * 6); }

// Customers there were at the end of the month `back` months ago: today's,
// less those added since.
int allAtMonth(int total, int back) {
    int all = total;
    for (int i = 0; i < back; ++i)
        all -= newInMonth(i);
    return std::max(all, 0);
}

Json trendPoint(const QString &date, int all, int fresh, double tradeShare, double lazyShare, double newTradeShare) {
    const int trade = int(std::round(all * (0.35 + tradeShare * 0.3)));
    const int newTrade = std::min(trade, int(std::round(fresh * newTradeShare)));
    const int lazy = std::min(all - trade, int(std::round(all * (0.1 + lazyShare * 0.2))));
    return Json{{"date", date.toStdString()}, {"all_count", all}, {"new_count", fresh}, {"new_trade_count", newTrade},
                {"trade_count", trade}, {"Lazy_count", lazy}};
}

// The last 12 months or 4 quarters, oldest first.
Json customerTrend(const SandboxWorld &world, bool quarterly) {
    const QDate today = QDate::currentDate();
    const QDate month(today.year(), today.month(), 1);
    const int total = customerCount(world);
    Json out = Json::array();
    if (!quarterly) {
        for (int back = 11; back >= 0; --back)
            out.push_back(trendPoint(month.addMonths(-back).toString(QStringLiteral("yyyy-MM")), allAtMonth(total, back),
                                     newInMonth(back), seeded(2, back), seeded(3, back), seeded(4, back)));
        return out;
    }
    // A quarter: its months' new customers, the count at its last month gone by.
    const int inQuarter = (today.month() - 1) % 3; // months of this quarter before this one
    for (int q = 3; q >= 0; --q) {
        const int lastBack = q == 0 ? 0 : inQuarter + 1 + (q - 1) * 3;
        const int months = q == 0 ? inQuarter + 1 : 3;
        int fresh = 0;
        for (int i = 0; i < months; ++i)
            fresh += newInMonth(lastBack + i);
        const QDate last = month.addMonths(-lastBack);
        const QString label = QStringLiteral("%1-Q%2").arg(last.year()).arg((last.month() - 1) / 3 + 1);
        out.push_back(trendPoint(label, allAtMonth(total, lastBack), fresh, seeded(5, q), seeded(6, q), seeded(7, q)));
    }
    return out;
}

// The customers who owe the most, from the partner ledger: five at most.
Json customerDebt(const SandboxWorld &world) {
    struct Row {
        const Json *partner;
        double debt;
    };
    QList<Row> rows;
    for (const Json &p : world.partners().all()) {
        if (!isCustomer(p))
            continue;
        const Json *account = world.partners().account(intOf(p, "id"));
        const double debt = account ? numOf(*account, "debt") : numOf(p, "debt");
        if (debt > 0)
            rows.append({&p, debt});
    }
    std::stable_sort(rows.begin(), rows.end(), [](const Row &a, const Row &b) { return a.debt > b.debt; });
    Json out = Json::array();
    for (const Row &r : rows.mid(0, 5))
        out.push_back(Json{{"debt", std::round(r.debt * 100) / 100}, {"id", intOf(*r.partner, "id")},
                           {"img", textOf(*r.partner, "img").toStdString()},
                           {"name", textOf(*r.partner, "name").toStdString()},
                           {"tel", textOf(*r.partner, "tel").toStdString()}});
    return out;
}

// page from 1 and page_size 1 to 100; none for anything else.
std::optional<std::pair<int, int>> paging(const SandboxRequest &r) {
    bool okPage = false, okSize = false;
    const int page = r.queryValue(QStringLiteral("page")).toInt(&okPage);
    const int size = r.queryValue(QStringLiteral("page_size")).toInt(&okSize);
    if (!okPage || !okSize || page < 1 || size < 1 || size > 100)
        return std::nullopt;
    return std::pair{page, size};
}

QDateTime createdAt(const Json &p) {
    return QDateTime::fromString(textOf(p, "create_time"), QStringLiteral("yyyy-MM-dd HH:mm:ss"));
}

// Customers made before `start` without a posted bill since: the most
// recently lost first, those who never traded after them.
Json customerLost(const SandboxWorld &world, const QDateTime &start, int page, int size) {
    const QString since = start.date().toString(Qt::ISODate);
    QHash<int, QString> lastTrade;
    for (const Json &bill : world.bills().stored()) {
        if (intOf(bill, "status") < 1)
            continue;
        const int tp = intOf(bill, "tp_id");
        const QString day = textOf(bill, "date").left(10);
        if (tp && day > lastTrade.value(tp))
            lastTrade.insert(tp, day);
    }
    QList<const Json *> lost;
    for (const Json &p : world.partners().all()) {
        if (!isCustomer(p) || intOf(p, "status") == 0)
            continue;
        const QDateTime created = createdAt(p);
        if (created.isValid() && created >= start)
            continue;
        if (lastTrade.value(intOf(p, "id")) >= since)
            continue;
        lost.append(&p);
    }
    std::stable_sort(lost.begin(), lost.end(), [&](const Json *a, const Json *b) {
        return lastTrade.value(intOf(*a, "id")) > lastTrade.value(intOf(*b, "id"));
    });
    Json out = Json::array();
    for (const Json *p : lost.mid(qsizetype(page - 1) * size, size))
        out.push_back(Json{{"create_time", textOf(*p, "create_time").toStdString()}, {"id", intOf(*p, "id")},
                           {"img", textOf(*p, "img").toStdString()}, {"name", textOf(*p, "name").toStdString()},
                           {"tel", textOf(*p, "tel").toStdString()}});
    return out;
}

// The day of the next birthday from today on (29 February on 1 March of other years).
std::optional<QDate> nextBirthday(const QString &text, const QDate &today) {
    const QDate born = QDate::fromString(text.left(10), Qt::ISODate);
    if (!born.isValid())
        return std::nullopt;
    for (int year : {today.year(), today.year() + 1}) {
        QDate d(year, born.month(), born.day());
        if (!d.isValid())
            d = QDate(year, 3, 1);
        if (d >= today)
            return d;
    }
    return std::nullopt;
}

// Customers whose birthday comes within the firm's notice days, soonest first.
Json customerBirthday(const SandboxWorld &world, int page, int size) {
    const QDate today = QDate::currentDate();
    const int ahead = intOf(world.systemConfig, "birthday_ahead");
    QList<std::pair<QDate, const Json *>> near;
    for (const Json &p : world.partners().all()) {
        if (!isCustomer(p) || intOf(p, "status") == 0)
            continue;
        const auto next = nextBirthday(textOf(p, "birthday"), today);
        if (next && today.daysTo(*next) <= ahead)
            near.append({*next, &p});
    }
    std::stable_sort(near.begin(), near.end(), [](const auto &a, const auto &b) { return a.first < b.first; });
    Json out = Json::array();
    for (const auto &[day, p] : near.mid(qsizetype(page - 1) * size, size))
        out.push_back(Json{{"birthday", textOf(*p, "birthday").toStdString()}, {"id", intOf(*p, "id")},
                           {"img", textOf(*p, "img").toStdString()}, {"name", textOf(*p, "name").toStdString()},
                           {"tel", textOf(*p, "tel").toStdString()}});
    return out;
}

} // namespace

void register_home_block_customer(SandboxServer &server) {
    const SandboxWorld *world = &SandboxWorld::of(server);

    server.route(QStringLiteral("GET"), QStringLiteral("home/block/cust_trend"), [world](const SandboxRequest &r) {
        const QString type = r.queryValue(QStringLiteral("date_type"));
        if (type != QLatin1String("month") && type != QLatin1String("quarter"))
            return SandboxReply::refusal(QStringLiteral("date_type 须为 month 或 quarter"));
        return SandboxReply::ok(customerTrend(*world, type == QLatin1String("quarter")));
    });

    server.route(QStringLiteral("GET"), QStringLiteral("home/block/customer_debt"),
                 [world](const SandboxRequest &) { return SandboxReply::ok(customerDebt(*world)); });

    server.route(QStringLiteral("GET"), QStringLiteral("home/block/customer_lost"), [world](const SandboxRequest &r) {
        const auto start = sandbox_query::timeOf(r, "start_time"), end = sandbox_query::timeOf(r, "end_time");
        if (!start || !end || *end < *start)
            return SandboxReply::refusal(QStringLiteral("时间范围无效"));
        const auto pages = paging(r);
        if (!pages)
            return SandboxReply::refusal(QStringLiteral("分页参数无效"));
        return SandboxReply::ok(customerLost(*world, *start, pages->first, pages->second));
    });

    server.route(QStringLiteral("GET"), QStringLiteral("home/block/customer_birthday"), [world](const SandboxRequest &r) {
        const auto pages = paging(r);
        if (!pages)
            return SandboxReply::refusal(QStringLiteral("分页参数无效"));
        return SandboxReply::ok(customerBirthday(*world, pages->first, pages->second));
    });
}
