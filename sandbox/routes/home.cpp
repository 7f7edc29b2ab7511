/*
 * Builds the home screen's figures and help texts from data held elsewhere. At registration,
 * register_home fills the object store once with pictures and clips; after that the routes only
 * read. The totals are figured anew for each request in one pass over the stored bills, with the
 * stock figures added from the stock, the books and the limit check. Help comes in two shapes
 * drawn from the same groups, nested or flat and paged, both filtered through helpMatches.
 */
#include "sandbox_bills.h"
#include "clock/clock.h"
#include "sandbox_cos.h"
#include "sandbox_data.h"
#include "sandbox_firm.h"
#include "sandbox_goods.h"
#include "sandbox_server.h"
#include "sandbox_stock.h"
#include "sandbox_stock_warn.h"
#include "sandbox_values.h"
#include "sandbox_world.h"

#include <QDate>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QHash>
#include <cmath>

// The desktop home: the business totals figured from the firm's bills and
// stock, the help list and its search, and the pictures and clips the home
// tab shows from the object store.
namespace {

using Json = nlohmann::ordered_json;
using sandbox_json::intOf;
using sandbox_json::numOf;
using sandbox_json::textOf;

// Rounds to two decimals, halves away from zero: 12.346 becomes 1234.6, then 1235, then 12.35.
double homeCents(double v) { return std::round(v * 100) / 100; }

// Bill types by where their money goes.
bool moneyIn(int typeId) { return typeId == 2 || typeId == 4 || typeId == 14 || typeId == 16; }
// The two sets must not overlap, since desktopTotal asks moneyIn first. A type in neither adds
// nothing to receipts or payments.
bool moneyOut(int typeId) { return typeId == 1 || typeId == 5 || typeId == 13 || typeId == 15; }

// Takes today once when built, so all bills of one total are measured against the same day even if
// midnight passes meanwhile.
struct HomeDays {
    QDate today = Clock::today();
    // 0 today, 1 yesterday, …; none for a bill without a readable date.
    std::optional<qint64> ago(const Json &bill) const {
        // Only the first ten characters are read, so a time after the date does no harm. A bill
        // dated tomorrow gives -1.
        const QDate d = QDate::fromString(textOf(bill, "date").left(10), Qt::ISODate);
        if (!d.isValid())
            return std::nullopt;
        return d.daysTo(today);
    }
};

Json desktopTotal(const SandboxWorld &world) {
    const HomeDays days;
    double pur[3] = {0, 0, 0}, sale[3] = {0, 0, 0}; // today, yesterday, seven days
    double receipt = 0, pay = 0;
    for (const Json &bill : world.bills().stored()) {
        if (intOf(bill, "status") < 1)
            continue; // drafts move nothing
        // Keeps days 0 to 6, which is seven days counting today; future bills and those without a
        // readable date are left out.
        const auto ago = days.ago(bill);
        if (!ago || *ago < 0 || *ago > 6)
            continue;
        const int type = intOf(bill, "type_id");
        const double total = numOf(bill, "final_total");
        // Only types 1 and 4 feed the purchase and sales figures; other types get a null pointer
        // but still reach the cash part below.
        double *figures = type == 1 ? pur : type == 4 ? sale : nullptr;
        if (figures) {
            if (*ago == 0)
                figures[0] += total;
            if (*ago == 1)
                figures[1] += total;
            // The seven-day figure includes today and yesterday. Sales of 100 today, 40 yesterday
            // and 10 five days ago give 100, 40 and 150.
            figures[2] += total;
        }
        if (*ago == 0) {
            // Receipts and payments count the cash on today's bills, not their totals, so a bill
            // of 100 with 30 in cash adds 30.
            const double cash = numOf(bill, "cash_money");
            if (moneyIn(type))
                receipt += cash;
            else if (moneyOut(type))
                pay += cash;
        }
    }
    // Stock: the books' valuation, and the goods outside their limits in a warehouse.
    double stockQty = 0;
    for (const SandboxStock::Sku &sku : world.stock().allSkus())
        stockQty += sku.qty;
    const double stockTotal = world.books().stockValue();
    const int warn = int(sandboxStockWarnings(world).size());
    Json data = Json::object();
    data["today_pur_total"] = homeCents(pur[0]);
    data["yesterday_pur_total"] = homeCents(pur[1]);
    data["seven_pur_total"] = homeCents(pur[2]);
    data["stock_total"] = homeCents(stockTotal);
    data["stock_qty"] = stockQty;
    data["warn_count"] = warn;
    data["today_sale_total"] = homeCents(sale[0]);
    data["yesterday_sale_total"] = homeCents(sale[1]);
    data["seven_sale_total"] = homeCents(sale[2]);
    // The accounts' balance of the day: what came in less what went out.
    data["balance_total"] = homeCents(receipt - pay);
    data["receipt_total"] = homeCents(receipt);
    data["pay_total"] = homeCents(pay);
    return data;
}

// An empty search matches every entry. Otherwise the text must occur in the title or the content,
// with upper and lower case told apart.
bool helpMatches(const Json &item, const QString &q) {
    return q.isEmpty() || textOf(item, "title").contains(q) || textOf(item, "content").contains(q);
}

// The help search: one flat, paged list of the entries, each numbered.
Json helpEntries(const Json &groups, const QString &q, int onlyId, int page, int pageSize) {
    Json all = Json::array();
    int id = 0;
    for (const auto &group : groups)
        for (Json item : group.value("items", Json::array())) {
            // Counted before filtering, so an entry keeps its id whatever is searched: after a
            // group of three, the next group's first entry is always 4. Reordering the help data
            // changes the ids.
            ++id;
            if ((onlyId > 0 && id != onlyId) || !helpMatches(item, q))
                continue;
            Json entry = Json::object();
            entry["id"] = id;
            entry["status"] = 1;
            // Missing fields become empty text, so each entry has the same keys.
            for (const char *key : {"title", "content", "video", "video_thumbnail", "url"})
                entry[key] = item.value(key, Json(""));
            entry["type_name"] = group.value("type_name", Json(""));
            all.push_back(std::move(entry));
        }
    Json out = Json::array();
    const int from = std::max(0, page - 1) * pageSize;
    for (int i = from; i < int(all.size()) && i < from + pageSize; ++i)
        out.push_back(all[size_t(i)]);
    return out;
}

// The groups of help videos, of one kind when asked, with the entries that hold the search text.
Json helpGroups(const Json &groups, const QString &type, const QString &q) {
    Json out = Json::array();
    // Each group is taken as a copy because its items are replaced below; the shared help data
    // must stay whole for later requests.
    for (Json group : groups) {
        if (!type.isEmpty() && textOf(group, "type_name") != type)
            continue;
        Json items = Json::array();
        for (const auto &item : group["items"])
            if (helpMatches(item, q))
                items.push_back(item);
        // A group with no matching entry is dropped, so the client gets no empty headings.
        if (items.empty())
            continue;
        group["items"] = std::move(items);
        out.push_back(std::move(group));
    }
    return out;
}

// Our own pictures under data/cos and a stand-in clip for every help video.
void storeHomeObjects(SandboxCos &cos, const Json &groups) {
    const QString base = sandboxDataDir() + QStringLiteral("/cos");
    QDirIterator it(base, QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        // The path below the base folder becomes the object's key, so moving a file changes the
        // key it is found under. Files that can't be opened are passed over.
        const QString path = it.next();
        QFile f(path);
        if (f.open(QIODevice::ReadOnly))
            cos.store(QDir(base).relativeFilePath(path), f.readAll());
    }
    QStringList clips{QStringLiteral("feature_intro.mp4")};
    for (const auto &group : groups)
        for (const auto &item : group.value("items", Json::array()))
            clips.append(textOf(item, "video"));
    // Entries without a video gave an empty name above and are skipped, as they would otherwise be
    // stored under the bare prefix.
    for (const QString &clip : clips)
        if (!clip.isEmpty())
            cos.store(QStringLiteral("sys/help/") + clip, QByteArray("kelvo-sandbox clip ") + clip.toUtf8());
}

} // namespace

void register_home(SandboxServer &server) {
    const SandboxWorld *world = &SandboxWorld::of(server);
    // The help routes keep this pointer, so the loaded data must stay in place while the server
    // runs. at() throws when "data" is absent, which stops registration instead of failing on a
    // later request.
    const Json *groups = &sandboxData(QStringLiteral("other/help.json")).at("data");
    storeHomeObjects(SandboxCos::of(server), *groups);

    server.route(QStringLiteral("GET"), QStringLiteral("home/block/desktop_total"),
                 [world](const SandboxRequest &r) {
                     // The totals are built for this request alone, so erasing a field for one
                     // account doesn't touch another's reply.
                     Json data = desktopTotal(*world);
                     if (!sandboxUserSeesCost(*world, r.account))
                         data.erase("stock_total"); // a cost figure
                     return SandboxReply::ok(data);
                 });

    server.route(QStringLiteral("GET"), QStringLiteral("other/help/list"), [groups](const SandboxRequest &r) {
        const QString q = r.queryValue(QStringLiteral("q"));
        // The mere presence of page picks the flat, numbered list, where id applies and type_name
        // is not read; without it the nested groups come back.
        if (r.hasQuery(QStringLiteral("page"))) {
            const int page = std::max(1, r.queryValue(QStringLiteral("page")).toInt());
            const int asked = r.queryValue(QStringLiteral("page_size")).toInt();
            // A missing, unreadable or non-positive size becomes 20, and a larger one is capped at
            // 100: 500 gives 100.
            const int size = asked > 0 ? std::min(asked, 100) : 20;
            return SandboxReply::ok(
                helpEntries(*groups, q, r.queryValue(QStringLiteral("id")).toInt(), page, size));
        }
        return SandboxReply::ok(helpGroups(*groups, r.queryValue(QStringLiteral("type_name")), q));
    });
}
