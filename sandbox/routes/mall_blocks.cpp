/*
 * Answers the requests that set up the brochure, category and shop blocks. A save reads the JSON
 * body, makes its refusals before its first change to the world, then writes a row of
 * world.mall().blocks: the row carries block id, type, size and name, its "widget" the settings. A
 * brochure's goods ids lie apart in albumGoods under the block id, while a category keeps only its
 * rule and has its goods worked out when they are needed. The shop is one object, copied into the
 * blocks of type 5.
 */
#include "sandbox_cos.h"
#include "sandbox_mall.h"
#include "sandbox_server.h"
#include "sandbox_values.h"
#include "sandbox_world.h"

#include <QSet>

// The settings of the brochure, category and shop blocks, kept in the world's SandboxMall:
//   GET      mall/album/id_list           id (the brochure's settings id) → its goods ids in order
//   POST     mall/album/un_shelves_goods  {"goods_id_list"} → true when any of them is off the shelves
//   POST|PUT mall/album/info              {"home_id", "id", "name", "caption", "image", "style", "goods_cols",
//                                         "goods_rows", "goods_id_list", "force_shelves"}: POST appends a
//                                         brochure, PUT changes the block "home_id" whose settings are "id";
//                                         refused over 999 goods or for an unknown block
//   GET      mall/category/un_shelves_goods category_id, category_type → true when any goods of the
//                                         category is off the shelves
//   POST|PUT mall/category/info           {"home_id", "id", "name", "category_id", "category_type",
//                                         "goods_cols", "goods_rows", "force_shelves"}; refused when the
//                                         category id is absent or 0, or the block unknown
//   GET      mall/shop/info               the shop
//   POST|PUT mall/shop/info               {"home_id", "shop_info"}: the one shop, shown by every shop block
// "force_shelves" true puts the goods off the shelves on them today.
namespace mall_blocks {

using Json = nlohmann::ordered_json;
using sandbox_json::intOf;

// Entries that are no whole numbers are dropped one by one, and a value that is no array gives an
// empty list: [4, "x", 9] becomes 4, 9. Order and duplicates stay as sent.
QList<int> idsOf(const Json &list) {
    QList<int> ids;
    if (list.is_array())
        for (const Json &id : list)
            if (id.is_number_integer())
                ids << id.get<int>();
    return ids;
}

// Ids the world doesn't know are passed over, while a known goods without an "on_shelves" key
// counts as off the shelves. An empty list gives false.
bool anyUnshelved(const SandboxWorld &world, const QList<int> &ids) {
    for (int id : ids)
        if (const Json *g = world.goods().find(id); g && !g->value("on_shelves", false))
            return true;
    return false;
}

// Goods already on the shelves are left alone and so keep their "shelves_time"; unknown ids are
// passed over.
void shelve(SandboxWorld &world, const QList<int> &ids) {
    const std::string today = world.today.toString(Qt::ISODate).toStdString();
    for (int id : ids)
        if (Json *g = world.goods().find(id); g && !g->value("on_shelves", false)) {
            (*g)["on_shelves"] = true;
            (*g)["shelves_time"] = today;
        }
}

// The goods of a category: a class and the classes under it, an attribute value, a system class.
QList<int> categoryGoods(const SandboxWorld &world, int type, int id) {
    // Type 0 asks the world for the class, 1 looks in the attribute list, and any other number
    // falls to the system class. saveCategory clamps the type to 0-2 beforehand; the GET route
    // hands it over as it came. Goods off the shelves belong to the result, as the callers are
    // after just those.
    QList<int> ids;
    if (type == 0) {
        for (const Json *g : world.goodsOfClass(id))
            ids << intOf(*g, "id");
        return ids;
    }
    // The comma list is split and whole parts are compared: 2 is found in "2,14" but not in
    // "12,14", where a plain text search would hit.
    const QString wanted = QString::number(id);
    for (const Json &g : world.goods().all()) {
        const bool match = type == 1 ? QString::fromStdString(g.value("attr_list", std::string())).split(u',').contains(wanted)
                                     : intOf(g, "sys_class_id") == id;
        if (match)
            ids << intOf(g, "id");
    }
    return ids;
}

// The block row of a PUT: "home_id" of this type whose settings are "id".
Json *blockOf(SandboxMall &mall, const Json &body, int type) {
    // Checked before get<int>(), which would throw on a text or null.
    if (!body.value("home_id", Json()).is_number_integer())
        return nullptr;
    Json *row = mall.block(body["home_id"].get<int>());
    // The block id alone doesn't tell the type; without this test a brochure's PUT could overwrite
    // the settings of a shop block.
    if (!row || intOf(*row, "type_id") != type)
        return nullptr;
    // Json compares type as well as value: a stored 7 doesn't equal a sent "7", so an id sent as
    // text finds no block.
    const Json widgetId = row->value("widget", Json::object()).value("id", Json());
    return widgetId == body.value("id", Json()) ? row : nullptr;
}

int clamp(const Json &body, const char *key, int low, int high, int fallback) {
    const Json v = body.value(key, Json());
    return v.is_number_integer() ? std::clamp(v.get<int>(), low, high) : fallback;
}

// The row has no "widget" yet, and its size and count are start values: the callers set all of
// these right after the push. The block starts out shown, with status 1.
Json newRow(SandboxMall &mall, int type, const QString &name) {
    return Json{{"id", mall.nextBlockId()}, {"widget_id", type}, {"show_goods_count", 0}, {"type_id", type},
                {"status", 1}, {"type_name", name.toStdString()}, {"goods_cols", 2}, {"goods_rows", 1}};
}

// POST and PUT share the writes at the end; `create` decides where the row and the settings id
// come from. An empty goods list is accepted and gives a brochure without goods.
SandboxReply saveAlbum(SandboxWorld &world, SandboxCos &cos, const SandboxRequest &r, bool create) {
    const Json body = r.jsonBody();
    if (!body.is_object() || !body.value("goods_id_list", Json()).is_array())
        return SandboxReply::refusal(QStringLiteral("缺少宣传册货品"));
    const QList<int> ids = idsOf(body["goods_id_list"]);
    // The limit counts what idsOf kept: 1000 entries with one text among them leave 999 and pass.
    // Duplicates count each time.
    if (ids.size() > 999)
        return SandboxReply::refusal(QStringLiteral("每个宣传册商品不能超过999个"));
    SandboxMall &mall = world.mall();
    // Looked up before a picture is noted or goods are shelved, so a PUT for an unknown block
    // leaves the world as it was.
    Json *row = create ? nullptr : blockOf(mall, body, 3);
    if (!create && !row)
        return SandboxReply::refusal(QStringLiteral("宣传册不存在"));
    // A picture the store lacks doesn't stop the save: its name is noted, and only once. An empty
    // name means no picture.
    const QString image = QString::fromStdString(body.value("image", std::string()));
    if (!image.isEmpty() && !cos.contains(image) && !mall.lackingPictures.contains(image))
        mall.lackingPictures << image;
    if (body.value("force_shelves", false))
        shelve(world, ids);
    const int cols = clamp(body, "goods_cols", 1, 3, 2), rows = clamp(body, "goods_rows", 1, 6, 1);
    const std::string name = body.value("name", std::string());
    // The widget is built anew, so a setting left out of a PUT falls back to its default instead
    // of keeping the old value. Only the settings id is carried over, since blockOf needs it to
    // match the next PUT.
    Json widget{{"caption", body.value("caption", std::string())},
                {"id", create ? mall.nextSettingsId() : intOf((*row)["widget"], "id")},
                {"goods_cols", cols}, {"goods_rows", rows}, {"image", image.toStdString()},
                {"name", name}, {"style", clamp(body, "style", 0, 2, 0)}};
    if (create) {
        // Without a name the row gets the type's name. On a PUT an empty name leaves "type_name"
        // alone, although the widget's own "name" does become empty.
        mall.blocks.push_back(newRow(mall, 3, name.empty() ? QStringLiteral("宣传册") : QString::fromStdString(name)));
        row = &mall.blocks.back();
    } else if (!name.empty()) {
        (*row)["type_name"] = name;
    }
    (*row)["goods_cols"] = cols;
    (*row)["goods_rows"] = rows;
    (*row)["show_goods_count"] = int(ids.size());
    (*row)["widget"] = std::move(widget);
    // The key is the block id, not the settings id. The id list route, the home page and the
    // removal of a block use the same key, so a change here must be made there too.
    mall.albumGoods.insert(intOf(*row, "id"), ids);
    return SandboxReply::ok();
}

SandboxReply saveCategory(SandboxWorld &world, const SandboxRequest &r, bool create) {
    const Json body = r.jsonBody();
    if (!body.is_object())
        return SandboxReply::refusal(QStringLiteral("缺少分类栏设置"));
    const Json categoryId = body.value("category_id", Json());
    // Id 0 has to stop here: with type 2, categoryGoods would match the goods whose sys_class_id
    // is 0.
    if (!categoryId.is_number_integer() || categoryId.get<int>() == 0)
        return SandboxReply::refusal(QStringLiteral("请选择一个分类"));
    const int type = clamp(body, "category_type", 0, 2, 0);
    SandboxMall &mall = world.mall();
    Json *row = create ? nullptr : blockOf(mall, body, 4);
    if (!create && !row)
        return SandboxReply::refusal(QStringLiteral("分类栏不存在"));
    // Covers the goods in the category at this moment; goods that join it later aren't shelved by
    // this save.
    if (body.value("force_shelves", false))
        shelve(world, categoryGoods(world, type, categoryId.get<int>()));
    // "show_goods_count" becomes the room of the grid, 3 columns × 2 rows = 6, not the number of
    // goods found. A brochure stores the length of its list instead.
    const int cols = clamp(body, "goods_cols", 1, 3, 2), rows = clamp(body, "goods_rows", 1, 6, 1);
    const std::string name = body.value("name", Json()).is_string() ? body["name"].get<std::string>() : std::string();
    // No goods ids are stored, so the home page finds the category's goods afresh on each read.
    Json widget{{"category_id", categoryId}, {"category_type", type},
                {"id", create ? mall.nextSettingsId() : intOf((*row)["widget"], "id")}, {"name", name}};
    if (create) {
        mall.blocks.push_back(newRow(mall, 4, name.empty() ? QStringLiteral("分类栏") : QString::fromStdString(name)));
        row = &mall.blocks.back();
    } else if (!name.empty()) {
        (*row)["type_name"] = name;
    }
    (*row)["goods_cols"] = cols;
    (*row)["goods_rows"] = rows;
    (*row)["show_goods_count"] = cols * rows;
    (*row)["widget"] = std::move(widget);
    return SandboxReply::ok();
}

SandboxReply saveShop(SandboxWorld &world, SandboxCos &cos, const SandboxRequest &r, bool put) {
    const Json body = r.jsonBody();
    if (!body.is_object() || !body.value("shop_info", Json()).is_object())
        return SandboxReply::refusal(QStringLiteral("缺少店铺信息"));
    SandboxMall &mall = world.mall();
    // POST needs no block and adds none: it sets the shop even while no shop block is on the page.
    if (put) {
        const Json home = body.value("home_id", Json());
        const Json *row = home.is_number_integer() ? mall.block(home.get<int>()) : nullptr;
        if (!row || intOf(*row, "type_id") != 5)
            return SandboxReply::refusal(QStringLiteral("店铺介绍不存在"));
    }
    // `body` is const, and operator[] on a const Json requires the key to exist; the is_object()
    // check above ensures it.
    const Json &info = body["shop_info"];
    const std::string name = info.value("name", Json()).is_string() ? info["name"].get<std::string>() : std::string();
    if (name.empty())
        return SandboxReply::refusal(QStringLiteral("店铺名称不能为空"));
    // Copied key by key: what isn't in this list is dropped, and a key that wasn't sent is stored
    // as null, replacing the earlier value.
    Json shop = Json::object();
    for (const char *key : {"address", "firm_id", "logo", "name", "profile", "shop_image", "tel"})
        shop[key] = info.value(key, Json());
    // Overwrites the firm the client sent, if any.
    shop["firm_id"] = world.firmId;
    const QString image = QString::fromStdString(info.value("shop_image", Json()).is_string() ? info["shop_image"].get<std::string>() : std::string());
    if (!image.isEmpty() && !cos.contains(image) && !mall.lackingPictures.contains(image))
        mall.lackingPictures << image;
    mall.shop = std::move(shop);
    // The home page puts the current shop only into a widget that is an object and delivers others
    // as stored. Renewing the copies here makes those rows show the shop too.
    for (Json &b : mall.blocks)
        if (intOf(b, "type_id") == 5)
            b["widget"] = mall.shop;
    return SandboxReply::ok();
}

} // namespace mall_blocks

void register_mall_blocks(SandboxServer &server) {
    using namespace mall_blocks;
    // The handlers keep plain pointers, so the world and the store must outlive the routes.
    SandboxWorld *world = &SandboxWorld::of(server);
    SandboxCos *cos = &SandboxCos::of(server);
    const QString GET = QStringLiteral("GET"), POST = QStringLiteral("POST"), PUT = QStringLiteral("PUT");
    server.route(GET, QStringLiteral("mall/album/id_list"), [world](const SandboxRequest &r) {
        bool ok = false;
        // toInt gives 0 for text it can't read, so `ok` is tested along with each row; otherwise
        // such a request could match a settings id of 0.
        const int id = r.queryValue(QStringLiteral("id")).toInt(&ok);
        for (const Json &b : world->mall().blocks)
            if (ok && intOf(b, "type_id") == 3 && b.value("widget", Json::object()).value("id", Json()) == Json(id)) {
                Json ids = Json::array();
                for (int g : world->mall().albumGoods.value(intOf(b, "id")))
                    ids.push_back(g);
                return SandboxReply::ok(ids);
            }
        return SandboxReply::refusal(QStringLiteral("宣传册不存在"));
    });
    server.route(POST, QStringLiteral("mall/album/un_shelves_goods"), [world](const SandboxRequest &r) {
        const Json body = r.jsonBody();
        // A body that is no object or has no list counts as an empty list and answers false, not a
        // refusal.
        return SandboxReply::ok(anyUnshelved(*world, idsOf(body.is_object() ? body.value("goods_id_list", Json()) : Json())));
    });
    server.route(POST, QStringLiteral("mall/album/info"),
                 [world, cos](const SandboxRequest &r) { return saveAlbum(*world, *cos, r, true); });
    server.route(PUT, QStringLiteral("mall/album/info"),
                 [world, cos](const SandboxRequest &r) { return saveAlbum(*world, *cos, r, false); });
    server.route(GET, QStringLiteral("mall/category/un_shelves_goods"), [world](const SandboxRequest &r) {
        bool idOk = false, typeOk = false;
        const int id = r.queryValue(QStringLiteral("category_id")).toInt(&idOk);
        const int type = r.queryValue(QStringLiteral("category_type")).toInt(&typeOk);
        if (!idOk || !typeOk || id == 0)
            return SandboxReply::refusal(QStringLiteral("请选择一个分类"));
        return SandboxReply::ok(anyUnshelved(*world, categoryGoods(*world, type, id)));
    });
    server.route(POST, QStringLiteral("mall/category/info"),
                 [world](const SandboxRequest &r) { return saveCategory(*world, r, true); });
    server.route(PUT, QStringLiteral("mall/category/info"),
                 [world](const SandboxRequest &r) { return saveCategory(*world, r, false); });
    server.route(GET, QStringLiteral("mall/shop/info"),
                 [world](const SandboxRequest &) { return SandboxReply::ok(world->mall().shop); });
    server.route(POST, QStringLiteral("mall/shop/info"),
                 [world, cos](const SandboxRequest &r) { return saveShop(*world, *cos, r, false); });
    server.route(PUT, QStringLiteral("mall/shop/info"),
                 [world, cos](const SandboxRequest &r) { return saveShop(*world, *cos, r, true); });
}
