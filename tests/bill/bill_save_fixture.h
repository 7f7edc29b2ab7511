#pragma once

#include "bill_fixture.h"
#include "json/compact_json.h"
#include "entity/bill/bill_config_entity.h"
#include "media/media_fixture.h"
#include "network/net_fixture.h"
#include "sandbox_bills.h"
#include "sandbox_cos.h"
#include "sandbox_data.h"
#include "util/ui_service.h"

#include <QStringList>
#include <deque>

namespace billtest {

// A JSON value as it is sent: compact, keys in order.
inline QString text(const Json &j) { return QString::fromStdString(kelvo::compactJson(j)); }

// The garment shop as the sandbox holds it: its bill types, default
// warehouse and staff, and the administrator signed in.
inline WhseData warehouse(int id, const QString &name) {
    WhseData whse;
    whse.id = id;
    whse.name = name;
    return whse;
}

inline void setGarmentShop() {
    setFirmDecimals();
    setUser();
    Firm::data.userName = QStringLiteral("王老板");
    Firm::data.firmId = 10001;
    Firm::billConfigList.clear();
    for (const auto &c : sandboxData(QStringLiteral("bill/bill_config.json")).at("data")) {
        const BillConfigData config = BillConfigData::fromJson(c);
        Firm::billConfigList.insert(*config.typeId, config);
    }
    Firm::defaultWarehouse = warehouse(1, QStringLiteral("总仓"));
    OwnerData owner;
    owner.id = 1;
    owner.name = QStringLiteral("王老板");
    Firm::defaultOwner = owner;
    Firm::defaultCustomer.reset();
}

inline void signInAdmin(TestSandbox &sb) { nettest::signIn(sb, QStringLiteral("13800138000")); }

inline SandboxBills &storeOf(TestSandbox &sb) { return SandboxBills::of(sb.server()); }

// A line of a sandbox goods in the bill's warehouse.
inline CartGoods &addGoods(BM &bm, int goodsId, const QString &name, const QString &code, int unitId,
                           const QString &unitName, int specCount = 1, int sizeCount = 0, int colorCount = 0) {
    CartGoods &line = addLine(bm);
    line.id = goodsId;
    line.name = name;
    line.code = code;
    line.unitId = unitId;
    line.unitName = unitName;
    line.specCount = specCount;
    line.sizeCount = sizeCount;
    line.colorCount = colorCount;
    line.whseId = bm.warehouse.id;
    return line;
}

// One spec offered at a price, as a goods of a single spec has it.
inline void offerSpec(CartGoods &line, int specId, const QString &name, double price) {
    BillGoodsDataSpec spec;
    spec.id = specId;
    spec.name = name;
    spec.price = price;
    spec.discount = 1.0;
    spec.unitRate = 1.0;
    line.specList = {spec};
    line.defaultSpecId = specId;
    line.defaultSpecName = name;
}

// 男士纯棉圆领T恤 in colours and sizes: black M and L, white M, and a white L as a gift.
inline CartGoods &addTshirts(BM &bm, double price = 38) {
    CartGoods &line = addGoods(bm, 2051, QStringLiteral("男士纯棉圆领T恤"), QStringLiteral("T2401"), 3,
                               QStringLiteral("件"), 2, 3, 3);
    line.barcode = QStringLiteral("6901234567892");
    line.unitType = 1;
    struct Pick {
        int size, color;
        const char *sizeName, *colorName;
        double qty;
        int state;
    };
    for (const Pick &p : {Pick{21, 11, "M", "黑色", 10, 0}, Pick{22, 11, "L", "黑色", 5, 0},
                          Pick{21, 12, "M", "白色", 4, 0}, Pick{22, 12, "L", "白色", 1, 1}}) {
        GoodsSku &sku = addSku(line, p.qty, price, p.state ? std::optional<double>(0) : std::nullopt, p.state);
        sku.ids = {1, p.size, p.color};
        sku.names = {QStringLiteral("件"), QString::fromUtf8(p.sizeName), QString::fromUtf8(p.colorName)};
    }
    return line;
}

// 男士休闲牛仔裤 in two batches.
inline CartGoods &addJeans(BM &bm, double price = 88) {
    CartGoods &line = addGoods(bm, 2107, QStringLiteral("男士休闲牛仔裤"), QStringLiteral("K2403"), 5,
                               QStringLiteral("条"));
    line.barcode = QStringLiteral("6901234567915");
    line.batchState = true;
    line.expState = true;
    line.expDays = 720;
    offerSpec(line, 35, QStringLiteral("条"), price);
    GoodsSku &sku = addSku(line, 30, price, {}, 0, 35);
    sku.names[SkuKey::spec] = QStringLiteral("条");
    for (const auto &[batchCode, qty, day] : {std::tuple{"B2409", 20.0, "2024-09-01"}, std::tuple{"B2410", 10.0, "2024-10-08"}}) {
        auto batch = std::make_shared<GoodsBatch>(&sku);
        batch->code = QString::fromUtf8(batchCode);
        batch->setQty(qty);
        batch->prodDate = QString::fromUtf8(day);
        sku.batchs.append(batch);
    }
    return line;
}

// 精梳棉船袜 of one spec.
inline CartGoods &addSocks(BM &bm, double qty = 100, double price = 4.2) {
    CartGoods &line = addGoods(bm, 2160, QStringLiteral("精梳棉船袜"), QStringLiteral("W2402"), 7,
                               QStringLiteral("双"));
    line.barcode = QStringLiteral("6901234568011");
    offerSpec(line, 41, QStringLiteral("双"), price);
    GoodsSku &sku = addSku(line, qty, price, {}, 0, 41);
    sku.names[SkuKey::spec] = QStringLiteral("双");
    return line;
}

// The cash account's amount on the bill, selected.
inline void payCash(BM &bm, double money, const QString &code = QStringLiteral("1001")) {
    for (qsizetype i = 0; i < bm.cash.items.size(); ++i)
        if (bm.cash.items[i]->code == code)
            bm.cash.setMoney(int(i), money);
    bm.refreshTotal();
}

inline int requestsTo(TestSandbox &sb, const QString &method, const QString &path) {
    int n = 0;
    for (const auto &r : sb.server().requests())
        n += r.method == method && r.path == path;
    return n;
}

// A line as the bill carries it, without the ids the model gives it.
inline nlohmann::ordered_json withoutIds(nlohmann::ordered_json line) {
    line.erase("auto_id");
    for (auto &sku : line["item_list"])
        sku.erase("auto_id");
    return line;
}

// A picture the user just picked: bytes not yet in the object store.
inline ImgData newPicture(QRgb colour = 0xFF3366CC) {
    ImgData pic;
    pic.source = ImgSource::bytes;
    pic.bytes = mediatest::png(QColor::fromRgba(colour));
    pic.ext = QStringLiteral("png");
    return pic;
}

// The bills' files in the object store.
inline QStringList attachObjects(TestSandbox &sb) {
    QStringList names = sb.cos().names();
    names.removeIf([](const QString &n) { return !n.startsWith(QStringLiteral("attach/")); });
    names.sort();
    return names;
}

} // namespace billtest
