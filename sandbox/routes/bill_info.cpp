/*
 * Saves, shows and readdresses single bills. A save checks the whole body first, then builds a new
 * document from it, from the stored version and from master data, and only at the end hands it to
 * the bill store, so a refusal at any point leaves the stored bill as it was. New and changed
 * bills take the same path; a changed one keeps its code, maker, creation time and the ids of
 * lines sent back. Reading works on a copy, in which missing figures are filled in before the
 * reply. The type lists at the top steer which checks and parts apply to a bill.
 */
#include "sandbox_values.h"
#include "clock/clock.h"
#include "sandbox_bills.h"
#include "sandbox_data.h"
#include "sandbox_firm.h"
#include "sandbox_server.h"
#include "sandbox_world.h"

#include <QDate>
#include <QDateTime>
#include <QSet>
#include <QStringList>
#include <cmath>

// The bill document, kept by SandboxBills:
//   GET  bill/info            id, type_id → the bill with its rows, details, batches, money lines and write-offs
//   POST bill/info            a new bill → {"id", "code", "type_id", "summary", "settle"}
//   PUT  bill/info            the same for a stored bill ("id")
//   POST bill/modify_address  {"bill_id", "tp_addr_id"}: the delivery address of a stored sale
namespace {

using Json = nlohmann::ordered_json;
using sandbox_json::cents;
using sandbox_json::idOf;
using sandbox_json::listOf;
using sandbox_json::numOf;
using sandbox_json::stdTextOf;
using sandbox_json::wholeOf;

// Types that need a partner of type 1, a customer; the list below names those that need one of
// type 0, a supplier. No type is in both, so refusalOf can name the one partner to choose.
const QList<int> kCustomerRequired{14, 4, 5, 6};
const QList<int> kSupplierRequired{13, 1, 2, 3};
const QList<int> kGoodsTypes{4, 5, 6, 1, 2, 3, 8, 9, 10, 12, 7, 11};
// Types whose settlement depends on how much of the amount was paid; settleOf treats 15 and 16 the
// same way.
const QList<int> kTradeTypes{4, 5, 6, 1, 2, 3};
// Receipts and payments: the bills that may write off others, and that count as settled from the
// start.
const QList<int> kMoneyTypes{14, 13};
const QList<int> kSaleTypes{4, 5, 6};

// An id as the service stores it: the number, or null when none is given.
// A record of the world's master data (warehouses, staff, shops); null for id 0 or none.
Json record(const Json &list, int id) { return id ? SandboxWorld::findIn(list, id) : Json(); }



QString nowText() { return Clock::now().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")); }

// What a posted bill adds to its partner's debt.
double debtEffect(const Json &bill) {
    // A draft, or no bill at all, owes nothing. save relies on this for new bills, where it passes
    // null to take the old version's share out of the debt: a partner owing 800, of which 300 come
    // from the stored bill, gets a fore_debt of 500.
    if (bill.is_null() || bill.value("status", 0) < 1)
        return 0;
    const int typeId = wholeOf(bill, "type_id").value_or(0);
    if (!SandboxBills::movesDebt(typeId))
        return 0; // orders and stock bills owe nothing
    // Money that changes hands lowers the debt by its full amount, so a receipt of 200 gives −200.
    if (kMoneyTypes.contains(typeId))
        return -numOf(bill, "cash_money");
    // Types 2 and 5, the returns, work against the debt. A sale of 500 with 200 paid adds 300; a
    // return with the same figures takes 300 off.
    const double sign = typeId == 2 || typeId == 5 ? -1 : 1;
    return sign * (numOf(bill, "final_total") - numOf(bill, "cash_money"));
}

int settleOf(int typeId, double finalTotal, double cash) {
    // The result is 0 for open, 1 for partly paid and 2 for settled.
    if (kMoneyTypes.contains(typeId))
        return 2;
    // Bills outside trade and expenses have nothing to pay and stay at 0.
    if (!kTradeTypes.contains(typeId) && typeId != 15 && typeId != 16)
        return 0;
    // Compares sizes without signs, so negative amounts settle like positive ones. For 500, cash
    // of 0 gives 0, cash of 200 gives 1 and cash of 500 gives 2. A bill over 0 is settled even
    // without cash.
    if (cents(std::abs(finalTotal) - std::abs(cash)) <= 0)
        return 2;
    return cash != 0 ? 1 : 0;
}

// The refusal the service gives a body it would not store; "" when it takes it.
QString refusalOf(const SandboxWorld &world, const Json &body, const Json &stored, bool isNew) {
    // The checks run from the general to the particular, and the first that fails gives the
    // message. Nothing is changed or drawn here, so a refused body costs no id and no bill number.
    // save leans on several of these checks and does not repeat them.
    const SandboxBills &bills = world.bills();
    // Comes first because all later checks look up members, which only an object has.
    if (!body.is_object())
        return QStringLiteral("请求数据格式不正确");
    const int typeId = wholeOf(body, "type_id").value_or(0);
    if (world.billType(typeId).is_null())
        return QStringLiteral("单据类型不正确");
    // Read with 0 as default, so the next line asks separately whether a status was sent at all;
    // otherwise a missing one would pass as a draft. Status 2 is open to type 4 only.
    const int status = wholeOf(body, "status").value_or(0);
    if (!wholeOf(body, "status").has_value() || status < 0 || status > 2 || (status == 2 && typeId != 4))
        return QStringLiteral("单据状态不正确");
    // Besides ruling out days such as 30 February, this fixes the layout: save cuts month and day
    // for the bill code out of fixed places in the text.
    if (!QDate::fromString(QString::fromStdString(stdTextOf(body, "date")), QStringLiteral("yyyy-MM-dd")).isValid())
        return QStringLiteral("单据日期不正确");
    if (!isNew) {
        if (stored.is_null())
            return QStringLiteral("单据不存在");
        // The stored bill keeps its code, whose prefix and running number belong to its type, so
        // the type may not change under it.
        if (wholeOf(stored, "type_id").value_or(0) != typeId)
            return QStringLiteral("单据类型不能修改");
    }
    const bool needsCustomer = kCustomerRequired.contains(typeId);
    const bool needsSupplier = kSupplierRequired.contains(typeId);
    // A partner that is named must exist even where the type does not require one; its kind is
    // checked only for the types that do.
    if (const int tpId = wholeOf(body, "tp_id").value_or(0)) {
        // The lookup is a function the ledger may not have set. Without it each named partner
        // counts as unknown.
        const Json partner = bills.ledger().partner ? bills.ledger().partner(tpId) : Json();
        if (partner.is_null())
            return QStringLiteral("往来单位不存在");
        // The default of −1 fits neither kind, so a partner record without a type is refused for
        // both.
        if (needsCustomer && partner.value("type", -1) != 1)
            return QStringLiteral("请选择客户");
        if (needsSupplier && partner.value("type", -1) != 0)
            return QStringLiteral("请选择供应商");
    } else if (needsCustomer || needsSupplier) {
        return needsCustomer ? QStringLiteral("请选择客户") : QStringLiteral("请选择供应商");
    }
    if (kGoodsTypes.contains(typeId)) {
        // Gives empty text for a usable warehouse. Id 0 means none was chosen and an unknown id
        // means it does not exist, hence the two messages; a record without a status counts as in
        // use.
        const auto checkWarehouse = [&world](int id) -> QString {
            const Json whse = record(world.warehouses, id);
            if (whse.is_null())
                return id ? QStringLiteral("仓库不存在") : QStringLiteral("请选择仓库");
            if (whse.value("status", 1) != 1)
                return QStringLiteral("仓库已停用：") + QString::fromStdString(stdTextOf(whse, "name"));
            return QString();
        };
        if (const QString bad = checkWarehouse(wholeOf(body, "whse_id").value_or(0)); !bad.isEmpty())
            return bad;
        // These two types name a second warehouse, checked like the first. Only type 7, the
        // transfer, demands that the two differ.
        if (typeId == 7 || typeId == 11) {
            if (const QString bad = checkWarehouse(wholeOf(body, "whse_ex_id").value_or(0)); !bad.isEmpty())
                return bad;
            if (typeId == 7 && wholeOf(body, "whse_ex_id").value_or(0) == wholeOf(body, "whse_id").value_or(0))
                return QStringLiteral("调出仓和调入仓不能相同");
        }
        // Only the form of a line is checked: an id above 0 and a list of items. Whether the
        // catalogue has the goods is left open, and rowOf can build a row without it.
        for (const auto &line : listOf(body, "goods")) {
            if (wholeOf(line, "id").value_or(0) <= 0)
                return QStringLiteral("货品不存在");
            if (!line.contains("item_list") || !line["item_list"].is_array())
                return QStringLiteral("货品明细格式不正确：") + QString::fromStdString(stdTextOf(line, "name"));
        }
    }
    // Each bill written off must be open and belong to the partner of this one. save relies on
    // this when it reads the fields of the open bill without testing for null.
    if (kMoneyTypes.contains(typeId)) {
        for (const auto &w : listOf(body, "write_off_list")) {
            const Json open = bills.ledger().openBill ? bills.ledger().openBill(wholeOf(w, "id").value_or(0)) : Json();
            if (open.is_null() || wholeOf(open, "tp_id").value_or(0) != wholeOf(body, "tp_id").value_or(0))
                return QStringLiteral("核销单据不存在");
        }
    }
    // One entry in any of the three lists is enough, so a money bill may consist of write-offs
    // alone.
    if (listOf(body, "goods").empty() && listOf(body, "subject").empty() && listOf(body, "write_off_list").empty())
        return QStringLiteral("没有录入任何明细数据");
    return QString();
}

// The ids of a stored bill's rows and details, kept when the client sends them back.
QSet<int> partIds(const Json &stored) {
    // Rows and details share one set because their ids come from the same source, newPartId. A new
    // bill gives an empty set, so all its parts get new ids.
    QSet<int> ids;
    if (stored.is_null())
        return ids;
    for (const auto &row : listOf(stored, "rows")) {
        ids.insert(wholeOf(row, "id").value_or(0));
        for (const auto &d : listOf(row, "details"))
            ids.insert(wholeOf(d, "id").value_or(0));
    }
    return ids;
}

Json rowOf(SandboxWorld &world, const Json &line, int billId, int billWhse, int billWhseEx, const QSet<int> &keep) {
    SandboxBills &bills = world.bills();
    const int goodsId = wholeOf(line, "id").value_or(0);
    // Null for a goods the catalogue does not list; the row then lives on what the client sent,
    // with no photo and 0 warn_days.
    const Json *known = world.goods().find(goodsId);
    const Json goods = known ? *known : Json();
    const Json items = listOf(line, "item_list");
    const int autoId = wholeOf(line, "auto_id").value_or(0);
    // An id sent back is kept only if it belongs to the stored version of this bill; any other
    // could collide with a part of another bill. With 11 and 12 stored, a line sent as 12 stays
    // 12, and one sent as 90 gets a new id.
    const int rowId = keep.contains(autoId) ? autoId : bills.newPartId();
    Json row;
    row["id"] = rowId;
    row["bill_id"] = billId;
    row["firm_id"] = world.firmId;
    row["goods_id"] = goodsId;
    // Name, code and barcode are stored as the line gives them, so later changes in the catalogue
    // do not alter a bill already saved.
    row["goods_name"] = stdTextOf(line, "name");
    row["goods_code"] = stdTextOf(line, "code");
    row["goods_photo"] = goods.is_null() ? std::string() : stdTextOf(goods, "photo");
    row["barcode"] = stdTextOf(line, "barcode");
    row["goods_unit_id"] = idOf(line, "unit_id");
    row["goods_unit_name"] = stdTextOf(line, "unit_name");
    row["goods_unit_type"] = wholeOf(line, "unit_type").value_or(0);
    for (const char *key : {"spec_count", "size_count", "color_count"})
        row[key] = wholeOf(line, key).value_or(0);
    for (const char *key : {"batch_state", "exp_state", "sn_state"})
        row[key] = line.value(key, false);
    row["exp_days"] = wholeOf(line, "exp_days").value_or(0);
    row["warn_days"] = goods.is_null() ? 0 : wholeOf(goods, "warn_days").value_or(0);
    for (const char *key : {"level_id", "promote_limit_id", "promote_reach_id", "promote_special_id"})
        row[key] = idOf(line, key);
    // Amounts are taken over from the line and not worked out again from the details.
    for (const char *key : {"qty", "discount", "round", "total", "cart_total"})
        row[key] = numOf(line, key);
    row["comment"] = stdTextOf(line, "comment");
    // The goods' default spec; a goods the catalogue does not list takes its first spec on the bill.
    if (!goods.is_null() && wholeOf(goods, "default_spec_id").has_value()) {
        row["default_spec_id"] = goods["default_spec_id"];
        row["default_spec_name"] = stdTextOf(goods, "default_spec_name");
    } else {
        row["default_spec_id"] = items.empty() ? Json() : idOf(items[0], "spec_id");
        row["default_spec_name"] = items.empty() ? std::string() : stdTextOf(items[0], "spec_name");
    }
    // A line without warehouses is in the bill's.
    const int whseId = wholeOf(line, "whse_id").value_or(0) ? wholeOf(line, "whse_id").value_or(0) : billWhse;
    const int whseExId = wholeOf(line, "whse_ex_id").value_or(0) ? wholeOf(line, "whse_ex_id").value_or(0) : billWhseEx;
    // No warehouse is stored as null and not as 0, so it cannot be mistaken for an id.
    row["whse_id"] = whseId ? Json(whseId) : Json();
    row["whse_ex_id"] = whseExId ? Json(whseExId) : Json();
    row["expand"] = line.value("expand", false);
    // a sale return made from a sale names it: its goods come back at the cost they went out at
    if (wholeOf(line, "src_bill_id").value_or(0))
        row["src_bill_id"] = wholeOf(line, "src_bill_id").value_or(0);
    Json details = Json::array();
    for (const auto &item : items) {
        const int skuId = wholeOf(item, "auto_id").value_or(0);
        Json d;
        // The same rule as for the row: known ids stay, others are replaced.
        d["id"] = keep.contains(skuId) ? skuId : bills.newPartId();
        d["bill_id"] = billId;
        d["row_id"] = rowId;
        d["firm_id"] = world.firmId;
        d["goods_id"] = goodsId;
        // A missing spec, size or colour becomes 0 and not null, so that SKUs can be compared as
        // plain numbers, as the merge in bill_centre.cpp does.
        for (const char *key : {"spec_id", "size_id", "color_id"})
            d[key] = wholeOf(item, key).value_or(0);
        for (const char *key : {"spec_name", "size_name", "color_name"})
            d[key] = stdTextOf(item, key);
        for (const char *key : {"qty", "diff_qty", "price", "cart_price", "discount", "total", "round", "cart_total"})
            d[key] = numOf(item, key);
        // Without a rate the quantity counts in base units; a 0 here would make it vanish when it
        // is converted.
        d["unit_rate"] = item.contains("unit_rate") && item["unit_rate"].is_number() ? item["unit_rate"] : Json(1.0);
        d["cart_state"] = wholeOf(item, "cart_state").value_or(0);
        // Serial numbers arrive as a list and are stored as one text: ["A1", "A2"] becomes
        // "A1,A2". Entries that are not strings are left out.
        QStringList sns;
        for (const auto &sn : listOf(item, "sn_list"))
            if (sn.is_string())
                sns << QString::fromStdString(sn.get<std::string>());
        d["sn_list"] = sns.join(u',').toStdString();
        Json batchs = Json::array();
        for (const auto &b : listOf(item, "batchs")) {
            Json batch;
            // Batches get new ids on each save, unlike rows and details, whose ids can be kept.
            batch["id"] = bills.newPartId();
            batch["code"] = stdTextOf(b, "code");
            batch["qty"] = numOf(b, "qty");
            batch["diff_qty"] = numOf(b, "diff_qty");
            batch["prod_date"] = stdTextOf(b, "prod_date");
            batch["stock_batch_id"] = nullptr;
            batchs.push_back(std::move(batch));
        }
        d["batchs"] = std::move(batchs);
        details.push_back(std::move(d));
    }
    row["details"] = std::move(details);
    return row;
}

SandboxReply save(SandboxWorld &world, const SandboxRequest &r, bool isNew) {
    SandboxBills &bills = world.bills();
    const Json body = r.jsonBody();
    // The body is tested here already, because its id is read before refusalOf gets to judge its
    // form. For a changed bill null means the id is unknown, which refusalOf turns into a refusal.
    const Json stored = isNew || !body.is_object() ? Json() : bills.find(wholeOf(body, "id").value_or(0));
    if (const QString refusal = refusalOf(world, body, stored, isNew); !refusal.isEmpty())
        return SandboxReply::refusal(refusal);

    const int typeId = wholeOf(body, "type_id").value_or(0);
    const int status = wholeOf(body, "status").value_or(0);
    // Drawn only after the body has passed, since ids and numbers should go to bills that can be
    // stored.
    const int id = isNew ? bills.newBillId() : wholeOf(body, "id").value_or(0);
    const QString date = QString::fromStdString(stdTextOf(body, "date"));
    const Json user = sandboxFirmUser(world, r.account);
    const Json config = world.billType(typeId);
    // Asks the stored version, not the body, whether the bill was on the books before this save.
    const bool wasPosted = !stored.is_null() && stored.value("status", 0) >= 1;

    Json bill;
    bill["id"] = id;
    bill["firm_id"] = world.firmId;
    bill["type_id"] = typeId;
    bill["status"] = status;
    bill["settle"] = settleOf(typeId, numOf(body, "final_total"), numOf(body, "cash_money"));
    // 0 for a bill entered through this route; a changed bill keeps its mark, such as the 1 that
    // the bill centre gives its drafts.
    bill["source"] = stored.is_null() ? 0 : wholeOf(stored, "source").value_or(0);
    // Numbered like the bill type's configuration shows it: prefix, "MMdd", running number.
    bill["code"] = stored.is_null()
                     ? (QString::fromStdString(stdTextOf(config, "prefix")) + date.mid(5, 2) + date.mid(8, 2)
                        + QStringLiteral("%1").arg(world.takeBillNumber(typeId), 5, 10,
                                                   QChar(u'0')))
                           .toStdString()
                     : stdTextOf(stored, "code");
    bill["date"] = date.toStdString();
    if (stored.is_null()) {
        // An account without a user record still leaves a trace: the account name stands as maker,
        // with no id.
        bill["maker_id"] = user.is_null() ? Json() : user["owner_id"];
        bill["maker_name"] = user.is_null() ? r.account.toStdString() : stdTextOf(user, "user_name");
        bill["create_time"] = nowText().toStdString();
    } else {
        // Maker and creation time belong to the first save, whoever changes the bill later.
        bill["maker_id"] = stored["maker_id"];
        bill["maker_name"] = stored["maker_name"];
        bill["create_time"] = stored["create_time"];
    }
    // The time of posting is set once: saving a posted bill again keeps the first time, a draft
    // being posted gets the present one, and a bill saved as a draft has none.
    bill["account_time"] = status == 0 ? std::string() : wasPosted ? stdTextOf(stored, "account_time") : nowText().toStdString();

    const int tpId = wholeOf(body, "tp_id").value_or(0);
    // Null both without a partner and when the ledger has no lookup; the fields below then fall
    // back to empty text, null or 0.0.
    const Json partner = tpId && bills.ledger().partner ? bills.ledger().partner(tpId) : Json();
    bill["tp_id"] = tpId ? Json(tpId) : Json();
    bill["tp_name"] = partner.is_null() ? std::string() : stdTextOf(partner, "name");
    bill["tp_level_id"] = partner.is_null() ? Json() : idOf(partner, "level_id");
    bill["tp_type"] = partner.is_null() ? Json() : partner["type"];
    // The debt before this bill: without what its stored version put on the account.
    bill["fore_debt"] = partner.is_null() ? 0.0 : cents(numOf(partner, "debt") - debtEffect(stored));
    bill["tp_addr_id"] = idOf(body, "tp_addr_id");
    const int whseId = wholeOf(body, "whse_id").value_or(0);
    const int whseExId = wholeOf(body, "whse_ex_id").value_or(0);
    // Names are copied into the bill beside the ids, so it shows the warehouse, staff and shop
    // names as they were when it was saved. An unknown id leaves the name empty.
    const Json whse = record(world.warehouses, whseId);
    const Json whseEx = record(world.warehouses, whseExId);
    bill["whse_id"] = whseId ? Json(whseId) : Json();
    bill["whse_name"] = whse.is_null() ? std::string() : stdTextOf(whse, "name");
    bill["whse_ex_id"] = whseExId ? Json(whseExId) : Json();
    bill["whse_ex_name"] = whseEx.is_null() ? std::string() : stdTextOf(whseEx, "name");
    const Json owner = record(world.owners, wholeOf(body, "owner_id").value_or(0));
    bill["owner_id"] = idOf(body, "owner_id");
    bill["owner_name"] = owner.is_null() ? std::string() : stdTextOf(owner, "name");
    const Json shop = record(world.shops, wholeOf(body, "shop_id").value_or(0));
    bill["shop_id"] = idOf(body, "shop_id");
    bill["shop_name"] = shop.is_null() ? std::string() : stdTextOf(shop, "name");
    bill["delivery_name"] = stdTextOf(body, "delivery_name");
    // The client sends this as courier_no, while the document keeps it as courier_code.
    bill["courier_code"] = stdTextOf(body, "courier_no");
    bill["comment"] = stdTextOf(body, "comment");
    bill["summary"] = stdTextOf(body, "summary");
    // Without a number this must be 1.0, the full price, since the factor is multiplied with.
    bill["discount"] = body.contains("discount") && body["discount"].is_number() ? body["discount"] : Json(1.0);
    bill["promote_tips"] = "";
    bill["attach_info"] = listOf(body, "attach_info");
    for (const char *key : {"qty", "total", "round", "cart_total", "cash_money", "expenses_money", "final_total"})
        bill[key] = numOf(body, key);

    // Money lines are built anew on each save and get new ids, so ids from an earlier version do
    // not last.
    Json subjects = Json::array();
    for (const auto &s : listOf(body, "subject")) {
        Json line;
        line["id"] = bills.newPartId();
        line["name"] = stdTextOf(s, "name");
        line["code"] = stdTextOf(s, "code");
        line["money"] = numOf(s, "money");
        line["link_id"] = idOf(s, "link_id");
        subjects.push_back(std::move(line));
    }
    bill["subject"] = std::move(subjects);

    Json writeOff = Json::array();
    // For other types a write_off_list in the body is ignored, and the document gets an empty
    // list.
    if (kMoneyTypes.contains(typeId)) {
        for (const auto &w : listOf(body, "write_off_list")) {
            // Called without testing that the function is set or the bill found, because refusalOf
            // has already refused the body otherwise.
            const Json open = bills.ledger().openBill(wholeOf(w, "id").value_or(0));
            Json line;
            line["id"] = bills.newPartId();
            // Copies the state of the open bill at this moment; write_bill_id keeps the link to
            // it, and write_money holds the part written off here.
            for (const char *key : {"code", "date", "type_id", "status", "settle", "final_total", "cash_money"})
                line[key] = open[key];
            line["write_bill_id"] = wholeOf(w, "id").value_or(0);
            line["write_money"] = numOf(w, "money");
            writeOff.push_back(std::move(line));
        }
    }
    bill["write_off"] = std::move(writeOff);

    Json rows = Json::array();
    // Goods lines sent with a money or expense bill are left out, and its rows stay an empty list.
    if (kGoodsTypes.contains(typeId)) {
        // Taken from the stored version before it is replaced, as it alone tells which ids belong
        // to this bill.
        const QSet<int> keep = partIds(stored);
        for (const auto &line : listOf(body, "goods"))
            rows.push_back(rowOf(world, line, id, whseId, whseExId, keep));
    }
    bill["rows"] = std::move(rows);

    // Needs the finished document with its rows and serials, so it can only run here. It is the
    // last point at which the save can be refused; nothing has been stored yet.
    if (const auto refused = bills.serialRefusal(bill))
        return SandboxReply::refusal(*refused);

    // Put together before the bill is moved into the store, after which its fields can no longer
    // be read.
    Json out;
    out["id"] = id;
    out["code"] = bill["code"];
    out["type_id"] = typeId;
    out["summary"] = bill["summary"];
    out["settle"] = bill["settle"];
    bills.store(std::move(bill));
    return SandboxReply::ok(out);
}

// A bill the world was made with holds its lines as the generator wrote them:
// without the goods' counts and tracking, and with list prices only (bought and
// sold at them). The reply fills in what a saved bill would carry, so that it
// opens with its colours, sizes, prices and amounts.
void completeLines(const SandboxWorld &world, Json &bill) {
    // Changes the bill it is given, so callers pass a copy. Only missing fields are added; a value
    // that is there, even 0, stays.
    auto rows = bill.find("rows");
    if (rows == bill.end() || !rows->is_array())
        return;
    for (Json &row : *rows) {
        // For a goods the catalogue no longer holds, the counts and expiry fields stay missing,
        // but the amounts below are still filled in.
        const Json *goods = world.goods().find(wholeOf(row, "goods_id").value_or(0));
        if (goods) {
            // Each pair gives the field of the row and the list in the goods record whose length
            // fills it: three entries under "size" give a size_count of 3.
            const std::pair<const char *, const char *> counts[] = {
                {"spec_count", "specs"}, {"size_count", "size"}, {"color_count", "color"}};
            for (const auto &[key, list] : counts)
                if (!row.contains(key))
                    row[key] = int(goods->value(list, Json::array()).size());
            if (!row.contains("exp_state"))
                row["exp_state"] = goods->value("exp_state", false);
            for (const char *key : {"exp_days", "warn_days"})
                if (!row.contains(key))
                    row[key] = wholeOf(*goods, key).value_or(0);
        }
        auto details = row.find("details");
        if (details == row.end() || !details->is_array())
            continue;
        // Noted before the details are completed; their sum is used only if the row came without a
        // total of its own.
        const bool rowHasCart = row.contains("cart_total");
        double rowCart = 0;
        for (Json &d : *details) {
            // The three steps build on each other, so their order matters. A price of 100 with a
            // discount of 0.9 gives a cart_price of 90; 3 pieces with no rounding then give a
            // cart_total of 270. A missing discount counts as 1.0.
            if (!d.contains("cart_price"))
                d["cart_price"] = cents(numOf(d, "price") * (d.contains("discount") ? numOf(d, "discount") : 1.0));
            if (!d.contains("round"))
                d["round"] = 0.0;
            if (!d.contains("cart_total"))
                d["cart_total"] = cents(numOf(d, "qty") * numOf(d, "cart_price") - numOf(d, "round"));
            rowCart += numOf(d, "cart_total");
        }
        if (!rowHasCart)
            row["cart_total"] = cents(rowCart);
        if (!row.contains("round"))
            row["round"] = 0.0;
    }
}

SandboxReply info(const SandboxWorld &world, const SandboxRequest &r) {
    const SandboxBills &bills = world.bills();
    // A copy, so what is filled in below reaches the reply but not the store.
    Json bill = bills.find(r.queryValue(QStringLiteral("id")).toInt());
    if (bill.is_null())
        return SandboxReply::refusal(QStringLiteral("单据不存在：") + r.queryValue(QStringLiteral("id")));
    // The type is compared only if the client sends one; an id alone is enough to open a bill.
    if (r.hasQuery(QStringLiteral("type_id"))
        && r.queryValue(QStringLiteral("type_id")).toInt() != wholeOf(bill, "type_id").value_or(0))
        return SandboxReply::refusal(QStringLiteral("单据类型不匹配"));
    // Runs before the books add their part, so that they find the lines complete. The flag passed
    // there tells whether this account may see costs.
    completeLines(world, bill);
    world.books().decorate(bill, sandboxUserSeesCost(world, r.account));
    return SandboxReply::ok(bill);
}

SandboxReply modifyAddress(SandboxBills &bills, const SandboxRequest &r) {
    const Json body = r.jsonBody();
    const int id = body.is_object() ? wholeOf(body, "bill_id").value_or(0) : 0;
    // Gives the stored bill itself and not a copy, so the new address takes effect at once,
    // without a call to store. A body that is not an object leads to id 0.
    Json *bill = bills.edit(id);
    if (!bill)
        return SandboxReply::refusal(QStringLiteral("单据不存在：%1").arg(id));
    // Checked before the address is written, so a bill of another type stays untouched.
    if (!kSaleTypes.contains(wholeOf(*bill, "type_id").value_or(0)))
        return SandboxReply::refusal(QStringLiteral("只有销售单据可以修改收货地址"));
    (*bill)["tp_addr_id"] = idOf(body, "tp_addr_id");
    return SandboxReply::ok();
}

} // namespace

void register_bill_info(SandboxServer &server) {
    // POST and PUT share one handler and differ only in the flag for a new bill. The references
    // kept by the handlers need the world to live as long as the routes can be called.
    SandboxWorld &world = SandboxWorld::of(server);
    SandboxBills &bills = world.bills();
    server.route(QStringLiteral("GET"), QStringLiteral("bill/info"),
                 [&world](const SandboxRequest &r) { return info(world, r); });
    server.route(QStringLiteral("POST"), QStringLiteral("bill/info"),
                 [&world](const SandboxRequest &r) { return save(world, r, true); });
    server.route(QStringLiteral("PUT"), QStringLiteral("bill/info"),
                 [&world](const SandboxRequest &r) { return save(world, r, false); });
    server.route(QStringLiteral("POST"), QStringLiteral("bill/modify_address"),
                 [&bills](const SandboxRequest &r) { return modifyAddress(bills, r); });
}
