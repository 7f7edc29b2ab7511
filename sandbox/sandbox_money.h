#pragma once

#include <QHash>
#include <QList>
#include <QString>
#include <nlohmann/json.hpp>

class SandboxServer;

// One movement of a money account made by a posted bill: into (+) or out of (−)
// the account of this subject code.
struct SandboxMoneyMove {
    int billId = 0;
    int typeId = 0;
    QString date; // the bill's day, "yyyy-MM-dd"
    int shopId = 0; // the bill's shop
    QString code;
    double money = 0;
    bool operator==(const SandboxMoneyMove &) const = default;
};

// The firm's money accounts (the settlement subjects under "10": cash, bank,
// WeChat, Alipay …): each balance is its opening balance and the money lines
// of the posted bills. Part of the SandboxWorld; bills move it as they post.
class SandboxMoney {
public:
    using Json = nlohmann::ordered_json;

    static SandboxMoney &of(SandboxServer &server);

    // Is this subject code a money account (under "10")?
    static bool isAccount(const QString &code) { return code.size() > 2 && code.startsWith(QLatin1String("10")); }
    // How a bill type moves the accounts of its money lines: 1 money in, −1 out, 0 not at all.
    static int direction(int typeId);
    // The money lines of a bill (its "subject" list) that name accounts, as (code, money).
    static QList<QPair<QString, double>> accountLines(const Json &bill);
    // What a posted bill moves on each account, as (code, signed change in cents).
    static QList<QPair<QString, double>> changesOf(const Json &bill);

    double balance(const QString &code) const { return balances_.value(code, 0.0); }
    double openingBalance(const QString &code) const { return opening_.value(code, 0.0); }
    // Every account that has a balance or an opening balance, by code.
    QStringList codes() const;
    void setOpeningBalance(const QString &code, double money);

    // A posted bill's money lines into the accounts (sign 1) or out again (−1).
    void post(const Json &bill, int sign);
    // Every movement since the world began (the year of business included), oldest first.
    const QList<SandboxMoneyMove> &moves() const { return moves_; }

private:
    QHash<QString, double> balances_;
    QHash<QString, double> opening_;
    QList<SandboxMoneyMove> moves_;
};
