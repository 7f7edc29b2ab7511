#pragma once

#include <QString>
#include <nlohmann/json.hpp>
#include <optional>

// The sandbox's demo accounts (data/login/accounts.json), read once. Tokens
// carry the account code, so any route can find the signed-in user's login
// record, firm and rights from SandboxRequest::account.
const nlohmann::ordered_json &sandboxAccountData();
// The login record of a registered or demo account code, as the sign-in returns it (no token).
std::optional<nlohmann::ordered_json> sandboxLoginRecord(const QString &accountCode);

// AES-128-CBC with PKCS#7 of a Base64 text, as the client's encryptStr sends it;
// none when the text is no such cipher text under the key and IV.
std::optional<QString> sandboxDecrypt(const QString &base64, const QString &key, const QString &iv);

#include <QHash>
#include <QObject>

class SandboxServer;

// The firms registered in this run (sys/register/firm), each with the starter
// records of data/register/starter.json: its administrator, one shop, one
// warehouse, one supplier, the customers 零客 and 批发客户 and no bills. It
// lives as long as its SandboxServer.
class SandboxNewFirms : public QObject {
    Q_OBJECT
public:
    using Json = nlohmann::ordered_json;
    struct Firm {
        Json login;      // the login record the sign-in returns (no token)
        Json info;       // sys/firm/info
        Json config;     // other/config/system
        Json owners;     // staff, the administrator first
        Json warehouses;
        Json partners;   // customers and suppliers in one id space
    };

    explicit SandboxNewFirms(SandboxServer &server);
    ~SandboxNewFirms() override;
    static SandboxNewFirms &of(SandboxServer &server);

    // Registers a firm for `account` under `name` and trade `trade` (an entry
    // of sys/login/trade); returns its login record.
    Json add(const QString &account, const QString &name, const Json &trade, bool setPassword);
    // The firm whose administrator signs in with `account`, or none.
    const Firm *firmOf(const QString &account) const;
    Firm *firmOf(const QString &account);

private:
    QHash<QString, Firm> firms_;
    int nextFirmId_ = 20001;
    int nextUserId_ = 30001;
};
