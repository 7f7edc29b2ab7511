/*
 * Signs a user in against the sandbox server, expires the access token and refuses its refresh,
 * then sends two calls together and checks that the app falls back to a single login form with one
 * message. The tokens, the route and the refusal are set up before either call goes out. A main
 * page and a floating window are open at that moment, and their tasks must finish as well as the
 * calls.
 */
#include "app/my_app.h"
#include "forms/login/login_form.h"
#include "network/dio_utils.h"
#include "support/test_registry.h"
#include "support/test_sandbox.h"
#include "util/sp_util.h"
#include "widgets/dialog/modal_route.h"
#include "widgets/routes/form_routes.h"
#include "widgets/text/super_rich_text.h"

#include <QLabel>
#include <QStackedWidget>
#include <QTest>

// A failed token refresh returns to the login form once and says why.
class TestSessionEnd : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void failedRefreshReturnsToLogin() {
        TestSandbox sb;
        QCoro::waitFor(SpUtil::getInstance());
        const auto pair = sb.server().tokens().issue(QStringLiteral("13800000000"));
        SpUtil::putString(QStringLiteral("accessToken"), pair.accessToken);
        SpUtil::putString(QStringLiteral("refreshToken"), pair.refreshToken);
        sb.server().route(QStringLiteral("GET"), QStringLiteral("test/who"),
                          [](const SandboxRequest &) { return SandboxReply::ok(nlohmann::ordered_json::object()); });
        // Expiring only the access token leaves the refresh token in the store, so the call has a
        // refresh to try, and the next line makes that one fail.
        sb.server().tokens().expire(pair.accessToken);
        sb.server().refuseRefresh(true);

        MyApp app;
        app.resize(1000, 800);
        app.show();
        QVERIFY(QTest::qWaitForWindowExposed(&app, kelvo::test::kPatienceMs));
        QStackedWidget *nav = Routes::navigator();
        QVERIFY(nav);
        // Signed in: the main window stands where the login form was, a floating window over it.
        QPointer<QWidget> main = new QLabel(QStringLiteral("主界面"));
        auto mainTask = Routes::inst().removeUntil(main);
        QCOMPARE(nav->count(), 1);
        QCOMPARE(nav->currentWidget(), main.data());
        auto floating = Routes::inst().to(new QLabel(QStringLiteral("客户资料")));

        int successes = 0;
        auto a = DioUtils::instance().requestNetwork<>({.url = "test/who", .onSuccess = [&](auto, int) { ++successes; }});
        // The second call starts before the first is awaited, so both meet the same expired token
        // and a doubled message or login form would show up in the counts below.
        auto b = DioUtils::instance().requestNetwork<>({.url = "test/who", .onSuccess = [&](auto, int) { ++successes; }});
        QTRY_VERIFY(a.isReady() && b.isReady());
        QCOMPARE(successes, 0);

        QTRY_VERIFY(qobject_cast<LoginForm *>(nav->currentWidget()));
        QCOMPARE(nav->count(), 1);
        // The QPointer turns null only once the widget is really deleted, which may take further
        // turns of the event loop, hence the retry.
        QTRY_VERIFY(main.isNull());
        QTRY_VERIFY(mainTask.isReady());
        QTRY_VERIFY(floating.isReady());
        // One message over the login form.
        QCOMPARE(ModalRoute::stack().size(), 1);
        QStringList texts;
        for (auto *t : ModalRoute::top()->findChildren<SuperRichText *>())
            texts.append(t->text());
        QVERIFY2(texts.contains(QStringLiteral("为保证你的数据安全，请重新登录系统")), qPrintable(texts.join('|')));
        ModalRoute::top()->close();
        sb.server().refuseRefresh(false);
    }
};

KELVO_TEST_CLASS(TestSessionEnd);
#include "tst_session_end.moc"
