/*
 * Lists and saves the partners of the supplier type, working directly on the shared partner store.
 * The list filters and sorts pointers into the store and copies just the rows it sends. A save
 * makes all its checks before the first write, so a refusal leaves the store as it was; a new
 * supplier is then added as a blank record and filled by the same assignments as an edited one.
 * Both routes share one object holding references to the world and the partners, which must
 * outlive them.
 */
#include "clock/clock.h"
#include "sandbox_partners.h"
#include "sandbox_server.h"
#include "sandbox_values.h"
#include "sandbox_world.h"

#include <QDateTime>
#include <algorithm>
#include <cmath>

// Suppliers as the supplier screens see them, over the one partner store (so a
// new supplier is found by base/tp/list and the bill forms' pickers too):
//   GET  base/supplier/list  id | page, page_size, q, desc
//   POST base/supplier/list  {id, name, tel, debt (the opening payable, text or number),
//                             discount, comment, status} → [the saved row, with ini_debt]
// Deleting goes through DELETE base/tp/list like every partner.
namespace {

using Json = nlohmann::ordered_json;
using sandbox_json::numOf;
using sandbox_json::textOf;

constexpr int kSupplierType = 0;

struct SupplierRoutes {
    SandboxWorld &world;
    SandboxPartners &partners;

    // Accepts null, so a lookup result can be passed straight in. The default of -1 keeps a record
    // without a type from passing as type 0.
    bool isSupplier(const Json *p) const { return p && p->value("type", -1) == kSupplierType; }

    // A supplier without an account, or with both counts at 0, does not trade yet; save() then
    // still lets its opening payable change.
    bool trades(int id) const {
        const Json *a = partners.account(id);
        return a && (a->value("bill_count", 0) > 0 || a->value("acnt_count", 0) > 0);
    }

    // Works on a copy, so the two added keys reach the reply but not the store.
    Json row(const Json &p) const {
        Json out = p;
        out["ini_debt"] = partners.openingDebt(p.value("id", 0));
        out["select"] = false;
        return out;
    }

    // A missing account counts as 0, which lets the sorts compare partners that have none.
    double accountValue(const Json &p, const char *key) const {
        const Json *a = partners.account(p.value("id", 0));
        return a ? numOf(*a, key) : 0;
    }

    SandboxReply list(const SandboxRequest &r) const {
        Json rows = Json::array();
        // An id overrides filters and paging. An unknown id, or one of a partner that is no
        // supplier, gives an empty list and not a refusal.
        if (r.hasQuery(QStringLiteral("id"))) {
            const Json *p = partners.partner(r.queryValue(QStringLiteral("id")).toInt());
            if (isSupplier(p))
                rows.push_back(row(*p));
            return SandboxReply::ok(rows);
        }
        const int page = std::max(1, r.queryValue(QStringLiteral("page")).toInt());
        // A missing size reads as 0 and becomes 1; a size of 500 becomes 200.
        const int pageSize = std::clamp(r.queryValue(QStringLiteral("page_size")).toInt(), 1, 200);
        const QString q = r.queryValue(QStringLiteral("q")).trimmed();
        std::vector<const Json *> found;
        for (const auto &p : partners.all()) {
            if (!isSupplier(&p))
                continue;
            if (!q.isEmpty() && !textOf(p, "name").contains(q, Qt::CaseInsensitive) && !textOf(p, "tel").contains(q))
                continue;
            found.push_back(&p);
        }
        const QString desc = r.queryValue(QStringLiteral("desc"));
        // The stable sort leaves suppliers with equal figures in store order. Any other desc
        // value, or none, falls through to sandboxNewerFirst.
        std::stable_sort(found.begin(), found.end(), [&](const Json *a, const Json *b) {
            if (desc == QLatin1String("debt"))
                return numOf(*a, "debt") > numOf(*b, "debt");
            if (desc == QLatin1String("total"))
                return accountValue(*a, "bill_total") > accountValue(*b, "bill_total");
            if (desc == QLatin1String("bill_count"))
                return accountValue(*a, "bill_count") > accountValue(*b, "bill_count");
            return sandboxNewerFirst(*a, *b);
        });
        return SandboxReply::ok(sandboxPage(found, page, pageSize, [this](const Json &p) { return row(p); }));
    }

    SandboxReply save(const SandboxRequest &r) {
        const Json body = r.jsonBody();
        if (!body.is_object())
            return SandboxReply::refusal(QStringLiteral("缺少供应商信息"));
        const QString name = textOf(body, "name").trimmed();
        if (name.isEmpty())
            return SandboxReply::refusal(QStringLiteral("供应商名称不能为空"));
        // A missing or null debt means 0, while a value that sandboxPrice cannot read is refused,
        // so a typing error does not quietly become 0.
        const Json debtValue = body.value("debt", Json(0));
        const std::optional<double> iniDebt = debtValue.is_null() ? std::optional<double>(0) : sandboxPrice(debtValue);
        if (!iniDebt)
            return SandboxReply::refusal(QStringLiteral("期初应付不是数字"));
        // The limit holds on both sides, so a negative opening amount is accepted down to
        // -999999999.
        if (std::abs(*iniDebt) > 999999999)
            return SandboxReply::refusal(QStringLiteral("期初应付金额过大"));
        // A missing or null id means a new supplier. In that case idIt may be the end iterator, so
        // the code below tests adding before it reads idIt.
        const auto idIt = body.find("id");
        const bool adding = idIt == body.end() || idIt->is_null();
        if (!adding && !idIt->is_number_integer())
            return SandboxReply::refusal(QStringLiteral("参数错误"));
        Json *p = adding ? nullptr : partners.partner(idIt->get<int>());
        // Also stops an edit from reaching a partner of another type through its id, and rules out
        // a null p before the writes.
        if (!adding && !isSupplier(p))
            return SandboxReply::refusal(QStringLiteral("供应商不存在：%1").arg(idIt->get<int>()));
        // An edited supplier is left out of the comparison, otherwise saving it with an unchanged
        // name would be refused as a duplicate.
        for (const auto &other : partners.all())
            if (isSupplier(&other) && textOf(other, "name") == name && (adding || other.value("id", 0) != idIt->get<int>()))
                return SandboxReply::refusal(QStringLiteral("供应商【%1】已存在").arg(name));
        int id = 0;
        if (adding) {
            id = partners.newPartnerId();
            // The date comes from the world's today and only the time of day from the clock, so
            // the record fits the world's own calendar.
            const QString now =
                QDateTime(world.today, Clock::now().time()).toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
            partners.add(Json{{"birthday", ""}, {"comment", ""}, {"create_time", now.toStdString()}, {"debt", 0.0},
                              {"discount", 1.0}, {"id", id}, {"img", ""}, {"level_id", nullptr}, {"name", ""},
                              {"owner_id", nullptr}, {"status", 1}, {"sys", false}, {"tel", ""},
                              {"type", kSupplierType}},
                         0.0);
            // Fetched from the store so that the assignments below change the stored record, not
            // the temporary passed to add().
            p = partners.partner(id);
        } else {
            id = idIt->get<int>();
        }
        Json &s = *p;
        // An edit replaces these fields as a whole: a tel or comment left out is emptied, and a
        // discount that is missing or not a number goes back to 1.0. The caller must therefore
        // send the full record.
        s["name"] = name.toStdString();
        s["tel"] = textOf(body, "tel").trimmed().toStdString();
        s["comment"] = textOf(body, "comment").trimmed().toStdString();
        s["discount"] = body.contains("discount") && body["discount"].is_number() ? body["discount"] : Json(1.0);
        s["status"] = body.value("status", 1) == 0 ? 0 : 1;
        // The opening payable stays once the supplier trades.
        if (!trades(id))
            partners.setOpeningDebt(id, *iniDebt);
        // Looked up again after the opening payable is set, so the reply is built from the store's
        // current record.
        return SandboxReply::ok(Json::array({row(*partners.partner(id))}));
    }
};

} // namespace

void register_supplier(SandboxServer &server) {
    auto routes = std::make_shared<SupplierRoutes>(SupplierRoutes{SandboxWorld::of(server), SandboxPartners::of(server)});
    const QString path = QStringLiteral("base/supplier/list");
    server.route(QStringLiteral("GET"), path, [routes](const SandboxRequest &r) { return routes->list(r); });
    server.route(QStringLiteral("POST"), path, [routes](const SandboxRequest &r) { return routes->save(r); });
}
