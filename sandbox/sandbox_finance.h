#pragma once

#include <QDate>
#include <QList>
#include <QString>
#include <nlohmann/json.hpp>
#include <optional>

class SandboxWorld;

// The firm's books by account subject: one booking rule turns a posted bill
// into (subject, amount) lines, and the finance and cash reports add them up.
//   10xx  money accounts, as SandboxMoney moves them
//   6001  sales (+), sale returns (−), at the lines' amounts
//   6401  those goods at cost, as the report centre's profit counts it (the exact
//         sum of the lines' costs, rounded once where it is shown)
//   6003xx, 6403xx  the subject lines of other income and expense bills
//   1122, 2202  what a bill changes of its customer's or supplier's debt
//   1405  stock moved at cost (a transfer moves none)
// Opening balances (money, partners' opening debts, opening stock) and the
// stock revaluations that no bill makes belong to the system shop 总店.
namespace sandbox_finance {

using Json = nlohmann::ordered_json;

struct Booking {
    QString code;
    double amount = 0;
};

struct Subject {
    QString code, name;
    bool parent = false; // listed with total 0 before its children
};

// The bookings of one bill; none for a draft.
QList<Booking> bookingsOf(const SandboxWorld &world, const Json &bill);

// The subjects the reports list, parents before their children.
QList<Subject> chart(const SandboxWorld &world);
QString subjectName(const SandboxWorld &world, const QString &code);

// Assets start with "1", liabilities with "2": their totals are balances as at a day.
inline bool isBalanceSubject(const QString &code) { return code.startsWith(u'1') || code.startsWith(u'2'); }

// The system shop's id (openings belong to it).
int systemShop(const SandboxWorld &world);
QString shopName(const SandboxWorld &world, int shopId);

// A balance subject before any bill (money, partners' opening debts, stock).
double openingOf(const SandboxWorld &world, const QString &code);
// The firm's stock value at the end of `day` (invalid: now).
double stockValueAt(const SandboxWorld &world, const QDate &day);

// Every subject's total: income and expense over [start, end], balances as at
// end (opening + every booking up to it); a shop keeps that shop's bills.
// Invalid dates are open.
QList<QPair<Subject, double>> totals(const SandboxWorld &world, const QDate &start, const QDate &end,
                                     std::optional<int> shopId);

// One page of a subject's bookings with their bill's keys, newest first,
// and the sum and count of all of them.
struct DetailPage {
    Json rows;
    double total = 0;
    qint64 count = 0;
};
DetailPage detail(const SandboxWorld &world, const QString &code, const QDate &start, const QDate &end,
                  std::optional<int> shopId, int page, int pageSize);

} // namespace sandbox_finance
