/*
 * Keeps the bills and carries the effects of posted ones into stock, partner debt, money and
 * books. post works both ways: sign 1 applies a bill and −1 takes the same amounts back, so store
 * undoes the old version before it posts the new one, and rollback undoes before it makes a draft.
 * legsOf decides which warehouses a line touches, and moveStock writes each move. serialRefusal
 * changes nothing and compares a bill with its stored version, so it has to be asked before store
 * replaces that version.
 */
#include "sandbox_bills.h"

#include "sandbox_values.h"
#include "sandbox_stock.h"
#include "sandbox_world.h"

#include <QHash>
#include <QSet>
#include <cmath>
#include <utility>
#include <vector>

namespace {

using Json = nlohmann::ordered_json;
using sandbox_json::intOf;
using sandbox_json::numOf;
using sandbox_json::textOf;

// Quantities keep their decimals without binary noise.
double exact(double v) { return std::round(v * 1e6) / 1e6; }

// One warehouse that a line touches. A transfer line has two legs, so its goods leave one
// warehouse and enter the other in the same posting.
struct Leg {
    int whseId;
    int direction; // 1 into the warehouse, −1 out of it
};

// Where one line of a bill type moves its goods. Orders (3, 6, 12) move nothing.
std::vector<Leg> legsOf(int typeId, const Json &row, int whseId, int whseExId) {
    const auto expand = row.find("expand");
    // Only a literal true marks a product; when the field is missing or of another type the line
    // counts as a material.
    const bool product = expand != row.end() && expand->is_boolean() && expand->get<bool>();
    switch (typeId) {
    case 1: // purchase
    case 5: // sale return
    case 8: // stock gain
    case 10: // stock check, by the difference to stock
        // A stock check shares the inward leg because its difference carries its own sign:
        // counting 8 where 10 are in stock gives −2, which takes 2 out.
        return {{whseId, 1}};
    case 2: // purchase return
    case 4: // sale
    case 9: // stock loss
        return {{whseId, -1}};
    case 7: // transfer
        return {{whseId, -1}, {whseExId, 1}};
    case 11: // assembly: materials out, products in
        return product ? std::vector<Leg>{{whseExId, 1}} : std::vector<Leg>{{whseId, -1}};
    // No legs means no stock move, but post still hands such a bill to money and books.
    default:
        return {};
    }
}

} // namespace

QList<QPair<int, int>> SandboxBills::stockLegs(const Json &bill, const Json &row) {
    // A warehouse on the line wins over the bill's; 0 counts as not set.
    const int whseId = intOf(row, "whse_id") ? intOf(row, "whse_id") : intOf(bill, "whse_id");
    const int whseExId = intOf(row, "whse_ex_id") ? intOf(row, "whse_ex_id") : intOf(bill, "whse_ex_id");
    QList<QPair<int, int>> out;
    for (const Leg &leg : legsOf(intOf(bill, "type_id"), row, whseId, whseExId))
        out.append({leg.whseId, leg.direction});
    return out;
}

SandboxBills &SandboxBills::of(SandboxServer &server) { return SandboxWorld::of(server).bills(); }

// Saves a new bill or replaces the one with the same id. A sale of 5 saved again with 3 first puts
// 5 back and then takes 3, so 3 are out in the end. Drafts pass through post without effect.
void SandboxBills::store(Json bill) {
    const int id = intOf(bill, "id");
    // The undo needs the old version as it was posted, so it has to run before the assignment
    // below overwrites it.
    if (const auto it = bills_.constFind(id); it != bills_.constEnd())
        post(*it, -1);
    post(bill, 1);
    bills_[id] = std::move(bill); // QMap::insert would copy the document
    revision_.touch();
    changed_.push_back(id);
}

// Gives direct access without any posting. Changing a field that post reads, such as a quantity or
// the status, would leave stock as it was and make a later undo take back other amounts than were
// applied. The id is logged as changed even when no such bill exists.
SandboxBills::Json *SandboxBills::edit(int id) {
    revision_.touch();
    changed_.push_back(id);
    const auto it = bills_.find(id);
    return it == bills_.end() ? nullptr : &*it;
}

// No value means there is no such bill, a text is the reason for refusing, and an empty string is
// success. remove answers in the same way.
std::optional<QString> SandboxBills::rollback(int id) {
    const auto it = bills_.find(id);
    if (it == bills_.end())
        return std::nullopt;
    if (it->value("status", 0) == 0)
        return QStringLiteral("单据已是草稿");
    // Must run while the status still says posted, because post skips drafts and the amounts would
    // otherwise stay applied.
    post(*it, -1);
    revision_.touch();
    changed_.push_back(id);
    (*it)["status"] = 0;
    (*it)["settle"] = 0;
    (*it)["account_time"] = "";
    return QString();
}

std::optional<QString> SandboxBills::remove(int id) {
    const auto it = bills_.find(id);
    if (it == bills_.end())
        return std::nullopt;
    // A draft has nothing applied, so the erase below needs no undo.
    if (it->value("status", 0) != 0)
        return QStringLiteral("已过账的单据不能删除，请先改为草稿");
    bills_.erase(it);
    revision_.touch();
    changed_.push_back(id);
    return QString();
}

// Adds up the move log, which grows only while logMoves_ is set. Undoing moves are logged with the
// opposite sign and cancel out: −5, +5, −3 gives −3. Without a batch code all batches count; an
// empty one selects the moves that have none.
double SandboxBills::stockMoved(int goodsId, int whseId, int specId, int sizeId, int colorId,
                                const std::optional<QString> &batchCode) const {
    double sum = 0;
    for (const auto &m : moves_)
        if (m.goodsId == goodsId && m.whseId == whseId && m.specId == specId && m.sizeId == sizeId
            && m.colorId == colorId && (!batchCode || m.batchCode == *batchCode))
            sum += m.qty;
    return exact(sum);
}

// Drafts count as well, since the status is not looked at.
bool SandboxBills::holdsGoods(int goodsId) const {
    for (const Json &bill : bills_)
        for (const auto &row : bill.value("rows", Json::array()))
            if (intOf(row, "goods_id") == goodsId)
                return true;
    return false;
}

// post also asks for a partner in tp_id before it touches the ledger, so a listed type alone is
// not enough.
bool SandboxBills::movesDebt(int typeId) {
    // Expense and income bills owe their partner what the accounts did not pay.
    static const QList<int> types{13, 1, 2, 14, 4, 5, 15, 16};
    return types.contains(typeId);
}

// Accepts a comma-separated string or an array of strings. "A1, ,B2" gives A1 and B2; a missing
// field or one of another type gives an empty list.
QStringList SandboxBills::serialsOf(const Json &detail) {
    QStringList out;
    const auto it = detail.find("sn_list");
    if (it == detail.end())
        return out;
    if (it->is_string()) {
        for (const QString &sn : QString::fromStdString(it->get<std::string>()).split(u',', Qt::SkipEmptyParts))
            if (!sn.trimmed().isEmpty())
                out.append(sn.trimmed());
    } else if (it->is_array()) {
        for (const auto &sn : *it)
            if (sn.is_string() && !sn.get<std::string>().empty())
                out.append(QString::fromStdString(sn.get<std::string>()));
    }
    return out;
}

// Returns the reason a bill's serial numbers cannot be posted, or no value when they can. It
// collects what the bill takes out and brings in, does the same for the stored version, and judges
// each number as if that version had already been undone. Drafts pass, since they move nothing.
std::optional<QString> SandboxBills::serialRefusal(const Json &bill) const {
    if (!world_ || bill.value("status", 0) < 1)
        return std::nullopt;
    const int typeId = intOf(bill, "type_id");
    // post moves no serials for a stock check, so there is nothing to test.
    if (typeId == 10)
        return std::nullopt;
    using Held = QHash<QString, SandboxStock::Key>;
    // What one posted bill takes out (−1) and brings in (+1), number by number.
    const auto movesOf = [this, typeId](const Json &b, Held &out, Held &in, QString *twice) {
        // Static, because listAt returns a reference to it when a list is missing.
        static const Json kNone = Json::array();
        const auto listAt = [](const Json &j, const char *key) -> const Json & {
            const auto it = j.find(key);
            return it != j.end() && it->is_array() ? *it : kNone;
        };
        QSet<QString> named;
        for (const auto &row : listAt(b, "rows")) {
            const int goodsId = intOf(row, "goods_id");
            const Json *goods = std::as_const(world_->goods()).find(goodsId);
            if (!goods || !goods->value("sn_state", false))
                continue;
            const int whseId = intOf(row, "whse_id") ? intOf(row, "whse_id") : intOf(b, "whse_id");
            const int whseExId = intOf(row, "whse_ex_id") ? intOf(row, "whse_ex_id") : intOf(b, "whse_ex_id");
            for (const auto &detail : listAt(row, "details")) {
                const QStringList sns = serialsOf(detail);
                for (const QString &sn : sns) {
                    if (twice && named.contains(sn) && twice->isEmpty())
                        *twice = sn;
                    // Recorded once per detail, outside the loop over legs, so the two legs of a
                    // transfer do not count as a repeat. The set spans all lines of the bill.
                    named.insert(sn);
                }
                const double qty = numOf(detail, "qty");
                for (const Leg &leg : legsOf(typeId, row, whseId, whseExId)) {
                    const SandboxStock::Key key{leg.whseId, goodsId, intOf(detail, "spec_id"), intOf(detail, "size_id"),
                                                intOf(detail, "color_id")};
                    // The sign of the quantity can turn a leg round: a sale line of −1 brings its
                    // number in. The hash key joins goods id and number, as in "12|A1", so equal
                    // numbers of different goods stay apart here.
                    for (const QString &sn : sns)
                        (leg.direction * qty >= 0 ? in : out).insert(QString::number(goodsId) + u'|' + sn, key);
                }
            }
        }
    };
    Held out, in, oldOut, oldIn;
    QString twice;
    movesOf(bill, out, in, &twice);
    if (!twice.isEmpty())
        return QStringLiteral("序列号重复：") + twice;
    const Json stored = find(intOf(bill, "id"));
    // A stored draft never moved anything, so there is nothing of it to undo.
    if (!stored.is_null() && stored.value("status", 0) >= 1)
        movesOf(stored, oldOut, oldIn, nullptr);
    const SandboxStock &stock = world_->stock();
    // held once the stored version is undone: what it brought in leaves, what it took out is back
    const auto heldAfterUndo = [&](const QString &k, const SandboxStock::Key &key) {
        // Take a sale of A1 that is saved again: A1 is not in stock now, but the stored version
        // took it from this same key, so it counts as held and the sale passes. section from field
        // 1 on keeps a number that itself contains "|" whole.
        const bool now = stock.serials(key).contains(k.section(u'|', 1));
        const bool broughtBefore = oldIn.contains(k) && oldIn.value(k) == key;
        const bool takenBefore = oldOut.contains(k) && oldOut.value(k) == key;
        return (now && !broughtBefore) || takenBefore;
    };
    for (auto it = out.constBegin(); it != out.constEnd(); ++it)
        if (!heldAfterUndo(it.key(), *it))
            return QStringLiteral("序列号不在库存中：") + it.key().section(u'|', 1);
    for (auto it = in.constBegin(); it != in.constEnd(); ++it) {
        if (out.contains(it.key()))
            continue; // moved between warehouses
        const QString sn = it.key().section(u'|', 1);
        const auto at = stock.serialAt(it->goodsId, sn);
        // Refused when the number stays in stock somewhere after the undo, or when the stored
        // version had taken it out, because the undo puts it back.
        if ((at && heldAfterUndo(it.key(), *at)) || oldOut.contains(it.key()))
            return QStringLiteral("序列号已在库存中：") + sn;
    }
    return std::nullopt;
}

// Each stock quantity is multiplied by sign, so an undo needs the same document that was posted.
// Lines go to stock first, then the whole bill goes to the ledger, money and books.
void SandboxBills::post(const Json &bill, int sign) {
    if (bill.value("status", 0) < 1)
        return; // a draft moves nothing
    const int typeId = intOf(bill, "type_id");
    const int billId = intOf(bill, "id");
    // A stock check moves by the difference of the counted quantity to stock.
    const char *qtyKey = typeId == 10 ? "diff_qty" : "qty";
    static const Json kNone = Json::array();
    const auto listAt = [](const Json &j, const char *key) -> const Json & {
        const auto it = j.find(key);
        return it != j.end() && it->is_array() ? *it : kNone;
    };
    for (const auto &row : listAt(bill, "rows")) {
        const int whseId = intOf(row, "whse_id") ? intOf(row, "whse_id") : intOf(bill, "whse_id");
        const int whseExId = intOf(row, "whse_ex_id") ? intOf(row, "whse_ex_id") : intOf(bill, "whse_ex_id");
        const int goodsId = intOf(row, "goods_id");
        // Serial numbers move with serial goods; a stock check counts them without moving any.
        const Json *goods = world_ ? std::as_const(world_->goods()).find(goodsId) : nullptr;
        const bool serialGoods = typeId != 10 && goods && goods->value("sn_state", false);
        for (const Leg &leg : legsOf(typeId, row, whseId, whseExId)) {
            for (const auto &detail : listAt(row, "details")) {
                SandboxStockMove move;
                move.billId = billId;
                move.goodsId = goodsId;
                move.whseId = leg.whseId;
                move.specId = intOf(detail, "spec_id");
                move.sizeId = intOf(detail, "size_id");
                move.colorId = intOf(detail, "color_id");
                const auto rateAt = detail.find("unit_rate");
                const double rate = rateAt != detail.end() && rateAt->is_number() ? rateAt->get<double>() : 1.0;
                // Turns the entered quantity into base units with its direction: 2 boxes of rate
                // 12 on a sale give 2 × 12 × −1 = −24, and undoing that gives +24.
                const double factor = rate * leg.direction * sign;
                if (serialGoods)
                    move.sns = serialsOf(detail);
                const Json &batchs = listAt(detail, "batchs");
                // Without batches the detail's own quantity moves; with them only the batch
                // quantities do, so the goods are not counted twice.
                if (batchs.empty()) {
                    move.qty = exact(numOf(detail, qtyKey) * factor);
                    moveStock(move);
                    continue;
                }
                for (const auto &batch : batchs) {
                    move.batchCode = textOf(batch, "code");
                    move.prodDate = textOf(batch, "prod_date");
                    move.qty = exact(numOf(batch, qtyKey) * factor);
                    moveStock(move);
                    move.sns.clear(); // the serials go with the first batch
                }
            }
        }
    }
    // The ledger hook may be unset, in which case debts are left out.
    if (movesDebt(typeId) && intOf(bill, "tp_id") && ledger_.post)
        ledger_.post(bill, sign);
    if (world_) {
        world_->money().post(bill, sign);
        world_->books().post(bill, sign);
    }
}

// A move of quantity 0 still goes on when it carries serial numbers. Without a world the move is
// at most logged.
void SandboxBills::moveStock(const SandboxStockMove &move) {
    if (move.qty == 0 && move.sns.isEmpty())
        return;
    if (logMoves_)
        moves_.append(move);
    if (!world_)
        return;
    if (!move.sns.isEmpty()) {
        const SandboxStock::Key key{move.whseId, move.goodsId, move.specId, move.sizeId, move.colorId};
        // The sign alone decides between adding and removing, so undoing a sale, with its positive
        // quantity, puts the numbers back.
        if (move.qty >= 0)
            world_->stock().addSerials(key, move.sns);
        else
            world_->stock().removeSerials(key, move.sns);
    }
    if (move.qty == 0)
        return;
    world_->stock().moveBase({.whseId = move.whseId,
                                        .goodsId = move.goodsId,
                                        .specId = move.specId,
                                        .sizeId = move.sizeId,
                                        .colorId = move.colorId},
                                       move.qty, move.batchCode, move.prodDate);
}
