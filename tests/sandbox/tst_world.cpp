/*
 * Checks that a SandboxWorld agrees with itself: stock, batches, serial numbers, debts and account
 * balances are worked out a second time from the opening figures and the posted bills, then
 * compared with what the world reports. The same helpers serve freshly generated firms and worlds
 * changed by bills saved, refused or rolled back through the server. Tests that only read share a
 * firm's prototype; those that change something take a TestSandbox, whose world is a copy. Bill
 * and goods requests are signed by signedRequest and handed to dispatch without a socket, while
 * the object store tests go over HTTP.
 */
#include "sandbox_cos.h"
#include "clock/clock.h"
#include "sandbox_data.h"
#include "sandbox_sign.h"
#include "sandbox_world.h"
#include "support/json_fixtures.h"
#include "support/test_registry.h"
#include "support/test_sandbox.h"

#include <QDateTime>
#include <QDir>
#include <QImage>
#include <QPainter>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QElapsedTimer>
#include <QTest>
#include <QUrlQuery>
#include <cmath>
#include <random>

namespace world_test {

using Json = nlohmann::ordered_json;

// Rounds to two decimals, so that sums reached in a different order can be compared exactly: 0.1 +
// 0.2 and 0.3 differ as doubles, but both come out as 30 / 100.
double cents(double v) { return std::round(v * 100) / 100; }

// Missing, null and non-number values read as 0, and callers use 0 as "none": movesOf falls back
// to the bill's warehouse on it, and expectedDebts skips a bill without a partner.
int intOf(const Json &j, const char *key) {
    const auto it = j.find(key);
    return it != j.end() && it->is_number() ? it->get<int>() : 0;
}

// An absent amount reads as 0.0 and so adds nothing to a sum.
double numOf(const Json &j, const char *key) {
    const auto it = j.find(key);
    return it != j.end() && it->is_number() ? it->get<double>() : 0.0;
}

// Where each bill type moves its goods, from the bill alone: +1 into the
// bill's warehouse, −1 out of it; transfers out of one into the other;
// assemblies take materials out and put products (expanded lines) in.
struct Move {
    int whse;
    // Multiplies the quantity as the bill states it, so a negative quantity turns the direction
    // round.
    int sign;
};
QList<Move> movesOf(int typeId, const Json &bill, const Json &row) {
    // A warehouse named on the row goes before the bill's; 0 or no key on the row means that the
    // bill's applies.
    const int whse = intOf(row, "whse_id") ? intOf(row, "whse_id") : intOf(bill, "whse_id");
    const int whseEx = intOf(row, "whse_ex_id") ? intOf(row, "whse_ex_id") : intOf(bill, "whse_ex_id");
    switch (typeId) {
    // For type 10 expectedStock reads diff_qty instead of qty, so the sign of the difference
    // decides whether goods come in or go out.
    case 1: case 5: case 8: case 10: return {{whse, 1}};
    case 2: case 4: case 9: return {{whse, -1}};
    // Two moves of the same quantity, so the sum over both warehouses stays as it was.
    case 7: return {{whse, -1}, {whseEx, 1}};
    case 11: return row.value("expand", false) ? QList<Move>{{whseEx, 1}} : QList<Move>{{whse, -1}};
    // Other types, such as the orders 3 and 6, move no goods; the empty list lets the callers'
    // loops pass over them.
    default: return {};
    }
}

// The stock each SKU (key) and batch ("key|code|date") should hold: the opening stock and the posted bills.
struct Expected {
    QHash<SandboxStock::Key, double> skus;
    // A bill's batch quantity goes into skus as well, so the two maps are two views of the same
    // goods and must not be added up.
    QHash<QString, double> batches;
};

// Warehouse 1, goods 5, spec 61, code A and date 2026-01-02 give "1/5/61|A|2026-01-02". The stock
// test must look batches up through this same function, as the text is all that links the two
// sides.
QString batchKey(const SandboxStock::Key &k, const QString &code, const QString &date) {
    return QStringLiteral("%1/%2/%3|%4|%5").arg(k.whseId).arg(k.goodsId).arg(k.specId).arg(code, date);
}

Expected expectedStock(const SandboxWorld &w) {
    Expected e;
    for (const auto &s : w.openingStock().allSkus())
        e.skus[s.key] += s.qty;
    for (const auto &b : w.openingStock().allBatches())
        e.batches[batchKey(b.key, b.code, b.prodDate)] += b.qty;
    for (const Json &bill : w.bills().documents()) {
        // Status 0 is a draft and moves nothing; 1 and 2 both count as posted.
        if (intOf(bill, "status") < 1)
            continue;
        const int typeId = intOf(bill, "type_id");
        for (const auto &row : bill.value("rows", Json::array())) {
            const int goodsId = intOf(row, "goods_id");
            for (const Move &m : movesOf(typeId, bill, row)) {
                for (const auto &d : row.value("details", Json::array())) {
                    // The warehouse comes from the move, the goods from the row and the rest from
                    // the detail. Ids that are absent become 0, which is also what a SKU without
                    // size or colour has.
                    const SandboxStock::Key key{m.whse, goodsId, intOf(d, "spec_id"), intOf(d, "size_id"),
                                                intOf(d, "color_id")};
                    // Brings a quantity from the unit of the line to the unit of the SKU's spec. A
                    // quantity of 2 at a unit_rate of 12, for a spec whose own rate is 1, counts
                    // as 2 * 12 / 1 = 24.
                    const double toSpec = d.value("unit_rate", 1.0) / w.goods().unitRate(goodsId, key.specId);
                    const char *qtyKey = typeId == 10 ? "diff_qty" : "qty";
                    const Json batchs = d.value("batchs", Json::array());
                    // A detail with batches is counted through them alone; adding its own quantity
                    // too would count the same goods twice.
                    if (batchs.empty()) {
                        e.skus[key] += m.sign * numOf(d, qtyKey) * toSpec;
                        continue;
                    }
                    for (const auto &b : batchs) {
                        const double q = m.sign * numOf(b, qtyKey) * toSpec;
                        e.skus[key] += q;
                        e.batches[batchKey(key, QString::fromStdString(b.value("code", std::string())),
                                           QString::fromStdString(b.value("prod_date", std::string())))] += q;
                    }
                }
            }
        }
    }
    return e;
}

// What every partner owes from its opening debt and its posted bills.
QHash<int, double> expectedDebts(const SandboxWorld &w) {
    QHash<int, double> debts;
    for (const auto &p : w.partners().all())
        debts[intOf(p, "id")] = w.partners().openingDebt(intOf(p, "id"));
    for (const Json &bill : w.bills().documents()) {
        const int tp = intOf(bill, "tp_id");
        const int typeId = intOf(bill, "type_id");
        // Without the check for tp, bills that name no partner would pile up under id 0.
        if (intOf(bill, "status") < 1 || !tp)
            continue;
        // What is owed is positive for customers and suppliers alike, so receipts and payments
        // both lower it by their cash. A sale or a purchase of 300 with 100 in cash adds 200; a
        // return with the same figures takes 200 off.
        if (typeId == 13 || typeId == 14)
            debts[tp] -= numOf(bill, "cash_money");
        else if (typeId == 1 || typeId == 2 || typeId == 4 || typeId == 5) // orders owe nothing
            debts[tp] += (typeId == 2 || typeId == 5 ? -1 : 1) * (numOf(bill, "final_total") - numOf(bill, "cash_money"));
    }
    return debts;
}

// The whole SKU is part of the key, so one number held in two warehouses makes two entries of 1
// and not one entry of 2.
QString serialKey(const SandboxStock::Key &k, const QString &sn) {
    return QStringLiteral("%1/%2/%3/%4/%5|%6").arg(k.whseId).arg(k.goodsId).arg(k.specId).arg(k.sizeId).arg(k.colorId).arg(sn);
}

QStringList serialsIn(const Json &detail) {
    QStringList out;
    // The numbers come as one text with commas or as an array of texts; a missing or null list
    // gives none. Empty parts are dropped, so "A,,B" is two numbers. Array elements must be
    // strings, since get throws on anything else.
    const Json sns = detail.value("sn_list", Json());
    if (sns.is_string())
        out = QString::fromStdString(sns.get<std::string>()).split(u',', Qt::SkipEmptyParts);
    else if (sns.is_array())
        for (const auto &sn : sns)
            out << QString::fromStdString(sn.get<std::string>());
    return out;
}

// How often each serial number is held per SKU: once from the opening stock,
// once more for each posted bill that brought it in, once less for each that
// took it out. A number held twice or below nothing is a fault.
QHash<QString, int> expectedSerials(const SandboxWorld &w) {
    QHash<QString, int> held;
    for (const auto &[key, sns] : w.openingStock().allSerials())
        for (const QString &sn : sns)
            ++held[serialKey(key, sn)];
    for (const Json &bill : w.bills().documents()) {
        const int typeId = intOf(bill, "type_id");
        // Type 10 is left out here although it moves stock in expectedStock: its lines change
        // quantities but no serial numbers.
        if (intOf(bill, "status") < 1 || typeId == 10)
            continue;
        for (const auto &row : bill.value("rows", Json::array())) {
            const int goodsId = intOf(row, "goods_id");
            // Serial numbers on a line count only for goods kept by them; unknown goods and goods
            // without sn_state are passed over.
            const Json *g = w.goods().find(goodsId);
            if (!g || !g->value("sn_state", false))
                continue;
            for (const Move &m : movesOf(typeId, bill, row))
                for (const auto &d : row.value("details", Json::array())) {
                    const SandboxStock::Key key{m.whse, goodsId, intOf(d, "spec_id"), intOf(d, "size_id"), intOf(d, "color_id")};
                    // The signed quantity gives the direction, so a sale line with a negative
                    // quantity (-1 * -1) brings its numbers back in. Each number moves by one,
                    // however large the quantity is.
                    const int in = m.sign * numOf(d, "qty") >= 0 ? 1 : -1;
                    for (const QString &sn : serialsIn(d))
                        held[serialKey(key, sn)] += in;
                }
        }
    }
    return held;
}

// What every money account holds: its opening balance and the posted bills' money lines.
QHash<QString, double> expectedBalances(const SandboxWorld &w) {
    QHash<QString, double> balances;
    for (const QString &code : w.money().codes())
        balances[code] = w.money().openingBalance(code);
    for (const Json &bill : w.bills().documents()) {
        if (intOf(bill, "status") < 1)
            continue;
        const int typeId = intOf(bill, "type_id");
        // Types 4, 14, 16 and 2 bring money in, types 1, 13, 15 and 5 pay it out. Any other type
        // gives 0, so its lines leave the balance as it was.
        const int in = QList<int>{4, 14, 16, 2}.contains(typeId) ? 1 : QList<int>{1, 13, 15, 5}.contains(typeId) ? -1 : 0;
        for (const auto &line : bill.value("subject", Json::array())) {
            // Money accounts have codes that begin with "10" and go on: "1003" counts, "10" alone
            // is only their parent, and lines on other subjects are passed over.
            const std::string code = line.value("code", std::string());
            if (code.size() > 2 && code.rfind("10", 0) == 0)
                balances[QString::fromStdString(code)] += in * numOf(line, "money");
        }
    }
    return balances;
}

// The prototype is shared between tests and is what sandboxes copy their world from, so it is
// handed out const. A test that changes a world takes SandboxWorld::of on its own server.
const SandboxWorld &worldOf(const QString &firm) { return SandboxWorld::prototype(SandboxWorld::firmNamed(firm)); }

// The ids the hand-written open bills took in the year: each the posted bill of
// its type, partner and amount.
QList<int> handWrittenIds(const SandboxWorld &w) {
    QList<int> ids;
    // The ids come in the order of the data file, so the lists of two worlds can be compared place
    // by place. An entry without a match shows only as a shorter list. The unequal defaults 0.0
    // and -1.0 keep two records without a total from matching.
    for (const auto &b : sandboxData(QStringLiteral("partner/open_bills.json")))
        for (const Json &bill : w.bills().documents())
            if (intOf(bill, "type_id") == intOf(b, "type_id") && intOf(bill, "tp_id") == intOf(b, "tp_id")
                && bill.value("final_total", 0.0) == b.value("final_total", -1.0) && !ids.contains(intOf(bill, "id"))) {
                // Only the first match is taken; as ids already found are passed over, two equal
                // entries of the file lead to two different bills.
                ids << intOf(bill, "id");
                break;
            }
    return ids;
}

// Each name must be one that SandboxWorld::firmNamed knows, since the tests turn the column back
// into a firm with it.
void addFirms() {
    QTest::addColumn<QString>("firm");
    for (const char *firm : {"garment", "food", "electronics"})
        QTest::newRow(firm) << QString::fromLatin1(firm);
}

// A signed request of the signed-in account, as the client sends it.
SandboxRequest signedRequest(SandboxServer &server, const QString &method, const QString &path, const QString &token,
                             const QByteArray &body = {}, QList<QPair<QString, QString>> query = {}) {
    SandboxRequest r;
    r.method = method;
    r.zone = QStringLiteral("globle_zone/");
    r.path = path;
    r.query = std::move(query);
    r.query.append({QStringLiteral("timestamp"), QString::number(QDateTime::currentMSecsSinceEpoch())});
    r.body = body;
    // With an empty token the header is still sent, as a bare "Bearer "; the demo login is called
    // this way, before there is a token.
    r.headers.insert(QStringLiteral("authorization"), QStringLiteral("Bearer ") + token);
    r.headers.insert(QStringLiteral("content-type"), QStringLiteral("application/json"));
    // Signed last, because sandboxSignature is given the whole request: timestamp, body and
    // headers have to be in place, and sign itself must not be among its input. The salt is the
    // server's own, so both sides reckon with the same one.
    r.query.append({QStringLiteral("sign"), sandboxSignature(r, server.options().signSalt)});
    return r;
}

// With exceptions switched off, a body that is not JSON gives a discarded value, which is no
// object and contains no key. The test with damaged bodies can therefore check it instead of being
// ended by a throw.
Json replyOf(const SandboxReply &reply) { return Json::parse(reply.body.toStdString(), nullptr, false); }

// The routes of the desktop route table and the argument that tells their modules apart.
const QStringList kRoutes{
    "GoodsListForm", "WarehouseListForm", "SupplierListForm", "CustomerListForm", "GoodsClassListForm", "UnitListForm",
    "SkuListForm", "AttrListForm", "PriceLevelForm", "ShopListForm", "SubjectListForm", "StockQueryForm",
    "ExcelGoodsForm", "ExcelTpForm", "PriceTrackForm", "GoodsBillForm", "MoneyBillForm", "ExpenseBillForm",
    "BillListForm", "StatementListForm", "SysConfigPage", "BillConfigPage", "FinanceCashForm", "GoodsTotalListForm",
    "CustTotalListForm", "StockWarnListForm", "BatchExpQueryForm", "GoodsJxcListForm", "OwnerListForm",
    "HelpCenterPage", "SysBackupPage", "AccountInitPage", "FeedBackPage", "SaleTrendForm", "CustomerTrendForm",
    "PerformanceForm", "MallHomeDesignPage", "MallSelectionDesignPage", "MallGoodsDesignPage", "MallConfigPage",
    "MallShopInfoPage", "FinanceForm", "CouponListForm", "LimitListForm", "ReachListForm", "SpecialListForm",
    "ShareListForm", "PointsInfoPage", "MallQrCodePage", "WxCustomerApplyPage", "SnTrackForm", "BillTotalForm",
    "OverallTotalForm"};

// The demo firm as one world: stock, debts and open bills follow from its bills.
class TestSandboxWorld : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void theGarmentShopHoldsAYearOfBusiness() {
        const SandboxWorld &w = SandboxWorld::prototype(SandboxWorld::Firm::garment);
        // The short lists are counted exactly, while goods, partners and bills have only a lower
        // limit, so more of them can be generated without a change here.
        QCOMPARE(w.warehouses.size(), size_t(3));
        QCOMPARE(w.shops.size(), size_t(2));
        QCOMPARE(w.owners.size(), size_t(8));
        QVERIFY(w.goods().all().size() >= 250);
        QVERIFY(w.partners().all().size() >= 70);
        QVERIFY(w.bills().documents().size() >= 2500);
        QSet<int> types, sources, statuses, settles;
        // last starts as an invalid date, which sorts before every valid one, so the first bill's
        // day replaces it. A bill with an unreadable date would make first invalid; daysTo then
        // gives 0 and the check for more than 300 days fails.
        QDate first = w.today, last;
        for (const Json &b : w.bills().documents()) {
            types.insert(intOf(b, "type_id"));
            sources.insert(intOf(b, "source"));
            statuses.insert(intOf(b, "status"));
            settles.insert(intOf(b, "settle"));
            const QDate day = QDate::fromString(QString::fromStdString(b.value("date", std::string())), Qt::ISODate);
            first = std::min(first, day);
            last = std::max(last, day);
        }
        QCOMPARE(types.size(), 16);
        QVERIFY(sources.contains(2));
        // Compared as whole sets: each of the three states has to occur, and no fourth one may.
        QCOMPARE(statuses, (QSet<int>{0, 1, 2}));
        QCOMPARE(settles, (QSet<int>{0, 1, 2}));
        QCOMPARE(last, w.today);
        QVERIFY(first.daysTo(w.today) > 300);
        // the shop's own examples
        bool colourSale = false, batchDraft = false;
        for (const Json &b : w.bills().documents()) {
            const auto rows = b.value("rows", Json::array());
            // Wanted is a posted sale to partner 2 whose first row has at least four details, with
            // a size and a colour on the first of them; an id of 0 would mean goods that have
            // none.
            if (intOf(b, "type_id") == 4 && intOf(b, "tp_id") == 2 && intOf(b, "status") == 1 && !rows.empty()
                && rows[0].value("details", Json::array()).size() > 3 && intOf(rows[0]["details"][0], "size_id")
                && intOf(rows[0]["details"][0], "color_id"))
                colourSale = true;
            // One detail with batches on a draft purchase is enough, since the flag stays set once
            // it is true.
            if (intOf(b, "type_id") == 1 && intOf(b, "status") == 0)
                for (const auto &r : rows)
                    for (const auto &d : r.value("details", Json::array()))
                        batchDraft = batchDraft || !d.value("batchs", Json::array()).empty();
        }
        QVERIFY(colourSale);
        QVERIFY(batchDraft);
        // handWrittenIds leaves out entries it cannot match, so equal counts mean that each
        // hand-written bill has a bill of its own in the year.
        QCOMPARE(handWrittenIds(w).size(), qsizetype(sandboxData(QStringLiteral("partner/open_bills.json")).size()));
    }

    // Newest first by id is newest first by time: ids, the firm's codes (prefix,
    // the day's "MMdd", the type's running number) and times run together, and
    // no bill of the start day is later than the start; the numbering goes on
    // after them.
    void billsComeInTheOrderOfTheirTimes_data() { addFirms(); }
    void billsComeInTheOrderOfTheirTimes() {
        QFETCH(QString, firm);
        // Taken before the world is made, so the newest bill is later held against a moment that
        // does not depend on how long the making took.
        const QDateTime started = Clock::now();
        // Made afresh and not taken from the prototype, whose bills may have been timed by a much
        // earlier clock.
        const auto w = SandboxWorld::make(SandboxWorld::firmNamed(firm), Clock::today());
        QList<Json> bills;
        for (const Json &bill : w->bills().documents())
            bills << bill;
        std::sort(bills.begin(), bills.end(), [](const Json &a, const Json &b) { return intOf(a, "id") > intOf(b, "id"); });
        QVERIFY(bills.size() > 100);
        QHash<int, int> numberOf; // the type's running number of the bill seen last (the next newer)
        // Sorts after any real time, so the first bill passes. Times can be compared as text
        // because the format runs from year to second with fixed widths.
        QString later = QStringLiteral("9999-12-31 23:59:59");
        for (const Json &b : bills) {
            const QString id = QString::number(intOf(b, "id"));
            const QString time = QString::fromStdString(b.value("create_time", std::string()));
            const QString date = QString::fromStdString(b.value("date", std::string()));
            QVERIFY2(time.startsWith(date), qPrintable(id + " " + time + " on " + date));
            QVERIFY2(time <= later, qPrintable(id + " at " + time + ", after one at " + later));
            later = time;
            // Drafts are not held to an account time; a bill with another status must carry one
            // equal to its creation time.
            if (intOf(b, "status") != 0)
                QCOMPARE(QString::fromStdString(b.value("account_time", std::string())), time);
            const int type = intOf(b, "type_id");
            const Json config = w->billType(type);
            const QString code = QString::fromStdString(b.value("code", std::string()));
            const QString prefix = QString::fromStdString(config.value("prefix", std::string()));
            // Four digits of month and day and a five-digit number follow the prefix, hence the 9.
            // For 2026-03-07, mid(5, 2) gives 03 and mid(8, 2) gives 07.
            QVERIFY2(code.size() == prefix.size() + 9 && code.startsWith(prefix + date.mid(5, 2) + date.mid(8, 2)),
                     qPrintable(id + " " + code + " on " + date));
            const int number = code.right(5).toInt();
            // The walk goes from new to old, so within a type each number must be one less than
            // the one before: 00011 after 00012. Gaps and repeats both fail here.
            QVERIFY2(!numberOf.contains(type) || number == numberOf[type] - 1, qPrintable(id + " " + code));
            numberOf[type] = number;
        }
        // The second of grace covers a clock that moves on while the world is being made.
        QVERIFY(QDateTime::fromString(QString::fromStdString(bills.first().value("create_time", std::string())),
                                      QStringLiteral("yyyy-MM-dd HH:mm:ss"))
                <= started.addSecs(1));
        // each type counted from 1, and the firm's next number comes after its last
        for (auto it = numberOf.constBegin(); it != numberOf.constEnd(); ++it)
            QCOMPARE(*it, 1);
        for (const Json &bill : w->bills().documents()) {
            const int type = intOf(bill, "type_id");
            // max_number is the number the type gives out next. If it were not above each number
            // in use, the next saved bill could get a code that exists already.
            QVERIFY(intOf(w->billType(type), "max_number") > QString::fromStdString(bill.value("code", std::string())).right(5).toInt());
        }
    }

    // The sister firms: about 60 goods and 300 bills each; the food shop keeps
    // batches, some near or past their expiry, the electronics shop serial numbers
    // that match its stock piece by piece.
    void theSisterFirmsHoldTheirTrade_data() {
        QTest::addColumn<QString>("firm");
        QTest::newRow("food") << "food";
        QTest::newRow("electronics") << "electronics";
    }
    void theSisterFirmsHoldTheirTrade() {
        QFETCH(QString, firm);
        const SandboxWorld &w = worldOf(firm);
        const SandboxWorld &garment = worldOf("garment");
        // Both marks must differ, as the demo entry test later tells the firms apart by firmName
        // and firmId.
        QVERIFY(w.firmName != garment.firmName && w.firmId != garment.firmId);
        QVERIFY(w.goods().all().size() >= 50 && w.goods().all().size() <= 80);
        QVERIFY2(w.bills().documents().size() >= 200 && w.bills().documents().size() <= 450,
                 qPrintable(QString::number(w.bills().documents().size())));
        QSet<int> classes;
        for (const auto &c : w.goodsClasses)
            classes.insert(intOf(c, "id"));
        for (const auto &g : w.goods().all()) {
            QVERIFY(classes.contains(intOf(g, "class_id")));
            QVERIFY(!SandboxWorld::findIn(w.units, intOf(g, "unit_id")).is_null());
            // Two firms may use the same goods id, but then for goods of different names; the demo
            // entry test relies on names to see whose goods were served.
            QVERIFY(!garment.goods().find(intOf(g, "id")) || garment.goods().find(intOf(g, "id"))->value("name", std::string()) != g.value("name", std::string()));
        }
        if (firm == "food") {
            int expired = 0, near = 0;
            for (const auto &b : w.stock().allBatches()) {
                const Json &g = *w.goods().find(b.key.goodsId);
                // The production date plus the goods' exp_days: made on 2026-01-01 with 30 days, a
                // batch expires on 2026-01-31 and counts as expired from the next day on.
                const QDate expiry = QDate::fromString(b.prodDate, Qt::ISODate).addDays(intOf(g, "exp_days"));
                // A batch with nothing left is passed over, so that only goods still on the shelf
                // can satisfy the two counts.
                if (b.qty <= 0)
                    continue;
                // Each comparison adds 0 or 1. A batch never counts twice: one that expires today
                // is near, not expired.
                expired += expiry < w.today;
                near += expiry >= w.today && w.today.daysTo(expiry) <= intOf(g, "warn_days");
            }
            for (const auto &g : w.goods().all())
                QVERIFY(g.value("batch_state", false) && intOf(g, "exp_days") > 0);
            QVERIFY(expired > 0);
            QVERIFY(near > 0);
        } else {
            int numbered = 0;
            for (const auto &s : w.stock().allSkus()) {
                const Json &g = *w.goods().find(s.key.goodsId);
                if (!g.value("sn_state", false))
                    continue;
                ++numbered;
                // Quantities are doubles, so the count is turned into one for the comparison. A
                // SKU with 3 pieces must name 3 numbers.
                QCOMPARE(double(w.stock().serials(s.key).size()), s.qty);
            }
            QVERIFY(numbered > 10);
            // Counts sale details that name serial numbers, to show that numbers also leave with
            // the goods and do not merely sit in the opening stock.
            int sold = 0;
            for (const Json &b : w.bills().documents())
                for (const auto &r : b.value("rows", Json::array()))
                    for (const auto &d : r.value("details", Json::array()))
                        sold += intOf(b, "type_id") == 4 && !serialsIn(d).isEmpty();
            QVERIFY(sold > 20);
        }
    }

    void twoGenerationsAreTheSame() {
        const SandboxWorld &w = SandboxWorld::prototype(SandboxWorld::Firm::garment);
        // Copies the prototype and then compares the counts of bills and SKUs and one bill in
        // full, which is what a world handed to a sandbox depends on.
        SandboxWorld copy(w);
        QCOMPARE(copy.bills().documents().size(), w.bills().documents().size());
        // value(0) gives 0 for an empty list, so a world without hand-written bills fails at the
        // next check instead of comparing two bills that were not found.
        const int first = handWrittenIds(w).value(0);
        QVERIFY(first > 0);
        QVERIFY(copy.bills().find(first) == w.bills().find(first));
        QCOMPARE(copy.stock().allSkus().size(), w.stock().allSkus().size());
    }

    // Made twice at one moment, a firm is the same to the last line: its goods'
    // records are built on two threads, its year in one seeded order.
    void twoGenerationsOfOneMomentAreTheSame_data() { addFirms(); }
    void twoGenerationsOfOneMomentAreTheSame() {
        QFETCH(QString, firm);
        const QDateTime at(Clock::today(), QTime(15, 30));
        // Both worlds have to be made at the same moment. On a running clock a second could pass
        // between them and shift the times of their bills.
        Clock::set([at] { return at; });
        const auto first = SandboxWorld::make(SandboxWorld::firmNamed(firm), at.date());
        const auto second = SandboxWorld::make(SandboxWorld::firmNamed(firm), at.date());
        // Undone before the first check, because a failed check leaves the function at once and
        // the fixed time would stay in force for the tests after it.
        Clock::set({});
        QVERIFY(first->goods().all() == second->goods().all());
        QVERIFY(first->partners().all() == second->partners().all());
        QCOMPARE(first->bills().documents().size(), second->bills().documents().size());
        QVERIFY(first->bills().documents() == second->bills().documents());
        // Unfolds each SKU into a tuple, so the lists can be compared as a whole. The order of the
        // SKUs and their ids count too, not only the quantities.
        const auto skus = [](const SandboxWorld &w) {
            QList<std::tuple<int, int, int, int, int, int, double>> out;
            for (const SandboxStock::Sku &s : w.stock().allSkus())
                out.append({s.id, s.key.whseId, s.key.goodsId, s.key.specId, s.key.sizeId, s.key.colorId, s.qty});
            return out;
        };
        QVERIFY(skus(*first) == skus(*second));
        QCOMPARE(first->books().stockValue(), second->books().stockValue());
    }

    void stockIsTheOpeningStockAndThePostedBills_data() { addFirms(); }
    void stockIsTheOpeningStockAndThePostedBills() {
        QFETCH(QString, firm);
        const SandboxWorld &w = worldOf(firm);
        const Expected e = expectedStock(w);
        // Stock is checked from both sides. This loop finds stock that no bill explains, as value
        // gives 0 for an unknown key; the next one finds goods the bills moved but the stock
        // lacks. The tolerance takes up the rounding of unit conversions.
        for (const auto &s : w.stock().allSkus())
            QVERIFY2(std::abs(s.qty - e.skus.value(s.key)) < 1e-6,
                     qPrintable(QStringLiteral("goods %1 in %2: %3 ≠ %4").arg(s.key.goodsId).arg(s.key.whseId).arg(s.qty).arg(e.skus.value(s.key))));
        for (auto it = e.skus.constBegin(); it != e.skus.constEnd(); ++it)
            QVERIFY(std::abs(w.stock().qty(it.key()) - *it) < 1e-6);
        for (const auto &b : w.stock().allBatches())
            QVERIFY(std::abs(b.qty - e.batches.value(batchKey(b.key, b.code, b.prodDate))) < 1e-6);
        // serial numbers: each held once where the bills left it, and a serial SKU holds as many as its stock
        const QHash<QString, int> sns = expectedSerials(w);
        QSet<QString> held;
        for (const auto &[key, list] : w.stock().allSerials()) {
            for (const QString &sn : list) {
                // The key includes the SKU, so this finds a number listed twice in one place; the
                // counts from the bills are compared afterwards.
                QVERIFY2(!held.contains(serialKey(key, sn)), qPrintable(sn));
                held.insert(serialKey(key, sn));
            }
        }
        // A count of 0 is a number that came and went again, so the stock must not list it; 1 must
        // be listed. Above 1 a number was brought in while held, below 0 it was taken out while
        // absent.
        for (auto it = sns.constBegin(); it != sns.constEnd(); ++it) {
            QVERIFY2(*it == 0 || *it == 1, qPrintable(it.key()));
            QCOMPARE(held.contains(it.key()), *it == 1);
        }
        // The other direction: a number in the stock that neither the opening list nor a bill
        // names gives 0 here and fails.
        for (const QString &k : held)
            QVERIFY2(sns.value(k) == 1, qPrintable(k));
    }

    void accountBalancesFollowTheBills_data() { addFirms(); }
    void accountBalancesFollowTheBills() {
        QFETCH(QString, firm);
        const SandboxWorld &w = worldOf(firm);
        const QHash<QString, double> balances = expectedBalances(w);
        // Keeps the loop below from passing merely because there are hardly any accounts to
        // compare.
        QVERIFY(balances.size() >= 4);
        for (auto it = balances.constBegin(); it != balances.constEnd(); ++it)
            QVERIFY2(cents(w.money().balance(it.key())) == cents(*it),
                     qPrintable(QStringLiteral("%1: %2 ≠ %3").arg(it.key()).arg(w.money().balance(it.key())).arg(*it)));
        // every settlement subject has its account, and bills with cash name one
        for (const auto &s : w.subjects)
            if (s.value("par_code", std::string()) == "10")
                QVERIFY(balances.contains(QString::fromStdString(s.value("code", std::string()))));
        for (const Json &bill : w.bills().documents()) {
            const int typeId = intOf(bill, "type_id");
            // Bills without cash, and types for which SandboxMoney::direction is 0, need no
            // account line. For the others the lines, which may split the cash over several
            // accounts, must add up to it to the cent.
            if (intOf(bill, "status") < 1 || numOf(bill, "cash_money") == 0 || SandboxMoney::direction(typeId) == 0)
                continue;
            double lines = 0;
            for (const auto &[code, money] : SandboxMoney::accountLines(bill))
                lines += money;
            QCOMPARE(cents(lines), cents(numOf(bill, "cash_money")));
        }
    }

    void debtsAndOpenBillsFollowTheBills_data() { addFirms(); }
    void debtsAndOpenBillsFollowTheBills() {
        QFETCH(QString, firm);
        const SandboxWorld &w = worldOf(firm);
        const QHash<int, double> debts = expectedDebts(w);
        for (const auto &p : w.partners().all())
            QCOMPARE(cents(numOf(p, "debt")), cents(debts.value(intOf(p, "id"))));
        // each open bill: its own cash and what receipts and payments wrote off
        QHash<int, double> written;
        // Gathered per written-off bill first, since one receipt can pay several bills and one
        // bill can be paid by several receipts.
        for (const Json &bill : w.bills().documents())
            if (intOf(bill, "status") >= 1)
                for (const auto &line : bill.value("write_off", Json::array()))
                    written[intOf(line, "write_bill_id")] += numOf(line, "write_money");
        int partly = 0, settled = 0;
        for (const auto &open : w.partners().openBills()) {
            const Json bill = w.bills().find(intOf(open, "id"));
            QVERIFY(!bill.is_null());
            QVERIFY(SandboxBills::movesDebt(intOf(bill, "type_id"))); // orders stay out of the accounts
            // Returns stand among the open bills with a negative total: a return of 80 is listed
            // as -80.
            const double sign = intOf(bill, "type_id") == 2 || intOf(bill, "type_id") == 5 ? -1 : 1;
            QCOMPARE(cents(numOf(open, "final_total")), cents(sign * numOf(bill, "final_total")));
            // The sign goes with the bill's own cash only; written-off amounts are added as they
            // are stored. A sale of 300 with 100 in cash and 50 written off later must show 150.
            const double paid = cents(sign * numOf(bill, "cash_money") + written.value(intOf(open, "id")));
            QCOMPARE(cents(numOf(open, "cash_money")), paid);
            const double unpaid = cents(numOf(open, "final_total") - numOf(open, "cash_money"));
            // Nothing may be paid beyond its total. Returns are let off, as their open rest is
            // itself negative: -80 - 0 = -80.
            QVERIFY(unpaid >= 0 || sign < 0);
            // Bills in both states have to occur, otherwise the sums above would never have been
            // tried on a partly paid or a settled one.
            partly += intOf(open, "settle") == 1;
            settled += intOf(open, "settle") == 2;
        }
        QVERIFY(partly > 0 && settled > 0);
    }

    void everyRouteIsNamedByOneModule() {
        const Json &modules = SandboxWorld::prototype(SandboxWorld::Firm::garment).modules;
        for (const QString &route : kRoutes) {
            QStringList arguments;
            for (const auto &m : modules) {
                // A module may serve several routes, with the names separated by commas. The text
                // is split because searching it directly would also find a route inside a longer
                // name.
                const QStringList names = QString::fromStdString(m.value("form_names", std::string())).split(u',');
                if (names.contains(route))
                    arguments << QString::fromStdString(m.value("formArguments", Json::object()).dump());
            }
            QVERIFY2(!arguments.isEmpty(), qPrintable(route));
            // Several modules may share a route as long as their arguments differ. Two equal
            // arguments make the set smaller than the list, and the check fails.
            QCOMPARE(QSet<QString>(arguments.begin(), arguments.end()).size(), arguments.size());
        }
    }

    void everyModuleOfTheMenusExistsWithItsName_data() {
        QTest::addColumn<int>("id");
        QTest::addColumn<QString>("word");
        // An empty word asks only for a module with some name, since every text contains the empty
        // one. Gaps in the ids, such as 104 and 412, are simply not checked.
        const QList<QPair<int, const char *>> named{
            {101, "货品"}, {102, "分类"}, {103, "单位"}, {105, "颜色"}, {106, "尺码"}, {107, "属性"}, {108, "导入"},
            {201, "供应商"}, {202, "进货单"}, {203, "付款"}, {204, "进货退货"}, {205, "供应商"}, {206, "导入"},
            {207, "进货"}, {208, "进货"}, {209, "进货退货"}, {301, "客户"}, {302, "报价"}, {303, "销售单"},
            {304, "销售退货"}, {305, "收款"}, {306, "客户"}, {307, "销售"}, {308, "价格"}, {309, "业绩"},
            {310, "趋势"}, {311, "客户"}, {312, "导入"}, {313, "客户"}, {314, "销售"}, {315, "退货"},
            {401, "仓库"}, {402, "库存查询"}, {403, "调拨"}, {404, "报溢"}, {405, "报损"}, {406, "盘点"},
            {407, "组装"}, {408, "预警"}, {409, "批次"}, {410, "序列号"}, {411, "进销存"}, {413, "调拨"},
            {414, "报溢"}, {415, "报损"}, {416, "盘点"}, {417, "组装"}, {501, "门店"}, {502, "费用"},
            {503, "收入"}, {504, "账户"}, {505, "费用单"}, {506, "收入单"}, {507, "资金"}, {508, "利润"},
            {509, "资产"}, {601, "系统"}, {602, "员工"}, {603, "单据"}, {604, ""}, {605, "备份"}, {606, "初始化"},
            {608, ""}, {701, "商城"}, {702, ""}, {703, ""}, {704, "商城"}, {705, "商城"}, {706, "店铺"},
            {707, "首页"}, {708, "分类"}, {709, "商品"}, {710, "优惠券"}, {711, "限时"}, {712, "满减"},
            {713, "特价"}, {714, "积分"}, {715, "二维码"}, {716, "访客"}};
        for (const auto &[id, word] : named)
            QTest::newRow(qPrintable(QString::number(id))) << id << QString::fromUtf8(word);
    }

    void everyModuleOfTheMenusExistsWithItsName() {
        QFETCH(int, id);
        QFETCH(QString, word);
        const Json m = SandboxWorld::findIn(SandboxWorld::prototype(SandboxWorld::Firm::garment).modules, id);
        QVERIFY(!m.is_null());
        const QString name = QString::fromStdString(m.value("name", std::string()));
        QVERIFY2(!name.isEmpty() && name.contains(word), qPrintable(name));
    }

    // Saving and posting a sale over HTTP moves stock and debt by exactly that bill.
    void aPostedSaleMovesByItself() {
        TestSandbox sb;
        SandboxWorld &w = SandboxWorld::of(sb.server());
        // The last goods of the catalogue is used whatever it is, so its spec, size and colour are
        // read from its record, with 0 for goods that have no sizes or colours.
        const int goodsId = w.goods().all().back().at("id").get<int>();
        const Json &g = *w.goods().find(goodsId);
        const int spec = g.at("default_spec_id").get<int>();
        const int size = g.at("size").empty() ? 0 : g.at("size")[0].at("id").get<int>();
        const int colour = g.at("color").empty() ? 0 : g.at("color")[0].at("id").get<int>();
        const SandboxStock::Key key{1, goodsId, spec, size, colour};
        // Figures are noted before the request, because w is the live world of this server and
        // changes as soon as the bill is dispatched.
        const double stockBefore = w.stock().qty(key);
        const double debtBefore = numOf(*w.partners().partner(2), "debt");
        const size_t billsBefore = w.bills().documents().size();

        // 300 less 100 in cash leaves 200 owed, and 3 pieces at a unit_rate of 1 take 3 from the
        // stock; the checks below expect exactly these differences.
        const Json body{{"type_id", 4}, {"status", 1}, {"date", Clock::today().toString(Qt::ISODate).toStdString()},
                        {"tp_id", 2}, {"whse_id", 1}, {"owner_id", 2}, {"shop_id", 1}, {"final_total", 300.0},
                        {"cash_money", 100.0}, {"total", 300.0}, {"qty", 3.0},
                        {"goods", Json::array({{{"id", goodsId}, {"name", g.at("name")}, {"qty", 3.0}, {"total", 300.0},
                                                {"item_list", Json::array({{{"spec_id", spec}, {"size_id", size},
                                                                            {"color_id", colour}, {"qty", 3.0},
                                                                            {"price", 100.0}, {"unit_rate", 1.0}}})}}})}};
        // The token is taken straight from the server's store, so the test does not depend on the
        // login route.
        const QString token = sb.server().tokens().issue(QStringLiteral("13800138000")).accessToken;
        const Json saved = replyOf(sb.server().dispatch(
            signedRequest(sb.server(), "POST", "bill/info", token, QByteArray::fromStdString(body.dump()))));
        QCOMPARE(saved.value("retCode", -1), 0);
        QCOMPARE(w.bills().documents().size(), billsBefore + 1);
        QCOMPARE(w.stock().qty(key), stockBefore - 3);
        QCOMPARE(cents(numOf(*w.partners().partner(2), "debt")), cents(debtBefore + 200));
        // Reckoned again from the stored bills: the bill itself must give the new figures, not
        // only the running totals that posting has moved.
        const Expected e = expectedStock(w);
        QCOMPARE(e.skus.value(key), w.stock().qty(key));
        QCOMPARE(cents(expectedDebts(w).value(2)), cents(numOf(*w.partners().partner(2), "debt")));
        // the prototype, which other sandboxes copy, is untouched
        QCOMPARE(SandboxWorld::prototype(SandboxWorld::Firm::garment).stock().qty(key), stockBefore);
    }

    // A posted sale takes its serial numbers out of the warehouse and puts its
    // money into the account of its money line; a purchase brings new ones in;
    // turning the bills back to drafts undoes both.
    void postedBillsMoveSerialsAndMoney() {
        TestSandbox sb;
        SandboxWorld &w = SandboxWorld::of(sb.server());
        const QString token = sb.server().tokens().issue(QStringLiteral("13800138000")).accessToken;
        const SandboxStock::Key key{1, 2190, 61, 0, 0};
        const QStringList before = w.stock().serials(key);
        // Two numbers are needed: the first is sold, the second must still be in stock when it is
        // named twice further down.
        QVERIFY(before.size() >= 2);
        const QString sold = before.first();
        const double wallet = w.money().balance(QStringLiteral("1003"));
        const double bank = w.money().balance(QStringLiteral("1002"));
        // Gives the id of the saved bill, or 0 when the server refuses it, so the result can be
        // checked as a plain yes or no.
        const auto save = [&](const Json &body) {
            const Json reply = replyOf(sb.server().dispatch(
                signedRequest(sb.server(), "POST", "bill/info", token, QByteArray::fromStdString(body.dump()))));
            return reply.value("retCode", -1) == 0 ? reply["data"].value("id", 0) : 0;
        };
        // One piece with one serial number. The JSON takes its own copy of sn, so the pointer has
        // to be good only during the call; the temporary from toUtf8 in the sale lives long enough
        // for that.
        const auto line = [](const char *sn, double price) {
            return Json::array({{{"id", 2190}, {"name", "手持蒸汽挂烫机"}, {"qty", 1.0}, {"total", price},
                                 {"item_list", Json::array({{{"spec_id", 61}, {"qty", 1.0}, {"price", price},
                                                             {"unit_rate", 1.0}, {"sn_list", Json::array({sn})}}})}}});
        };
        const Json sale{{"type_id", 4}, {"status", 1}, {"date", Clock::today().toString(Qt::ISODate).toStdString()},
                        {"tp_id", 2}, {"whse_id", 1}, {"owner_id", 2}, {"shop_id", 1}, {"final_total", 399.0},
                        {"cash_money", 399.0}, {"total", 399.0}, {"qty", 1.0}, {"goods", line(sold.toUtf8().constData(), 399)},
                        {"subject", Json::array({{{"name", "微信收款"}, {"code", "1003"}, {"money", 399.0}, {"link_id", 3}}})}};
        const int saleId = save(sale);
        QVERIFY(saleId);
        QVERIFY(!w.stock().serials(key).contains(sold));
        QCOMPARE(w.stock().serials(key).size(), before.size() - 1);
        QCOMPARE(cents(w.money().balance(QStringLiteral("1003"))), cents(wallet + 399));

        // Changed in a copy, because the sale is needed unchanged for the refusal, the draft and
        // the second saving below.
        Json purchase = sale;
        purchase["type_id"] = 1;
        purchase["tp_id"] = 301;
        purchase["final_total"] = purchase["cash_money"] = purchase["total"] = 168.0;
        purchase["goods"] = line("GT99990001", 168);
        purchase["subject"] = Json::array({{{"name", "工商银行"}, {"code", "1002"}, {"money", 168.0}, {"link_id", 2}}});
        const int purchaseId = save(purchase);
        QVERIFY(purchaseId);
        // numbers the warehouse does not hold, holds already, or named twice are refused
        const auto refusal = [&](const Json &body) {
            return QString::fromStdString(replyOf(sb.server().dispatch(signedRequest(sb.server(), "POST", "bill/info", token,
                                                                                     QByteArray::fromStdString(body.dump()))))
                                              .value("msg", std::string()));
        };
        // The very sale that went through before is refused now, since its number has left the
        // warehouse. The message must end with the number, so the user can tell which one it is.
        QCOMPARE(refusal(sale), QStringLiteral("序列号不在库存中：") + sold);
        QCOMPARE(refusal(purchase), QStringLiteral("序列号已在库存中：GT99990001"));
        // Uses a number that is still in stock and raises qty to 2 to fit the two entries, so the
        // repetition is the only thing wrong.
        Json twice = sale;
        twice["goods"][0]["item_list"][0]["qty"] = 2.0;
        twice["goods"][0]["item_list"][0]["sn_list"] = Json::array({before[1].toStdString(), before[1].toStdString()});
        QCOMPARE(refusal(twice), QStringLiteral("序列号重复：") + before[1]);
        Json draft = sale;
        draft["status"] = 0; // a draft moves nothing and may name any number
        QVERIFY(save(draft));
        Json again = sale; // the posted sale saved again takes the numbers its stored version took
        again["id"] = saleId;
        QCOMPARE(replyOf(sb.server().dispatch(signedRequest(sb.server(), "PUT", "bill/info", token,
                                                            QByteArray::fromStdString(again.dump()))))
                     .value("retCode", -1),
                 0);
        QCOMPARE(w.stock().serials(key).size(), before.size()); // one sold, one bought
        QVERIFY(!w.stock().serials(key).contains(sold));
        QVERIFY(w.stock().serials(key).contains(QStringLiteral("GT99990001")));
        QCOMPARE(cents(w.money().balance(QStringLiteral("1002"))), cents(bank - 168));
        // the same figures as the bills alone give
        const QHash<QString, double> balances = expectedBalances(w);
        QCOMPARE(cents(balances.value(QStringLiteral("1003"))), cents(w.money().balance(QStringLiteral("1003"))));
        QCOMPARE(expectedSerials(w).value(serialKey(key, sold)), 0);

        // Rolling back the purchase takes its number out of stock again, and rolling back the sale
        // puts its own back, so both effects are seen in one list.
        for (const int id : {saleId, purchaseId}) {
            const Json body{{"id", id}};
            const Json reply = replyOf(sb.server().dispatch(
                signedRequest(sb.server(), "POST", "bill/rollback", token, QByteArray::fromStdString(body.dump()))));
            QCOMPARE(reply.value("retCode", -1), 0);
        }
        // Compared after sorting, because a number that comes back may stand at another place in
        // the list than before.
        QStringList after = w.stock().serials(key);
        after.sort();
        QStringList expected = before;
        expected.sort();
        QCOMPARE(after, expected); // back in the warehouse, the new one gone
        QCOMPARE(cents(w.money().balance(QStringLiteral("1003"))), cents(wallet));
        QCOMPARE(cents(w.money().balance(QStringLiteral("1002"))), cents(bank));
    }

    // Orders are promises: a posted sale or purchase order leaves the partner's debt and open bills alone.
    void ordersOweNothing_data() {
        QTest::addColumn<int>("typeId");
        QTest::addColumn<int>("partner");
        QTest::newRow("purchase order") << 3 << 301;
        QTest::newRow("sale order") << 6 << 2;
    }
    void ordersOweNothing() {
        QFETCH(int, typeId);
        QFETCH(int, partner);
        TestSandbox sb;
        SandboxWorld &w = SandboxWorld::of(sb.server());
        const QString token = sb.server().tokens().issue(QStringLiteral("13800138000")).accessToken;
        const double debt = numOf(*w.partners().partner(partner), "debt");
        // A partner need not have an account entry, which counts as no open bills. The entry is
        // asked for again after the save and this pointer is not used again, as it leads into data
        // the save may change.
        const Json *account = w.partners().account(partner);
        const int billCount = account ? intOf(*account, "bill_count") : 0;
        // Nothing is paid in cash, so if orders did count as debt, it would grow by the full 500.
        const Json body{{"type_id", typeId}, {"status", 1}, {"date", Clock::today().toString(Qt::ISODate).toStdString()},
                        {"tp_id", partner}, {"whse_id", 1}, {"owner_id", 2}, {"shop_id", 1}, {"final_total", 500.0},
                        {"cash_money", 0.0}, {"total", 500.0}, {"qty", 5.0},
                        {"goods", Json::array({{{"id", 2051}, {"qty", 5.0}, {"total", 500.0},
                                                {"item_list", Json::array({{{"spec_id", 1}, {"qty", 5.0}, {"price", 100.0}}})}}})}};
        const Json reply = replyOf(sb.server().dispatch(
            signedRequest(sb.server(), "POST", "bill/info", token, QByteArray::fromStdString(body.dump()))));
        QCOMPARE(reply.value("retCode", -1), 0);
        const int id = reply["data"].value("id", 0);
        // Shows that the order was really posted; as a draft it would leave the debt alone anyway
        // and prove nothing.
        QCOMPARE(w.bills().find(id).value("status", 0), 1);
        QCOMPARE(numOf(*w.partners().partner(partner), "debt"), debt);
        QVERIFY(!w.partners().openBill(id));
        QCOMPARE(w.partners().account(partner) ? intOf(*w.partners().account(partner), "bill_count") : 0, billCount);
        QCOMPARE(cents(expectedDebts(w).value(partner)), cents(debt));
    }

    // The hand-written open bills keep their distance to the start day, whatever day that is.
    void openBillDatesFollowTheStartDay() {
        const SandboxWorld &w = SandboxWorld::prototype(SandboxWorld::Firm::garment);
        // The same firm, made for a start day 100 days later. Its bills may have other ids, so the
        // hand-written ones are looked up again in this world.
        const auto later = SandboxWorld::make(SandboxWorld::Firm::garment, w.today.addDays(100));
        const QList<int> ids = handWrittenIds(w), laterIds = handWrittenIds(*later);
        QCOMPARE(laterIds.size(), ids.size());
        // Both lists follow the data file, so the same place holds the same hand-written bill.
        for (qsizetype i = 0; i < ids.size(); ++i) {
            const int id = ids[i];
            const QDate day = QDate::fromString(QString::fromStdString(w.bills().find(id).value("date", std::string())), Qt::ISODate);
            const QDate then = QDate::fromString(QString::fromStdString(later->bills().find(laterIds[i]).value("date", std::string())), Qt::ISODate);
            QVERIFY(day.isValid() && day <= w.today && day.daysTo(w.today) < 365);
            QCOMPARE(day.daysTo(then), 100);
            // The code carries month and day, so it has to be formed from the shifted date and not
            // from the one in the data file.
            QVERIFY(QString::fromStdString(w.bills().find(id).value("code", std::string())).contains(day.toString("MMdd")));
            const Json *open = w.partners().openBill(id);
            QVERIFY(open);
            QCOMPARE(QString::fromStdString(open->value("date", std::string())), day.toString(Qt::ISODate));
        }
    }

    // The demo entry of each trade signs in to its own firm: its goods, its
    // information and its bills, while the garment shop's accounts keep theirs.
    void theDemoEntryOpensEachTradesFirm_data() {
        QTest::addColumn<int>("trade");
        QTest::addColumn<QString>("firm");
        QTest::newRow("garment") << 1 << "garment";
        QTest::newRow("food") << 2 << "food";
        QTest::newRow("electronics") << 3 << "electronics";
    }
    void theDemoEntryOpensEachTradesFirm() {
        QFETCH(int, trade);
        QFETCH(QString, firm);
        TestSandbox sb;
        SandboxServer &server = sb.server();
        // Sent with an empty token, as this is the call that hands one out.
        const Json demo = replyOf(server.dispatch(signedRequest(server, "POST", "sys/login/demo", {},
                                                                QByteArray::fromStdString(Json{{"trade_id", trade}}.dump()))));
        // This route answers 1 on success, unlike the other routes here, which answer 0. The
        // default of 0 makes a reply without retCode fail.
        QCOMPARE(demo.value("retCode", 0), 1);
        QCOMPARE(demo["data"].value("trade_id", 0), trade);
        const QString token = QString::fromStdString(demo["data"]["token"].value("token", std::string()));
        // The server's live world of the firm and not its prototype, so the bill saved further
        // down appears in it.
        const SandboxWorld &own = SandboxWorld::of(server, SandboxWorld::firmNamed(firm));
        const auto goodsNames = [&](const QString &t) {
            const Json page = replyOf(server.dispatch(signedRequest(server, "GET", "base/goods/list", t, {},
                                                                    {{"page", "1"}, {"page_size", "500"}})));
            QSet<QString> names; // ids repeat between firms, names do not
            for (const auto &row : page.value("data", Json::array()))
                names.insert(QString::fromStdString(row.value("name", std::string())));
            return names;
        };
        QSet<QString> expected;
        for (const auto &g : own.goods().all())
            expected.insert(QString::fromStdString(g.value("name", std::string())));
        const QSet<QString> served = goodsNames(token);
        // One page of 500 is asked for, so a larger catalogue could be served only up to that
        // number.
        QCOMPARE(served.size(), qMin<qsizetype>(expected.size(), 500));
        QVERIFY(expected.contains(served));
        const Json info = replyOf(server.dispatch(signedRequest(server, "GET", "sys/firm/info", token)));
        QCOMPARE(QString::fromStdString(info["data"].value("firm_name", std::string())), own.firmName);
        QCOMPARE(info["data"].value("trade_id", 0), trade);
        const Json config = replyOf(server.dispatch(signedRequest(server, "GET", "other/config/system", token)));
        // Only the food shop has batches switched on and only the electronics shop serial numbers.
        // A key missing from the reply counts as switched off.
        QCOMPARE(config["data"].value("open_batch", false), firm == "food");
        QCOMPARE(config["data"].value("open_sn", false), firm == "electronics");

        // a bill saved in the demo firm lands there, not in the garment shop
        const Json &g = own.goods().all().back();
        // A draft is enough, as the question is in which firm the bill is stored, not what it
        // moves.
        const Json body{{"type_id", 1}, {"status", 0}, {"date", Clock::today().toString(Qt::ISODate).toStdString()},
                        {"tp_id", 301}, {"whse_id", 1}, {"owner_id", 3}, {"shop_id", 1}, {"final_total", 10.0},
                        {"cash_money", 0.0}, {"total", 10.0}, {"qty", 1.0},
                        {"goods", Json::array({{{"id", g["id"]}, {"qty", 1.0}, {"total", 10.0},
                                                {"item_list", Json::array({{{"spec_id", g["default_spec_id"]}, {"qty", 1.0},
                                                                            {"price", 10.0}}})}}})}};
        const size_t before = own.bills().documents().size();
        const Json saved = replyOf(server.dispatch(signedRequest(server, "POST", "bill/info", token, QByteArray::fromStdString(body.dump()))));
        QCOMPARE(saved.value("retCode", -1), 0);
        QCOMPARE(own.bills().documents().size(), before + 1);
        QCOMPARE(own.bills().find(saved["data"].value("id", 0)).value("firm_id", 0), own.firmId);
        // In the garment row the demo firm is the garment shop itself, so there are no two firms
        // to keep apart.
        if (firm != "garment") {
            // the garment shop's administrator still sees the garment shop
            const QString boss = server.tokens().issue(QStringLiteral("13800138000")).accessToken;
            QSet<QString> garment;
            for (const auto &x : SandboxWorld::of(server).goods().all())
                garment.insert(QString::fromStdString(x.value("name", std::string())));
            const QSet<QString> seen = goodsNames(boss);
            // Checked both ways: all names seen belong to the garment shop, and none of them was
            // served to the demo firm.
            QVERIFY(garment.contains(seen) && !seen.intersects(served));
            // The sandbox started as a copy of the prototype, so an equal number of bills means
            // that the new one did not land here.
            QCOMPARE(SandboxWorld::of(server).bills().documents().size(), SandboxWorld::prototype(SandboxWorld::Firm::garment).bills().documents().size());
        }
    }

    // The object store answers ranged reads, so that a player can seek in a video.
    void objectStoreServesRanges_data() {
        QTest::addColumn<QByteArray>("range");
        QTest::addColumn<int>("status");
        QTest::addColumn<int>("first");
        QTest::addColumn<int>("count");
        QTest::addColumn<QByteArray>("contentRange");
        QTest::newRow("whole") << QByteArray() << 200 << 0 << 1000 << QByteArray();
        QTest::newRow("middle") << QByteArray("bytes=100-199") << 206 << 100 << 100 << QByteArray("bytes 100-199/1000");
        QTest::newRow("to the end") << QByteArray("bytes=900-") << 206 << 900 << 100 << QByteArray("bytes 900-999/1000");
        // A range without a start counts from the end: 1000 - 50 = 950 is the first byte.
        QTest::newRow("last bytes") << QByteArray("bytes=-50") << 206 << 950 << 50 << QByteArray("bytes 950-999/1000");
        // The end is cut back to the last byte, 999, which leaves 999 - 990 + 1 = 10 bytes.
        QTest::newRow("past the end") << QByteArray("bytes=990-5000") << 206 << 990 << 10 << QByteArray("bytes 990-999/1000");
        // A start behind the last byte cannot be met, so the answer names only the full size.
        // first and count are not looked at for a 416.
        QTest::newRow("beyond") << QByteArray("bytes=2000-") << 416 << 0 << 0 << QByteArray("bytes */1000");
        QTest::newRow("malformed") << QByteArray("bytes=a-b") << 416 << 0 << 0 << QByteArray("bytes */1000");
    }
    void objectStoreServesRanges() {
        QFETCH(QByteArray, range);
        QFETCH(int, status);
        QFETCH(int, first);
        QFETCH(int, count);
        QFETCH(QByteArray, contentRange);
        TestSandbox sb;
        QByteArray clip(1000, Qt::Uninitialized);
        // The array starts uninitialized, so each byte is set here. The pattern repeats only after
        // 251 bytes, so a reply cut at a wrong place has other bytes unless it is off by a
        // multiple of that.
        for (int i = 0; i < clip.size(); ++i)
            clip[i] = char(i % 251);
        sb.cos().store("sys/help/1/seek.mp4", clip);
        QNetworkAccessManager nam;
        QNetworkRequest req(QUrl(sb.cos().hostUrl() + "sys/help/1/seek.mp4"));
        if (!range.isEmpty())
            req.setRawHeader("Range", range);
        QNetworkReply *reply = nam.get(req);
        QTRY_VERIFY(reply->isFinished());
        QCOMPARE(reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt(), status);
        QCOMPARE(reply->rawHeader("Content-Range"), contentRange);
        if (status != 416) {
            QCOMPARE(reply->rawHeader("Accept-Ranges"), QByteArray("bytes"));
            QCOMPARE(reply->readAll(), clip.mid(first, count));
        }
        reply->deleteLater();
    }

    // Every goods has its picture in the object store, drawn by the sandbox:
    // the same bytes in every sandbox, a square image, and a garment's in its colour.
    void goodsPicturesComeFromTheObjectStore() {
        TestSandbox sb;
        SandboxServer &server = sb.server();
        const SandboxWorld &garment = SandboxWorld::of(server);
        const QString shots = QStringLiteral("/tmp/shots/world2/");
        QDir().mkpath(shots);
        QNetworkAccessManager nam;
        const auto fetch = [&](const QString &name) {
            QNetworkReply *reply = nam.get(QNetworkRequest(QUrl(sb.cos().hostUrl() + name)));
            // QTRY_VERIFY leaves its function with a plain return, which does not compile in a
            // lambda that gives back bytes. The inner lambda gives nothing back and so can hold
            // it.
            [&] { QTRY_VERIFY(reply->isFinished()); }();
            // A failed request gives empty bytes: the image check then fails to load them, and the
            // last check takes them as proof that a picture is gone.
            const QByteArray bytes = reply->error() == QNetworkReply::NoError ? reply->readAll() : QByteArray();
            reply->deleteLater();
            return bytes;
        };
        QStringList names;
        for (const auto firm : {SandboxWorld::Firm::garment, SandboxWorld::Firm::food, SandboxWorld::Firm::electronics}) {
            const SandboxWorld &w = SandboxWorld::of(server, firm);
            for (const auto &g : w.goods().all())
                QVERIFY2(!g.value("photo", std::string()).empty(), g.value("name", std::string()).c_str());
            // Picks six or a few more pictures spread over each catalogue: 60 goods give a step of
            // 10 and the places 0 to 50. A firm must have at least six goods, since a step of 0
            // would never end.
            for (size_t i = 0; i < w.goods().all().size(); i += w.goods().all().size() / 6)
                names << QString::fromStdString(w.goods().all()[i].value("photo", std::string()));
        }
        // Six tiles to a row. Adding 5 before the division rounds the rows up: 19 names give (19 +
        // 5) / 6 = 4 rows.
        QImage sheet(6 * 160, int((names.size() + 5) / 6) * 160, QImage::Format_RGB32);
        sheet.fill(Qt::white);
        QPainter painter(&sheet);
        for (qsizetype i = 0; i < names.size(); ++i) {
            const QByteArray bytes = fetch(names[i]);
            QImage image;
            QVERIFY2(image.loadFromData(bytes), qPrintable(names[i]));
            QCOMPARE(image.width(), image.height());
            painter.drawImage(QRect(int(i % 6) * 160, int(i / 6) * 160, 156, 156), image);
        }
        // The painter has to let go of the sheet before it is saved.
        painter.end();
        // Saved for a person to look at; no check reads it back.
        sheet.save(shots + QStringLiteral("goods_pictures.png"));
        // a black garment is drawn dark in the middle, on a light tile
        for (const auto &g : garment.goods().all()) {
            // Colour id 11 is the black meant here. Only the first goods that has it as its first
            // colour is looked at.
            const Json colours = g.value("color", Json::array());
            if (colours.empty() || intOf(colours[0], "id") != 11)
                continue;
            QImage image;
            QVERIFY(image.loadFromData(fetch(QString::fromStdString(g.value("photo", std::string())))));
            // The point at half the width and six tenths of the height has to lie on the garment,
            // the one at (3, 3) on the tile behind it. Lightness runs from 0 to 255, so the two
            // limits leave a wide gap.
            QVERIFY(QColor(image.pixel(image.width() / 2, image.height() * 6 / 10)).lightness() < 90);
            QVERIFY(QColor(image.pixel(3, 3)).lightness() > 200);
            break;
        }
        TestSandbox other;
        // The other sandbox never served this picture over HTTP, so equal bytes mean that the
        // drawing does not depend on the sandbox or on earlier requests.
        QCOMPARE(other.cos().object(names.first()), sb.cos().object(names.first()));
        // a picture the client deleted stays deleted
        sb.cos().remove({names.first()});
        QVERIFY(fetch(names.first()).isEmpty());
    }

    // base/goods/page pages through the world's goods of a class and its
    // sub-classes; a page past the end is empty.
    void goodsPagesAreTheWorldsGoods() {
        TestSandbox sb;
        SandboxServer &server = sb.server();
        const SandboxWorld &w = SandboxWorld::of(server);
        const QString token = server.tokens().issue(QStringLiteral("13800138000")).accessToken;
        // The size is called pageSize on this route, while base/goods/list takes page_size.
        const auto page = [&](int classId, int n, int size) {
            return replyOf(server.dispatch(signedRequest(server, "GET", "base/goods/page", token, {},
                                                         {{"class_id", QString::number(classId)}, {"page", QString::number(n)},
                                                          {"pageSize", QString::number(size)}})));
        };
        // Gives both the goods and the order the pages must follow. With more than 40 goods there
        // are at least three pages of 20.
        const auto expected = w.goodsOfClass(1);
        QVERIFY(expected.size() > 40);
        QList<int> served;
        int pages = 0;
        // Has no upper limit of its own; it ends at the first page with fewer than 20 rows, or
        // when a check fails.
        for (int n = 1;; ++n) {
            const Json reply = page(1, n, 20);
            QCOMPARE(reply.value("retCode", -1), 0);
            for (const auto &row : reply["data"])
                served.append(intOf(row, "id"));
            ++pages;
            if (reply["data"].size() < 20)
                break;
        }
        // The full pages plus the short one that ends the loop: 45 goods give 45 / 20 + 1 = 3
        // pages, and 60 give 4, the last of them empty.
        QCOMPARE(pages, int(expected.size() / 20) + 1);
        QCOMPARE(served.size(), qsizetype(expected.size()));
        for (size_t i = 0; i < expected.size(); ++i) {
            QCOMPARE(served[qsizetype(i)], intOf(*expected[i], "id"));
            const Json *g = w.goods().find(served[qsizetype(i)]);
            QVERIFY(SandboxWorld::findIn(w.goodsClasses, intOf(*g, "class_id")).is_object());
        }
        QVERIFY(page(1, pages + 1, 20)["data"].empty());
        // A size of 0 means no paging: the whole class comes in one reply.
        QCOMPARE(page(1, 1, 0)["data"].size(), expected.size());
        // An unknown class is no error; it just has no goods.
        QVERIFY(page(999, 1, 20)["data"].empty());
        // Pages count from 1, so page 0 is refused. The default of 0 keeps a reply without retCode
        // from passing as the refusal.
        QCOMPARE(page(1, 0, 20).value("retCode", 0), -1);
        // the row carries the goods' stock and retail price
        const Json first = page(1, 1, 1)["data"][0];
        QVERIFY(first == w.goodsPageRow(*expected.front()));
        QVERIFY(numOf(first, "price") > 0);
    }

    // Whatever the body, the bill and partner routes answer an envelope.
    void damagedBodiesAreRefusedNotFatal() {
        TestSandbox sb;
        // Drops whatever is logged while thousands of damaged bodies go through.
        qInstallMessageHandler([](QtMsgType, const QMessageLogContext &, const QString &) {});
        const QString token = sb.server().tokens().issue(QStringLiteral("13800138000")).accessToken;
        // One body with the fields of several routes at once, so that damage to a field can reach
        // the code of whichever route reads it.
        const Json seed{{"type_id", 4}, {"status", 1}, {"date", "2026-01-02"}, {"tp_id", 2}, {"whse_id", 1},
                        {"final_total", 10.0}, {"cash_money", 0.0},
                        {"goods", Json::array({{{"id", 2190}, {"qty", 1.0},
                                                {"item_list", Json::array({{{"spec_id", 61}, {"qty", 1.0},
                                                                            {"sn_list", Json::array({"GT24060001"})}}})}}})},
                        {"subject", Json::array({{{"code", "1001"}, {"name", "现金"}, {"money", 10.0}}})},
                        {"write_off_list", Json::array({{{"id", 70001}, {"money", 1.0}}})},
                        {"address", {{"tp_id", 2}, {"linkman", "陈"}, {"address", "杭州"}}}};
        const QList<QPair<QString, QString>> routes{{"POST", "bill/info"}, {"PUT", "bill/info"},
                                                    {"POST", "bill/modify_address"}, {"POST", "bill/rollback"},
                                                    {"POST", "base/customer/address"},
                                                    {"POST", "bill/goods/stock/detail"}, {"POST", "base/price/level"}};
        int answered = 0;
        // Each variant goes to all seven routes. Whether it is accepted or refused does not
        // matter, as long as an object with retCode comes back.
        for (const Json &variant : kelvo::test::wrongTypeVariants(seed, 400)) {
            for (const auto &[method, path] : routes) {
                const Json reply = replyOf(
                    sb.server().dispatch(signedRequest(sb.server(), method, path, token, QByteArray::fromStdString(variant.dump()))));
                QVERIFY(reply.is_object() && reply.contains("retCode"));
                ++answered;
            }
        }
        // The fixed seed makes the cuts the same in each run, so a failure can be repeated.
        std::mt19937 rng(22);
        const std::string text = seed.dump();
        for (int i = 0; i < 300; ++i) {
            // The remainder is always below the full length, so at least the closing brace is
            // missing and the text is never valid JSON. A length of 0 sends an empty body.
            std::string b = text.substr(0, rng() % text.size());
            for (const auto &[method, path] : routes)
                QVERIFY(replyOf(sb.server().dispatch(signedRequest(sb.server(), method, path, token, QByteArray::fromStdString(b))))
                            .contains("retCode"));
        }
        qInstallMessageHandler(nullptr);
        // With seven routes this takes at least 143 variants (143 * 7 = 1001), so the test fails
        // if the generator yields too few.
        QVERIFY(answered > 1000);
        // whatever was taken, the world still follows from its bills
        const SandboxWorld &w = SandboxWorld::of(sb.server());
        const QHash<QString, double> balances = expectedBalances(w);
        for (auto it = balances.constBegin(); it != balances.constEnd(); ++it)
            QCOMPARE(cents(w.money().balance(it.key())), cents(*it));
        const QHash<QString, int> sns = expectedSerials(w);
        // Only the count from the bills is checked here: none of the accepted bills may have
        // brought a number in twice or taken out one that was not held.
        for (auto it = sns.constBegin(); it != sns.constEnd(); ++it)
            QVERIFY2(*it == 0 || *it == 1, qPrintable(it.key()));
        const QHash<int, double> debts = expectedDebts(w);
        for (const auto &p : w.partners().all())
            QCOMPARE(cents(numOf(p, "debt")), cents(debts.value(intOf(p, "id"))));
    }

    void unknownIdsAreRefusedByName_data() {
        QTest::addColumn<QString>("path");
        QTest::addColumn<QString>("query");
        QTest::newRow("bill") << "bill/info" << "id=999999";
        // Each row uses the same unknown id, so one search for it in the message serves them all.
        QTest::newRow("partner's open bills") << "report/account/bill" << "tp_id=999999&cash_or_pay=0";
        QTest::newRow("stock detail") << "report/stock/goods_detail" << "goods_id=999999&whse_id=1";
    }

    void unknownIdsAreRefusedByName() {
        QFETCH(QString, path);
        QFETCH(QString, query);
        TestSandbox sb;
        const QString token = sb.server().tokens().issue(QStringLiteral("13800138000")).accessToken;
        QList<QPair<QString, QString>> items;
        // The text is split into pairs because signedRequest adds its own parameters to the list
        // and signs them together.
        for (const auto &[k, v] : QUrlQuery(query).queryItems())
            items.append({k, v});
        const Json reply = replyOf(sb.server().dispatch(signedRequest(sb.server(), "GET", path, token, {}, items)));
        // The default differs from the -1 that is expected, so a reply without retCode does not
        // pass for a refusal.
        QCOMPARE(reply.value("retCode", 0), -1);
        QVERIFY2(QString::fromStdString(reply.value("msg", std::string())).contains("999999"), reply.dump().c_str());
    }
};

} // namespace world_test

using world_test::TestSandboxWorld;
KELVO_TEST_CLASS(TestSandboxWorld);
#include "tst_world.moc"
