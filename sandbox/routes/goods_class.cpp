#include "sandbox_values.h"
#include "sandbox_server.h"
#include "sandbox_world.h"

#include <QHash>
#include <QSet>
#include <algorithm>
#include <memory>
#include <vector>

// The garment shop's goods class tree, three levels deep, changed in memory.
//   GET    base/goods_class/list   all classes; par_id: its direct sub-classes; id: that one class
//   POST   base/goods_class/list   {"par_id", "curr_id", "name", "ret_value"} → [the new class]
//   PUT    base/goods_class/list   {"id", "name"}
//   DELETE base/goods_class/list   {"id"}: the class with its subtree
//   POST   base/goods_class/top    {"id", "par_id"}: first among its siblings
// Lists come in tree order: each class followed by its subtree, siblings by "sort_id".
namespace {

using Json = nlohmann::ordered_json;

constexpr int kMaxDepth = 3;

struct ClassState {
    SandboxWorld &world;
    Json &classes; // the world's class tree (a sister firm's while its request runs)

    QHash<int, int> issued; // per firm, the last id given out: a deleted class's id is not reused

    explicit ClassState(SandboxWorld &w) : world(w), classes(w.goodsClasses) {}

    // Counted per firm from the tree the request sees: one number for the
    // sandbox would clash with a sister firm's classes.
    int newId() {
        int &last = issued[int(world.firm())];
        for (const auto &c : classes)
            last = std::max(last, c.value("id", 0));
        return ++last;
    }

    // Classes that goods of the catalogue use now: those may not be deleted, like on the real service.
    QSet<int> classesWithGoods() const {
        QSet<int> used;
        for (const auto &g : world.goods().all())
            if (g.contains("class_id") && g["class_id"].is_number_integer())
                used.insert(g["class_id"].get<int>());
        return used;
    }

    Json *find(int id) {
        for (auto &c : classes)
            if (c.value("id", 0) == id)
                return &c;
        return nullptr;
    }
    static int parentOf(const Json &c) { return c.value("par_id", 0); }

    // Siblings under `parId` in their order.
    std::vector<Json *> children(int parId) {
        std::vector<Json *> out;
        for (auto &c : classes)
            if (parentOf(c) == parId)
                out.push_back(&c);
        std::stable_sort(out.begin(), out.end(),
                         [](const Json *a, const Json *b) { return a->value("sort_id", 0) < b->value("sort_id", 0); });
        return out;
    }
    void renumber(const std::vector<Json *> &siblings) {
        int n = 0;
        for (Json *c : siblings)
            (*c)["sort_id"] = ++n;
    }
    void recount() {
        for (auto &c : classes) {
            const int id = c.value("id", 0);
            c["son_count"] = std::count_if(classes.begin(), classes.end(),
                                           [id](const Json &o) { return parentOf(o) == id; });
        }
    }
    // 1 for a top-level class; 0 for none.
    int depth(int id) {
        int d = 0;
        for (Json *c = find(id); c && d <= kMaxDepth + 1; c = find(parentOf(*c)))
            ++d;
        return d;
    }
    void appendTree(int parId, Json &out) {
        for (Json *c : children(parId)) {
            out.push_back(*c);
            appendTree(c->value("id", 0), out);
        }
    }
    void collect(int id, QSet<int> &ids) {
        ids.insert(id);
        for (Json *c : children(id))
            collect(c->value("id", 0), ids);
    }
    bool siblingNamed(int parId, const QString &name, int except) {
        for (Json *c : children(parId))
            if (c->value("id", 0) != except && QString::fromStdString(c->value("name", std::string())) == name)
                return true;
        return false;
    }
};

// A whole number from the query; none when it holds something else.
std::optional<int> bodyInt(const Json &body, const char *key) {
    if (!body.is_object() || !body.contains(key) || !body[key].is_number_integer())
        return std::nullopt;
    return body[key].get<int>();
}

// The name of a request body, trimmed; none when it is no text.
std::optional<QString> bodyName(const Json &body) {
    if (!body.is_object() || !body.contains("name") || !body["name"].is_string())
        return std::nullopt;
    return QString::fromStdString(body["name"].get<std::string>()).trimmed();
}

SandboxReply list(ClassState &s, const SandboxRequest &r) {
    Json out = Json::array();
    if (r.hasQuery(QStringLiteral("id"))) {
        const auto id = sandbox_query::intOf(r, "id");
        if (!id)
            return SandboxReply::refusal(QStringLiteral("分类编号无效"));
        if (const Json *c = s.find(*id))
            out.push_back(*c);
        return SandboxReply::ok(out);
    }
    if (r.hasQuery(QStringLiteral("par_id"))) {
        const auto parId = sandbox_query::intOf(r, "par_id");
        if (!parId)
            return SandboxReply::refusal(QStringLiteral("上级分类编号无效"));
        for (const Json *c : s.children(*parId))
            out.push_back(*c);
        return SandboxReply::ok(out);
    }
    s.appendTree(0, out);
    return SandboxReply::ok(out);
}

SandboxReply add(ClassState &s, const SandboxRequest &r) {
    const Json body = r.jsonBody();
    const auto parId = bodyInt(body, "par_id");
    const auto name = bodyName(body);
    if (!parId || !name)
        return SandboxReply::refusal(QStringLiteral("参数错误"));
    if (name->isEmpty())
        return SandboxReply::refusal(QStringLiteral("分类名称不能为空"));
    if (*parId != 0 && !s.find(*parId))
        return SandboxReply::refusal(QStringLiteral("上级分类不存在"));
    if (s.depth(*parId) >= kMaxDepth)
        return SandboxReply::refusal(QStringLiteral("分类最多只能有三级"));
    if (s.siblingNamed(*parId, *name, 0))
        return SandboxReply::refusal(QStringLiteral("分类名称【") + *name + QStringLiteral("】已存在"));
    std::vector<Json *> siblings = s.children(*parId);
    // Beside the given sibling, else after the last one.
    auto at = siblings.end();
    if (const auto currId = bodyInt(body, "curr_id"))
        at = std::find_if(siblings.begin(), siblings.end(), [&](Json *c) { return c->value("id", 0) == *currId; });
    const auto position = at == siblings.end() ? siblings.size() : size_t(at - siblings.begin()) + 1;
    Json made;
    made["id"] = s.newId();
    made["name"] = name->toStdString();
    made["par_id"] = *parId;
    made["son_count"] = 0;
    made["sort_id"] = 0;
    made["std_id"] = 0;
    // Pointers into the list go stale once it grows: order by id instead.
    std::vector<int> order;
    for (Json *c : siblings)
        order.push_back(c->value("id", 0));
    order.insert(order.begin() + long(position), made["id"].get<int>());
    s.classes.push_back(made);
    std::vector<Json *> ordered;
    for (int id : order)
        ordered.push_back(s.find(id));
    s.renumber(ordered);
    s.recount();
    Json out = Json::array();
    if (body.value("ret_value", false))
        out.push_back(*s.find(made["id"].get<int>()));
    return SandboxReply::ok(out);
}

SandboxReply rename(ClassState &s, const SandboxRequest &r) {
    const Json body = r.jsonBody();
    const auto id = bodyInt(body, "id");
    const auto name = bodyName(body);
    if (!id || !name)
        return SandboxReply::refusal(QStringLiteral("参数错误"));
    Json *c = s.find(*id);
    if (!c)
        return SandboxReply::refusal(QStringLiteral("分类不存在"));
    if (name->isEmpty())
        return SandboxReply::refusal(QStringLiteral("分类名称不能为空"));
    if (s.siblingNamed(ClassState::parentOf(*c), *name, *id))
        return SandboxReply::refusal(QStringLiteral("分类名称【") + *name + QStringLiteral("】已存在"));
    (*c)["name"] = name->toStdString();
    return SandboxReply::ok();
}

SandboxReply remove(ClassState &s, const SandboxRequest &r) {
    const auto id = bodyInt(r.jsonBody(), "id");
    if (!id)
        return SandboxReply::refusal(QStringLiteral("参数错误"));
    if (!s.find(*id))
        return SandboxReply::refusal(QStringLiteral("分类不存在"));
    QSet<int> subtree;
    s.collect(*id, subtree);
    if (subtree.intersects(s.classesWithGoods()))
        return SandboxReply::refusal(QStringLiteral("该分类或其下级分类已有货品，不能删除"));
    Json kept = Json::array();
    for (auto &c : s.classes)
        if (!subtree.contains(c.value("id", 0)))
            kept.push_back(std::move(c));
    s.classes = std::move(kept);
    s.recount();
    return SandboxReply::ok();
}

SandboxReply top(ClassState &s, const SandboxRequest &r) {
    const Json body = r.jsonBody();
    const auto id = bodyInt(body, "id");
    const auto parId = bodyInt(body, "par_id");
    if (!id || !parId)
        return SandboxReply::refusal(QStringLiteral("参数错误"));
    const Json *c = s.find(*id);
    if (!c)
        return SandboxReply::refusal(QStringLiteral("分类不存在"));
    if (ClassState::parentOf(*c) != *parId)
        return SandboxReply::refusal(QStringLiteral("上级分类不符"));
    std::vector<Json *> siblings = s.children(*parId);
    std::stable_partition(siblings.begin(), siblings.end(), [&](Json *o) { return o->value("id", 0) == *id; });
    s.renumber(siblings);
    return SandboxReply::ok();
}

} // namespace

void register_goods_class(SandboxServer &server) {
    auto state = std::make_shared<ClassState>(SandboxWorld::of(server));
    const QString path = QStringLiteral("base/goods_class/list");
    server.route(QStringLiteral("GET"), path, [state](const SandboxRequest &r) { return list(*state, r); });
    server.route(QStringLiteral("POST"), path, [state](const SandboxRequest &r) { return add(*state, r); });
    server.route(QStringLiteral("PUT"), path, [state](const SandboxRequest &r) { return rename(*state, r); });
    server.route(QStringLiteral("DELETE"), path, [state](const SandboxRequest &r) { return remove(*state, r); });
    server.route(QStringLiteral("POST"), QStringLiteral("base/goods_class/top"),
                 [state](const SandboxRequest &r) { return top(*state, r); });
}
