#pragma once

#include <QHash>
#include <QList>
#include <nlohmann/json.hpp>
#include <vector>

class SandboxServer;
class SandboxWorld;

// The firm's trading partners (customers and suppliers in one id space), their
// account totals, open bills and delivery addresses. Part of the SandboxWorld:
// posted bills enter the accounts through post(), so every debt is the
// partner's opening debt plus what its bills and write-offs did.
class SandboxPartners {
public:
    using Json = nlohmann::ordered_json;

    static SandboxPartners &of(SandboxServer &server);

    // Customers, then suppliers, as base/tp/list gives them.
    const Json &all() const { return partners_; }
    const Json &accounts() const { return accounts_; }
    const Json &openBills() const { return openBills_; }
    Json &addresses() { return addresses_; }
    const Json &addresses() const { return addresses_; }
    int newAddressId() { return ++lastAddressId_; }

    const Json *partner(int id) const;
    Json *partner(int id);
    // The account totals of a partner; null when it has none yet.
    const Json *account(int tpId) const;
    Json *account(int tpId);
    const Json *openBill(int billId) const;
    Json *openBill(int billId);
    // The debt a partner started with, before the world's bills.
    double openingDebt(int tpId) const { return openingDebt_.value(tpId, 0.0); }

    // A new partner with its opening debt (the generator's and the hand-written ones).
    void add(Json partner, double openingDebt);
    void addAddress(Json address);
    // A posted bill enters the partner's account (sign 1) or leaves it again (−1).
    void post(const Json &bill, int sign);
    // What a posted bill does to its partner's debt, the one rule post() applies:
    // a receipt or payment lowers it by its cash; a trade bill raises it by what
    // stays unpaid, a return lowers it.
    static double debtChangeOf(const Json &bill);

    // A posted bill of a partner's account, in the order of its bill date, then its id.
    struct Posting {
        int day = 0; // Julian day of the bill date
        int billId = 0;
        double debtChange = 0;
        double total = 0; // what it traded, a return negative; 0 for a receipt or payment
        double money = 0; // what was paid with it, a return's negative
        bool operator<(const Posting &o) const { return day != o.day ? day < o.day : billId < o.billId; }
    };
    // The partner's posted bills, oldest first; empty when it has none.
    const std::vector<Posting> &postingsOf(int tpId) const;

    // Customers written by the client: a new id above every partner's, a
    // changed opening debt moving the debt by the change, a partner leaving.
    int newPartnerId() const;
    void setOpeningDebt(int tpId, double debt);
    bool remove(int tpId);

    // The firm's customer labels (each with its group in type_name), the labels
    // each customer carries, its mall points and the mini-program shop's
    // applications; filled once by the customer routes.
    Json &labels() { return labels_; }
    const Json &labels() const { return labels_; }
    int newLabelId() { return ++lastLabelId_; }
    QList<int> labelsOf(int tpId) const { return labelsOf_.value(tpId); }
    void setLabelsOf(int tpId, QList<int> ids) { labelsOf_.insert(tpId, std::move(ids)); }
    int points(int tpId) const { return points_.value(tpId, 0); }
    void setPoints(int tpId, int points) { points_.insert(tpId, points); }
    Json &applications() { return applications_; }
    bool customerExtrasSeeded = false;

private:
    friend class SandboxWorld;
    Json *accountFor(int tpId);
    void reindexOpenBills();

    Json partners_ = Json::array();
    Json accounts_ = Json::array();
    Json openBills_ = Json::array();
    Json addresses_ = Json::array();
    int lastAddressId_ = 0;
    QHash<int, size_t> partnerAt_;
    QHash<int, size_t> accountAt_;
    QHash<int, size_t> openBillAt_;
    QHash<int, double> openingDebt_;
    QHash<int, std::vector<Posting>> postings_;
    Json labels_ = Json::array();
    int lastLabelId_ = 0;
    QHash<int, QList<int>> labelsOf_;
    QHash<int, int> points_;
    Json applications_ = Json::array();
};
