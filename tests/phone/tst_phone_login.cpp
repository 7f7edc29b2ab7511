/*
 * Plays the phone's sign-in screens the way a user would, against a sandbox server, and judges the
 * result by the pages shown, the texts on them and the requests the server received. A test that
 * needs a remembered account, password or flag stores it before it builds its PhoneApp, because
 * the login page takes these up when it starts. The tests then wait for started() to reach 1, type
 * an account and wait for the main button's text, which tells what the lookup found. From there
 * the path leads to the home screen directly or through the code, password and trade pages.
 */
#include "pages/login/input_password_page.h"
#include "pages/login/select_trade_page.h"
#include "pages/login/sms_code_page.h"
#include "network/dio_utils.h"
#include "phone/phone_fixture.h"
#include "support/test_registry.h"
#include "util/firm.h"
#include "support/toast_recorder.h"
#include "util/credential_store.h"
#include "widgets/editor/text_editor.h"
#include "forms/login/register_form.h"
#include "support/ui_recorder.h"

#include <QApplication>
#include <QLineEdit>
#include <QTest>

using namespace phonetest;
using nlohmann::ordered_json;

namespace {
// Replaces the whole saved list, one object per account with just its code. The order counts: the
// first code is the one the login page puts in its field, and the chooser lists the rows in the
// same order.
void remember(const QStringList &codes) {
    QList<ordered_json> list;
    for (const QString &c : codes)
        list.append(ordered_json{{"code", c.toStdString()}});
    SpUtil::putObjectList(QStringLiteral("accountList"), list);
}

// Each editor is emptied first so that it ends up holding exactly the given text, whatever the
// page had put there.
void typePasswordTwice(InputPasswordPage *page, const QString &first, const QString &second) {
    clearEditor(page->passwordEditor());
    typeInto(page->passwordEditor(), first);
    clearEditor(page->repeatEditor());
    typeInto(page->repeatEditor(), second);
}
} // namespace

// Each test keeps its PhoneApp as a local variable, so the app is gone when the test function
// returns, even after a failed check, and the sandbox in `sb` outlives it until cleanup().
class TestPhoneLogin : public QObject {
    Q_OBJECT

    std::unique_ptr<TestSandbox> sb;

private Q_SLOTS:
    // Runs before each test and each data row. Settings, stored passwords and the registration
    // flag live outside the test object, so what one test leaves there would otherwise decide how
    // the next one starts.
    void init() {
        sb = std::make_unique<TestSandbox>();
        forgetDevice();
        for (const QString &a : {demo::admin, demo::noPassword, demo::adminEmail})
            CredentialStore::remove(a);
        ENV::newRegistration = false;
    }
    void cleanup() { sb.reset(); }

    // The recorder is made before the app, so that the exit codes of the whole run land in its
    // list.
    void firstStartRefusedQuits() {
        ExitRecorder exits;
        PhoneApp app({.showGuide = true});
        QVERIFY(app.login());
        QVERIFY(drive::shows(app.login(), QString::fromUtf8(LoginPage::kStarting)));
        QVERIFY(waitForDialogWith(QString::fromUtf8(LoginPage::kNoticeTitle)));
        press(buttonNamed(ModalRoute::top(), QStringLiteral("不同意")));
        QVERIFY(waitForDialogWith(QString::fromUtf8(LoginPage::kQuitQuestion)));
        // Not confirming brings the notice back; confirming ends the program with 0.
        answerConfirm(false);
        QVERIFY(waitForDialogWith(QString::fromUtf8(LoginPage::kNoticeTitle)));
        // Turning down the quit question must not count as leaving: no exit code may exist at this
        // point.
        QVERIFY(exits.codes.isEmpty());
        press(buttonNamed(ModalRoute::top(), QStringLiteral("不同意")));
        QVERIFY(waitForDialogWith(QString::fromUtf8(LoginPage::kQuitQuestion)));
        answerConfirm(true);
        QTRY_COMPARE(exits.codes, QList<int>{0});
    }

    // Agreeing is remembered, and the first start never signs in by itself.
    void firstStartAgreedShowsTheForm() {
        // The same three pieces of state as in rememberedAccountSignsInUntouched, where they lead
        // straight to the home screen. Only the guide differs here, so a missing sign-in can be
        // put down to the first start.
        remember({demo::admin});
        CredentialStore::putPassword(demo::admin, demo::adminPassword);
        SpUtil::putBool(QStringLiteral("rememberState"), true);
        PhoneApp app({.showGuide = true});
        QVERIFY(waitForDialogWith(QString::fromUtf8(LoginPage::kNoticeTitle)));
        // While the notice waits for an answer the page has not begun its start; agreeing raises
        // the count to 1.
        QCOMPARE(app.login()->started(), 0);
        press(buttonNamed(ModalRoute::top(), QStringLiteral("同意并继续")));
        QTRY_COMPARE(app.login()->started(), 1);
        // The default passed is true, so a key that was never written fails the check as well.
        QCOMPARE(SpUtil::getBool(QStringLiteral("keyGuide"), true), false);
        // An absent request cannot be waited for: the next check would pass at once, so an
        // automatic sign-in gets some time to show up first.
        QTest::qWait(300);
        QTRY_VERIFY(requestsTo(*sb, "sys/login/app").isEmpty());
        QVERIFY(app.login());
        QCOMPARE(app.login()->accountEditor()->text(), demo::admin);
    }

    void rememberedAccountSignsInUntouched() {
        remember({demo::admin});
        CredentialStore::putPassword(demo::admin, demo::adminPassword);
        SpUtil::putBool(QStringLiteral("rememberState"), true);
        PhoneApp app;
        QTRY_VERIFY_WITH_TIMEOUT(app.home(), kelvo::test::kPatienceMs);
        // Nothing was typed or pressed, and the stored password led to exactly one sign-in
        // request, not a repeated one.
        QCOMPARE(requestsTo(*sb, "sys/login/app").size(), 1);
        QTRY_VERIFY(drive::shows(app.home()->homePage(), QStringLiteral("欢迎回来，")));
    }

    void passwordSignIn() {
        PhoneApp app;
        HomeNavigator *home = app.signIn();
        QVERIFY(home);
        QVERIFY(drive::shows(home->homePage(), Firm::data.firmName));
        QCOMPARE(savedAccounts(), QStringList{demo::admin});
    }

    // A registered account with a password and an empty field: the password row, focused a moment later.
    void emptyPasswordAsksForIt() {
        PhoneApp app;
        LoginPage *p = app.login();
        QTRY_COMPARE(p->started(), 1);
        typeInto(p->accountEditor(), demo::admin);
        // The button's text follows the lookup of the typed account: "登录" for one with a password,
        // "获取验证码登录" for one without, "注册新用户" for an unknown one. Pressing before it has changed
        // would test the wrong path.
        QTRY_COMPARE(p->buttonText(), QStringLiteral("登录"));
        QVERIFY(p->passwordRow()->isVisible());
        press(p->mainButton());
        QTRY_VERIFY_WITH_TIMEOUT(p->passwordEditor()->field()->hasFocus(), kelvo::test::kPatienceMs);
        QVERIFY(requestsTo(*sb, "sys/login/app").isEmpty());
    }

    void registrationGoesThroughCodeAndTrade() {
        PhoneApp app;
        LoginPage *p = app.login();
        QTRY_COMPARE(p->started(), 1);
        typeInto(p->accountEditor(), demo::unregistered);
        QTRY_COMPARE(p->buttonText(), QStringLiteral("注册新用户"));
        QVERIFY(!p->passwordRow()->isVisible());
        press(p->mainButton());
        auto *code = waitForPage<SmsCodePage>(app);
        QVERIFY(code);
        QCOMPARE(requestsTo(*sb, "sys/login/sms_code").size(), 1);
        QVERIFY(code->noticeText().contains(QStringLiteral("注册新用户")));
        // value(0) gives null while the list of boxes is still empty, so the wait can begin before
        // they exist. The focus matters because typeFocused() names no target.
        QTRY_VERIFY(code->boxes().value(0) && code->boxes()[0]->field()->hasFocus());
        typeFocused(demo::code);
        auto *trade = waitForPage<SelectTradePage>(app);
        QVERIFY(trade);
        QCOMPARE(trade->account(), demo::unregistered);
        // The user has entered no password on this path, yet the page carries one of six
        // characters and reports it as not chosen.
        QCOMPARE(trade->password().size(), 6);
        QVERIFY(!trade->passwordChosen());
        // The trades may appear after the page does. None is pressed here: the firm's name is
        // enough to enter.
        QTRY_VERIFY(!trade->tradeGrid()->tradeButtons().isEmpty());
        typeInto(trade->firmNameEditor(), QStringLiteral("锦华百货"));
        press(trade->enterButton());
        QTRY_VERIFY_WITH_TIMEOUT(app.home(), kelvo::test::kPatienceMs);
        QTRY_VERIFY(drive::shows(app.home()->homePage(), QStringLiteral("您好，")));
    }

    // No password yet: the code, then a new password, which is set before the sign-in with the code.
    void codeSignInSetsThePassword() {
        PhoneApp app;
        LoginPage *p = app.login();
        QTRY_COMPARE(p->started(), 1);
        typeInto(p->accountEditor(), demo::noPassword);
        QTRY_COMPARE(p->buttonText(), QStringLiteral("获取验证码登录"));
        press(p->mainButton());
        auto *code = waitForPage<SmsCodePage>(app);
        QVERIFY(code);
        QTRY_VERIFY(code->boxes().value(0) && code->boxes()[0]->field()->hasFocus());
        typeFocused(demo::code);
        auto *password = waitForPage<InputPasswordPage>(app);
        QVERIFY(password);
        QTRY_VERIFY(drive::shows(password, QStringLiteral("验证码正确，请设置你的登录密码")));
        typePasswordTwice(password, QStringLiteral("new2026"), QStringLiteral("new2026"));
        press(password->nextButton());
        QTRY_VERIFY_WITH_TIMEOUT(app.home(), kelvo::test::kPatienceMs);
        // The server's log filtered to two paths, in order of arrival. Comparing the whole list
        // checks the order and also that each request was made once.
        QStringList order;
        for (const auto &r : sb->server().requests())
            if (r.path == QLatin1String("sys/login/reset_password") || r.path == QLatin1String("sys/login/app"))
                order.append(r.path);
        QCOMPARE(order, (QStringList{"sys/login/reset_password", "sys/login/app"}));
        const auto logins = requestsTo(*sb, "sys/login/app");
        // The new password signs in; the spent code is not sent again.
        QVERIFY(!logins.first().jsonBody().value("password", std::string()).empty());
        QVERIFY(!logins.first().jsonBody().contains("sms_code"));
    }

    // "忘记密码" by e-mail: the code page speaks of the mailbox, then the new password signs in.
    void forgottenPasswordByEmail() {
        PhoneApp app;
        LoginPage *p = app.login();
        QTRY_COMPARE(p->started(), 1);
        typeInto(p->accountEditor(), demo::adminEmail);
        QTRY_COMPARE(p->buttonText(), QStringLiteral("登录"));
        press(p->forgetButton());
        auto *code = waitForPage<SmsCodePage>(app);
        QVERIFY(code);
        QTRY_VERIFY(drive::shows(code, QStringLiteral("邮箱验证")));
        QVERIFY(code->noticeText().contains(QStringLiteral("重设密码")));
        QVERIFY(code->noticeText().contains(QStringLiteral("通过邮件发送到您账号邮箱")));
        // For an e-mail account the code is requested from the mail endpoint, while registration
        // by phone uses sms_code.
        QCOMPARE(requestsTo(*sb, "sys/login/email_code").size(), 1);
        QTRY_VERIFY(code->boxes().value(0) && code->boxes()[0]->field()->hasFocus());
        typeFocused(demo::code);
        auto *password = waitForPage<InputPasswordPage>(app);
        QVERIFY(password);
        typePasswordTwice(password, QStringLiteral("mail2026"), QStringLiteral("mail2026"));
        press(password->nextButton());
        QTRY_VERIFY_WITH_TIMEOUT(app.home(), kelvo::test::kPatienceMs);
        QCOMPARE(requestsTo(*sb, "sys/login/reset_password").size(), 1);
    }

    // The `dialog` column picks where the message is expected: an empty field gives a toast, a
    // malformed account such as "12345" a dialog.
    void badAccountIsToldWithoutRequests_data() {
        QTest::addColumn<QString>("account");
        QTest::addColumn<bool>("dialog");
        QTest::addColumn<QString>("message");
        QTest::newRow("empty, nothing remembered") << "" << false << "请输入正确的手机号或邮箱地址进行注册";
        QTest::newRow("not an account") << "12345" << true << "请输入正确的手机号或者邮箱地址";
    }
    void badAccountIsToldWithoutRequests() {
        QFETCH(QString, account);
        QFETCH(bool, dialog);
        QFETCH(QString, message);
        PhoneApp app;
        ToastRecorder toasts;
        LoginPage *p = app.login();
        QTRY_COMPARE(p->started(), 1);
        if (!account.isEmpty())
            typeInto(p->accountEditor(), account);
        // Counted right before the press, so that requests made by the app's start do not enter
        // the comparison.
        const qsizetype before = sb->server().requests().size();
        press(p->mainButton());
        if (dialog)
            QVERIFY(waitForDialogWith(message));
        else
            QTRY_VERIFY(toasts.texts().contains(message));
        QCOMPARE(sb->server().requests().size(), before);
    }

    void chooserListsRememberedAccountsNewestFirst() {
        remember({demo::noPassword, demo::admin});
        PhoneApp app;
        LoginPage *p = app.login();
        QTRY_COMPARE(p->started(), 1);
        // Compared without waiting: the first remembered account is already in the field once
        // started() is 1.
        QCOMPARE(p->accountEditor()->text(), demo::noPassword);
        QVERIFY(p->chooserButton()->isVisible());
        press(p->chooserButton());
        ModalRoute *sheet = waitForDialogWith(QStringLiteral("请选择一个登录账号..."));
        QVERIFY(sheet);
        QTest::qWait(400); // the sheet has slid in
        QStringList rows;
        for (auto *l : sheet->findChildren<QLabel *>(QStringLiteral("accountRow")))
            rows.append(l->text());
        QVERIFY2(rows == (QStringList{demo::noPassword, demo::admin}), qPrintable(textsUnder(sheet).join('|')));
        // Row 1 is the second account, admin. Choosing it fills the field and brings a new lookup:
        // the button ends at "登录", where the first account, having no password, would give
        // "获取验证码登录".
        drive::click(sheet->findChildren<QLabel *>(QStringLiteral("accountRow")).at(1));
        QTRY_COMPARE(p->accountEditor()->text(), demo::admin);
        QTRY_COMPARE(p->buttonText(), QStringLiteral("登录"));
    }

    void oneRememberedAccountHasNoChooser() {
        remember({demo::admin});
        PhoneApp app;
        QTRY_COMPARE(app.login()->started(), 1);
        QVERIFY(!app.login()->chooserButton()->isVisible());
    }

    // A slow reply for a text the field no longer holds does not set the button.
    void staleLookupIsIgnored() {
        PhoneApp app;
        LoginPage *p = app.login();
        QTRY_COMPARE(p->started(), 1);
        // Set before any typing, so that the delay falls on the lookup of the unregistered
        // account.
        sb->server().delayNext("GET", "sys/login/search_code", 600, 1);
        typeInto(p->accountEditor(), demo::unregistered);
        // The first lookup must have reached the server before the text changes; otherwise the
        // delay could hit the lookup for admin, and no late reply would be left to ignore.
        QTRY_COMPARE(requestsTo(*sb, "sys/login/search_code").size(), 1);
        clearEditor(p->accountEditor());
        typeInto(p->accountEditor(), demo::admin);
        QTRY_COMPARE(p->buttonText(), QStringLiteral("登录"));
        QTRY_COMPARE(DioUtils::pendingCalls(), 0); // the slow reply ("注册新用户") comes in
        QTest::qWait(0);
        QCOMPARE(p->buttonText(), QStringLiteral("登录"));
        QVERIFY(p->passwordRow()->isVisible());
    }

    void unregisteredWhileCodeBlockedAsksToWait() {
        PhoneApp app;
        ToastRecorder toasts;
        LoginPage *p = app.login();
        QTRY_COMPARE(p->started(), 1);
        // Asks for a code directly, past the page, so that the account is already blocked when the
        // button is pressed.
        QVERIFY(QCoro::waitFor(LoginModel::sendVerifyCode(demo::unregistered, QStringLiteral("register"))));
        typeInto(p->accountEditor(), demo::unregistered);
        QTRY_COMPARE(p->buttonText(), QStringLiteral("注册新用户"));
        press(p->mainButton());
        QTRY_VERIFY(toasts.texts().contains(QStringLiteral("请稍后再获取验证码")));
        // The one request is the direct call above; the press added none and opened no code page.
        QCOMPARE(requestsTo(*sb, "sys/login/sms_code").size(), 1);
        QVERIFY(!app.page<SmsCodePage>());
    }
};

KELVO_TEST_CLASS(TestPhoneLogin);
#include "tst_phone_login.moc"
