/*
 * Checks phone navigation: names resolve through a route table, pages open as routes above a stack
 * of screens, and the coroutine that opened a page resumes when it closes. PhoneHost supplies the
 * window, navigator and route table without the whole app, and most checks compare its names()
 * with the expected stack. Routes open and close through the event loop, so the tests poll with
 * the QTRY macros. ENV::isDesktopApp and Firm::moduleList are global state that the tests change
 * and have to put back.
 */
#include "forms/page_routes_list.h"
#include "pages/list/phone_list_page.h"
#include "login/login_fixture.h"
#include "pages/config/sys_config_page.h"
#include "pages/unknown_page.h"
#include "support/test_registry.h"
#include "support/toast_recorder.h"
#include "util/env.h"
#include "util/firm.h"
#include "widgets/dialog/modal_route.h"
#include "widgets/routes/page_routes.h"
#include "widgets/routes/preparing_page.h"

#include <QFile>
#include <QLabel>
#include <QStackedWidget>
#include <QTest>
#include <QVBoxLayout>
#include <memory>

using nlohmann::ordered_json;

namespace {

// A phone window: the navigator's stack of whole-window screens, the phone table, the flag off.
class PhoneHost {
public:
    PhoneHost() : win(std::make_unique<QWidget>()) {
        // Routes::inst() goes by this flag, so it is cleared before a test opens its first page.
        ENV::isDesktopApp = false;
        PageRouteList::install();
        win->resize(390, 844);
        auto *l = new QVBoxLayout(win.get());
        // Without margins the navigator fills the window, so an opened page can be compared with
        // the window's whole rect.
        l->setContentsMargins(0, 0, 0, 0);
        nav = new QStackedWidget;
        l->addWidget(nav);
        // The bottom screen. It counts as a route, so names() has one entry before anything is
        // opened and two after the first push.
        auto *first = new QLabel(QStringLiteral("登录"));
        first->setObjectName(QStringLiteral("first"));
        nav->addWidget(first);
        Routes::setNavigator(nav);
        DialogHost::setWindow(win.get());
        win->show();
        (void)QTest::qWaitForWindowExposed(win.get(), kelvo::test::kPatienceMs);
    }
    // Routes left open go first, while window and navigator still exist. The two global pointers
    // are cleared here because win is destroyed only after this body, and the navigator with it.
    ~PhoneHost() {
        for (ModalRoute *r : ModalRoute::stack())
            delete r;
        DialogHost::setWindow(nullptr);
        Routes::setNavigator(nullptr);
        ENV::isDesktopApp = true;
    }
    // Bottom to top. A page opened by name and a screen of the navigator carry a slash, a page
    // opened with to() or replace() only its class name: "/QLabel", "/MallBillListPage", "Marker".
    QStringList names() const {
        QStringList out;
        for (QWidget *w : PageRoutes::routes())
            out.append(PageRoutes::routeName(w));
        return out;
    }
    // Owns nav through its layout, so nav is valid only as long as this window.
    std::unique_ptr<QWidget> win;
    QStackedWidget *nav;
};

// Route names come from the meta-object's class name. Without Q_OBJECT a Marker would report
// itself as QLabel and could not be told from the other labels.
class Marker : public QLabel {
    Q_OBJECT
public:
    using QLabel::QLabel;
};

// Gives a null value when the file can't be opened, which the caller's is_array() check turns into
// a failure. The ordered type keeps the keys in file order, and the argument comparison relies on
// that.
ordered_json moduleFile() {
    QFile f(qEnvironmentVariable("KELVO_SOURCE_DIR") + QStringLiteral("/sandbox/data/base/module.json"));
    if (!f.open(QIODevice::ReadOnly))
        return ordered_json();
    return ordered_json::parse(f.readAll().toStdString())["data"];
}

} // namespace

class TestPageRoutes : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // With no modules loaded, the tests without a sign-in can open their pages; only the rights
    // test fills the list.
    void init() { Firm::moduleList.clear(); }

    void instFollowsTheDesktopFlag() {
        ENV::isDesktopApp = true;
        // inst() is asked again after each change of the flag, as the object it returns depends on
        // it.
        QVERIFY(!dynamic_cast<PageRoutes *>(&Routes::inst()));
        ENV::isDesktopApp = false;
        QVERIFY(dynamic_cast<PageRoutes *>(&Routes::inst()));
        ENV::isDesktopApp = true;
    }

    // Every page a firm module lists opens with that module's arguments: its
    // built page, or a stand-in of its name holding exactly those arguments.
    void everyModulePageBuilds() {
        const ordered_json modules = moduleFile();
        QVERIFY(modules.is_array() && !modules.empty());
        const RouteTable &table = PageRouteList::pageRoutes();
        int checked = 0;
        for (const auto &m : modules) {
            // One module can list several pages, separated by commas: "A,B" gives two lookups,
            // "/A" and "/B", both with the module's arguments. A module without the key adds none.
            const QString names = QString::fromStdString(m.value("page_names", std::string()));
            const ordered_json args = m.contains("arguments") && m["arguments"].is_object() ? m["arguments"]
                                                                                          : ordered_json::object();
            for (const QString &name : names.split(',', Qt::SkipEmptyParts)) {
                const auto it = table.constFind('/' + name);
                QVERIFY2(it != table.constEnd(), qPrintable(name));
                // The bill screen needs a signed-in firm: the phone bill tests open it.
                if (name.endsWith(QLatin1String("BillPage"))) {
                    // Counted after the table lookup alone; the page itself is not built.
                    ++checked;
                    continue;
                }
                std::unique_ptr<QWidget> page;
                // Arguments that a page does not accept arrive as an exception, which is turned
                // into a failure naming the page.
                try {
                    page.reset((*it)(RouteArgs(args)));
                } catch (const RouteArgumentError &e) {
                    QFAIL(qPrintable(name + ": " + e.what()));
                }
                QVERIFY2(page, qPrintable(name));
                if (auto *standIn = qobject_cast<PreparingPage *>(page.get())) {
                    QCOMPARE(standIn->screenName(), name);
                    // Compared as text, so the order of the keys must match as well as their
                    // values.
                    QCOMPARE(QString::fromStdString(standIn->arguments().dump()), QString::fromStdString(args.dump()));
                } else if (auto *list = qobject_cast<PhoneListPage *>(page.get())) {
                    // Many lists can share this one class, so the list's own name is checked
                    // instead of the class name.
                    QCOMPARE(list->listName(), name);
                } else if (name == QLatin1String("GoodsTotalListPage")) {
                    // The sales totals of the goods have a phone screen of their own.
                    QCOMPARE(QString::fromLatin1(page->metaObject()->className()), QStringLiteral("GoodsSaleListPage"));
                } else {
                    QCOMPARE(QString::fromLatin1(page->metaObject()->className()), name);
                }
                ++checked;
            }
        }
        // Keeps the test from passing on a file that lists hardly any pages, where the loop would
        // have checked next to nothing.
        QVERIFY(checked > 40);
        // The temporary owner lives until the end of the full expression, so the page is deleted
        // right after the cast is tested.
        QVERIFY(qobject_cast<UnknownPage *>(std::unique_ptr<QWidget>(table.value("/notfound")({})).get()));
        for (const char *bill : {"/BillInfoPage", "/GoodsBillPage", "/MoneyBillPage", "/ExpenseBillPage"})
            QVERIFY(table.contains(QString::fromLatin1(bill)));
    }

    void toNamedPushesAndResumesWhenPopped() {
        PhoneHost host;
        ToastRecorder toasts;
        bool resumed = false;
        // The lambda is kept in a variable because a coroutine reaches its captures through the
        // closure object. Called as a temporary, it would resume with dangling captures.
        auto openBody = [&]() -> QCoro::Task<> {
            const RouteArgs args = ordered_json{{"addFlag", true}};
            auto opening = Routes::inst().toNamed(QStringLiteral("MallBillListPage"), args);
            co_await opening;
            resumed = true;
        };
        auto open = openBody();
        QTRY_COMPARE(host.names().size(), 2);
        QCOMPARE(host.names().last(), QStringLiteral("/MallBillListPage"));
        auto *page = qobject_cast<PreparingPage *>(ModalRoute::top()->page());
        QVERIFY(page);
        QCOMPARE(page->geometry(), host.win->rect());
        // The page is showing, yet the opener is still suspended: co_await returns when the page
        // closes, not when it opens.
        QVERIFY(!resumed);
        // The back key pops the page.
        QTest::keyClick(ModalRoute::top(), Qt::Key_Back);
        QTRY_VERIFY(resumed);
        QCOMPARE(host.names(), QStringList{QStringLiteral("/QLabel")});

        // An unknown name only shows a toast; the count below confirms that no route was pushed.
        auto missing = Routes::inst().toNamed(QStringLiteral("NoSuchPage"));
        QTRY_COMPARE(toasts.texts(), QStringList{QString::fromUtf8(PageRoutes::kNotFound)});
        QCOMPARE(host.names().size(), 1);
    }

    void backResultResumesTo() {
        PhoneHost host;
        std::optional<QString> answer;
        bool done = false;
        auto openBody = [&]() -> QCoro::Task<> {
            auto opening = Routes::inst().to(new Marker(QStringLiteral("页")));
            // The value handed to back() comes out of the co_await as a std::any and is then read
            // as a QString.
            const std::any r = co_await opening;
            answer = anyAs<QString>(r);
            done = true;
        };
        auto open = openBody();
        QTRY_COMPARE(host.names().size(), 2);
        QCOMPARE(host.names().last(), QStringLiteral("Marker"));
        // Without barrierDismissible a press on the barrier (none shows past the page) and Esc on a
        // plain route do nothing; back closes with the value.
        Routes::inst().back(QStringLiteral("选好了"));
        QTRY_VERIFY(done);
        QCOMPARE(answer, QStringLiteral("选好了"));
    }

    // Down to the nearest route of the same name, or all of them.
    void removeUntilKeepsOnlyTheNewRoute() {
        PhoneHost host;
        auto a = Routes::inst().toNamed(QStringLiteral("MallBillListPage"), ordered_json{{"typeId", 2}});
        auto b = Routes::inst().to(new Marker(QStringLiteral("页")));
        QTRY_COMPARE(host.names().size(), 3);
        // The top route is "Marker" but the new one will be "/Marker", so they do not match. With
        // no "/Marker" below, all three routes go, the first screen included.
        auto c = Routes::inst().removeUntil(new Marker(QStringLiteral("首页")));
        QTRY_COMPARE(host.names(), QStringList{QStringLiteral("/Marker")});
        QCOMPARE(host.nav->count(), 1);
        QCOMPARE(qobject_cast<QLabel *>(host.nav->currentWidget())->text(), QStringLiteral("首页"));
        // Another of that name stops at the one below: that one stays.
        auto d = Routes::inst().to(new QLabel(QStringLiteral("上")));
        QTRY_COMPARE(host.names().size(), 2);
        // The stack is "/Marker" and "QLabel" now. The label goes, the search stops at "/Marker",
        // and the new page is laid over it, which gives two of that name.
        auto e = Routes::inst().removeUntil(new Marker(QStringLiteral("又一页")));
        QTRY_COMPARE(host.names(), (QStringList{QStringLiteral("/Marker"), QStringLiteral("/Marker")}));
    }

    void replaceSwapsTheTopRoute() {
        PhoneHost host;
        auto a = Routes::inst().to(new QLabel(QStringLiteral("甲")));
        QTRY_COMPARE(host.names().size(), 2);
        // The depth stays at two: only the top label gives way, and the first screen is untouched.
        auto b = Routes::inst().replace(new Marker(QStringLiteral("乙")));
        QTRY_COMPARE(host.names(), (QStringList{QStringLiteral("/QLabel"), QStringLiteral("Marker")}));
    }

    // A staff member without the settings right is refused by name and by class.
    void rightsAreCheckedOverHttp() {
        // Declared before the host, so the server outlives the window and its pages.
        TestSandbox sb;
        QCoro::waitFor(SpUtil::getInstance());
        const auto pair = sb.server().tokens().issue(demo::staff);
        SpUtil::putString(QStringLiteral("accessToken"), pair.accessToken);
        SpUtil::putString(QStringLiteral("refreshToken"), pair.refreshToken);
        Firm::data = FirmData::fromJson(ordered_json{{"code", demo::staff.toStdString()}, {"firm_id", 10001},
                                                     {"shop_id", 1}, {"shop_name", "总店"}, {"trade_id", 1},
                                                     {"admin", false}, {"login", true}});
        // Fetches the firm's configuration, module rights included, as the signed-in staff member,
        // so the tokens and Firm::data have to be in place first.
        QVERIFY(QCoro::waitFor(Firm::initConfigData()));
        // Makes sure that the account really lacks the right; otherwise the refusals below would
        // prove nothing.
        QVERIFY(!Firm::findModule(QStringLiteral("SysConfigPage")).power);
        PhoneHost host;
        ToastRecorder toasts;
        auto named = Routes::inst().toNamed(QStringLiteral("SysConfigPage"));
        QTRY_COMPARE(toasts.texts(), QStringList{QStringLiteral("你没有权限进入此模块！")});
        // Here the page object exists before the right is checked, and it still must not become a
        // route.
        auto byClass = Routes::inst().to(new SysConfigPage());
        QTRY_COMPARE(toasts.texts().size(), 2);
        // The size is already 1 when nothing has opened yet, so this gives a wrongly allowed page
        // time to appear before the check.
        QTest::qWait(20);
        QTRY_COMPARE(host.names().size(), 1);
        // A page the staff may enter opens.
        auto sale = Routes::inst().toNamed(QStringLiteral("GoodsBillPage"), ordered_json{{"typeId", 4}});
        QTRY_COMPARE(host.names().last(), QStringLiteral("/GoodsBillPage"));
        // init() clears the list only for this class, so the staff member's rights are dropped
        // here before other test classes run.
        Firm::moduleList.clear();
    }
};

// The class is declared in a .cpp file, so its moc output has to be included below, after the full
// definition.
KELVO_TEST_CLASS(TestPageRoutes);
#include "tst_page_routes.moc"
