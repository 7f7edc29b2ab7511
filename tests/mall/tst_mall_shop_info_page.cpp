// The shop information page against the sandbox's garment mall, from the menu and from the designer.
#include "customers/screen_fixture.h"
#include "media/media_fixture.h"
#include "pages/mall/mall_shop_info_page.h"
#include "sandbox_cos.h"
#include "support/drive.h"
#include "support/test_registry.h"
#include "widgets/editor/text_editor.h"
#include "widgets/media/select_image.h"
#include "widgets/routes/form_routes.h"
#include "widgets/routes/form_tab_host.h"
#include "util/firm.h"

#include <QLineEdit>
#include <QRegularExpression>
#include <QPointer>
#include <QTemporaryDir>

using custscreen::waitFor;

namespace {

using Json = nlohmann::ordered_json;
// The row of the shop block in the designer's home page; a save made from the block sends it as
// home_id.
constexpr int kShopRow = 111;
const QString kFront = QStringLiteral("mall/10001/shop-front.png");

// Opens the shop page in one of two ways. From the block it is pushed as a route whose result is
// kept here when it closes; from the menu it is a tab, which never sets a result. The constructor
// returns after the load request was sent and had time to be answered.
struct ShopHost : custscreen::Host {
    UiRecorder ui;
    QTemporaryDir dir;
    QPointer<MallShopInfoPage> page; // a page that closes itself is deleted
    // Empty as long as the window is open. Tests take a value here as the sign that the page has
    // closed.
    std::optional<std::any> result;
    // The coroutine reaches this host through the lambda's capture, which lives in the lambda
    // object and not in the coroutine. The lambda is therefore kept as a member, so that it lasts
    // while the window is open.
    std::function<QCoro::Task<>()> run;
    QCoro::Task<> task;

    // From the designer's shop block (a floating window), or from the menu (a tab).
    explicit ShopHost(bool fromBlock, std::function<void(ShopHost &)> before = {}) : task(idle()) {
        Firm::data.firmId = 10001;
        main.win->resize(1280, 900);
        // The shop's record names this picture, so it is put into the storage before the page asks
        // for it.
        sb.cos().store(kFront, mediatest::png(Qt::cyan, {40, 20}));
        // Runs ahead of the page, so a reply arranged here meets the page's first load.
        if (before)
            before(*this);
        // Drops what the sign-in and setup sent; from here on the log holds only what follows the
        // opening of the page.
        sb.server().clearRequests();
        if (fromBlock) {
            page = new MallShopInfoPage(MallHomeData::fromJson(*mall().block(kShopRow)));
            run = [this]() -> QCoro::Task<> { result = co_await Routes::inst().to(page.data()); };
            task = run();
        } else {
            // The page has to be in the module list before it is opened by its name on the way
            // through the menu.
            const ModuleData m = ModuleData::fromJson(Json::parse(
                R"({"id": 706, "name": "店铺信息", "form_names": "MallShopInfoPage", "power": true, "named_routes": true})"));
            Firm::moduleList.insert(*m.id, m);
            task = FormRoutes::inst().toNamed(QStringLiteral("MallShopInfoPage"));
            QVERIFY(waitFor([this] { return (page = main.tabs->findChild<MallShopInfoPage *>()) != nullptr; }));
        }
        QVERIFY(waitFor([this] { return !sent("GET", "mall/shop/info").isEmpty(); }));
        // A fixed pause and not a wait for loaded(), because a refused load leaves that false.
        QTest::qWait(150);
    }
    // Closes what is still open while the members exist, because the waiting coroutine writes its
    // result into this object. The loop ends when the result is in or no route is left.
    ~ShopHost() {
        while (!result && ModalRoute::top()) {
            ModalRoute::top()->close();
            QTest::qWait(50);
        }
    }
    // Gives task a finished coroutine to hold until the constructor puts the real one in its
    // place.
    static QCoro::Task<> idle() { co_return; }
    SandboxMall &mall() { return SandboxWorld::of(sb.server()).mall(); }
    QList<SandboxRequest> sent(const QString &method, const QString &path) { return custtest::sent(sb, method, path); }
    // The named widget is the editor around the input, so the line edit is looked up inside it.
    // Null when there is no such editor.
    QLineEdit *field(const char *name) {
        auto *e = page->findChild<QWidget *>(QString::fromLatin1(name));
        return e ? e->findChild<QLineEdit *>() : nullptr;
    }
    void pressSave(bool answer) {
        drive::press(page->saveButton());
        QVERIFY(custscreen::answer(answer));
        QTest::qWait(50);
        // A save that succeeds closes the window and the page goes with it: then
        // the route hands back its result.
        waitFor([this] { return result || (page && !page->saving()); });
        QTest::qWait(50);
    }
    Json lastBody(const QString &method) {
        const auto s = sent(method, "mall/shop/info");
        return s.isEmpty() ? Json() : custtest::bodyOf(s.last());
    }
};

} // namespace

class TestMallShopInfoPage : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void cleanup() { custscreen::useLook(false); }

    // The load fills the five fields; the picture is the stored one.
    void loadsTheShop() {
        ShopHost h(true);
        QVERIFY(h.page->loaded());
        const Json &shop = h.mall().shop;
        QCOMPARE(h.page->nameController()->text(), QString::fromStdString(shop["name"].get<std::string>()));
        QCOMPARE(h.page->telController()->text(), QString::fromStdString(shop["tel"].get<std::string>()));
        QCOMPARE(h.page->profileController()->text(), QString::fromStdString(shop["profile"].get<std::string>()));
        QCOMPARE(h.page->addressController()->text(), QString::fromStdString(shop["address"].get<std::string>()));
        QCOMPARE(h.page->picture().name, kFront);
        // The controller's text must also have reached the input the user sees.
        QCOMPARE(h.field("nameEditor")->text(), h.page->nameController()->text());
    }

    // An empty name, or a declined question, sends nothing.
    void checksBeforeSending() {
        ShopHost h(true);
        // Emptied with real keys, so the edit takes the same path as a user's typing.
        h.field("nameEditor")->setFocus();
        h.field("nameEditor")->selectAll();
        QTest::keyClick(h.field("nameEditor"), Qt::Key_Backspace);
        drive::press(h.page->saveButton());
        QTest::qWait(50);
        QTRY_VERIFY(h.toasted(QStringLiteral("店铺名称不能为空")));
        drive::typeText(h.field("nameEditor"), QStringLiteral("锦绣"));
        h.pressSave(false);
        // The declined question sends nothing, and the missing result shows that the window is
        // still open.
        QVERIFY(h.sent("PUT", "mall/shop/info").isEmpty());
        QVERIFY(!h.result);
    }

    // From the menu a POST with home_id null, the tab staying open; from the block a PUT that closes.
    void postOrPut_data() {
        QTest::addColumn<bool>("fromBlock");
        QTest::newRow("menu") << false;
        QTest::newRow("designer") << true;
    }
    void postOrPut() {
        QFETCH(bool, fromBlock);
        ShopHost h(fromBlock);
        // A copy, because the save below changes the sandbox's record itself.
        const Json loaded = h.mall().shop;
        h.field("telEditor")->setFocus();
        // With the old number selected, typing replaces it instead of adding to it.
        h.field("telEditor")->selectAll();
        drive::typeText(h.field("telEditor"), QStringLiteral("0571-1"));
        h.pressSave(true);
        QVERIFY(h.toasted(QStringLiteral("店铺信息保存成功!")));
        const Json body = h.lastBody(fromBlock ? "PUT" : "POST");
        QVERIFY(body["home_id"] == (fromBlock ? Json(kShopRow) : Json()));
        QStringList keys;
        for (const auto &[k, v] : body["shop_info"].items())
            keys << QString::fromStdString(k);
        // The full list of keys is compared, so one too many fails just like one missing.
        QCOMPARE(keys, (QStringList{"address", "firm_id", "logo", "name", "profile", "shop_image", "tel"}));
        // The logo and the firm id have no field on this page; they must go back as they were
        // loaded, or the save would wipe them.
        QVERIFY(body["shop_info"]["logo"] == loaded["logo"]);
        QVERIFY(body["shop_info"]["firm_id"] == loaded["firm_id"]);
        QVERIFY(body["shop_info"]["tel"] == Json("0571-1"));
        QVERIFY(h.mall().shop["tel"] == Json("0571-1"));
        // The designer's block holds its own copy of the shop, which has to follow on both ways of
        // saving.
        QVERIFY(h.mall().block(kShopRow)->at("widget")["tel"] == Json("0571-1"));
        if (fromBlock) {
            QVERIFY(h.result && std::any_cast<bool>(*h.result));
        } else {
            QVERIFY(h.main.tabs->findChild<MallShopInfoPage *>()); // the tab stays
        }
    }

    // A new picture is stored before the save names it; the old one is deleted after; removed → "".
    void pictures_data() {
        QTest::addColumn<bool>("replace");
        QTest::newRow("replaced") << true;
        QTest::newRow("removed") << false;
    }
    void pictures() {
        QFETCH(bool, replace);
        ShopHost h(true);
        if (replace) {
            // The file to be chosen is set before the press that asks for one.
            h.ui.chosen = {mediatest::writeFile(h.dir, "front.png", mediatest::png(Qt::red, {30, 10}))};
            drive::press(h.page->pictureView()->picture());
            // The new picture is only a local file at this point; it gets its stored name with the
            // save.
            QVERIFY(waitFor([&h] { return h.page->picture().source == ImgSource::file; }));
        } else {
            drive::press(h.page->pictureView()->deleteButton());
            QVERIFY(waitFor([&h] { return !holdsPicture(h.page->picture()); }));
        }
        h.pressSave(true);
        QVERIFY(h.result);
        const QString sentName = QString::fromStdString(h.lastBody("PUT")["shop_info"]["shop_image"].get<std::string>());
        if (replace) {
            // The stored name has 36 hex digits and hyphens, so neither "front.png" nor the old
            // picture's name is reused.
            static const QRegularExpression name(QStringLiteral("^mall/10001/[0-9a-f-]{36}\\.png$"));
            QVERIFY2(name.match(sentName).hasMatch(), qPrintable(sentName));
            QVERIFY(h.sb.cos().contains(sentName));
            // No save named a picture that the storage did not have at that moment, which holds
            // only if the upload came first.
            QVERIFY(h.mall().lackingPictures.isEmpty());
        } else {
            QCOMPARE(sentName, QString());
        }
        // The old picture goes only after the save, so its removal can come later than the closing
        // of the page and is waited for.
        QVERIFY(waitFor([&h] { return !h.sb.cos().contains(kFront); }));
    }

    // A failed load blocks saving, keeping what was typed; a reply without data is no shop yet.
    void loadFailures_data() {
        QTest::addColumn<bool>("failed");
        QTest::newRow("load refused") << true;
        QTest::newRow("no shop yet") << false;
    }
    void loadFailures() {
        QFETCH(bool, failed);
        ShopHost h(false, [failed](ShopHost &host) {
            host.sb.server().answerNext("GET", "mall/shop/info",
                                        failed ? SandboxReply::refusal(QStringLiteral("网络繁忙"))
                                               : SandboxReply::json(Json{{"retCode", 0}, {"msg", ""}}));
        });
        QCOMPARE(h.page->loaded(), !failed);
        QCOMPARE(h.page->nameController()->text(), QString());
        h.field("nameEditor")->setFocus();
        drive::typeText(h.field("nameEditor"), QStringLiteral("新店"));
        if (failed) {
            drive::press(h.page->saveButton());
            QTest::qWait(50);
            QTRY_VERIFY(h.toasted(QStringLiteral("店铺信息没有加载成功，请重新打开后再保存")));
            // No question is answered in this branch: the save stops at the failed load, and the
            // typed name stays in its field.
            QVERIFY(h.sent("POST", "mall/shop/info").isEmpty());
            QCOMPARE(h.page->nameController()->text(), QStringLiteral("新店"));
            return;
        }
        h.pressSave(true);
        QVERIFY(h.lastBody("POST")["shop_info"]["name"] == Json("新店"));
        // With no shop loaded there is no logo to hand back, so it is sent as null.
        QVERIFY(h.lastBody("POST")["shop_info"]["logo"].is_null());
    }

    // One save at a time: Alt+S during a save sends nothing more.
    void oneSaveAtATime() {
        ShopHost h(true);
        // Holding the reply keeps the first save unfinished until releaseHeld, so both further
        // attempts below surely fall inside it.
        h.sb.server().holdNext("PUT", "mall/shop/info");
        drive::press(h.page->saveButton());
        QVERIFY(custscreen::answer(true));
        QTest::qWait(30);
        custscreen::altS(h.page);
        drive::press(h.page->saveButton());
        h.sb.server().releaseHeld(); // the first save answers only now
        QVERIFY(waitFor([&h] { return h.result.has_value(); }));
        QTest::qWait(100);
        // The pause before this gives a second PUT time to show up, so a count of one means none
        // was queued for later either.
        QTRY_COMPARE(h.sent("PUT", "mall/shop/info").size(), 1);
    }

    void gallery_data() { custscreen::looks(); }
    void gallery() {
        QFETCH(bool, dark);
        custscreen::useLook(dark);
        ShopHost h(true);
        custscreen::shot(h.page, QStringLiteral("shop-info-") + (dark ? "dark" : "light"), gallery::dir("mall"));
    }
};

KELVO_TEST_CLASS(TestMallShopInfoPage);
#include "tst_mall_shop_info_page.moc"
