#pragma once

#include "sandbox_revision.h"

#include <QList>
#include <QPair>
#include <QMap>
#include <QString>
#include <QStringList>
#include <functional>
#include <nlohmann/json.hpp>
#include <optional>
#include <vector>

class SandboxServer;
class SandboxWorld;

// One movement of stock made by a posted bill: base units of one SKU, and of
// one batch when the line keeps batches, into (+) or out of (−) a warehouse.
struct SandboxStockMove {
    int billId = 0;
    int goodsId = 0;
    int whseId = 0;
    int specId = 0;
    int sizeId = 0;
    int colorId = 0;
    QString batchCode; // "" without batch
    QString prodDate;
    double qty = 0;
    QStringList sns; // the serial numbers moved with it (serial goods)
    bool operator==(const SandboxStockMove &) const = default;
};

// What the bill store needs of the partners' accounts; the world's partners
// (SandboxPartners) provide it.
struct SandboxPartnerLedger {
    using Json = nlohmann::ordered_json;
    // The partner record with its current debt; null when there is none.
    std::function<Json(int tpId)> partner;
    // An open bill of a partner (as report/account/bill lists it); null when none.
    std::function<Json(int billId)> openBill;
    // A posted bill enters the partner's account (sign 1) or leaves it again (−1).
    std::function<void(const Json &bill, int sign)> post;
};

// The bills the sandbox keeps, as bill/info gives them back. Storing a bill
// takes the effects of its previous version off stock and accounts and puts
// those of the new one on, so drafts move nothing and a posted bill moves
// its goods (with their serial numbers), its partner's debt and the money
// accounts of its money lines once. Orders move none of these. Part of the SandboxWorld: the
// world's year of business went in through store() too.
class SandboxBills {
public:
    using Json = nlohmann::ordered_json;

    // The store of a sandbox (every sandbox has one).
    static SandboxBills &of(SandboxServer &server);

    void setPartnerLedger(SandboxPartnerLedger ledger) { ledger_ = std::move(ledger); }
    const SandboxPartnerLedger &ledger() const { return ledger_; }

    // The stored document; null when there is none.
    Json find(int id) const { return bills_.value(id); }
    bool contains(int id) const { return bills_.contains(id); }
    // Does any stored bill hold a line of this goods?
    bool holdsGoods(int goodsId) const;
    // Every stored bill, by id.
    const QMap<int, Json> &stored() const { return bills_; }
    // Changes whenever a stored bill does.
    quint64 revision() const { return revision_.value(); }
    // What lets an index of the stored bills follow them without reading them
    // all again: the id of every bill stored, edited, taken back or removed, in
    // order. A copy, an assignment and forgetAll() start a new origin (and log).
    const std::vector<int> &changedBills() const { return changed_; }
    quint64 origin() const { return origin_.value(); }
    // Fresh ids: of bills, and of the rows, details, batches and money lines inside them.
    int newBillId() { return ++lastBillId_; }
    int newPartId() { return ++lastPartId_; }
    // The running number of a new bill of the type, counting on from `first`.
    int takeNumber(int typeId, int first) {
        const int n = numbers_.value(typeId, first);
        numbers_.insert(typeId, n + 1);
        return n;
    }

    // Keeps the document under its "id", replacing the version stored before.
    void store(Json bill);
    // A stored bill to change in what moves neither stock nor accounts (its
    // delivery address); null when there is none.
    Json *edit(int id);
    // A posted bill back to draft; none when the store does not hold the bill,
    // else the refusal text ("" when done).
    std::optional<QString> rollback(int id);
    // Deletes a draft; none when the store does not hold the bill, else the
    // refusal text ("" when done). A posted bill must go back to draft first.
    std::optional<QString> remove(int id);
    // Forgets every stored bill, their effects staying where they are: for tests
    // that list only the bills they make.
    void forgetAll() {
        bills_.clear();
        revision_.touch();
        origin_.touch();
        changed_.clear();
    }

    // Every stock movement since the sandbox started, oldest first (what the
    // world's year of business moved is in its bills and opening stock).
    const QList<SandboxStockMove> &stockMoves() const { return moves_; }
    // The net quantity the bills moved since the sandbox started of one SKU
    // (and batch, when given) in a warehouse.
    double stockMoved(int goodsId, int whseId, int specId, int sizeId = 0, int colorId = 0,
                      const std::optional<QString> &batchCode = {}) const;

    // Every stored bill by id, oldest id first.
    const QMap<int, Json> &documents() const { return bills_; }

    // The bill types that enter a partner's account: purchases and sales with
    // their returns, payments and receipts (not orders), and expense and income
    // bills with their unpaid difference.
    static bool movesDebt(int typeId);
    // Where a line of a posted bill moves its goods: per leg the warehouse and
    // 1 (in) or −1 (out); none for the types that move no stock.
    static QList<QPair<int, int>> stockLegs(const Json &bill, const Json &row);
    // The serial numbers of a bill's detail ("sn_list", a text joined by "," or a list).
    static QStringList serialsOf(const Json &detail);
    // Why a bill about to be stored cannot move its serial numbers (a number
    // named twice, taken out of a warehouse that does not hold it, brought in
    // while the firm holds it already); none when it can. The stored version
    // of the same id counts as undone.
    std::optional<QString> serialRefusal(const Json &bill) const;

    // The world these bills belong to (its staff rule who sees which bills).
    const SandboxWorld *world() const { return world_; }

private:
    friend class SandboxWorld;
    friend class SandboxGenerator;
    // Puts a posted bill's effects on stock and accounts (sign 1) or takes them off (−1).
    void post(const Json &bill, int sign);
    // The one road by which bills change stock.
    void moveStock(const SandboxStockMove &move);

    SandboxWorld *world_ = nullptr;
    QMap<int, Json> bills_;
    SandboxRevision revision_;
    SandboxRevision origin_;
    std::vector<int> changed_;
    QMap<int, int> numbers_; // by bill type
    int lastBillId_ = 80000; // above the ids of the hand-written bills
    int lastPartId_ = 600000;
    SandboxPartnerLedger ledger_;
    QList<SandboxStockMove> moves_;
    bool logMoves_ = true; // off while a firm's year is made: its log starts with the sandbox
};
