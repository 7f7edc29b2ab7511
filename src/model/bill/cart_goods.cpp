/*
 * Holds the working of one goods line of a bill: its SKUs, their batches, prices, discounts and
 * sums, and the JSON sent or printed from them. A line owns its SKUs and a SKU its batches, each
 * pointing back to its owner with a plain pointer; deleting the last batch can thus take the SKU,
 * and with it the line, off the bill. Price and quantity setters change only the SKU or batch, so
 * refreshTotal has to run afterwards to bring amounts and line sums in step. Methods that wait for
 * the service hold a QPointer, because the line may be deleted meanwhile.
 */
#include "model/bill/cart_goods.h"

#include "model/bill/bill_groups.h"
#include "model/bill/bill_math.h"
#include "model/bill/bill_model.h"
#include "model/bill/select_form_items.h"
#include "network/dio_utils.h"
#include "util/firm.h"
#include "util/pub_function.h"
#include "util/theme.h"
#include "util/toast.h"

#include <QDate>
#include <QPointer>
#include <QStringList>
#include <algorithm>
#include <bit>
#include <limits>

using BillMath::mulRound;

namespace {



// One price, or the lowest and the highest joined by "~".
QString priceRange(const QList<double> &prices) {
    // The starting values are beaten by the first ordinary price, so a single price of 5 ends with
    // both at 5 and is shown alone. The list must not be empty, or the start values themselves
    // would be shown; both callers handle that case before calling.
    double highest = 0;
    double lowest = 99999999999999;
    for (double p : prices) {
        highest = std::max(highest, p);
        lowest = std::min(lowest, p);
    }
    if (highest == lowest)
        return roundToPrice(highest);
    return roundToPrice(lowest) + QLatin1Char('~') + roundToPrice(highest);
}

constexpr int kDims[] = {SkuKey::spec, SkuKey::size, SkuKey::color};

// A SKU's figures in whole units: amounts of 10^-total decimals, the base
// quantity of 10^-qty decimals, shares and differences of 10^-6, the
// discounted amount before its share of 10^-12.
struct GridFigures {
    // With two decimals for amounts, a total of 12.34 is held as 1234. The amount before its share
    // has twelve decimals because it is the product of two numbers with six each.
    std::int64_t total, cartTotal, qty, round, diff, amount;
    // A quantity of 2.5 is 2500000 here. It is filled even when a price is off the grid, since
    // wideFigures multiplies with it.
    std::int64_t micros; // the quantity
};

// What `gridFigures` could not work out in integers.
enum : unsigned { kPriceOff = 1, kCartPriceOff = 2, kOffGrid = 4 };

// The figures of a SKU whose inputs lie on the grid of six decimals (as typed
// amounts do), in integers: the same exact values the decimals give, at a
// fraction of the cost. 0 when all of them are in `f`; else kPriceOff and
// kCartPriceOff for a list or discounted price off the grid (the figures from
// it are missing, the rest are there), or kOffGrid when anything else is off
// the grid or out of range, which goes the decimal way.
[[gnu::always_inline]] inline unsigned gridFigures(const GoodsSku &sku, int dQty, int dTotal, GridFigures &f) {
    // A price of 12.5 and a quantity of 3 become 12500000 and 3000000. Their product
    // 37500000000000 has twelve decimals, so it stands for 37.5, and rounding to two decimals
    // leaves 3750.
    std::int64_t q, p, c, r, d;
    // without stock before (a new bill) the difference is the quantity: read once
    if (!BillMath::toMicros(sku.qty(), q) || !BillMath::toMicros(sku.round, r) ||
        !(sku.diffQty == sku.qty() ? (d = q, true) : BillMath::toMicros(sku.diffQty, d)))
        return kOffGrid;
    f.micros = q;
    unsigned off = 0;
    std::int64_t listed = 0; // price × quantity
    if (BillMath::toMicros(sku.price, p)) {
        // In units of 10^-12 a 64-bit number reaches only about 9.2 million, so a larger amount
        // overflows here and is worked out in decimals instead.
        if (__builtin_mul_overflow(p, q, &listed) || !BillMath::roundScaled(listed, 12, dTotal, f.total))
            return kOffGrid;
    } else {
        off |= kPriceOff;
    }
    if (!(off & kPriceOff) && sku.cartPrice() == sku.price && r == 0) {
        // undiscounted and no share of the rounding-off: the list amounts
        if (listed == std::numeric_limits<std::int64_t>::min())
            return kOffGrid;
        // The discounted price equals the list price and nothing is rounded off, so the product
        // and its rounding serve for both amounts.
        f.amount = listed;
        f.cartTotal = f.total;
    } else if (BillMath::toMicros(sku.cartPrice(), c)) {
        // The share has six decimals and is multiplied by a million to match the twelve of the
        // amount. The amount is kept as it was before the share came off: 3 at a discounted price
        // of 10 with a share of 0.5 gives an amount of 30 and a discounted total of 29.5.
        std::int64_t amount, share, net;
        if (__builtin_mul_overflow(q, c, &amount) || __builtin_mul_overflow(r, std::int64_t(1000000), &share) ||
            __builtin_sub_overflow(amount, share, &net) || amount == std::numeric_limits<std::int64_t>::min() ||
            !BillMath::roundScaled(net, 12, dTotal, f.cartTotal))
            return kOffGrid;
        f.amount = amount;
    } else {
        off |= kCartPriceOff;
    }
    // The line counts in base units: 2 of a unit with rate 12 are 24. At rate 1 the multiplication
    // is skipped, and the quantity is rounded from its six decimals directly.
    if (sku.unitRate == 1) {
        if (!BillMath::roundScaled(q, 6, dQty, f.qty))
            return kOffGrid;
    } else {
        std::int64_t rate, base;
        if (!BillMath::toMicros(sku.unitRate, rate) || __builtin_mul_overflow(q, rate, &base) ||
            !BillMath::roundScaled(base, 12, dQty, f.qty))
            return kOffGrid;
    }
    f.round = r;
    f.diff = d;
    return off;
}

// A list or discounted price off the six-decimal grid (an amount worked out
// in binary, one ulp beside a typed one) stands for its shortest text, of up
// to 17 digits: its figures are worked out from those digits in 128 bits. The
// discounted amounts of such prices are summed in units of 10^-24.
struct WideAmounts {
    BillMath::i128 sum = 0;
    int count = 0;
};
constexpr int kWideExp = -24;

// False for what does not fit, which goes the decimal way.
bool wideFigures(const GoodsSku &sku, unsigned off, int dTotal, GridFigures &f, WideAmounts &wide,
                 BillMath::DigitsMemo *digits) {
    auto shortest = [digits](double v, std::int64_t &mant, int &exp) {
        return digits ? digits->shortest(v, mant, exp) : BillMath::shortestDigits(v, mant, exp);
    };
    using BillMath::i128;
    // The quantity has six decimals, so each product's exponent is the price's less 6. The price
    // 0.30000000000000004 is 30000000000000004 with exponent -17; times a quantity of 1, held as
    // 1000000, the product stands at exponent -23.
    const std::int64_t q = f.micros;
    std::int64_t pm = 0, cm = 0;
    int pe = 0, ce = 0;
    if (off & kPriceOff) {
        if (!shortest(sku.price, pm, pe) ||
            !BillMath::roundWide(i128(pm) * q, pe - 6, dTotal, f.total))
            return false;
    }
    // The discounted price lay on the grid, so gridFigures has already filled in its total and
    // amount and only the list total was missing.
    if (!(off & kCartPriceOff))
        return true;
    const bool undiscounted = (off & kPriceOff) && sku.cartPrice() == sku.price; // an undiscounted line's usual case
    if (undiscounted) {
        cm = pm;
        ce = pe;
    } else if (!shortest(sku.cartPrice(), cm, ce)) {
        return false;
    }
    // amount − share, at the finer of the two exponents
    const i128 amount = i128(cm) * q;
    const int amountExp = ce - 6;
    i128 net = 0, share = 0, scaled = 0;
    int netExp = -6;
    // The share has exponent -6. If the amount is finer, the share is scaled up to it; if it is
    // coarser, as with a price whose digits end in dropped zeros, the amount is scaled to the
    // share. No digit is lost either way.
    if (amountExp <= -6) {
        netExp = amountExp;
        if (!BillMath::scaleWide(f.round, -6 - amountExp, share) || __builtin_sub_overflow(amount, share, &net))
            return false;
    } else if (!BillMath::scaleWide(amount, amountExp + 6, scaled) || __builtin_sub_overflow(scaled, i128(f.round), &net)) {
        return false;
    }
    i128 sum = 0;
    if (undiscounted && f.round == 0 && netExp == pe - 6) {
        f.cartTotal = f.total; // the list amount at the list's exponent: rounded once already
    } else if (!BillMath::roundWide(net, netExp, dTotal, f.cartTotal)) {
        return false;
    }
    // An amount finer than 10^-24 cannot be put in the units of the common sum, so the SKU goes
    // the decimal way.
    if (amountExp < kWideExp ||
        !BillMath::scaleWide(amount, amountExp - kWideExp, scaled) || __builtin_add_overflow(wide.sum, scaled, &sum))
        return false;
    // The running sum is written only after every step that can fail. A SKU given up here has
    // therefore left nothing behind, and the decimal way can add it without counting it twice.
    wide.sum = sum;
    ++wide.count;
    // The amount is already in the wide sum; the caller still adds this field to its own sum, so
    // it has to be 0.
    f.amount = 0;
    return true;
}

// A completed key matches all three ids; a key with other entries matches nothing.
bool sameKey(const GoodsSku &sku, const SkuIds &key) {
    if (key.size() != 3)
        return false;
    // The key's range is tested before it is used as an index into the SKU's three ids.
    for (auto it = key.cbegin(); it != key.cend(); ++it)
        if (it.key() < 0 || it.key() > 2 || sku.ids[it.key()] != it.value())
            return false;
    return true;
}

// A spec without an id matches no id, not even 0.
bool specIs(const BillGoodsDataSpec &spec, int specId) { return spec.id.isSet() && *spec.id == specId; }

// Unset ids in a stock entry count as 0, which is also what expandMap fills in for a missing
// dimension.
bool stockIs(const BillGoodsDataStock &entry, int specId, int colorId, int sizeId) {
    return entry.specId.value_or(0) == specId && entry.colorId.value_or(0) == colorId &&
           entry.sizeId.value_or(0) == sizeId;
}

// What a zero price is called on this kind of bill.
QString priceKind(int typeId) {
    if (BillGroup::isPurchase(typeId))
        return QStringLiteral("进货");
    if (BillGroup::isSale(typeId))
        return QStringLiteral("销售");
    return QStringLiteral("成本");
}

} // namespace

// ---- GoodsBatch

GoodsBatch::GoodsBatch(GoodsSku *owner) : sku(owner), id(--owner->batchAutoId) {}

// The difference follows each change of quantity: 5 counted against a stock of 8 gives -3.
void GoodsBatch::setQty(double value) {
    qty_ = value;
    diffQty = value - stockQty;
}

// A batch bears the SKU's rounding-off in proportion to its quantity: 4 out of 10 with a SKU share
// of 1 gives 0.4. A SKU quantity of 0 gives 0 instead of a division by zero.
double GoodsBatch::round() const { return sku->qty() == 0 ? 0 : sku->round * (qty_ / sku->qty()); }
double GoodsBatch::total() const { return (BillMath::dec(sku->price) * BillMath::dec(qty_)).toDouble(); }
// The batch's part of the rounding-off is not deducted here, whereas the SKU's own cartTotal has
// its share taken off; round() gives that part separately. The result is not rounded to the
// decimals of amounts.
double GoodsBatch::cartTotal() const {
    return (BillMath::dec(sku->cartPrice()) * BillMath::dec(qty_)).toDouble();
}

// Counted from the production date by the goods' expDays. No date, or text that is not in the form
// yyyy-MM-dd, gives an empty string.
QString GoodsBatch::expDate() const {
    if (prodDate.isEmpty())
        return QString();
    const QDate date = QDate::fromString(prodDate, QStringLiteral("yyyy-MM-dd"));
    if (!date.isValid())
        return QString();
    return date.addDays(sku->goods->expDays).toString(QStringLiteral("yyyy-MM-dd"));
}

nlohmann::ordered_json GoodsBatch::toJson() const {
    nlohmann::ordered_json j;
    j["code"] = code.toStdString();
    j["qty"] = qty_;
    j["prod_date"] = prodDate.toStdString();
    j["diff_qty"] = diffQty;
    return j;
}

// ---- GoodsSku

GoodsSku::GoodsSku(CartGoods *owner, std::optional<int> detailId)
    : goods(owner), autoId(detailId ? *detailId : --owner->skuAutoId) {}

// Changes quantity and difference only; total and cartTotal keep their old values until the line's
// refreshTotal.
void GoodsSku::setQty(double value) {
    qty_ = value;
    diffQty = value - stockQty;
}

// The discount is derived from the list price, so price has to be set before this is called: a
// price of 20 and a value of 17 give 0.85. With a list price of 0 there is nothing to compare with
// and the discount is 1.
void GoodsSku::setCartPrice(double value) {
    cartPrice_ = value;
    discount_ = price != 0 ? BillMath::round(value / price, BillDecimals::discount()) : 1;
}

// A SKU whose cartState is not 0 ignores discounts. A missing list price is first taken from the
// discounted one, so that a SKU at 0 and 10 with a rate of 0.9 ends at 10 and 9. The price is
// written directly rather than through setCartPrice, which would derive the rate again from the
// rounded price and could change it.
void GoodsSku::setDiscount(double value) {
    if (cartState != 0)
        return;
    discount_ = value;
    if (price == 0)
        price = cartPrice_;
    cartPrice_ = mulRound(price, value, BillDecimals::price());
}

// A batch is known by code and production date together, so one code with two dates makes two
// batches. A new batch takes its stock from batchStockList, which loadGoodsBatchInfo has to have
// filled for that. The SKU owns the returned batch, and the pointer ends with it.
GoodsBatch *GoodsSku::findAddBatch(const QString &code, const std::optional<QString> &prodDate) {
    const QString date = prodDate.value_or(QString());
    for (const auto &b : batchs)
        if (b->code == code && b->prodDate == date)
            return b.get();
    auto batch = std::make_shared<GoodsBatch>(this);
    batch->code = code;
    batch->prodDate = date;
    for (const auto &stock : goods->batchStockList) {
        if (stock.code == code && stock.prodDate == date) {
            batch->stockQty = stock.qty.raw().value_or(0);
            break;
        }
    }
    batchs.append(batch);
    return batch.get();
}

// Removing the last batch removes the SKU and, if that was the line's last, the line as well. The
// caller must not use the SKU after that. Otherwise the quantity becomes the sum of the batches
// that remain, and the difference follows.
void GoodsSku::delBatch(int batchId) {
    batchs.removeIf([&](const auto &b) { return b->id == batchId; });
    if (batchs.isEmpty()) {
        goods->deleteSku(this);
        return; // this SKU is gone
    }
    setQty(sumBatchQty());
}

double GoodsSku::sumBatchQty() const {
    BillMath::Sum sum;
    for (const auto &b : batchs)
        sum += b->qty();
    return sum.value();
}

nlohmann::ordered_json GoodsSku::toJson() const {
    nlohmann::ordered_json j = nlohmann::ordered_json::object();
    // The keys go in once each, in order: appended without the map's search,
    // in room made first (growing would copy every value).
    auto &o = j.get_ref<nlohmann::ordered_json::object_t &>();
    // The keys below fit into this room; when more are added, raise it with them.
    o.reserve(25);
    o.emplace_back("auto_id", autoId);
    o.emplace_back("spec_id", ids[SkuKey::spec]);
    o.emplace_back("size_id", ids[SkuKey::size]);
    o.emplace_back("color_id", ids[SkuKey::color]);
    o.emplace_back("spec_name", names[SkuKey::spec].toStdString());
    o.emplace_back("size_name", names[SkuKey::size].toStdString());
    o.emplace_back("color_name", names[SkuKey::color].toStdString());
    o.emplace_back("qty", qty_);
    o.emplace_back("price", price);
    o.emplace_back("cart_price", cartPrice_);
    o.emplace_back("round", round);
    o.emplace_back("total", total);
    o.emplace_back("discount", discount_);
    o.emplace_back("cart_total", cartTotal);
    o.emplace_back("unit_rate", unitRate);
    nlohmann::ordered_json list = nlohmann::ordered_json::array();
    // The three lists run in parallel: the nth row of each printed cell belongs to the same batch.
    // A batch without a code or date still adds an empty row, which keeps the rows level.
    QStringList codes, qtys, dates;
    for (const auto &b : batchs) {
        list.push_back(b->toJson());
        codes << b->code;
        qtys << roundToQty(b->qty());
        dates << b->prodDate;
    }
    o.emplace_back("batchs", std::move(list));
    o.emplace_back("batch_code", codes.join(u'\n').toStdString());
    o.emplace_back("batch_qty", qtys.join(u'\n').toStdString());
    o.emplace_back("batch_date", dates.join(u'\n').toStdString());
    nlohmann::ordered_json sns = nlohmann::ordered_json::array();
    for (const auto &sn : snList)
        sns.push_back(sn.toStdString());
    o.emplace_back("sn_list", std::move(sns));
    o.emplace_back("diff_qty", diffQty);
    o.emplace_back("stock_qty", stockQty);
    o.emplace_back("cart_state", cartState);
    return j;
}

// ---- CartGoods

CartGoods::CartGoods(BM *owner, std::optional<int> billAutoId)
    : bm(owner), autoId(billAutoId ? *billAutoId : --owner->lastAutoId) {}

// Only the line's state changes; its SKUs keep their own. From then on findSku and findSkuFromId
// look among the SKUs of the new state, and addSku gives that state to those it creates.
void CartGoods::setCartState(int value) {
    cartState = value;
    Q_EMIT changed();
}

QColor CartGoods::stateColor() const { return ThemeColor::cartLineState(cartState); }
QColor CartGoods::textColor() const { return ThemeColor::cartLineText(cartState); }

namespace {

// A refresh mostly finds the figures as they were: a cache line left unwritten
// need not go back to memory when a large bill pushes it out of the cache. The
// bits are compared, so -0 and 0 stay apart as before.
[[gnu::always_inline]] inline void keepFigure(double &slot, double value) {
    if (std::bit_cast<std::uint64_t>(slot) != std::bit_cast<std::uint64_t>(value))
        slot = value;
}

// A template value of -1 means "use the run-time argument". The result is false only when the
// amounts off the grid do not add up in 128 bits. By then the SKUs have been written but none of
// the line's own figures.
template <int FixedQty, int FixedTotal>
bool lineFigures(CartGoods &line, bool offGrid, int dQty, int dTotal, BillMath::DigitsMemo *digits) {
    if constexpr (FixedQty >= 0)
        dQty = FixedQty;
    if constexpr (FixedTotal >= 0)
        dTotal = FixedTotal;
    // The exponents have to match the units of GridFigures, since add() takes bare integers:
    // quantity and totals at their configured decimals, shares and differences at six, the amount
    // at twelve.
    BillMath::UnitSum sumQty(-dQty), sumRound(-6), sumTotal(-dTotal), sumCartTotal(-dTotal), sumDiff(-6), sumCartAmount(-12);
    WideAmounts wide;
    const QList<std::shared_ptr<GoodsSku>> &skus = line.skuList; // reading it must not detach it
    const qsizetype count = skus.size();
    for (qsizetype i = 0; i < count; ++i) {
        // The SKUs lie all over the heap: ask for the figures of one a few
        // places on while this one is worked out.
        if (i + CartGoods::skusAhead < count)
            __builtin_prefetch(&skus[i + CartGoods::skusAhead]->unitRate);
        GoodsSku *sku = skus[i].get();
        // A unit rate of 0 leaves the SKU without a price. The list price is cleared first, so
        // setCartPrice finds 0 there and sets the discount to 1.
        if (sku->unitRate == 0) {
            sku->price = 0;
            sku->setCartPrice(0);
        }
        GridFigures f;
        const unsigned off = gridFigures(*sku, dQty, dTotal, f);
        // There are three ways, from the quickest to the most general: integers on the grid,
        // 128-bit digits for prices off the grid, and decimals for the rest. With offGrid false
        // the middle way is closed, and such prices go to the decimals below.
        if (off == 0 || (offGrid && off != kOffGrid && wideFigures(*sku, off, dTotal, f, wide, digits))) {
            const double total = BillMath::unitsToDouble(f.total, dTotal);
            keepFigure(sku->total, total);
            // a division saved when nothing was taken off
            keepFigure(sku->cartTotal, f.cartTotal == f.total ? total : BillMath::unitsToDouble(f.cartTotal, dTotal));
            sumQty.add(f.qty);
            sumRound.add(f.round);
            sumTotal.add(f.total);
            sumCartTotal.add(f.cartTotal);
            sumDiff.add(f.diff);
            sumCartAmount.add(f.amount);
            continue;
        }
        // The exact figures go into the sums; the doubles are what the SKU shows.
        const BillMath::Dec q = BillMath::dec(sku->qty());
        const BillMath::Dec skuTotal = (BillMath::dec(sku->price) * q).rounded(dTotal);
        const BillMath::Dec amount = q * BillMath::dec(sku->cartPrice());
        const BillMath::Dec skuCartTotal = (amount - BillMath::dec(sku->round)).rounded(dTotal);
        keepFigure(sku->total, skuTotal.toDouble());
        keepFigure(sku->cartTotal, skuCartTotal.toDouble());
        // Each SKU's base quantity is rounded before it is added, just as gridFigures does it, so
        // the line's quantity does not depend on which way a SKU took.
        sumQty.rest += (sku->unitRate == 1 ? q : q * BillMath::dec(sku->unitRate)).rounded(dQty);
        sumRound.rest += sku->round;
        sumTotal.rest += skuTotal;
        sumCartTotal.rest += skuCartTotal;
        sumDiff.rest += sku->diffQty;
        sumCartAmount.rest += amount;
    }
    double lineCartAmount = 0;
    if (wide.count == 0) {
        lineCartAmount = sumCartAmount.rounded(dTotal);
    } else {
        // The integer sum has units of 10^-12 and the wide one of 10^-24, so the first is
        // multiplied by 10^12 before they are added. It must be a whole number of its units for
        // this; if it is not, or if the result does not fit, the line is worked out again without
        // the wide way.
        std::int64_t units = 0;
        BillMath::i128 all = 0;
        if (!sumCartAmount.whole(units) ||
            __builtin_add_overflow(BillMath::i128(units) * BillMath::detail::kPow10[12], wide.sum, &all) ||
            !BillMath::roundWide(all, kWideExp, dTotal, units))
            return false;
        lineCartAmount = BillMath::unitsToDouble(units, dTotal);
    }
    // Nothing can fail from here on, so the line's figures are replaced together or not at all.
    keepFigure(line.qty, sumQty.toDouble());
    keepFigure(line.round, sumRound.toDouble());
    keepFigure(line.diffQty, sumDiff.toDouble());
    const double lineTotal = sumTotal.toDouble();
    const double lineCartTotal = sumCartTotal.toDouble();
    // This is the effective rate, with the rounding-off included: a total of 200 and a discounted
    // total of 170 give 0.85. It overwrites whatever setGoodsDiscount had put there.
    keepFigure(line.discount, lineTotal != 0 ? BillMath::round(lineCartTotal / lineTotal, BillDecimals::discount()) : 1);
    keepFigure(line.total, sumTotal.rounded(dTotal));
    // This sum is rounded once at the end, while cartTotal adds amounts already rounded per SKU.
    // Three SKUs of 0.004 each, at two decimals, give 0.01 here and 0 there.
    keepFigure(line.cartAmount, lineCartAmount);
    keepFigure(line.cartTotal, sumCartTotal.rounded(dTotal));
    return true;
}

} // namespace

// The second pass works every SKU out again from its prices and quantities, so what the first one
// wrote does no harm. It never uses the wide sum and therefore cannot fail in turn.
void CartGoods::refreshTotal(BillMath::DigitsMemo *digits) {
    if (!refreshFigures(true, digits))
        refreshFigures(false, digits); // the amounts did not add up in 128 bits
}

bool CartGoods::refreshFigures(bool offGrid, BillMath::DigitsMemo *digits) {
    // Negative settings are raised to 0. That also keeps -1 free as the template's mark for
    // decimals that are not fixed.
    const int dQty = std::max(BillDecimals::qty(), 0);
    const int dTotal = std::max(BillDecimals::total(), 0);
    // Amounts in cents, as nearly every firm keeps them, with the quantity
    // decimals known to the compiler: each rounding is then a multiplication.
    if (dTotal == 2) {
        switch (dQty) {
        case 0: return lineFigures<0, 2>(*this, offGrid, dQty, dTotal, digits);
        case 1: return lineFigures<1, 2>(*this, offGrid, dQty, dTotal, digits);
        case 2: return lineFigures<2, 2>(*this, offGrid, dQty, dTotal, digits);
        case 3: return lineFigures<3, 2>(*this, offGrid, dQty, dTotal, digits);
        case 4: return lineFigures<4, 2>(*this, offGrid, dQty, dTotal, digits);
        default: break;
        }
    }
    return lineFigures<-1, -1>(*this, offGrid, dQty, dTotal, digits);
}

// Only the types in costMasked are affected; the other types show their prices whatever the user's
// rights.
bool CartGoods::pricesHidden() const {
    if (!BillGroup::costMasked.contains(bm->typeId))
        return false;
    // While the right is not known the cost stays hidden.
    return !Firm::data.viewCostPrice.isSet() || !*Firm::data.viewCostPrice;
}

// A text for display, not for calculation. It spans all specs the goods offers, whether or not
// they are on the line, while cartPrice spans the SKUs actually taken. Without a spec list it is
// the average, total divided by quantity, and it is empty when the quantity is 0.
QString CartGoods::price() const {
    if (pricesHidden())
        return QStringLiteral("***");
    if (specList.isEmpty())
        return qty != 0 ? roundToPrice(total / qty) : QString();
    QList<double> prices;
    for (const auto &spec : specList)
        prices << spec.price.value_or(0);
    return priceRange(prices);
}

// Without SKUs the average discounted price stands in; it is empty at quantity 0 because there is
// nothing to divide by.
QString CartGoods::cartPrice() const {
    if (pricesHidden())
        return QStringLiteral("***");
    if (skuList.isEmpty())
        return qty != 0 ? roundToPrice(cartTotal / qty) : QString();
    QList<double> prices;
    for (const auto &sku : skuList)
        prices << sku->cartPrice();
    return priceRange(prices);
}

// The price already on the line wins over the one the spec offers, and defPrice is the last
// resort. In state 1 the answer is 0 before anything is looked up.
double CartGoods::getSpecPrice(int specId) const {
    if (cartState == 1)
        return 0;
    for (const auto &sku : skuList)
        if (sku->ids[SkuKey::spec] == specId)
            return BillMath::round(sku->cartPrice(), BillDecimals::price());
    for (const auto &spec : specList)
        if (specIs(spec, specId))
            return BillMath::round(spec.price.value_or(0), BillDecimals::price());
    return defPrice;
}

// Changes the discounted price of all SKUs of the spec that are in state 0, whatever their colour
// and size. At a list price of 20, a value of 18 gives a discount of 0.9; a list price of 0 takes
// the value as well, after setCartPrice has set the discount to 1. The sums are not refreshed
// here.
void CartGoods::updateGoodsCartPrice(int specId, double value) {
    for (const auto &sku : skuList) {
        if (sku->ids[SkuKey::spec] != specId || sku->cartState != 0)
            continue;
        sku->setCartPrice(value);
        if (sku->price == 0)
            sku->price = value;
    }
    bm->promoteTips.clear();
}

// The spec itself changes too, so a SKU added later starts from the new price. SKUs of the spec
// already on the line lose their discount.
void CartGoods::updateGoodsSpecPrice(int specId, double value) {
    for (auto &spec : specList)
        if (specIs(spec, specId))
            spec.price = value;
    for (const auto &sku : skuList) {
        if (sku->ids[SkuKey::spec] != specId || sku->cartState != 0)
            continue;
        sku->price = value;
        sku->setCartPrice(value); // list price = discounted price: discount 1
    }
}

// The text is in tenths, and an empty one means no discount. SKUs whose state is not 0 keep their
// price, since setDiscount ignores them.
void CartGoods::setGoodsDiscount(const QString &text) {
    // Tenths as typed, divided exactly: "8.5" is 0.85, not a binary neighbour.
    discount = text.isEmpty() ? 1 : (BillMath::dec(strToDouble(text)) * BillMath::dec(0.1)).toDouble();
    for (const auto &sku : skuList)
        sku->setDiscount(discount);
    bm->promoteTips.clear();
}

// The first entry for a spec wins, and a spec without an entry keeps its price and discount. In a
// matching entry an unset price counts as 0 and an unset discount as 1. An empty list, as after a
// failed request, changes nothing.
void CartGoods::applyTrackToSpecs(const QList<PriceTrackData> &track) {
    for (auto &spec : specList) {
        for (const auto &entry : track) {
            if (!entry.specId || !specIs(spec, *entry.specId))
                continue;
            spec.price = BillMath::round(entry.price.value_or(0), BillDecimals::price());
            spec.discount = BillMath::round(entry.discount.value_or(1), BillDecimals::discount());
            break;
        }
    }
}

// Switches the whole line to another price level: both the specs and the SKUs already on it,
// whereas loadGoodsTrackPrice touches only the specs. SKUs not in state 0 keep their price.
QCoro::Task<> CartGoods::setsPriceType(std::optional<int> newLevelId) {
    QPointer<CartGoods> self(this);
    levelId = newLevelId;
    const QList<PriceTrackData> track = co_await getTrackPrice(newLevelId);
    if (!self)
        co_return;
    applyTrackToSpecs(track);
    for (const auto &sku : skuList) {
        if (sku->cartState != 0)
            continue;
        for (const auto &entry : track) {
            if (entry.specId != sku->ids[SkuKey::spec])
                continue;
            // The list price has to be in place first, as setDiscount works out the discounted
            // price from it: 20 with a rate of 0.9 gives 18.
            sku->price = BillMath::round(entry.price.value_or(0), BillDecimals::price());
            sku->setDiscount(BillMath::round(entry.discount.value_or(1), BillDecimals::discount()));
            break;
        }
    }
}

// The line's own level comes first, then the partner's, then the firm's default, and only on the
// trade types. SKUs already on the line keep their prices.
QCoro::Task<> CartGoods::loadGoodsTrackPrice() {
    QPointer<CartGoods> self(this);
    std::optional<int> level;
    if (BillGroup::trade.contains(bm->typeId)) {
        std::optional<int> wanted = levelId ? levelId : bm->tp.levelId;
        if (!wanted && Firm::config)
            wanted = *Firm::config->defaultPriceLevelId;
        // A level the firm does not have is not asked for.
        for (const auto &l : Firm::priceLevelList)
            if (wanted && l.id.isSet() && *l.id == *wanted)
                level = *l.id;
    }
    const QList<PriceTrackData> track = co_await getTrackPrice(level);
    if (self)
        applyTrackToSpecs(track);
}

// Also stores the level on the line, so asking without a level clears the one it had. The line is
// not touched after the wait; callers check for themselves that it still exists. A failed request
// gives an empty list.
QCoro::Task<QList<PriceTrackData>> CartGoods::getTrackPrice(std::optional<int> tpLevelId) {
    levelId = tpLevelId;
    FetchArgs args{.url = QStringLiteral("base/price/track"),
                   .getParam = QueryParams{{QStringLiteral("bill_type_id"), bm->typeId},
                                           {QStringLiteral("goods_id"), id},
                                           {QStringLiteral("tp_id"), bm->tp.id.value_or(0)},
                                           {QStringLiteral("tp_level_id"), tpLevelId},
                                           {QStringLiteral("whse_id"), bm->warehouse.id}}};
    const auto reply = co_await DioUtils::instance().fetch<PriceTrackEntity>(std::move(args));
    co_return reply.payload().value_or(QList<PriceTrackData>());
}

nlohmann::ordered_json CartGoods::toJson() const { return lineJson(true); }

// Without the items this is the head that buildRowData puts in front of every printed row; with
// them it is the goods entry of the saved bill.
nlohmann::ordered_json CartGoods::lineJson(bool withItems) const {
    auto opt = [](const std::optional<int> &v) { return v ? nlohmann::ordered_json(*v) : nlohmann::ordered_json(); };
    nlohmann::ordered_json j = nlohmann::ordered_json::object();
    // As a SKU's: appended in order into room made first.
    auto &o = j.get_ref<nlohmann::ordered_json::object_t &>();
    o.reserve(36);
    o.emplace_back("auto_id", autoId);
    o.emplace_back("id", id);
    o.emplace_back("name", name.toStdString());
    o.emplace_back("code", code.toStdString());
    o.emplace_back("barcode", barcode.toStdString());
    o.emplace_back("unit_type", unitType);
    o.emplace_back("unit_id", opt(unitId));
    o.emplace_back("unit_name", unitName.toStdString());
    o.emplace_back("spec_count", specCount);
    o.emplace_back("size_count", sizeCount);
    o.emplace_back("color_count", colorCount);
    o.emplace_back("qty", qty);
    o.emplace_back("diff_qty", diffQty);
    // These two are display texts: a single price, two joined by "~", or "***" where costs are
    // hidden. The prices as numbers are in the SKUs of item_list.
    o.emplace_back("price", price().toStdString());
    o.emplace_back("cart_price", cartPrice().toStdString());
    o.emplace_back("round", round);
    o.emplace_back("total", total);
    o.emplace_back("discount", discount);
    o.emplace_back("cart_total", cartTotal);
    o.emplace_back("comment", comment.toStdString());
    o.emplace_back("whse_id", opt(whseId));
    o.emplace_back("whse_ex_id", opt(whseExId));
    if (withItems) {
        nlohmann::ordered_json items = nlohmann::ordered_json::array();
        for (const auto &sku : skuList)
            items.push_back(sku->toJson());
        o.emplace_back("item_list", std::move(items));
    }
    o.emplace_back("batch_state", batchState);
    o.emplace_back("exp_state", expState);
    o.emplace_back("exp_days", expDays);
    o.emplace_back("sn_state", snState);
    o.emplace_back("expand", expand);
    o.emplace_back("level_id", opt(levelId));
    o.emplace_back("promote_limit_id", opt(promoteLimitId));
    o.emplace_back("promote_special_id", opt(promoteSpecialId));
    o.emplace_back("promote_reach_id", opt(promoteReachId));
    o.emplace_back("cart_state", cartState);
    return j;
}

// ---- CartGoods: SKUs and batches

SkuIds &CartGoods::expandMap(SkuIds &map) {
    // Missing dimensions become 0, so a key of only a spec can be compared with a SKU's three ids.
    // The caller's map itself is changed.
    for (int k : kDims)
        if (!map.contains(k))
            map.insert(k, 0);
    return map;
}

SkuNames &CartGoods::expandMap(SkuNames &map) {
    for (int k : kDims)
        if (!map.contains(k))
            map.insert(k, QString());
    return map;
}

// Looks only among SKUs in the line's current state, so a gift and a sold SKU of the same ids are
// kept apart. The key comes back completed; the const overload works on a copy and leaves the
// caller's as it was.
GoodsSku *CartGoods::findSku(SkuIds &key) const {
    expandMap(key);
    for (const auto &sku : skuList)
        if (sku->cartState == cartState && sameKey(*sku, key))
            return sku.get();
    return nullptr;
}

GoodsSku *CartGoods::findSku(const SkuIds &key) const {
    SkuIds copy = key;
    return findSku(copy);
}

// The names matter only when a SKU is added; one that is found keeps its own.
GoodsSku *CartGoods::findAddSku(SkuIds &key, const SkuNames &names) {
    if (GoodsSku *found = findSku(key))
        return found;
    return addSku(key, names);
}

GoodsSku *CartGoods::findAddSku(const SkuIds &key, const SkuNames &names) {
    SkuIds copy = key;
    return findAddSku(copy, names);
}

// Adds without looking for an equal SKU first; findAddSku is the way to avoid a second one. The
// line owns the result.
GoodsSku *CartGoods::addSku(const SkuIds &key, const SkuNames &names) {
    auto added = std::make_shared<GoodsSku>(this);
    GoodsSku &sku = *added;
    for (int k : kDims) {
        sku.ids[k] = key.value(k, 0);
        sku.names[k] = names.value(k);
    }
    skuList.append(added);
    const int specId = sku.ids[SkuKey::spec];
    const auto spec = std::find_if(specList.cbegin(), specList.cend(), [&](const auto &s) { return specIs(s, specId); });
    if (spec == specList.cend()) {
        Toast::show(QStringLiteral("规格查找失败！"));
        return &sku;
    }
    // The list price is set before setCartPrice is called, which derives the discount from it.
    const double price = BillMath::round(spec->price.value_or(0), BillDecimals::price());
    const double rate = spec->unitRate.value_or(1);
    sku.price = price;
    if (cartState != 0 || rate == 0) {
        sku.setCartPrice(0);
    } else {
        sku.setCartPrice(price);
        // A price of 0 is let through with a mere hint, and not even that for new goods.
        if (price == 0 && !newGoods)
            Toast::show(QStringLiteral("提示：") + name + QStringLiteral("每") + spec->name + QStringLiteral("的") +
                            priceKind(bm->typeId) + QStringLiteral("单价为0"),
                        {.position = ToastPosition::bottom()});
    }
    // The state has to be set before the discount: setDiscount leaves SKUs in a state other than 0
    // alone, and otherwise it would give a gift the list price back. In state 0, a price of 20
    // with a spec discount of 0.9 becomes 18 here.
    sku.cartState = cartState;
    sku.setDiscount(spec->discount.value_or(1)); // a gift keeps its price 0
    sku.unitRate = rate;
    // The stock is written directly, so the difference takes it into account only at the next
    // setQty.
    sku.stockQty = getStockQty(sku.ids[SkuKey::color], sku.ids[SkuKey::size], specId);
    return &sku;
}

// An unset colour or size matches any, and the first SKU in list order is returned. Only SKUs in
// the line's state are considered.
GoodsSku *CartGoods::findSkuFromId(int specId, SkuIdArgs args) const {
    for (const auto &sku : skuList) {
        if (sku->ids[SkuKey::spec] != specId || sku->cartState != cartState)
            continue;
        if (args.colorId && sku->ids[SkuKey::color] != *args.colorId)
            continue;
        if (args.sizeId && sku->ids[SkuKey::size] != *args.sizeId)
            continue;
        return sku.get();
    }
    return nullptr;
}

// Goes by the SKU's own id and, unlike the look-ups by key, ignores the line's state.
GoodsSku *CartGoods::findSkuFromAutoId(int skuAutoId) const {
    for (const auto &sku : skuList)
        if (sku->autoId == skuAutoId)
            return sku.get();
    return nullptr;
}

// Unlike removeSku, this also takes the line off the bill when no SKU is left. `keep` holds the
// SKU until the call ends; afterwards neither the SKU nor the line may be used without checking.
void CartGoods::deleteSku(GoodsSku *sku) {
    if (!sku)
        return;
    std::shared_ptr<GoodsSku> keep; // the caller may be this very SKU
    for (const auto &s : skuList)
        if (s.get() == sku)
            keep = s;
    sku->batchs.clear();
    sku->snList.clear();
    removeSku(sku);
    if (skuList.isEmpty())
        bm->deleteCartGoods(this); // this line may be gone now
}

void CartGoods::deleteSkuMap(SkuIds &key) {
    if (GoodsSku *sku = findSku(key))
        deleteSku(sku);
}

void CartGoods::deleteSkuMap(const SkuIds &key) {
    SkuIds copy = key;
    deleteSkuMap(copy);
}

// The line stays on the bill even if this was its last SKU.
void CartGoods::removeSku(GoodsSku *sku) {
    skuList.removeIf([&](const auto &s) { return s.get() == sku; });
}

// The order is spec, colour, size. The sort is stable, so SKUs with the same ids, such as a sold
// one and a gift, keep their order.
void CartGoods::sortSkuList() {
    std::stable_sort(skuList.begin(), skuList.end(), [](const auto &a, const auto &b) {
        const auto order = [](const GoodsSku &s) {
            return std::tuple(s.ids[SkuKey::spec], s.ids[SkuKey::color], s.ids[SkuKey::size]);
        };
        return order(*a) < order(*b);
    });
}

// Returns the first matching entry, or 0 when there is none. The arguments run colour, size, spec,
// unlike stockIs; as all are plain integers, the compiler does not notice a mix-up.
double CartGoods::getStockQty(int colorId, int sizeId, int specId) const {
    for (const auto &entry : stockList)
        if (stockIs(entry, specId, colorId, sizeId))
            return entry.qty;
    return 0;
}

// Adds up every entry of the key, where getStockQty stops at the first: entries of 3 and 4 give 7.
double CartGoods::getGoodsSkuStock(SkuIds &key) const {
    expandMap(key);
    BillMath::Sum sum;
    for (const auto &entry : stockList)
        if (stockIs(entry, key[SkuKey::spec], key[SkuKey::color], key[SkuKey::size]))
            sum += entry.qty;
    return sum.value();
}

double CartGoods::getGoodsSkuStock(const SkuIds &key) const {
    SkuIds copy = key;
    return getGoodsSkuStock(copy);
}

// The names come from the firm's configuration and are empty as long as that is not loaded.
QString CartGoods::getSkuTypeName(int dimension) {
    if (!Firm::config)
        return QString();
    switch (dimension) {
    case SkuKey::spec: return *Firm::config->specTypeName;
    case SkuKey::size: return *Firm::config->sizeTypeName;
    case SkuKey::color: return *Firm::config->colorTypeName;
    default: return QString();
    }
}

bool CartGoods::isSingleSku() const {
    return specCount == 1 && colorCount == 0 && sizeCount == 0 && !batchState && !expState && !snState;
}

// A caller that builds several rows of one line can make the head once and pass it in; it is
// copied into each row. Otherwise it is worked out anew every time.
nlohmann::ordered_json CartGoods::buildRowData(const GoodsSku &sku, SkuRowArgs args) const {
    // A row is one SKU: the line's other SKUs stay out of it.
    nlohmann::ordered_json row = args.head ? *args.head : lineJson(false);
    row["spec_id"] = sku.ids[SkuKey::spec];
    row["size_id"] = sku.ids[SkuKey::size];
    row["color_id"] = sku.ids[SkuKey::color];
    row["spec_name"] = sku.names[SkuKey::spec].toStdString();
    row["size_name"] = sku.names[SkuKey::size].toStdString();
    row["color_name"] = sku.names[SkuKey::color].toStdString();
    row["stock_qty"] = sku.stockQty;
    // For a batch, quantity, share, totals and difference are the batch's own, while prices,
    // discount and unit rate come from the SKU it belongs to. Both branches write the same sku_
    // keys; the batch keys exist only in this one.
    if (const GoodsBatch *batch = args.batch) {
        row["sku_qty"] = batch->qty();
        row["sku_price"] = sku.price;
        row["sku_cart_price"] = sku.cartPrice();
        row["sku_round"] = batch->round();
        row["sku_total"] = batch->total();
        row["sku_discount"] = sku.discount();
        row["sku_cart_total"] = batch->cartTotal();
        row["sku_unit_rate"] = sku.unitRate;
        row["sku_diff_qty"] = batch->diffQty;
        row["batch_code"] = batch->code.toStdString();
        row["prod_date"] = batch->prodDate.toStdString();
        row["exp_date"] = batch->expDate().toStdString();
        row["batch_id"] = batch->id;
    } else {
        row["sku_qty"] = sku.qty();
        row["sku_price"] = sku.price;
        row["sku_cart_price"] = sku.cartPrice();
        row["sku_round"] = sku.round;
        row["sku_total"] = sku.total;
        row["sku_discount"] = sku.discount();
        row["sku_cart_total"] = sku.cartTotal;
        row["sku_unit_rate"] = sku.unitRate;
        row["sku_diff_qty"] = sku.diffQty;
    }
    row["sku_sn_list"] = sku.snList.join(u',').toStdString();
    row["sku_cart_state"] = sku.cartState;
    row["sku_auto_id"] = sku.autoId;
    row["new_goods"] = newGoods;
    return row;
}

// Applies one entered quantity and price to the line. A quantity of 0 removes the SKU, or does
// nothing if there is none; any other quantity updates it or adds it. The entered price replaces
// the one addSku took from the spec, and the discount is derived anew. The line stays even when
// its last SKU goes, and the sums are left to the caller.
void CartGoods::postBillGoodsItem(const BillGoodsItem &item) {
    SkuIds key = item.ids;
    GoodsSku *sku = findSku(key);
    if (!sku) {
        if (item.qty == 0)
            return;
        sku = addSku(key, item.names);
        sku->setQty(item.qty);
        sku->setCartPrice(item.price);
    } else {
        sku->setCartPrice(item.price);
        if (item.qty == 0) {
            removeSku(sku); // gone with its batches: nothing left to take a batch
            return;
        }
        if (item.qty != sku->qty())
            sku->setQty(item.qty);
    }
    // With a code or a date given, the batch of that pair gets the same quantity as the SKU.
    if (!item.batchCode.isEmpty() || !item.prodDate.isEmpty())
        sku->findAddBatch(item.batchCode, item.prodDate)->setQty(item.qty);
}

// A request that succeeds without data empties the held list, while a failed one leaves it and
// returns what was there. If the line is gone, the reply is passed on without touching it.
QCoro::Task<QList<StockGoodsBatchData>> CartGoods::loadGoodsBatchInfo(std::optional<int> whseId) {
    QPointer<CartGoods> self(this);
    FetchArgs args{.url = QStringLiteral("report/stock/goods_batch"),
                   .getParam = QueryParams{{QStringLiteral("goods_id"), id}, {QStringLiteral("whse_id"), whseId}}};
    const auto reply = co_await DioUtils::instance().fetch<StockGoodsBatchEntity>(std::move(args));
    std::optional<QList<StockGoodsBatchData>> got;
    if (reply.ok())
        got = reply.payload().value_or(QList<StockGoodsBatchData>());
    if (!self) {
        QList<StockGoodsBatchData> orphan = got.value_or(QList<StockGoodsBatchData>());
        co_return orphan;
    }
    if (got)
        batchStockList = std::move(*got);
    QList<StockGoodsBatchData> held = batchStockList; // g++ 12 would move the member out
    co_return held;
}

void CartGoods::takeGoodsLists(const BillGoodsData &goods) {
    // The previous list is replaced as a whole, including prices changed through
    // updateGoodsSpecPrice or taken from a price level. selectSku therefore loads the level's
    // prices again afterwards.
    specList = goods.spec;
    if (specList.isEmpty()) {
        // A goods sold in one unit offers its default spec at the goods' price.
        BillGoodsDataSpec spec;
        if (goods.defaultSpecId)
            spec.id = *goods.defaultSpecId;
        spec.name = goods.defaultSpecName;
        spec.price = goods.price;
        spec.discount = goods.discount;
        spec.unitRate = 1.0;
        specList.append(spec);
    }
    stockList = goods.stock;
    // Goods without stock entries get one for the default spec with colour and size 0, so that
    // getStockQty finds the goods' stock for a plain SKU.
    if (stockList.isEmpty()) {
        BillGoodsDataStock entry;
        entry.specId = goods.defaultSpecId;
        entry.sizeId = 0;
        entry.colorId = 0;
        entry.qty = goods.stockQty;
        stockList.append(entry);
    }
    colorList = goods.color;
    sizeList = goods.size;
}

// Runs the whole choice of SKUs for a line: partner check, fresh goods lists, level prices, the
// sheet, then tidying up. The lists must be in place before the prices, which are written into
// them, and both before the sheet shows them.
QCoro::Task<> CartGoods::selectSku() {
    if (BillGroup::isSale(bm->typeId) && !bm->tp.id) {
        Toast::show(QStringLiteral("请先选择客户！"), {.duration = 2000});
        co_return;
    }
    if (BillGroup::isPurchase(bm->typeId) && !bm->tp.id) {
        Toast::show(QStringLiteral("请先选择供应商！"), {.duration = 2000});
        co_return;
    }
    QPointer<CartGoods> self(this);
    // Line and bill are watched separately, as either can go during a wait, and the bill is still
    // needed at the end when the line may have been deleted.
    QPointer<BM> bill(bm);
    auto fetch = bm->loadGoodsInfo(id);
    const std::optional<BillGoodsData> goods = co_await fetch;
    if (!self || !bill)
        co_return;
    // If the goods could not be loaded, the line goes on with the lists it already had.
    if (goods)
        takeGoodsLists(*goods);
    expand = false;
    auto track = loadGoodsTrackPrice();
    co_await track;
    if (!self || !bill)
        co_return;
    // The sheet is an optional hook; without one the method goes straight on to tidying up.
    if (showCartSheet) {
        auto sheet = showCartSheet(*this);
        co_await sheet;
        if (!self || !bill)
            co_return;
    }
    // After batches were edited, those with quantity 0 go first and then the SKUs left with
    // neither a batch nor a quantity. A SKU without batches that has a quantity of its own stays.
    if (batchEdited) {
        for (const auto &sku : skuList)
            sku->batchs.removeIf([](const auto &b) { return b->qty() == 0; });
        skuList.removeIf([](const auto &sku) { return sku->batchs.isEmpty() && sku->qty() == 0; });
    }
    // A line left without SKUs leaves the bill. This goes through `bill`, which lives in the
    // coroutine's frame, because the line's own members may be gone once it is deleted; the
    // refresh below relies on the same.
    if (skuList.isEmpty())
        bill->deleteCartGoodsFromAutoId(autoId); // this line may be gone now
    bill->refreshTotal();
}
