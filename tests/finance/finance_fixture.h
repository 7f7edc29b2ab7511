#pragma once

#include "home/home_fixture.h"
#include "clock/clock.h"
#include "model/finance_model.h"
#include "sandbox_bills.h"
#include "sandbox_books.h"
#include "sandbox_money.h"
#include "sandbox_partners.h"
#include "support/drive.h"
#include "widgets/grid/form_grid/form_grid.h"
#include "widgets/grid/mosra_grid/ui/mosra_grid.h"

#include <cmath>

namespace financetest {

using Json = nlohmann::ordered_json;

inline double num(const Json &j, const char *key) {
    const auto it = j.find(key);
    return it != j.end() && it->is_number() ? it->get<double>() : 0.0;
}
inline QDate dayOf(const Json &bill) {
    return QDate::fromString(QString::fromStdString(bill.value("date", std::string())).left(10), Qt::ISODate);
}
inline QDateTime dayStart(QDate d) { return QDateTime(d, QTime(0, 0)); }
inline QDateTime dayEnd(QDate d) { return QDateTime(d, QTime(23, 59, 59)); }

// The posted bills the store holds, in a period and (0: any) shop.
inline QList<Json> postedBills(TestSandbox &sb, QDate from, QDate to, int shopId = 0) {
    QList<Json> out;
    for (const Json &b : SandboxBills::of(sb.server()).stored()) {
        const QDate d = dayOf(b);
        if (b.value("status", 0) >= 1 && d >= from && d <= to && (!shopId || b.value("shop_id", 0) == shopId))
            out << b;
    }
    return out;
}

// The money lines of a bill on subjects beginning with `prefix`.
inline double subjectMoney(const Json &bill, const QString &prefix) {
    double sum = 0;
    for (const Json &s : bill.value("subject", Json::array()))
        if (QString::fromStdString(s.value("code", std::string())).startsWith(prefix))
            sum += num(s, "money");
    return sum;
}

// A posted cash bill of one piece (a sale unless `typeId` says), paid through
// `account`, of a shop, a day and a partner.
inline int postCashBill(SandboxServer &server, int typeId, int tpId, double total, int shopId, const QString &account,
                        QDate day) {
    SandboxWorld &w = SandboxWorld::of(server);
    const Json &g = w.goods().all().back();
    const int spec = g.at("default_spec_id").get<int>();
    const int size = g.at("size").empty() ? 0 : g.at("size")[0].at("id").get<int>();
    const int colour = g.at("color").empty() ? 0 : g.at("color")[0].at("id").get<int>();
    Json body{{"type_id", typeId}, {"status", 1}, {"date", day.toString(Qt::ISODate).toStdString()},
              {"tp_id", tpId}, {"whse_id", 1}, {"owner_id", 2}, {"shop_id", shopId}, {"final_total", total},
              {"cash_money", total}, {"total", total}, {"qty", 1.0},
              {"subject", Json::array({{{"code", account.toStdString()}, {"name", "现金"}, {"money", total}}})},
              {"goods", Json::array({{{"id", g.at("id")}, {"name", g.at("name")}, {"qty", 1.0}, {"total", total},
                                      {"item_list", Json::array({{{"spec_id", spec}, {"size_id", size},
                                                                  {"color_id", colour}, {"qty", 1.0},
                                                                  {"price", total}, {"unit_rate", 1.0}}})}}})}};
    FetchArgs args{.method = Method::POST, .url = QStringLiteral("bill/info"), .postParam = std::move(body)};
    const auto reply = QCoro::waitFor(DioUtils::instance().fetch<>(std::move(args)));
    if (!reply.ok() || !reply.data)
        return 0;
    const Json &data = reply.data->value("data", Json());
    return data.is_object() ? data.value("id", data.value("bill_id", 0)) : data.is_number_integer() ? data.get<int>() : -1;
}

// A posted cash sale of one piece, paid into `account`, of a shop and a day.
inline int postCashSale(SandboxServer &server, double total, int shopId = 1, const QString &account = "1001",
                        QDate day = Clock::today()) {
    return postCashBill(server, 4, 2, total, shopId, account, day);
}

inline QList<SandboxRequest> requestsOf(TestSandbox &sb, const QString &path) {
    QList<SandboxRequest> out;
    for (const auto &r : sb.server().requests())
        if (r.path == path)
            out << r;
    return out;
}
inline QStringList queryItems(const SandboxRequest &r) {
    QStringList out;
    for (const auto &[k, v] : r.query)
        out << k + u'=' + v;
    return out;
}

inline const FinanceTotalData *subjectIn(const QList<FinanceTotalData> &list, const QString &code) {
    for (const FinanceTotalData &s : list)
        if (s.subjectCode.value_or("").trimmed() == code)
            return &s;
    return nullptr;
}

// The two ways a report hears of a new bill: F5 after one posted over HTTP, or
// the event of one posted through the bill model.
inline void addReloadWays() {
    QTest::addColumn<bool>("byKey");
    QTest::newRow("F5") << true;
    QTest::newRow("posted sale") << false;
}

// Clicks a cell of the grid, then presses F5 to the widget that took the focus.
inline bool pressF5In(FormGrid *grid, QPoint cell) {
    if (cell.x() < 0)
        return false;
    drive::click(grid->grid(), Qt::LeftButton, {}, cell);
    QWidget *focused = QApplication::focusWidget();
    if (!focused)
        return false;
    QTest::keyClick(focused, Qt::Key_F5);
    return true;
}

} // namespace financetest
