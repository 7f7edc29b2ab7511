/*
 * Looks for one piece of text in the records of the sandbox world and in the help data, and
 * replies with the matches sorted into groups. search() seeds the group keys, runs the finders one
 * after another and then drops the groups left empty. The finders share one Groups object and pass
 * their hits to its add(), which applies the cap and tells them when a group is full.
 */
#include "sandbox_data.h"
#include "sandbox_server.h"
#include "sandbox_values.h"
#include "sandbox_world.h"

#include <QHash>
#include <functional>

// The global search of the title strip:
//   GET home/search/list  str, open_sn, open_batch → {group name: [hits]} in the
//   order the client shows them; a group only when it has hits, a few hits each.
//   A missing "str" is refused.
namespace {

using Json = nlohmann::ordered_json;
using sandbox_json::intOf;
using sandbox_json::textOf;

// The cap holds for a group, not for the whole reply, so five bills do not keep goods from being
// shown.
constexpr size_t kHitsPerGroup = 5;

struct Groups {
    Json out = Json::object();

    // Adds a hit to a group, unless the group is full; false once it is.
    bool add(const char *group, Json hit) {
        // operator[] creates a missing key as null, which the next test turns into an array. Keys
        // seeded by search() keep their place, whichever finder adds first.
        Json &list = out[group];
        if (!list.is_array())
            list = Json::array();
        // The fifth hit still returns true; the sixth is dropped and returns false. A finder
        // therefore stops at the first match beyond the cap.
        if (list.size() >= kHitsPerGroup)
            return false;
        list.push_back(std::move(hit));
        return true;
    }
    // A group with no hits leaves no key behind.
    void settle(const char *group) {
        // contains() is asked first because operator[] would insert a missing key.
        if (out.contains(group) && out[group].empty())
            out.erase(group);
    }
};

// A plain substring test, case-sensitive as QString::contains is by default. An empty q is found
// in any text, so search() must keep blank input away from the finders.
bool holds(const Json &j, const char *key, const QString &q) { return textOf(j, key).contains(q); }

Json namedHit(int id, const QString &name) { return Json{{"id", id}, {"name", name.toStdString()}}; }

void bills(Groups &g, const SandboxWorld &w, const QString &q) {
    // The newest bills first: those are what a user looks up by code.
    const auto &stored = w.bills().stored();
    // constEnd() lies past the last bill, so the iterator steps back before it is read. With no
    // bills the loop does not start.
    for (auto it = stored.constEnd(); it != stored.constBegin();) {
        --it;
        const Json &b = *it;
        if (!holds(b, "code", q))
            continue;
        const int type = intOf(b, "type_id");
        const QString typeName = textOf(w.billType(type), "type_name");
        const QString tp = textOf(b, "tp_name");
        // The shown name puts the bill type before the partner: type A with partner B gives 【A】B.
        Json hit{{"id", intOf(b, "id")},
                 {"code", textOf(b, "code").toStdString()},
                 {"name", (QStringLiteral("【") + typeName + QStringLiteral("】") + tp).toStdString()},
                 {"type_id", type}};
        if (!g.add("单据", std::move(hit)))
            break;
    }
}

void modules(Groups &g, const SandboxWorld &w, const QString &q) {
    for (const Json &m : w.modules) {
        if (!holds(m, "name", q))
            continue;
        Json hit{{"id", intOf(m, "id")},
                 {"name", m.value("name", Json(""))},
                 {"form_names", m.value("form_names", Json(""))},
                 {"page_names", m.value("page_names", Json(""))},
                 {"arguments", m.value("arguments", Json::object())}};
        if (!g.add("功能模块", std::move(hit)))
            break;
    }
}

void help(Groups &g, const QString &q) {
    int id = 0;
    for (const Json &group : sandboxData(QStringLiteral("other/help.json")).at("data"))
        for (const Json &item : group.value("items", Json::array())) {
            // Counting comes before the match test, so an id is the item's place in the whole help
            // data, whatever is searched: if only the third item matches, its id is 3.
            ++id; // numbered as the help list numbers them
            if (!holds(item, "title", q) && !holds(item, "content", q))
                continue;
            Json hit{{"id", id}, {"name", item.value("title", Json(""))}, {"title", item.value("title", Json(""))}};
            if (item.contains("video"))
                hit["video"] = item["video"];
            // A break would leave only the inner loop and go on with the next help group.
            if (!g.add("帮助文档", std::move(hit)))
                return;
        }
}

bool goodsMatches(const Json &goods, const QString &q) {
    return holds(goods, "code", q) || holds(goods, "name", q) || holds(goods, "barcode", q);
}

Json goodsHit(const Json &goods) {
    return Json{{"id", intOf(goods, "id")}, {"code", goods.value("code", Json(""))}, {"name", goods.value("name", Json(""))}};
}

void stockAndGoods(Groups &g, const SandboxWorld &w, const QString &q) {
    // Quantities are summed over the SKUs of a goods before matching starts. SKUs of 3 and 4 give
    // a qty of 7; 3 and -3 cancel out, and the goods then appears only under 货品. A negative sum
    // still counts as a stock hit.
    QHash<int, double> stock;
    for (const SandboxStock::Sku &s : w.stock().allSkus())
        stock[s.key.goodsId] += s.qty;
    for (const Json &goods : w.goods().all()) {
        if (!goodsMatches(goods, q))
            continue;
        const int id = intOf(goods, "id");
        if (stock.value(id) != 0) {
            Json hit = goodsHit(goods);
            hit["qty"] = stock.value(id);
            g.add("库存", std::move(hit));
        }
        // The results of add() are ignored because the two groups fill at different speeds: after
        // five matches without stock 货品 is full, yet a sixth with stock must still reach 库存.
        g.add("货品", goodsHit(goods));
    }
}

// Serves the lists whose hits need just an id and a name. An empty filter lets every record
// through; it is tested before the call because calling an empty std::function throws.
void named(Groups &g, const char *group, const Json &list, const QString &q, const char *idKey = "id",
           const char *nameKey = "name", std::function<bool(const Json &)> only = {}) {
    for (const Json &r : list) {
        if ((only && !only(r)) || !holds(r, nameKey, q))
            continue;
        if (!g.add(group, namedHit(intOf(r, idKey), textOf(r, nameKey))))
            break;
    }
}

void partners(Groups &g, const SandboxWorld &w, const QString &q) {
    for (const Json &p : w.partners().all()) {
        if (!holds(p, "name", q) && !holds(p, "tel", q))
            continue;
        Json hit{{"id", intOf(p, "id")}, {"name", p.value("name", Json(""))}, {"type", intOf(p, "type")}};
        if (!g.add("往来单位", std::move(hit)))
            break;
    }
}

void addresses(Groups &g, const SandboxWorld &w, const QString &q) {
    // A hit names its customer: the client opens that customer.
    for (const Json &a : w.partners().addresses()) {
        if (!holds(a, "address", q) && !holds(a, "linkman", q) && !holds(a, "tel", q))
            continue;
        const QString text = textOf(a, "linkman") + QStringLiteral(" ") + textOf(a, "address");
        // The id comes from tp_id, so a customer with two matching addresses gives two hits with
        // the same id.
        if (!g.add("客户地址", namedHit(intOf(a, "tp_id"), text)))
            break;
    }
}

void skuGroups(Groups &g, SandboxWorld &w, const QString &q) {
    for (const Json &group : w.goods().skuGroups()) {
        const int type = intOf(group, "type_id");
        // Other types have no group in the reply and are skipped.
        const char *name = type == 2 ? "颜色" : type == 1 ? "尺码" : nullptr;
        if (!name)
            continue;
        bool found = holds(group, "group_name", q);
        // A matching item brings up the group that holds it, once, however many of its items
        // match.
        for (const Json &item : group.value("sku_list", Json::array()))
            found = found || holds(item, "name", q);
        // There is no early stop here: a full 颜色 must not cut off 尺码 groups later in the same
        // list.
        if (found)
            g.add(name, namedHit(intOf(group, "group_id"), textOf(group, "group_name")));
    }
}

void subjects(Groups &g, const SandboxWorld &w, const QString &q) {
    // The code goes out as text and also as the numeric id, where toInt() yields 0 if the text is
    // not a whole number.
    for (const Json &s : w.subjects) {
        if (!holds(s, "code", q) && !holds(s, "name", q))
            continue;
        // Subjects have no id of their own: their code is one.
        Json hit{{"id", textOf(s, "code").toInt()}, {"code", s.value("code", Json(""))}, {"name", s.value("name", Json(""))}};
        if (!g.add("科目", std::move(hit)))
            break;
    }
}

Json search(SandboxWorld &w, const QString &q) {
    Groups g;
    static const char *const order[] = {"单据", "功能模块", "帮助文档", "库存", "货品", "货品分类", "往来单位", "客户地址",
                                        "仓库", "单位规格", "辅助属性", "颜色", "尺码", "科目", "店铺"};
    // The keys go in in the shown order; empty ones are dropped at the end.
    for (const char *name : order)
        g.out[name] = Json::array();
    // Trimming serves this test only: the finders get q as typed, so outer spaces count in a
    // match. A blank q runs no finder, and the reply is an empty object.
    if (!q.trimmed().isEmpty()) {
        bills(g, w, q);
        modules(g, w, q);
        help(g, q);
        stockAndGoods(g, w, q);
        named(g, "货品分类", w.goodsClasses, q);
        partners(g, w, q);
        addresses(g, w, q);
        named(g, "仓库", w.warehouses, q);
        named(g, "单位规格", w.goods().units(), q);
        named(g, "辅助属性", w.goods().attrTypes(), q);
        skuGroups(g, w, q);
        subjects(g, w, q);
        named(g, "店铺", w.shops, q);
    }
    for (const char *name : order)
        g.settle(name);
    return g.out;
}

} // namespace

void register_search(SandboxServer &server) {
    // The handler keeps this bare pointer, so the world must live as long as the route can be
    // called.
    SandboxWorld *world = &SandboxWorld::of(server);
    server.route(QStringLiteral("GET"), QStringLiteral("home/search/list"), [world](const SandboxRequest &r) {
        if (!r.hasQuery(QStringLiteral("str")))
            return SandboxReply::refusal(QStringLiteral("请输入查找内容"));
        return SandboxReply::ok(search(*world, r.queryValue(QStringLiteral("str"))));
    });
}
