/*
 * Carries goods sharing through its steps: getting a code and a scene, saving the scene, and
 * reading prices back. The routes meet only in the scenes held by SandboxShares: makeCode creates
 * one, saveShare fills it, and sharePrice reads its level and prices. A save needs both an
 * existing scene and a code picture already stored in SandboxCos, so those two steps come first.
 * Goods and price levels are read from the world and not changed here.
 */
#include "sandbox_cos.h"
#include "sandbox_goods.h"
#include "sandbox_server.h"
#include "sandbox_shares.h"
#include "sandbox_values.h"
#include "sandbox_world.h"

#include <QStringList>

// Goods shared through the mini-program shop, kept in SandboxShares:
//   POST mina/share/goods  (query) owner_id, scene_id, share_type 1 + goods_id | 2 + goods_id_list
//                          → {"stream": the code picture (Base64), "id": the scene id as text};
//                          an empty scene_id makes a new scene; another is echoed
//   GET  mina/share/price  id_list, then level_id or scene_id → the goods with each spec's
//                          share price and its price at the level (a saved scene: its saved
//                          prices at its saved level)
//   POST mina/share/save   {"share_type", "owner_id", "scene_id", "tips", "goods_list", "code_image"}:
//                          the scene keeps them; its code picture must be in the object store
namespace {

using Json = nlohmann::ordered_json;
using sandbox_json::intOf;
using sandbox_json::textOf;

// A tiny PNG (one violet pixel) standing for a generated mini-program code.
QByteArray shareCodePicture() {
    return QByteArray::fromBase64("iVBORw0KGgoAAAANSUhEUgAAAAEAAAABCAYAAAAfFcSJAAAADUlEQVR42mNkaPj/HwAFgwJ/lDpUqQAAAABJRU5ErkJggg==");
}

// All or nothing: "3,,5" gives {3, 5}, but "3,x" gives an empty list, not {3}. Callers treat empty
// as a bad request, so one unreadable id can't shrink a share unnoticed.
QList<int> shareIds(const QString &text) {
    QList<int> ids;
    for (const QString &part : text.split(QLatin1Char(','), Qt::SkipEmptyParts)) {
        bool digits = false;
        const int id = part.trimmed().toInt(&digits);
        if (!digits)
            return {};
        ids.append(id);
    }
    return ids;
}

SandboxReply makeCode(const SandboxRequest &r, SandboxShares &shares) {
    const QString type = r.queryValue(QStringLiteral("share_type"));
    QList<int> ids;
    if (type == QLatin1String("1"))
        ids = shareIds(r.queryValue(QStringLiteral("goods_id")));
    else if (type == QLatin1String("2"))
        ids = shareIds(r.queryValue(QStringLiteral("goods_id_list")));
    // Type 1 needs exactly one id and type 2 at least two. Any other type left ids empty above and
    // is refused here, so create below only sees a checked type and list.
    if ((type == QLatin1String("1") && ids.size() != 1) || (type == QLatin1String("2") && ids.size() < 2)
        || (type != QLatin1String("1") && type != QLatin1String("2")))
        return SandboxReply::refusal(QStringLiteral("分享的商品不正确"));
    // A scene named by the client is one made before: its id goes back as it came.
    QString sceneText = r.queryValue(QStringLiteral("scene_id"));
    if (sceneText.isEmpty())
        sceneText = QString::number(shares.create(type.toInt(), ids).id);
    Json data;
    data["stream"] = shareCodePicture().toBase64().toStdString();
    data["id"] = sceneText.toStdString();
    return SandboxReply::ok(data);
}

// The level comes from the request or from a scene, never both: when level_id is present, scene
// stays null, scene_id is not read and no saved price applies.
SandboxReply sharePrice(const SandboxRequest &r, const SandboxWorld &world, SandboxShares &shares) {
    const QList<int> ids = shareIds(r.queryValue(QStringLiteral("id_list")));
    if (ids.isEmpty())
        return SandboxReply::refusal(QStringLiteral("分享的商品不正确"));
    const SandboxShares::Scene *scene = nullptr;
    int levelId = 0;
    if (r.hasQuery(QStringLiteral("level_id"))) {
        levelId = r.queryValue(QStringLiteral("level_id")).toInt();
    } else {
        scene = shares.find(r.queryValue(QStringLiteral("scene_id")).toInt());
        if (!scene)
            return SandboxReply::refusal(QStringLiteral("分享场景不存在"));
        // One level serves the whole scene, taken from its first saved line. A scene not saved yet
        // has no lines, so levelId stays 0 and must pass the level check below like a requested
        // one.
        if (!scene->goodsList.empty())
            levelId = intOf(scene->goodsList.front(), "price_level_id");
    }
    // A level is checked only when it didn't come from saved lines; a saved scene keeps answering
    // even if its level has since gone from priceLevels.
    if (!scene || scene->goodsList.empty()) {
        const Json level = SandboxWorld::findIn(world.priceLevels, levelId);
        if (level.is_null() || textOf(level, "type") == QLatin1String("P"))
            return SandboxReply::refusal(QStringLiteral("报价类型不可用于分享"));
    }
    // Matches on goods and spec together, as spec ids alone don't say which goods are meant. No
    // value means the caller falls back to the level's price.
    const auto savedPrice = [scene](int goodsId, int specId) -> std::optional<double> {
        if (!scene)
            return std::nullopt;
        for (const auto &line : scene->goodsList)
            if (intOf(line, "goods_id") == goodsId && intOf(line, "spec_id") == specId)
                return sandboxPrice(line.value("price", Json()));
        return std::nullopt;
    };
    Json out = Json::array();
    for (int id : ids) {
        const Json *g = world.goods().find(id);
        // Unknown goods are left out without an error, so the reply can be shorter than id_list.
        if (!g)
            continue;
        const int defSpec = intOf(*g, "default_spec_id");
        Json priceList = Json::array();
        std::optional<double> defaultPrice;
        for (const auto &spec : g->value("specs", Json::array())) {
            const int specId = intOf(spec, "id");
            const Json prices = spec.value("prices", Json::object());
            // Prices are keyed by the level id as text; a spec without a price at this level
            // counts as 0.
            const double levelPrice = prices.value(std::to_string(levelId), 0.0);
            // With a level price of 30 and a saved price of 25, price is 25 and level_price 30.
            // Without a scene both are 30.
            const double price = savedPrice(id, specId).value_or(levelPrice);
            if (specId == defSpec)
                defaultPrice = price;
            priceList.push_back({{"spec_id", specId}, {"spec_name", spec.value("name", Json(""))},
                                 {"price", price}, {"level_price", levelPrice}});
        }
        // The goods' own price is that of the default spec, and null when none of the specs has
        // that id.
        out.push_back({{"id", id},
                       {"code", g->value("code", Json(""))},
                       {"name", g->value("name", Json(""))},
                       {"photo", g->value("photo", Json(""))},
                       {"unit_name", g->value("unit_name", Json(""))},
                       {"def_price", g->value("def_price", Json(0.0))},
                       {"price", defaultPrice ? Json(*defaultPrice) : Json()},
                       {"def_spec_id", defSpec},
                       {"price_list", std::move(priceList)}});
    }
    return SandboxReply::ok(out);
}

// Every check comes before the first write, so a refused save leaves the scene as it was. A later
// save replaces the whole goods list and doesn't merge into it.
SandboxReply saveShare(const SandboxRequest &r, SandboxShares &shares, const SandboxCos &cos) {
    const Json body = r.jsonBody();
    // The contains test must come first: body is const, and operator[] on a const object must not
    // be used with an absent key.
    if (!body.is_object() || !body.contains("goods_list") || !body["goods_list"].is_array())
        return SandboxReply::refusal(QStringLiteral("参数错误"));
    const Json &sceneAt = body.value("scene_id", Json());
    // Only a JSON integer passes; a scene id sent as text is refused like a missing one.
    if (!sceneAt.is_number_integer())
        return SandboxReply::refusal(QStringLiteral("分享场景码还未生成"));
    SandboxShares::Scene *scene = shares.find(sceneAt.get<int>());
    if (!scene)
        return SandboxReply::refusal(QStringLiteral("分享场景不存在"));
    const QString code = textOf(body, "code_image");
    if (code.isEmpty() || !cos.contains(code))
        return SandboxReply::refusal(QStringLiteral("分享二维码图片不存在"));
    if (body["goods_list"].empty())
        return SandboxReply::refusal(QStringLiteral("请选择要分享的货品"));
    scene->saved = true;
    scene->ownerId = intOf(body, "owner_id");
    scene->tips = textOf(body, "tips");
    scene->codeImage = code;
    scene->goodsList = body["goods_list"];
    return SandboxReply::ok();
}

} // namespace

void register_goods_share(SandboxServer &server) {
    // The lambdas keep these pointers, so the three objects must live as long as the routes are
    // served.
    SandboxShares *shares = &SandboxShares::of(server);
    SandboxCos *cos = &SandboxCos::of(server);
    SandboxWorld *world = &SandboxWorld::of(server);
    server.route(QStringLiteral("POST"), QStringLiteral("mina/share/goods"),
                 [shares](const SandboxRequest &r) { return makeCode(r, *shares); });
    server.route(QStringLiteral("GET"), QStringLiteral("mina/share/price"),
                 [world, shares](const SandboxRequest &r) { return sharePrice(r, *world, *shares); });
    server.route(QStringLiteral("POST"), QStringLiteral("mina/share/save"),
                 [shares, cos](const SandboxRequest &r) { return saveShare(r, *shares, *cos); });
}
