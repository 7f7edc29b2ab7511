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
#include <memory>
#include <vector>

// Money in and out of the money accounts, out of the posted money lines of the world
// (the money bookings of the finance reports). Each bill counts by its net on each
// account, so a bill posted and taken back again moves nothing.
//   GET report/cash/total    start_time, end_time, shop_id (without a value: every shop) →
//       receipt_total (in), pay_total (out, positive), total (in less out)
//   GET report/cash/list     start_time, end_time, grp_shop, grp_sub, grp_date, page, page_size →
//       one row per group: receipt_total, pay_total and balance (the opening and every line up
//       to the end of the row's period: its day when grouped by date, else the period's end);
//       "sum" (receipt_total, pay_total) and "count" of every group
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

// A day "yyyy-MM-dd" as the number yyyymmdd, which sorts as the days do; 0 when
// it is none (every move is read for each query: no text compares, no dates parsed).
int dayNumber(QStringView text) {
    if (text.size() < 10 || text[4] != u'-' || text[7] != u'-')
        return 0;
    int n = 0;
    for (int i : {0, 1, 2, 3, 5, 6, 8, 9}) {
        const char16_t c = text[i].unicode();
        if (c < u'0' || c > u'9')
            return 0;
        n = n * 10 + (c - u'0');
    }
    return n;
}
int dayNumber(const QDate &d) { return d.isValid() ? d.year() * 10000 + d.month() * 100 + d.day() : 0; }

// A subject code ("1001": digits) as a number with its length, so that codes
// compare as integers; −1 for a code that is not all digits.
qint64 codeNumber(const QString &code) {
    if (code.isEmpty() || code.size() > 16)
        return -1;
    qint64 n = 0;
    for (QChar c : code) {
        if (c < u'0' || c > u'9')
            return -1;
        n = n * 10 + (c.unicode() - u'0');
    }
    return n * 32 + code.size();
}

// The money moves as numbers: a query reads every move, and reading each one's
// texts (its day, its code) from the heap was most of its time. Moves are only
// appended, so the numbers follow them: a post or a take-back adds its own.
struct CashMove {
    int billId = 0, day = 0, shopId = 0;
    qint64 code = 0;
    double money = 0;
    qsizetype source = 0; // into the money's moves
};
struct CashMoves {
    const SandboxWorld *world = nullptr;
    quint64 origin = 0; // the bills' (money is replaced with them)
    std::vector<CashMove> moves;
};

const std::vector<CashMove> &cashMovesOf(const SandboxWorld &world) {
    // A few worlds at a time: the tests run sandboxes side by side.
    thread_local std::vector<std::unique_ptr<CashMoves>> kept;
    const QList<SandboxMoneyMove> &moves = world.money().moves();
    CashMoves *made = nullptr;
    for (const auto &k : kept)
        if (k->world == &world)
            made = k.get();
    if (!made) {
        if (kept.size() >= 4)
            kept.erase(kept.begin());
        kept.push_back(std::make_unique<CashMoves>());
        made = kept.back().get();
        made->world = &world;
    }
    // Another store of bills and money, or fewer moves than read: all anew.
    const auto same = [&](const CashMove &m) {
        const SandboxMoneyMove &o = moves[m.source];
        return o.billId == m.billId && o.shopId == m.shopId && o.money == m.money;
    };
    if (made->origin != world.bills().origin() || size_t(moves.size()) < made->moves.size() ||
        (!made->moves.empty() && !same(made->moves.back()))) {
        made->moves.clear();
        made->origin = world.bills().origin();
    }
    made->moves.reserve(size_t(moves.size()));
    for (qsizetype i = qsizetype(made->moves.size()); i < moves.size(); ++i) {
        const SandboxMoneyMove &m = moves[i];
        made->moves.push_back({m.billId, dayNumber(m.date), m.shopId, codeNumber(m.code), m.money, i});
    }
    return made->moves;
}

// The bills' nets on each account within the period, added up per group.
QHash<Key, Flow> flows(const SandboxWorld &world, const Scope &s, bool grpShop, bool grpSub, bool grpDate) {
    struct Net {
        Key key;
        double money = 0;
    };
    const int first = dayNumber(s.start), last = dayNumber(s.end);
    QHash<QPair<int, qint64>, Net> perBill;
    const QList<SandboxMoneyMove> &sources = world.money().moves();
    for (const CashMove &m : cashMovesOf(world)) {
        if (!m.day || (first && m.day < first) || (last && m.day > last))
            continue;
        if (s.shopId && m.shopId != *s.shopId)
            continue;
        Net &n = perBill[{m.billId, m.code}];
        n.key = {grpShop ? m.shopId : 0, grpSub ? sources[m.source].code : QString(),
                 grpDate ? sources[m.source].date.left(10) : QString()};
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

// The balances a page shows: per shop and account as far as grouped by, at the
// end of each row's day. Only the rows asked for are summed, in one pass over
// the moves: a move counts for every asked day from its own on.
class Balances {
public:
    Balances(const SandboxWorld &world, bool grpShop, bool grpSub) : world_(world), grpShop_(grpShop), grpSub_(grpSub) {}
    void ask(int shopId, const QString &code, const QString &day) { groupOf(shopId, code).days.push_back(dayNumber(day)); }
    void sum() {
        for (Group &g : groups_) {
            std::sort(g.days.begin(), g.days.end());
            g.days.erase(std::unique(g.days.begin(), g.days.end()), g.days.end());
            g.sums.assign(size_t(g.days.size()), 0.0);
        }
        // A page holds a few groups: a walk over them beats hashing each move's key.
        for (const CashMove &m : cashMovesOf(world_)) {
            const int shop = grpShop_ ? m.shopId : 0;
            Group *g = nullptr;
            for (Group &each : groups_)
                if (each.shopId == shop && (!grpSub_ || each.codeKey == m.code)) {
                    g = &each;
                    break;
                }
            if (!g)
                continue;
            // the first asked day on or after the move's (a move without a day counts from the first)
            const auto from = std::lower_bound(g->days.cbegin(), g->days.cend(), m.day);
            if (from != g->days.cend())
                g->sums[size_t(from - g->days.cbegin())] += m.money;
        }
        const int system = sandbox_finance::systemShop(world_);
        const QStringList codes = accounts(world_);
        for (Group &g : groups_) {
            double run = 0;
            if (!grpShop_ || g.shopId == system)
                for (const QString &c : codes)
                    if (!grpSub_ || c == g.code)
                        run += world_.money().openingBalance(c);
            for (double &v : g.sums)
                v = run += v;
        }
    }
    double at(int shopId, const QString &code, const QString &day) {
        const Group &g = groupOf(shopId, code);
        const int n = dayNumber(day);
        const auto i = std::lower_bound(g.days.cbegin(), g.days.cend(), n);
        return i == g.days.cend() || *i != n ? 0 : cents(g.sums[size_t(i - g.days.cbegin())]);
    }

private:
    struct Group {
        int shopId = 0;
        QString code;
        qint64 codeKey = 0; // codeNumber(code)
        std::vector<int> days; // yyyymmdd
        std::vector<double> sums;
    };
    Group &groupOf(int shopId, const QString &code) {
        for (Group &g : groups_)
            if (g.shopId == shopId && g.code == code)
                return g;
        groups_.push_back({shopId, code, codeNumber(code), {}, {}});
        return groups_.back();
    }
    const SandboxWorld &world_;
    bool grpShop_, grpSub_;
    std::vector<Group> groups_;
};

Json cashTotal(const SandboxWorld &world, const Scope &s) {
    const Flow f = flows(world, s, false, false, false).value({});
    return Json{{"receipt_total", cents(f.in)}, {"pay_total", cents(-f.out)}, {"total", cents(f.in + f.out)}};
}

SandboxReply cashList(const SandboxWorld &world, const Scope &s, bool grpShop, bool grpSub, bool grpDate, int page,
                      int pageSize) {
    const QHash<Key, Flow> groups = flows(world, s, grpShop, grpSub, grpDate);
    Flow whole;
    for (const Flow &f : groups) {
        whole.in += f.in;
        whole.out += f.out;
    }
    QList<Key> keys = groups.keys();
    std::sort(keys.begin(), keys.end(), [](const Key &a, const Key &b) {
        if (a.date != b.date)
            return a.date > b.date; // newest day first
        return a.shopId != b.shopId ? a.shopId < b.shopId : a.code < b.code;
    });
    const QString periodEnd = s.end.isValid() ? s.end.toString(Qt::ISODate) : QStringLiteral("9999-12-31");
    const qsizetype from = qsizetype(page - 1) * pageSize;
    Balances balances(world, grpShop, grpSub);
    for (qsizetype i = from; i < keys.size() && i < from + pageSize; ++i)
        balances.ask(keys[i].shopId, keys[i].code, grpDate ? keys[i].date : periodEnd);
    balances.sum();
    Json rows = Json::array();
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
    return SandboxReply::page(rows, Json{{"receipt_total", cents(whole.in)}, {"pay_total", cents(-whole.out)}},
                              qint64(keys.size()));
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
        return cashList(*world, std::get<Scope>(scope), flag(r, "grp_shop"), flag(r, "grp_sub"), flag(r, "grp_date"),
                        page, pageSize);
    });
}
