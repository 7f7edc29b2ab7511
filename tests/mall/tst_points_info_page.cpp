// The points programme on the garment shop and the food shop, opened from its module and driven through the window.
#include "customers/screen_fixture.h"
#include "pages/mall/promote/points_info_page.h"
#include "pages/mall/promote/promote_goods_page.h"
#include "pages/mall/promote/promote_rules.h"
#include "sandbox_mall.h"
#include "support/drive.h"
#include "support/test_registry.h"
#include "widgets/button/switch_button.h"
#include "widgets/editor/click_item.h"
#include "widgets/editor/text_editor.h"
#include "widgets/routes/form_tab_host.h"

#include <QLineEdit>

namespace points_page_test {

using Json = nlohmann::ordered_json;
using custscreen::waitFor;
using F = PointsInfoPage;

// The main window signed in to a firm (the garment shop unless told), the module of the points programme in its list.
struct PointsHost {
    // Declared first and so destroyed last: the window and its page go while the server still
    // exists.
    TestSandbox sb;
    navtest::MainHost main;
    ToastRecorder toasts;
    // Belongs to the tabs, not to this struct, and stays null if the module didn't open.
    PointsInfoPage *page = nullptr;

    // Signs in, lets prepare change the stored programme, then opens the page through its module.
    // The account and the firm must belong together, as prepare edits the world of the firm named
    // here, while the page loads that of the account.
    explicit PointsHost(const std::function<void(Json &)> &prepare = {}, const QString &account = QStringLiteral("13800000000"),
                        SandboxWorld::Firm firm = SandboxWorld::Firm::garment) {
        nettest::signIn(sb, account);
        billtest::setFirmDecimals();
        billtest::setUser();
        // Must come before the page is opened, because the page reads the programme as it loads.
        if (prepare)
            prepare(SandboxWorld::of(sb.server(), firm).mall().points);
        const ModuleData d = ModuleData::fromJson(Json::parse(
            R"({"id": 714, "name": "积分设置", "form_names": "PointsInfoPage", "power": true, "named_routes": true})"));
        // The module record is put into the firm's list before toNamed() is asked to open the page
        // by its form name.
        Firm::moduleList.insert(*d.id, d);
        main.win->resize(1280, 900);
        // Clears the traffic of signing in, so the tests can count the page's own requests.
        sb.server().clearRequests();
        auto opening = FormRoutes::inst().toNamed(QStringLiteral("PointsInfoPage"));
        QCoro::waitFor(std::move(opening));
        page = main.tabs->findChild<PointsInfoPage *>();
        settle();
    }
    // Ready means that the fields exist and no call is pending. The outcome of the wait isn't
    // checked here, so a page that never came up shows in the tests' own checks.
    void settle() {
        QTest::qWait(30);
        waitFor([this] { return page && page->field(F::months) && DioUtils::pendingCalls() == 0; });
        QTest::qWait(30);
    }
    bool toasted(const QString &text) const { return toasts.texts().contains(text); }
    QList<SandboxRequest> sent(const QString &method, const QString &path) { return custtest::sent(sb, method, path); }
    QString text(F::Field f) const { return page->field(f)->text(); }
    void type(F::Field f, const QString &text) { type(page->field(f), text); }
    // Goes through the keyboard so the editor sees real edits: select all, erase, type. An empty
    // text leaves the field emptied, which expiry() uses.
    static void type(TextEditor *e, const QString &text) {
        QLineEdit *l = e->field();
        l->setFocus();
        QTest::keyClick(l, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClick(l, Qt::Key_Backspace);
        QTest::keyClicks(l, text);
    }
    void save() {
        drive::press(page->saveButton());
        QTest::qWait(30);
        // Also returns when nothing was sent, for example after a refusal by the page itself, so
        // it serves both outcomes.
        waitFor([this] { return !page->saving() && DioUtils::pendingCalls() == 0; });
        QTest::qWait(30);
    }
    // A click on a box where the user clicks: its title, or the box alone.
    static void tick(ExCheckBox *b) {
        // A box without a title has no button, and then the box itself is pressed.
        if (b->button())
            drive::press(b->button());
        else
            drive::press(b->box());
    }
    // Needs at least one save that was sent, because last() must not be called on an empty list.
    Json posted() { return custtest::bodyOf(sent("POST", "mall/points/config").last()); }
    // One character for each box in the order of the loop, x for ticked. "x...xxx" means amount,
    // months, pay and remind. The tests cut it: left(4) gives the three earning boxes and forever,
    // mid(3, 2) gives forever and months.
    QString ticks() const {
        QString out;
        for (ExCheckBox *b : {page->amountBox(), page->orderBox(), page->promotedBox(), page->foreverBox(), page->monthsBox(),
                              page->payBox(), page->remindBox()})
            out += b->value() ? u'x' : u'.';
        return out;
    }
};

} // namespace points_page_test

using namespace points_page_test;

class TestPointsInfoPage : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void cleanup() { custscreen::useLook(false); }

    // The seeded programme as the page shows it, and the labels as written.
    void seededProgramme() {
        PointsHost h;
        QVERIFY(h.page);
        QCOMPARE(h.sent("GET", "mall/points/config").size(), 1);
        // The scope of the seeded programme is 0, so there are no listed goods to fetch.
        QVERIFY(h.sent("GET", "mall/points/id_list").isEmpty()); // all goods
        QCOMPARE(h.text(F::amountTotal), QStringLiteral("10"));
        QCOMPARE(h.text(F::amountPoints), QStringLiteral("1"));
        QVERIFY(h.text(F::orderTotal).isEmpty());
        QCOMPARE(h.text(F::months), QStringLiteral("12"));
        QCOMPARE(h.text(F::payPoints), QStringLiteral("100"));
        QCOMPARE(h.text(F::payMoney), QStringLiteral("1"));
        QCOMPARE(h.text(F::payRate), QStringLiteral("20"));
        QCOMPARE(h.text(F::remindDays), QStringLiteral("30"));
        QCOMPARE(h.page->commentEditor()->text(), QStringLiteral("每消费10元积1分，积分一年有效。"));
        QCOMPARE(h.ticks(), QStringLiteral("x...xxx"));
        // The list is there for a stored programme; it is missing in failedLoadSavesNothing() and
        // firstProgramme().
        QVERIFY(h.page->statusList());
        QCOMPARE(h.page->statusList()->selectIndexList(), QList<int>{1});
        // The leading blanks, some of them the wide U+3000, are part of the labels and have to
        // match.
        for (const QString &label : {QStringLiteral("\u3000每成交"), QStringLiteral("    促销货品也要积分"), QStringLiteral("\u3000永久生效"),
                                     QStringLiteral("    每笔生成的积分"), QStringLiteral("    每单抵扣不超过订单额的"),
                                     QStringLiteral("\u3000积分过期前"), QStringLiteral("全部客户"), QStringLiteral("全部货品")})
            QVERIFY2(drive::shows(h.page, label), qPrintable(label));
        QCOMPARE(h.page->window()->findChild<FormTabHost *>() != nullptr, true);
    }

    // The rule pairs tick from the record; typing moves the tick and the save reads that pair.
    void earningRules_data() {
        QTest::addColumn<QString>("type"); // "" absent
        QTest::addColumn<QString>("typedInto"); // "amount", "none"
        QTest::addColumn<QString>("ticks");
        QTest::addColumn<QString>("sent"); // bonus_type, bonus_total, bonus_points
        // The record holds one total and one points value, while the page shows two pairs of
        // fields. Typing 5 as the amount total switches the type to "y", and the points beside it,
        // still empty, are sent as 0. The order pair 2 and 10 is not sent.
        QTest::newRow("orders, then the amount typed") << "d" << "amount" << "x..." << R"("y",5,0)";
        QTest::newRow("orders kept") << "d" << "none" << ".x.." << R"("d",2,10)";
        // Without a type both boxes are ticked, and the save sends null with the record's 2 and 10
        // unchanged.
        QTest::newRow("no rule type") << "" << "none" << "xx.." << "null,2,10";
    }
    void earningRules() {
        QFETCH(QString, type);
        QFETCH(QString, typedInto);
        PointsHost h([&type](Json &p) {
            if (type.isEmpty())
                p.erase("bonus_type");
            else
                p["bonus_type"] = type.toStdString();
            p["bonus_total"] = 2;
            p["bonus_points"] = 10;
        });
        QVERIFY(h.text(F::amountTotal).isEmpty() && h.text(F::amountPoints).isEmpty());
        QCOMPARE(h.text(F::orderTotal), QStringLiteral("2"));
        QCOMPARE(h.text(F::orderPoints), QStringLiteral("10"));
        // a click on the ticked rule keeps it ticked (without a type both are, and a click would choose one)
        if (!type.isEmpty())
            PointsHost::tick(h.page->orderBox());
        if (typedInto == QLatin1String("amount"))
            h.type(F::amountTotal, QStringLiteral("5"));
        // Only the first four boxes matter here: amount, order, promoted and forever.
        QTEST(h.ticks().left(4), "ticks");
        h.save();
        const Json p = h.posted()["points"];
        QFETCH(QString, sent);
        // Each value is compared as JSON text, so "d" keeps its quotes and null stays distinct
        // from an empty string.
        QCOMPARE(QStringLiteral("%1,%2,%3").arg(custtest::js(p["bonus_type"]), custtest::js(p["bonus_total"]), custtest::js(p["bonus_points"])),
                 sent);
        QVERIFY(h.toasted(QStringLiteral("保存成功！")));
    }

    // "expire_month" is written by the two expiry boxes and the months field only.
    void expiry() {
        // 0 stands for points that never expire. The months field shows 12 all the same, ready to
        // be used when its box is ticked.
        PointsHost h([](Json &p) { p["expire_month"] = 0; });
        QCOMPARE(h.text(F::months), QStringLiteral("12"));
        QCOMPARE(h.ticks().mid(3, 2), QStringLiteral("x."));
        PointsHost::tick(h.page->foreverBox()); // ticked: a click keeps it
        QCOMPARE(h.ticks().mid(3, 2), QStringLiteral("x."));
        PointsHost::tick(h.page->monthsBox());
        // Ticking the months box writes the number shown beside it.
        QCOMPARE(h.page->points().expireMonth, Opt<qint64>(12));
        QCOMPARE(h.ticks().mid(3, 2), QStringLiteral(".x"));
        h.type(F::months, QString()); // emptied: never expiring again
        QCOMPARE(h.ticks().mid(3, 2), QStringLiteral("x."));
        // With the field empty there is no number to write: the value stays 0 and the tick stays
        // on forever.
        PointsHost::tick(h.page->monthsBox());
        QCOMPARE(h.page->points().expireMonth, Opt<qint64>(0));
        QCOMPARE(h.ticks().mid(3, 2), QStringLiteral("x."));
        // Typing a number is enough to move the tick, without a click on the box.
        h.type(F::months, QStringLiteral("6"));
        QCOMPARE(h.ticks().mid(3, 2), QStringLiteral(".x"));
        h.save();
        QCOMPARE(h.posted()["points"]["expire_month"].get<int>(), 6);
    }

    // The percentage shows the fraction × 100 (0.29 → 29) and is saved divided by 100.
    void percentage_data() {
        QTest::addColumn<double>("rate");
        QTest::addColumn<QString>("shown");
        QTest::newRow("20 %") << 0.2 << "20";
        // In binary 0.29 × 100 is 28.999999999999996, so cutting off the decimals would show 28.
        QTest::newRow("0.29, not 28") << 0.29 << "29";
        // 0.285 × 100 is 28.499999999999996, just under the half, and has to show 29 nevertheless.
        QTest::newRow("0.285 half up") << 0.285 << "29";
        // -1 tells the test to remove the key. A stored programme without a rate shows 0, unlike
        // the 20 a shop without any programme gets.
        QTest::newRow("none") << -1.0 << "0";
    }
    void percentage() {
        QFETCH(double, rate);
        PointsHost h([rate](Json &p) {
            if (rate < 0)
                p.erase("pay_rate");
            else
                p["pay_rate"] = rate;
        });
        QTEST(h.text(F::payRate), "shown");
        h.type(F::payRate, QStringLiteral("35"));
        h.save();
        QCOMPARE(h.posted()["points"]["pay_rate"].get<double>(), 0.35);
    }

    // A listed scope: its goods come from the id list; 1,000 are refused, none are saved as [].
    void goodsScope() {
        // Scope 1 makes the page ask for the chosen goods' ids as it loads, without any
        // parameters.
        PointsHost h([](Json &p) { p["select_goods_type"] = 1; });
        QCOMPARE(h.sent("GET", "mall/points/id_list").size(), 1);
        QVERIFY(custtest::queryOf(h.sent("GET", "mall/points/id_list").first()).isEmpty());
        QVERIFY(drive::shows(h.page, QStringLiteral("添加参与货品，已选0款")));
        h.page->rules()->goodsList.clear();
        // 1,000 ids are one more than the 999 allowed. They are put straight into the rules, as
        // picking that many through the window isn't the point here.
        for (int i = 1; i <= 1000; ++i)
            h.page->rules()->goodsList << i;
        h.save();
        QVERIFY(h.toasted(QStringLiteral("货品不能超过999个")));
        // The page itself refuses, before any request goes out.
        QVERIFY(h.sent("POST", "mall/points/config").isEmpty());
        h.page->rules()->goodsList.clear();
        h.save();
        // An empty choice is still sent as a list, and the scope remains 1.
        QCOMPARE(custtest::js(h.posted()["goods_id_list"]), QStringLiteral("[]"));
        QCOMPARE(h.posted()["points"]["select_goods_type"].get<int>(), 1);
    }

    // The whole body; "保存" waits for the answer and the tab stays; a refusal keeps what was typed.
    void saveWaitsForTheAnswer() {
        PointsHost h;
        // The first save is refused. The page must keep the typed 7, which the second save then
        // sends.
        h.sb.server().answerNext("POST", "mall/points/config", SandboxReply::refusal(QStringLiteral("积分设置保存失败")));
        h.type(F::remindDays, QStringLiteral("7"));
        h.save();
        QVERIFY(h.toasted(QStringLiteral("积分设置保存失败")));
        QVERIFY(!h.toasted(QStringLiteral("保存成功！")));
        QCOMPARE(h.text(F::remindDays), QStringLiteral("7"));
        // The answer is held back, so the page stays in the middle of saving. h.save() would wait
        // for that answer, hence the bare press below.
        h.sb.server().holdNext("POST", "mall/points/config");
        drive::press(h.page->saveButton());
        QTest::qWait(50);
        drive::press(h.page->saveButton()); // one save at a time
        QVERIFY(!h.toasted(QStringLiteral("保存成功！")));
        h.sb.server().releaseHeld();
        QVERIFY(waitFor([&h] { return h.toasted(QStringLiteral("保存成功！")); }));
        // The refused save and the held one. The second press during the held save sent nothing,
        // or there would be three.
        QCOMPARE(h.sent("POST", "mall/points/config").size(), 2);
        QVERIFY(h.main.tabs->findChild<PointsInfoPage *>() == h.page);
        // Comparing the whole text pins the order of the keys and the form of the numbers as well,
        // such as 1.0 for pay_money beside 10 for bonus_total.
        QCOMPARE(custtest::js(h.posted()),
                 QStringLiteral(R"({"points":{"bonus_points":1,"bonus_total":10,"bonus_type":"y",)"
                                R"("comment":"每消费10元积1分，积分一年有效。","expire_month":12,"firm_id":10001,)"
                                R"("pay_money":1.0,"pay_permit":true,"pay_rate":0.2,"pay_points":100,"remind_days":7,)"
                                R"("remind_permit":true,"repeat_other_promote":false,"select_goods_type":0,"status":1,)"
                                R"("tp_list":""},"goods_id_list":[]})"));
        // Read back from the world to see that the service took the change.
        const Json stored = SandboxWorld::of(h.sb.server()).mall().points;
        QCOMPARE(stored.value("remind_days", 0), 7);
    }

    // A failed load leaves the defaults, which no save may post.
    void failedLoadSavesNothing() {
        // The host opens normally first. Only the second opening meets the refused load, and the
        // check on again != h.page makes sure that the new page is the one looked at.
        PointsHost h;
        // the module opened again, its load refused
        h.sb.server().answerNext("GET", "mall/points/config", SandboxReply::refusal(QStringLiteral("积分设置读取失败")));
        QCoro::waitFor(FormRoutes::inst().toNamed(QStringLiteral("PointsInfoPage")));
        QTest::qWait(50);
        PointsInfoPage *again = nullptr;
        QVERIFY(waitFor([&] {
            again = h.main.tabs->findChild<PointsInfoPage *>();
            return again && again != h.page && again->field(F::months) && DioUtils::pendingCalls() == 0;
        }));
        QVERIFY(h.toasted(QStringLiteral("积分设置读取失败")));
        QVERIFY(!again->loaded());
        QVERIFY(!again->saveButton()->isEnabled());
        // The defaults are shown although nothing was loaded, which is why the page needs loaded()
        // to tell them from a real programme.
        QCOMPARE(again->field(F::payRate)->text(), QStringLiteral("20"));
        QVERIFY(!again->statusList());
        // Tries altS as a second way to save beside the disabled button; the short wait gives a
        // wrong request time to show up.
        custscreen::altS(again);
        QTest::qWait(100);
        QTRY_VERIFY(h.sent("POST", "mall/points/config").isEmpty());
    }

    // The food shop has none yet: the defaults, and a first programme saved.
    void firstProgramme() {
        PointsHost h({}, QStringLiteral("13800138100"), SandboxWorld::Firm::food);
        // Having no programme counts as a successful load, unlike the refusal above, so this page
        // may save.
        QVERIFY(h.page->loaded());
        QVERIFY(!h.page->statusList());
        QCOMPARE(h.text(F::months), QStringLiteral("12"));
        QCOMPARE(h.text(F::payRate), QStringLiteral("20"));
        // With no type stored both earning boxes are ticked, as in the "no rule type" row.
        QCOMPARE(h.ticks(), QStringLiteral("xx..xxx"));
        // Typing into the order pair settles the type, which is stored as "d".
        h.type(F::orderTotal, QStringLiteral("1"));
        h.type(F::orderPoints, QStringLiteral("5"));
        // The box is ticked already; the click is what puts the shown 12 into the record, as
        // expiry() describes.
        PointsHost::tick(h.page->monthsBox());
        h.save();
        QVERIFY(h.toasted(QStringLiteral("保存成功！")));
        const Json stored = SandboxWorld::of(h.sb.server(), SandboxWorld::Firm::food).mall().points;
        QCOMPARE(custtest::js(stored.value("bonus_type", Json())), QStringLiteral(R"("d")"));
        QCOMPARE(stored.value("bonus_points", 0), 5);
        QCOMPARE(stored.value("expire_month", -1), 12);
        // The new record carries the food shop's id, though there was no earlier programme to take
        // it from.
        QCOMPARE(stored.value("firm_id", 0), 10002);
    }

    void gallery_data() { custscreen::looks(); }
    void gallery() {
        QFETCH(bool, dark);
        custscreen::useLook(dark);
        PointsHost h;
        custscreen::shot(h.page, QStringLiteral("points-") + (dark ? "dark" : "light"), gallery::dir("mall"));
    }
};

KELVO_TEST_CLASS(TestPointsInfoPage);
#include "tst_points_info_page.moc"
