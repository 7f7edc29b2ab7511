/*
 * Keeps the balance of each money account as bills are posted or taken back. post() asks
 * changesOf() for the signed amounts, which combines direction() with accountLines(), then updates
 * balances_ and appends to moves_. An opening balance is contained in the balance but leaves no
 * movement.
 */
#include "sandbox_money.h"

#include "sandbox_world.h"

#include <algorithm>
#include <cmath>

namespace sandbox_money {

// The result stays in whole currency units with two decimals: 12.346 becomes 12.35. Rounding after
// each addition keeps binary fractions from piling up in the balances.
double moneyCents(double v) { return std::round(v * 100) / 100; }

} // namespace sandbox_money

SandboxMoney &SandboxMoney::of(SandboxServer &server) { return SandboxWorld::of(server).money(); }

// Orders (3, 6) are promises: they move no money, as they move no stock and no debt.
int SandboxMoney::direction(int typeId) {
    switch (typeId) {
    case 4:  // sale
    case 14: // receipt
    case 16: // other income
    case 2:  // purchase return: the supplier pays back
        return 1;
    case 1:  // purchase
    case 13: // payment
    case 15: // expense
    case 5:  // sale return: the customer is paid back
        return -1;
    default:
        return 0;
    }
}

QList<QPair<QString, double>> SandboxMoney::accountLines(const Json &bill) {
    QList<QPair<QString, double>> out;
    const auto lines = bill.find("subject");
    if (lines == bill.end() || !lines->is_array())
        return out;
    for (const auto &line : *lines) {
        if (!line.is_object())
            continue;
        const auto code = line.find("code");
        const auto money = line.find("money");
        if (code == line.end() || !code->is_string() || money == line.end() || !money->is_number())
            continue;
        const QString text = QString::fromStdString(code->get<std::string>());
        // "1001" passes, while the bare group code "10" does not. A code on two lines gives two
        // entries, which are not summed.
        if (isAccount(text))
            out.append({text, money->get<double>()});
    }
    return out;
}

QStringList SandboxMoney::codes() const {
    QStringList out = balances_.keys();
    for (auto it = opening_.constBegin(); it != opening_.constEnd(); ++it)
        if (!out.contains(it.key()))
            out.append(it.key());
    std::sort(out.begin(), out.end());
    return out;
}

void SandboxMoney::setOpeningBalance(const QString &code, double money) {
    // The balance moves by the difference, so posted bills keep their effect: with opening 100 and
    // balance 130, a new opening of 150 gives 180.
    const double change = sandbox_money::moneyCents(money) - opening_.value(code, 0.0);
    opening_.insert(code, sandbox_money::moneyCents(money));
    balances_.insert(code, sandbox_money::moneyCents(balances_.value(code, 0.0) + change));
}

QList<QPair<QString, double>> SandboxMoney::changesOf(const Json &bill) {
    QList<QPair<QString, double>> out;
    const auto typeAt = bill.find("type_id");
    // A missing or non-integer type counts as 0 and so moves nothing.
    const int dir = direction(typeAt != bill.end() && typeAt->is_number_integer() ? typeAt->get<int>() : 0);
    if (dir == 0)
        return out;
    // A payment (13) of 50 from "1001" gives ("1001", -50); amounts that round to zero are left
    // out.
    for (const auto &[code, money] : accountLines(bill))
        if (const double change = sandbox_money::moneyCents(dir * money); change != 0)
            out.append({code, change});
    return out;
}

// Taking a bill back adds opposite movements and keeps the first ones. Nothing checks whether the
// bill was posted before, so callers must pair the signs themselves.
void SandboxMoney::post(const Json &bill, int sign) {
    const auto changes = changesOf(bill);
    if (changes.isEmpty())
        return;
    const auto intAt = [&bill](const char *key) {
        const auto at = bill.find(key);
        return at != bill.end() && at->is_number_integer() ? at->get<int>() : 0;
    };
    const auto dateAt = bill.find("date");
    const QString date = dateAt != bill.end() && dateAt->is_string() ? QString::fromStdString(dateAt->get<std::string>())
                                                                     : QString();
    for (const auto &[code, money] : changes) {
        const double change = sign * money;
        balances_.insert(code, sandbox_money::moneyCents(balances_.value(code, 0.0) + change));
        moves_.append({intAt("id"), intAt("type_id"), date, intAt("shop_id"), code, change});
    }
}
