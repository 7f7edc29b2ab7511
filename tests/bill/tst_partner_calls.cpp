/*
 * Tests the static partner and address calls against a sandbox: single and paged lookup, account
 * totals, open bills, the bind search, and storing, deleting and recognising addresses. Each test
 * signs in to its own sandbox, waits for a call, and checks the returned value and often the
 * request as sent. The helpers read the last recorded request, so a query check must directly
 * follow the call it is about. Failures are queued with answerNext() before a call or caused by
 * the input, and show as an empty or false result, in several cases with a toast.
 */
#include "model/cust_address_model.h"
#include "model/tp_model.h"
#include "network/net_fixture.h"
#include "support/test_registry.h"
#include "support/toast_recorder.h"
#include "util/num_util.h"

#include <QTest>

namespace {

using Query = QList<QPair<QString, QString>>;

// The query as sent, without the signature the client adds.
Query sentQuery(TestSandbox &sb) {
    Query q = sb.server().requests().last().query;
    // These two are added to each request and are no part of what a caller passes. The rest keeps
    // its order, so the comparisons also fix the order of the parameters.
    q.removeIf([](const auto &p) { return p.first == "timestamp" || p.first == "sign"; });
    return q;
}

// The value of one key of the last request's query; "<absent>" without the key.
QString rawQuery(TestSandbox &sb, const QString &key) {
    // Telling an empty value from a missing key matters here: the page list must send its unused
    // filters as empty values.
    for (const auto &p : sb.server().requests().last().query)
        if (p.first == key)
            return p.second;
    return QStringLiteral("<absent>");
}

} // namespace

class TestPartnerCalls : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void loadTp() {
        TestSandbox sb;
        nettest::signIn(sb);
        const auto tp = QCoro::waitFor(TpModel::loadTp(2));
        QVERIFY(tp);
        QCOMPARE(tp->id, std::optional<int>(2));
        // Type 1 is a customer and type 0 a supplier, as partner 301 shows below.
        QCOMPARE(tp->type, std::optional<int>(1));
        QVERIFY(tp->levelId);
        // A single partner is fetched as a list of one: page 1 with one row, filtered by id. An
        // unknown id leaves the result empty.
        QCOMPARE(sentQuery(sb), (Query{{"page", "1"}, {"page_size", "1"}, {"id", "2"}}));
        QVERIFY(!QCoro::waitFor(TpModel::loadTp(99999)));
        const auto supplier = QCoro::waitFor(TpModel::loadTp(301));
        QCOMPARE(supplier->type, std::optional<int>(0));
    }

    void loadPageList() {
        TestSandbox sb;
        nettest::signIn(sb);
        const auto first = QCoro::waitFor(TpModel::loadPageList(1, 20, QString(), {}));
        QCOMPARE(first.size(), 20);
        // With no search text and no types, both keys are still sent, with empty values.
        QCOMPARE(rawQuery(sb, "q"), QString(""));
        QCOMPARE(rawQuery(sb, "type_list"), QString(""));
        // Several types travel as one comma-separated value. Page 1 takes 50 of the 77 partners,
        // which leaves 27 for page 2.
        const auto both = QCoro::waitFor(TpModel::loadPageList(2, 50, QString(), {0, 1}));
        QCOMPARE(rawQuery(sb, "page"), QString("2"));
        QCOMPARE(rawQuery(sb, "type_list"), QString("0,1"));
        QCOMPARE(both.size(), 27); // 62 customers and 15 suppliers, page 2 of 50
        const auto suppliers = QCoro::waitFor(TpModel::loadPageList(1, 50, QStringLiteral("广州"), {0}));
        QCOMPARE(suppliers.size(), 3);
        for (const auto &s : suppliers)
            QCOMPARE(s.type, std::optional<int>(0));
    }

    void accountTotal() {
        TestSandbox sb;
        nettest::signIn(sb);
        const auto account = QCoro::waitFor(TpModel::loadAccountTotal(2));
        QVERIFY(account);
        QVERIFY(account->debt.value_or(0) > 0);
        QCOMPARE(sentQuery(sb), (Query{{"tp_id", "2"}}));

        ToastRecorder toasts;
        sb.server().answerNext("GET", "report/account/total", SandboxReply::refusal("账户数据异常"));
        QVERIFY(!QCoro::waitFor(TpModel::loadAccountTotal(2)));
        QCOMPARE(toasts.shown.size(), 1);
        QCOMPARE(toasts.shown[0].text, QString("账户数据异常"));
        // A refusal by the service stays on screen for five seconds, longer than the address
        // recogniser's own message tested further down.
        QCOMPARE(toasts.shown[0].durationMs, 5000);
    }

    // Open bills add up to the partner's debt; the times travel in their text form.
    void accountBill() {
        TestSandbox sb;
        nettest::signIn(sb);
        const auto account = QCoro::waitFor(TpModel::loadAccountTotal(2));
        const auto bills = QCoro::waitFor(TpModel::loadAccountBill(2, 0));
        QVERIFY(!bills.isEmpty());
        QCOMPARE(sentQuery(sb), (Query{{"tp_id", "2"}, {"cash_or_pay", "0"}}));
        Decimal open;
        // Each bill adds its total less the cash already paid. Summing as Decimal avoids the drift
        // that repeated addition of doubles could bring to the comparison with the debt.
        for (const auto &b : bills)
            open = open + Decimal::fromDouble(b.finalTotal) - Decimal::fromDouble(b.cashMoney);
        QCOMPARE(open.toDouble(), *account->debt);
        // The write-off amount and the selection start out empty on loaded bills.
        QCOMPARE(bills[0].writeMoney, 0.0);
        QVERIFY(!bills[0].select);

        const QDateTime start(QDate(2026, 1, 1), QTime(0, 0));
        const QDateTime end(QDate(2026, 6, 30), QTime(23, 59, 59));
        // The end time comes before the start time in the arguments, while the query sends
        // start_time first.
        const auto firstHalf = QCoro::waitFor(TpModel::loadAccountBill(2, 0, end, start));
        QCOMPARE(sentQuery(sb), (Query{{"tp_id", "2"},
                                       {"cash_or_pay", "0"},
                                       {"start_time", "2026-01-01 00:00:00.000"},
                                       {"end_time", "2026-06-30 23:59:59.000"}}));
        // The dates are texts in year-month-day order, so comparing them as strings compares the
        // days. A text with a time after June 30 would sort behind the limit and fail.
        for (const auto &b : firstHalf)
            QVERIFY(*b.date <= QString("2026-06-30"));
        QVERIFY(QCoro::waitFor(TpModel::loadAccountBill(2, 1)).isEmpty()); // a customer has nothing to pay
    }

    void searchBindTp() {
        TestSandbox sb;
        nettest::signIn(sb);
        // Takes the phone number from the stored partner, so the search has a match without fixing
        // a number here.
        const auto tp = QCoro::waitFor(TpModel::loadTp(2));
        const auto found = QCoro::waitFor(TpModel::searchBindTp(*tp->tel));
        QVERIFY(found);
        QCOMPARE((*found)["id"].get<int>(), 2);
        QVERIFY(!QCoro::waitFor(TpModel::searchBindTp(QStringLiteral("13000000000"))));
        nlohmann::ordered_json bare;
        bare["retCode"] = 0;
        // A successful reply whose data is a bare string counts as nothing found; only the object
        // queued further down is passed on, unchanged and even without an id.
        bare["data"] = "13000000000";
        sb.server().answerNext("GET", "mina/apply/search", SandboxReply::json(bare));
        QVERIFY(!QCoro::waitFor(TpModel::searchBindTp(QStringLiteral("13000000000"))));
        bare["data"] = nlohmann::ordered_json::object({{"name", "访客"}});
        sb.server().answerNext("GET", "mina/apply/search", SandboxReply::json(bare));
        QCOMPARE(QString::fromStdString((*QCoro::waitFor(TpModel::searchBindTp(QStringLiteral("1")))).dump()),
                 QString::fromUtf8(R"({"name":"访客"})"));
    }

    void addresses() {
        TestSandbox sb;
        nettest::signIn(sb);
        const auto list = QCoro::waitFor(CustAddressModel::loadAddressList(2));
        QCOMPARE(sentQuery(sb), (Query{{"tp_id", "2"}}));
        QVERIFY(!list.isEmpty());
        for (const auto &a : list)
            QCOMPARE(a.tpId, std::optional<int>(2));
        // Without a partner the tp_id key is left out altogether and not sent empty.
        QCoro::waitFor(CustAddressModel::loadAddressList(std::nullopt));
        QCOMPARE(sentQuery(sb), Query());

        CustomerAddressData fresh;
        fresh.tpId = 2;
        fresh.linkman = QStringLiteral("周店长");
        fresh.tel = QStringLiteral("13700002222");
        fresh.address = QStringLiteral("浙江省杭州市上城区解放路88号");
        fresh.defAddress = true;
        const auto id = QCoro::waitFor(CustAddressModel::postAddress(fresh));
        QVERIFY(id);
        // Read before the next call, which would become the last request. Fields that were not set
        // travel as null instead of being left out.
        const auto body = sb.server().requests().last().jsonBody();
        QCOMPARE(QString::fromStdString(body["address"].dump()),
                 QString::fromUtf8(R"({"address":"浙江省杭州市上城区解放路88号","def_address":true,"firm_id":null,)"
                                   R"("id":null,"linkman":"周店长","shop_name":null,"tel":"13700002222","tp_id":2})"));
        const auto after = QCoro::waitFor(CustAddressModel::loadAddressList(2));
        QCOMPARE(after.size(), list.size() + 1);
        int defaults = 0;
        // The new address adds 1 and any other default adds 100, so exactly 1 means the new one is
        // the sole default. A leftover old default would give 101.
        for (const auto &a : after)
            defaults += a.defAddress.value_or(false) ? (a.id == id ? 1 : 100) : 0;
        QCOMPARE(defaults, 1); // the new one is the only default

        QVERIFY(QCoro::waitFor(CustAddressModel::delAddress(*id)));
        QCOMPARE(sb.server().requests().last().jsonBody()["address_id"].get<int>(), *id);
        ToastRecorder toasts;
        // Deleting the same id a second time is refused by the service, with a message.
        QVERIFY(!QCoro::waitFor(CustAddressModel::delAddress(*id)));
        QCOMPARE(toasts.texts(), QStringList{"地址不存在"});
        // The contact is present but empty here, not absent, and the post must still fail.
        fresh.linkman = QString();
        QVERIFY(!QCoro::waitFor(CustAddressModel::postAddress(fresh)));
    }

    void recogniseAddress() {
        TestSandbox sb;
        nettest::signIn(sb);
        const auto got = QCoro::waitFor(
            CustAddressModel::analysisAddress(QStringLiteral("王姐 13588886666 浙江省杭州市上城区四季青服装市场三楼318")));
        QVERIFY(got);
        // The names and phone numbers are optional lists; a missing one is compared as empty, so
        // the check fails cleanly instead of reading an absent value.
        QCOMPARE(got->names.value_or(QList<QString>()), QList<QString>{"王姐"});
        QCOMPARE(got->tels.value_or(QList<QString>()), QList<QString>{"13588886666"});
        QCOMPARE(*got->address,
                 QString("province=浙江省,city=杭州市,district=上城区,detail=四季青服装市场三楼318"));
        ToastRecorder toasts;
        // Text made only of spaces gives no result and exactly one message.
        QVERIFY(!QCoro::waitFor(CustAddressModel::analysisAddress(QStringLiteral("  "))));
        QCOMPARE(toasts.shown.size(), 1);
        QCOMPARE(toasts.shown[0].durationMs, 2500); // its own toast, not the five-second one
    }
};

KELVO_TEST_CLASS(TestPartnerCalls);
#include "tst_partner_calls.moc"
