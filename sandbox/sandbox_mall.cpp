/*
 * Builds an online mall from a JSON data file, answers lookups and edits on it, and draws its
 * pictures. load() shifts the file's dates, then fills the shop, the promotion schemes, the goods
 * they name and the home-page blocks in that order, because later steps read the earlier ones.
 * Goods of coupons, limits and reaches sit in schemeGoods_ under keys such as "limit:1", while a
 * special keeps its ids inside its own record. Blocks refer to schemes by id only, so remove()
 * also has to clean the blocks. Picture names carry meaning: sandboxMallPicture() takes size and
 * colours from the name alone.
 */
#include "sandbox_mall.h"

#include "sandbox_data.h"
#include "sandbox_values.h"
#include "sandbox_world.h"

#include <QBuffer>
#include <QImage>
#include <QLinearGradient>
#include <QPainter>
#include <QSet>
#include <algorithm>

namespace sandbox_mall {

using Json = SandboxMall::Json;
using sandbox_json::intOf;
using sandbox_json::textOf;

// These words are the first half of the keys in schemeGoods_, and load() stores the data file's
// keys unchanged. Changing a word here therefore cuts schemeGoods() off from the goods listed in
// the file.
const char *kindName(SandboxMall::Kind kind) {
    switch (kind) {
    case SandboxMall::Kind::coupon: return "coupon";
    case SandboxMall::Kind::limit: return "limit";
    case SandboxMall::Kind::reach: return "reach";
    case SandboxMall::Kind::special: return "special";
    }
    return "";
}

// The file's dates moved by `days`, "{firm}" in its texts (picture names) the firm's id.
void adapt(Json &value, qint64 days, const std::string &firm) {
    if (value.is_array()) {
        for (auto &item : value)
            adapt(item, days, firm);
    } else if (value.is_object()) {
        for (auto it = value.begin(); it != value.end(); ++it) {
            // The three date keys are recognised at any depth. Their values go to moveDate and not
            // through the text replacement below.
            if (it.key() == "begin_date" || it.key() == "end_date" || it.key() == "create_time")
                sandbox_json::moveDate(it.value(), days);
            else
                adapt(it.value(), days, firm);
        }
    } else if (value.is_string()) {
        std::string text = value.get<std::string>();
        // Each pass searches from the start again, which ends because a firm id is a plain number
        // and cannot bring the mark back. For firm 42, "mall/{firm}/a.png" becomes
        // "mall/42/a.png"; 6 is the length of the mark.
        for (size_t at; (at = text.find("{firm}")) != std::string::npos;)
            text.replace(at, 6, firm);
        value = text;
    }
}

// The goods a chooser {"class", "from", "count"} names: shelved goods of the
// class and the classes under it (0: any), in catalogue order.
QList<int> choose(const SandboxWorld &world, const Json &chooser) {
    QList<int> ids;
    int skip = chooser.value("from", 0);
    const int count = chooser.value("count", 0);
    world.forGoodsOfClass(chooser.value("class", 0), [&](const Json &g) {
        if (ids.size() >= count)
            return false;
        // skip is counted down only by shelved goods, since the left side is tested first. With
        // "from" 4, the first four shelved goods see 4, 3, 2 and 1 and are passed over, and the
        // fifth sees 0 and is taken.
        if (g.value("on_shelves", false) && skip-- <= 0)
            ids.append(intOf(g, "id"));
        return true;
    });
    return ids;
}

Json idList(const QList<int> &ids) {
    Json out = Json::array();
    for (int id : ids)
        out.push_back(id);
    return out;
}

// The large firm's further blocks: carousels, brochures and category bars
// over its generated goods, and the promotion blocks again, each with pictures.
void growBlocks(SandboxMall &mall, const SandboxWorld &world, int wanted) {
    // New ids start above the highest one in the file, so the generated blocks never share an id
    // with the hand-written ones, and albumGoods can be keyed by block id.
    int nextId = 0;
    for (const auto &b : mall.blocks)
        nextId = std::max(nextId, intOf(b, "id"));
    // Only classes without a parent are used; the blocks below take them in turn by n.
    const Json tops = [&world] {
        Json out = Json::array();
        for (const auto &c : world.goodsClasses)
            if (c.value("par_id", 0) == 0)
                out.push_back(c);
        return out;
    }();
    // The block types repeat every ten blocks: n = 0 gives a carousel (2), n = 9 the shop (5), and
    // n = 10 a carousel again.
    const int kinds[] = {2, 3, 4, 3, 10, 12, 3, 11, 9, 5};
    const std::string folder = "mall/" + std::to_string(world.firmId) + "/";
    for (int n = 0; int(mall.blocks.size()) < wanted; ++n) {
        const int id = ++nextId;
        const int type = kinds[n % std::size(kinds)];
        Json row{{"id", id}, {"widget_id", 900 + id}, {"show_goods_count", 6}, {"type_id", type}, {"status", 1},
                 {"type_name", ""}, {"goods_cols", 2}, {"goods_rows", 2}, {"widget", Json::object()}};
        // The reference stays valid only while no new key is added to row, because ordered_json
        // keeps its members in a vector that may move when it grows. "type_name" is already
        // present above, so assigning it later is harmless.
        Json &w = row["widget"];
        const Json top = tops.empty() ? Json() : tops[size_t(n) % tops.size()];
        switch (type) {
        case 2: {
            row["type_name"] = "轮播图";
            Json images = Json::array();
            // The word "banner" in the name is what makes sandboxMallPicture() draw 750 by 375,
            // which agrees with the ratio 0.5 below. The class link lets classOfPicture() find
            // what to paint on it.
            for (int k = 1; k <= 3; ++k)
                images.push_back({{"image_id", nullptr}, {"image_url", folder + "banner-" + std::to_string(id) + "-" + std::to_string(k) + ".png"},
                                  {"link_id", top.value("id", 0)}, {"link_type", "goods_class"}});
            w = {{"auto_play", true}, {"id", 2000 + id}, {"image_list", images}, {"ratio", 0.5}, {"style", n % 2}};
            break;
        }
        case 3:
            row["type_name"] = "商品画册";
            w = {{"caption", "本季精选"}, {"id", 3000 + id}, {"goods_cols", 2}, {"goods_rows", 2},
                 {"image", folder + "album-" + std::to_string(id) + ".png"},
                 {"name", top.value("name", std::string("精选")) + "精选"}, {"style", n % 3}};
            // Brochures step through the shelved goods of their class four at a time: n = 1 starts
            // at 4 and takes the fifth to the eighth, n = 6 starts at 0 again. A class with too
            // few goods gives a shorter or empty list.
            mall.albumGoods.insert(id, choose(world, Json{{"class", top.value("id", 0)}, {"from", (n % 6) * 4}, {"count", 4}}));
            mall.albumClass.insert(id, top.value("id", 0));
            break;
        case 4:
            row["type_name"] = "分类栏";
            w = {{"category_id", top.value("id", 0)}, {"category_type", 0}, {"id", 4000 + id},
                 {"name", top.value("name", std::string())}};
            break;
        case 5:
            row["type_name"] = "店铺介绍";
            w = mall.shop;
            break;
        case 9: case 10: case 11: {
            row["type_name"] = type == 9 ? "特价" : type == 10 ? "限时折扣" : "满额减";
            const auto kind = type == 9 ? SandboxMall::Kind::special : type == 10 ? SandboxMall::Kind::limit
                                                                                  : SandboxMall::Kind::reach;
            // A promotion block shows the first scheme of its kind. When there is none, the widget
            // stays the empty object, the same state remove() leaves behind.
            const Json &list = mall.schemes(kind);
            if (!list.empty())
                w = {{"id", intOf(list.front(), "id")}};
            break;
        }
        case 12:
            row["type_name"] = "优惠券";
            w = {{"color_style", 1 + n % 3}, {"show_all", n % 2 == 0}};
            break;
        }
        mall.blocks.push_back(std::move(row));
    }
}

} // namespace sandbox_mall

// The 0 for coupons tells remove() that no block refers to a scheme of this kind by id.
int sandboxMallBlockType(SandboxMall::Kind kind) {
    switch (kind) {
    case SandboxMall::Kind::special: return 9;
    case SandboxMall::Kind::limit: return 10;
    case SandboxMall::Kind::reach: return 11;
    case SandboxMall::Kind::coupon: break;
    }
    return 0;
}

void SandboxMall::load(const SandboxWorld &world, const QString &file, int wantedBlocks) {
    using namespace sandbox_mall;
    Json d = sandboxData(QStringLiteral("mall/") + file);
    const QDate writtenFor = QDate::fromString(textOf(d, "written_for"), Qt::ISODate);
    // The shift is the number of days from the day the file was written for to the world's today,
    // so a promotion that was running then is still running now. If either date is invalid,
    // nothing moves.
    adapt(d, writtenFor.isValid() && world.today.isValid() ? writtenFor.daysTo(world.today) : 0,
          std::to_string(world.firmId));
    // The fallback serves only a missing key; a key that holds null comes back as null, hence the
    // object checks on the shop and the documents.
    const auto take = [&d](const char *key, Json fallback) { return d.contains(key) ? d[key] : fallback; };
    config = take("config", Json::object());
    config["firm_id"] = world.firmId;
    shop = take("shop", Json::object());
    if (shop.is_object()) {
        if (textOf(shop, "name").isEmpty())
            shop["name"] = world.firmName.toStdString();
        shop["firm_id"] = world.firmId;
    }
    selection = take("selection", Json::object());
    goodsPage = take("goods_page", Json::object());
    // The documents on file: a data file of their own, named by the mall's file.
    license = Json();
    // The text names a second data file, of which only "data" is kept. Anything but a string
    // leaves the license null, which means none submitted.
    if (const Json named = take("license", Json()); named.is_string()) {
        license = sandboxData(QString::fromStdString(named.get<std::string>())).value("data", Json());
        if (license.is_object())
            license["firm_id"] = world.firmId;
    }
    points = take("points", Json::object());
    shares = take("shares", Json::array());
    coupons_ = take("coupons", Json::array());
    limits_ = take("limits", Json::array());
    reaches_ = take("reaches", Json::array());
    specials_ = take("specials", Json::array());
    for (Json *list : {&coupons_, &limits_, &reaches_, &specials_})
        for (auto &s : *list)
            s["firm_id"] = world.firmId;
    schemeGoods_.clear();
    const Json choosers = take("scheme_goods", Json::object());
    // The schemes must be loaded before this loop, since "special:3" writes its goods into the
    // record of special 3 and is dropped when no such record exists. Other keys, "points" among
    // them, are stored as they stand.
    for (const auto &[key, chooser] : choosers.items()) {
        const QList<int> ids = choose(world, chooser);
        const QString k = QString::fromStdString(key);
        if (k.startsWith(QLatin1String("special:"))) {
            if (Json *s = scheme(Kind::special, k.section(u':', 1).toInt()))
                (*s)["goods_id_list"] = idList(ids);
        } else {
            schemeGoods_.insert(k, ids);
        }
    }
    blocks = Json::array();
    albumGoods.clear();
    albumClass.clear();
    const Json rows = take("blocks", Json::array());
    // The row is a copy because its goods chooser is resolved into albumGoods and then erased, so
    // stored blocks do not carry it.
    for (Json row : rows) {
        if (row.contains("goods")) {
            albumGoods.insert(intOf(row, "id"), choose(world, row["goods"]));
            albumClass.insert(intOf(row, "id"), row["goods"].value("class", 0));
            row.erase("goods");
        }
        // A shop block gets a copy of the shop as it is now; a later change to shop does not reach
        // it by itself.
        if (intOf(row, "type_id") == 5)
            row["widget"] = shop;
        blocks.push_back(std::move(row));
    }
    // This comes last because the new blocks copy the shop, point at loaded schemes and number
    // themselves after the existing blocks.
    if (wantedBlocks > 0)
        growBlocks(*this, world, wantedBlocks);
}

SandboxMall::Json &SandboxMall::schemes(Kind kind) {
    switch (kind) {
    case Kind::coupon: return coupons_;
    case Kind::limit: return limits_;
    case Kind::reach: return reaches_;
    case Kind::special: break;
    }
    return specials_;
}

// The cast is sound because the other overload only picks a member and changes nothing.
const SandboxMall::Json &SandboxMall::schemes(Kind kind) const { return const_cast<SandboxMall *>(this)->schemes(kind); }

// The pointer leads into the kind's array, so adding or removing a scheme there can invalidate it.
SandboxMall::Json *SandboxMall::scheme(Kind kind, int id) {
    for (auto &s : schemes(kind))
        if (sandbox_json::intOf(s, "id") == id)
            return &s;
    return nullptr;
}

// An unknown id gives an empty list for every kind.
QList<int> SandboxMall::schemeGoods(Kind kind, int id) const {
    if (kind == Kind::special) {
        QList<int> ids;
        for (const auto &s : specials_)
            if (sandbox_json::intOf(s, "id") == id)
                for (const auto &g : s.value("goods_id_list", Json::array()))
                    ids.append(g.get<int>());
        return ids;
    }
    return schemeGoods_.value(QStringLiteral("%1:%2").arg(QLatin1String(sandbox_mall::kindName(kind))).arg(id));
}

// Not meant for specials: schemeGoods() reads theirs from "goods_id_list" and would not see an
// entry made here.
void SandboxMall::setSchemeGoods(Kind kind, int id, QList<int> ids) {
    schemeGoods_.insert(QStringLiteral("%1:%2").arg(QLatin1String(sandbox_mall::kindName(kind))).arg(id), std::move(ids));
}

bool SandboxMall::remove(Kind kind, int id) {
    Json &list = schemes(kind);
    const auto it = std::find_if(list.begin(), list.end(), [id](const Json &s) { return sandbox_json::intOf(s, "id") == id; });
    if (it == list.end())
        return false;
    list.erase(it);
    schemeGoods_.remove(QStringLiteral("%1:%2").arg(QLatin1String(sandbox_mall::kindName(kind))).arg(id));
    const int type = sandboxMallBlockType(kind);
    // Both type and id must match, as kinds may use the same numbers. Removing limit 3 empties the
    // widget of type 10 blocks with id 3 but leaves a type 11 block with id 3 alone. The block
    // itself stays on the page.
    for (auto &b : blocks)
        if (type != 0 && sandbox_json::intOf(b, "type_id") == type && b["widget"].is_object()
            && b["widget"].value("id", Json()) == Json(id))
            b["widget"] = Json::object();
    return true;
}

SandboxMall::Json *SandboxMall::block(int id) {
    for (auto &b : blocks)
        if (sandbox_json::intOf(b, "id") == id)
            return &b;
    return nullptr;
}

// With no blocks the first id is 1.
int SandboxMall::nextBlockId() const {
    int top = 0;
    for (const auto &b : blocks)
        top = std::max(top, sandbox_json::intOf(b, "id"));
    return top + 1;
}

int SandboxMall::nextSettingsId() const {
    int top = 0;
    // The first test also proves that "widget" exists, which the constant operator[] after it
    // requires. Scheme ids in promotion widgets count too, so ids 2012 and 3 give 2013.
    for (const auto &b : blocks)
        if (b.value("widget", Json()).is_object() && b["widget"].value("id", Json()).is_number_integer())
            top = std::max(top, b["widget"]["id"].get<int>());
    return top + 1;
}

QStringList SandboxMall::pictures() const {
    QStringList out;
    const auto add = [&out](const Json &v) {
        // Skips values that are not text, empty names and names already collected, so each picture
        // is listed once.
        if (v.is_string() && !v.get<std::string>().empty() && !out.contains(QString::fromStdString(v.get<std::string>())))
            out.append(QString::fromStdString(v.get<std::string>()));
    };
    for (const auto &b : blocks) {
        const Json &w = b.value("widget", Json());
        if (!w.is_object())
            continue;
        const Json images = w.value("image_list", Json::array());
        if (images.is_array())
            for (const auto &img : images)
                if (img.is_object())
                    add(img.value("image_url", Json()));
        add(w.value("image", Json()));
        add(w.value("shop_image", Json()));
        add(w.value("logo", Json()));
    }
    add(shop.value("shop_image", Json()));
    add(shop.value("logo", Json()));
    return out;
}

// An id named in several places appears several times, and the hashes give no fixed order.
QList<int> SandboxMall::goodsIds() const {
    QList<int> out;
    for (const auto &ids : albumGoods)
        out += ids;
    for (const auto &ids : schemeGoods_)
        out += ids;
    for (const auto &s : specials_)
        for (const auto &g : s.value("goods_id_list", Json::array()))
            out.append(g.get<int>());
    return out;
}

// The first block naming the picture decides. A carousel picture linked to something other than a
// class gives 0, as does a picture found in no block's "image" or "image_list".
int SandboxMall::classOfPicture(const QString &picture) const {
    const std::string wanted = picture.toStdString();
    for (const auto &b : blocks) {
        const Json &w = b.value("widget", Json());
        if (!w.is_object())
            continue;
        if (w.value("image", std::string()) == wanted)
            return albumClass.value(sandbox_json::intOf(b, "id"));
        for (const auto &img : w.value("image_list", Json::array()))
            if (img.is_object() && img.value("image_url", Json()) == wanted)
                return img.value("link_type", Json()) == "goods_class" ? sandbox_json::intOf(img, "link_id") : 0;
    }
    return 0;
}

QByteArray sandboxMallPicture(const QString &name, sandbox_pictures::Trade trade, int classId) {
    const bool banner = name.contains(QLatin1String("banner"));
    const bool album = name.contains(QLatin1String("album"));
    const QSize size = banner ? QSize(750, 375) : album ? QSize(750, 300) : QSize(600, 400);
    // qHash without a seed argument does not use the per-process random seed, so the colours and
    // circles depend on the name alone.
    const size_t seed = qHash(name);
    // Two hues come from one number: a seed of 725 gives 725 % 360 = 5 here and 725 / 360 + 40 =
    // 42 for the second.
    const QColor from = QColor::fromHsv(int(seed % 360), 90, 245);
    const QColor to = QColor::fromHsv(int((seed / 360 + 40) % 360), 160, 200);
    QImage image(size, QImage::Format_RGB32);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    QLinearGradient fill(0, 0, size.width(), size.height());
    fill.setColorAt(0, from);
    fill.setColorAt(1, to);
    p.fillRect(image.rect(), fill);
    // a few soft circles, placed by the name
    p.setPen(Qt::NoPen);
    for (int i = 0; i < 4; ++i) {
        // Shifting by 0, 7, 14 and 21 bits gives each circle its own part of the hash. On a banner
        // the radius runs from 93 to 152.
        const size_t s = seed >> (i * 7);
        p.setBrush(QColor(255, 255, 255, 40 + int(s % 50)));
        const int r = size.height() / 4 + int(s % 60);
        p.drawEllipse(QPoint(int(s % size_t(size.width())), int((s / 13) % size_t(size.height()))), r, r);
    }
    // what it links to, on the right, clear of the name the block writes on the left
    if (classId > 0) {
        // A banner 375 high gets a square of 300 with a margin of 37.5, so it starts at x = 412.5.
        const double side = size.height() * 0.8;
        sandbox_pictures::paintClass(p, trade, classId, QRectF(size.width() - side - size.height() * 0.1, size.height() * 0.1, side, side),
                                     to.darker(115));
    }
    // Painting has to end before the image is encoded.
    p.end();
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}
