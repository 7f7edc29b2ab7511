/*
 * Drives the registration of a new account from the screens down to the requests, with a
 * TestSandbox answering and recording what the client sends. The helpers lead from the login card
 * to the registration dialog or into a demo firm, and hand back null when a screen does not come.
 * Two classes work the widgets: one the dialog, the other the pages reached from the demo. A third
 * calls the login model without an application, and the last saves pictures in both looks. Firm,
 * ENV and Routes hold process-wide state, so the sandbox is made anew for each run, and it must
 * exist before the application starts.
 */
#include "app/my_app.h"
#include "form_helpers.h"
#include "forms/home/main_form.h"
#include "forms/home/select_trade_form.h"
#include "forms/login/login_form.h"
#include "forms/login/register_form.h"
#include "login_fixture.h"
#include "pages/login/register_page.h"
#include "pages/login/select_trade_page.h"
#include "sandbox_accounts.h"
#include "support/test_registry.h"
#include "support/ui_recorder.h"
#include "support/toast_recorder.h"
#include "support/ui_recorder.h"
#include "util/firm.h"
#include "util/pub_function.h"
#include "widgets/routes/form_tab_host.h"
#include "widgets/routes/routes.h"

#include <QDir>
#include <QStackedWidget>
#include <QTest>
#include <memory>

namespace {

// Looked up afresh on each call, since signing in and out replaces the current screen. Without a
// navigator it gives null, which the casts below pass on as null.
QWidget *shownScreen() { return Routes::navigator() ? Routes::navigator()->currentWidget() : nullptr; }
LoginForm *shownLogin() { return qobject_cast<LoginForm *>(shownScreen()); }
// Not a plain getter: a main window found here is built on the spot. A wait that polls shownMain()
// therefore also makes the window ready for textsUnder() and findChild().
MainForm *shownMain() {
    auto *m = qobject_cast<MainForm *>(shownScreen());
    if (m)
        m->ensureBuilt();
    return m;
}

// Expects a sandbox to be in place already. Null means that the window was not exposed in time.
// The wait for the login card is not part of the result, so a card that fails to come shows up
// later, as a null shownLogin().
std::unique_ptr<MyApp> startRegisterApp() {
    forgetDevice();
    auto app = std::make_unique<MyApp>();
    app->resize(1280, 800);
    app->show();
    if (!QTest::qWaitForWindowExposed(app.get(), kelvo::test::kPatienceMs))
        return nullptr;
    (void)QTest::qWaitFor([&] { return !(!shownLogin()); }, kelvo::test::kPatienceMs);
    return app;
}

// Types an account on the login card and waits for its mode.
bool typeCardAccount(const QString &account, int mode) {
    // False when the login card is not showing or when the mode does not come in time. The result
    // of the wait is dropped and the mode read once more, so the answer is the state at the end.
    LoginForm *login = shownLogin();
    if (!login)
        return false;
    // typeInto() adds to what the field holds, so an account left from an earlier sign-in would
    // run together with the new one.
    clearEditor(login->accountEditor());
    typeInto(login->accountEditor(), account);
    (void)QTest::qWaitFor([&] { return !(login->mode() != mode); }, kelvo::test::kPatienceMs);
    return login->mode() == mode;
}

// The registration dialog opened by "注册新用户" for an unregistered account.
RegisterForm *openRegisterForm(const QString &account) {
    // The main button opens the registration only in the registerNew mode, so the mode is awaited
    // before the press.
    if (!typeCardAccount(account, LoginForm::registerNew))
        return nullptr;
    // The same press has the code sent: registersAndSignsIn finds the request and the countdown on
    // this button as soon as the dialog is there.
    press(shownLogin()->mainButton());
    return waitForForm<RegisterForm>();
}

// The registration dialog with the code taken, the firm 锦华百货 and a password typed.
RegisterForm *filledRegisterForm() {
    // Leaves the trade alone, because the first one is selected from the start. What remains for
    // the caller is the press on the enter button or the Return key.
    RegisterForm *form = openRegisterForm(demo::unregistered);
    if (!form)
        return nullptr;
    typeInto(form->codeEditor(), demo::code);
    (void)QTest::qWaitFor([&] { return !(!form->verified()); }, kelvo::test::kPatienceMs);
    // The firm name and the password are hidden until the code is verified, so the wait has to
    // come before the typing.
    typeInto(form->firmNameEditor(), "锦华百货");
    typeInto(form->passwordEditor(), "shop2025");
    return form->verified() ? form : nullptr;
}

// The demo firm of the first trade, entered from the login card.
MainForm *enterDemo() {
    // Needs the login card on screen, as the pointer is used unchecked. The enter button is
    // pressed once the trades have arrived; before that there is no trade to enter with.
    press(shownLogin()->demoButton());
    auto *trade = waitForForm<SelectTradeForm>();
    if (!trade)
        return nullptr;
    (void)QTest::qWaitFor([&] { return !(trade->tradeButtons().isEmpty()); }, kelvo::test::kPatienceMs);
    press(trade->enterButton());
    (void)QTest::qWaitFor([&] { return !(!shownMain()); }, kelvo::test::kPatienceMs);
    return shownMain();
}

// T needs an ensureBuilt() and must be a type that waitForForm() can find. Null when the page does
// not appear, so callers check the pointer before going on.
template <class T>
T *openBuiltPage() {
    T *page = waitForForm<T>();
    if (page) {
        page->ensureBuilt();
        QTest::qWait(20); // a frame built while shown shows its parts a moment later
    }
    return page;
}

// Asks for visibility relative to root, so a hidden window above root does not matter, while a
// hidden parent between the two does. A null widget counts as not shown.
bool shownUnder(QWidget *w, QWidget *root) { return w && w->isVisibleTo(root); }

// The registration body the sandbox received, with its secrets opened.
nlohmann::ordered_json sentRegistration(TestSandbox &sb) {
    // Takes the latest registration when there are several. With none sent the result is a null
    // JSON value, on which value() throws, so call it after the registration has gone through.
    const auto sent = requestsTo(sb, "sys/register/firm");
    if (sent.isEmpty())
        return {};
    auto body = sent.last().jsonBody();
    const auto o = TestSandbox::options();
    // Both keys must be in the body as strings, or get() throws. A value that cannot be decrypted
    // becomes an empty string, which then fails the comparison in the test.
    for (const char *key : {"code", "password"})
        body[key] = sandboxDecrypt(QString::fromStdString(body[key].get<std::string>()), o.aesKey, o.aesIv)
                        .value_or(QString())
                        .toStdString();
    return body;
}

// A record without a name gives an empty string, so the result has as many entries as the list. A
// null list gives an empty result. The order is kept, and the tests compare it.
QStringList recordNames(const nlohmann::ordered_json &list) {
    QStringList out;
    for (const auto &r : list)
        out.append(QString::fromStdString(r.value("name", std::string())));
    return out;
}

// A GET of the signed-in client, its reply's data.
nlohmann::ordered_json fetchData(const QString &url, QueryParams query = {}) {
    // Stays null when the reply is not an object or has no data. Null counts as empty(), just like
    // an empty array, but value() needs an object.
    nlohmann::ordered_json data;
    RequestArgs<> args{.url = url, .getParam = std::move(query), .onSuccess = [&data](std::optional<nlohmann::ordered_json> reply, int) {
                           if (reply && reply->is_object())
                               data = reply->value("data", nlohmann::ordered_json());
                       }};
    // waitFor() runs the event loop until the request is finished. That is why the callback may
    // hold a reference to the local variable.
    QCoro::waitFor(DioUtils::instance().requestNetwork(std::move(args)));
    return data;
}

// A sandbox and an application of their own for each test function.
struct FreshRun {
    // Declared before the application, so that on destruction the application goes first and still
    // has its sandbox.
    std::unique_ptr<TestSandbox> sb;
    std::unique_ptr<MyApp> app;
    // The sandbox comes first, since the application starts up against it. Assigning to sb also
    // drops the sandbox of the test before, which end() leaves standing.
    bool begin() {
        sb = std::make_unique<TestSandbox>();
        app = startRegisterApp();
        return app != nullptr;
    }
    // Takes down the application alone. The short wait gives the event loop one pass, so work
    // posted during the teardown runs while the sandbox is still there.
    void end() {
        app.reset();
        QTest::qWait(0);
    }
};

} // namespace

// "注册新用户" on the login card: the registration dialog, over HTTP into the new firm.
class TestRegisterForm : public QObject {
    Q_OBJECT

    FreshRun run;
    // A second name for the pointer inside run, so run has to be declared above it. It refers to
    // the pointer and not to the sandbox, and so stays good when begin() puts in a new one.
    std::unique_ptr<TestSandbox> &sb = run.sb;

private Q_SLOTS:
    // Runs once for the class and before init(), so the environment is set up before the first
    // sandbox exists.
    void initTestCase() { QCoro::waitFor(ENV::initEnvironment()); }
    void init() { QVERIFY(run.begin()); }
    void cleanup() { run.end(); }

    // Both rows take the same path. The kind of account decides the endpoint, the start of the
    // countdown (59 or 119 seconds) and the words for a wrong code.
    void registersAndSignsIn_data() {
        QTest::addColumn<QString>("account");
        QTest::addColumn<QString>("wait");
        QTest::addColumn<QString>("wrongCode");
        QTest::newRow("mobile number") << demo::unregistered << "等待59秒" << "验证码不正确，请查看手机短信";
        QTest::newRow("e-mail address") << "newshop@kelvo-demo.cn" << "等待119秒" << "验证码不正确，请查看邮箱验证码";
    }
    void registersAndSignsIn() {
        QFETCH(QString, account);
        QFETCH(QString, wait);
        QFETCH(QString, wrongCode);
        // Decided by the client's own matcher. It picks the endpoint to look at and the word for
        // the kind of account in the dialog's text.
        const bool phone = LoginModel::matchedTel(account);
        RegisterForm *form = openRegisterForm(account);
        QVERIFY(form);
        // Read at once and without a retry: the number counts down, so a later look would find a
        // smaller one.
        QCOMPARE(login_parts::buttonText(shownLogin()->mainButton()), wait);
        QCOMPARE(requestsTo(*sb, phone ? "sys/login/sms_code" : "sys/login/email_code").last().queryValue("type"),
                 QString("register"));
        QCOMPARE(form->width(), RegisterForm::kWidth);
        ModalRoute *dialog = ModalRoute::of(form);
        QVERIFY(!dialog->args().barrierDismissible);
        const QString sentText = QString("已向您的%1 ┋%2┋ 发送了验证码，收到后请输入里面的4位验证码...")
                                     .arg(phone ? "手机号" : "邮箱", account);
        QVERIFY(form->findChild<SuperRichText *>("codeSentText")->text() == sentText);

        // before the code only the code field shows, and the press is refused
        QVERIFY(!shownUnder(form->firmNameEditor(), form));
        QVERIFY(!shownUnder(form->passwordEditor(), form));
        QTRY_VERIFY(form->codeEditor()->hasFieldFocus());
        press(form->enterButton());
        QVERIFY(waitForDialogWith("请输入正确的验证码"));
        answerTop();
        // The focus must be back in the field before the next typing, as closing the message box
        // returns it a moment later.
        QTRY_VERIFY(form->codeEditor()->hasFieldFocus());

        // a wrong code is told and emptied; the right one opens the rest
        QTest::qWait(20); // the field's select-all on focus lands first
        typeInto(form->codeEditor(), "999");
        // The check for an empty list passes at once when nothing was sent. The pause gives a
        // request that was wrongly sent for three characters the time to turn up.
        QTest::qWait(50);
        QTRY_VERIFY(requestsTo(*sb, "sys/login/verify_sms_code").isEmpty());
        typeInto(form->codeEditor(), "9");
        QVERIFY(waitForDialogWith(wrongCode));
        answerTop();
        QTRY_COMPARE(form->codeEditor()->text(), QString());
        QVERIFY(!form->verified());
        // Needs no clearing, since the field was just seen empty. The same fourth character that
        // got the wrong code refused now opens the fields.
        typeInto(form->codeEditor(), demo::code);
        QTRY_VERIFY(form->verified());
        QVERIFY(shownUnder(form->firmNameEditor(), form));
        QVERIFY(shownUnder(form->passwordEditor(), form));
        QTRY_VERIFY(!form->tradeGrid()->tradeButtons().isEmpty());
        // The grid has one button for each entry of Firm::tradeList, in the same order. The index
        // of a button can therefore be used to find its trade further down.
        QCOMPARE(form->tradeGrid()->tradeButtons().size(), Firm::tradeList.size());
        QCOMPARE(form->tradeGrid()->selectedIndex(), 0);
        QCOMPARE(form->tradeGrid()->tradeButtons().first()->objectName(), QString("tradeSelected"));
        // The first trade is selected from the start, yet its features stay hidden until a trade
        // is tapped.
        QVERIFY(!shownUnder(form->featureLabel(), form));
        QVERIFY(textsUnder(form).contains("所属行业："));

        ToastRecorder toasts;
        // The empty password has a message of its own. The others break the strength rule in one
        // way each: "abcdef" has no digit, "123456" has no letter, and "abc12" has both but is one
        // short of six characters.
        const QStringList weak{"", "abcdef", "123456", "abc12"};
        for (const QString &password : weak) {
            clearEditor(form->passwordEditor());
            typeInto(form->passwordEditor(), password);
            // Cleared after the typing and right before the press, so the comparison sees nothing
            // but what the press brought up.
            toasts.shown.clear();
            press(form->enterButton());
            QTRY_COMPARE(toasts.texts(),
                         QStringList{password.isEmpty() ? "密码不能为空！" : QString::fromUtf8(RegisterForm::kWeakPassword)});
            QCOMPARE(toasts.shown[0].position, ToastPosition::center());
            QTRY_VERIFY(form->passwordEditor()->hasFieldFocus());
        }
        QVERIFY(requestsTo(*sb, "sys/register/firm").isEmpty());

        // a tap chooses a trade and shows its features
        const int last = int(form->tradeGrid()->tradeButtons().size()) - 1;
        press(form->tradeGrid()->tradeButtons()[last]);
        QTRY_COMPARE(form->tradeGrid()->selectedIndex(), last);
        // The request carries the id of the trade and not its place in the grid, so the id is
        // looked up by the index.
        const qint64 trade = Firm::tradeList[last].id.value_or(-1);
        QCOMPARE(form->featureLabel()->text(), SelectTradeForm::featureLine(trade));

        // no firm name: the firm is registered under the account
        clearEditor(form->passwordEditor());
        // The field was cleared first because "abc12" was still in it. Typed behind that, the
        // password would be strong enough to be accepted, but the body checked below would hold
        // the two run together.
        typeInto(form->passwordEditor(), "shop2025");
        press(form->enterButton());
        // The main window stands for the whole chain having finished: the registration, the
        // sign-in with its result and the change of screen. The request body is read after that.
        QTRY_VERIFY_WITH_TIMEOUT(shownMain(), kelvo::test::kPatienceMs);
        const auto body = sentRegistration(*sb);
        QCOMPARE(QString::fromStdString(body.value("code", std::string())), account);
        QCOMPARE(QString::fromStdString(body.value("password", std::string())), QString("shop2025"));
        QCOMPARE(QString::fromStdString(body.value("name", std::string())), account);
        QCOMPARE(qint64(body.value("trade_id", -1)), trade);
        // The default is the opposite of what is expected, so a missing flag fails the test too.
        QCOMPARE(body.value("set_pass", false), true);
        QCOMPARE(QString::fromStdString(body.value("device", std::string())), QString("DESKTOP"));
        QVERIFY(ENV::newRegistration);
        // With a patience of 0 the helper looks once and does not wait, which makes it fit to show
        // that a form is gone.
        QVERIFY(!waitForForm<RegisterForm>(0));

        // the new firm's own main window
        QCOMPARE(Firm::data.firmName, account);
        QCOMPARE(qint64(*Firm::data.tradeId), trade);
        QVERIFY(!Firm::data.demo);
        QTRY_VERIFY(textsUnder(shownMain()).contains("店铺：总店"));
        QVERIFY(textsUnder(shownMain()).contains("操作员：管理员"));
        // The button stands in a demo firm's window, where the page tests start from it. A real
        // firm's window must not have it.
        QVERIFY(!shownMain()->findChild<QWidget *>("registerButton"));
        // Checked ahead of the loop, which would pass without a single comparison if the list were
        // empty.
        QVERIFY(!Firm::moduleList.isEmpty());
        for (const auto &[id, m] : Firm::moduleList)
            QVERIFY2(m.power, qPrintable(QString::number(id)));
        // Exactly one entry can be expected because forgetDevice() ran before the application
        // started.
        QCOMPARE(savedAccounts(), QStringList{account});
        // The defaults are loaded after the window shows, hence the retry. The supplier and the
        // warehouse are then read without one, so they have to be there by the time the customer
        // is.
        QTRY_COMPARE(Firm::defaultCustomer.value_or(TpData()).name.value_or(QString()), QString("零客"));
        QCOMPARE(Firm::defaultSupplier.value_or(TpData()).name.value_or(QString()), QString("默认供应商"));
        QCOMPARE(Firm::defaultWarehouse.value_or(WhseData()).name.value_or(QString()), QString("默认仓库"));
        // Type 1 lists the customers and type 0 the suppliers. The lists are compared whole, so an
        // extra record or another order fails as well.
        QCOMPARE(recordNames(fetchData("base/tp/list", QueryParams{{QString("type_list"), QString("1")}})), (QStringList{"零客", "批发客户"}));
        QCOMPARE(recordNames(fetchData("base/tp/list", QueryParams{{QString("type_list"), QString("0")}})), QStringList{"默认供应商"});
        QCOMPARE(recordNames(fetchData("base/warehouse/list")), QStringList{"默认仓库"});

        // later the account signs in by password
        press(shownMain()->findChild<ExIconButton *>("logoutButton"));
        QTRY_VERIFY(shownLogin());
        // The same account led to registerNew at the start of the test. That it now asks for a
        // password shows that the registration is known to the sandbox.
        QVERIFY(typeCardAccount(account, LoginForm::passwordLogin));
        typeInto(shownLogin()->passwordEditor(), "shop2025");
        QTest::keyClick(shownLogin()->passwordEditor()->field(), Qt::Key_Return);
        QTRY_VERIFY_WITH_TIMEOUT(shownMain(), kelvo::test::kPatienceMs);
        QCOMPARE(Firm::data.firmName, account);
    }

    // The counterpart of the blank name above: a typed name goes out in place of the account.
    // Return in the password field does the work of the enter button.
    void typedNameIsTheFirmName() {
        RegisterForm *form = filledRegisterForm();
        QVERIFY(form);
        QTest::keyClick(form->passwordEditor()->field(), Qt::Key_Return);
        QTRY_VERIFY_WITH_TIMEOUT(shownMain(), kelvo::test::kPatienceMs);
        QCOMPARE(QString::fromStdString(sentRegistration(*sb).value("name", std::string())), QString("锦华百货"));
        QTRY_VERIFY(textsUnder(shownMain()).contains("锦华百货"));
    }

    void expiredCodeClosesTheDialog() {
        RegisterForm *form = openRegisterForm(demo::unregistered);
        QVERIFY(form);
        // Set up before the typing, because the fourth character sends the check at once. The code
        // typed is the right one, so the refusal comes from the prepared reply, where -1 stands
        // for expired.
        sb->server().answerNext("GET", "sys/login/verify_sms_code", SandboxReply::refusal("验证码已过期", -1));
        typeInto(form->codeEditor(), demo::code);
        QVERIFY(waitForDialogWith("验证码已过期，请重新获取验证码"));
        answerTop();
        // The dialog closes on an expired code, whereas the registration page stays open and
        // empties its field.
        QTRY_VERIFY(!waitForForm<RegisterForm>(0));
        QVERIFY(shownLogin());
    }

    void refusedRegistrationKeepsTheForm() {
        RegisterForm *form = filledRegisterForm();
        QVERIFY(form);
        // The prepared reply is used up by one request. It is set after the form was filled, right
        // before the press that sends the registration.
        sb->server().answerNext("POST", "sys/register/firm", SandboxReply::refusal("注册人数过多，请稍后再试"));
        press(form->enterButton());
        QVERIFY(waitForDialogWith("注册人数过多，请稍后再试"));
        answerTop();
        QTRY_VERIFY(!form->busy());
        // Comparing the pointers shows that it is the same dialog and not a new one opened in its
        // place. The typed name and password are still in it.
        QVERIFY(waitForForm<RegisterForm>(0) == form);
        QCOMPARE(form->firmNameEditor()->text(), QString("锦华百货"));
        QCOMPARE(form->passwordEditor()->text(), QString("shop2025"));
        QVERIFY(shownLogin());
    }

    // The trade list failed to load: nothing is registered, the list is asked for again.
    void withoutTradesNothingIsSent() {
        // The list is process-wide and may still be filled from an earlier test, in which case the
        // failing load would go unnoticed.
        Firm::tradeList.clear();
        sb->server().answerNext("GET", "sys/login/trade", SandboxReply::refusal("行业列表暂不可用"));
        RegisterForm *form = openRegisterForm(demo::unregistered);
        QVERIFY(form);
        QTRY_COMPARE(requestsTo(*sb, "sys/login/trade").size(), 1);
        typeInto(form->codeEditor(), demo::code);
        QTRY_VERIFY(form->verified());
        QVERIFY(form->tradeGrid()->tradeButtons().isEmpty());
        // With a strong password and a verified code, the missing trades are what is left to
        // refuse.
        typeInto(form->passwordEditor(), "shop2025");
        ToastRecorder toasts;
        press(form->enterButton());
        QTRY_VERIFY(toasts.texts().contains(QString::fromUtf8(RegisterForm::kNoTrades)));
        // The first request was the refused one and the second comes from the press. As the
        // refusal was prepared for one request, the second gets the real list and the buttons
        // appear.
        QTRY_COMPARE(requestsTo(*sb, "sys/login/trade").size(), 2);
        QTRY_VERIFY(!form->tradeGrid()->tradeButtons().isEmpty());
        QVERIFY(requestsTo(*sb, "sys/register/firm").isEmpty());
        // Not even the zone is asked for, so the press stopped ahead of the first step of a
        // registration.
        QVERIFY(requestsTo(*sb, "sys/register/available_zone").isEmpty());
    }
};

// "注册正式启用" in a demo firm's main window: the phone-layout registration pages.
class TestRegisterPage : public QObject {
    Q_OBJECT

    FreshRun run;
    std::unique_ptr<TestSandbox> &sb = run.sb;

    RegisterPage *openFromDemo() {
        MainForm *demoMain = enterDemo();
        if (!demoMain)
            return nullptr;
        // The condition of the wait also stores the button it finds, so the pointer is ready for
        // the press once the wait ends.
        QWidget *reg = nullptr;
        (void)QTest::qWaitFor([&] { return !(!(reg = demoMain->findChild<QWidget *>("registerButton"))); }, kelvo::test::kPatienceMs);
        press(reg);
        return openBuiltPage<RegisterPage>();
    }
    static void typeAccountInto(RegisterPage *page, const QString &account) {
        clearEditor(page->accountEditor());
        typeInto(page->accountEditor(), account);
    }
    // Sends a code to the account; the code field then has the focus.
    bool askCode(RegisterPage *page, const QString &account) {
        // False when the account brings up no code button, or when the code is not sent in time.
        // The account must be new to the sandbox, as a registered one gets a message instead of a
        // code.
        typeAccountInto(page, account);
        if (!page->codeButtonShown())
            return false;
        press(page->codeButton());
        (void)QTest::qWaitFor([&] { return !(!page->codeSent()); }, kelvo::test::kPatienceMs);
        return page->codeSent();
    }

private Q_SLOTS:
    void initTestCase() { QCoro::waitFor(ENV::initEnvironment()); }
    void init() { QVERIFY(run.begin()); }
    void cleanup() { run.end(); }

    void registeredAccountIsRefused() {
        RegisterPage *page = openFromDemo();
        QVERIFY(page);
        QVERIFY(textsUnder(page).contains(RegisterPage::kTitle));
        typeAccountInto(page, demo::admin);
        // The button goes by the form of the account alone, so it shows for a registered number
        // too. That the number is taken comes out on the press, before a code is sent.
        QVERIFY(page->codeButtonShown());
        press(page->codeButton());
        QVERIFY(waitForDialogWith("账号【13800138000】已经注册！请输入其他账号"));
        QVERIFY(requestsTo(*sb, "sys/login/sms_code").isEmpty());
        QVERIFY(!page->codeSent());
    }

    void codeButtonFollowsTheAccount() {
        RegisterPage *page = openFromDemo();
        QVERIFY(page);
        QVERIFY(!page->codeButtonShown());
        // Goes through ten, eleven and twelve digits: the first ten of the number, then its last
        // one, then a zero too many. The button belongs to the eleven digits in the middle.
        typeAccountInto(page, demo::unregistered.left(10));
        QVERIFY(!page->codeButtonShown());
        typeInto(page->accountEditor(), demo::unregistered.right(1));
        QVERIFY(page->codeButtonShown());
        // codeButtonShown() answers right after the typing, while the widget itself follows with a
        // fade and needs a retry.
        QTRY_VERIFY(page->codeButton()->isVisible());
        QCOMPARE(login_parts::buttonText(page->codeButton()), QString("获验证码"));
        typeInto(page->accountEditor(), "0");
        QVERIFY(!page->codeButtonShown());
        QTRY_VERIFY(!page->codeButton()->isVisible()); // after its fade
        press(page->codeButton());
        QTest::qWait(50);
        QTRY_VERIFY(requestsTo(*sb, "sys/login/search_code").isEmpty());
    }

    // Enter in the account field tells only an account that is neither.
    void enterInTheAccountField_data() {
        // told says whether the hint is expected. The short number is the valid one without its
        // last digit.
        QTest::addColumn<QString>("account");
        QTest::addColumn<bool>("told");
        QTest::newRow("short number") << "1390013900" << true;
        QTest::newRow("mobile number") << demo::unregistered << false;
        QTest::newRow("e-mail address") << "newshop@kelvo-demo.cn" << false;
    }
    void enterInTheAccountField() {
        QFETCH(QString, account);
        QFETCH(bool, told);
        RegisterPage *page = openFromDemo();
        QVERIFY(page);
        typeAccountInto(page, account);
        ToastRecorder toasts;
        QTest::keyClick(page->accountEditor()->field(), Qt::Key_Return);
        // keyClick() delivers the key before it returns, so the hint must already have been
        // recorded. No retry is needed, and the rows without a hint are judged at the same moment.
        QCOMPARE(toasts.texts().contains("请输入正确的手机号或邮箱地址进行注册"), told);
    }

    void wrongAndExpiredCodesEmptyTheField_data() {
        QTest::addColumn<int>("code");
        QTest::addColumn<QString>("said");
        QTest::newRow("wrong") << -2 << "验证码不正确，请核对";
        QTest::newRow("expired") << -1 << "验证码已过期，请重新获取验证码";
    }
    void wrongAndExpiredCodesEmptyTheField() {
        QFETCH(int, code);
        QFETCH(QString, said);
        RegisterPage *page = openFromDemo();
        QVERIFY(page);
        QVERIFY(askCode(page, demo::unregistered));
        // The prepared text is not what the dialog is expected to say. The page picks its own
        // words by the number: -2 for a wrong code, -1 for an expired one.
        sb->server().answerNext("GET", "sys/login/verify_sms_code", SandboxReply::refusal("验证码", code));
        typeInto(page->codeEditor(), demo::code);
        QVERIFY(waitForDialogWith(said));
        answerTop();
        QTRY_COMPARE(page->codeEditor()->text(), QString());
        QVERIFY(!page->verified());
        // The password stays locked until a code is verified, and a refused code must not open it.
        QVERIFY(!page->passwordEditor()->field()->isEnabled());
        QVERIFY(waitForForm<RegisterPage>(0) == page);
    }

    void emailCountsDownFrom119() {
        RegisterPage *page = openFromDemo();
        QVERIFY(page);
        ToastRecorder toasts;
        QVERIFY(askCode(page, "newshop@kelvo-demo.cn"));
        QCOMPARE(toasts.texts().last(), QString("已向注册的邮箱地址：newshop@kelvo-demo.cn发送了验证码，请输入里面的验证码"));
        QCOMPARE(login_parts::buttonText(page->codeButton()), QString("等待119秒"));
        QCOMPARE(requestsTo(*sb, "sys/login/email_code").last().queryValue("type"), QString("register"));
        // a tap while it waits asks nothing
        press(page->codeButton());
        // Time for a second request to arrive, if the tap had sent one. The count must still be
        // the one from askCode().
        QTest::qWait(50);
        QTRY_COMPARE(requestsTo(*sb, "sys/login/email_code").size(), 1);
    }

    void registersTheDemoFirmForReal() {
        RegisterPage *page = openFromDemo();
        QVERIFY(page);
        // Turns null by itself when the demo window is destroyed. The wait at the end depends on
        // that to tell the demo window from the new firm's, as both are a MainForm.
        QPointer<MainForm> demoMain = shownMain();
        // An extra tab, so that the count at the end means something: the new window must have one
        // tab, and a tab carried over from the demo would make it more.
        demoMain->tabHost()->addTab("销售单", new QWidget);
        ToastRecorder toasts;
        QVERIFY(askCode(page, demo::unregistered));
        QCOMPARE(toasts.texts().last(), QString("已向注册的手机：13900139000发送了验证码，请输入里面的验证码"));
        QCOMPARE(login_parts::buttonText(page->codeButton()), QString("等待59秒"));
        QTRY_VERIFY(page->codeEditor()->hasFieldFocus());

        // "下一步" refuses at the bottom for five seconds, in this order
        toasts.shown.clear();
        // No code has been entered yet, so the first of the checks refuses, although the passwords
        // are empty as well.
        press(page->nextButton());
        QTRY_COMPARE(toasts.texts(), QStringList{"验证码不匹配！"});
        QCOMPARE(toasts.shown[0].position, ToastPosition::bottom());
        QCOMPARE(toasts.shown[0].durationMs, 5000);

        // three characters send nothing; the fourth checks the code
        QVERIFY(!page->passwordEditor()->field()->isEnabled());
        typeInto(page->codeEditor(), "123");
        QTest::qWait(50);
        QTRY_VERIFY(requestsTo(*sb, "sys/login/verify_sms_code").isEmpty());
        typeInto(page->codeEditor(), "4");
        QTRY_VERIFY(page->verified());
        QVERIFY(page->passwordEditor()->field()->isEnabled());
        QCOMPARE(page->passwordEditor()->field()->placeholderText(), QString("含字母、数字，至少6个字符"));

        // Each pair gets past the check before it and fails at the next one. The first is empty,
        // the second has two strong passwords that differ in the last digit, and the third matches
        // but has no digit. The messages stand in the same order.
        const QList<QPair<QString, QString>> bad{{"", ""}, {"shop2025", "shop2026"}, {"shopping", "shopping"}};
        const QStringList said{"密码不能为空！", "两次密码输入不一致！，请重新输入",
                               "为了你的数据安全，密码输入含字母、数字，至少6个字符的密码"};
        for (int i = 0; i < bad.size(); ++i) {
            clearEditor(page->passwordEditor());
            clearEditor(page->repeatEditor());
            typeInto(page->passwordEditor(), bad[i].first);
            typeInto(page->repeatEditor(), bad[i].second);
            toasts.shown.clear();
            press(page->nextButton());
            QTRY_COMPARE(toasts.texts(), QStringList{said[i]});
        }
        clearEditor(page->passwordEditor());
        clearEditor(page->repeatEditor());
        typeInto(page->passwordEditor(), "shop2025");
        QVERIFY(page->nextButton()->isVisible());
        // The page has two buttons and nextButton() returns the one in use. The old one is kept
        // here to show that it was hidden; it has to stay alive for that.
        const ExIconButton *idle = page->nextButton();
        typeInto(page->repeatEditor(), "shop2025");
        // filled in: "下一步" turns to the primary colour
        QVERIFY(page->nextButton() != idle);
        QVERIFY(page->nextButton()->isVisible());
        QVERIFY(!idle->isVisible());

        // the zone of the new account answers late: the firm is still created there
        sb->server().answerNext("GET", "sys/register/available_zone",
                                SandboxReply::json({{"retCode", 0}, {"msg", ""}, {"data", "cn_north/"}}));
        // The answer is held back by 400 ms, so the trade page can open before the zone is known.
        // The registration must still go to that zone and not to the one used before.
        sb->server().delayNext("GET", "sys/register/available_zone", 400);
        press(page->nextButton());
        auto *trade = openBuiltPage<SelectTradePage>();
        QVERIFY(trade);
        QCOMPARE(trade->account(), demo::unregistered);
        QCOMPARE(trade->password(), QString("shop2025"));
        QVERIFY(trade->passwordChosen());
        // The account and the password were handed on to the trade page, and the registration page
        // remains under it until the firm is created.
        QVERIFY(waitForForm<RegisterPage>(0)); // stays below
        QVERIFY2(textsUnder(trade).contains("\u3000请选择你所属的行业"), qPrintable(textsUnder(trade).join('|')));
        QTRY_VERIFY(!trade->tradeGrid()->tradeButtons().isEmpty());
        QCOMPARE(trade->tradeGrid()->selectedIndex(), 0);
        QVERIFY(!shownUnder(trade->featureLabel(), trade));
        press(trade->tradeGrid()->tradeButtons()[1]);
        QTRY_COMPARE(trade->tradeGrid()->selectedIndex(), 1);
        const qint64 tradeId = Firm::tradeList[1].id.value_or(-1);
        QCOMPARE(trade->featureLabel()->text(), SelectTradeForm::featureLine(tradeId));
        typeInto(trade->firmNameEditor(), "锦华百货");
        press(trade->enterButton());

        // A main window alone proves nothing here, since the demo's is one too. The demo window
        // has to be destroyed first, which the QPointer tells.
        QTRY_VERIFY_WITH_TIMEOUT(!demoMain && shownMain(), kelvo::test::kPatienceMs);
        const auto sent = requestsTo(*sb, "sys/register/firm");
        QCOMPARE(sent.size(), 1);
        // The zone from the prepared answer, which shows that the registration waited for it. The
        // firm's data is later asked for in the same zone.
        QCOMPARE(sent.last().zone, QString("cn_north/"));
        const auto body = sentRegistration(*sb);
        QCOMPARE(QString::fromStdString(body.value("name", std::string())), QString("锦华百货"));
        QCOMPARE(qint64(body.value("trade_id", -1)), tradeId);
        QCOMPARE(body.value("set_pass", false), true);
        QCOMPARE(QString::fromStdString(body.value("password", std::string())), QString("shop2025"));
        // the new firm's window alone: the demo and its tabs are gone
        QVERIFY(!Firm::data.demo);
        QCOMPARE(shownMain()->tabHost()->count(), 1);
        QTRY_VERIFY(textsUnder(shownMain()).contains("锦华百货"));
        QVERIFY(!shownMain()->findChild<QWidget *>("registerButton"));
        QVERIFY(!waitForForm<RegisterPage>(0));
        QVERIFY(!waitForForm<SelectTradePage>(0));
        QCOMPARE(requestsTo(*sb, "sys/firm/info").last().zone, QString("cn_north/"));
    }

    // Without an account the page enters the demo of the chosen trade.
    void withoutAnAccountEntersTheDemo() {
        // Nothing waits for the value that to() returns, since the test works on the page while it
        // is open. The page is put up directly, without the registration page in front of it.
        auto opening = Routes::inst().to(new SelectTradePage(QString(), QString(), false));
        Q_UNUSED(opening);
        auto *trade = openBuiltPage<SelectTradePage>();
        QVERIFY(trade);
        // Without an account there is no firm to name, so the field is not created at all and its
        // accessor gives null.
        QVERIFY(!trade->firmNameEditor());
        QVERIFY(textsUnder(trade).contains("\u3000请选择你体验的行业"));
        QTRY_VERIFY(!trade->tradeGrid()->tradeButtons().isEmpty());
        press(trade->enterButton());
        QTRY_VERIFY_WITH_TIMEOUT(shownMain(), kelvo::test::kPatienceMs);
        QVERIFY(Firm::data.demo);
        QVERIFY(requestsTo(*sb, "sys/register/firm").isEmpty());
        QCOMPARE(requestsTo(*sb, "sys/login/demo").size(), 1);
    }

    void withoutTradesNothingIsSent() {
        Firm::tradeList.clear();
        sb->server().answerNext("GET", "sys/login/trade", SandboxReply::refusal("行业列表暂不可用"));
        auto opening = Routes::inst().to(new SelectTradePage(demo::unregistered, "shop2025", true));
        Q_UNUSED(opening);
        auto *trade = openBuiltPage<SelectTradePage>();
        QVERIFY(trade);
        QTRY_COMPARE(requestsTo(*sb, "sys/login/trade").size(), 1);
        // An empty grid could also mean that the reply is still on its way. The pause lets the
        // refusal arrive first, so that the check speaks about the failed load.
        QTest::qWait(50);
        QTRY_VERIFY(trade->tradeGrid()->tradeButtons().isEmpty());
        ToastRecorder toasts;
        press(trade->enterButton());
        QTRY_VERIFY(toasts.texts().contains(QString::fromUtf8(RegisterForm::kNoTrades)));
        QTRY_VERIFY(!trade->tradeGrid()->tradeButtons().isEmpty());
        QCOMPARE(requestsTo(*sb, "sys/login/trade").size(), 2);
        QVERIFY(requestsTo(*sb, "sys/register/firm").isEmpty());
        QVERIFY(shownLogin());
    }
};

// What the sandbox takes as a registration, and that a registered firm's
// answers stay its own.
class TestRegisterSandbox : public QObject {
    Q_OBJECT

    std::unique_ptr<TestSandbox> sb;
    // Put in place by init() and dropped by cleanup(), so it is there while the model is called
    // without an application.
    std::unique_ptr<UiRecorder> dialogs;

    // A registration after the code was checked, through the client's model.
    LoginResult registerWith(const QString &name, qint64 trade, const QString &password, bool verify = true) {
        // Keeps the order of the screens: send the code, check it, register. With verify off the
        // middle step is left out, to see the sandbox refuse. A step that fails early returns an
        // empty result without a retCode, which refusals() reads as 0 and so does not take for a
        // refusal.
        if (!QCoro::waitFor(LoginModel::sendVerifyCode(demo::unregistered, "register")))
            return {};
        if (verify && QCoro::waitFor(LoginModel::verifySmsCode(demo::unregistered, demo::code, "register")) != 0)
            return {};
        return QCoro::waitFor(LoginModel::registerApp(demo::unregistered, password, name, trade, true));
    }

private Q_SLOTS:
    void initTestCase() { QCoro::waitFor(ENV::initEnvironment()); }
    void init() {
        forgetDevice();
        sb = std::make_unique<TestSandbox>();
        dialogs = std::make_unique<UiRecorder>();
    }
    // The sandbox is left in place here and replaced by the next init().
    void cleanup() { dialogs.reset(); }

    void refusals_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<qint64>("trade");
        QTest::addColumn<QString>("password");
        QTest::addColumn<bool>("verify");
        QTest::addColumn<QString>("msg");
        // Each row breaks one rule and keeps the others, so the message can be put down to that
        // rule. The name in the third row is a single blank, which counts as no name, and the weak
        // password has eight letters but no digit.
        QTest::newRow("no code checked") << "锦华百货" << qint64(1) << "shop2025" << false << "请先验证手机验证码";
        QTest::newRow("unknown trade") << "锦华百货" << qint64(99) << "shop2025" << true << "行业不存在";
        QTest::newRow("no name") << " " << qint64(1) << "shop2025" << true << "商户名称不能为空";
        QTest::newRow("weak password") << "锦华百货" << qint64(1) << "shopping" << true
                                       << "密码必须包含字母、数字，至少6个字符";
    }
    void refusals() {
        QFETCH(QString, name);
        QFETCH(qint64, trade);
        QFETCH(QString, password);
        QFETCH(bool, verify);
        QFETCH(QString, msg);
        const LoginResult result = registerWith(name, trade, password, verify);
        QVERIFY(result.retCode.value_or(0) < 0);
        QCOMPARE(result.msg.value_or(""), msg);
        // the number stays unregistered
        const auto found = QCoro::waitFor(LoginModel::searchCode(demo::unregistered));
        // The lookup has to answer, and its answer has to be without an id. A failed lookup is
        // therefore not taken for an unregistered number.
        QVERIFY(found && !found->id);
    }

    void registeredFirmAnswersApart() {
        const LoginResult result = registerWith("锦华百货", 2, "shop2025");
        QCOMPARE(result.retCode.value_or(0), 1);
        // Carries the result over into Firm::data and Firm::config. The checks on Firm below, and
        // the requests made for the new firm, need this step first.
        QVERIFY(QCoro::waitFor(LoginModel::LoginProcess(result)));
        QCOMPARE(Firm::data.firmName, QString("锦华百货"));
        QCOMPARE(*Firm::data.tradeId, 2);
        QVERIFY(Firm::config);
        QCOMPARE(*Firm::config->defaultWhseId, 1);
        QCOMPARE(std::optional<int>(*Firm::config->firmId), Firm::data.firmId);
        // its own books: no demo goods, stock or bills; its administrator is a user of it
        const QueryParams page{{QString("page"), QString("1")}, {QString("page_size"), QString("20")}};
        QVERIFY(fetchData("base/goods/list", page).empty());
        // The default of -1 keeps a missing count from passing as zero bills.
        QCOMPARE(fetchData("bill/count").value("count", -1), 0);
        QVERIFY(fetchData("bill/list", page).empty());
        QCOMPARE(recordNames(fetchData("base/owner/list")), QStringList{"管理员"});
        QCOMPARE(QString::fromStdString(fetchData("base/owner/user_list").at(0).value("code", std::string())),
                 demo::unregistered);
        // its name and trade change its own firm only
        QVERIFY(QCoro::waitFor(Firm::updateFirm({.name = QStringLiteral("锦华百货旗舰店")})));
        // The trade goes from 2 to 3. Both changes are read back with a request and not from
        // Firm::data, so it is the sandbox's record that is checked.
        QVERIFY(QCoro::waitFor(Firm::updateFirmTrade(3)));
        const auto info = fetchData("sys/firm/info");
        QCOMPARE(QString::fromStdString(info.value("firm_name", std::string())), QString("锦华百货旗舰店"));
        QCOMPARE(info.value("trade_id", 0), 3);
        // the demo administrator still sees his own firm
        QCoro::waitFor(LoginModel::setAvailableZone(demo::admin));
        auto admin = QCoro::waitFor(LoginModel::loginApp(demo::admin, demo::adminPassword));
        QVERIFY(QCoro::waitFor(LoginModel::LoginProcess(admin)));
        QCOMPARE(Firm::data.firmName, QString("锦绣服饰"));
        QCOMPARE(*Firm::data.tradeId, 1);
        QVERIFY(recordNames(fetchData("base/warehouse/list")).size() > 1);
        // The default of 0 makes a missing count fail here.
        QVERIFY(fetchData("bill/count").value("count", 0) > 100);
        QVERIFY(!fetchData("base/goods/list", page).empty());
    }
};

// The registration screens in the light and the dark look, as PNG files.
class TestRegisterShots : public QObject {
    Q_OBJECT

    static QString dir() {
        // A fixed folder, made when it is not there. The names are the same in each run, so new
        // pictures take the place of the old ones.
        const QString d = QStringLiteral("/tmp/shots/register");
        QDir().mkpath(d);
        return d;
    }
    // A QVERIFY that fails in here returns from this helper alone. The test is marked as failed,
    // but the caller goes on with the next screen.
    static void save(QWidget *w, const QString &name) {
        QTest::qWait(400); // fades
        QVERIFY(w->grab().toImage().save(dir() + "/" + name + ".png"));
    }

private Q_SLOTS:
    void initTestCase() { QCoro::waitFor(ENV::initEnvironment()); }
    // Puts the light look back after the test, even when a check has ended it in the middle of the
    // dark pass. Mode 1 is light and 2 is dark, and resetDarkValue() has to follow a change of the
    // setting.
    void cleanupTestCase() {
        SpUtil::putInt("sysThemeMode", 1);
        ENV::resetDarkValue();
    }

    void registrationScreens() {
        for (bool dark : {false, true}) {
            // Declared in the loop and ahead of the application, so each look has a sandbox of its
            // own that outlives its application. The look is set before the start, so the screens
            // are built in it.
            TestSandbox sb;
            forgetDevice();
            SpUtil::putInt("sysThemeMode", dark ? 2 : 1);
            ENV::resetDarkValue();
            const QString look = dark ? "_dark" : "_light";
            auto app = startRegisterApp();
            QVERIFY(app);
            RegisterForm *form = openRegisterForm(demo::unregistered);
            QVERIFY(form);
            // Either the grid or the shared list will do. In the second pass the list is already
            // filled from the first.
            QTRY_VERIFY(!form->tradeGrid()->tradeButtons().isEmpty() || !Firm::tradeList.isEmpty());
            save(app.get(), "register_form" + look);
            typeInto(form->codeEditor(), demo::code);
            QTRY_VERIFY(form->verified());
            typeInto(form->firmNameEditor(), "锦华百货");
            typeInto(form->passwordEditor(), "shop2025");
            // The first trade is selected already. The tap is there for the line of features,
            // which appears after a tap.
            press(form->tradeGrid()->tradeButtons().first());
            QTRY_VERIFY(!form->featureLabel()->text().isEmpty());
            save(app.get(), "register_form_verified" + look);
            press(form->closeButton());
            QTRY_VERIFY(!waitForForm<RegisterForm>(0));

            QVERIFY(enterDemo());
            QWidget *reg = nullptr;
            QTRY_VERIFY((reg = shownMain()->findChild<QWidget *>("registerButton")));
            save(app.get(), "demo_main_window" + look);
            press(reg);
            auto *page = openBuiltPage<RegisterPage>();
            QVERIFY(page);
            // Another number than in the dialog, which has already had a code sent to it in this
            // sandbox.
            typeInto(page->accountEditor(), "13900139001");
            QTRY_VERIFY(page->codeButtonShown());
            save(app.get(), "register_page" + look);
            press(page->codeButton());
            QTRY_VERIFY(page->codeSent());
            typeInto(page->codeEditor(), demo::code);
            QTRY_VERIFY(page->verified());
            typeInto(page->passwordEditor(), "shop2025");
            typeInto(page->repeatEditor(), "shop2025");
            save(app.get(), "register_page_filled" + look);
            press(page->nextButton());
            auto *trade = openBuiltPage<SelectTradePage>();
            QVERIFY(trade);
            QTRY_VERIFY(!trade->tradeGrid()->tradeButtons().isEmpty());
            typeInto(trade->firmNameEditor(), "锦华百货");
            press(trade->tradeGrid()->tradeButtons().first());
            save(app.get(), "select_trade_page" + look);
            // The application goes before the sandbox leaves its scope, with one pass of the event
            // loop in between. The last press opened the trade page, so no firm has been
            // registered in this pass.
            app.reset();
            QTest::qWait(0);
        }
    }
};

// The classes with Q_OBJECT are defined in this source file, so the code that moc generates has to
// be included after them at the end.
KELVO_TEST_CLASS(TestRegisterForm);
KELVO_TEST_CLASS(TestRegisterPage);
KELVO_TEST_CLASS(TestRegisterSandbox);
KELVO_TEST_CLASS(TestRegisterShots);
#include "tst_register.moc"
