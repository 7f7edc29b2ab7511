#include "sandbox_data.h"
#include "sandbox_goods.h"
#include "sandbox_server.h"

#include <QSet>
#include <algorithm>
#include <memory>
#include <vector>

// Goods created by the client, kept in memory beside the demo goods:
//   POST base/goods/info  {"name", "code", "unit_id", "class_id", "class_par_id", "price", "barcode",
//                          "photo", "price_list": {spec id: {level id: price}}} → {"id": new id}
// Codes and barcodes are unique within the firm, as on the real service. A
// created goods is offered to bills at once (SandboxGoods).
namespace {

using Json = nlohmann::ordered_json;

// Ids of the generated goods pages stay below this.
constexpr int kFirstNewId = 3001;

QString textOf(const Json &body, const char *key) {
    const auto it = body.find(key);
    return it != body.end() && it->is_string() ? QString::fromStdString(it->get<std::string>()).trimmed() : QString();
}

std::optional<int> intOf(const Json &body, const char *key) {
    const auto it = body.find(key);
    if (it == body.end() || !it->is_number_integer())
        return std::nullopt;
    return it->get<int>();
}

struct GoodsState {
    std::vector<Json> goods; // the demo goods of every file, then the created ones
    int nextId = kFirstNewId;

    GoodsState() {
        QSet<int> seen;
        for (const char *file : {"base/goods_info.json", "base/goods_list.json", "bill/bill_goods.json"})
            for (const auto &g : sandboxData(QString::fromLatin1(file)).at("data")) {
                const int id = g.value("id", 0);
                nextId = std::max(nextId, id + 1);
                if (!seen.contains(id)) {
                    seen.insert(id);
                    goods.push_back(g);
                }
            }
    }

    // The goods whose `key` reads `value`; null when none (or `value` is empty).
    const Json *holding(const char *key, const QString &value) const {
        if (value.isEmpty())
            return nullptr;
        for (const auto &g : goods)
            if (textOf(g, key) == value)
                return &g;
        return nullptr;
    }
};

SandboxReply usedBy(const QString &what, const QString &value, const Json &goods) {
    return SandboxReply::refusal(what + QStringLiteral("【") + value + QStringLiteral("】已被货品【") + textOf(goods, "name")
                                 + QStringLiteral("】使用"));
}

// The spec ids of unit `id`; none for an unknown unit.
std::optional<QSet<int>> unitSpecs(int id) {
    const Json unit = sandboxFind(sandboxData(QStringLiteral("base/unit.json")).at("data"), "id", id);
    if (unit.is_null())
        return std::nullopt;
    QSet<int> specs;
    for (const auto &s : unit.value("spec_list", Json::array()))
        specs.insert(s.value("id", 0));
    return specs;
}

bool knownLevel(const std::string &id) {
    for (const auto &l : sandboxData(QStringLiteral("base/price_level.json")).at("data"))
        if (std::to_string(l.value("id", 0)) == id)
            return true;
    return false;
}

// A refusal for a price list that does not fit the unit; none when it does.
std::optional<SandboxReply> checkPrices(const Json &list, const QSet<int> &specs) {
    if (!list.is_object())
        return SandboxReply::refusal(QStringLiteral("价格列表格式不正确"));
    for (const auto &[spec, levels] : list.items()) {
        bool digits = false;
        const int specId = QString::fromStdString(spec).toInt(&digits);
        if (!digits || !specs.contains(specId))
            return SandboxReply::refusal(QStringLiteral("规格不属于货品的计量单位：") + QString::fromStdString(spec));
        if (!levels.is_object())
            return SandboxReply::refusal(QStringLiteral("价格列表格式不正确"));
        for (const auto &[level, price] : levels.items()) {
            if (!knownLevel(level))
                return SandboxReply::refusal(QStringLiteral("价格等级不存在：") + QString::fromStdString(level));
            if (!price.is_string() && !price.is_number())
                return SandboxReply::refusal(QStringLiteral("价格格式不正确"));
        }
    }
    return std::nullopt;
}

} // namespace

void register_goods_info(SandboxServer &server) {
    auto state = std::make_shared<GoodsState>();
    SandboxGoods *billGoods = &SandboxGoods::of(server);
    server.route(QStringLiteral("POST"), QStringLiteral("base/goods/info"), [state, billGoods](const SandboxRequest &r) {
        const Json body = r.jsonBody();
        if (!body.is_object())
            return SandboxReply::refusal(QStringLiteral("请求参数格式不正确"));
        const QString name = textOf(body, "name");
        if (name.isEmpty())
            return SandboxReply::refusal(QStringLiteral("货品名称不能为空"));
        const QString code = textOf(body, "code");
        const QString barcode = textOf(body, "barcode");
        if (const Json *g = state->holding("code", code))
            return usedBy(QStringLiteral("货号"), code, *g);
        if (const Json *g = state->holding("barcode", barcode))
            return usedBy(QStringLiteral("条码"), barcode, *g);
        const auto unitId = intOf(body, "unit_id");
        const auto specs = unitId ? unitSpecs(*unitId) : std::nullopt;
        if (!specs)
            return SandboxReply::refusal(QStringLiteral("计量单位不存在"));
        const auto classId = intOf(body, "class_id");
        if (!classId || *classId < 1)
            return SandboxReply::refusal(QStringLiteral("请选择货品分类"));
        const auto price = body.find("price");
        if (price != body.end() && !price->is_null() && !price->is_number())
            return SandboxReply::refusal(QStringLiteral("价格格式不正确"));
        const Json prices = body.value("price_list", Json::object());
        if (auto refused = checkPrices(prices, *specs))
            return *refused;

        const int id = state->nextId++;
        Json goods{{"id", id},
                   {"name", name.toStdString()},
                   {"code", code.toStdString()},
                   {"barcode", barcode.toStdString()},
                   {"unit_id", *unitId},
                   {"class_id", *classId},
                   {"class_par_id", intOf(body, "class_par_id").value_or(0)},
                   {"def_price", price != body.end() && price->is_number() ? price->get<double>() : 0.0},
                   {"photo", textOf(body, "photo").toStdString()},
                   {"price_list", prices},
                   {"status", 1}};
        billGoods->addCreated(goods);
        state->goods.push_back(std::move(goods));
        return SandboxReply::ok(Json{{"id", id}});
    });
}
