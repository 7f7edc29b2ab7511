/*
 * Answers four customer requests of the dashboard. Debts, lost customers and birthdays follow one
 * path: walk the partners, keep those isCustomer accepts, collect pointers to them, sort, cut out
 * the wanted part and copy a few fields to JSON. The pointers lead to the partners themselves, so
 * the partner list must not change before the function returns. The sorts are stable, so customers
 * who tie keep the partner order from page to page. The trend is left whole to
 * SandboxCustomerTrend.
 */
#include "sandbox_customer_trend.h"
#include "clock/clock.h"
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

// The customer blocks of the dashboard: the trend, debts, lost customers and
// birthdays are read from the partners and the posted bills at each request.
namespace {

using Json = nlohmann::ordered_json;
using sandbox_json::intOf;
using sandbox_json::numOf;
using sandbox_json::textOf;

// A partner without a sys mark counts as an ordinary one.
bool isCustomer(const Json &p) { return intOf(p, "type") == 1 && !p.value("sys", false); }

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
        // The account's debt wins over the partner's own field, which is read only when there is
        // no account: 80 on the account and 50 on the partner gives 80.
        const double debt = account ? numOf(*account, "debt") : numOf(p, "debt");
        // Zero and negative balances are left out, so fewer than five rows, or none, can come
        // back.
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
    // Both must be given, and a size over 100 is refused, not cut down as sale_trend does.
    if (!okPage || !okSize || page < 1 || size < 1 || size > 100)
        return std::nullopt;
    return std::pair{page, size};
}

// Text in another form gives an invalid time, which customerLost treats as made before the start.
QDateTime createdAt(const Json &p) {
    return QDateTime::fromString(textOf(p, "create_time"), QStringLiteral("yyyy-MM-dd HH:mm:ss"));
}

// Customers made before `start` without a posted bill since: the most
// recently lost first, those who never traded after them.
Json customerLost(const SandboxWorld &world, const QDateTime &start, int page, int size) {
    const QString since = start.date().toString(Qt::ISODate);
    // Partner id to the latest day of a posted bill, whatever its type. An id without one reads as
    // an empty text, which sorts before any real day; the comparisons and the sort below rely on
    // that.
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
        // The start day itself counts as trade since: with a start on the 10th, a last bill on the
        // 10th keeps the customer off the list and one on the 9th leaves them on it.
        if (lastTrade.value(intOf(p, "id")) >= since)
            continue;
        lost.append(&p);
    }
    std::stable_sort(lost.begin(), lost.end(), [&](const Json *a, const Json *b) {
        return lastTrade.value(intOf(*a, "id")) > lastTrade.value(intOf(*b, "id"));
    });
    Json out = Json::array();
    // Widened before the multiplication, so a large page number cannot overflow int; a page past
    // the end gives an empty list.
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
    // Two years are enough: on 10 March a birthday on 5 March has passed this year, so next year's
    // is taken.
    for (int year : {today.year(), today.year() + 1}) {
        QDate d(year, born.month(), born.day());
        // Day and month come from a valid date, so only 29 February can fail here.
        if (!d.isValid())
            d = QDate(year, 3, 1);
        if (d >= today)
            return d;
    }
    return std::nullopt;
}

// Customers whose birthday comes within the firm's notice days, soonest first.
Json customerBirthday(const SandboxWorld &world, int page, int size) {
    const QDate today = Clock::today();
    const int ahead = intOf(world.systemConfig, "birthday_ahead");
    QList<std::pair<QDate, const Json *>> near;
    for (const Json &p : world.partners().all()) {
        if (!isCustomer(p) || intOf(p, "status") == 0)
            continue;
        const auto next = nextBirthday(textOf(p, "birthday"), today);
        // Today's birthday is 0 days away and passes even with a notice of 0; with a notice of 3,
        // 30 December reaches 2 January.
        if (next && today.daysTo(*next) <= ahead)
            near.append({*next, &p});
    }
    std::stable_sort(near.begin(), near.end(), [](const auto &a, const auto &b) { return a.first < b.first; });
    Json out = Json::array();
    // The row shows the stored birthday, not the coming one; the day served only for the sort.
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
        return SandboxReply::ok(SandboxCustomerTrend(*world).periods(type == QLatin1String("quarter"), Clock::today()));
    });

    server.route(QStringLiteral("GET"), QStringLiteral("home/block/customer_debt"),
                 [world](const SandboxRequest &) { return SandboxReply::ok(customerDebt(*world)); });

    server.route(QStringLiteral("GET"), QStringLiteral("home/block/customer_lost"), [world](const SandboxRequest &r) {
        const auto start = sandbox_query::timeOf(r, "start_time"), end = sandbox_query::timeOf(r, "end_time");
        // end_time has to be there and not before the start, but only the start goes on to
        // customerLost.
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
