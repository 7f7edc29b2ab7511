/*
 * Tests the amounts on subject rows: the sum and summary text a SubjectModel derives from them,
 * how selecting a cash row fills in what a bill still has open, and the calls that list, add,
 * rename and delete subjects. The arithmetic tests build rows by hand and work without a sandbox.
 * Where they write a row's amount directly they call refreshMoney() before reading the model's sum
 * or tips, because both are derived values. The HTTP test signs in to a sandbox first and then
 * checks both the model and the requests recorded there.
 */
#include "bill_fixture.h"
#include "network/net_fixture.h"
#include "support/test_registry.h"
#include "support/toast_recorder.h"
#include "util/num_util.h"

#include <QTest>

using namespace billtest;

namespace {

// An absent amount stays absent here and is not turned into 0. The link id and selection flag keep
// their defaults, which the JSON test below relies on (null and false).
std::shared_ptr<SubjectItem> item(const QString &code, const QString &name, std::optional<double> money) {
    auto i = std::make_shared<SubjectItem>();
    i->code = code;
    i->name = name;
    i->money = money;
    return i;
}

// A sale of `finalTotal` with two cash accounts, the first holding `entered`.
void saleWithCash(BM &bm, double finalTotal, double entered) {
    // Row 0 carries the amount already entered; row 1 starts at zero so that a test can select it
    // and see what is filled in.
    bm.typeId = 4;
    addSku(addLine(bm), 1, finalTotal);
    bm.cash.items = {item("1001", "现金", entered), item("1003", "微信收款", 0.0)};
    bm.cash.refreshMoney();
    bm.refreshTotal();
}

} // namespace

// Qt Test runs the private slots as test functions, apart from init() and the _data slots that
// supply rows. A helper placed in that section would be run as a test too, so helpers stay in the
// namespace above.
class TestMoneyLines : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // Qt Test calls this before each data row as well as before each plain test, so no case
    // depends on the decimals or user left by another.
    void init() {
        setFirmDecimals();
        setUser();
    }

    void tips_data() {
        QTest::addColumn<QStringList>("codes");
        QTest::addColumn<QList<double>>("moneys"); // NaN: no amount
        QTest::addColumn<QString>("sum");
        QTest::addColumn<QString>("tips");
        // Income adds, expense subtracts and cash adds: 100 - 40 + 10 = 70. The text marks the
        // first two with a sign and cash with a colon.
        QTest::newRow("income, expense, cash") << QStringList{"600301", "640301", "1001"} << QList<double>{100, 40, 10}
                                               << "70" << "运费收入+100, 店铺房租-40, 现金:10";
        // A zero row is left out of the text, while the sum still reads "0" and not an empty
        // string.
        QTest::newRow("all zero") << QStringList{"1001", "1002"} << QList<double>{0, 0} << "0" << "";
        // A missing amount adds nothing to the sum and its row is left out of the text, just like
        // a zero.
        QTest::newRow("missing amount") << QStringList{"1001", "1002"} << QList<double>{qQNaN(), 5} << "5"
                                        << "工商银行:5";
        QTest::newRow("amount rounded in text") << QStringList{"1001"} << QList<double>{12.345} << "12.35"
                                                << "现金:12.35";
        QTest::newRow("no code counts as cash") << QStringList{""} << QList<double>{8} << "8" << ":8";
        // Added as plain doubles, 0.1 + 0.2 + 0.3 comes to 0.6000000000000001; the expected sum is
        // the text "0.6".
        QTest::newRow("cents exactly") << QStringList{"1001", "1002", "1003"} << QList<double>{0.1, 0.2, 0.3} << "0.6"
                                       << "现金:0.1, 工商银行:0.2, 微信收款:0.3";
    }
    void tips() {
        QFETCH(QStringList, codes);
        QFETCH(QList<double>, moneys);
        const QStringList names{"现金", "工商银行", "微信收款"};
        const QMap<QString, QString> byCode{{"600301", "运费收入"}, {"640301", "店铺房租"}, {"1001", "现金"}};
        SubjectModel model;
        for (qsizetype i = 0; i < codes.size(); ++i) {
            // The code decides the name where it is known, otherwise the position does: "1002" in
            // second place becomes the second entry of names. An empty code gets an empty name,
            // hence the expected text ":8".
            const QString name = byCode.value(codes[i], codes[i].isEmpty() ? QString() : names.value(i));
            auto it = item(codes[i], name, qIsNaN(moneys[i]) ? std::nullopt : std::optional<double>(moneys[i]));
            // item() stores an empty string as a present code, so it is cleared here to test a row
            // that has no code at all.
            if (codes[i].isEmpty())
                it->code.reset();
            model.items.append(it);
        }
        model.refreshMoney();
        // Comparing the sum as decimal text also fixes how many decimals are shown, which a
        // comparison of doubles would not.
        QTEST(Decimal::fromDouble(model.sum).toString(), "sum");
        QTEST(model.tips, "tips");
    }

    // Choosing an account fills exactly what is still open.
    void cashFills_data() {
        QTest::addColumn<double>("finalTotal");
        QTest::addColumn<double>("entered");
        QTest::addColumn<double>("filled"); // compared exactly
        QTest::newRow("0.3 less 0.1") << 0.3 << 0.1 << 0.2;
        QTest::newRow("500 less 200") << 500.0 << 200.0 << 300.0;
        QTest::newRow("1.1 less 0.9") << 1.1 << 0.9 << 0.2;
        QTest::newRow("nothing entered") << 79.9 << 0.0 << 79.9;
        // The fill is not cut off at zero: 10 - 10.7 puts -0.7 on the second row, so the two rows
        // together still equal the total.
        QTest::newRow("overpaid leaves a minus") << 10.0 << 10.7 << -0.7;
    }
    void cashFills() {
        QFETCH(double, finalTotal);
        QFETCH(double, entered);
        BM bm;
        saleWithCash(bm, finalTotal, entered);
        // With 0 as the given amount, the row takes the bill's total less the other row, for
        // example 500 - 200 = 300.
        bm.cash.setSelect(1, true, 0, bm);
        QTEST(*bm.cash.items[1]->money, "filled");
        QVERIFY(bm.cash.items[1]->isSelect);
        // QCOMPARE's tolerance for doubles is relative and vanishes next to zero, so even a tiny
        // remainder in the debt fails here.
        QCOMPARE(bm.billDebt(), 0.0);
    }

    void cashSelectAgainAndClear() {
        BM bm;
        saleWithCash(bm, 500, 200);
        // This fills row 1 with 300 beside the 200 on row 0, which covers the whole 500 before row
        // 0 is selected.
        bm.cash.setSelect(1, true, 0, bm);
        bm.cash.setSelect(0, true, 0, bm); // nothing open any more: unchanged
        QCOMPARE(*bm.cash.items[0]->money, 200.0);
        // Deselecting sets the row's amount to zero, so its 300 is open on the bill again while
        // the 200 on row 0 stays.
        bm.cash.setSelect(1, false, 0, bm);
        QCOMPARE(*bm.cash.items[1]->money, 0.0);
        QVERIFY(!bm.cash.items[1]->isSelect);
        QCOMPARE(bm.billDebt(), 300.0);
    }

    // A receipt fills from the given amount, else from the partner's debt.
    void receiptFills() {
        BM bm;
        bm.typeId = 14;
        bm.cash.items = {item("1001", "现金", 100.0), item("1002", "工商银行", 0.0)};
        bm.cash.refreshMoney();
        // Without a partner account there is nothing to receive, so the row balances the 100
        // already entered: 0 - 100 = -100.
        bm.cash.setSelect(1, true, 0, bm); // no account yet: debt 0
        QCOMPARE(*bm.cash.items[1]->money, -100.0);
        bm.cash.setSelect(1, false, 0, bm);
        AcntTotalData account;
        account.debt = 1286.05;
        bm.tpAccount = account;
        // The account's debt is now the target: 1286.05 - 100 = 1186.05. The receipt's total
        // follows the two rows together, 100 + 1186.05.
        bm.cash.setSelect(1, true, 0, bm);
        QCOMPARE(*bm.cash.items[1]->money, 1186.05);
        QCOMPARE(bm.finalTotal, 1286.05);
        bm.cash.setSelect(1, false, 0, bm);
        // A non-zero given amount takes the place of the debt as the target: 150.3 - 100 = 50.3.
        // The row is deselected first so that its old amount does not count.
        bm.cash.setSelect(1, true, 150.3, bm);
        QCOMPARE(*bm.cash.items[1]->money, 50.3);
    }

    void setMoneySelects() {
        SubjectModel model;
        model.items = {item("1001", "现金", 0.0)};
        // Setting an amount drives the selection: 12 selects the row, and 0 deselects it again.
        model.setMoney(0, 12);
        QVERIFY(model.items[0]->isSelect);
        model.setMoney(0, 0);
        QVERIFY(!model.items[0]->isSelect);
        QCOMPARE(model.tips, QString());
    }

    // A copy shares the items: an amount set through one shows in both.
    void copySharesItems() {
        SubjectModel bill;
        bill.parCode = QStringLiteral("10");
        bill.items = {item("1001", "现金", 5.0)};
        SubjectModel copy;
        // refreshMoney() was not called on the source, so the 5.0 expected in the copy's sum has
        // to come from the rows themselves.
        copy.copyFrom(bill);
        QCOMPARE(copy.parCode, QString("10"));
        QCOMPARE(copy.sum, 5.0);
        copy.setMoney(0, 9);
        QCOMPARE(*bill.items[0]->money, 9.0);
        // The shared row already holds 9, but the sum belongs to each model, so this one is
        // refreshed before its sum is read.
        bill.refreshMoney();
        QCOMPARE(bill.sum, 9.0);
    }

    void printMapAndItemJson() {
        SubjectModel model;
        model.items = {item("1001", "现金", 10.0), item("1002", "工商银行", 0.0)};
        model.refreshMoney();
        const auto j = model.toJson();
        // Comparing the dumped text fixes the key order and number format as well as the values.
        // The zero row is left out, and is_select is false because the amount was set directly
        // instead of through setMoney().
        QCOMPARE(QString::fromStdString(j.dump()),
                 QString::fromUtf8(R"({"sum_money":10.0,"tips":"现金:10","item_list":[{"name":"现金","code":"1001",)"
                                   R"("money":10.0,"link_id":null,"is_select":false}]})"));
        model.items[0]->money = 0.0;
        model.refreshMoney();
        // Checked separately because empty() is also true for a JSON null, and the list must stay
        // an array when no row has an amount.
        QVERIFY(model.toJson()["item_list"].is_array());
        QVERIFY(model.toJson()["item_list"].empty());

        const auto back = SubjectItem::fromJson(j["item_list"][0]);
        QCOMPARE(back.code, std::optional<QString>("1001"));
        QCOMPARE(back.money, std::optional<double>(10));
        QVERIFY(!back.linkId);
        // Works on a copy of the row. A null link_id is accepted above as absent, but a missing
        // is_select key must throw.
        auto noSelect = j["item_list"][0];
        noSelect.erase("is_select");
        QVERIFY_THROWS_EXCEPTION(std::invalid_argument, SubjectItem::fromJson(noSelect));
    }

    // The subject calls over HTTP against the sandbox.
    void subjectsOverHttp() {
        TestSandbox sb;
        nettest::signIn(sb);
        SubjectModel cash;
        QCoro::waitFor(cash.loadSubjectList(QStringLiteral("10")));
        QCOMPARE(cash.parCode, QString("10"));
        QCOMPARE(cash.items.size(), 4);
        QCOMPARE(cash.items[0]->name, std::optional<QString>("现金"));
        QCOMPARE(cash.items[0]->linkId, std::optional<int>(1));
        // Loaded rows start with an amount of 0, not an absent one, so the pointer-style read is
        // valid.
        QCOMPARE(*cash.items[0]->money, 0.0);
        QCOMPARE(sb.server().requests().last().queryValue("par_code"), QString("10"));
        QVERIFY(!sb.server().requests().last().hasQuery("sys"));

        SubjectModel expenses;
        QCoro::waitFor(expenses.loadSubjectList(QStringLiteral("6403")));
        const auto added = QCoro::waitFor(expenses.postSubject(QStringLiteral("快递费"), QStringLiteral("6403")));
        QVERIFY(added);
        QCOMPARE(added->code, std::optional<QString>("640306"));
        // The new subject is appended to the loaded model. The last recorded request still carries
        // its name, so no list request followed the post.
        QCOMPARE(expenses.items.last()->name, std::optional<QString>("快递费"));
        QCOMPARE(sb.server().requests().last().queryValue("name"), QString("快递费"));

        // Renaming and deleting use the code the post returned, so these steps depend on the one
        // above and on their order.
        const auto renamed = QCoro::waitFor(expenses.putSubject(QStringLiteral("快递运费"), QStringLiteral("640306")));
        QVERIFY(renamed);
        QCOMPARE(renamed->name, std::optional<QString>("快递运费"));
        QVERIFY(QCoro::waitFor(expenses.deleteSubject(QStringLiteral("640306"))));

        ToastRecorder toasts;
        // A refusal by the service comes back as a false result, and its message is shown as a
        // toast.
        QVERIFY(!QCoro::waitFor(cash.deleteSubject(QStringLiteral("1001"))));
        QCOMPARE(toasts.texts(), QStringList{"系统科目不能删除"});
        QVERIFY(!QCoro::waitFor(cash.putSubject(QStringLiteral("x"), QStringLiteral("9999"))));

        // A refused list leaves the model as it was.
        sb.server().answerNext("GET", "base/subject/list", SandboxReply::refusal("服务繁忙"));
        QCoro::waitFor(cash.loadSubjectList(QStringLiteral("10")));
        QCOMPARE(cash.items.size(), 4);

        // A list that arrives after its bill was closed writes nowhere (it used to
        // write into the freed model and crash).
        auto gone = std::make_unique<SubjectModel>();
        // The task is kept so that it can still be awaited after its model is destroyed; waiting
        // on it below runs the rest of the call with no model left.
        auto late = gone->loadSubjectList(QStringLiteral("10"));
        gone.reset();
        QCoro::waitFor(late);
        // A copy lives on its own.
        SubjectModel copy = cash;
        QCOMPARE(copy.items.size(), 4);
    }
};

KELVO_TEST_CLASS(TestMoneyLines);
#include "tst_money_lines.moc"
