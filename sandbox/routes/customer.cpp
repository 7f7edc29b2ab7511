/*
 * Serves the customer screens: customers, their labels, addresses and points, and the applications
 * of visitors. One CustomerRoutes object, shared by the handlers, works directly on the partner
 * store, so a change made by one route shows in the next call of another. Its seed must run once
 * after the partners are loaded, since it hangs labels and points on those already there. Changes
 * check their input before they touch the store, and a new customer, from a saved form or an
 * accepted application, starts in addCustomer and is then filled in by the caller.
 */
#include "clock/clock.h"
#include "sandbox_partners.h"
#include "sandbox_server.h"
#include "sandbox_data.h"
#include "sandbox_values.h"
#include "sandbox_world.h"

#include <QDateTime>
#include <QHash>
#include <QStringList>
#include <algorithm>
#include <cmath>

// Customers as the customer screens see them, over the one partner store:
//   GET    base/customer/list       id | page, page_size, desc, q, the filter's ranges,
//                                   status, level_list, label_list, min/max_date, min/max_birthday
//   POST   base/customer/list       a customer with label_list and addr_list → [the saved row]
//   GET    base/tp/duplicate_check  id, tel → the name of another partner with that telephone, or ""
//   DELETE base/tp/list             {"id_list"}: refuses the retail customer and partners with bills
//   GET    base/customer/label_group             the labels by group
//   GET/POST/DELETE base/customer/label         tp_id → its labels | {id, name, type_name} | {id}
//   GET    mall/points/total        tp_id → {"total_points"}
//   GET    mina/apply/list          page, page_size, reply → the shop's applications of that state
//   PUT    mina/apply/reply         {open_id, reply, level_id}: 2 registers the visitor as a customer
//   PUT    mina/apply/bind          {open_id, tp_id}: the visitor becomes that customer
namespace {

using Json = nlohmann::ordered_json;

// An absent key, null or a value of another type gives empty text. find also copes with a null
// Json, so the result of a failed lookup can be passed straight in.
QString custText(const Json &j, const char *key) {
    const auto it = j.find(key);
    return it != j.end() && it->is_string() ? QString::fromStdString(it->get<std::string>()) : QString();
}

// Takes a number or a number written as text, so 12.5 and "12.5" are equal; anything else counts
// as 0.
double custNumber(const Json &j, const char *key) {
    const auto it = j.find(key);
    if (it == j.end())
        return 0;
    if (it->is_number())
        return it->get<double>();
    if (it->is_string())
        return QString::fromStdString(it->get<std::string>()).toDouble();
    return 0;
}

// None for an absent key, null, text and 3.0, since only a JSON integer counts. Callers use none
// to tell "no id given" from an id that is not found.
std::optional<int> custId(const Json &j, const char *key) {
    const auto it = j.find(key);
    if (it != j.end() && it->is_number_integer())
        return it->get<int>();
    return std::nullopt;
}

// An absent or unreadable parameter gives 0.
int custQueryInt(const SandboxRequest &r, const char *key) { return r.queryValue(QLatin1String(key)).toInt(); }

// Holds only references and no state of its own, so the world and its partner store must outlive
// it.
struct CustomerRoutes {
    SandboxWorld &world;
    SandboxPartners &partners;

    // Labels on most customers (by id, so every sandbox agrees), a birthday for
    // those without one, and points for the mall's members.
    void seed() {
        // The flag lives in the partner store, so registering again over the same store does not
        // add the labels and applications twice.
        if (partners.customerExtrasSeeded)
            return;
        partners.customerExtrasSeeded = true;
        const Json &extras = sandboxData(QStringLiteral("partner/customer_extras.json"));
        for (const auto &l : extras.at("labels")) {
            partners.labels().push_back(l);
            // Draws label ids until the counter has reached this label's id, so labels made later
            // get higher numbers. The loop ends only because newLabelId rises with each call.
            while (partners.newLabelId() < l.value("id", 0)) {
            }
        }
        for (const auto &p : partners.all()) {
            const int id = p.value("id", 0);
            // Suppliers, the built-in customer and each customer whose id divides by 5 stay
            // without labels and points.
            if (p.value("type", 0) != 1 || p.value("sys", false) || id % 5 == 0)
                continue;
            // One label of each group for most, a second type for some.
            QList<int> ids{1 + id % 4, 5 + (id / 2) % 4, 9 + (id / 3) % 4};
            // Customer 7 gets labels 4, 8 and 11. Customer 6 would get 3, 8 and 11 but, being
            // divisible by 3, loses the last.
            if (id % 3 == 0)
                ids.removeLast();
            partners.setLabelsOf(id, ids);
            // Fixed by the id and below 500: customer 7 gets 259 points, customer 14 gets 518 -
            // 500 = 18.
            partners.setPoints(id, (id * 37) % 500);
        }
        // The mall's applications came in during the days before today, whatever day the world is.
        const Json applied = sandboxData(QStringLiteral("partner/applications.json"));
        QDate latest;
        for (const auto &a : applied)
            latest = std::max(latest, QDate::fromString(QString::fromStdString(a.value("create_time", std::string())).left(10), Qt::ISODate));
        // All applications move by the same number of days, so the newest lands on the day before
        // the world's today and the gaps between them stay. Without one readable date nothing
        // moves.
        const qint64 days = latest.isValid() ? latest.daysTo(world.today.addDays(-1)) : 0;
        // Works on a copy, so the data read above keeps its own dates.
        for (Json a : applied) {
            for (const char *key : {"create_time", "reply_time"})
                if (a.contains(key))
                    sandbox_json::moveDate(a[key], days);
            partners.applications().push_back(std::move(a));
        }
    }

    // Takes the day from the world and the time from the clock, so stamps agree with the world's
    // date. The fixed format also lets applyList sort stamps as plain text.
    QString nowText() const {
        return QDateTime(world.today, Clock::now().time()).toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
    }

    // A new customer with the defaults of an empty record; its id.
    int addCustomer() {
        // Returns the id and not the record; callers fetch the record by that id and fill in the
        // name and the rest.
        const int id = partners.newPartnerId();
        Json fresh{{"birthday", ""}, {"comment", ""}, {"create_time", nowText().toStdString()},
                   {"debt", 0.0}, {"discount", 1.0}, {"id", id}, {"img", ""}, {"level_id", nullptr},
                   {"name", ""}, {"owner_id", nullptr}, {"status", 1}, {"sys", false}, {"tel", ""}, {"type", 1}};
        partners.add(std::move(fresh), 0.0);
        return id;
    }

    // The labels come in the order of the label store, not in that of the customer's ids, and an
    // id without a label is left out.
    Json labelsOfJson(int tpId) const {
        Json out = Json::array();
        const QList<int> ids = partners.labelsOf(tpId);
        for (const auto &l : partners.labels())
            if (ids.contains(l.value("id", 0)))
                out.push_back(l);
        return out;
    }

    // Empty for a customer without a level and for a level the firm does not list.
    QString levelName(const Json &levelId) const {
        if (!levelId.is_number_integer())
            return QString();
        return custText(SandboxWorld::findIn(world.priceLevels, levelId.get<int>()), "name");
    }

    QString ownerName(const Json &ownerId) const {
        if (!ownerId.is_number_integer())
            return QString();
        return custText(SandboxWorld::findIn(world.owners, ownerId.get<int>()), "name");
    }

    // True once the account counts a bill or an acnt entry. It decides both whether save may still
    // change the opening debt and whether remove must refuse.
    bool hasTrading(int tpId) const {
        const Json *a = partners.account(tpId);
        return a && (a->value("bill_count", 0) > 0 || a->value("acnt_count", 0) > 0);
    }

    // A customer as the list shows it: names of its level and salesman, its
    // opening debt, labels and addresses.
    Json row(const Json &p) const {
        // A copy, so the names, addresses and labels added for the screen do not enter the stored
        // record.
        Json out = p;
        const int id = p.value("id", 0);
        out["level_name"] = levelName(p.value("level_id", Json())).toStdString();
        out["owner_name"] = ownerName(p.value("owner_id", Json())).toStdString();
        out["ini_debt"] = partners.openingDebt(id);
        out["select"] = false;
        Json addr = Json::array();
        for (const auto &a : partners.addresses())
            if (a.value("tp_id", 0) == id)
                addr.push_back(a);
        out["addr"] = addr;
        out["label"] = labelsOfJson(id);
        return out;
    }

    // Filters all customers, sorts the matches and cuts the page.
    SandboxReply list(const SandboxRequest &r) const {
        // An id short-cuts the filters and gives a list of one row, or an empty one when the
        // partner is unknown or not a customer.
        if (r.hasQuery(QStringLiteral("id"))) {
            const Json *p = partners.partner(custQueryInt(r, "id"));
            Json rows = Json::array();
            if (p && p->value("type", 0) == 1)
                rows.push_back(row(*p));
            return SandboxReply::ok(rows);
        }
        const int page = std::max(1, custQueryInt(r, "page"));
        // A size of 0 or none becomes 1 and a size of 1000 becomes 200.
        const int pageSize = std::clamp(custQueryInt(r, "page_size"), 1, 200);
        const QString q = r.queryValue(QStringLiteral("q")).trimmed();
        // Empty parts are skipped, so "1,,2" gives 1 and 2.
        auto ids = [&](const char *key) {
            QList<int> out;
            for (const QString &s : r.queryValue(QLatin1String(key)).split(u',', Qt::SkipEmptyParts))
                out << s.toInt();
            return out;
        };
        const QList<int> levels = ids("level_list");
        const QList<int> labels = ids("label_list");
        // Keeps the latest day per partner. Days are compared as text, which works because year,
        // month and day stand in that order; a partner without an entry yields empty text, which
        // any day exceeds.
        QHash<int, QString> lastTrade;
        for (const auto &b : partners.openBills()) {
            const int tp = b.value("tp_id", 0);
            const QString day = custText(b, "date").left(10);
            if (day > lastTrade.value(tp))
                lastTrade.insert(tp, day);
        }
        // An empty bound leaves its side open, and both bounds belong to the range.
        auto inRange = [&](const char *lo, const char *hi, double v) {
            const QString l = r.queryValue(QLatin1String(lo)), h = r.queryValue(QLatin1String(hi));
            return (l.isEmpty() || v >= l.toDouble()) && (h.isEmpty() || v <= h.toDouble());
        };
        std::vector<const Json *> found;
        for (const auto &p : partners.all()) {
            if (p.value("type", 0) != 1)
                continue;
            const int id = p.value("id", 0);
            if (!q.isEmpty() && !custText(p, "name").contains(q, Qt::CaseInsensitive) && !custText(p, "tel").contains(q))
                continue;
            // A customer without an account counts as having no bills and a total of 0.
            const Json *a = partners.account(id);
            const double total = a ? custNumber(*a, "bill_total") : 0;
            const double count = a ? custNumber(*a, "bill_count") : 0;
            const QString last = lastTrade.value(id);
            // A customer who never traded counts as idle for 99999 days, so a search for long idle
            // ones finds them and a usual upper bound leaves them out.
            const double idle = last.isEmpty() ? 99999 : QDate::fromString(last, Qt::ISODate).daysTo(world.today);
            // The discount is multiplied by 10 to match the unit of its bounds: a stored 0.95 is
            // compared as 9.5.
            if (!inRange("min_debt", "max_debt", custNumber(p, "debt")) || !inRange("min_total", "max_total", total)
                || !inRange("min_bill_count", "max_bill_count", count)
                || !inRange("min_recent_days", "max_recent_days", idle)
                || !inRange("min_discount", "max_discount", custNumber(p, "discount") * 10))
                continue;
            if (r.hasQuery(QStringLiteral("status")) && p.value("status", 1) != custQueryInt(r, "status"))
                continue;
            if (!levels.isEmpty() && !levels.contains(p.value("level_id", 0)))
                continue;
            // One shared label is enough; a customer need not carry all that were asked for.
            if (!labels.isEmpty()) {
                const QList<int> carried = partners.labelsOf(id);
                if (std::none_of(labels.begin(), labels.end(), [&](int l) { return carried.contains(l); }))
                    continue;
            }
            const QString created = custText(p, "create_time").left(10);
            // Compared as text. A customer without a creation date has an empty one, so a lower
            // bound drops it while an upper bound alone lets it through.
            const QString minDate = r.queryValue(QStringLiteral("min_date")), maxDate = r.queryValue(QStringLiteral("max_date"));
            if ((!minDate.isEmpty() && created < minDate) || (!maxDate.isEmpty() && created > maxDate))
                continue;
            // Birthdays compare by month and day alone.
            const QString birthday = custText(p, "birthday").mid(5, 5);
            const QString minB = r.queryValue(QStringLiteral("min_birthday")), maxB = r.queryValue(QStringLiteral("max_birthday"));
            // Without this test an empty birthday would pass an upper bound, since empty text
            // sorts before any day. The bounds themselves are taken as month and day, in the form
            // MM-dd.
            if ((!minB.isEmpty() || !maxB.isEmpty()) && birthday.isEmpty())
                continue;
            if ((!minB.isEmpty() && birthday < minB) || (!maxB.isEmpty() && birthday > maxB))
                continue;
            found.push_back(&p);
        }
        const QString desc = r.queryValue(QStringLiteral("desc"));
        // Only debt and name are known orders, both falling; any other value leaves the order to
        // sandboxNewerFirst.
        std::stable_sort(found.begin(), found.end(), [&](const Json *a, const Json *b) {
            if (desc == QLatin1String("debt"))
                return custNumber(*a, "debt") > custNumber(*b, "debt");
            if (desc == QLatin1String("name"))
                return custText(*a, "name") > custText(*b, "name");
            return sandboxNewerFirst(*a, *b);
        });
        return SandboxReply::ok(sandboxPage(found, page, pageSize, [this](const Json &p) { return row(p); }));
    }

    // Creates a customer when no id is given and otherwise updates that one. All refusals come
    // before the first write.
    SandboxReply save(const SandboxRequest &r) {
        const Json body = r.jsonBody();
        if (!body.is_object())
            return SandboxReply::refusal(QStringLiteral("缺少客户信息"));
        const QString name = custText(body, "name").trimmed();
        if (name.isEmpty())
            return SandboxReply::refusal(QStringLiteral("客户名称不能为空"));
        const double iniDebt = custNumber(body, "ini_debt");
        if (std::abs(iniDebt) > 999999999)
            return SandboxReply::refusal(QStringLiteral("期初欠款金额过大"));
        const std::optional<int> given = custId(body, "id");
        Json *p = given ? partners.partner(*given) : nullptr;
        // A given id must belong to a customer; an unknown one does not create a record, and a
        // supplier cannot be changed here.
        if (given && (!p || p->value("type", 0) != 1))
            return SandboxReply::refusal(QStringLiteral("客户不存在：%1").arg(*given));
        for (const char *key : {"label_list", "addr_list"})
            if (body.contains(key) && !body[key].is_array())
                return SandboxReply::refusal(QStringLiteral("%1 应为列表").arg(QLatin1String(key)));
        int id = 0;
        // The record is created only now, after the last check, so a refused form leaves no empty
        // customer behind.
        if (!p) {
            id = addCustomer();
            p = partners.partner(id);
        } else {
            id = *given;
        }
        Json &c = *p;
        c["name"] = name.toStdString();
        // A field the body leaves out is stored as empty text, so a client must send the whole
        // record even when it changes one field.
        for (const char *key : {"tel", "comment", "birthday", "img"})
            c[key] = custText(body, key).trimmed().toStdString();
        // Anything but a number falls back to 1.0, the value a new customer starts with.
        c["discount"] = body.contains("discount") && body["discount"].is_number() ? body["discount"] : Json(1.0);
        c["level_id"] = body.value("level_id", Json());
        c["owner_id"] = body.value("owner_id", Json());
        c["status"] = body.value("status", 1);
        // An opening debt stays once the customer trades.
        if (!hasTrading(id))
            partners.setOpeningDebt(id, iniDebt);
        // Without label_list the labels stay as they are, while an empty list takes them all off.
        if (body.contains("label_list")) {
            QList<int> ids;
            // Ids that match no label are passed over without a refusal.
            for (const auto &l : body["label_list"])
                if (l.is_number_integer() && !SandboxWorld::findIn(partners.labels(), l.get<int>()).is_null())
                    ids << l.get<int>();
            partners.setLabelsOf(id, ids);
        }
        // Entries are added or updated. An address the list does not mention stays in the store.
        if (body.contains("addr_list")) {
            for (const auto &in : body["addr_list"]) {
                if (!in.is_object() || custText(in, "address").isEmpty())
                    continue;
                const std::optional<int> addrId = custId(in, "id");
                Json *target = nullptr;
                // The owner must match as well as the id, so an address of another customer is not
                // overwritten; such an entry is stored as a new address. The search is repeated
                // for each entry because adding one may move the others.
                for (auto &a : partners.addresses())
                    if (addrId && a.value("id", 0) == *addrId && a.value("tp_id", 0) == id)
                        target = &a;
                // Clears the customer's other defaults before this one is stored, so of several
                // marked entries the last stays the default.
                if (in.value("def_address", false))
                    for (auto &a : partners.addresses())
                        if (a.value("tp_id", 0) == id)
                            a["def_address"] = false;
                // Builds the whole row afresh and keeps only the id of an existing address, so
                // what the entry leaves out is reset.
                Json saved{{"address", in.value("address", std::string())},
                           {"def_address", in.value("def_address", false)},
                           {"firm_id", 10001},
                           {"id", target ? *addrId : partners.newAddressId()},
                           {"linkman", custText(in, "linkman").toStdString()},
                           {"shop_name", name.toStdString()},
                           {"tel", custText(in, "tel").toStdString()},
                           {"tp_id", id}};
                if (target)
                    *target = saved;
                else
                    partners.addAddress(saved);
            }
        }
        // A list of one, the same shape the list route gives for an id.
        return SandboxReply::ok(Json::array({row(*partners.partner(id))}));
    }

    // Looks through all partners, suppliers included, and skips the one being edited. An empty
    // telephone matches nobody, so records without one do not collide.
    SandboxReply duplicateCheck(const SandboxRequest &r) const {
        const QString tel = r.queryValue(QStringLiteral("tel")).trimmed();
        const int id = custQueryInt(r, "id");
        if (!tel.isEmpty())
            for (const auto &p : partners.all())
                if (p.value("id", 0) != id && custText(p, "tel") == tel)
                    return SandboxReply::ok(p.value("name", std::string()));
        return SandboxReply::ok("");
    }

    SandboxReply remove(const SandboxRequest &r) {
        const Json body = r.jsonBody();
        if (!body.is_object() || !body.contains("id_list") || !body["id_list"].is_array() || body["id_list"].empty())
            return SandboxReply::refusal(QStringLiteral("没有选择要删除的往来单位"));
        // All or nothing: every id is checked before any leaves.
        for (const auto &v : body["id_list"]) {
            // An entry that is not an integer is looked up as id 0.
            const int id = v.is_number_integer() ? v.get<int>() : 0;
            const Json *p = partners.partner(id);
            if (!p)
                return SandboxReply::refusal(QStringLiteral("往来单位不存在：%1").arg(id));
            // Built-in partners are refused by their sys flag, with the wording chosen by type.
            if (p->value("sys", false))
                return SandboxReply::refusal(p->value("type", 1) == 1 ? QStringLiteral("系统默认零售客户不能删除")
                                                                     : QStringLiteral("系统默认供应商不能删除"));
            if (hasTrading(id))
                return SandboxReply::refusal(QStringLiteral("【%1】已有单据，不能删除").arg(custText(*p, "name")));
        }
        for (const auto &v : body["id_list"])
            partners.remove(v.get<int>());
        return SandboxReply::ok();
    }

    // Groups appear in the order in which their first label stands in the store, and the labels
    // keep their order within each.
    SandboxReply labelGroups() const {
        Json groups = Json::array();
        for (const auto &l : partners.labels()) {
            const std::string group = l.value("type_name", std::string());
            auto it = std::find_if(groups.begin(), groups.end(),
                                   [&](const Json &g) { return g.value("type_name", std::string()) == group; });
            if (it == groups.end()) {
                groups.push_back(Json{{"label_list", Json::array()}, {"type_name", group}});
                // push_back may move the array and make the old iterator invalid, so it is taken
                // anew from the end.
                it = groups.end() - 1;
            }
            (*it)["label_list"].push_back(l);
        }
        return SandboxReply::ok(groups);
    }

    // Replies with id and name only; the full records come from labelGroups.
    SandboxReply customerLabels(const SandboxRequest &r) const {
        Json out = Json::array();
        for (const auto &l : labelsOfJson(custQueryInt(r, "tp_id")))
            out.push_back(Json{{"id", l["id"]}, {"name", l["name"]}});
        return SandboxReply::ok(out);
    }

    // With an id it renames that label, without one it creates a label in the given group.
    SandboxReply saveLabel(const SandboxRequest &r) {
        const Json body = r.jsonBody();
        // A body that is not an object yields an empty name and is refused with the same message,
        // so the code below can rely on an object.
        const QString name = body.is_object() ? custText(body, "name").trimmed() : QString();
        if (name.isEmpty())
            return SandboxReply::refusal(QStringLiteral("标签名称不能为空"));
        const std::optional<int> id = body.is_object() ? custId(body, "id") : std::nullopt;
        if (id) {
            for (auto &l : partners.labels())
                if (l.value("id", 0) == *id) {
                    // Only the name changes; a type_name sent along does not move the label to
                    // another group.
                    l["name"] = name.toStdString();
                    return SandboxReply::ok(Json{{"id", *id}});
                }
            return SandboxReply::refusal(QStringLiteral("标签不存在：%1").arg(*id));
        }
        const QString group = custText(body, "type_name").trimmed();
        // A name must be new within its group only; another group may use it too.
        for (const auto &l : partners.labels())
            if (custText(l, "type_name") == group && custText(l, "name") == name)
                return SandboxReply::refusal(QStringLiteral("标签【%1】已存在").arg(name));
        const int fresh = partners.newLabelId();
        partners.labels().push_back(Json{{"firm_id", 10001}, {"id", fresh}, {"name", name.toStdString()},
                                         {"sort_id", 0}, {"spell", ""}, {"sys", false},
                                         {"type_name", group.toStdString()}});
        return SandboxReply::ok(Json{{"id", fresh}});
    }

    SandboxReply deleteLabel(const SandboxRequest &r) {
        const Json body = r.jsonBody();
        const int id = body.is_object() ? custId(body, "id").value_or(0) : 0;
        Json &labels = partners.labels();
        for (size_t i = 0; i < labels.size(); ++i) {
            if (labels[i].value("id", 0) != id)
                continue;
            // The label leaves the store first and then each partner that carries it, so no
            // partner keeps the deleted id. The function returns afterwards, so the loop does not
            // go on over shifted positions.
            labels.erase(labels.begin() + long(i));
            for (const auto &p : partners.all()) {
                QList<int> carried = partners.labelsOf(p.value("id", 0));
                // removeAll gives the number removed, so partners without the label are not
                // written.
                if (carried.removeAll(id))
                    partners.setLabelsOf(p.value("id", 0), carried);
            }
            return SandboxReply::ok();
        }
        return SandboxReply::refusal(QStringLiteral("标签不存在：%1").arg(id));
    }

    SandboxReply points(const SandboxRequest &r) const {
        return SandboxReply::ok(Json{{"total_points", partners.points(custQueryInt(r, "tp_id"))}});
    }

    SandboxReply applyList(const SandboxRequest &r) {
        const int page = std::max(1, custQueryInt(r, "page"));
        const int pageSize = std::clamp(custQueryInt(r, "page_size"), 1, 200);
        const int reply = custQueryInt(r, "reply");
        std::vector<const Json *> found;
        // Matches the state exactly. An application without a reply field counts as 0, and so does
        // a request without the parameter.
        for (const auto &a : partners.applications())
            if (a.value("reply", 0) == reply)
                found.push_back(&a);
        // The latest answer (or application) first.
        std::stable_sort(found.begin(), found.end(), [](const Json *a, const Json *b) {
            // The text sorts like time. Applications without a reply_time come last, and the
            // stable sort keeps those in stored order.
            return custText(*a, "reply_time") > custText(*b, "reply_time");
        });
        Json rows = Json::array();
        // Page 2 of size 20 starts at entry 20; a page past the end gives an empty list.
        for (size_t i = size_t(page - 1) * size_t(pageSize); i < found.size() && rows.size() < size_t(pageSize); ++i)
            rows.push_back(*found[i]);
        return SandboxReply::ok(rows);
    }

    // Finds an application by open_id and returns a pointer into the store, so settle changes it
    // in place. Null also covers a body that is not an object and an empty open_id, which is why
    // callers test it before they read more from the body.
    Json *application(const Json &body) {
        const QString openId = body.is_object() ? custText(body, "open_id") : QString();
        for (auto &a : partners.applications())
            if (!openId.isEmpty() && custText(a, "open_id") == openId)
                return &a;
        return nullptr;
    }

    // Records the outcome on the application; tpId 0 means no customer and empties the name. The
    // name is copied at this moment, so the customer's record must be complete before the call.
    void settle(Json &a, int reply, int tpId) {
        a["reply"] = reply;
        a["reply_time"] = nowText().toStdString();
        a["tp_id"] = tpId;
        const Json *p = tpId ? partners.partner(tpId) : nullptr;
        a["tp_name"] = p ? p->value("name", std::string()) : std::string();
    }

    SandboxReply applyReply(const SandboxRequest &r) {
        const Json body = r.jsonBody();
        Json *a = application(body);
        if (!a)
            return SandboxReply::refusal(QStringLiteral("申请不存在"));
        const int reply = body.value("reply", 0);
        // 2 accepts and 3 rejects; no other value changes an application.
        if (reply != 2 && reply != 3)
            return SandboxReply::refusal(QStringLiteral("无效的审核结果"));
        // A rejection needs no level and also clears a customer linked before.
        if (reply == 3) {
            settle(*a, 3, 0);
            return SandboxReply::ok();
        }
        // An application already tied to a customer may not create a second one.
        if (a->value("tp_id", 0) != 0)
            return SandboxReply::refusal(QStringLiteral("该访客已注册"));
        const Json level = body.value("level_id", Json());
        // The level is checked before addCustomer, so a refusal leaves no half-filled customer.
        if (!level.is_number_integer() || SandboxWorld::findIn(world.priceLevels, level.get<int>()).is_null())
            return SandboxReply::refusal(QStringLiteral("新客户报价类型不存在"));
        const int id = addCustomer();
        Json &c = *partners.partner(id);
        const QString nick = custText(*a, "nick_name"), tel = custText(*a, "tel");
        // A visitor without a nickname is named by the word for visitor followed by the telephone.
        c["name"] = (nick.isEmpty() ? QStringLiteral("访客") + tel : nick).toStdString();
        c["tel"] = tel.toStdString();
        c["level_id"] = level;
        // Comes after the name is set, because settle copies it into the application.
        settle(*a, 2, id);
        return SandboxReply::ok();
    }

    // Ties the application to an existing customer and creates nothing. It ends with reply 2, as
    // an accepted registration does, so a later acceptance is refused because tp_id is set.
    SandboxReply applyBind(const SandboxRequest &r) {
        const Json body = r.jsonBody();
        Json *a = application(body);
        if (!a)
            return SandboxReply::refusal(QStringLiteral("申请不存在"));
        const std::optional<int> tpId = custId(body, "tp_id");
        const Json *p = tpId ? partners.partner(*tpId) : nullptr;
        if (!p || p->value("type", 0) != 1)
            return SandboxReply::refusal(QStringLiteral("客户不存在"));
        settle(*a, 2, *tpId);
        return SandboxReply::ok();
    }
};

} // namespace

void register_customer(SandboxServer &server) {
    SandboxWorld &world = SandboxWorld::of(server);
    // Each handler holds a copy of the shared pointer, which keeps the object alive after this
    // function returns.
    auto routes = std::make_shared<CustomerRoutes>(CustomerRoutes{world, world.partners()});
    // Runs before the routes exist, so the first request already finds labels, points and
    // applications.
    routes->seed();
    const QString get = QStringLiteral("GET"), post = QStringLiteral("POST"), del = QStringLiteral("DELETE");
    server.route(get, QStringLiteral("base/customer/list"), [routes](const SandboxRequest &r) { return routes->list(r); });
    server.route(post, QStringLiteral("base/customer/list"), [routes](const SandboxRequest &r) { return routes->save(r); });
    server.route(get, QStringLiteral("base/tp/duplicate_check"),
                 [routes](const SandboxRequest &r) { return routes->duplicateCheck(r); });
    server.route(del, QStringLiteral("base/tp/list"), [routes](const SandboxRequest &r) { return routes->remove(r); });
    server.route(get, QStringLiteral("base/customer/label_group"),
                 [routes](const SandboxRequest &) { return routes->labelGroups(); });
    server.route(get, QStringLiteral("base/customer/label"),
                 [routes](const SandboxRequest &r) { return routes->customerLabels(r); });
    server.route(post, QStringLiteral("base/customer/label"), [routes](const SandboxRequest &r) { return routes->saveLabel(r); });
    server.route(del, QStringLiteral("base/customer/label"), [routes](const SandboxRequest &r) { return routes->deleteLabel(r); });
    server.route(get, QStringLiteral("mall/points/total"), [routes](const SandboxRequest &r) { return routes->points(r); });
    const QString put = QStringLiteral("PUT");
    server.route(get, QStringLiteral("mina/apply/list"), [routes](const SandboxRequest &r) { return routes->applyList(r); });
    server.route(put, QStringLiteral("mina/apply/reply"), [routes](const SandboxRequest &r) { return routes->applyReply(r); });
    server.route(put, QStringLiteral("mina/apply/bind"), [routes](const SandboxRequest &r) { return routes->applyBind(r); });
}
