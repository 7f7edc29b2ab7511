#pragma once

#include "model/bill/bill_groups.h"
#include "support/test_sandbox.h"
#include "model/bill/bill_math.h"
#include "model/bill/bill_model.h"
#include "model/bill/cart_goods.h"
#include "util/firm.h"
#include "util/num_util.h"

#include "sandbox_partners.h"

#include <memory>

namespace billtest {

// A figure as the bill shows it: the exact decimal text of a double.
inline QString txt(double v) { return Decimal::fromDouble(v).toString(); }

// One query value of the last request the sandbox took.
inline QString sent(TestSandbox &sb, const char *key) { return sb.server().requests().last().queryValue(key); }

// The garment shop's settings as the bill arithmetic reads them: two places for
// everything unless a case says otherwise.
inline void setFirmDecimals(int qty = 2, int price = 2, int total = 2, int discount = 2, bool endZero = false) {
    FirmDataConfig c;
    c.batchGoodsFlow = 0;
    c.birthdayAhead = 3;
    c.colorTypeName = QStringLiteral("颜色");
    c.decimalDiscount = discount;
    c.decimalEndZero = endZero;
    c.decimalPrice = price;
    c.decimalQty = qty;
    c.decimalTotal = total;
    c.defaultClassId = 1;
    c.defaultOwnerId = 1;
    c.defaultPriceLevelId = 2;
    c.defaultSplId = 301;
    c.defaultUnitId = 1;
    c.defaultWhseId = 1;
    c.firmId = 1001;
    c.openSendFlow = false;
    c.permitMinusStock = 1;
    c.sizeTypeName = QStringLiteral("尺码");
    c.specTypeName = QStringLiteral("规格");
    c.openBatch = false;
    c.openSn = false;
    c.zeroPriceTips = 0;
    Firm::config = c;
}

inline void setUser(bool viewCostPrice = true) {
    Firm::data = FirmData();
    Firm::data.userName = QStringLiteral("林店长");
    Firm::data.shopId = 1;
    Firm::data.shopName = QStringLiteral("四季青总店");
    Firm::data.viewCostPrice = viewCostPrice;
}

// A SKU on a line: quantity, list price and discounted price (the list price
// when none is given), of spec `specId`.
inline GoodsSku &addSku(CartGoods &line, double qty, double price, std::optional<double> cartPrice = {},
                        int cartState = 0, int specId = 1, double unitRate = 1) {
    auto sku = std::make_shared<GoodsSku>(&line);
    sku->ids[SkuKey::spec] = specId;
    sku->unitRate = unitRate;
    sku->cartState = cartState;
    sku->price = price;
    sku->setCartPrice(cartPrice.value_or(price));
    sku->setQty(qty);
    line.skuList.append(sku);
    return *sku;
}

inline CartGoods &addLine(BM &bm, bool expand = false) {
    auto line = std::make_shared<CartGoods>(&bm);
    line->id = 2051;
    line->name = QStringLiteral("男士纯棉圆领T恤");
    line->expand = expand;
    bm.cartGoodsList.append(line);
    return *line;
}

} // namespace billtest

// A partner's debt as the sandbox's world holds it now (the demo firm's year of business decides it).
inline double storedDebt(TestSandbox &sb, int tpId) {
    const auto *p = SandboxPartners::of(sb.server()).partner(tpId);
    return p ? p->value("debt", 0.0) : 0.0;
}
