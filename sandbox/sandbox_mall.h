#pragma once

#include "sandbox_pictures.h"

#include <QByteArray>
#include <QDate>
#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>
#include <nlohmann/json.hpp>
#include <optional>

class SandboxWorld;

// The firm's online mall: its settings, home-page blocks, shop, pages and
// promotions (coupons, limited-time discounts, reductions, special prices)
// with the goods each names. Part of the SandboxWorld, copied with it; the
// account initialisation and restore leave it alone.
class SandboxMall {
public:
    using Json = nlohmann::ordered_json;
    enum class Kind { coupon, limit, reach, special };

    // The hand-written mall of sandbox/data/mall/<file>, its dates moved from
    // the day it was written for to `today`, its goods chosen from the world's
    // shelved goods. The large firm's home page grows to `blocks` blocks.
    void load(const SandboxWorld &world, const QString &file, int blocks = 0);

    Json config = Json::object(); // other/config/mall
    Json blocks = Json::array();  // home-page rows; a brochure's goods are in albumGoods
    Json shop = Json::object();
    Json selection = Json::object();
    Json goodsPage = Json::object(); // empty: the firm has none
    Json license;                    // the merchant documents; null: none submitted
    Json points = Json::object();
    Json shares = Json::array(); // the share history before the sandbox started
    QHash<int, QList<int>> albumGoods; // block id → its goods
    QHash<int, int> albumClass;        // brochure block → the class its goods are chosen from
    // Pictures a saved block named that the object store did not hold at the save.
    QStringList lackingPictures;

    // The block of this id, or none.
    Json *block(int id);
    // A new block id and a new settings id (above every one in use).
    int nextBlockId() const;
    int nextSettingsId() const;

    // The schemes of a kind as stored (full records), newest last.
    Json &schemes(Kind kind);
    const Json &schemes(Kind kind) const;
    Json *scheme(Kind kind, int id);
    // The goods a scheme lists (a special price keeps them in its record).
    QList<int> schemeGoods(Kind kind, int id) const;
    // Replaces the goods a coupon, limited-time or reduction scheme lists.
    void setSchemeGoods(Kind kind, int id, QList<int> ids);
    // The goods list of the points programme ("points" of the data's scheme goods).
    QList<int> pointsGoods() const { return schemeGoods_.value(QStringLiteral("points")); }
    void setPointsGoods(QList<int> ids) { schemeGoods_.insert(QStringLiteral("points"), std::move(ids)); }
    // Takes the scheme away; the blocks that showed it show none. False when unknown.
    bool remove(Kind kind, int id);

    // Every picture and goods id the mall names.
    QStringList pictures() const;
    QList<int> goodsIds() const;
    // Does the mall name this picture? (The store draws it on first request.)
    bool names(const QString &picture) const { return pictures().contains(picture); }
    // The goods class a picture shows: the class a carousel picture links to
    // ("link_type" goods_class), the class of a brochure's goods; 0 for none.
    int classOfPicture(const QString &picture) const;

private:
    Json coupons_ = Json::array();
    Json limits_ = Json::array();
    Json reaches_ = Json::array();
    Json specials_ = Json::array();
    QHash<QString, QList<int>> schemeGoods_; // "limit:1" → goods
};

// A mall picture drawn from its name (PNG): a banner, a brochure background or
// the shop's picture, showing the goods of `classId` (0: none); the same name
// gives the same bytes.
QByteArray sandboxMallPicture(const QString &name, sandbox_pictures::Trade trade, int classId);

// The type of a promotion block showing a scheme of the kind (9, 10, 11); 0 for coupons.
int sandboxMallBlockType(SandboxMall::Kind kind);
