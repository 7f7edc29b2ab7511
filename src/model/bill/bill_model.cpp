#include "model/bill/bill_model.h"
#include "clock/clock.h"

#include "model/bill/bill_groups.h"
#include "model/bill/bill_math.h"
#include "model/cust_address_model.h"
#include "model/tp_model.h"
#include "network/dio_utils.h"
#include "util/ui_service.h"
#include "util/firm.h"
#include "util/pub_function.h"
#include "util/state_notify.h"
#include "util/toast.h"

#include <QPointer>

namespace {

TpData emptyTp() {
    TpData tp;
    tp.debt = 0.0;
    tp.name = QString();
    return tp;
}

// Id and name only: the model keeps its own records, never the firm's.
template <class T>
T idAndName(const T &from) {
    T to;
    to.id = from.id;
    to.name = from.name;
    return to;
}

} // namespace

BM::BM() : tp(emptyTp()) {
    makerName = Firm::data.userName;
    createTime = Clock::now().toString(QStringLiteral("yyyy-MM-dd HH:mm"));
    if (Firm::data.shopId.isSet())
        shopId = *Firm::data.shopId;
    if (Firm::data.shopName.isSet())
        shopName = *Firm::data.shopName;
    date = Clock::now();
}

BM::~BM() = default;

BM &BM::inst() {
    static BM *bill = new BM(); // never replaced, never destroyed before the lines that point to it
    return *bill;
}

void BM::setWarehouseEx(const WhseData &value) {
    warehouseEx_ = value;
    for (const auto &line : cartGoodsList)
        line->whseExId = value.id;
}

void BM::setBillDebt(double value) {
    const double v = BillGroup::debtNegative.contains(typeId) ? -value : value;
    billDebt_ = v == 0 ? 0.0 : v; // no "-0" on screen
}

QCoro::Task<> BM::newBillData(int type, std::optional<int> tpId) {
    QPointer<BM> self(this);
    saved = false;
    rolledBack = false;
    deleted = false;
    editable = true;
    typeId = type;
    date = Clock::now();
    if (BillGroup::trade.contains(type)) {
        const auto it = Firm::billConfigList.constFind(type);
        const QString shortName = it != Firm::billConfigList.constEnd() ? it->shortName.value_or(QString()) : QString();
        cartStateNames = {shortName, QStringLiteral("赠送")};
    }
    if (BillGroup::cashLines.contains(type) && cash.items.isEmpty()) {
        co_await cash.loadSubjectList(QStringLiteral("10"));
        if (!self)
            co_return;
    }
    if (BillGroup::isExpense(type) && expenses.items.isEmpty()) {
        co_await expenses.loadSubjectList(type == 16 ? QStringLiteral("6003") : QStringLiteral("6403"));
        if (!self)
            co_return;
    }
    if (BillGroup::isGoods(type)) {
        warehouse = Firm::defaultWarehouse ? idAndName(*Firm::defaultWarehouse) : WhseData();
        setWarehouseEx(WhseData());
    }
    if (type == 11)
        setWarehouseEx(idAndName(warehouse));

    std::optional<int> partnerId = tpId;
    if (!partnerId && BillGroup::isPurchase(type) && Firm::config && *Firm::config->defaultSplId > 0)
        partnerId = *Firm::config->defaultSplId;
    if (!partnerId && BillGroup::isSale(type) && Firm::defaultCustomer)
        partnerId = Firm::defaultCustomer->id;
    if (partnerId) {
        const std::optional<TpData> found = co_await TpModel::loadTp(*partnerId);
        if (!self)
            co_return;
        // A partner the service does not return leaves the one there was.
        if (found) {
            tp = *found;
            co_await refreshTpAccount();
            if (!self)
                co_return;
            if (!tpId && BillGroup::isSale(type)) {
                co_await refreshCustAddress(custAddress.id);
                if (!self)
                    co_return;
            }
        }
    } else {
        tp = emptyTp();
    }
    owner = Firm::defaultOwner ? idAndName(*Firm::defaultOwner) : OwnerData();
    clearData();
}

void BM::clearData() {
    attachList.clear();
    comment.clear();
    summary.clear();
    discountTips.clear();
    discount = 1;
    round = 0;
    qty = 0;
    total = 0;
    discountTotal = 0;
    cartTotal = 0;
    finalTotal = 0;
    setBillDebt(0);
    for (const auto &item : cash.items) {
        item->money = 0.0;
        item->isSelect = false;
    }
    for (const auto &item : expenses.items)
        item->money = 0.0;
    // The sums follow the amounts, or a new bill would start with the old ones.
    cash.refreshMoney();
    expenses.refreshMoney();
    cartGoodsList.clear();
    rebuyRowLines.clear();
    id = 0;
    status = 0;
    source = 0;
    settle = 0;
    accountTime.clear();
    createTime.clear();
    code.clear();
    promoteTips.clear();
    originAttachList.clear();
    writeOffList.clear();
    refreshTotal();
    originJson = toJson(); // after the sums are current, so a new bill counts as unchanged
}

void BM::clearCache() {
    clearData();
    goodsInfoList.clear();
    cartGoodsList.clear();
    custAddressList.clear();
    cash.items.clear();
    expenses.items.clear();
    originJson = nlohmann::ordered_json::object();
    originAttachList.clear();
    writeOffBillList.clear();
    lastAutoId = 0;
    tp = emptyTp();
    custAddress = CustomerAddressData();
    tpAccount.reset();
    saved = false;
    rolledBack = false;
}

QString BM::getActionName(int forStatus) const {
    const auto it = Firm::billConfigList.constFind(typeId);
    return it == Firm::billConfigList.constEnd() ? QString() : it->statusCaption(forStatus);
}

QCoro::Task<bool> BM::rollbackBill(int billId) {
    QPointer<BM> self(this);
    UiService::showLoading(QStringLiteral("正在回溯单据数据，请稍后..."));
    nlohmann::ordered_json body;
    body["id"] = billId;
    FetchArgs args{.method = Method::POST,
                   .url = QStringLiteral("bill/rollback"),
                   .postParam = std::move(body),
                   .limitTimeOut = false,
                   .toastFailure = false};
    const auto reply = co_await DioUtils::instance().fetch<>(std::move(args));
    UiService::closeLoading();
    if (!reply.ok()) {
        const QString failure = reply.failure ? reply.failure->msg.value_or(QString()) : QString();
        co_await UiService::showTips(QString(), QStringLiteral("单据回溯失败！\n") + failure);
        co_return false;
    }
    Toast::show(QStringLiteral("单据改为草稿成功"));
    StateNotify::inst().publish(kRefreshHomeBlock);
    if (!self)
        co_return true;
    status = 0;
    settle = 0;
    editable = true;
    rolledBack = true;
    // The bill that went back, also when this model already shows another id.
    effectBill = EffectBillData{.id = billId,
                                .typeId = typeId,
                                .code = code,
                                .status = 0,
                                .settle = 0,
                                .comment = comment,
                                .summary = summary,
                                .makerName = makerName,
                                .qty = qty,
                                .finalTotal = finalTotal};
    co_return true;
}

void BM::refreshTotal() {
    qty = 0;
    total = 0;
    cartAmount = 0;
    cartTotal = 0;
    round = 0;
    discountTotal = 0;
    const int dTotal = BillDecimals::total();
    if (!BillGroup::isGoods(typeId)) {
        double sum = 0;
        if (BillGroup::isMoney(typeId))
            sum = cash.sum;
        else if (BillGroup::isExpense(typeId))
            sum = expenses.sum;
        else
            return;
        total = cartTotal = finalTotal = sum;
        // A payment or receipt lowers what the partner owes by its cash lines, so
        // that a receipt above the partner's debt can be asked about on saving.
        if (BillGroup::isMoney(typeId))
            setBillDebt(BillMath::round(-cash.sum, dTotal));
        return;
    }
    BillMath::UnitSum sumQty(-6), sumTotal(-6), sumRound(-6), sumAmount(-6), sumCartTotal(-6);
    const QList<std::shared_ptr<CartGoods>> &lines = cartGoodsList; // reading it must not detach it
    const qsizetype count = lines.size();
    BillMath::DigitsMemo digits;
    for (qsizetype i = 0; i < count; ++i) {
        // Each line's SKUs are reached through two blocks of their own (the line,
        // its list): the memory is asked for them a few lines ahead, a step a
        // line, each step a line's work (some 500 ns) before the next needs it.
        if (i + 4 < count) {
            // the line's figures, its list and `expand`
            const CartGoods *later = lines[i + 4].get();
            __builtin_prefetch(&later->qty);
            __builtin_prefetch(&later->cartTotal);
            __builtin_prefetch(&later->expand);
        }
        if (i + 3 < count) {
            const QList<std::shared_ptr<GoodsSku>> &later = lines[i + 3]->skuList;
            if (const qsizetype n = std::min<qsizetype>(later.size(), CartGoods::skusFirst); n > 0) {
                // every cache line the first entries touch, the last one's too
                const auto from = reinterpret_cast<std::uintptr_t>(later.constData());
                const std::uintptr_t last = from + std::uintptr_t(n) * sizeof(later[0]) - 1;
                for (std::uintptr_t at = from & ~std::uintptr_t(63); at <= last; at += 64)
                    __builtin_prefetch(reinterpret_cast<const void *>(at));
            }
        }
        if (i + 2 < count) {
            const QList<std::shared_ptr<GoodsSku>> &later = lines[i + 2]->skuList;
            const qsizetype n = std::min<qsizetype>(later.size(), CartGoods::skusFirst);
            for (qsizetype k = 0; k < n; ++k)
                __builtin_prefetch(&later[k]->unitRate);
        }
        CartGoods *line = lines[i].get();
        line->refreshTotal(&digits);
        if (line->expand)
            continue; // a product of an assembly is not part of the bill's sums
        sumQty.addValue(line->qty);
        sumTotal.addValue(line->total);
        sumRound.addValue(line->round);
        sumAmount.addValue(line->cartAmount);
        sumCartTotal.addValue(line->cartTotal);
    }
    qty = sumQty.rounded(BillDecimals::qty());
    total = sumTotal.rounded(dTotal);
    round = sumRound.rounded(dTotal);
    cartAmount = sumAmount.rounded(dTotal);
    cartTotal = sumCartTotal.rounded(dTotal);
    discountTips.clear();
    if (promoteTips.isEmpty() && total != cartTotal)
        discountTips = QStringLiteral("合计：") + roundToTotal(NumUtil::subtract(total, cartTotal));
    discountTotal = BillMath::rounded(BillMath::dec(cartTotal) - BillMath::dec(total), dTotal);
    finalTotal = BillMath::rounded(BillMath::dec(cartTotal) + BillMath::dec(expenses.sum), dTotal);
    setBillDebt(BillMath::rounded(BillMath::dec(finalTotal) - BillMath::dec(cash.sum), dTotal));
}

void BM::setBillDiscount(double rate) {
    discount = BillMath::round(rate, BillDecimals::discount());
    for (const auto &line : cartGoodsList) {
        line->discount = discount;
        for (const auto &sku : line->skuList)
            if (sku->cartState == 0)
                sku->setDiscount(discount);
    }
    promoteTips.clear();
}

void BM::setBillRound(double amount) {
    round = amount;
    promoteTips.clear();
    const int dTotal = BillDecimals::total();
    // Shares go by what each SKU is paid for (quantity × discounted price), over
    // the normal SKUs of the lines the bill counts: a gift or a product line of
    // an assembly takes none, or its amount would drop below zero.
    struct Part {
        GoodsSku *sku;
        BillMath::Dec amount;
    };
    QList<Part> parts;
    BillMath::Sum base;
    GoodsSku *fallback = nullptr;
    for (const auto &line : cartGoodsList) {
        for (const auto &sku : line->skuList) {
            sku->round = 0;
            if (line->expand)
                continue;
            if (!fallback || (fallback->cartState != 0 && sku->cartState == 0))
                fallback = sku.get();
            const BillMath::Dec a = BillMath::dec(sku->qty()) * BillMath::dec(sku->cartPrice());
            if (sku->cartState == 0 && !a.isZero() && !a.isNegative()) {
                parts.append({sku.get(), a});
                base += a;
            }
        }
    }
    if (parts.isEmpty()) {
        // Nothing carries an amount: the whole rounding-off goes to one SKU, the
        // first normal SKU of the first counted line (else that line's first SKU).
        if (fallback)
            fallback->round = amount;
        return;
    }
    const double baseValue = base.value();
    BillMath::Sum shares;
    for (const Part &p : parts) {
        const double share = p.amount.toDouble() / baseValue;
        p.sku->round = BillMath::mulRound(amount, share, dTotal);
        shares += p.sku->round;
    }
    const BillMath::Dec rest = BillMath::dec(amount) - shares.decimal();
    if (!rest.isZero()) {
        GoodsSku *last = parts.last().sku;
        last->round = (BillMath::dec(last->round) + rest).toDouble();
    }
}

QCoro::Task<> BM::refreshTpAccount() {
    if (!tp.id || !BillGroup::tpAccount.contains(typeId))
        co_return;
    QPointer<BM> self(this);
    const int asked = *tp.id;
    const std::optional<AcntTotalData> account = co_await TpModel::loadAccountTotal(asked);
    // Another partner chosen meanwhile: its own load answers for it.
    if (!self || tp.id != asked)
        co_return;
    tpAccount = account;
    if (status == 0) {
        foreDebt = tpAccount ? tpAccount->debt.value_or(0) : 0;
        // The refresh alone is no change of the bill.
        originJson["fore_debt"] = foreDebt;
        originJson["total_debt"] = NumUtil::add(billDebt_, foreDebt);
    }
    if (BillGroup::isMoney(typeId))
        co_await refreshWriteOffBill();
}

QCoro::Task<> BM::refreshCustAddress(std::optional<int> addressId) {
    // Without a customer there is nobody's address to load (the service would
    // answer every address of the firm).
    if (!tp.id) {
        custAddressList.clear();
        custAddress = CustomerAddressData();
        co_return;
    }
    QPointer<BM> self(this);
    QList<CustomerAddressData> list = co_await CustAddressModel::loadAddressList(tp.id);
    if (!self)
        co_return;
    custAddressList = std::move(list);
    if (custAddressList.isEmpty()) {
        custAddress = CustomerAddressData();
        co_return;
    }
    for (const auto &a : custAddressList) {
        if (addressId ? a.id == addressId : a.defAddress.value_or(false)) {
            custAddress = a;
            co_return;
        }
    }
    custAddress = custAddressList.first();
}

QCoro::Task<> BM::refreshWriteOffBill(std::optional<QDateTime> startTime, std::optional<QDateTime> endTime) {
    if (!tp.id) {
        Toast::show(QStringLiteral("请先选择客户"));
        co_return;
    }
    const quint64 generation = ++writeOffGeneration_;
    if (status != 0) {
        writeOffBillList.clear();
        for (const auto &w : writeOffList) {
            TpAcntBillData row;
            row.id = w.id;
            row.code = w.code;
            row.date = w.date;
            row.typeId = w.typeId;
            row.settle = w.settle;
            row.finalTotal = w.finalTotal;
            row.writeMoney = w.writeMoney;
            writeOffBillList.append(row);
        }
        co_return;
    }
    QPointer<BM> self(this);
    const int asked = *tp.id;
    QList<TpAcntBillData> open = co_await TpModel::loadAccountBill(asked, typeId == 14 ? 0 : 1, endTime, startTime);
    if (!self || generation != writeOffGeneration_ || tp.id != asked)
        co_return;
    writeOffBillList = std::move(open);
    // The balance shows what stays open, before any write-off too.
    for (auto &row : writeOffBillList)
        row.unTotal = (BillMath::dec(row.finalTotal) - BillMath::dec(row.cashMoney) - BillMath::dec(row.writeMoney)).toDouble();
    for (const auto &w : writeOffList) {
        for (auto &row : writeOffBillList) {
            if (!row.id || row.id != w.writeBillId)
                continue;
            row.writeMoney = w.writeMoney;
            row.unTotal =
                (BillMath::dec(row.finalTotal) - BillMath::dec(row.cashMoney) - BillMath::dec(row.writeMoney)).toDouble();
            row.select = row.unTotal <= 0;
            break;
        }
    }
}
