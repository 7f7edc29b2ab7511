/*
 * Turns the service's stored bill into the model's state and keeps partner data and prices in step
 * with the chosen partner. loadBillInfo tests the reply before its first write, then fills the
 * header, the subjects and the lines, and finishes with the totals and the originJson snapshot.
 * loadBillExtraInfo builds on those fields and therefore comes after it. Changing the partner runs
 * through questions, repricing and a reload of the partner's own data. Where the model is used
 * after a wait, a QPointer tells whether it still exists.
 */
#include "model/bill/bill_model.h"

#include "model/bill/bill_groups.h"
#include "model/bill/bill_math.h"
#include "network/dio_utils.h"
#include "util/date_utils.h"
#include "util/firm.h"
#include "util/format_exception.h"
#include "util/toast.h"
#include "util/ui_service.h"

#include <QPointer>
#include <cmath>

namespace {

// A missing figure counts as 0, a missing discount as 1, which takes nothing off. With two places
// 1.005 becomes 1.01: as 1005000 micro-units it loses four digits, and the rest of 5000 is exactly
// half a unit, which rounds away from zero.
double roundQty(std::optional<double> v) { return BillMath::round(v.value_or(0), BillDecimals::qty()); }
double roundPrice(std::optional<double> v) { return BillMath::round(v.value_or(0), BillDecimals::price()); }
double roundTotal(std::optional<double> v) { return BillMath::round(v.value_or(0), BillDecimals::total()); }
double roundDiscount(std::optional<double> v) { return BillMath::round(v.value_or(1), BillDecimals::discount()); }

// What keeps a reply from becoming the bill; "" when it can.
QString flawOf(const std::optional<BillInfoData> &data, std::optional<QDateTime> &date) {
    if (!data)
        return QStringLiteral("服务器没有返回单据数据");
    try {
        // strToTime may throw or give nothing usable; both end in the check below, so an empty
        // flaw means that date holds a valid value.
        date = strToTime(data->date);
    } catch (const FormatException &) {
        date.reset();
    }
    if (!date || !date->isValid())
        return QStringLiteral("单据没有有效的业务日期");
    // loadBillInfo dereferences the code and the date without another check, on the strength of
    // these tests.
    if (!data->code)
        return QStringLiteral("单据没有编号");
    return QString();
}

// Batch quantities are taken as they come, while readSku rounds those of the SKU.
void readBatch(GoodsSku &sku, const BillInfoDataRowsDetailsBatchs &b) {
    auto batch = std::make_shared<GoodsBatch>(&sku);
    if (b.id)
        batch->id = *b.id;
    batch->code = b.code.value_or(QString());
    batch->prodDate = b.prodDate.value_or(QString());
    batch->setQty(b.qty.value_or(0));
    batch->diffQty = b.diffQty.value_or(0);
    sku.batchs.append(batch);
}

void readSku(CartGoods &line, const BillInfoDataRowsDetails &d) {
    auto sku = std::make_shared<GoodsSku>(&line, d.id);
    sku->ids = {d.specId.value_or(0), d.sizeId.value_or(0), d.colorId.value_or(0)};
    sku->names = {d.specName.value_or(QString()), d.sizeName.value_or(QString()), d.colorName.value_or(QString())};
    sku->setQty(roundQty(d.qty));
    sku->diffQty = roundQty(d.diffQty);
    // Has to stand before setCartPrice, which derives the discount from it.
    sku->price = roundPrice(d.price);
    sku->setCartPrice(roundPrice(d.cartPrice)); // derives the discount, 1 without list price
    sku->total = roundTotal(d.total);
    sku->round = roundTotal(d.round);
    sku->cartTotal = roundTotal(d.cartTotal);
    sku->unitRate = d.unitRate.value_or(1);
    sku->cartState = d.cartState.value_or(0);
    // Empty parts are dropped: "A1,,A2," gives A1 and A2, and an empty text gives no entry.
    sku->snList = d.snList.value_or(QString()).split(u',', Qt::SkipEmptyParts);
    for (const auto &b : d.batchs.value_or(QList<BillInfoDataRowsDetailsBatchs>()))
        readBatch(*sku, b);
    line.skuList.append(sku);
}

// billDiscount is the bill's own rate and reaches only the spec offered at the end; the line's
// discount comes from the row.
std::shared_ptr<CartGoods> readLine(BM &bm, const BillInfoDataRows &row, double billDiscount) {
    auto line = std::make_shared<CartGoods>(&bm, row.id);
    line->id = row.goodsId.value_or(0);
    line->name = row.goodsName.value_or(QString());
    line->code = row.goodsCode.value_or(QString());
    line->photo = row.goodsPhoto.value_or(QString());
    line->barcode = row.barcode.value_or(QString());
    line->unitId = row.goodsUnitId;
    line->unitName = row.goodsUnitName.value_or(QString());
    line->unitType = row.goodsUnitType.value_or(0);
    line->specCount = row.specCount.value_or(0);
    line->sizeCount = row.sizeCount.value_or(0);
    line->colorCount = row.colorCount.value_or(0);
    line->batchState = row.batchState.value_or(false);
    line->expState = row.expState.value_or(false);
    line->snState = row.snState.value_or(false);
    line->expDays = row.expDays.value_or(0);
    line->warnDays = row.warnDays.value_or(0);
    line->levelId = row.levelId;
    line->promoteReachId = row.promoteReachId;
    line->promoteSpecialId = row.promoteSpecialId;
    line->promoteLimitId = row.promoteLimitId;
    line->qty = roundQty(row.qty);
    line->discount = roundDiscount(row.discount);
    line->round = roundTotal(row.round);
    line->total = roundTotal(row.total);
    line->cartTotal = roundTotal(row.cartTotal);
    line->comment = row.comment.value_or(QString());
    line->defaultSpecId = row.defaultSpecId;
    line->defaultSpecName = row.defaultSpecName.value_or(QString());
    line->whseId = row.whseId;
    line->whseExId = row.whseExId;
    line->expand = row.expand.value_or(false);
    for (const auto &d : row.details.value_or(QList<BillInfoDataRowsDetails>()))
        readSku(*line, d);
    // A goods of one spec offers that spec at the price it was sold for.
    if (!line->skuList.isEmpty() && line->specCount == 1 && line->colorCount == 0 && line->sizeCount == 0) {
        const GoodsSku &first = *line->skuList.first();
        BillGoodsDataSpec spec;
        // Without a default spec the first SKU's spec id stands in.
        spec.id = line->defaultSpecId.value_or(first.ids[SkuKey::spec]);
        spec.name = line->defaultSpecName;
        spec.price = first.price;
        spec.discount = billDiscount;
        spec.unitRate = 1.0;
        line->specList = {spec};
    }
    return line;
}

} // namespace

QCoro::Task<bool> BM::loadBillInfo(int billId, int type) {
    QPointer<BM> self(this);
    // toastFailure is off because a failure is shown in the dialog below, as are the flaws found
    // in a reply that did arrive.
    FetchArgs args{.url = QStringLiteral("bill/info"),
                   .getParam = QueryParams{{QStringLiteral("id"), billId}, {QStringLiteral("type_id"), type}},
                   .limitTimeOut = false,
                   .toastFailure = false};
    const auto reply = co_await DioUtils::instance().fetch<BillInfoEntity>(std::move(args));
    if (!self)
        co_return false;
    const bool ok = reply.ok();
    const std::optional<BillInfoData> data = reply.payload();
    // Holds the service's message after a failed call; after a successful one flawOf overwrites
    // it, and empty then means usable.
    QString failure = reply.failure ? reply.failure->msg.value_or(QString()) : QString();
    std::optional<QDateTime> billDate;
    if (ok)
        failure = flawOf(data, billDate);
    // A reply that cannot become the bill leaves the model as it was.
    if (!ok || !failure.isEmpty()) {
        auto tips = UiService::showTips(QString(), QStringLiteral("单据加载失败,") + failure);
        co_await tips;
        co_return false;
    }

    const BillInfoData &d = *data;
    // The type and id asked for stand in when the reply omits them. typeId is needed further down
    // to decide on the sign of the expense sum.
    typeId = d.typeId.value_or(type);
    id = d.id.value_or(billId);
    status = d.status.value_or(0);
    // A missing status is stored as 0 but does not make the bill editable; only a 0 sent by the
    // service does.
    editable = d.status && *d.status == 0;
    settle = d.settle.value_or(0);
    source = d.source.value_or(0);
    makerName = d.makerName.value_or(QString());
    createTime = d.createTime.value_or(QString());
    accountTime = d.accountTime.value_or(QString());
    code = *d.code;
    date = *billDate;
    if (d.tpId) {
        TpData partner;
        partner.id = d.tpId;
        partner.name = d.tpName;
        partner.levelId = d.tpLevelId;
        partner.type = d.tpType;
        tp = partner;
    }
    foreDebt = d.foreDebt.value_or(0);
    // Starting from an empty record keeps the previous bill's address out; only the id is known
    // here, and loadBillExtraInfo refreshes the address by it.
    custAddress = CustomerAddressData();
    custAddress.id = d.tpAddrId;
    warehouse = WhseData();
    warehouse.id = d.whseId;
    warehouse.name = d.whseName.value_or(QString());
    WhseData second;
    second.id = d.whseExId;
    second.name = d.whseExName;
    setWarehouseEx(second);
    owner = OwnerData();
    owner.id = d.ownerId;
    owner.name = d.ownerName;
    shopId = d.shopId.raw();
    shopName = d.shopName.value_or(QString());
    deliveryName = d.deliveryName.value_or(QString());
    if (d.attachInfo) {
        attachList.clear();
        for (const QString &name : *d.attachInfo)
            attachList.append(ImgData::fromName(name));
    }
    courierNo = d.courierCode.value_or(QString());
    comment = d.comment.value_or(QString());
    summary = d.summary.value_or(QString());
    // Set before the rows are read, since readLine receives it.
    discount = d.discount.value_or(1);
    writeOffList = d.writeOff.value_or(QList<BillInfoDataWriteOff>());

    // The money lines: the amounts of this bill, on the subjects the model has.
    for (const auto &item : cash.items) {
        item->money = 0.0;
        item->isSelect = false;
    }
    // Amounts of a bill shown before must not stay on subjects this one lacks.
    for (const auto &item : expenses.items)
        item->money = 0.0;
    for (const auto &s : d.subject.value_or(QList<BillInfoDataSubject>())) {
        const QString subjectCode = s.code.value_or(QString());
        // The code's first digits pick the list: "1001" goes to cash, "6602" to expenses, and
        // "2202" to neither, so it is skipped.
        const bool isCash = subjectCode.startsWith(QStringLiteral("10"));
        if (!isCash && !subjectCode.startsWith(u'6'))
            continue;
        SubjectModel &model = isCash ? cash : expenses;
        std::shared_ptr<SubjectItem> target;
        for (const auto &item : model.items)
            if (item->code == subjectCode)
                target = item;
        // A subject the model does not list yet is added, so its amount is not lost.
        if (!target) {
            target = std::make_shared<SubjectItem>();
            target->name = s.name;
            target->code = subjectCode;
            model.items.append(target);
        }
        // Assigned, not added: when a code comes twice, the later amount stands.
        target->money = s.money;
        target->linkId = s.linkId;
        if (isCash)
            target->isSelect = true;
    }
    cash.refreshMoney();
    expenses.refreshMoney();
    // The sum of an expense or income bill is kept without its sign: -120 becomes 120.
    if (BillGroup::isExpense(typeId))
        expenses.sum = std::abs(expenses.sum);

    promoteTips = d.promoteTips.value_or(QString());
    cartGoodsList.clear();
    for (const auto &row : d.rows.value_or(QList<BillInfoDataRows>()))
        cartGoodsList.append(readLine(*this, row, discount));
    originAttachList = attachList;
    Toast::cancelToast();
    refreshTotal();
    // Taken last, after the totals are recomputed, so that the snapshot matches the loaded bill as
    // it now stands.
    originJson = toJson();
    co_return true;
}

// Relies on the type, partner, address id, warehouse and status that loadBillInfo has set. The
// requests run one after another.
QCoro::Task<> BM::loadBillExtraInfo() {
    QPointer<BM> self(this);
    if (BillGroup::isSale(typeId) && custAddress.id) {
        auto addresses = refreshCustAddress(custAddress.id);
        co_await addresses;
        if (!self)
            co_return;
    }
    if (BillGroup::cashLines.contains(typeId) && tp.id) {
        auto account = refreshTpAccount();
        co_await account;
        if (!self)
            co_return;
    }
    // A posted bill keeps the stock it was saved with.
    if (BillGroup::isGoods(typeId) && warehouse.id.value_or(0) > 0 && status == 0) {
        auto stock = refreshBillGoodsStock();
        co_await stock;
    }
}

QCoro::Task<> BM::changeTp(TpData partner) {
    // The same partner leaves everything untouched, and so does none in place of none, as two
    // empty ids compare equal.
    if (partner.id == tp.id)
        co_return;
    QPointer<BM> self(this);
    // A customer no longer traded with is sold to only when the user says so.
    if (BillGroup::isSale(typeId) && partner.status && *partner.status != 1) {
        auto asking = UiService::confirm(stoppedCustomerQuestion(partner));
        const bool yes = co_await asking;
        if (!self || !yes)
            co_return;
    }
    // From here the partner stays changed: declining new prices below keeps the lines' old prices,
    // not the old partner.
    tp = partner;
    std::optional<int> level = partner.levelId;
    // The fallback level serves the repricing below; it is not written back to tp.
    if (!level && Firm::config)
        level = *Firm::config->defaultPriceLevelId;
    const bool sale = BillGroup::isSale(typeId);
    if ((sale || BillGroup::isPurchase(typeId)) && !cartGoodsList.isEmpty()) {
        auto asking = UiService::confirm(
            sale ? QStringLiteral("重选了客户，货品单价会根据客户报价类型及历史跟踪价更新，确认更新吗？")
                 : QStringLiteral("重选了供应商，货品单价会根据历史跟踪价更新，确认更新吗？"));
        const bool yes = co_await asking;
        if (!self)
            co_return;
        if (yes) {
            auto pricing = refreshCartGoodsPrice(level);
            co_await pricing;
            if (!self)
                co_return;
        }
    }
    if (sale) {
        auto addresses = refreshCustAddress();
        co_await addresses;
        if (!self)
            co_return;
    }
    auto account = refreshTpAccount();
    co_await account;
}

QString BM::stoppedCustomerQuestion(const TpData &partner) {
    const QString comment = partner.comment.value_or(QString()).trimmed();
    // Both placeholders are filled in one arg call, so a "%2" inside a customer's name stays text.
    // A blank remark leaves out the brackets too.
    return QStringLiteral("客户【%1】已停用%2，确定继续开单吗？")
        .arg(partner.name.value_or(QString()),
             comment.isEmpty() ? QString() : QStringLiteral("（%1）").arg(comment));
}

// Name and debt are set to empty and zero rather than left unset, and the account totals go with
// the partner. The lines and the address stay as they are.
void BM::clearTp() {
    TpData none;
    none.debt = 0.0;
    none.name = QString();
    tp = none;
    tpAccount.reset();
}

QCoro::Task<> BM::refreshCartGoodsPrice(std::optional<int> levelId) {
    QPointer<BM> self(this);
    // The box closes on every way out, a failed line included.
    struct Closer {
        ~Closer() { UiService::closeLoading(); }
    } closer;
    // A copy of the list: lines may be added or removed during the waits, and the shared pointers
    // keep each one alive until the loop is done.
    const QList<std::shared_ptr<CartGoods>> lines = cartGoodsList;
    UiService::showLoading(QStringLiteral("正在刷更新货品价格..."));
    for (qsizetype i = 0; i < lines.size(); ++i) {
        UiService::setLoadingProgress(int(i), int(lines.size()),
                                      QStringLiteral("正在更新第%1行数据...").arg(i));
        auto pricing = lines[i]->setsPriceType(levelId);
        co_await pricing;
        if (!self)
            co_return;
    }
    refreshTotal();
}

// Changes the address on the service only; custAddress is not updated here. No address is sent as
// an explicit JSON null, so the key is present either way.
QCoro::Task<bool> BM::modifyTpAddress(int billId, std::optional<int> addressId) {
    nlohmann::ordered_json body;
    body["bill_id"] = billId;
    body["tp_addr_id"] = addressId ? nlohmann::ordered_json(*addressId) : nlohmann::ordered_json();
    FetchArgs args{.method = Method::POST, .url = QStringLiteral("bill/modify_address"), .postParam = std::move(body)};
    const auto reply = co_await DioUtils::instance().fetch<>(std::move(args));
    co_return reply.ok();
}
