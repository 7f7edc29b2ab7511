/*
 * Plays a user at the login card with mouse presses and key strokes, then checks what the card
 * shows, which requests reached the sandbox and what was stored on the device. Each run of open()
 * forgets the device, stores the accounts passed to it and builds a new card, so saved accounts
 * must go in as its argument. The sandbox in sb is shared from initTestCase() on, and tests that
 * count requests from zero or depend on server state put a fresh one there before open(). Replies
 * arrive asynchronously, so states that depend on them are awaited, not read once.
 */
#include "form_helpers.h"
#include "forms/home/select_trade_form.h"
#include "forms/login/login_form.h"
#include "forms/login/login_sms_form.h"
#include "forms/login/reset_pass_form.h"
#include "login_fixture.h"
#include "support/test_registry.h"
#include "support/toast_recorder.h"
#include "util/credential_store.h"
#include "util/firm.h"

#include <QTest>
#include <memory>

// The desktop login card driven by mouse and keys against the sandbox.
class TestLoginForm : public QObject {
    Q_OBJECT

    std::unique_ptr<TestSandbox> sb;
    // Owns the card as its child widget. Resetting it deletes the card too, so form must not be
    // used again until open() has assigned a new one.
    std::unique_ptr<QWidget> host;
    LoginForm *form = nullptr;

    // The order matters: device cleared, accounts stored, dialog window set, card built, since the
    // card reads the saved accounts while it starts up. A failed QVERIFY in here leaves just this
    // helper; the calling test runs on, already marked as failed.
    void open(const QStringList &saved = {}) {
        forgetDevice();
        QList<nlohmann::ordered_json> list;
        for (const auto &c : saved)
            list.append(nlohmann::ordered_json{{"code", c.toStdString()}});
        // With no accounts the key is not written at all, so the card meets a missing list, not an
        // empty one.
        if (!saved.isEmpty())
            SpUtil::putObjectList("accountList", list);
        host = std::make_unique<QWidget>();
        host->resize(1100, 760);
        DialogHost::setWindow(host.get());
        form = new LoginForm(host.get());
        form->resize(host->size());
        host->show();
        // Focus and paint checks need a window that is really on screen, hence the wait for
        // exposure before any test goes on.
        QVERIFY(QTest::qWaitForWindowExposed(host.get(), kelvo::test::kPatienceMs));
    }
    QString label() const { return login_parts::buttonText(form->mainButton()); }
    // "忘记密码" on the card of a saved account with a password, against a fresh sandbox.
    ResetPassForm *openResetForm() {
        // Must come before open(). A reset changes the account's password on the server and counts
        // code requests, so it gets a server of its own.
        sb = std::make_unique<TestSandbox>();
        open({demo::admin});
        // The button is pressed once the look-up has put the card into password mode. The result
        // of the wait is not tested here; callers verify the returned form instead.
        QTest::qWaitFor([&] { return label() == "登录"; }, kelvo::test::kPatienceMs);
        press(form->forgetButton());
        return waitForForm<ResetPassForm>();
    }
    // Takes the common base type, so it serves both the code sign-in form and the reset form. Both
    // fields are emptied first because typeInto() adds to the text that is there.
    static void retype(CodePasswordForm *f, const QString &password, const QString &repeat) {
        clearEditor(f->passwordEditor());
        clearEditor(f->repeatEditor());
        typeInto(f->passwordEditor(), password);
        typeInto(f->repeatEditor(), repeat);
    }
    // Replaces the account text. Tests that want to extend the present text call typeInto() on the
    // editor directly.
    void type(const QString &account) {
        clearEditor(form->accountEditor());
        typeInto(form->accountEditor(), account);
    }

private Q_SLOTS:
    void initTestCase() {
        QCoro::waitFor(ENV::initEnvironment());
        WidgetUiPresenter::install();
        sb = std::make_unique<TestSandbox>();
    }
    // Runs after each test function and each data row, failed ones included. Dialogs are closed
    // while their window still exists, and the window pointer is cleared once the host is gone.
    void cleanup() {
        for (auto *r : ModalRoute::stack())
            r->close();
        host.reset();
        DialogHost::setWindow(nullptr);
    }

    void startsEmptyWithoutSavedAccounts() {
        open();
        QCOMPARE(form->accountEditor()->text(), QString());
        QCOMPARE(label(), QString("注册 / 登录"));
        QVERIFY(!form->chooserButton()->isVisible());
        QVERIFY(!form->passwordRow()->isVisible());
        QVERIFY(form->demoButton()->isVisible());
    }

    // The device is reported after the login window's first frame, not before
    // it: at the first paint nothing of the report has run yet.
    void deviceReportFollowsTheFirstFrame() {
        // Resets the size left by earlier tests, so that a value found later can come only from
        // this card's report.
        ENV::screenSize = QSizeF();
        // The sandbox is shared and has already seen reports from other cards, so the test looks
        // for one more than this count.
        const qsizetype before = requestsTo(*sb, "sys/login/device").size();
        struct FirstPaint : QObject {
            bool painted = false;
            QSizeF sizeAtPaint{-1, -1};
            // Keeps the screen size as it was at the first paint of a widget. Returning false lets
            // the event go on to its receiver, so the window paints normally.
            bool eventFilter(QObject *o, QEvent *e) override {
                if (e->type() == QEvent::Paint && !painted && qobject_cast<QWidget *>(o)) {
                    painted = true;
                    sizeAtPaint = ENV::screenSize;
                }
                return false;
            }
        } paint;
        // Installed before open(), because the first paint can already happen while open() waits
        // for the window to be exposed.
        qApp->installEventFilter(&paint);
        open();
        QTRY_VERIFY(paint.painted);
        qApp->removeEventFilter(&paint);
        // QSizeF() is the invalid size -1 by -1, which is also the starting value of sizeAtPaint.
        // The comparison therefore means something only after the wait above has proved that a
        // paint was seen.
        QCOMPARE(paint.sizeAtPaint, QSizeF());
        QTRY_COMPARE(requestsTo(*sb, "sys/login/device").size(), before + 1);
        QCOMPARE(ENV::screenSize, QSizeF(host->size()));
    }

    void oneSavedAccountFillsTheFieldWithoutChooser() {
        open({demo::admin});
        QCOMPARE(form->accountEditor()->text(), demo::admin);
        // The account text is there as soon as open() returns, but the label needs the look-up's
        // answer and is awaited.
        QTRY_COMPARE(label(), QString("登录"));
        QVERIFY(form->passwordRow()->isVisible());
        QVERIFY(!form->chooserButton()->isVisible());
    }

    void modeFollowsTheAccount_data() {
        QTest::addColumn<QString>("account");
        QTest::addColumn<QString>("label");
        QTest::addColumn<bool>("passwordRow");
        QTest::newRow("unregistered") << demo::unregistered << "注册新用户" << false;
        QTest::newRow("password") << demo::admin << "登录" << true;
        QTest::newRow("e-mail password") << demo::adminEmail << "登录" << true;
        QTest::newRow("no password") << demo::noPassword << "获取验证码登录" << false;
    }
    void modeFollowsTheAccount() {
        QFETCH(QString, account);
        QFETCH(QString, label);
        QFETCH(bool, passwordRow);
        open();
        type(account);
        // The column variable hides the member function of the same name, hence this->. Once the
        // label has settled the password row is read without waiting, as both change with the
        // mode.
        QTRY_COMPARE(this->label(), label);
        QCOMPARE(form->passwordRow()->isVisible(), passwordRow);
    }

    void invalidAccountKeepsPasswordRowAndIsRefused() {
        open();
        type(demo::admin);
        QTRY_VERIFY(form->passwordRow()->isVisible());
        // Adds to the account instead of replacing it, which makes a text that is no valid
        // account. The label falls back at once, without a look-up, while the password row stays
        // so the layout does not jump on each key.
        typeInto(form->accountEditor(), "x");
        QCOMPARE(label(), QString("注册 / 登录"));
        QVERIFY(form->passwordRow()->isVisible());
        press(form->mainButton());
        QVERIFY(waitForDialogWith("请输入正确的手机号或邮箱地址！"));
    }

    // The same press on an empty field gives two texts: an invitation to register when nothing is
    // saved, a request for an account when something is.
    void emptyAccountToast_data() {
        QTest::addColumn<QStringList>("saved");
        QTest::addColumn<QString>("toast");
        QTest::newRow("none saved") << QStringList{} << "请输入你手机号或邮箱地址进行注册";
        QTest::newRow("saved") << QStringList{demo::admin} << "请输入登录账号";
    }
    void emptyAccountToast() {
        QFETCH(QStringList, saved);
        QFETCH(QString, toast);
        open(saved);
        ToastRecorder toasts;
        clearEditor(form->accountEditor());
        press(form->mainButton());
        QTRY_VERIFY(toasts.texts().contains(toast));
    }

    void emptyPasswordIsRefused() {
        open({demo::admin});
        QTRY_COMPARE(label(), QString("登录"));
        press(form->mainButton());
        QVERIFY(waitForDialogWith("密码不能为空！"));
        // Looks at all the shared sandbox has received so far. It holds because the tests above
        // send no sign-in; one that does belongs further down or needs its own sandbox.
        QVERIFY(requestsTo(*sb, "sys/login/app").isEmpty());
    }

    void keyboardMovesFromAccountToPassword_data() {
        QTest::addColumn<int>("key");
        QTest::addColumn<int>("lookupDelay"); // ms the service holds its answer back
        QTest::newRow("Tab, quick answer") << int(Qt::Key_Tab) << 0;
        QTest::newRow("Tab, slow answer") << int(Qt::Key_Tab) << 800;
        QTest::newRow("Enter, quick answer") << int(Qt::Key_Return) << 0;
        QTest::newRow("Enter, slow answer") << int(Qt::Key_Return) << 800;
    }
    // On a first run, keys only, each to the focused widget: the account, Tab or
    // Enter, the password, Enter. The password lands in its field and the only
    // sign-in sent carries it; no notice comes between.
    void keyboardMovesFromAccountToPassword() {
        QFETCH(int, key);
        QFETCH(int, lookupDelay);
        sb = std::make_unique<TestSandbox>();
        open();
        // Set before typing, since it applies to the next look-up. With 800 ms the key below
        // arrives while the card does not yet know whether the account has a password.
        if (lookupDelay)
            sb->server().delayNext("GET", "sys/login/search_code", lookupDelay);
        typeInto(form->accountEditor(), demo::admin);
        // The quick rows wait for the mode first. The slow rows skip this on purpose, or the key
        // would no longer come before the answer.
        if (!lookupDelay)
            QTRY_COMPARE(form->mode(), int(LoginForm::passwordLogin));
        // Sent to whichever widget has the focus, not to a named field, so wrong focus handling
        // makes the test fail.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key(key));
        // The limit is wider than the usual five seconds of the QTRY macros, as the slow rows have
        // the held answer to sit through.
        QTRY_VERIFY_WITH_TIMEOUT(form->passwordEditor()->field()->hasFocus(), 20000);
        QCOMPARE(form->mode(), int(LoginForm::passwordLogin));
        QVERIFY(!dialogWith("密码不能为空！"));
        // Enter in the account field must move on to the password, not start a sign-in with an
        // empty one.
        QVERIFY(requestsTo(*sb, "sys/login/app").isEmpty());
        QTest::keyClicks(QApplication::focusWidget(), "wrong123");
        // An unchanged account together with the full password shows that no key landed in the
        // wrong field.
        QCOMPARE(form->accountEditor()->text(), demo::admin);
        QCOMPARE(form->passwordEditor()->text(), QString("wrong123"));
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        QVERIFY(waitForDialogWith("账号或密码错误"));
        QCOMPARE(requestsTo(*sb, "sys/login/app").size(), 1);
        // Enter closes the notice.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        QTRY_VERIFY(!dialogWith("账号或密码错误"));
    }

    // Typing an account never has the keyboard pulled away by the answer for it.
    void typingStaysInTheAccount() {
        open();
        typeInto(form->accountEditor(), demo::admin);
        QTRY_COMPARE(form->mode(), int(LoginForm::passwordLogin));
        // Checked after the mode has changed, the moment at which an answer could have moved the
        // focus. Without Tab or Enter it has to stay.
        QVERIFY(form->accountEditor()->field()->hasFocus());
        // A saved account's card starts with the password in focus.
        host.reset();
        open({demo::admin});
        QTRY_COMPARE(form->mode(), int(LoginForm::passwordLogin));
        QTRY_VERIFY(form->passwordEditor()->field()->hasFocus());
    }

    void wrongPasswordShowsServerMessage() {
        open({demo::admin});
        QTRY_COMPARE(label(), QString("登录"));
        typeInto(form->passwordEditor(), "wrong123");
        QTest::keyClick(form->passwordEditor()->field(), Qt::Key_Return);
        ModalRoute *tips = waitForDialogWith("账号或密码错误");
        QVERIFY(tips);
        QVERIFY(textsUnder(tips).contains("提示"));
        // The notice has to be answered before the card is free again, so the wait for busy()
        // comes after it.
        answerTop();
        QTRY_VERIFY(!form->busy());
        // the card keeps its texts and can be pressed again
        QCOMPARE(form->accountEditor()->text(), demo::admin);
        QCOMPARE(form->passwordEditor()->text(), QString("wrong123"));
        // A refused sign-in neither drops the saved account nor adds it a second time.
        QVERIFY(savedAccounts() == QStringList{demo::admin});
    }

    void chooserListsSavedAccountsNewestFirst() {
        const QStringList saved{demo::staff, demo::adminEmail, demo::admin};
        open(saved);
        QCOMPARE(form->accountEditor()->text(), demo::staff);
        QVERIFY(form->chooserButton()->isVisible());
        press(form->chooserButton());
        ModalRoute *sheet = waitForDialogWith("请选择一个登录账号...");
        QVERIFY(sheet);
        QStringList rows;
        // Rows are told from the sheet's other buttons by object name. findChildren() follows the
        // order of the child widgets, which stands for the order of the list here.
        for (auto *b : sheet->findChildren<ExIconButton *>())
            if (b->objectName() == "accountRow")
                rows.append(login_parts::buttonText(b));
        QCOMPARE(rows, saved);
        press(buttonNamed(sheet, demo::admin));
        QTRY_COMPARE(form->accountEditor()->text(), demo::admin);
        QTRY_COMPARE(label(), QString("登录"));
    }

    // Look-ups answer out of order; a late reply for an older text is dropped.
    void lateLookupForOlderTextIsIgnored() {
        open();
        // Holds back one answer by 400 ms. The look-up for the first account takes that delay, so
        // the second account's answer overtakes it.
        sb->server().delayNext("GET", "sys/login/search_code", 400);
        type(demo::admin); // its look-up is held back
        type(demo::noPassword);
        QTRY_COMPARE(label(), QString("获取验证码登录"));
        QTRY_COMPARE(DioUtils::pendingCalls(), 0); // the held reply for the admin arrives
        // Lets queued events run once more, so that a late reply applied by mistake would show
        // before the label is read again.
        QTest::qWait(0);
        QCOMPARE(label(), QString("获取验证码登录"));
        QCOMPARE(form->mode(), int(LoginForm::codeLogin));
    }

    void codeSignInSetsPassword() {
        // The test ends by giving this account a password on the server. Later tests that need it
        // without one make their own sandbox as well.
        sb = std::make_unique<TestSandbox>();
        open();
        type(demo::noPassword);
        QTRY_COMPARE(label(), QString("获取验证码登录"));
        press(form->mainButton());
        auto *sms = waitForForm<LoginSmsForm>();
        QVERIFY(sms);
        QCOMPARE(requestsTo(*sb, "sys/login/sms_code").size(), 1);
        QVERIFY(textsUnder(sms).contains("已向您的账号" + demo::noPassword + "发送了验证短信，请输入里面的4位验证码..."));

        // before the code: no password fields, and the press is refused
        QVERIFY(!sms->passwordEditor()->isVisible());
        press(sms->enterButton());
        QVERIFY(waitForDialogWith("请输入正确的短信验证码"));
        answerTop();

        // the code field has the focus; three characters send nothing; a wrong fourth is told and emptied
        typeInto(sms->codeEditor(), "999");
        // An empty request list would satisfy the next check at once, so the pause gives a request
        // sent too early time to show up.
        QTest::qWait(50);
        QTRY_VERIFY(requestsTo(*sb, "sys/login/verify_sms_code").isEmpty());
        // Added to the three characters already there, this makes "9999". The fourth character
        // alone sends the check; no button is pressed.
        typeInto(sms->codeEditor(), "9");
        QTRY_COMPARE(requestsTo(*sb, "sys/login/verify_sms_code").size(), 1);
        QVERIFY(waitForDialogWith("验证码不正确，请查看手机短信"));
        answerTop();
        QTRY_COMPARE(sms->codeEditor()->text(), QString());

        typeInto(sms->codeEditor(), demo::code);
        QTRY_VERIFY(sms->verified());
        QVERIFY(sms->passwordEditor()->isVisible());

        ToastRecorder toasts;
        // In turn: nothing typed, two different texts that would each pass the password rule,
        // letters without digits, digits without letters. The last two share one message.
        const QList<QPair<QString, QString>> bad{{"", ""}, {"abc123", "abc124"}, {"abcdef", "abcdef"}, {"123456", "123456"}};
        const QStringList said{"密码不能为空！", "两次密码输入不一致！，请重新输入",
                               "为了你的数据安全\n密码必须包含字母、数字，至少6个字符",
                               "为了你的数据安全\n密码必须包含字母、数字，至少6个字符"};
        for (int i = 0; i < bad.size(); ++i) {
            retype(sms, bad[i].first, bad[i].second);
            // Cleared right before the press, so the exact comparison below also catches a second
            // toast.
            toasts.shown.clear();
            press(sms->enterButton());
            QTRY_COMPARE(toasts.texts(), QStringList{said[i]});
            QCOMPARE(toasts.shown[0].position, ToastPosition::center());
        }
        QVERIFY(requestsTo(*sb, "sys/login/reset_password").isEmpty());
        retype(sms, "store888", "store888");
        press(sms->enterButton());
        // One press sets the password and then signs in by itself, and the sign-in saves the
        // account.
        QTRY_COMPARE(requestsTo(*sb, "sys/login/app").size(), 1);
        QTRY_COMPARE(savedAccounts(), QStringList{demo::noPassword});
        // the account now has a password
        const auto found = QCoro::waitFor(LoginModel::searchCode(demo::noPassword));
        QVERIFY(found && *found->setPassword);
    }

    // A code sent a moment ago for this account opens the form without a new send.
    void secondPressWithinBlockSendsNothing() {
        sb = std::make_unique<TestSandbox>();
        open();
        type(demo::noPassword);
        QTRY_COMPARE(label(), QString("获取验证码登录"));
        press(form->mainButton());
        QVERIFY(waitForForm<LoginSmsForm>());
        // Leaves the code form without entering a code. The card must be free again before the
        // second press, or that press would not count as a new one.
        ModalRoute::top()->dismiss();
        QTRY_VERIFY(!form->busy());
        press(form->mainButton());
        QVERIFY(waitForForm<LoginSmsForm>());
        QCOMPARE(requestsTo(*sb, "sys/login/sms_code").size(), 1);
    }

    // A code sent to one account never opens the code form of another.
    void codeSentForAnotherAccountDoesNotCount() {
        sb = std::make_unique<TestSandbox>();
        open();
        QVERIFY(QCoro::waitFor(LoginModel::sendVerifyCode(demo::admin, "reset_password")));
        type(demo::noPassword);
        QTRY_COMPARE(label(), QString("获取验证码登录"));
        // Makes a new send visible: had the other account's code been counted, no request would go
        // out, this refusal would not be toasted and the code form would open.
        sb->server().answerNext("GET", "sys/login/sms_code", SandboxReply::refusal("短信通道繁忙"));
        ToastRecorder toasts;
        press(form->mainButton());
        QTRY_VERIFY(toasts.texts().contains("短信通道繁忙"));
        QTRY_VERIFY(!form->busy());
        // Expects no form, so it waits a short 100 ms instead of the default time.
        QVERIFY(!waitForForm<LoginSmsForm>(100));
    }

    void registrationCountsDown() {
        sb = std::make_unique<TestSandbox>();
        open();
        type(demo::unregistered);
        QTRY_COMPARE(label(), QString("注册新用户"));
        press(form->mainButton());
        // The countdown starts with the sent code, and the demo entry stays hidden while it runs.
        QTRY_COMPARE(label(), QString("等待59秒"));
        QVERIFY(!form->demoButton()->isVisible());
        QCOMPARE(requestsTo(*sb, "sys/login/sms_code").last().queryValue("type"), QString("register"));
    }

    void resetPasswordFillsTheField() {
        auto *reset = openResetForm();
        QVERIFY(reset);
        QCOMPARE(requestsTo(*sb, "sys/login/sms_code").last().queryValue("type"), QString("reset_password"));
        ToastRecorder toasts;
        press(reset->confirmButton());
        // No code has been typed yet either, so the empty password is reported before the missing
        // code.
        QTRY_COMPARE(toasts.texts(), QStringList{"新密码不能为空！"});

        typeInto(reset->codeEditor(), demo::code);
        QTRY_VERIFY(reset->verified());
        // "ab" and "cd" differ and are also too short, yet the message is about the difference:
        // equality is checked before the password rule.
        const QList<QPair<QString, QString>> bad{{"ab", "cd"}, {"abcdef", "abcdef"}};
        const QStringList said{"两次输入密码不一致", "为了你的数据安全\n密码中必须包含字母、数字，至少6个字符"};
        for (int i = 0; i < bad.size(); ++i) {
            retype(reset, bad[i].first, bad[i].second);
            toasts.shown.clear();
            press(reset->confirmButton());
            QTRY_COMPARE(toasts.texts(), QStringList{said[i]});
        }
        retype(reset, "fresh2025", "fresh2025");
        toasts.shown.clear();
        press(reset->confirmButton());
        QTRY_COMPARE(form->passwordEditor()->text(), QString("fresh2025"));
        QVERIFY(toasts.texts().contains("密码修改成功！"));
        // A successful reset also updates the stored password, so the card and the store agree on
        // the new one.
        QCOMPARE(CredentialStore::password(demo::admin).value_or(""), QString("fresh2025"));
        QVERIFY(!waitForForm<ResetPassForm>(50));
    }

    void expiredCodeKeepsResetFormOpen() {
        auto *reset = openResetForm();
        QVERIFY(reset);
        sb->server().answerNext("GET", "sys/login/verify_sms_code", SandboxReply::refusal("验证码已过期", -1));
        typeInto(reset->codeEditor(), demo::code);
        QVERIFY(waitForDialogWith("验证码已过期，请重新获取验证码"));
        answerTop();
        // The field is emptied so that a new code can be typed straight away, and the form stays
        // open but unverified.
        QTRY_COMPARE(reset->codeEditor()->text(), QString());
        QVERIFY(waitForForm<ResetPassForm>(50));
        QVERIFY(!reset->verified());
    }

    void tradeListLoadsOncePerRun() {
        open();
        // The list is kept for the whole process. Emptying it and the request log makes the first
        // form load it and lets the count below start from zero.
        Firm::tradeList.clear();
        sb->server().clearRequests();
        press(form->demoButton());
        auto *first = waitForForm<SelectTradeForm>();
        QVERIFY(first);
        QTRY_VERIFY(!first->tradeButtons().isEmpty());
        QCOMPARE(first->selectedIndex(), 0);
        QCOMPARE(first->tradeButtons().first()->objectName(), QString("tradeSelected"));
        QCOMPARE(first->featureLabel()->text(), QString());
        // the demo goes to the default zone
        QCOMPARE(DioUtils::instance().getDio().options().baseUrl, LoginModel::baseUrlFor("globle_zone/"));
        press(first->closeButton());
        // A time of 0 asks whether the form is there now; the macro does the repeated asking.
        QTRY_VERIFY(!waitForForm<SelectTradeForm>(0));
        press(form->demoButton());
        auto *second = waitForForm<SelectTradeForm>();
        QVERIFY(second);
        QVERIFY(!second->tradeButtons().isEmpty()); // at once, from the run's list
        QCOMPARE(requestsTo(*sb, "sys/login/trade").size(), 1);
        // a tap shows the trade's features
        const int last = second->tradeButtons().size() - 1;
        // Buttons and Firm::tradeList share one order, so the same index picks the button and the
        // trade whose feature line is expected.
        press(second->tradeButtons()[last]);
        QTRY_COMPARE(second->selectedIndex(), last);
        QCOMPARE(second->featureLabel()->text(), SelectTradeForm::featureLine(*Firm::tradeList[last].id));
    }

    void tradeFeatures_data() {
        QTest::addColumn<int>("trade");
        QTest::addColumn<QString>("line");
        QTest::newRow("0") << 0 << "含有序列号、批次保质期、多规格的行业特性管理";
        QTest::newRow("8") << 8 << "含有颜色尺码、批次保质期、多规格的行业特性管理";
        QTest::newRow("10") << 10 << "含有多规格、车型车系的行业特性管理";
        QTest::newRow("11") << 11 << "";
        QTest::newRow("-1") << -1 << "";
    }
    // featureLine() is static and works from the number alone, so no card is opened. Numbers
    // without features, such as 11 or -1, give an empty line.
    void tradeFeatures() {
        QFETCH(int, trade);
        QFETCH(QString, line);
        QCOMPARE(SelectTradeForm::featureLine(trade), line);
    }
};

KELVO_TEST_CLASS(TestLoginForm);
#include "tst_login_form.moc"
