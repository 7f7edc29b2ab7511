#pragma once

#include <QHash>
#include <nlohmann/json.hpp>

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
};
