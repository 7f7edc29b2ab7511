/*
 * Drives the system settings, bill numbering, backup and initialisation pages with simulated
 * clicks and keys, then checks what each one left on the page, in the requests the sandbox
 * received and in the shared Firm, ENV and SpUtil state. The free helpers do the steps the tests
 * share: open a row, pick from a sheet, drag a value, fill in a dialog, press Alt+S. Firm, ENV and
 * SpUtil outlive a single page, so init() signs in anew for each test and cleanup() puts the theme
 * settings back. A save goes on reloading the firm after its page has closed, so a test counts
 * reload requests before saving and waits for that count to grow.
 */
#include "main_window_fixture.h"
#include "clock/clock.h"
#include "model/login_model.h"
#include "network/dio_utils.h"
#include "pages/config/bill_config_page.h"
#include "pages/config/sys_backup_page.h"
#include "pages/config/sys_config_page.h"
#include "sandbox_world.h"
#include "support/gallery.h"
#include "support/test_registry.h"
#include "support/toast_recorder.h"
#include "support/ui_recorder.h"
#include "util/env.h"
#include "util/firm.h"
#include "util/sp_util.h"
#include "util/theme.h"
#include "widgets/dialog/progress_dialog.h"
#include "widgets/editor/click_item.h"
#include "widgets/editor/text_editor.h"
#include "widgets/routes/form_tab_host.h"
#include "widgets/shell/theme_provider.h"
#include "widgets/slider_bar.h"
#include "widgets/text/super_rich_text.h"

#include <QApplication>
#include <QDate>
#include <QPointer>
#include <QTest>

// The settings, numbering, backup and initialisation pages, driven in a
// signed-in main window against the sandbox.
namespace settings_pages_test {

using Json = nlohmann::ordered_json;

// Picks `entry` from the sheet a choice row opened.
void pickEntry(const QString &entry) {
    // Guarded pointer, because the sheet can be deleted while the last wait runs the event loop;
    // the pointer then turns null and the wait succeeds.
    QPointer<ModalRoute> sheet;
    QTRY_VERIFY((sheet = dialogWith(entry)) != nullptr);
    // The label must equal the entry exactly. Only the first match is pressed, since that press
    // may already start closing the sheet.
    for (auto *t : sheet->findChildren<SuperRichText *>())
        if (t->text() == entry) {
            drive::press(t);
            break;
        }
    // The closed sheet is deleted on a later turn.
    QTRY_VERIFY(!sheet || sheet->isClosed());
}

// Returns the part of a row that takes the click. A select row wraps a ClickItem and a plain row
// is one, so both lead to the value area; any other widget is returned itself, and a title without
// a row gives null.
QWidget *rowOf(QWidget *page, const QString &title) {
    auto *w = page->findChild<QWidget *>("row:" + title);
    if (auto *select = qobject_cast<ClickSelectItem *>(w))
        return select->item()->valueArea();
    if (auto *item = qobject_cast<ClickItem *>(w))
        return item->valueArea();
    return w;
}

// Moves a slider row to `value` with a click on its track.
void slide(QWidget *page, const QString &title, double value) {
    auto *bar = page->findChild<SliderBar *>("row:" + title);
    QVERIFY(bar);
    KitSlider *s = bar->slider();
    // xOf() turns the value into a position on the track, cut to a whole pixel, and the click goes
    // halfway down the slider. The compare after it makes sure the slider really settled on the
    // value asked for.
    drive::click(s, Qt::LeftButton, {}, QPoint(int(s->xOf(value)), s->height() / 2));
    QTRY_COMPARE(s->value(), value);
}

// Fills in the text dialog on top and confirms it; despite the name it takes any text, such as a
// prefix. It returns only once the dialog is closed, so that the next look at the top route can't
// find this one again.
void answerNumber(const QString &text) {
    QPointer<ModalRoute> top;
    QTRY_VERIFY((top = ModalRoute::top()) && top->findChild<TextEditor *>());
    auto *editor = top->findChild<TextEditor *>();
    editor->field()->setFocus();
    // The field may open with the current value in it; clearing it first makes the typed text
    // replace that value instead of adding to it.
    editor->field()->selectAll();
    QTest::keyClick(editor->field(), Qt::Key_Backspace);
    drive::typeText(editor->field(), text);
    drive::press(top->findChild<ExIconButton *>("okButton"));
    QTRY_VERIFY(!top || top->isClosed()); // deleted on a later turn
}

// Sends Alt+S to the widget inside the page that holds the focus, or to the page itself if none
// does. Focus left elsewhere, for example by a closed dialog, is first brought back to the page.
void altS(QWidget *page) {
    if (!page->isAncestorOf(QApplication::focusWidget()))
        page->setFocus();
    QWidget *target = page->focusWidget() ? page->focusWidget() : page;
    QTest::keyClick(target, Qt::Key_S, Qt::AltModifier);
}

} // namespace settings_pages_test

using namespace settings_pages_test;

class TestSettingsPages : public SignedInWindow {
    Q_OBJECT

    SandboxWorld &world() { return SandboxWorld::of(sb->server()); }

    // The firm's reload after a save has come back (it runs on after the page closed).
    int reloads() const { return int(sent("other/config/default_goods_info").size() + sent("sys/firm/info").size()); }
    // `before` must be read before the save. The two reload requests are counted together: with 2
    // before, this waits for 4. The pause then lets the work behind them finish before the test
    // goes on or the window is stopped.
    void settled(int before) {
        QTRY_VERIFY(reloads() >= before + 2);
        QTest::qWait(200);
    }

    // A sale of one piece of the first goods, posted over HTTP; its code.
    QString saveSale() {
        SandboxWorld &w = world();
        const Json &g = w.goods().all().front();
        // The default spec is required, while goods without sizes or colours use 0 for those ids.
        const int spec = g.at("default_spec_id").get<int>();
        const int size = g.at("size").empty() ? 0 : g.at("size")[0].at("id").get<int>();
        const int colour = g.at("color").empty() ? 0 : g.at("color")[0].at("id").get<int>();
        Json line{{"spec_id", spec}, {"size_id", size}, {"color_id", colour}, {"qty", 1.0}, {"price", 10.0}, {"unit_rate", 1.0}};
        Json goods{{"id", g.at("id")}, {"name", g.at("name")}, {"qty", 1.0}, {"total", 10.0}, {"item_list", Json::array({line})}};
        // Type 4 is the bill type whose numbering numbering() edits, and today's date matches the
        // day in its preview. One piece at 10.0 makes every total and the cash paid 10.0.
        Json body{{"type_id", 4}, {"status", 1}, {"date", Clock::today().toString(Qt::ISODate).toStdString()},
                  {"tp_id", 2}, {"whse_id", 1}, {"owner_id", 2}, {"shop_id", 1}, {"final_total", 10.0},
                  {"cash_money", 10.0}, {"total", 10.0}, {"qty", 1.0}, {"goods", Json::array({goods})}};
        FetchArgs args{.method = Method::POST, .url = "bill/info", .postParam = std::move(body)};
        const auto reply = QCoro::waitFor(DioUtils::instance().fetch<>(std::move(args)));
        // A failed request gives an empty string, and so does an answer without a code; callers
        // check for that or compare with the code they expect.
        if (!reply.ok() || !reply.data)
            return QString();
        return QString::fromStdString((*reply.data)["data"].value("code", std::string()));
    }

private Q_SLOTS:
    void initTestCase() { QCoro::waitFor(ENV::initEnvironment()); }
    void init() { QVERIFY(startSignedIn()); }
    // Theme mode and colour are applied and stored as soon as they are picked, so without this
    // reset a dark test would colour the ones after it.
    void cleanup() {
        ThemeProvider::inst().setTheme(ThemeMode::light);
        SpUtil::putInt(QStringLiteral("sysThemeColor"), 0);
        ENV::resetDarkValue();
        stop();
    }

    void everyRowReachesTheService() {
        ToastRecorder toasts;
        auto *page = open<SysConfigPage>(false);
        drive::press(rowOf(page, "允许负库存出库"));
        pickEntry("禁止");
        slide(page, "数量小数位", 3);
        slide(page, "单价小数位", 4);
        // The blanks around the name are there to be trimmed: the request and the reloaded config
        // must both hold the bare word.
        page->specName()->setText("  款式 ");
        // the defaults the pickers would give
        const Json &whse = world().warehouses.back();
        page->values().warehouseId = whse.at("id").get<int>();
        page->values().warehouseName = QString::fromStdString(whse.at("name").get<std::string>());
        const PriceLevelData level = Firm::priceLevelList.last();
        drive::press(rowOf(page, "默认报价类型"));
        pickEntry(*level.name);
        // Also shows that the picked level differs from the present default, so the compare after
        // the save can't pass by chance.
        QVERIFY(Firm::defaultPriceLevel && *Firm::defaultPriceLevel->id != *level.id); // not before the save

        const int loads = reloads();
        QPointer<SysConfigPage> alive(page);
        altS(page);
        QVERIFY(waitForDialogWith("确认保存当前配置吗？"));
        answerTop("确定");
        QTRY_VERIFY(toasts.texts().contains("系统配置信息保存成功!"));
        const Json body = lastBody("other/config/system");
        QStringList keys;
        for (const auto &[k, v] : body.items())
            keys << QString::fromStdString(k);
        // Json keeps keys in the order they arrived, so this pins the order of the thirteen keys
        // as well as their names.
        QCOMPARE(keys, (QStringList{"price_level_id", "minus_stock", "default_whse_id", "default_spl_id", "default_unit_id",
                                    "default_class_id", "decimal_qty", "decimal_total", "decimal_price", "batch_goods_flow",
                                    "spec_type_name", "color_type_name", "size_type_name"}));
        // The JSON type matters here: the value must travel as 3.0, not as the integer 3.
        QVERIFY(body["decimal_qty"].is_number_float());
        QCOMPARE(body["decimal_qty"].get<double>(), 3.0);
        QCOMPARE(body["minus_stock"].get<int>(), 2);
        QCOMPARE(QString::fromStdString(body["spec_type_name"].get<std::string>()), QString("款式"));
        // the service answers the new settings, and the firm store reloads them
        QTRY_COMPARE(*Firm::config->decimalQty, 3);
        // Plain compares are enough from here, since the wait on decimalQty has already seen the
        // new config arrive.
        QCOMPARE(*Firm::config->decimalPrice, 4);
        QCOMPARE(*Firm::config->permitMinusStock, 2);
        QCOMPARE(*Firm::config->specTypeName, QString("款式"));
        QCOMPARE(*Firm::config->defaultWhseId, whse.at("id").get<int>());
        QCOMPARE(*Firm::defaultPriceLevel->id, *level.id);
        // The default warehouse may be unset while the firm reloads, so null reads as 0 and the
        // wait goes on.
        QTRY_COMPARE(Firm::defaultWarehouse ? Firm::defaultWarehouse->id.value_or(0) : 0, whse.at("id").get<int>());
        QVERIFY(!alive || !alive->isVisible());
        settled(loads);
        // The fallback of -1 coming back means that no scale is stored at all.
        QCOMPARE(SpUtil::getDouble(QStringLiteral("fontScaleFactor"), -1), -1.0); // an unchanged scale writes nothing
    }

    void refusedAndDeclinedSendNothing() {
        ToastRecorder toasts;
        auto *page = open<SysConfigPage>(false);
        // a default chosen and the page left: the firm store keeps its own
        const auto before = Firm::defaultPriceLevel;
        drive::press(rowOf(page, "默认报价类型"));
        pickEntry(*Firm::priceLevelList.last().name);
        // Three blanks count as an empty name, so the page shows a message instead of the save
        // question.
        page->colorName()->setText("   ");
        altS(page);
        QTRY_VERIFY(toasts.texts().contains("SKU命名不能为空!"));
        page->colorName()->setText("颜色");
        altS(page);
        QVERIFY(waitForDialogWith("确认保存当前配置吗？"));
        answerTop("放弃");
        // Waiting for something not to happen would succeed at once; the pause gives a request
        // sent by mistake time to show up.
        QTest::qWait(50);
        QTRY_VERIFY(sent("other/config/system", "POST").isEmpty());
        QPointer<SysConfigPage> alive(page);
        // The question is closed by now, so the top route is the page itself, left without saving.
        ModalRoute::top()->close({});
        QTRY_VERIFY(!alive || !alive->isVisible());
        // Null counts as 0 on both sides, so a firm without a default level passes too, as long as
        // it still has none.
        QCOMPARE(Firm::defaultPriceLevel ? *Firm::defaultPriceLevel->id : 0, before ? *before->id : 0);
        // the service refuses what it cannot keep
        FetchArgs bad{.method = Method::POST, .url = "other/config/system",
                      .postParam = Json{{"minus_stock", 1}, {"decimal_qty", 2.5}}, .toastFailure = false};
        // Posted without the page, so the refusal comes from the service and not from a check in
        // the form.
        QVERIFY(!QCoro::waitFor(DioUtils::instance().fetch<>(std::move(bad))).ok());
    }

    void themeAndColourApplyAtOnce() {
        auto *page = open<SysConfigPage>(false);
        drive::press(rowOf(page, "暗黑模式"));
        pickEntry("暗黑模式");
        QTRY_VERIFY(ENV::isDark);
        // Stored without Alt+S: the theme rows don't wait for a save, unlike the other settings.
        QCOMPARE(SpUtil::getInt(QStringLiteral("sysThemeMode")).value_or(-1), 2);
        QWidget *swatch = page->findChild<QWidget *>("swatch:2");
        QVERIFY(swatch);
        drive::press(swatch);
        QTRY_COMPARE(SpUtil::getInt(QStringLiteral("sysThemeColor")).value_or(-1), 2);
        // The dark shade of colour 2 is expected, because dark mode was switched on just before.
        QCOMPARE(RGB::primary, RGB::paletteColor(2, true));
        // kept across a restart: a new page reads them back
        ModalRoute::top()->close({});
        auto *again = open<SysConfigPage>(false);
        QCOMPARE(again->values().themeMode, 2);
        QCOMPARE(again->values().themeColor, 2);
    }

    void aNewTextScaleKeepsTheUserSignedIn() {
        auto *page = open<SysConfigPage>(false);
        slide(page, "系统字体缩放", 36);
        // The slider counts in thirtieths: 36 / 30 gives a scale of 1.2.
        QTRY_COMPARE(page->values().textScale, 36.0 / 30);
        QCOMPARE(ENV::fontScaleFactor, 1.0); // only the page previews it
        // Turns null when the old main window is destroyed, which is how the rebuild is noticed
        // below.
        QPointer<MainForm> before = mainShown();
        const int loads = reloads();
        altS(page);
        QVERIFY(waitForDialogWith("确认保存当前配置吗？"));
        answerTop("确定");
        QTRY_COMPARE(ENV::fontScaleFactor, 1.2);
        QCOMPARE(SpUtil::getDouble(QStringLiteral("fontScaleFactor"), 0), 1.2);
        QTRY_VERIFY(!before); // the main window was built again with the new fonts
        QTRY_VERIFY(mainShown());
        QVERIFY(!loginShown());
        settled(loads);
        // cleanup() doesn't touch the text scale, so it is put back here, after the reload has
        // settled.
        ENV::fontScaleFactor = 1;
        SpUtil::remove(QStringLiteral("fontScaleFactor"));
    }

    void numbering() {
        ToastRecorder toasts;
        auto *list = open<BillConfigPage>(false);
        QTRY_COMPARE(list->shown().size(), Firm::billConfigList.size());
        QVERIFY(list->shown().size() >= 10);
        // A copy taken before any edit, so it still holds the old serial for the compare further
        // down.
        const BillConfigData sale = Firm::billConfigList.value(4);
        const QString name = *sale.typeName;
        // the editor works on a copy: leaving it unsaved changes nothing
        drive::press(list->findChild<ClickItem *>("type:4")->valueArea());
        BillConfigInfoPage *editor = nullptr;
        QTRY_VERIFY((editor = waitForForm<BillConfigInfoPage>()) != nullptr);
        drive::press(editor->findChild<ClickItem *>("row:类型名称")->valueArea());
        answerNumber("零售单");
        QTRY_COMPARE(*editor->config().typeName, QString("零售单"));
        QCOMPARE(*Firm::billConfigList.value(4).typeName, name);
        ModalRoute::top()->close({});
        // The first editor must be gone before the row is pressed again, or the next wait could
        // return the old one.
        QTRY_VERIFY(!waitForForm<BillConfigInfoPage>(0));

        drive::press(list->findChild<ClickItem *>("type:4")->valueArea());
        QTRY_VERIFY((editor = waitForForm<BillConfigInfoPage>()) != nullptr);
        const QString day = Clock::today().toString("MMdd");
        drive::press(editor->findChild<ClickItem *>("row:单据编号前缀")->valueArea());
        answerNumber("LS");
        drive::press(editor->findChild<ClickItem *>("row:编号当前流水号")->valueArea());
        answerNumber("abc");
        QTRY_VERIFY(toasts.texts().contains("流水号须为0或以上的整数"));
        // The two fallbacks differ on purpose: if both serials were missing, -1 against -2 would
        // fail instead of passing.
        QCOMPARE(editor->config().maxNumber.value_or(-1), sale.maxNumber.value_or(-2)); // kept
        drive::press(editor->findChild<ClickItem *>("row:编号当前流水号")->valueArea());
        answerNumber("1234567");
        QTRY_COMPARE(editor->preview(), "LS" + day + "1234567"); // longer serials whole
        drive::press(editor->findChild<ClickItem *>("row:编号当前流水号")->valueArea());
        answerNumber("12");
        // Short serials are padded to five digits: on 1 June, prefix LS and serial 12 give
        // LS060100012.
        QTRY_COMPARE(editor->preview(), "LS" + day + "00012");
        QTRY_VERIFY(textsUnder(editor).contains("LS" + day + "00012"));
        altS(editor);
        QVERIFY(waitForDialogWith("确认保存当前配置吗？"));
        answerTop("确定");
        QTRY_VERIFY(!waitForForm<BillConfigInfoPage>(0));
        // The whole body is compared, key order included. The type name is still the old one,
        // because the first editor was closed without saving.
        QVERIFY((lastBody("other/config/bill") == Json{{"type_id", 4}, {"max_number", 12}, {"prefix", "LS"},
                                                       {"type_name", name.toStdString()}}));
        QCOMPARE(*Firm::billConfigList.value(4).prefix, QString("LS"));
        // the next sale saved takes the code the preview showed, and the one after it the next number
        QCOMPARE(saveSale(), "LS" + day + "00012");
        // Each saved sale of type 4 moves the serial on by one, from 12 to 13.
        QCOMPARE(saveSale(), "LS" + day + "00013");
    }

    void restoreQuestionShowsTheBackupsTime_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("when");
        // The first eight digits are read as the date and the next six as the time; the rest of
        // the name is not shown.
        QTest::newRow("dated") << "20231215_143025_8000.bak" << "2023年12月15日 14时30分25秒";
        QTest::newRow("another form") << "10001_old.bak" << "10001_old.bak";
        // Seven digits and then four don't fill the date and time, so the name is shown as it
        // stands.
        QTest::newRow("too short") << "2023121_1430" << "2023121_1430";
    }
    void restoreQuestionShowsTheBackupsTime() {
        QFETCH(QString, name);
        QFETCH(QString, when);
        QCOMPARE(SysBackupPage::restoreQuestion(name),
                 "还原数据是危险操作！当前业务数据将全部删除，立即还原为【" + when
                     + "】的数据，同时还会影响其他正在使用人的操作，\n请输入您注册的主手机号确认");
    }

    void backupAndRestore() {
        ToastRecorder toasts;
        auto *page = open<SysBackupPage>(false);
        QTRY_COMPARE(page->backups().size(), 3);
        drive::press(page->findChild<QWidget *>("backupButton"));
        QVERIFY(waitForDialogWith("确认进行备份吗？"));
        answerTop("确定");
        QTRY_COMPARE(page->backups().size(), 4);
        QVERIFY(toasts.texts().contains("备份成功！"));
        // The list puts the newest backup first, so the one just made is at the front.
        const QString newest = page->backups().first();
        QVERIFY(newest.endsWith("_8000.bak"));
        // business after the backup
        const size_t bills = world().bills().documents().size();
        // This sale is made after the backup, so a true restore has to remove it again.
        QVERIFY(!saveSale().isEmpty());
        QCOMPARE(world().bills().documents().size(), bills + 1);
        // a wrong number sends nothing
        QWidget *row = page->findChild<QWidget *>("backup:" + newest);
        QVERIFY(row);
        drive::press(row->findChild<QWidget *>("restoreButton"));
        QVERIFY(waitForDialogWith(SysBackupPage::restoreQuestion(newest)));
        answerNumber("13900000000");
        QTRY_VERIFY(toasts.texts().contains("账号输入不正确"));
        // The wrong number is stopped on the page: the message appears and no restore request
        // leaves.
        QVERIFY(sent("sys/firm/restore").isEmpty());
        // the right one brings the earlier business back and reloads the firm
        drive::press(row->findChild<QWidget *>("restoreButton"));
        QVERIFY(waitForDialogWith(SysBackupPage::restoreQuestion(newest)));
        const int infoLoads = sent("sys/firm/info").size();
        answerNumber(demo::admin);
        QTRY_VERIFY(toasts.texts().contains("帐套还原成功！"));
        // Back to the count from before the extra sale, which shows that the sandbox data was
        // really replaced.
        QCOMPARE(world().bills().documents().size(), bills);
        QTRY_VERIFY(sent("sys/firm/info").size() > infoLoads);
        QTRY_VERIFY(!ProgressDialog::isShowing());
        // A restore keeps the user signed in, whereas initialisation ends at the login window.
        QVERIFY(mainShown());
    }

    void initialisationEmptiesTheBusiness() {
        ToastRecorder toasts;
        const size_t goods = world().goods().all().size();
        // There must be bills at the start, or finding none at the end would prove nothing.
        QVERIFY(!world().bills().documents().empty());
        auto *page = open<AccountInitPage>(false);
        drive::press(page->findChild<QWidget *>("initButton"));
        answerNumber("13800138001");
        QTRY_VERIFY(toasts.texts().contains("账号输入不正确"));
        QVERIFY(sent("sys/firm/init").isEmpty());
        drive::press(page->findChild<QWidget *>("initButton"));
        answerNumber(demo::admin);
        QTRY_VERIFY(loginShown());
        QVERIFY(toasts.texts().contains("帐套初始化成功！"));
        QVERIFY(world().bills().documents().empty());
        QCOMPARE(world().stock().qty(SandboxStock::Key{1, world().goods().all().front().at("id").get<int>(), 0, 0, 0}), 0.0);
        // Initialisation clears bills and stock but leaves the goods themselves in place.
        QCOMPARE(world().goods().all().size(), goods);
    }

    void screenshots() {
        for (bool dark : {false, true}) {
            ThemeProvider::inst().setTheme(dark ? ThemeMode::dark : ThemeMode::light);
            QTest::qWait(400);
            const QString look = dark ? "dark" : "light";
            // Saves a picture of the whole main window and then closes the top route, so each page
            // opens over the bare window and not over the one before.
            const auto shoot = [&](const QString &name) {
                QTest::qWait(400); // floating windows fade in
                const QImage shot = app->grab().toImage();
                QVERIFY(shot.save(gallery::dir("settings") + "/" + name + "-" + look + ".png"));
                ModalRoute::top()->close({});
                QTest::qWait(50);
            };
            open<SysConfigPage>(false);
            shoot("system");
            open<BillConfigPage>(false);
            shoot("numbering");
            // The editor is opened directly with the settings of type 4, without going through the
            // list.
            open<BillConfigInfoPage>(false, Firm::billConfigList.value(4));
            shoot("numbering-editor");
            open<SysBackupPage>(false);
            shoot("backup");
            open<AccountInitPage>(false);
            shoot("init");
        }
    }
};

// The class is declared with Q_OBJECT in a .cpp file, so the .moc include below is needed for its
// meta-object code to be built.
KELVO_TEST_CLASS(TestSettingsPages);
#include "tst_settings_pages.moc"
