// The mall settings of the garment shop over the sandbox, and the order-style picker.
#include "mall_pages_fixture.h"
#include "pages/mall/mall_config_page.h"
#include "pages/mall/select_sku_style_page.h"
#include "support/gallery.h"
#include "support/test_registry.h"
#include "widgets/common_widget.h"
#include "widgets/editor/super_selector.h"

#include <QStackedWidget>
#include "widgets/tabBar/text_tab_bar.h"

using custscreen::waitFor;

namespace {

// Opens the mall settings as a tab of the main window, unlike a page shown as a route. A save
// therefore leaves the page in place and there is no result to wait for: tests read values(), the
// rows and the sandbox's config. Picker pages, sheets and questions do come up as routes above the
// tab, so an empty ModalRoute::top() means that they are finished.
struct ConfigHost : mallpages::TabHost {
    MallConfigPage *page = nullptr;
    // prepare changes the sandbox's world before the page reads its settings, which lets a test
    // start from a configuration of its own. Left out, the garment shop's settings stand as they
    // are.
    explicit ConfigHost(std::function<void(SandboxWorld &)> prepare = {})
        : mallpages::TabHost(705, "商城设置", "MallConfigPage", std::move(prepare)) {
        // The member page hides the base's function template of the same name, so the call has to
        // name TabHost.
        page = this->TabHost::page<MallConfigPage>();
        QVERIFY(page);
        QVERIFY(waitFor([this] { return page->loaded(); }));
        settle();
    }
    // Gives null for a row that is not shown; the tests use that to check hidden rows.
    QWidget *row(const QString &title) { return page->row(title); }
    // Looked up anew on each call rather than kept, so a test reads the switch that is on the page
    // at that moment. The payment row has to be present.
    FSwitch *payToggle() { return row(QStringLiteral("开通在线支付"))->findChild<FSwitch *>(); }
    void pressCheck(const QString &title) {
        // The box carries its title in its object name after "check:", so the freight tests can
        // pass the visible title.
        auto *box = page->findChild<ExCheckBox *>(QStringLiteral("check:") + title);
        QVERIFY(box);
        drive::press(box->box());
        QTest::qWait(30);
    }
    void save() {
        drive::press(page->findChild<QWidget *>(QStringLiteral("saveButton")));
        // The end of saving() is the signal for a save that went through and for a refused one
        // alike.
        QVERIFY(waitFor([this] { return !page->saving(); }));
        settle();
    }
};

// Writes to the sandbox's stored settings, not to the cached Firm::mallConfig, so the page sees
// the value when it loads.
void setMallConfigKey(SandboxWorld &w, const char *key, Json value) { w.mall().config[key] = std::move(value); }

} // namespace

// Most checks come in pairs: what a row or values() shows after a step, and what the next save
// sends to "other/config/mall". Each test opens its own ConfigHost, often with a changed sandbox.
class TestMallConfigPage : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // Besides the look, the cached settings are dropped. They are shared by the program, and a
    // later page would otherwise start with those of the previous test.
    void cleanup() {
        custscreen::useLook(false);
        Firm::mallConfig.reset();
    }

    // The garment shop's settings as loaded: the rows read them, the cost price is never offered.
    void loadedRows() {
        ConfigHost h;
        QCOMPARE(mallpages::rowValue(h.row("商城访客")), QStringLiteral("需审核"));
        QVERIFY(!h.row("游客报价类型")); // hidden while visitors need approval
        QCOMPARE(mallpages::rowValue(h.row("新客报价类型")), QStringLiteral("零售价"));
        QCOMPARE(mallpages::rowValue(h.row("下单样式")), QStringLiteral("批量下单"));
        QCOMPARE(mallpages::rowValue(h.row("线上库存")), QStringLiteral("总仓"));
        QCOMPARE(mallpages::rowValue(h.row("订单最低消费")), QStringLiteral("￥99"));
        QCOMPARE(h.page->findChild<SuperRichText *>(QStringLiteral("freightText"))->text(), QStringLiteral("￥8 "));
        QCOMPARE(mallpages::rowValue(h.row("订单提交后")), QStringLiteral("自动下单(扣减库存)"));
        QVERIFY(drive::shows(h.row("开通在线支付"), QStringLiteral("资料审核中...（查看资料）")));
        QVERIFY(!h.payToggle()->value());
        mallpages::pressRow(h.row("新客报价类型"));
        QCOMPARE(mallpages::sheetTexts(), (QStringList{"零售价", "批发价", "VIP价"}));
        QVERIFY(mallpages::pickInSheet(2));
        QVERIFY(waitFor([&h] { return mallpages::rowValue(h.row("新客报价类型")) == QStringLiteral("VIP价"); }));
        // The position in the sheet is not the level: the third entry, index 2, is stored as level
        // 4.
        QCOMPARE(h.page->values().newCustPriceLevel, std::optional<int>(4));
        // Open to visitors: the visitor level shows.
        mallpages::pressRow(h.row("商城访客"));
        QVERIFY(waitFor([] { return ModalRoute::top() && ModalRoute::top()->findChild<QWidget *>("admission:开放进入"); }));
        drive::press(ModalRoute::top()->findChild<QWidget *>("admission:开放进入"));
        // The row comes into being once visitors are let in; before that the lookup gave null.
        QVERIFY(waitFor([&h] { return h.row("游客报价类型") != nullptr; }));
        QCOMPARE(mallpages::rowValue(h.row("游客报价类型")), QStringLiteral("零售价"));
    }

    // Any style but 0 and 1 reads as the code style; no new-customer level hides its row and saves null.
    void oddConfigurations() {
        ConfigHost h([](SandboxWorld &w) {
            setMallConfigKey(w, "select_sku_style", 2);
            // The keys are removed, not set to null, so the page has to cope with settings that
            // lack them.
            w.mall().config.erase("new_cust_price_level");
            w.mall().config.erase("online_whse_id");
        });
        QCOMPARE(mallpages::rowValue(h.row("下单样式")), QStringLiteral("Kelvo码下单"));
        QVERIFY(!h.row("新客报价类型"));
        // No warehouse configured: the row stays empty and nothing is looked up.
        QCOMPARE(mallpages::rowValue(h.row("线上库存")), QStringLiteral("请选择"));
        QVERIFY(h.sent("GET", "base/warehouse/list").isEmpty());
        h.save();
        const Json body = h.lastBody("POST", "other/config/mall");
        // Keys that were missing on loading are still sent, with null. The page must not fill in a
        // level or a warehouse that nobody chose.
        QVERIFY(body["new_cust_price_level"].is_null());
        QVERIFY(body["online_whse_id"].is_null());
        // Style 2 is shown as the code style and goes back as 2, so saving does not alter the
        // stored style.
        QVERIFY(body["select_sku_style"] == Json(2));
    }

    // The warehouse is looked up with the id the reload gave, not the one cached before it.
    void warehouseAfterReload() {
        // Set before the host exists, so the page starts with warehouse 1 in the cache while the
        // sandbox answers 2.
        Firm::mallConfig = FirmDataMallConfig::fromJson(Json{{"online_whse_id", 1}, {"freight_type", 0}, {"new_cust_in", 0},
                                                             {"online_bill_flow", 0}, {"online_pay", 0}, {"open", true},
                                                             {"select_sku_style", 0}});
        ConfigHost h([](SandboxWorld &w) { setMallConfigKey(w, "online_whse_id", 2); });
        const auto asked = h.sent("GET", "base/warehouse/list");
        // Exactly one lookup, with id 2. A lookup made from the cache would show up as a second
        // request with id 1.
        QCOMPARE(asked.size(), 1);
        QCOMPARE(asked.first().queryValue("id"), QStringLiteral("2"));
        const Json two = SandboxWorld::findIn(h.world().warehouses, 2);
        QCOMPARE(mallpages::rowValue(h.row("线上库存")), QString::fromStdString(two["name"].get<std::string>()));
        QCOMPARE(h.page->values().onlineWhseId, std::optional<int>(2));
    }

    // The online-payment switch and "支付后才能下单" over the sandbox's states.
    void onlinePay_data() {
        // start and end are values of online_pay. The rows use 0 for off, 1 for waiting on the
        // documents and 2 for open; the switch reads as on at 2 alone. The part of move after the
        // comma says how the dialogs are answered.
        QTest::addColumn<int>("start");
        QTest::addColumn<bool>("documents");
        QTest::addColumn<QString>("move");
        QTest::addColumn<int>("end");
        QTest::addColumn<int>("billDebt");
        // With approved documents on file the switch goes from 0 straight to 2, and no question is
        // answered on the way.
        QTest::newRow("approved documents open it") << 0 << true << "switch" << 2 << 0;
        QTest::newRow("under review: the message") << 1 << true << "switch" << 1 << 0;
        QTest::newRow("opened, turned off") << 2 << true << "switch" << 0 << 0;
        QTest::newRow("pay first, submitted") << 0 << false << "pay first, submit" << 1 << 1;
        // Agreeing to the question is enough to set billDebt to 1. Closing the documents page
        // without submitting leaves online_pay at 0 but does not take the choice back; declining
        // the question does leave billDebt at 0.
        QTest::newRow("pay first, closed unsubmitted") << 0 << false << "pay first, close" << 0 << 1;
        QTest::newRow("pay first, declined") << 0 << false << "pay first, decline" << 0 << 0;
        QTest::newRow("no documents, submitted from the switch") << 0 << false << "switch, submit" << 1 << 0;
    }
    void onlinePay() {
        QFETCH(int, start);
        QFETCH(bool, documents);
        QFETCH(QString, move);
        QFETCH(int, end);
        QFETCH(int, billDebt);
        // Captured by value, so prepare has its own copies of the row's start state and documents
        // flag.
        ConfigHost h([=](SandboxWorld &w) {
            setMallConfigKey(w, "online_pay", start);
            if (!documents)
                w.mall().license = Json();
        });
        QCOMPARE(h.payToggle()->value(), start == 2);
        // Handles the documents page that opens after a question is agreed to. A check that fails
        // in here leaves the lambda, and the test itself goes on to its later checks.
        const auto submitOrClose = [&h](bool submit) {
            auto *license = stafftest::topPage<MallLicensePage>();
            QVERIFY(license);
            QVERIFY(license->submitMode());
            if (!submit) {
                // Esc is sent to the first field before anything is typed, and no question is
                // answered on this path.
                QWidget *field = license->findChild<ItemEditor *>(QStringLiteral("field0"))->editor()->input();
                field->setFocus();
                QTest::keyClick(field, Qt::Key_Escape);
                return;
            }
            mallpages::fillLicense(h, license, mallpages::licenseTexts());
            // Submitting brings up a question of its own, which is answered with yes.
            drive::press(license->wideButton());
            QVERIFY(custscreen::answer(true));
        };
        if (move.startsWith("pay first")) {
            mallpages::pressRow(h.row("订单支付"));
            QVERIFY(mallpages::pickInSheet(1));
            QString question;
            // Only a move ending in "decline" answers no; in that case no documents page opens and
            // the branch ends here.
            QVERIFY(custscreen::answer(!move.endsWith("decline"), &question));
            QVERIFY(question.contains(QStringLiteral("开通支付需要提交你的相关营业资质进行审核，去开通吗？")));
            if (!move.endsWith("decline"))
                submitOrClose(move.endsWith("submit"));
        } else {
            drive::press(h.payToggle());
            // What the press brings up depends on the state: at 1 a message and no change, at 2 a
            // question before turning off, at 0 without documents a question and then the
            // documents page. At 0 with documents nothing has to be answered.
            if (start == 1) {
                QString text;
                QVERIFY(mallpages::answerTips(&text));
                QVERIFY(text.contains(QStringLiteral("微信支付开通审核中，一般完成需要1~5个工作日...")));
            } else if (start == 2) {
                QString question;
                QVERIFY(custscreen::answer(true, &question));
                QVERIFY(question.contains(QStringLiteral("确认关闭商城的在线支付功能吗？")));
            } else if (!documents) {
                QVERIFY(custscreen::answer(true));
                submitOrClose(true);
            }
        }
        // The value alone is not enough: in the row that goes from 1 to 1 it matches from the
        // start. Waiting for the last route to close makes sure that the dialogs are through.
        QVERIFY(waitFor([&] { return h.page->values().onlinePay == end && !ModalRoute::top(); }));
        h.settle();
        QCOMPARE(h.page->values().billDebt, billDebt);
        QCOMPARE(h.payToggle()->value(), end == 2);
        // Matches both submitting moves, from the sheet and from the switch. A newly submitted set
        // of documents is stored with state 0.
        if (move.endsWith("submit"))
            QVERIFY(h.mall().license["state"] == Json(0));
        // The save must send the state reached through the dialogs, so both values are checked
        // again in the request body.
        h.save();
        const Json body = h.lastBody("POST", "other/config/mall");
        QVERIFY(body["online_pay"] == Json(end));
        QVERIFY(body["bill_debt"] == Json(billDebt));
    }

    // The title of "开通在线支付" opens the documents read-only, also when none were submitted.
    void titleOpensDocuments_data() {
        QTest::addColumn<bool>("documents");
        QTest::newRow("on file") << true;
        QTest::newRow("none") << false;
    }
    void titleOpensDocuments() {
        QFETCH(bool, documents);
        ConfigHost h([documents](SandboxWorld &w) {
            if (!documents)
                w.mall().license = Json();
        });
        // The press is on the title, not on the switch beside it, which would start turning the
        // payment on or off.
        drive::press(h.page->findChild<QWidget *>(QStringLiteral("onlinePayTitle")));
        auto *license = stafftest::topPage<MallLicensePage>();
        QVERIFY(license);
        // The same page class as for submitting, opened in its other mode.
        QVERIFY(!license->submitMode());
        QVERIFY(waitFor([&h] { return !h.sent("GET", "sys/firm/license").isEmpty(); }));
        h.settle();
        // Without documents on file the page opens all the same, with this field empty.
        QCOMPARE(license->field(3)->text(), documents ? QStringLiteral("王老板") : QString());
        QCOMPARE(h.page->values().onlinePay, 1); // the state is left alone
    }

    // The two freight check boxes.
    void freight_data() {
        // Type 0 is free delivery and 1 a flat charge. The two boxes are opposite views of that
        // one value, so each row names the box pressed and the type expected after it.
        QTest::addColumn<int>("startType");
        QTest::addColumn<QString>("box");
        QTest::addColumn<QString>("typed"); // "" no dialog expected; "-" cancelled
        QTest::addColumn<int>("type");
        QTest::addColumn<QString>("freight");
        QTest::newRow("flat checked, typed") << 0 << "统一运费" << "12.5" << 1 << "12.5";
        // The box has already switched the type to 1 when the dialog asks for the amount.
        // Cancelling keeps that and the old amount of 8.
        QTest::newRow("flat checked, cancelled") << 0 << "统一运费" << "-" << 1 << "8";
        // Unchecking the flat charge also sets the amount to "0", while checking free delivery in
        // the next row leaves it at "8".
        QTest::newRow("flat unchecked") << 1 << "统一运费" << "" << 0 << "0";
        QTest::newRow("free checked") << 1 << "包邮" << "" << 0 << "8";
        QTest::newRow("free unchecked") << 0 << "包邮" << "" << 1 << "8";
    }
    void freight() {
        QFETCH(int, startType);
        QFETCH(QString, box);
        QFETCH(QString, typed);
        QFETCH(int, type);
        QFETCH(QString, freight);
        ConfigHost h([=](SandboxWorld &w) { setMallConfigKey(w, "freight_type", startType); });
        h.pressCheck(box);
        if (!typed.isEmpty()) {
            QCOMPARE(stafftest::dialogText(), QStringLiteral("8"));
            // The second argument confirms or cancels, so "-" turns into an empty text and a
            // cancel.
            QVERIFY(stafftest::enterInDialog(typed == "-" ? QString() : typed, typed != "-"));
        } else {
            // No dialog is expected here, and the wait gives an unwanted one time to open before
            // the check.
            QTest::qWait(50);
            QTRY_VERIFY(!ModalRoute::top());
        }
        QVERIFY(waitFor([&] { return h.page->values().freightType == type && !ModalRoute::top(); }));
        QCOMPARE(h.page->values().freight, freight);
        auto *shown = h.page->findChild<SuperRichText *>(QStringLiteral("freightText"));
        // The amount's text exists on the page with type 1 alone, so finding null is the expected
        // outcome for free delivery.
        QCOMPARE(shown != nullptr, type == 1);
        if (shown)
            QCOMPARE(shown->text(), QStringLiteral("￥") + freight + QStringLiteral(" "));
    }

    // The save sends the 13 keys in order with the amounts as shown; the sandbox then answers them.
    void save() {
        ConfigHost h;
        // The shop starts open, so one press closes it, and "open" goes out as false.
        drive::press(h.row("商城开启")->findChild<FSwitch *>());
        mallpages::pressRow(h.row("订单最低消费"));
        QCOMPARE(stafftest::dialogText(), QStringLiteral("99"));
        QVERIFY(stafftest::enterInDialog(QStringLiteral("120.5")));
        QVERIFY(waitFor([&h] { return mallpages::rowValue(h.row("订单最低消费")) == QStringLiteral("￥120.5"); }));
        h.save();
        QVERIFY(h.toasted(QStringLiteral("系统配置信息保存成功!")));
        const Json body = h.lastBody("POST", "other/config/mall");
        QStringList keys;
        // The keys are collected in the order of iteration, so comparing the lists checks their
        // order as well as their names.
        for (const auto &[k, v] : body.items())
            keys << QString::fromStdString(k);
        QCOMPARE(keys, (QStringList{"online_whse_id", "online_bill_flow", "online_bill_low_total", "freight_type", "freight",
                                    "open", "new_cust_in", "new_cust_user_id", "new_cust_price_level",
                                    "visitor_price_level", "select_sku_style", "bill_debt", "online_pay"}));
        // Amounts travel as text, "120.5" and "8", while the sandbox stores the minimum as the
        // number 120.5, which is compared further down.
        QVERIFY(body["online_bill_low_total"] == Json("120.5"));
        QVERIFY(body["freight"] == Json("8"));
        QVERIFY(body["open"] == Json(false));
        QVERIFY(body["new_cust_user_id"] == Json(1));
        QVERIFY(body["visitor_price_level"] == Json(2));
        // The reload after the save reads what was stored.
        QVERIFY(waitFor([&h] { return h.sent("GET", "other/config/mall").size() >= 2; }));
        QVERIFY(h.mall().config["online_bill_low_total"] == Json(120.5));
        // Two levels again: the cache itself must be filled, and its open flag must hold false.
        // This shows that the reload refreshed the cache, not just the sandbox.
        QVERIFY(Firm::mallConfig && !*Firm::mallConfig->open);
        QCOMPARE(Firm::mallConfig->onlineBillLowTotal, std::optional<double>(120.5));
        QVERIFY(h.main.tabs->findChild<MallConfigPage *>()); // the tab stays
    }

    // A refused save keeps the page and its values.
    void refusedSave() {
        ConfigHost h;
        // Refuses the next save alone; the second save in this test is answered normally.
        h.sb.server().answerNext("POST", "other/config/mall", SandboxReply::refusal(QStringLiteral("网络繁忙")));
        mallpages::pressRow(h.row("订单提交后"));
        QVERIFY(mallpages::pickInSheet(0));
        QVERIFY(waitFor([&h] { return h.page->values().onlineBillFlow == 0; }));
        h.save();
        QVERIFY(!h.toasted(QStringLiteral("系统配置信息保存成功!")));
        // The sandbox still has 1 while the page keeps the chosen 0. Saving again without another
        // edit then stores it.
        QVERIFY(h.mall().config["online_bill_flow"] == Json(1));
        QCOMPARE(h.page->values().onlineBillFlow, 0);
        h.save();
        QVERIFY(h.mall().config["online_bill_flow"] == Json(0));
    }

    // The warehouse picker and the order-style picker hand back what was chosen.
    void pickers() {
        ConfigHost h;
        mallpages::pressRow(h.row("线上库存"));
        auto *selector = stafftest::topPage<SuperSelector>();
        QVERIFY(selector);
        // The items can only be picked once loaded, so the wait covers both the list and the
        // loading flag.
        QVERIFY(waitFor([selector] { return !selector->items().isEmpty() && !selector->isLoading(); }));
        const Json second = selector->items().value(1);
        QVERIFY(second.is_object());
        QWidget *rowView = nullptr;
        // Looks for a visible text with the warehouse's name and repeats until the row is drawn,
        // which can come later than the data. The match is kept in rowView for the press after it.
        QVERIFY(waitFor([&] {
            for (auto *t : selector->findChildren<SuperRichText *>())
                if (t->isVisible() && t->shownText().contains(QString::fromStdString(second["name"].get<std::string>())))
                    return (rowView = t) != nullptr;
            return false;
        }));
        drive::press(rowView);
        // The picker hands back the whole choice: the id goes into the values and the name into
        // the row.
        QVERIFY(waitFor([&] { return h.page->values().onlineWhseId == second["id"].get<int>(); }));
        QCOMPARE(mallpages::rowValue(h.row("线上库存")), QString::fromStdString(second["name"].get<std::string>()));

        mallpages::pressRow(h.row("下单样式"));
        auto *styles = stafftest::topPage<SelectSkuStylePage>();
        QVERIFY(styles);
        QCOMPARE(styles->tab(), 0);
        // A swipe to the left turns to the next page; a tab press picks its own.
        auto *pager = styles->pager();
        // Pressed at x = 300 and released at 200, a drag of 100 to the left. The page number and
        // the tab bar must both move from 0 to 1.
        QTest::mousePress(pager->currentWidget(), Qt::LeftButton, {}, QPoint(300, 100));
        QTest::mouseRelease(pager->currentWidget(), Qt::LeftButton, {}, QPoint(200, 100));
        QCOMPARE(styles->tab(), 1);
        QCOMPARE(styles->tabBar()->selectedIndex(), 1);
        drive::press(styles->tabBar()->tabButtons()[2]);
        QVERIFY(waitFor([styles] { return styles->tab() == 2; }));
        QCOMPARE(pager->currentIndex(), 2);
        // Tab 2 is open at this point, but giving up must leave the stored style at 0. Turning the
        // pages is looking, not choosing.
        drive::press(styles->giveUpButton());
        QVERIFY(waitFor([] { return !ModalRoute::top(); }));
        QCOMPARE(h.page->values().selectSkuStyle, 0);
        mallpages::pressRow(h.row("下单样式"));
        styles = stafftest::topPage<SelectSkuStylePage>();
        drive::press(styles->tabBar()->tabButtons()[1]);
        QVERIFY(waitFor([styles] { return styles->tab() == 1; }));
        // The choose button takes the style of the open tab, here 1, and closes the picker.
        drive::press(styles->chooseButton());
        QVERIFY(waitFor([&h] { return h.page->values().selectSkuStyle == 1; }));
        QCOMPARE(mallpages::rowValue(h.row("下单样式")), QStringLiteral("零售下单"));
    }

    void gallery_data() { custscreen::looks(); }
    void gallery() {
        QFETCH(bool, dark);
        // The look is set before the page is built, and the preview is created under it as well.
        custscreen::useLook(dark);
        ConfigHost h;
        const QString look = dark ? "dark" : "light";
        custscreen::shot(h.page, "mall-config-" + look, gallery::dir("mall"));
        mallpages::pressRow(h.row("下单样式"));
        auto *styles = stafftest::topPage<SelectSkuStylePage>();
        QVERIFY(styles);
        auto *preview = qobject_cast<SkuStylePreview *>(styles->pager()->currentWidget());
        QVERIFY(preview && !preview->image().isNull());
        // The sample image is drawn at half strength in the dark look and at full strength in the
        // light one.
        QCOMPARE(preview->opacity(), dark ? 0.5 : 1.0);
        custscreen::shot(h.page, "mall-sku-style-" + look, gallery::dir("mall"));
    }
};

// Registration comes after the class, and the .moc include follows because Q_OBJECT is used inside
// this .cpp.
KELVO_TEST_CLASS(TestMallConfigPage);
#include "tst_mall_config_page.moc"
