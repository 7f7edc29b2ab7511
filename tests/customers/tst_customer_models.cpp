/*
 * Tests the customer models without any screen: looking up and copying a customer, saving, labels,
 * the filtered list and deletion. Most tests start a firm in a fresh TestSandbox, run a model's
 * coroutine to its end with QCoro::waitFor, then compare three things: the result, the request
 * that was sent and what the sandbox now stores. Failure is read from an empty or false result,
 * often together with proof that no request left. ToastRecorder and Ui stand in for the user: one
 * collects messages, the other answers questions and records them.
 */
#include "customers/customer_fixture.h"
#include "model/cust_info_model.h"
#include "model/cust_label_model.h"
#include "model/cust_list_model.h"
#include "model/tp_model.h"
#include "support/test_registry.h"

#include <QTest>

using custtest::Json;
using custtest::Query;

namespace {

// A customer of the demo world with bills, and one without.
constexpr int kTrading = 2;

// The least a new customer needs for these tests. The spaces around the name are deliberate: the
// request must carry it trimmed while the field keeps what was typed. The discount is typed in
// tenths, so "8" is sent as 0.8.
CustInfoModel filledNew() {
    CustInfoModel m;
    m.nameCtrl = QStringLiteral("  新客户甲 ");
    m.telCtrl = QStringLiteral("13900001111");
    m.discountCtrl = QStringLiteral("8");
    return m;
}

} // namespace

class TestCustomerModels : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void lookupAndCopy() {
        TestSandbox sb;
        custtest::startFirm(sb);
        const auto found = QCoro::waitFor(CustInfoModel::loadCustomerInfo(kTrading));
        QVERIFY(found);
        // A lookup is the list request narrowed to one id and one row. An id that matches nothing
        // gives an empty result, as 99999 shows below.
        QCOMPARE(custtest::queryOf(custtest::sent(sb, "GET", "base/customer/list").last()),
                 (Query{{"id", "2"}, {"page", "1"}, {"page_size", "1"}}));
        QVERIFY(!found->levelName.value_or(QString()).isEmpty());
        QVERIFY(found->ownerName);
        QVERIFY(!QCoro::waitFor(CustInfoModel::loadCustomerInfo(99999)));

        // A model that goes while its loads run (its page closed) is not written into.
        auto gone = std::make_unique<CustInfoModel>();
        // The copy is started but not awaited, and the model is destroyed while its requests are
        // still out. Waiting for it afterwards lets the replies arrive; the coroutine must notice
        // that its model is gone and end without touching it.
        auto late = gone->copyCustomerInfo(found);
        gone.reset();
        QCoro::waitFor(late);

        CustInfoModel m;
        QCoro::waitFor(m.copyCustomerInfo(found));
        QCOMPARE(m.nameCtrl, *found->name);
        QCOMPARE(m.priceLevel->id.get(), *found->levelId);
        // The totals, the complete labels and the points come from requests of their own, so they
        // can be checked only after the copy has been awaited.
        QVERIFY(m.acntTotal && m.acntTotal->billCount.value_or(0) > 0);
        QCOMPARE(m.labelList.size(), SandboxPartners::of(sb.server()).labelsOf(kTrading).size());
        QCOMPARE(m.points, SandboxPartners::of(sb.server()).points(kTrading));
        QVERIFY(!m.loading());
        // Calls one after another: totals, labels, addresses, points.
        QStringList order;
        for (const auto &r : sb.server().requests())
            order << r.path;
        // The joined paths must contain the four calls side by side and in this order. Running
        // them in parallel or slipping another request between them would break the match.
        QVERIFY(order.join(' ').contains("report/account/total base/customer/label base/customer/address mall/points/total"));
    }

    // The field shows ten times the stored factor: 0.9 becomes "9" and 0.95 becomes "9.5". Both no
    // discount and a factor of 1 leave it empty, as neither lowers the price.
    void copyShowsDiscountAndKeepsUnknownLevel_data() {
        QTest::addColumn<std::optional<double>>("discount");
        QTest::addColumn<QString>("shown");
        QTest::newRow("none") << std::optional<double>() << "";
        QTest::newRow("one") << std::optional<double>(1.0) << "";
        QTest::newRow("0.9") << std::optional<double>(0.9) << "9";
        QTest::newRow("0.95") << std::optional<double>(0.95) << "9.5";
    }
    void copyShowsDiscountAndKeepsUnknownLevel() {
        QFETCH(std::optional<double>, discount);
        QFETCH(QString, shown);
        // No sandbox is started here, so the decimal settings are put in place directly.
        billtest::setFirmDecimals();
        CustomerData d;
        d.name = QStringLiteral("甲");
        d.discount = discount;
        // The level is known only from the record's own id and name. The copy must still build a
        // priceLevel from them; otherwise saving an untouched customer would change its level.
        d.levelId = 77;
        d.levelName = QStringLiteral("旧等级");
        CustInfoModel m;
        QCoro::waitFor(m.copyCustomerInfo(d));
        QCOMPARE(m.discountCtrl, shown);
        QVERIFY(m.priceLevel);
        QCOMPARE(m.priceLevel->id.get(), 77);
        QCOMPARE(custtest::js(m.saveBody(std::nullopt)["level_id"]), custtest::js(Json(77)));
    }

    // Follows one new customer from the typed fields through the request body into the sandbox and
    // back out through a fresh lookup.
    void saveNewCustomer() {
        TestSandbox sb;
        custtest::startFirm(sb);
        ToastRecorder toasts;
        custtest::Ui ui;
        CustInfoModel m = filledNew();
        // Only the ids of these labels reach the request, as [1,6]; the names serve display.
        m.labelList = {CustomerLabelData{.id = 1, .name = QStringLiteral("批发商")},
                       CustomerLabelData{.id = 6, .name = QStringLiteral("宁波")}};
        CustomerAddressData a;
        a.linkman = QStringLiteral("小王");
        a.tel = QStringLiteral("13900002222");
        a.address = QStringLiteral("浙江省宁波市海曙区中山西路1号");
        a.defAddress = true;
        m.addrList = {a};
        const auto saved = QCoro::waitFor(m.saveCustomerInfo(std::nullopt));
        QVERIFY(saved && saved->id);
        // No level was chosen, so the firm's default price level is used, and the returned record
        // carries its name.
        QCOMPARE(saved->levelName, std::optional<QString>(Firm::defaultPriceLevel->name.get()));
        const Json body = custtest::bodyOf(custtest::sent(sb, "POST", "base/customer/list").last());
        // Comparing the keys as a list pins their order too, so adding or moving a field in the
        // save body has to be reflected here.
        QStringList keys;
        for (const auto &[k, v] : body.items())
            keys << QString::fromStdString(k);
        QCOMPARE(keys, QStringList({"id", "name", "tel", "ini_debt", "discount", "level_id", "comment", "birthday",
                                    "status", "owner_id", "img", "label_list", "addr_list"}));
        QCOMPARE(custtest::js(body["name"]), custtest::js(Json("新客户甲")));
        QCOMPARE(custtest::js(body["ini_debt"]), custtest::js(Json("0.0")));
        QCOMPARE(custtest::js(body["discount"]), custtest::js(Json(0.8)));
        QCOMPARE(custtest::js(body["status"]), custtest::js(Json(1)));
        QCOMPARE(custtest::js(body["img"]), custtest::js(Json("")));
        QCOMPARE(custtest::js(body["label_list"]), custtest::js(Json::parse("[1,6]")));
        QCOMPARE(custtest::js(body["addr_list"][0]["linkman"]), custtest::js(Json("小王")));
        // The service holds it all: the customer, its labels and its address.
        QCOMPARE(custtest::js(custtest::storedCustomer(sb, *saved->id)["name"]), custtest::js(Json("新客户甲")));
        QCOMPARE(SandboxPartners::of(sb.server()).labelsOf(*saved->id), (QList<int>{1, 6}));
        const auto again = QCoro::waitFor(CustInfoModel::loadCustomerInfo(*saved->id));
        QCOMPARE(again->addr->size(), 1);
        QCOMPARE(again->addr->first().linkman, std::optional<QString>("小王"));
        // The same id must also be found through TpModel, which reads the customer by another way
        // than the customer lookup.
        const auto tp = QCoro::waitFor(TpModel::loadTp(*saved->id));
        QVERIFY(tp);
        // A telephone that nobody else has must be saved without asking anything.
        QVERIFY(ui.questions.isEmpty());
    }

    // The duplicate check sits before the save: a telephone that belongs to another customer
    // raises a question naming that customer, and a no ends the save before anything is posted.
    void duplicateTelephoneAsks() {
        TestSandbox sb;
        custtest::startFirm(sb);
        custtest::Ui ui;
        const Json other = custtest::storedCustomer(sb, kTrading);
        CustInfoModel m = filledNew();
        m.telCtrl = QString::fromStdString(other["tel"].get<std::string>());
        // Queues the no in advance, because the question comes up inside the awaited save.
        ui.answers = {false};
        QVERIFY(!QCoro::waitFor(m.saveCustomerInfo(std::nullopt)));
        QCOMPARE(ui.questions, QStringList(QStringLiteral("当前录入的客户电话与【") + QString::fromStdString(other["name"])
                                           + QStringLiteral("】的电话重复，确认继续保存吗？")));
        QVERIFY(custtest::sent(sb, "POST", "base/customer/list").isEmpty());
        // Its own telephone is no duplicate; an empty one is not checked.
        CustInfoModel own;
        own.nameCtrl = QString::fromStdString(other["name"]);
        own.telCtrl = m.telCtrl;
        // Passing the customer's own id is what makes the difference: the same telephone raises no
        // second question, so the count stays at one.
        QVERIFY(QCoro::waitFor(own.saveCustomerInfo(kTrading)));
        QCOMPARE(ui.questions.size(), 1);
        // Counted beforehand, as the earlier saves have already sent checks. A telephone of spaces
        // only has to leave this number unchanged.
        const auto checks = custtest::sent(sb, "GET", "base/tp/duplicate_check").size();
        CustInfoModel noTel = filledNew();
        noTel.telCtrl = QStringLiteral("  ");
        QVERIFY(QCoro::waitFor(noTel.saveCustomerInfo(std::nullopt)));
        QCOMPARE(custtest::sent(sb, "GET", "base/tp/duplicate_check").size(), checks);
    }

    // The limit lies at one thousand million on either side of zero and is itself refused:
    // -1000000000 fails and -999999999 passes. An empty field is saved as zero.
    void openingDebtLimit_data() {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<bool>("saved");
        QTest::newRow("1e9") << "1000000000" << false;
        QTest::newRow("-1e9") << "-1000000000" << false;
        QTest::newRow("-999999999") << "-999999999" << true;
        QTest::newRow("empty") << "" << true;
    }
    void openingDebtLimit() {
        QFETCH(QString, typed);
        QFETCH(bool, saved);
        TestSandbox sb;
        custtest::startFirm(sb);
        ToastRecorder toasts;
        CustInfoModel m = filledNew();
        // Without a telephone there is no duplicate check, so only the amount can stop the save.
        m.telCtrl.clear();
        m.debtCtrl = typed;
        const auto result = QCoro::waitFor(m.saveCustomerInfo(std::nullopt));
        QCOMPARE(bool(result), saved);
        // A refused amount must be caught before the request, not by the service.
        QCOMPARE(custtest::sent(sb, "POST", "base/customer/list").size(), saved ? 1 : 0);
        if (!saved) {
            QCOMPARE(toasts.shown.last().text, QString("期初欠款 金额过大，无法保存！"));
            return;
        }
        const Json body = custtest::bodyOf(custtest::sent(sb, "POST", "base/customer/list").last());
        QCOMPARE(custtest::js(body["ini_debt"]), custtest::js(typed.isEmpty() ? Json(0) : Json(typed.toStdString())));
        QCOMPARE(SandboxPartners::of(sb.server()).openingDebt(*result->id), typed.toDouble());
    }

    // A save while the labels and addresses load would clear them on the service.
    void saveWaitsForLoads() {
        TestSandbox sb;
        custtest::startFirm(sb);
        ToastRecorder toasts;
        const auto found = QCoro::waitFor(CustInfoModel::loadCustomerInfo(kTrading));
        // Holds the label request back for 300 ms, which leaves the copy unfinished while the
        // first save is tried.
        sb.server().delayNext("GET", "base/customer/label", 300);
        CustInfoModel m;
        auto copying = m.copyCustomerInfo(found);
        // The record's own labels count at once.
        QCOMPARE(m.labelList.size(), found->label->size());
        QVERIFY(m.loading());
        // The save does not queue up behind the loads: it gives an empty result at once to its
        // caller and posts nothing. The caller has to save again after loading() has turned false,
        // as is done below.
        QVERIFY(!QCoro::waitFor(m.saveCustomerInfo(kTrading)));
        QVERIFY(custtest::sent(sb, "POST", "base/customer/list").isEmpty());
        QCoro::waitFor(std::move(copying));
        QVERIFY(QCoro::waitFor(m.saveCustomerInfo(kTrading)));
        const Json body = custtest::bodyOf(custtest::sent(sb, "POST", "base/customer/list").last());
        // The second save sends as many labels as the record carried, so none was lost on the way.
        QCOMPARE(int(body["label_list"].size()), found->label->size());
    }

    void saveFailuresKeepValues() {
        TestSandbox sb;
        custtest::startFirm(sb);
        ToastRecorder toasts;
        CustInfoModel m = filledNew();
        m.telCtrl.clear();
        // Prepares the reply for the next matching request only; the save after it gets its own.
        sb.server().answerNext("POST", "base/customer/list", SandboxReply::refusal(QStringLiteral("保存失败")));
        QVERIFY(!QCoro::waitFor(m.saveCustomerInfo(std::nullopt)));
        // The spaces are still there: trimming happens for the request and must not alter the
        // field, so the user can go on from what was typed.
        QCOMPARE(m.nameCtrl, QString("  新客户甲 "));
        // Saved without the record in the reply: saved all the same.
        sb.server().answerNext("POST", "base/customer/list", SandboxReply::ok(Json::array()));
        // The reply is a success with an empty list. The result is then put together from the
        // model's own values, with the trimmed name and the default level's name, so the caller
        // still has a record to show.
        const auto saved = QCoro::waitFor(m.saveCustomerInfo(std::nullopt));
        QVERIFY(saved);
        QCOMPARE(saved->name, std::optional<QString>("新客户甲"));
        QCOMPARE(saved->levelName, std::optional<QString>(Firm::defaultPriceLevel->name.get()));
    }

    // Takes one label through its life. postLabel without an id creates and sends id as null; with
    // an id it renames the label. Every step reuses the id that the first reply returned.
    void labels() {
        TestSandbox sb;
        custtest::startFirm(sb);
        const auto groups = QCoro::waitFor(CustLabelModel::loadLabelGroupList());
        QStringList names;
        for (const auto &g : groups)
            names << g.typeName.value_or(QString());
        QCOMPARE(names, QStringList({"客户类型", "地区", "消费习惯"}));
        const auto created = QCoro::waitFor(CustLabelModel::postLabel("常来", "消费习惯"));
        QVERIFY(created && created->data && created->data->id);
        const int id = *created->data->id;
        QCOMPARE(custtest::js(custtest::bodyOf(custtest::sent(sb, "POST", "base/customer/label").last())),
                 QString(R"({"id":null,"name":"常来","type_name":"消费习惯"})"));
        QVERIFY(QCoro::waitFor(CustLabelModel::postLabel("常客", "消费习惯", id)));
        QCOMPARE(QString::fromStdString(SandboxWorld::findIn(SandboxPartners::of(sb.server()).labels(), id)["name"]),
                 QString("常客"));
        QVERIFY(QCoro::waitFor(CustLabelModel::deleteLabel(id)));
        ToastRecorder toasts;
        // The label is already gone, so deleting it again must report failure. An empty name is
        // refused as well.
        QVERIFY(!QCoro::waitFor(CustLabelModel::deleteLabel(id)));
        QVERIFY(!QCoro::waitFor(CustLabelModel::postLabel("", "地区")));
        const auto carried = QCoro::waitFor(CustLabelModel::loadCustLabel(kTrading));
        QCOMPARE(carried.size(), SandboxPartners::of(sb.server()).labelsOf(kTrading).size());
        QCOMPARE(QCoro::waitFor(CustLabelModel::getPoints(kTrading)), SandboxPartners::of(sb.server()).points(kTrading));
    }

    // An untouched filter adds nothing to the query, and an empty search text sends no q. Once
    // set, the fields follow in a fixed order after the paging parameters.
    void listQuery() {
        TestSandbox sb;
        custtest::startFirm(sb);
        CustListModel m;
        const auto first = QCoro::waitFor(m.loadCustomerList(1, 40, QString()));
        QCOMPARE(first.size(), 40);
        QCOMPARE(custtest::queryOf(custtest::sent(sb, "GET", "base/customer/list").last()),
                 (Query{{"page", "1"}, {"page_size", "40"}, {"desc", "create_time"}}));
        // Newest customers come first, in line with desc=create_time.
        QVERIFY(first[0].createTime >= first[1].createTime);
        m.drawerData.minDebt = "100";
        m.drawerData.maxDebt = "5000";
        // Zero is a real choice here, not "unset": it has to appear as status=0.
        m.drawerData.status = 0;
        m.drawerData.labelList = {3, 7};
        m.drawerData.levelList = {2, 4};
        m.drawerData.minDate = QDateTime(QDate(2024, 7, 4), QTime(0, 0));
        // The time of day is dropped from the request, so an end at 23:59:59 is still sent as
        // 2024-07-04. Birthdays lose the year too and go out as 03-01 and 04-15.
        m.drawerData.maxDate = QDateTime(QDate(2024, 7, 4), QTime(23, 59, 59));
        m.drawerData.minBirthday = QDateTime(QDate(2026, 3, 1), QTime(0, 0));
        m.drawerData.maxBirthday = QDateTime(QDate(2026, 4, 15), QTime(23, 59, 59));
        QCoro::waitFor(m.loadCustomerList(1, 40, "店"));
        QCOMPARE(custtest::queryOf(custtest::sent(sb, "GET", "base/customer/list").last()),
                 (Query{{"page", "1"}, {"page_size", "40"}, {"desc", "create_time"}, {"q", "店"},
                        {"min_debt", "100"}, {"max_debt", "5000"}, {"status", "0"}, {"level_list", "2,4"},
                        {"label_list", "3,7"}, {"min_date", "2024-07-04"}, {"max_date", "2024-07-04"},
                        {"min_birthday", "03-01"}, {"max_birthday", "04-15"}}));
    }

    // Checks the rows the service returns for a filter, where the test before it looks at the
    // query text. Each filter is tried alone.
    void listFilterOnService() {
        TestSandbox sb;
        custtest::startFirm(sb);
        CustListModel m;
        m.drawerData.minBirthday = QDateTime(QDate(2026, 3, 1), QTime(0, 0));
        m.drawerData.maxBirthday = QDateTime(QDate(2026, 4, 15), QTime(0, 0));
        const auto born = QCoro::waitFor(m.loadCustomerList(1, 200, QString()));
        QVERIFY(!born.isEmpty());
        for (const auto &c : born) {
            // Cuts the year and its dash off, so "1990-03-20" becomes "03-20". Month and day have
            // two digits each, so comparing the texts gives calendar order.
            const QString md = c.birthday->mid(5);
            QVERIFY2(md >= "03-01" && md <= "04-15", qPrintable(*c.birthday));
        }
        // Resets the whole filter. Otherwise the birthday range would still apply and narrow the
        // debt results.
        m.drawerData = {};
        m.drawerData.minDebt = "100";
        m.drawerData.maxDebt = "5000";
        for (const auto &c : QCoro::waitFor(m.loadCustomerList(1, 200, QString())))
            QVERIFY(*c.debt >= 100 && *c.debt <= 5000);
        m.drawerData = {};
        m.drawerData.labelList = {1};
        for (const auto &c : QCoro::waitFor(m.loadCustomerList(1, 200, QString())))
            QVERIFY(std::any_of(c.label->begin(), c.label->end(), [](const auto &l) { return l.id == 1; }));
    }

    // Covers the refusals first and the successful deletion last. An empty id list is turned away
    // before any request; the customer with bills and the retail customer are not deleted.
    void deleteCustomers() {
        TestSandbox sb;
        custtest::startFirm(sb);
        ToastRecorder toasts;
        QVERIFY(!QCoro::waitFor(CustListModel::deleteCust({})));
        QVERIFY(custtest::sent(sb, "DELETE", "base/tp/list").isEmpty());
        QVERIFY(!QCoro::waitFor(CustListModel::deleteCust({kTrading})));
        QVERIFY(!QCoro::waitFor(CustListModel::deleteCust({1}))); // the retail customer
        QVERIFY(!custtest::storedCustomer(sb, kTrading).is_null());
        // A customer created just now has no bills, so nothing stands against deleting it. The
        // telephone is cleared to keep the duplicate check out of this test.
        CustInfoModel fresh = filledNew();
        fresh.telCtrl.clear();
        const auto saved = QCoro::waitFor(fresh.saveCustomerInfo(std::nullopt));
        QVERIFY(QCoro::waitFor(CustListModel::deleteCust({*saved->id})));
        QCOMPARE(custtest::js(custtest::bodyOf(custtest::sent(sb, "DELETE", "base/tp/list").last())),
                 QString("{\"id_list\":[%1]}").arg(*saved->id));
        QVERIFY(custtest::storedCustomer(sb, *saved->id).is_null());
    }
};

KELVO_TEST_CLASS(TestCustomerModels);
#include "tst_customer_models.moc"
