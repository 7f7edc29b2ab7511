/*
 * Drives the code-entry and password pages of the phone app with typed keys and presses, and
 * checks what they show and what they hand back to whoever opened them. A test that opens a page
 * first builds a PhoneApp over the sandbox made in init, then starts a small coroutine that awaits
 * the route and copies its result into locals. While that coroutine is suspended the test body
 * acts on the page, and it learns of the closing from the `closed` flag. The sandbox's record of
 * requests shows how often a code was checked.
 */
#include "pages/login/input_password_page.h"
#include "pages/login/sms_code_page.h"
#include "phone/phone_fixture.h"
#include "support/test_registry.h"
#include "support/toast_recorder.h"
#include "widgets/editor/text_editor.h"

#include <QApplication>
#include <QLineEdit>
#include <QTest>

using namespace phonetest;

namespace {
// The index of the box that has the focus, or -1.
int focusedBox(SmsCodePage *page) {
    const auto boxes = page->boxes();
    for (int i = 0; i < boxes.size(); ++i)
        if (boxes[i]->field()->hasFocus())
            return i;
    return -1;
}

} // namespace

class TestPhoneCodePages : public QObject {
    Q_OBJECT

    std::unique_ptr<TestSandbox> sb;

private Q_SLOTS:
    // Runs before each data row as well, so the request counts start from nothing and no row sees
    // the state of another.
    void init() {
        sb = std::make_unique<TestSandbox>();
        forgetDevice();
    }
    // A test's PhoneApp is a local and is already destroyed here, so the app does not outlive the
    // sandbox.
    void cleanup() { sb.reset(); }

    void purposeByType_data() {
        QTest::addColumn<QString>("type");
        QTest::addColumn<QString>("purpose");
        QTest::newRow("login") << "login" << "登录系统";
        QTest::newRow("register") << "register" << "注册新用户";
        QTest::newRow("reset") << "reset_password" << "重设密码";
        QTest::newRow("restore") << "restore" << "还原数据库";
        // A type without a purpose: the notice then goes straight from 你正在 to the blank line.
        QTest::newRow("other") << "unbind" << "";
    }
    void purposeByType() {
        QFETCH(QString, type);
        QFETCH(QString, purpose);
        SmsCodePage page(demo::admin, type, true);
        QCOMPARE(SmsCodePage::purposeOf(type), purpose);
        QVERIFY(page.noticeText().startsWith(QStringLiteral("你正在") + purpose + QStringLiteral("\n\n验收码已通过短信")));
    }

    // Box to box as digits come, back a box when one is emptied, one check after the fourth.
    void focusFollowsTypingAndChecksOnce() {
        PhoneApp app;
        // The number needs a code on its way before the page checks one; without it the check ends
        // as expired, as in the second half of wrongStaysExpiredCloses.
        QVERIFY(QCoro::waitFor(LoginModel::sendVerifyCode(demo::admin, QStringLiteral("login"))));
        std::optional<QString> result;
        bool closed = false;
        // The lambda is a named local because the coroutine reaches its captures through the
        // lambda object; a temporary would be gone when the page closes and the result is written.
        auto openingBody = [&]() -> QCoro::Task<> {
            auto opening = Routes::inst().to(new SmsCodePage(demo::admin, QStringLiteral("login"), true));
            const std::any r = co_await opening;
            result = anyAs<QString>(r);
            closed = true;
        };
        auto opening = openingBody();
        auto *page = waitForPage<SmsCodePage>(app);
        QVERIFY(page);
        // Keys go to whatever has the focus, so typing waits until the first box has it.
        QTRY_COMPARE(focusedBox(page), 0);
        typeFocused("1");
        QCOMPARE(focusedBox(page), 1);
        typeFocused("2");
        typeFocused("3");
        QCOMPARE(focusedBox(page), 3);
        // Emptying box 3 goes back to box 2.
        page->boxes()[3]->field()->clearFocus();
        page->boxes()[2]->field()->setFocus();
        QTRY_COMPARE(focusedBox(page), 2);
        // Box 2 holds the 3. Emptying it leaves 1 and 2 in place and moves the focus to box 1.
        QTest::keyClick(page->boxes()[2]->field(), Qt::Key_Backspace);
        QCOMPARE(focusedBox(page), 1);
        QVERIFY(requestsTo(*sb, "sys/login/verify_sms_code").isEmpty());
        // The focus is on box 1 now, so box 2 is clicked before the 3 is typed again.
        drive::click(page->boxes()[2]->field());
        QTRY_COMPARE(focusedBox(page), 2);
        typeFocused("3");
        QCOMPARE(focusedBox(page), 3);
        // The fourth digit starts the check by itself; no button is pressed.
        typeFocused("4");
        QTRY_VERIFY(closed);
        QCOMPARE(result, demo::code);
        QCOMPARE(requestsTo(*sb, "sys/login/verify_sms_code").size(), 1);
    }

    // −2 keeps the page with what was typed; −1 (no code on its way) closes it without a code.
    void wrongStaysExpiredCloses() {
        PhoneApp app;
        QVERIFY(QCoro::waitFor(LoginModel::sendVerifyCode(demo::admin, QStringLiteral("login"))));
        bool closed = false;
        auto wrongBody = [&]() -> QCoro::Task<> {
            auto opening = Routes::inst().to(new SmsCodePage(demo::admin, QStringLiteral("login"), true));
            co_await opening;
            closed = true;
        };
        auto wrong = wrongBody();
        auto *page = waitForPage<SmsCodePage>(app);
        QVERIFY(page);
        QTRY_COMPARE(focusedBox(page), 0);
        // One digit lands in each box, and the last of them sends the check.
        typeFocused("9999");
        QVERIFY(waitForDialogWith(QStringLiteral("验证码不正确，请查看手机短信")));
        answerTop();
        QVERIFY(!closed);
        QVERIFY(app.page<SmsCodePage>());
        QCOMPARE(page->boxes()[3]->text(), QStringLiteral("9"));
        // Ends the first route, so that its coroutine finishes and the next waitForPage can find
        // only the second page.
        Routes::inst().back();
        QTRY_VERIFY(closed);

        // Starts with a value, so the nullopt expected at the end must have been written by the
        // coroutine.
        std::optional<QString> result = QStringLiteral("unset");
        bool expiredClosed = false;
        auto expiredBody = [&]() -> QCoro::Task<> {
            // No code was sent to this number, so even demo::code counts as expired.
            auto opening = Routes::inst().to(new SmsCodePage(demo::noPassword, QStringLiteral("login"), true));
            const std::any r = co_await opening;
            result = anyAs<QString>(r);
            expiredClosed = true;
        };
        auto expired = expiredBody();
        page = waitForPage<SmsCodePage>(app);
        QVERIFY(page);
        QTRY_COMPARE(focusedBox(page), 0);
        typeFocused(demo::code);
        QVERIFY(waitForDialogWith(QStringLiteral("验证码已过期，请重新获取")));
        answerTop();
        QTRY_VERIFY(expiredClosed);
        QCOMPARE(result, std::nullopt);
    }

    // The checks in their order; the rule's message ends where its sentence ends.
    void passwordRefusals_data() {
        QTest::addColumn<QString>("password");
        QTest::addColumn<QString>("repeat");
        QTest::addColumn<QString>("toast"); // empty: the page closes with the password
        QTest::newRow("both empty") << "" << "" << InputPasswordPage::kEmpty;
        // Emptiness is tested before equality: these two differ as well, yet the toast is kEmpty.
        QTest::newRow("empty, repeat typed") << "" << "abc123" << InputPasswordPage::kEmpty;
        QTest::newRow("differ") << "abc123" << "abc124" << InputPasswordPage::kMismatch;
        // Seven characters, but no digit; the next row has both letters and digits and fails on
        // its length of four.
        QTest::newRow("letters only") << "abcdefg" << "abcdefg" << InputPasswordPage::kRule;
        QTest::newRow("too short") << "ab12" << "ab12" << InputPasswordPage::kRule;
        QTest::newRow("good") << "abc123" << "abc123" << "";
        // 10 + 10 + 3 = 23 characters. The result is compared with the whole text, so nothing may
        // be cut off at 20.
        QTest::newRow("longer than 20") << "abcdefghij1234567890xyz" << "abcdefghij1234567890xyz" << "";
    }
    void passwordRefusals() {
        QFETCH(QString, password);
        QFETCH(QString, repeat);
        QFETCH(QString, toast);
        PhoneApp app;
        ToastRecorder toasts;
        std::optional<QString> result;
        bool closed = false;
        auto openingBody = [&]() -> QCoro::Task<> {
            auto opening = Routes::inst().to(new InputPasswordPage(QStringLiteral("请输入您的新密码")));
            const std::any r = co_await opening;
            result = anyAs<QString>(r);
            closed = true;
        };
        auto opening = openingBody();
        auto *page = waitForPage<InputPasswordPage>(app);
        QVERIFY(page);
        if (!password.isEmpty())
            typeInto(page->passwordEditor(), password);
        if (!repeat.isEmpty())
            typeInto(page->repeatEditor(), repeat);
        // The characters stay readable.
        QCOMPARE(page->passwordEditor()->field()->echoMode(), QLineEdit::Normal);
        press(page->nextButton());
        if (toast.isEmpty()) {
            QTRY_VERIFY(closed);
            QCOMPARE(result, password);
            return;
        }
        // This page talks to no server; a stray note from the app's start-up is left aside.
        auto refusals = [&toasts] {
            QStringList t = toasts.texts();
            // Drops only texts with this beginning; any other unexpected toast still makes the
            // comparison below fail.
            t.removeIf([](const QString &s) { return s.startsWith(QStringLiteral("网络异常")); });
            return t;
        };
        QTRY_VERIFY(!refusals().isEmpty());
        QVERIFY2(refusals() == QStringList{toast}, qPrintable(toasts.texts().join('|')));
        QCOMPARE(toasts.shown.last().position, ToastPosition::center());
        QVERIFY(!toast.endsWith(QStringLiteral("'}")));
        QVERIFY(!closed);
        // Leaving without an accepted password ends the route with no value.
        Routes::inst().back();
        QTRY_VERIFY(closed);
        QCOMPARE(result, std::nullopt);
    }
};

KELVO_TEST_CLASS(TestPhoneCodePages);
#include "tst_phone_code_pages.moc"
