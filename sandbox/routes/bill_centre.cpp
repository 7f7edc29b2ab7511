/*
 * Lets the sandbox's bill centre copy, order, ship, merge and page through many bills in one
 * request, and search the goods catalogue for its filter. A request's body is first turned into
 * copies of the bills it names; handlers work on those copies, and a change counts only once it is
 * handed back to the bill store. Copying and merging share one path that renumbers a document into
 * a fresh draft. Shipping drafts also asks the stock, one bill after the other, so the order of
 * the bills can decide which of them go out. Requests that cannot be met are answered with a
 * refusal before an id or bill number is drawn.
 */
#include "sandbox_bill_query.h"
#include "clock/clock.h"
#include "sandbox_values.h"
#include "sandbox_bills.h"
#include "sandbox_goods.h"
#include "sandbox_server.h"
#include "sandbox_stock.h"
#include "sandbox_world.h"

#include <QDateTime>
#include <QHash>
#include <QSet>
#include <algorithm>
#include <cmath>

// What the bill centre changes in many bills at once; the query of each is
// the list's query (as bill/list reads it), the body names the bills:
//   POST bill/copy           {id} → a new draft of the bill: {id, type_id, code}
//   POST bill/batch_process  {dst_status 1|2, id_list, select_all} → orders drafts (1), or ships sales
//                            (types 4, 5, 6) not yet shipped (2); a shipment the stock cannot cover is
//                            skipped → {process_count, send_count}
//   POST bill/batch_merge    {dst_type_id, id_list, select_all} → one new draft of the summed lines,
//                            head of the first bill → {id, type_id, code}
//   POST bill/batch_print    prt_page, prt_page_size; {id_list, select_all} → [{id, type_id}] of that page
// and the look-ups of the bill list's filter:
//   GET  base/goods/list     page, page_size, q (code, name or barcode) → goods of the catalogue
namespace bill_centre_route {
namespace {

using Json = nlohmann::ordered_json;
using sandbox_json::intOf;
using sandbox_json::numOf;

double exact(double v) { return std::round(v * 1e6) / 1e6; }
std::string nowText() { return Clock::now().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")).toStdString(); }

// The three lists share no type, so each type has one kind at most. Type 12 counts as goods when
// it is a source, yet batchMerge refuses it as a target.
const QList<int> kGoodsTypes{4, 5, 6, 1, 2, 3, 8, 9, 10, 12, 7, 11};
const QList<int> kCashTypes{14, 13};
const QList<int> kExpenseTypes{16, 15};

// The kind of a bill type: 0 goods, 1 cash, 2 expense, −1 none.
int kindOf(int typeId) {
    if (kGoodsTypes.contains(typeId))
        return 0;
    if (kCashTypes.contains(typeId))
        return 1;
    // A type in none of the lists, 0 for a missing one included, gives −1, which batchMerge relies
    // on to refuse it.
    return kExpenseTypes.contains(typeId) ? 2 : -1;
}

// The bills a batch names: the listed ones under select_all, else the ids sent that the store holds.
QList<Json> namedBills(const SandboxBills &bills, const SandboxRequest &r, const Json &body) {
    // The result holds copies: a caller may change them freely, but must store each one it wants
    // kept.
    QList<Json> out;
    if (body.value("select_all", false))
        return sandboxListedBills(bills, r);
    // A missing id_list reads as an empty array, and one of another shape gives no bills;
    // batchMerge refuses an empty result, while the other batches answer with zeros or an empty
    // page.
    const Json ids = body.value("id_list", Json::array());
    if (!ids.is_array())
        return out;
    // Ids that are not whole numbers or that the store does not hold are dropped without a
    // refusal. The order sent is kept, and it decides which bill gives a merge its head.
    for (const Json &id : ids)
        if (id.is_number_integer() && bills.contains(id.get<int>()))
            out << bills.find(id.get<int>());
    return out;
}

// A new bill's number by the firm's numbering, as bill/info gives one:
// prefix, "MMdd" of the day it is made, running number.
std::string newCode(SandboxWorld &world, int typeId) {
    const QString prefix = QString::fromStdString(world.billType(typeId).value("prefix", std::string()));
    // Drawn once per draft. The number is padded to five digits: prefix "AB", 7 March and number
    // 42 give "AB030700042"; a number above 99999 simply makes the code longer.
    const int number = world.takeBillNumber(typeId);
    return (prefix + Clock::today().toString(QStringLiteral("MMdd"))
            + QStringLiteral("%1").arg(number, 5, 10, QChar(u'0')))
        .toStdString();
}

// A draft made from a document: new ids inside, nothing posted, nothing paid.
Json asNewDraft(SandboxWorld &world, Json bill, int typeId) {
    // The bill comes in by value, so the document it was made from stays as it is. Nothing is
    // stored here either; the caller completes the draft and stores it.
    SandboxBills &bills = world.bills();
    const int id = bills.newBillId();
    bill["id"] = id;
    bill["type_id"] = typeId;
    bill["code"] = newCode(world, typeId);
    // Status 0 marks the draft, which is what lets batchProcess order or ship it later. The
    // payment and the times of the source must go with it, or the draft would look paid, posted or
    // sent.
    bill["status"] = 0;
    bill["settle"] = 0;
    bill["source"] = 1;
    bill["cash_money"] = 0.0;
    bill["create_time"] = nowText();
    bill["account_time"] = "";
    bill["send_time"] = "";
    bill.erase("money_list");
    bill.erase("write_off_list");
    // The rows are taken out, renumbered and put back. Other fields of a row, such as goods and
    // amounts, pass through unchanged.
    Json rows = bill.value("rows", Json::array());
    for (Json &row : rows) {
        // Drawn before the details are visited, because each detail must point to the new row
        // through row_id and not to the row of the source bill.
        const int rowId = bills.newPartId();
        row["id"] = rowId;
        row["bill_id"] = id;
        // A row without details gains a null member here, and looping over null does nothing.
        for (Json &d : row["details"]) {
            d["id"] = bills.newPartId();
            d["bill_id"] = id;
            d["row_id"] = rowId;
            for (Json &b : d["batchs"])
                b["id"] = bills.newPartId();
        }
    }
    bill["rows"] = std::move(rows);
    return bill;
}

// Must be called before the draft is moved into the store, as the moved-from object no longer has
// these fields.
Json madeReply(const Json &bill) {
    return Json{{"id", bill["id"]}, {"type_id", bill["type_id"]}, {"code", bill["code"]}};
}

SandboxReply copy(SandboxWorld &world, const SandboxRequest &r) {
    SandboxBills &bills = world.bills();
    const int id = intOf(r.jsonBody(), "id");
    // Checked first, so that an unknown id, or 0 when none is sent, is refused before asNewDraft
    // draws an id and a number.
    if (!bills.contains(id))
        return SandboxReply::refusal(QStringLiteral("单据不存在"));
    Json draft = asNewDraft(world, bills.find(id), intOf(bills.find(id), "type_id"));
    const Json reply = madeReply(draft);
    bills.store(std::move(draft));
    return SandboxReply::ok(reply);
}

// Whether the warehouses hold what a draft's lines take out when it is posted.
bool stockCovers(SandboxServer &server, const Json &bill) {
    if (intOf(bill, "type_id") != 4)
        return true; // returns bring goods in; orders move none
    const SandboxStock &stock = SandboxStock::of(server);
    // Two maps share one text name per warehouse and SKU: need sums what all lines take, keys
    // leads back to the key the stock is asked with. Summing first matters when a SKU stands on
    // several lines: with 5 in stock, lines of 3 and 4 would each fit alone, but together they
    // need 7.
    QHash<QString, double> need;
    QHash<QString, SandboxStock::Key> keys;
    for (const Json &row : bill.value("rows", Json::array())) {
        // A line's own warehouse wins; a line with none, or 0, takes from the bill's.
        const int whseId = intOf(row, "whse_id") ? intOf(row, "whse_id") : intOf(bill, "whse_id");
        for (const Json &d : row.value("details", Json::array())) {
            const SandboxStock::Key key{whseId, intOf(row, "goods_id"), intOf(d, "spec_id"), intOf(d, "size_id"),
                                        intOf(d, "color_id")};
            const QString name = QStringLiteral("%1/%2/%3/%4/%5")
                                     .arg(key.whseId).arg(key.goodsId).arg(key.specId).arg(key.sizeId).arg(key.colorId);
            // A detail without a numeric unit_rate counts with a rate of 1.
            const double rate = d.contains("unit_rate") && d["unit_rate"].is_number() ? d["unit_rate"].get<double>() : 1.0;
            need[name] += numOf(d, "qty") * rate;
            keys.insert(name, key);
        }
    }
    // Both sides are rounded so that a need equal to the stock is not refused over the last binary
    // digits. One SKU that falls short fails the whole bill, and a bill without lines is covered.
    for (auto it = need.constBegin(); it != need.constEnd(); ++it)
        if (exact(stock.qty(keys.value(it.key()))) < exact(it.value()))
            return false;
    return true;
}

SandboxReply batchProcess(SandboxServer &server, SandboxBills &bills, const SandboxRequest &r) {
    const Json body = r.jsonBody();
    const int dst = intOf(body, "dst_status");
    // Checked before any bill is touched, so an unsupported target, a missing one included,
    // changes nothing.
    if (dst != 1 && dst != 2)
        return SandboxReply::refusal(QStringLiteral("不支持的处理方式"));
    int processCount = 0;
    int sendCount = 0;
    // Each bill is stored before the next is looked at, so the stock check of a later draft sees
    // the stock as the earlier shipments left it. A skipped bill does not stop the rest.
    for (Json bill : namedBills(bills, r, body)) {
        const int status = intOf(bill, "status");
        const int typeId = intOf(bill, "type_id");
        if (dst == 1) {
            // Ordering takes drafts of every type; a bill already ordered or shipped is passed
            // over, so its account_time is not overwritten.
            if (status != 0)
                continue;
            bill["status"] = 1;
            bill["account_time"] = nowText();
            bills.store(std::move(bill));
            ++processCount;
            continue;
        }
        if (status >= 2 || typeId < 4 || typeId > 6)
            continue;
        // Only a draft has its stock checked and its account_time set; a bill of status 1 was
        // posted earlier and keeps its time. A shipped draft therefore counts twice: one draft and
        // one ordered sale, both shipped, give process_count 1 and send_count 2.
        if (status == 0) {
            if (!stockCovers(server, bill))
                continue;
            bill["account_time"] = nowText();
            ++processCount;
        }
        bill["status"] = 2;
        bill["send_time"] = nowText();
        bills.store(std::move(bill));
        ++sendCount;
    }
    return SandboxReply::ok(Json{{"process_count", processCount}, {"send_count", sendCount}});
}

// The lines of many bills summed per goods and SKU, in the order first met.
Json summedRows(const QList<Json> &sources) {
    Json rows = Json::array();
    // Holds positions and not pointers, because adding a row can move the whole array in memory.
    QHash<int, size_t> rowOfGoods;
    for (const Json &bill : sources)
        for (const Json &row : bill.value("rows", Json::array())) {
            const int goodsId = intOf(row, "goods_id");
            if (!rowOfGoods.contains(goodsId)) {
                // The first row met for a goods lends its other fields, such as name and
                // warehouse. Its details are emptied because the loop below adds them again
                // together with those of later rows.
                Json first = row;
                first["details"] = Json::array();
                rowOfGoods.insert(goodsId, rows.size());
                rows.push_back(std::move(first));
            }
            Json &target = rows[rowOfGoods.value(goodsId)];
            for (const Json &d : row.value("details", Json::array())) {
                // Points into the target's details. That is sound because the array grows only
                // when no match was found, and the pointer is not used after that.
                Json *same = nullptr;
                for (Json &t : target["details"])
                    if (intOf(t, "spec_id") == intOf(d, "spec_id") && intOf(t, "size_id") == intOf(d, "size_id")
                        && intOf(t, "color_id") == intOf(d, "color_id"))
                        same = &t;
                // A SKU met for the first time is taken over whole, so its price and remaining
                // fields are those of the first bill. Later details of the same spec, size and
                // colour only add to it: 2 for 20.00 and then 3 for 30.00 leave 5 for 50.00.
                if (!same) {
                    Json copy = d;
                    copy["batchs"] = Json::array(); // batches and serials are chosen again on the draft
                    copy["sn_list"] = "";
                    target["details"].push_back(std::move(copy));
                    continue;
                }
                (*same)["qty"] = exact(numOf(*same, "qty") + numOf(d, "qty"));
                (*same)["total"] = exact(numOf(*same, "total") + numOf(d, "total"));
            }
        }
    return rows;
}

SandboxReply batchMerge(SandboxWorld &world, const SandboxRequest &r) {
    SandboxBills &bills = world.bills();
    const Json body = r.jsonBody();
    const int dst = intOf(body, "dst_type_id");
    const QList<Json> sources = namedBills(bills, r, body);
    if (sources.isEmpty())
        return SandboxReply::refusal(QStringLiteral("你没有选择任何单据，无法进行合并转换"));
    // Types may differ as long as the kind is one: types 4 and 1 give {0} and pass, types 4 and 14
    // give {0, 1} and are refused.
    QSet<int> kinds;
    for (const Json &bill : sources)
        kinds.insert(kindOf(intOf(bill, "type_id")));
    if (kinds.size() > 1 || kinds.contains(-1))
        return SandboxReply::refusal(QStringLiteral("你选择多张不同种类的单据，无法进行数据合并转换"));
    // A missing target reads as 0, whose kind is −1. The check above has ruled −1 out for the
    // sources, so the two cannot be equal.
    if (kindOf(dst) != *kinds.begin() || dst == 12)
        return SandboxReply::refusal(QStringLiteral("不能转换成该类型的单据"));
    // Partner, warehouse and the other head fields come from the first bill, even where the rest
    // differ.
    Json head = sources.first();
    head["rows"] = summedRows(sources);
    // Runs after the summing, so that ids are drawn for the rows of the merged bill and not for
    // those of every source.
    Json draft = asNewDraft(world, std::move(head), dst);
    // Added up from the heads of the source bills, then written over the figures the draft took
    // from the first: totals of 100 and 50 give 150 in total, cart_total and final_total.
    double qty = 0, total = 0;
    for (const Json &bill : sources) {
        qty += numOf(bill, "qty");
        total += numOf(bill, "total");
    }
    draft["qty"] = exact(qty);
    draft["total"] = exact(total);
    draft["cart_total"] = exact(total);
    draft["final_total"] = exact(total);
    draft["summary"] = QStringLiteral("合并%1张单据").arg(sources.size()).toStdString();
    const Json reply = madeReply(draft);
    bills.store(std::move(draft));
    return SandboxReply::ok(reply);
}

SandboxReply batchPrint(const SandboxBills &bills, const SandboxRequest &r) {
    const QList<Json> named = namedBills(bills, r, r.jsonBody());
    // A missing or unreadable page counts as 1. A missing size is raised to the lower limit, so it
    // gives a page of one bill.
    const int page = std::max(1, r.queryValue(QStringLiteral("prt_page")).toInt());
    const int size = std::clamp(r.queryValue(QStringLiteral("prt_page_size")).toInt(), 1, 50);
    Json out = Json::array();
    // Widened before the multiplication, so a large page number is not multiplied as an int. Page
    // 3 of 20 starts at index 40; a page past the end gives an empty array.
    for (qsizetype i = qsizetype(page - 1) * size; i < named.size() && out.size() < size_t(size); ++i)
        out.push_back(Json{{"id", named[i]["id"]}, {"type_id", named[i]["type_id"]}});
    return SandboxReply::ok(out);
}

SandboxReply goodsList(const SandboxGoods &goods, const SandboxRequest &r) {
    const QString q = r.queryValue(QStringLiteral("q")).trimmed();
    // Gives empty text for a field that is missing or not a string, so such goods just do not
    // match instead of raising an error.
    const auto textOf = [](const Json &g, const char *key) {
        return g.contains(key) && g[key].is_string() ? QString::fromStdString(g[key].get<std::string>()) : QString();
    };
    // Pointers, so that only the goods of the page asked for are copied. The code is matched
    // without regard to case, name and barcode as typed, and an empty q takes all goods.
    QList<const Json *> found;
    for (const Json &g : goods.all())
        if (q.isEmpty() || textOf(g, "code").contains(q, Qt::CaseInsensitive) || textOf(g, "name").contains(q)
            || textOf(g, "barcode").contains(q))
            found << &g;
    const int page = std::max(1, r.queryValue(QStringLiteral("page")).toInt());
    const int size = std::clamp(r.queryValue(QStringLiteral("page_size")).toInt(), 1, 200);
    Json out = Json::array();
    for (qsizetype i = qsizetype(page - 1) * size; i < found.size() && out.size() < size_t(size); ++i) {
        const Json &g = *found[i];
        Json row;
        // Only the fields a goods has are sent; a missing one is left out and not sent as null.
        for (const char *key : {"id", "code", "name", "barcode", "class_id", "unit_name", "status"})
            if (g.contains(key))
                row[key] = g[key];
        out.push_back(std::move(row));
    }
    return SandboxReply::ok(out);
}

} // namespace
} // namespace bill_centre_route

void register_bill_centre(SandboxServer &server) {
    // The handlers keep references to the world, its bills and the goods, so these must live as
    // long as the server may call the routes.
    SandboxWorld &world = SandboxWorld::of(server);
    SandboxBills &bills = world.bills();
    const QString post = QStringLiteral("POST");
    server.route(post, QStringLiteral("bill/copy"), [&world](const SandboxRequest &r) { return bill_centre_route::copy(world, r); });
    server.route(post, QStringLiteral("bill/batch_process"), [&server, &bills](const SandboxRequest &r) {
        return bill_centre_route::batchProcess(server, bills, r);
    });
    server.route(post, QStringLiteral("bill/batch_merge"),
                 [&world](const SandboxRequest &r) { return bill_centre_route::batchMerge(world, r); });
    server.route(post, QStringLiteral("bill/batch_print"),
                 [&bills](const SandboxRequest &r) { return bill_centre_route::batchPrint(bills, r); });
    const SandboxGoods &goods = SandboxGoods::of(server);
    server.route(QStringLiteral("GET"), QStringLiteral("base/goods/list"),
                 [&goods](const SandboxRequest &r) { return bill_centre_route::goodsList(goods, r); });
}
