/*
 * Parses the filters and sort order of a request into one query object, runs it over the in-memory
 * catalogue and shapes the matching goods into JSON replies. List, count, id list and bulk edit
 * share that query object, so a filter means the same in each of them. A handler builds it,
 * refuses the request if a parameter was unreadable, then asks it for pointers to the matching
 * goods. Those pointers lead into the catalogue itself, so they hold only while it is left
 * unchanged. Stock quantities are summed at the time of the request, both for filtering and for
 * the rows sent.
 */
#include "sandbox_bills.h"
#include "clock/clock.h"
#include "sandbox_data.h"
#include "sandbox_firm.h"
#include "sandbox_goods.h"
#include "sandbox_goods_query.h"
#include "sandbox_goods_row.h"
#include "sandbox_server.h"
#include "sandbox_stock.h"
#include "sandbox_values.h"
#include "sandbox_world.h"

#include <QDate>
#include <QSet>
#include <QStringList>
#include <algorithm>
#include <cmath>
#include <limits>
#include <optional>

// The goods list of the catalogue (SandboxGoods) and what the goods list does with it:
//   GET    base/goods/list  page, page_size, whse_id (stock of that warehouse), get_price, show_class,
//                           asc | desc (create_time, stock_qty, def_price, name, code), q, class_id
//                           (with its sub-classes), price_list {level id: {"min", "max"}} on the
//                           default spec, min_stock, max_stock, status, on_shelves,
//                           attr_dict {type id: [value ids]}, min_date, max_date → one page of rows
//   GET    base/goods/count        the same query (paging ignored) → {"count"}
//   GET    base/goods/all_id_list  the same query (paging ignored) → every matching id
//   DELETE base/goods/list  {"id_list"}: refused for goods that bills hold
//   GET    base/goods/power  id_list → the ids the signed-in user may use (a user's
//                            "goods_class_list" limits it to those classes and their sub-classes)
//   POST   base/goods/batch_edit_mall  the list query; {"edit_all", "id_list", "dst_shelves",
//                                      "dst_moq", "shelves_tp"}
//   POST   bill/goods/attr  goods_id_list → per goods and attribute type its value names
namespace {

using Json = nlohmann::ordered_json;
using sandbox_json::textOf;
using sandbox_json::utf16Compare;

// The class and every class under it, in the world's tree (classes added in the run too).
QSet<int> classTree(const Json &tree, int classId) {
    // The tree may list a child before its parent, so passes repeat until one adds nothing. With 3
    // under 2 listed before 2 under 1, asking for 1 adds 2 in the first pass, 3 in the second, and
    // the third ends the loop. An id already held is not added again, so a cycle of parents ends
    // too. The asked class is in the result even when the tree lacks it.
    QSet<int> out{classId};
    for (bool grew = true; grew;) {
        grew = false;
        for (const auto &c : tree)
            if (out.contains(c.value("par_id", -1)) && !out.contains(c.value("id", 0))) {
                out.insert(c.value("id", 0));
                grew = true;
            }
    }
    return out;
}

// Walks the list for every call; an id that no class has gives an empty name.
QString className(const Json &tree, int classId) {
    for (const auto &c : tree)
        if (c.value("id", 0) == classId)
            return textOf(c, "name");
    return {};
}

// The result points into g and is valid only as long as g is. Null means no usable spec list or no
// spec with the default id, so callers must test it.
const Json *defaultSpec(const Json &g) {
    const auto specs = g.find("specs");
    if (specs == g.end() || !specs->is_array())
        return nullptr;
    for (const auto &s : *specs)
        if (s.value("id", 0) == g.value("default_spec_id", 0))
            return &s;
    return nullptr;
}

// Base units of the goods held in the warehouse (0: all of them).
double stockOf(const SandboxStock &stock, const Json &g, int whseId) {
    double qty = 0;
    for (const auto &sku : stock.skus(whseId, g.value("id", 0))) {
        // Stock is held per spec, in that spec's own unit. A spec that is not found, or whose rate
        // is not above zero, counts one to one. Example: 3 of a spec with rate 12 and 5 of one
        // with rate 1 give 41.
        double rate = 1;
        for (const auto &s : g.value("specs", Json::array()))
            if (s.value("id", 0) == sku.key.specId && s.value("unit_rate", 1.0) > 0)
                rate = s.value("unit_rate", 1.0);
        qty += sku.qty * rate;
    }
    // Six decimals drop the residue of binary sums: 0.1 + 0.2 becomes 0.3 again, so comparing with
    // a bound of 0.3 gives the expected answer.
    return std::round(qty * 1e6) / 1e6;
}

// Tells "no number" apart from 0; empty text is no number either.
std::optional<double> number(const QString &text) {
    bool ok = false;
    const double d = text.toDouble(&ok);
    return ok ? std::optional<double>(d) : std::nullopt;
}

// A member of many objects that list their members alike (the catalogue's
// goods): looked for where the object before had it, else among them all.
class MemberAt {
public:
    explicit MemberAt(std::string key) : key_(std::move(key)) {}
    // Fetches only the header of the member list, which prefetch() must read to learn where the
    // members lie. Calling this some objects earlier keeps that read from stalling.
    static void prefetchObject(const Json &object) {
        if (const auto *members = object.get_ptr<const Json::object_t *>())
            __builtin_prefetch(members);
    }
    // The member where the object before had it (its object asked for before).
    void prefetch(const Json &object) const {
        if (const auto *members = object.get_ptr<const Json::object_t *>(); members && at_ < members->size())
            __builtin_prefetch(&members->begin()[qsizetype(at_)]);
    }
    // The remembered position is only a guess, so the key there is compared before it is used. On
    // a miss all members are walked and the new position is kept. An object without the key gives
    // null and leaves the position as it was. The result points into the object.
    const Json *operator()(const Json &object) {
        if (!object.is_object())
            return nullptr;
        const auto &members = object.get_ref<const Json::object_t &>();
        if (at_ < members.size() && members.begin()[qsizetype(at_)].first == key_)
            return &members.begin()[qsizetype(at_)].second;
        for (std::size_t i = 0; i < members.size(); ++i)
            if (members.begin()[qsizetype(i)].first == key_) {
                at_ = i;
                return &members.begin()[qsizetype(i)].second;
            }
        return nullptr;
    }

private:
    std::string key_;
    // Changes on lookups, so one instance serves one key during one walk.
    std::size_t at_ = 0;
};

// The query of the goods list, read once; `bad` names what could not be read.
struct ListQuery {
    // Empty means the whole query was readable. With several unreadable parameters the last one
    // checked is named. Callers must test this before select(), as the other fields may then be
    // half filled.
    QString bad;
    int whseId = 0;
    QString q;
    // Unset means no limit by class, which is different from an empty set, as that would match
    // nothing.
    std::optional<QSet<int>> classes;
    Json priceRanges = Json::object();
    std::optional<double> minStock, maxStock;
    std::optional<int> status, onShelves;
    Json attrs = Json::object();
    // An invalid date, the default, means that side is open.
    QDate minDate, maxDate;
    std::string sortField = "create_time";
    bool ascending = false;

    ListQuery(const SandboxRequest &r, const Json &classTreeOf) {
        // A missing or unreadable number reads as 0, which stockOf() takes as all warehouses.
        whseId = r.queryValue(QStringLiteral("whse_id")).toInt();
        q = r.queryValue(QStringLiteral("q")).trimmed();
        if (r.hasQuery(QStringLiteral("class_id")))
            classes = classTree(classTreeOf, r.queryValue(QStringLiteral("class_id")).toInt());
        const auto json = [&](const char *key, Json &into) {
            if (!r.hasQuery(QString::fromLatin1(key)))
                return;
            // With exceptions off, broken JSON comes back as a discarded value. That is no object,
            // so the check below catches bad syntax and a wrong type alike.
            into = Json::parse(r.queryValue(QString::fromLatin1(key)).toStdString(), nullptr, false);
            if (!into.is_object())
                bad = QString::fromLatin1(key);
        };
        json("price_list", priceRanges);
        json("attr_dict", attrs);
        const auto bound = [&](const char *key, std::optional<double> &into) {
            if (!r.hasQuery(QString::fromLatin1(key)))
                return;
            // A bound that is sent but empty is refused, not ignored, because number() finds
            // nothing in it.
            into = number(r.queryValue(QString::fromLatin1(key)));
            if (!into)
                bad = QString::fromLatin1(key);
        };
        bound("min_stock", minStock);
        bound("max_stock", maxStock);
        // Pointers to the two members let one loop fill both; a parameter not sent leaves its
        // filter unset.
        for (auto [key, into] : {std::pair{"status", &status}, std::pair{"on_shelves", &onShelves}})
            if (r.hasQuery(QString::fromLatin1(key)))
                *into = r.queryValue(QString::fromLatin1(key)).toInt();
        const auto day = [&](const char *key, QDate &into) {
            if (!r.hasQuery(QString::fromLatin1(key)))
                return;
            // A day that does not exist, such as 2024-02-30, also gives an invalid date and is
            // refused.
            into = QDate::fromString(r.queryValue(QString::fromLatin1(key)), QStringLiteral("yyyy-MM-dd"));
            if (!into.isValid())
                bad = QString::fromLatin1(key);
        };
        day("min_date", minDate);
        day("max_date", maxDate);
        static const QSet<QString> fields{"create_time", "stock_qty", "def_price", "name", "code"};
        // desc is read after asc, so it wins when both are sent. The field must be one of the set
        // above, because select() uses it as a member name to look up.
        for (const char *key : {"asc", "desc"})
            if (r.hasQuery(QString::fromLatin1(key))) {
                const QString field = r.queryValue(QString::fromLatin1(key));
                if (!fields.contains(field))
                    bad = QString::fromLatin1(key);
                sortField = field.toStdString();
                ascending = QLatin1String(key) == QLatin1String("asc");
            }
    }

    // Every filter that was asked for must hold; the first that fails ends the test. The class,
    // status and shelf checks come before the stock sum, which has to walk the goods' stock
    // entries.
    bool matches(const Json &g, const SandboxStock &stock) const {
        if (!q.isEmpty() && !textOf(g, "name").contains(q, Qt::CaseInsensitive)
            && !textOf(g, "code").contains(q, Qt::CaseInsensitive) && !textOf(g, "barcode").contains(q))
            return false;
        if (classes && !classes->contains(g.value("class_id", 0)))
            return false;
        // Goods without a status count as status 1, the same default that the rows show.
        if (status && g.value("status", 1) != *status)
            return false;
        if (onShelves && int(g.value("on_shelves", false)) != *onShelves)
            return false;
        // The sum is made only when a bound was sent. Both bounds are inclusive and apply to base
        // units in the asked warehouse.
        if (minStock || maxStock) {
            const double qty = stockOf(stock, g, whseId);
            if ((minStock && qty < *minStock) || (maxStock && qty > *maxStock))
                return false;
        }
        // A goods without a price at the level counts as 0: a minimum of 1 drops it, a maximum
        // alone of 10 keeps it. The contains() test is needed since [] on a constant object may
        // not be used with an absent key. A side whose text is no number sets no bound.
        for (const auto &[level, range] : priceRanges.items()) {
            const Json *spec = defaultSpec(g);
            const Json prices = spec ? spec->value("prices", Json::object()) : Json::object();
            const double price = prices.contains(level) ? prices[level].get<double>() : 0.0;
            const auto min = number(textOf(range, "min")), max = number(textOf(range, "max"));
            if ((min && price < *min) || (max && price > *max))
                return false;
        }
        // Within one type any of the ids is enough, but each type must be met. {"3": [7, 9], "4":
        // [2]} asks for value 7 or 9 of type 3 and also value 2 of type 4. A type with an empty
        // list sets no limit. JSON keys are text, hence the type id is turned into text to
        // compare.
        for (const auto &[type, ids] : attrs.items()) {
            if (!ids.is_array() || ids.empty())
                continue;
            bool found = false;
            for (const auto &group : g.value("attr", Json::array()))
                if (std::to_string(group.value("type_id", 0)) == type)
                    for (const auto &v : group.value("attr_list", Json::array()))
                        for (const auto &id : ids)
                            found = found || (id.is_number_integer() && v.value("id", 0) == id.get<int>());
            if (!found)
                return false;
        }
        if (minDate.isValid() || maxDate.isValid()) {
            // Only the first ten characters, the day, are read, so goods made at any hour of
            // max_date still match. Goods without a readable day fail as soon as either bound is
            // set.
            const QDate made = QDate::fromString(textOf(g, "create_time").left(10), QStringLiteral("yyyy-MM-dd"));
            if ((minDate.isValid() && (!made.isValid() || made < minDate))
                || (maxDate.isValid() && (!made.isValid() || made > maxDate)))
                return false;
        }
        return true;
    }

    // The matching goods in the asked order (ties by id, newest first); only the
    // first `ordered` of them are put in order (a page needs its own and those before
    // it, a count none); a page newest first gets only those. Keys are read once per goods, where the goods before had
    // them: a large firm's catalogue is 100,000 goods, and finding a key among a
    // goods' members, or making a text of it, cost most of a page.
    std::vector<const Json *> select(const SandboxGoods &goods, const SandboxStock &stock,
                                     std::size_t ordered = std::numeric_limits<std::size_t>::max()) const {
        // The sort key of one goods, with the text borrowed from the catalogue rather than copied.
        // These entries are good only while the catalogue stays unchanged.
        struct Keyed {
            double number;
            const std::string *text;
            int id;
            const Json *g;
        };
        // Stands in where there is no text key, so the comparison can follow the pointer without a
        // null test. It is static so that its address stays valid.
        static const std::string kNoText;
        const std::vector<Json> &all = goods.all();
        // A page in the default order, newest first: the catalogue keeps that
        // order, so the walk stops at the page's end.
        if (sortField == "create_time" && !ascending && ordered > 0
            && ordered != std::numeric_limits<std::size_t>::max()) {
            // newestFirst() has to agree with the comparison further down (create_time descending,
            // then id descending), or a page would show another order than the full id list. For
            // page 2 of 20 goods the walk ends at the 40th match.
            std::vector<const Json *> out;
            for (const std::size_t at : goods.newestFirst()) {
                if (out.size() >= ordered)
                    break;
                if (matches(all[at], stock))
                    out.push_back(&all[at]);
            }
            return out;
        }
        // A count passes 0 and needs no keys, so none are read or prefetched for it.
        const bool sorted = ordered > 0;
        const bool byStock = sortField == "stock_qty", byPrice = sortField == "def_price";
        // keyOf is of no use when sorting by stock, since that key is computed by stockOf() and
        // not looked up as a member of the goods.
        MemberAt idOf("id"), keyOf(sortField);
        std::vector<Keyed> found;
        for (std::size_t i = 0; i < all.size(); ++i) {
            // each goods' members lie apart in memory: asked for some goods ahead
            if (i + 16 < all.size())
                MemberAt::prefetchObject(all[i + 16]);
            // Half the distance of the header fetch above: by now the header asked for eight goods
            // ago has had time to arrive, and its members can be located.
            if (i + 8 < all.size()) {
                idOf.prefetch(all[i + 8]);
                if (sorted && !byStock)
                    keyOf.prefetch(all[i + 8]);
            }
            const Json &g = all[i];
            if (!matches(g, stock))
                continue;
            // Both lookups run only for goods that match, so filtered ones do not cost a key
            // search.
            const Json *id = idOf(g);
            Keyed k{0, &kNoText, id && id->is_number_integer() ? id->get<int>() : 0, &g};
            if (sorted && byStock) {
                k.number = stockOf(stock, g, whseId);
            } else if (const Json *v = sorted ? keyOf(g) : nullptr; v && byPrice) {
                // A price that is no number sorts as 0.
                k.number = v->is_number() ? v->get<double>() : 0.0;
            } else if (v && v->is_string()) {
                k.text = v->get_ptr<const std::string *>();
            }
            found.push_back(k);
        }
        // Keeps the end of the sorted part within the found goods when fewer matched than were
        // asked for.
        ordered = std::min(ordered, found.size());
        if (ordered > 0) {
            // One comparison serves all fields: the key not in use, number or text, is equal in
            // every entry and falls through. Ties ignore the direction: two goods priced 5 with
            // ids 7 and 9 come as 9, 7 both ascending and descending.
            const auto before = [&](const Keyed &a, const Keyed &b) {
                if (a.number != b.number)
                    return ascending ? a.number < b.number : b.number < a.number;
                if (const int c = utf16Compare(*a.text, *b.text); c != 0)
                    return ascending ? c < 0 : c > 0;
                return a.id > b.id;
            };
            // ids are unique: the order is total, so a partial sort gives what a full one would
            if (ordered * 2 < found.size())
                std::partial_sort(found.begin(), found.begin() + qsizetype(ordered), found.end(), before);
            else
                std::sort(found.begin(), found.end(), before);
        }
        // All matches are returned, not just the ordered ones, so size() is the full count. Beyond
        // the first `ordered` entries the order is unspecified and must not be relied on.
        std::vector<const Json *> out;
        out.reserve(found.size());
        for (const Keyed &k : found)
            out.push_back(k.g);
        return out;
    }
};

Json rowOf(const Json &g, const SandboxGoods &goods, const SandboxStock &stock, int whseId, bool withPrices) {
    return sandboxGoodsListRow(g, goods.classes(), stock, whseId, withPrices, goods.priceLevels());
}

// "1,2,x" → {1, 2}; none when a piece is no whole number.
std::optional<QList<int>> idText(const QString &text) {
    // Empty pieces are skipped, so "1,,2" gives {1, 2} and an empty text gives an empty list,
    // which callers can tell from an unreadable one.
    QList<int> ids;
    for (const QString &piece : text.split(QLatin1Char(','), Qt::SkipEmptyParts)) {
        bool ok = false;
        ids.append(piece.trimmed().toInt(&ok));
        if (!ok)
            return std::nullopt;
    }
    return ids;
}

SandboxReply badQuery(const QString &key) {
    return SandboxReply::refusal(QStringLiteral("查询参数不正确：") + key);
}

} // namespace

nlohmann::ordered_json sandboxGoodsListRow(const nlohmann::ordered_json &g, const nlohmann::ordered_json &classes,
                                           const SandboxStock &stock, int whseId, bool withPrices,
                                           const nlohmann::ordered_json &levels) {
    using Json = nlohmann::ordered_json;
    // ordered_json keeps the order of insertion, so the order of these assignments is the order of
    // the members sent. The defaults keep the set of members the same for goods that lack some of
    // them. Only id is read without a default, so every goods must have it.
    Json row;
    row["id"] = g["id"];
    row["code"] = g.value("code", std::string());
    row["name"] = g.value("name", std::string());
    row["unit_name"] = g.value("unit_name", std::string());
    row["class_id"] = g.value("class_id", 0);
    row["class_name"] = className(classes, g.value("class_id", 0)).toStdString();
    row["barcode"] = g.value("barcode", std::string());
    row["photo"] = g.value("photo", std::string());
    row["def_price"] = g.value("def_price", 0.0);
    row["default_spec_id"] = g.value("default_spec_id", 0);
    row["default_spec_name"] = g.value("default_spec_name", std::string());
    row["status"] = g.value("status", 1);
    row["stock_qty"] = stockOf(stock, g, whseId);
    // A Json default, unlike a typed one, passes the stored value on as it is, whether whole
    // number, fraction or text.
    row["moq"] = g.value("moq", Json(0));
    row["on_shelves"] = g.value("on_shelves", false);
    row["shelves_time"] = g.value("shelves_time", Json());
    row["shelves_tp"] = g.value("shelves_tp", Json());
    row["create_time"] = g.value("create_time", Json());
    row["comment"] = g.value("comment", std::string());
    row["batch_state"] = g.value("batch_state", false);
    row["exp_state"] = g.value("exp_state", false);
    row["exp_days"] = g.value("exp_days", 0);
    if (withPrices) {
        // One entry per price level, in the order of the levels, even when the goods has no price
        // there or no default spec: the price is then 0.0. Prices are keyed by the level id as
        // text, so level 2 is looked up as "2".
        Json prices = Json::array();
        const Json *spec = defaultSpec(g);
        for (const auto &l : levels) {
            const std::string level = std::to_string(l.value("id", 0));
            const Json p = spec ? spec->value("prices", Json::object()) : Json::object();
            prices.push_back(
                {{"price", p.contains(level) ? p[level] : Json(0.0)}, {"price_name", l["name"]}, {"price_id", l["id"]}});
        }
        row["price"] = std::move(prices);
    }
    return row;
}

std::vector<int> sandboxGoodsOfQuery(const SandboxRequest &r, const SandboxGoods &goods, const SandboxStock &stock,
                                     QString &bad) {
    const ListQuery query(r, goods.classes());
    // Always written, so the caller can tell an unreadable query from one that matched nothing;
    // both give an empty list.
    bad = query.bad;
    std::vector<int> ids;
    if (!bad.isEmpty())
        return ids;
    // No limit is passed, so the ids come completely in the asked order.
    for (const auto *g : query.select(goods, stock))
        ids.push_back(g->value("id", 0));
    return ids;
}

void register_goods_list(SandboxServer &server) {
    // The handlers run after this function has returned, so they capture these pointers by value.
    // The objects behind them must live as long as the routes do.
    SandboxGoods *goods = &SandboxGoods::of(server);
    SandboxStock *stock = &SandboxStock::of(server);
    SandboxBills *bills = &SandboxBills::of(server);
    const QString list = QStringLiteral("base/goods/list");

    server.route(QStringLiteral("GET"), list, [goods, stock](const SandboxRequest &r) {
        const ListQuery query(r, goods->classes());
        if (!query.bad.isEmpty())
            return badQuery(query.bad);
        const int page = r.queryValue(QStringLiteral("page")).toInt();
        const int size = r.queryValue(QStringLiteral("page_size")).toInt();
        // A missing or unreadable parameter reads as 0 and is refused here, so both are required.
        // The checks also keep the arithmetic below free of negative values.
        if (page < 1 || size < 1 || size > 500)
            return SandboxReply::refusal(QStringLiteral("分页参数错误"));
        const bool prices = r.queryValue(QStringLiteral("get_price")) == QLatin1String("true");
        // Everything up to the end of the page must be in order: page 3 of 20 orders 60 goods and
        // sends those at 40 to 59. Both factors are widened first because their product could
        // overflow an int.
        const auto found = query.select(*goods, *stock, std::size_t(page) * std::size_t(size));
        Json rows = Json::array();
        // A page past the last match sends an empty list, not a refusal.
        for (qsizetype i = qsizetype(page - 1) * size; i < qsizetype(found.size()) && i < qsizetype(page) * size; ++i)
            rows.push_back(rowOf(*found[i], *goods, *stock, query.whseId, prices));
        return SandboxReply::ok(rows);
    });
    server.route(QStringLiteral("GET"), QStringLiteral("base/goods/count"), [goods, stock](const SandboxRequest &r) {
        const ListQuery query(r, goods->classes());
        if (!query.bad.isEmpty())
            return badQuery(query.bad);
        // Ordering none of the goods is enough here, as only the number of matches is sent.
        return SandboxReply::ok(Json{{"count", query.select(*goods, *stock, 0).size()}});
    });
    server.route(QStringLiteral("GET"), QStringLiteral("base/goods/all_id_list"), [goods, stock](const SandboxRequest &r) {
        const ListQuery query(r, goods->classes());
        if (!query.bad.isEmpty())
            return badQuery(query.bad);
        Json ids = Json::array();
        for (const Json *g : query.select(*goods, *stock))
            ids.push_back((*g)["id"]);
        return SandboxReply::ok(ids);
    });
    server.route(QStringLiteral("DELETE"), list, [goods, bills](const SandboxRequest &r) {
        const auto ids = sandboxIdList(r.jsonBody(), "id_list");
        if (!ids || ids->isEmpty())
            return SandboxReply::refusal(QStringLiteral("请选择要删除的货品"));
        // Every id is checked before the first removal, so a refusal leaves the catalogue as it
        // was. Merging the two loops would delete part of the list before a later id is refused.
        for (int id : *ids) {
            const Json *g = goods->find(id);
            if (!g)
                return SandboxReply::refusal(QStringLiteral("货品不存在：%1").arg(id));
            if (bills->holdsGoods(id))
                return SandboxReply::refusal(QStringLiteral("货品【%1】已有单据，不能删除").arg(textOf(*g, "name")));
        }
        for (int id : *ids)
            goods->remove(id);
        return SandboxReply::ok();
    });
    server.route(QStringLiteral("GET"), QStringLiteral("base/goods/power"),
                 [goods, world = &SandboxWorld::of(server)](const SandboxRequest &r) {
        const auto ids = idText(r.queryValue(QStringLiteral("id_list")));
        if (!ids)
            return badQuery(QStringLiteral("id_list"));
        const Json user = sandboxFirmUser(*world, r.account);
        // Unset lets the user use every class, while a set, even an empty one, limits to its
        // content.
        std::optional<QSet<int>> classes;
        const QString limited = user.is_object() ? textOf(user, "goods_class_list") : QString();
        if (!limited.isEmpty()) {
            classes = QSet<int>();
            // Each listed class brings its whole subtree, so the final test is a plain set lookup.
            for (const QString &c : limited.split(QLatin1Char(','), Qt::SkipEmptyParts))
                *classes += classTree(goods->classes(), c.toInt());
        }
        Json out = Json::array();
        // Unknown goods and those outside the classes are left out silently; the rest keep the
        // order of the request.
        for (int id : *ids)
            if (const Json *g = goods->find(id); g && (!classes || classes->contains(g->value("class_id", 0))))
                out.push_back(id);
        return SandboxReply::ok(out);
    });
    server.route(QStringLiteral("POST"), QStringLiteral("base/goods/batch_edit_mall"), [goods, stock](const SandboxRequest &r) {
        const Json body = r.jsonBody();
        // A missing member reads as null, which is no boolean, so both flags are required. The
        // object test must come first, since value() throws on anything else.
        if (!body.is_object() || !body.value("edit_all", Json()).is_boolean() || !body.value("dst_shelves", Json()).is_boolean())
            return SandboxReply::refusal(QStringLiteral("请求参数格式不正确"));
        const auto ids = sandboxIdList(body, "id_list");
        // Applies with edit_all too, even though the ids are not used then.
        if (!ids)
            return SandboxReply::refusal(QStringLiteral("请求参数格式不正确"));
        // Points into body and is compared with its end again below, so body must not change in
        // between.
        const auto moq = body.find("dst_moq");
        if (moq != body.end() && !moq->is_number())
            return SandboxReply::refusal(QStringLiteral("起订量格式不正确"));
        // Targets are collected in full before anything is written: a refusal for an unknown id
        // changes no goods.
        std::vector<Json *> targets;
        if (body["edit_all"].get<bool>()) {
            const ListQuery query(r, goods->classes());
            if (!query.bad.isEmpty())
                return badQuery(query.bad);
            // select() gives read-only pointers, so each goods is looked up again by id for one
            // that can be written.
            for (const Json *g : query.select(*goods, *stock))
                targets.push_back(goods->find(g->value("id", 0)));
        } else {
            for (int id : *ids) {
                Json *g = goods->find(id);
                if (!g)
                    return SandboxReply::refusal(QStringLiteral("货品不存在：%1").arg(id));
                targets.push_back(g);
            }
        }
        // Read once, so all goods of one edit get the same day.
        const std::string today = Clock::today().toString(QStringLiteral("yyyy-MM-dd")).toStdString();
        for (Json *g : targets) {
            (*g)["on_shelves"] = body["dst_shelves"];
            (*g)["shelves_time"] = today;
            // Optional members touch the goods only when they were sent; otherwise the old value
            // stays.
            if (moq != body.end())
                (*g)["moq"] = *moq;
            if (body.contains("shelves_tp"))
                (*g)["shelves_tp"] = body["shelves_tp"];
        }
        return SandboxReply::ok(Json{{"count", targets.size()}});
    });
    server.route(QStringLiteral("POST"), QStringLiteral("bill/goods/attr"), [goods](const SandboxRequest &r) {
        // The ids come from the query string although this is a POST; the body is not read.
        const auto ids = idText(r.queryValue(QStringLiteral("goods_id_list")));
        if (!ids)
            return badQuery(QStringLiteral("goods_id_list"));
        Json out = Json::array();
        // Unknown ids add no rows and do not fail the request; neither do goods without
        // attributes.
        for (int id : *ids)
            if (const Json *g = goods->find(id))
                for (const auto &group : g->value("attr", Json::array())) {
                    QStringList names;
                    for (const auto &v : group.value("attr_list", Json::array()))
                        names.append(textOf(v, "name"));
                    // One row per attribute group: goods 5 with values red and blue under type 3
                    // gives goods_id 5, names "red,blue", type_id 3.
                    out.push_back({{"goods_id", id}, {"names", names.join(QLatin1Char(',')).toStdString()},
                                   {"type_id", group.value("type_id", 0)}});
                }
        return SandboxReply::ok(out);
    });
}
