/*
 * Puts the mall's home page together on each read and changes its blocks. The order of
 * world.mall().blocks is the order of the page, and the rows hold settings and ids rather than
 * goods. widgetList takes a page of rows, and deliveredWidget completes a copy of each widget with
 * the goods, scheme, coupons or shop of that moment, so a new price or a goods off the shelves
 * shows without a save. The other handlers append, move, hide, replace or delete rows and make
 * their refusals before their first change.
 */
#include "sandbox_cos.h"
#include "sandbox_mall.h"
#include "sandbox_server.h"
#include "sandbox_values.h"
#include "sandbox_world.h"

#include <QDateTime>
#include <QSet>
#include <algorithm>

// The mall's home page, kept in the world's SandboxMall:
//   GET  mall/widget/list    page, page_size → the blocks in order, each "widget" with what the shop
//                            shows: a brochure's or category's shelved goods (at most columns × rows),
//                            a promotion's name, dates, status and goods, the coupons (all, or only the
//                            ones still usable), the shop
//   PUT  mall/widget/status  {"id", "status"}: 0 hide, 1 show, 2 delete, 3 to the top, 4 to the end
//   POST mall/search/info    a search bar at the end
//   POST mall/shop/add_widget a shop introduction at the end
//   POST mall/swiper         {"id": 0, "status", "swiper"} a carousel at the end, with a new settings id
//   PUT  mall/swiper         {"id": block, "status", "swiper"} the block's carousel replaced
// A save naming pictures the object store lacks is noted in SandboxMall::lackingPictures.
namespace {

using Json = nlohmann::ordered_json;
using Kind = SandboxMall::Kind;
using sandbox_json::intOf;
using sandbox_json::textOf;

// The type names of the add menu; a type without one keeps its stored name.
QString typeName(int type) {
    switch (type) {
    case 1: return QStringLiteral("搜索栏");
    case 2: return QStringLiteral("轮播图");
    case 3: return QStringLiteral("宣传册");
    case 4: return QStringLiteral("分类栏");
    case 5: return QStringLiteral("店铺介绍");
    case 9: return QStringLiteral("特价促销");
    case 10: return QStringLiteral("限时折扣");
    case 11: return QStringLiteral("满减优惠");
    case 12: return QStringLiteral("优惠券");
    // An empty name tells widgetList to leave the stored "type_name" alone. appendBlock would
    // store it as it is, but its callers pass 1, 2 and 5, which have names.
    default: return {};
    }
}

// Looks only at the goods' default spec, and there at the default price level. Object keys are
// text, so level 3 is sought under "3"; without a configured level it is "0". A missing spec or
// level, or a price that is no number, gives no price.
std::optional<double> priceOf(const SandboxWorld &world, const Json &g) {
    const std::string level = std::to_string(world.systemConfig.value("default_price_level_id", 0));
    for (const auto &spec : g.value("specs", Json::array()))
        if (spec.value("id", Json()) == g.value("default_spec_id", Json()) && spec.contains("prices")
            && spec["prices"].contains(level) && spec["prices"][level].is_number())
            return spec["prices"][level].get<double>();
    return std::nullopt;
}

// A goods as the blocks deliver it; `priceKey` is "defPrice" in a brochure, "def_price" elsewhere.
Json goodsCard(const SandboxWorld &world, const Json &g, const char *priceKey) {
    Json out{{"code", g.value("code", Json(""))}, {"id", intOf(g, "id")}, {"name", g.value("name", Json(""))},
             {"photo", g.value("photo", Json(""))}};
    // Without a price the key is still delivered, with null.
    const auto price = priceOf(world, g);
    out[priceKey] = price ? Json(*price) : Json();
    return out;
}

// Accepts the result of find() unchecked: null, for an id the world doesn't know, counts as not
// shelved.
bool shelved(const Json *g) { return g && g->value("on_shelves", false); }

// `most` limits the cards, not the ids looked at: with most = 2 and ids 5, 6, 7, of which 6 is off
// the shelves, the cards are 5 and 7. Cutting the id list beforehand would leave a gap in the
// grid.
Json cardsOf(const SandboxWorld &world, const QList<int> &ids, int most, const char *priceKey) {
    Json out = Json::array();
    for (int id : ids) {
        if (int(out.size()) >= most)
            break;
        const Json *g = world.goods().find(id);
        if (shelved(g))
            out.push_back(goodsCard(world, *g, priceKey));
    }
    return out;
}

// The number of cards a block has place for: 3 columns × 2 rows = 6. A 0 in either counts as 1, so
// a block can hold at least one card.
int room(const Json &row) { return std::max(1, intOf(row, "goods_cols")) * std::max(1, intOf(row, "goods_rows")); }

// Goods off the shelves are in the result; cardsOf leaves them out while it fills the block.
QList<int> categoryGoods(const SandboxWorld &world, int type, int id) {
    QList<int> ids;
    if (type == 0) {
        for (const Json *g : world.goodsOfClass(id))
            ids.append(intOf(*g, "id"));
        return ids;
    }
    const QString wanted = QString::number(id);
    for (const Json &g : world.goods().all()) {
        // Id 0 matches nothing as a system class; otherwise a widget with category_id 0 would show
        // the goods whose sys_class_id is 0.
        const bool match = type == 1 ? textOf(g, "attr_list").split(u',').contains(wanted)
                                     : intOf(g, "sys_class_id") == id && id != 0;
        if (match)
            ids.append(intOf(g, "id"));
    }
    return ids;
}

// Whatever is not 9 or 10 becomes reach, so the caller must make sure the type is a promotion;
// deliveredWidget calls it for 9, 10 and 11 only.
Kind kindOfType(int type) { return type == 9 ? Kind::special : type == 10 ? Kind::limit : Kind::reach; }

// Goods of a scheme: those it lists, or any shelved goods for a scheme over all goods.
QList<int> schemeScope(const SandboxWorld &world, Kind kind, const Json &scheme) {
    // A list that isn't empty wins over the select type. An empty one means all goods only for
    // select_goods_type 0; with another type the scheme shows no goods. The shelves are checked
    // later, in cardsOf.
    const QList<int> listed = world.mall().schemeGoods(kind, intOf(scheme, "id"));
    if (!listed.isEmpty() || intOf(scheme, "select_goods_type") != 0)
        return listed;
    QList<int> ids;
    for (const Json &g : world.goods().all())
        ids.append(intOf(g, "id"));
    return ids;
}

bool couponUsable(const Json &c, const QDate &today) {
    // left(10) cuts a time off the date, so the whole last day counts: a coupon ending today is
    // usable, one that ended yesterday is not. Without a readable end date it stays usable.
    const QDate last = QDate::fromString(textOf(c, "end_date").left(10), Qt::ISODate);
    return !last.isValid() || last >= today;
}

Json deliveredWidget(const SandboxWorld &world, const Json &row) {
    const int type = intOf(row, "type_id");
    // A copy: what is filled in below goes out with the answer and isn't stored in the row.
    Json w = row.value("widget", Json::object());
    // Setting a key would throw on a text or an array, so a widget that is no object is delivered
    // as stored.
    if (!w.is_object())
        return w;
    switch (type) {
    case 3:
        // The goods are kept under the row's own id, not the settings id inside the widget. A
        // block without an entry gets an empty list.
        w["goods_list"] = cardsOf(world, world.mall().albumGoods.value(intOf(row, "id")), room(row), "defPrice");
        break;
    case 4:
        w["goods_list"] = cardsOf(world, categoryGoods(world, intOf(w, "category_type"), intOf(w, "category_id")),
                                  room(row), "def_price");
        break;
    case 5:
        // Replaces the stored copy, so the shop blocks all show the same current shop.
        w = world.mall().shop;
        break;
    case 9: case 10: case 11: {
        const Kind kind = kindOfType(type);
        const Json *s = nullptr;
        for (const auto &scheme : world.mall().schemes(kind))
            if (w.contains("id") && scheme.value("id", Json()) == w["id"])
                s = &scheme;
        // This leaves the switch: for an unknown scheme the widget goes out as stored, with no
        // name, dates or goods filled in.
        if (!s)
            break;
        // Read from the scheme each time, so a renamed or ended promotion needs no change to its
        // block. A key the scheme lacks becomes null.
        for (const char *key : {"name", "begin_date", "end_date", "status"})
            w[key] = s->value(key, Json());
        w["goods_list"] = cardsOf(world, schemeScope(world, kind, *s), room(row), "def_price");
        break;
    }
    case 12: {
        Json data = Json::array();
        // Without "show_all" the coupons past their last day are left out. The widget's other
        // keys, such as "color_style", stay beside "data".
        const bool all = w.value("show_all", false);
        for (const auto &c : world.mall().schemes(Kind::coupon)) {
            if (!all && !couponUsable(c, world.today))
                continue;
            Json coupon = Json::object();
            for (const char *key : {"begin_date", "end_date", "firm_id", "id", "name", "reach", "reduce"})
                coupon[key] = c.value(key, Json());
            // A stock of 100 with a tp_count of 30 gives 70; 5 with 8 gives 0 and not -3.
            coupon["stock"] = std::max(0, intOf(c, "stock") - intOf(c, "tp_count")); // left to claim
            coupon["tp_limit"] = c.value("tp_limit", Json());
            data.push_back(std::move(coupon));
        }
        w["data"] = std::move(data);
        break;
    }
    default: break;
    }
    return w;
}

SandboxReply widgetList(const SandboxWorld &world, const SandboxRequest &r) {
    bool pageOk = false, sizeOk = false;
    const int page = r.queryValue(QStringLiteral("page")).toInt(&pageOk);
    const int size = r.queryValue(QStringLiteral("page_size")).toInt(&sizeOk);
    // Text, zero, a negative number or a size over 1000 is refused here, so the paging below works
    // with a page of at least 1 and a size from 1 to 1000.
    if (!pageOk || !sizeOk || page < 1 || size < 1 || size > 1000)
        return SandboxReply::refusal(QStringLiteral("分页参数不正确"));
    // Pointers into mall.blocks, good only while that list doesn't change; they are used up within
    // this call. Hidden blocks are included, as no status is filtered here.
    std::vector<const Json *> rows;
    for (const auto &b : world.mall().blocks)
        rows.push_back(&b);
    return SandboxReply::ok(sandboxPage(rows, page, size, [&world](const Json &b) {
        Json out = b;
        // The menu name wins over the stored one: a brochure saved under its own name is still
        // listed by its type, and its name is found in the widget.
        const QString name = typeName(intOf(b, "type_id"));
        if (!name.isEmpty())
            out["type_name"] = name.toStdString();
        out["widget"] = deliveredWidget(world, b);
        return out;
    }));
}

SandboxReply widgetStatus(SandboxWorld &world, const SandboxRequest &r) {
    const Json body = r.jsonBody();
    if (!body.is_object() || !body.value("id", Json()).is_number_integer()
        || !body.value("status", Json()).is_number_integer())
        return SandboxReply::refusal(QStringLiteral("参数不正确"));
    const int id = body["id"].get<int>();
    const int status = body["status"].get<int>();
    SandboxMall &mall = world.mall();
    // An iterator instead of mall.block(), because the cases below erase through it.
    const auto it = std::find_if(mall.blocks.begin(), mall.blocks.end(), [id](const Json &b) { return intOf(b, "id") == id; });
    if (it == mall.blocks.end())
        return SandboxReply::refusal(QStringLiteral("组件不存在"));
    switch (status) {
    case 0: case 1: (*it)["status"] = status; break;
    case 2:
        // The goods list goes with its block; otherwise it would stay behind under an id no block
        // has. For other types there is nothing to remove.
        mall.albumGoods.remove(id);
        mall.blocks.erase(it);
        break;
    case 3: case 4: {
        // Copied out first, since erase destroys the element and makes `it` unusable. begin() is
        // taken anew after the erase for the same reason.
        Json moved = *it;
        mall.blocks.erase(it);
        if (status == 3)
            mall.blocks.insert(mall.blocks.begin(), std::move(moved));
        else
            mall.blocks.push_back(std::move(moved));
        break;
    }
    default: return SandboxReply::refusal(QStringLiteral("状态不正确"));
    }
    return SandboxReply::ok();
}

// Adds a shown block at the end of the page. The widget is stored as given, so a settings id must
// already be in it.
void appendBlock(SandboxMall &mall, int type, Json widget) {
    const int id = mall.nextBlockId();
    mall.blocks.push_back({{"id", id}, {"widget_id", type}, {"show_goods_count", 0}, {"type_id", type}, {"status", 1},
                           {"type_name", typeName(type).toStdString()}, {"goods_cols", 2}, {"goods_rows", 1},
                           {"widget", std::move(widget)}});
}

SandboxReply saveSwiper(SandboxWorld &world, SandboxCos &cos, const SandboxRequest &r, bool create) {
    const Json body = r.jsonBody();
    if (!body.is_object() || !body.value("swiper", Json()).is_object())
        return SandboxReply::refusal(QStringLiteral("缺少轮播图设置"));
    Json swiper = body["swiper"];
    const Json images = swiper.value("image_list", Json());
    if (!images.is_array() || images.empty())
        return SandboxReply::refusal(QStringLiteral("轮播图不能为空"));
    if (images.size() > 6)
        return SandboxReply::refusal(QStringLiteral("轮播图图片最多不超过6张"));
    // The names are gathered before anything is written: if the third picture has no name, the
    // save is refused and the first two aren't noted as lacking.
    QStringList names;
    for (const auto &img : images) {
        const QString name = textOf(img, "image_url");
        if (name.isEmpty())
            return SandboxReply::refusal(QStringLiteral("轮播图图片不能为空"));
        names << name;
    }
    SandboxMall &mall = world.mall();
    Json *row = nullptr;
    if (!create) {
        // The "id" of the body is the block's, whereas the one inside "swiper" is the settings id;
        // the type test keeps a carousel from replacing another kind of block.
        row = body.value("id", Json()).is_number_integer() ? mall.block(body["id"].get<int>()) : nullptr;
        if (!row || intOf(*row, "type_id") != 2)
            return SandboxReply::refusal(QStringLiteral("轮播图不存在"));
    }
    // noted before the block names them (the store draws the mall's own pictures on request)
    for (const QString &name : names)
        if (!cos.contains(name) && !mall.lackingPictures.contains(name))
            mall.lackingPictures << name;
    if (create) {
        // Overwrites the id that came inside "swiper", if there was one.
        swiper["id"] = mall.nextSettingsId();
        appendBlock(mall, 2, std::move(swiper));
        // 0 hides the new block and any other whole number shows it, so 5 is stored as 1. A PUT
        // doesn't read "status" and leaves the block shown or hidden as it was.
        if (body.value("status", Json()).is_number_integer())
            mall.blocks.back()["status"] = body["status"].get<int>() == 0 ? 0 : 1;
    } else {
        // The block keeps its settings id, whatever id the client sent inside "swiper".
        swiper["id"] = (*row)["widget"].value("id", Json(mall.nextSettingsId()));
        (*row)["widget"] = std::move(swiper);
    }
    return SandboxReply::ok();
}

} // namespace

void register_mall_home(SandboxServer &server) {
    SandboxWorld *world = &SandboxWorld::of(server);
    SandboxCos *cos = &SandboxCos::of(server);
    const QString POST = QStringLiteral("POST"), PUT = QStringLiteral("PUT");
    server.route(QStringLiteral("GET"), QStringLiteral("mall/widget/list"),
                 [world](const SandboxRequest &r) { return widgetList(*world, r); });
    server.route(PUT, QStringLiteral("mall/widget/status"),
                 [world](const SandboxRequest &r) { return widgetStatus(*world, r); });
    // The request's content isn't read: each call adds one more bar, even when the page has one.
    server.route(POST, QStringLiteral("mall/search/info"), [world](const SandboxRequest &) {
        appendBlock(world->mall(), 1, Json::object());
        return SandboxReply::ok();
    });
    server.route(POST, QStringLiteral("mall/shop/add_widget"), [world](const SandboxRequest &) {
        // Stores the shop as it is now; saveShop in mall_blocks renews this copy when the shop
        // changes.
        appendBlock(world->mall(), 5, world->mall().shop);
        return SandboxReply::ok();
    });
    server.route(POST, QStringLiteral("mall/swiper"),
                 [world, cos](const SandboxRequest &r) { return saveSwiper(*world, *cos, r, true); });
    server.route(PUT, QStringLiteral("mall/swiper"),
                 [world, cos](const SandboxRequest &r) { return saveSwiper(*world, *cos, r, false); });
}
