/*
 * Runs the login screen from its first frame to a sign-in, a registration or the demo. The
 * constructor loads the remembered accounts and builds both stack pages; the first show event
 * queues initSplash(), which shows the notice if needed and then reveals the form. Typing goes
 * through accountChanged() to refreshBtnText(), whose look-up picks the button's text, while
 * pressMain() looks the account up again and decides by that reply. State reaches the widgets
 * through rebuild(). The page can be destroyed during an await, so coroutines that use it
 * afterwards hold a QPointer and test it first.
 */
#include "pages/login/login_page.h"

#include "forms/home/main_form.h"
#include "forms/login/login_parts.h"
#include "model/login_model.h"
#include "pages/login/agreement_page.h"
#include "pages/login/input_password_page.h"
#include "pages/login/select_trade_page.h"
#include "pages/login/sms_code_page.h"
#include "util/app_exit.h"
#include "util/credential_store.h"
#include "util/env.h"
#include "util/firm.h"
#include "util/pub_function.h"
#include "util/sp_util.h"
#include "util/theme.h"
#include "util/toast.h"
#include "widgets/button/ex_icon_button.h"
#include "widgets/dialog/custom_dialog.h"
#include "widgets/dialog/dialog_function.h"
#include "widgets/dialog/modal_route.h"
#include "widgets/editor/text_editor.h"
#include "widgets/list/list_sheet.h"
#include "widgets/media/load_image.h"
#include "widgets/routes/routes.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QStackedLayout>
#include <QTimer>
#include <QVBoxLayout>

namespace {
using namespace login_parts;

// The first-start notice: the two documents as links, "不同意" (false) and "同意并继续" (true).
class PrivacyNotice : public QWidget {
public:
    // Both buttons close the notice's own route with a bool, and that bool is what initGuide()
    // awaits; the notice itself stores nothing.
    PrivacyNotice() {
        setObjectName(QStringLiteral("privacyNotice"));
        setFixedWidth(300);
        auto *l = new QVBoxLayout(this);
        l->setContentsMargins(20, 20, 20, 15);
        l->setSpacing(15);
        auto *title = text(QString::fromUtf8(LoginPage::kNoticeTitle), TST::title());
        title->setAlignment(Qt::AlignCenter);
        l->addWidget(title);
        // Links in rich text take their colour from the markup, not from the WindowText colour set
        // below, so it is written into the HTML. One arg() call fills both places of %1.
        const QString link = RGB::primary.name();
        auto *body = new QLabel(
            QStringLiteral("尊敬的用户，欢迎您使用Kelvo进销存，我们非常重视您的个人隐私安全。在使用我们服务前，请认真阅读"
                           "<a href=\"agreement\" style=\"color:%1;text-decoration:none\">《用户协议》</a>和"
                           "<a href=\"privacy\" style=\"color:%1;text-decoration:none\">《隐私政策》。</a>"
                           "<br>如您点击“同意”，则代表您已经获得您所属组织的授权且同意接受我们的服务。")
                .arg(link));
        body->setObjectName(QStringLiteral("noticeText"));
        body->setWordWrap(true);
        body->setTextFormat(Qt::RichText);
        QPalette pal = body->palette();
        pal.setColor(QPalette::WindowText, ThemeColor::text());
        body->setPalette(pal);
        QFont f = body->font();
        // The size is meant in pixels at 96 dpi while the font takes points: 13.6 * 72 / 96 =
        // 10.2.
        f.setPointSizeF(13.6 * 72 / 96);
        body->setFont(f);
        // The signal hands over the href of the link: "agreement" opens the agreement, the other
        // one, "privacy", the privacy page. The casts give both branches of the conditional one
        // common type.
        connect(body, &QLabel::linkActivated, this, [](const QString &which) {
            QWidget *page = which == QLatin1String("agreement") ? static_cast<QWidget *>(new AgreementPage())
                                                                : static_cast<QWidget *>(new PrivacyPage());
            (void)Routes::inst().to(page);
        });
        l->addWidget(body);
        auto *row = new QWidget;
        auto *rl = new QHBoxLayout(row);
        rl->setContentsMargins(0, 0, 0, 0);
        auto *refuse = button(QStringLiteral("不同意"), TST::hint(), [this] { ModalRoute::closeOwn(this, false); },
                              120 - 12, 40 - 12);
        auto *agree = button(QStringLiteral("同意并继续"), TST::onPrimary(13.6),
                             [this] { ModalRoute::closeOwn(this, true); }, 140 - 12, 40 - 12, RGB::primary);
        rl->addWidget(refuse);
        rl->addStretch();
        rl->addWidget(agree);
        l->addWidget(row);
    }
};

// Account codes in stored order, so first() is the one the form and goLogin() start with. A
// missing list gives an empty result, and an entry that is no object or has no text under "code"
// is skipped. The contains() test has to come first, since reading a missing key of a const json
// object is undefined.
QStringList rememberedAccounts() {
    QStringList out;
    for (const auto &m : SpUtil::getObjectList(QStringLiteral("accountList")).value_or(QList<nlohmann::ordered_json>()))
        if (m.is_object() && m.contains("code") && m["code"].is_string())
            out.append(QString::fromStdString(m["code"].get<std::string>()));
    return out;
}
} // namespace

// The order matters here: the form's hint text depends on accounts_, so the accounts are read
// before buildForm(), and refreshBtnText() may call rebuild() at once, which needs the stack and
// the form's widgets to exist.
LoginPage::LoginPage(QWidget *parent)
    : QWidget(parent), accountCtrl_(new TextController(QString(), this)),
      passwordCtrl_(new TextController(QString(), this)) {
    setObjectName(QStringLiteral("LoginPage"));
    setAutoFillBackground(true);
    QPalette pal = palette();
    pal.setColor(QPalette::Window, ThemeColor::background());
    setPalette(pal);
    // With nothing stored the answer is true, so a first start shows the notice; initGuide()
    // stores false after consent.
    showGuide_ = SpUtil::getBool(QStringLiteral("keyGuide"), true);
    accounts_ = rememberedAccounts();

    // rebuild() selects by position: index 0 is the start-up text, index 1 the form. Keep the
    // order of the two addWidget() calls.
    stack_ = new QStackedLayout(this);
    auto *starting = text(QString::fromUtf8(kStarting), TST::hint());
    starting->setAlignment(Qt::AlignCenter);
    starting->setObjectName(QStringLiteral("startingText"));
    stack_->addWidget(starting);
    stack_->addWidget(buildForm());

    // Prefills the first remembered account. The password goes into rememberedPassword_ and not
    // into the editor, and the button's text is refreshed directly, whether or not setText()
    // reports a change.
    if (!accounts_.isEmpty()) {
        accountCtrl_->setText(accounts_.first());
        rememberedPassword_ = CredentialStore::password(accounts_.first());
        refreshBtnText(accounts_.first());
    }
    // Needed even after refreshBtnText(): for a valid account that call returns before the reply
    // is in, and without accounts it is not made. The form then starts with the default button
    // text and no password row.
    rebuild();
}

LoginPage::~LoginPage() = default;

// Creates the widgets rebuild() works on, so it has to run before the first rebuild(). Visibility
// and the main button's text are left to rebuild().
QWidget *LoginPage::buildForm() {
    auto *form = new QWidget;
    form->setObjectName(QStringLiteral("loginFormBody"));
    auto *outer = new QVBoxLayout(form);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(0);
    auto *fields = new QWidget;
    auto *l = new QVBoxLayout(fields);
    l->setContentsMargins(30, 80, 30, 0);
    l->setSpacing(10);
    l->addWidget(text(QStringLiteral("欢迎使用"), TST::hint()));
    l->addWidget(text(QStringLiteral("Kelvo进销存"), TST::headline().merged({.fontSize = 24})));
    l->addSpacing(40);

    auto *accountRow = new QWidget;
    auto *ar = new QHBoxLayout(accountRow);
    ar->setContentsMargins(0, 0, 0, 0);
    // The hint is chosen once, from the accounts known at construction: without one it asks for a
    // phone number or mail address, otherwise for the login account.
    account_ = new TextEditor({.height = 44,
                               .controller = accountCtrl_,
                               .onChanged = [this](const QString &t) { accountChanged(t); },
                               .borderColor = ThemeColor::outline(),
                               .hintText = accounts_.isEmpty() ? QStringLiteral("输入您的手机号或邮箱地址")
                                                                : QStringLiteral("输入登录账号"),
                               .keyboardType = KeyboardType::email,
                               .style = TST::content()});
    account_->setObjectName(QStringLiteral("accountEditor"));
    ar->addWidget(account_, 1);
    chooser_ = new ExIconButton({.icon = 58920, .text = nullptr, .onPressed = [this] { (void)chooseAccount(); },
                                 .iconSize = 22, .color = KitColor::secondaryText()});
    chooser_->setObjectName(QStringLiteral("accountChooser"));
    ar->addWidget(chooser_);
    l->addWidget(accountRow);

    // The editor and the "忘记密码" button share this row, so hiding the row in rebuild() takes both
    // away together.
    passwordRow_ = new QWidget;
    passwordRow_->setObjectName(QStringLiteral("passwordRow"));
    auto *pr = new QHBoxLayout(passwordRow_);
    pr->setContentsMargins(0, 0, 0, 0);
    // Enter in the password field takes the same path as the main button, including its busy_
    // check.
    password_ = new TextEditor({.height = 44,
                                .controller = passwordCtrl_,
                                .onSubmitted = [this](const QString &) { (void)pressMain(); },
                                .textInputAction = TextInputAction::done,
                                .borderColor = ThemeColor::outline(),
                                .hintText = QStringLiteral("输入登录密码"),
                                .style = TST::content(),
                                .obscureText = true});
    password_->setObjectName(QStringLiteral("passwordEditor"));
    pr->addWidget(password_, 1);
    forget_ = button(QStringLiteral("忘记密码"), TST::miniPrimary(), [this] { (void)forgetPassword(); });
    forget_->setObjectName(QStringLiteral("forgetPassword"));
    pr->addWidget(forget_);
    l->addWidget(passwordRow_);

    l->addSpacing(20);
    // Built without a text; rebuild() fills it in from buttonText().
    mainButton_ = button(QString(), TST::onPrimary(15), [this] { (void)pressMain(); }, std::nullopt, 46 - 12,
                         RGB::primary);
    mainButton_->setObjectName(QStringLiteral("mainButton"));
    l->addWidget(mainButton_);
    demo_ = button(QStringLiteral("体验一下"), TST::primary(), [this] { openDemo(); }, 100 - 12, 40 - 12);
    demo_->setObjectName(QStringLiteral("demoButton"));
    l->addWidget(demo_, 0, Qt::AlignHCenter);
    l->addStretch(1);
    outer->addWidget(fields, 1);
    // The wave spans the bottom edge at any width: scaled to it, it never
    // makes the window wider than the phone.
    auto *bottom = new QLabel;
    bottom->setObjectName(QStringLiteral("loginBottom"));
    const QImage picture = LoadImage::assetImage(QStringLiteral("login/login_bottom"));
    if (!picture.isNull())
        bottom->setPixmap(QPixmap::fromImage(picture));
    bottom->setScaledContents(true);
    bottom->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
    bottom->setFixedHeight(30);
    outer->addWidget(bottom);
    return form;
}

// The default covers the time before the first reply and a look-up that failed, as both leave
// btnText_ empty.
QString LoginPage::buttonText() const { return btnText_.value_or(QStringLiteral("注册 / 登录")); }

// Copies the state into the widgets and changes no state itself, so calling it again is harmless.
// Code that changes started_ or btnText_ has to call it for the change to show.
void LoginPage::rebuild() {
    stack_->setCurrentIndex(started_ == 1 ? 1 : 0);
    chooser_->setVisible(accounts_.size() >= 2);
    // The button's text doubles as the state: just "登录" shows the password row. An empty btnText_
    // compares unequal and hides it, as "获取验证码登录" does. Rewording the text means changing it here,
    // in refreshBtnText() and in pressMain().
    passwordRow_->setVisible(btnText_ == QStringLiteral("登录"));
    setButtonText(mainButton_, buttonText());
}

// Qt sends this event again when the page is hidden and shown once more; firstShown_ lets the
// start-up steps run once. It is set before the timer is queued, so a second event in between
// queues nothing.
void LoginPage::showEvent(QShowEvent *e) {
    QWidget::showEvent(e);
    if (firstShown_)
        return;
    firstShown_ = true;
    // After the first frame: the screen's size, then the start-up steps.
    QTimer::singleShot(0, this, [this] {
        // ENV gets the size of the top-level window, not of this page, and has it before
        // initSplash() opens a dialog. The timer has this page as its context, so it does not fire
        // once the page is gone.
        ENV::screenSize = window()->size();
        ENV::pixelRatio = devicePixelRatioF();
        (void)initSplash();
    });
}

// With the notice due, the start-up text stays until initGuide() has finished. Otherwise goLogin()
// starts a sign-in that is not awaited, so the form appears while that sign-in is still under way.
QCoro::Task<> LoginPage::initSplash() {
    // Taken before the first await. Once the page is destroyed self turns null, and no member may
    // be touched after that.
    QPointer<LoginPage> self(this);
    if (showGuide_) {
        auto guiding = initGuide();
        co_await guiding;
        LoginModel::postDeviceInfo();
    } else {
        LoginModel::postDeviceInfo();
        goLogin();
    }
    if (!self)
        co_return;
    started_ = 1;
    rebuild();
}

// Repeats the notice until it is accepted. "不同意" leads to the quit question, and a no there brings
// the notice back. Returning early leaves keyGuide as it was, so the next start asks again.
QCoro::Task<> LoginPage::initGuide() {
    QPointer<LoginPage> self(this);
    (void)Firm::loadTradeList();
    for (;;) {
        CustomDialogArgs args{.barrierDismissible = false};
        auto noticing = showCustomDialog<bool>(new PrivacyNotice(), std::move(args));
        const std::optional<bool> agreed = co_await noticing;
        if (!self)
            co_return;
        // A notice that closes without an answer counts as a refusal.
        if (agreed.value_or(false))
            break;
        auto asking = showConfirmDialog(QString::fromUtf8(kQuitQuestion));
        const bool quit = co_await asking;
        // Tested before self, because quitting does not need the page. The co_return keeps the
        // loop from opening the notice again should exit() return.
        if (quit) {
            AppExit::exit(0);
            co_return;
        }
        if (!self)
            co_return;
    }
    SpUtil::putBool(QStringLiteral("keyGuide"), false);
    showGuide_ = false;
}

// Signs in without a press when rememberState is set and the first account has a stored password.
// If one of these is missing it returns silently and the user goes on with the form.
void LoginPage::goLogin() {
    if (!SpUtil::getBool(QStringLiteral("rememberState"), false) || accounts_.isEmpty())
        return;
    const QString code = accounts_.first();
    const auto password = CredentialStore::password(code);
    if (code.isEmpty() || !password || password->isEmpty())
        return;
    (void)loginApp(code, *password);
}

// Ties the remembered password to the exact text: one more character after a remembered account no
// longer matches the list and drops the password, so it is not used for a different account.
void LoginPage::accountChanged(const QString &text) {
    rememberedPassword_ = accounts_.contains(text) ? CredentialStore::password(text) : std::nullopt;
    refreshBtnText(text);
}

// Sets the button's text for this account. Text that is neither phone number nor mail address gets
// the default at once; a valid one keeps the previous text until the look-up answers.
void LoginPage::refreshBtnText(const QString &text) {
    isTel_ = LoginModel::matchedTel(text);
    isEmail_ = LoginModel::matchedEmail(text);
    // Counted up before the format check, so invalid text also outdates a pending look-up. Say
    // look-up 5 is out and a digit is deleted: the count becomes 6, and the reply to 5 is dropped.
    const quint64 lookup = ++lookup_;
    if (!isTel_ && !isEmail_) {
        btnText_ = QStringLiteral("注册 / 登录");
        rebuild();
        return;
    }
    // A lambda without captures, on purpose: the closure dies at the end of this statement, and
    // captures would die with it. Parameters are copied into the coroutine's frame and last until
    // the reply.
    [](QPointer<LoginPage> self, QString text, quint64 lookup) -> QCoro::Task<> {
        auto searching = LoginModel::searchCode(text);
        const std::optional<SearchCodeData> found = co_await searching;
        // A reply for a text the field no longer holds changes nothing.
        if (!self || lookup != self->lookup_ || self->accountCtrl_->text() != text)
            co_return;
        // No reply falls back to the default text, and a reply without an id means the account is
        // not registered. With an id, the password flag decides: set gives "登录" and the password
        // row, unset or absent gives sign-in by code.
        if (!found)
            self->btnText_.reset();
        else if (!found->id)
            self->btnText_ = QStringLiteral("注册新用户");
        else if (found->setPassword.raw().value_or(false))
            self->btnText_ = QStringLiteral("登录");
        else
            self->btnText_ = QStringLiteral("获取验证码登录");
        self->rebuild();
    }(QPointer<LoginPage>(this), text, lookup);
}

// Takes its strings by value, since it goes on after the caller's own may be gone. The zone call
// finishes before the sign-in request starts. It uses no member of the page, which is why it has
// no self check.
QCoro::Task<> LoginPage::loginApp(QString code, QString password, std::optional<QString> smsCode) {
    auto zoning = LoginModel::setAvailableZone(code);
    co_await zoning;
    auto signing = LoginModel::loginApp(code, password, smsCode);
    LoginResult result = co_await signing;
    auto processing = LoginModel::LoginProcess(std::move(result));
    const bool signedIn = co_await processing;
    // A sign-in that did not succeed changes nothing here, and the login page stays as it is.
    if (signedIn)
        MainForm::enter();
}

namespace {
// A page opened over the login page and awaited; its answer as text, or none.
QCoro::Task<std::optional<QString>> askPage(QWidget *page) {
    auto opening = Routes::inst().to(page);
    const std::any answer = co_await opening;
    // The callers stop their flow on none, so leaving a page without an answer cancels the steps
    // that would follow.
    co_return anyAs<QString>(answer);
}

// A code of this type for the account: one still on its way counts as sent.
QCoro::Task<bool> codeFor(QString account, QString type, bool reuseRecent) {
    // Sign-in by code passes true, so pressing again after leaving the code page reopens it
    // without a second message. With false a new code is requested.
    if (reuseRecent && LoginModel::codeSent(account, type))
        co_return true;
    auto sending = LoginModel::sendVerifyCode(account, type);
    const bool sent = co_await sending;
    co_return sent;
}
} // namespace

// Looks the account up afresh and does not rely on the button's text, which may still be waiting
// for its reply. No id leads to registration, an id without a password to sign-in by code, and an
// id with one to sign-in by password.
QCoro::Task<> LoginPage::pressMain() {
    if (busy_)
        co_return;
    // Raised before the first await, so a second press or Enter returns at once. The local guard
    // ties the flag to this coroutine, so the early returns below need not clear it; it gets the
    // QPointer because the page may be gone by then.
    busy_ = true;
    QPointer<LoginPage> self(this);
    const BusyReset<LoginPage> reset{self, &LoginPage::busy_};
    if (QWidget *f = focusWidget())
        f->clearFocus();
    // One copy serves the whole flow. The field can be edited during the awaits, and the code, the
    // reset and the sign-in must concern the same account.
    const QString account = accountCtrl_->text();
    if (account.isEmpty()) {
        Toast::show(accounts_.isEmpty() ? QStringLiteral("请输入正确的手机号或邮箱地址进行注册")
                                        : QStringLiteral("请输入登录手机号"));
        co_return;
    }
    isTel_ = LoginModel::matchedTel(account);
    isEmail_ = LoginModel::matchedEmail(account);
    if (!isTel_ && !isEmail_) {
        TipsArgs tips{.content = QStringLiteral("请输入正确的手机号或者邮箱地址")};
        auto telling = showTipsDialog(std::move(tips));
        co_await telling;
        co_return;
    }
    // Copied for the same reason: typing during an await changes isTel_, and the code page needs
    // the kind of the account looked up.
    const bool mobile = isTel_;
    auto searching = LoginModel::searchCode(account);
    const std::optional<SearchCodeData> found = co_await searching;
    // No reply is not the same as an unknown account, so the flow ends here and does not slip into
    // registration.
    if (!self || !found)
        co_return;
    if (!found->id) {
        // Registration does not reuse a code still on its way, unlike the sign-in below: it asks
        // the user to wait and stops.
        if (LoginModel::codeSent(account, QStringLiteral("register"))) {
            Toast::show(QStringLiteral("请稍后再获取验证码"));
            co_return;
        }
        auto sending = codeFor(account, QStringLiteral("register"), false);
        const bool sent = co_await sending;
        if (!sent || !self)
            co_return;
        auto checking = askPage(new SmsCodePage(account, QStringLiteral("register"), mobile));
        const std::optional<QString> code = co_await checking;
        // The code is not passed on; having one is the condition for opening the trade page.
        if (!self || !code)
            co_return;
        (void)Routes::inst().to(new SelectTradePage(account, randomNumStr(), false));
        co_return;
    }
    // loginApp() sets the zone as well, but resetPassword() in the branch below runs before that.
    auto zoning = LoginModel::setAvailableZone(account);
    co_await zoning;
    if (!self)
        co_return;
    const bool hasPassword = found->setPassword.raw().value_or(false);
    // An account without a password gets one on the way in: the code is checked, the password set,
    // then the sign-in sends both. Each step needs the one before, and a failure or an empty
    // answer ends the chain.
    if (!hasPassword) {
        auto sending = codeFor(account, QStringLiteral("login"), true);
        const bool sent = co_await sending;
        if (!sent || !self)
            co_return;
        auto checking = askPage(new SmsCodePage(account, QStringLiteral("login"), mobile));
        const std::optional<QString> code = co_await checking;
        if (!self || !code)
            co_return;
        std::optional<QString> password = rememberedPassword_;
        if (!password) {
            auto asking = askPage(new InputPasswordPage(
                QStringLiteral("验证码正确，请设置你的登录密码(须包含字母和数字，至少6个字符)")));
            password = co_await asking;
            if (!self || !password)
                co_return;
            // Kept so that another press after a failed reset or sign-in need not ask again.
            // Editing the account goes through accountChanged(), which replaces it.
            rememberedPassword_ = password;
        }
        auto resetting = LoginModel::resetPassword(account, *password);
        const bool reset = co_await resetting;
        if (!reset || !self)
            co_return;
        auto signing = loginApp(account, *password, *code);
        co_await signing;
        co_return;
    }
    const QString typed = passwordCtrl_->text();
    if (!typed.isEmpty()) {
        auto signing = loginApp(account, typed);
        co_await signing;
        co_return;
    }
    // The account has a password but none was typed, so this shows the password row in place of an
    // error. It happens, for instance, when the press comes before the button's own look-up has
    // answered.
    btnText_ = QStringLiteral("登录");
    rebuild();
    // rebuild() has made the row visible by the time the focus moves, and the timer is dropped if
    // the page goes first.
    QTimer::singleShot(500, this, [this] { password_->field()->setFocus(); });
}

// Goes through code, new password, reset and sign-in, stopping at the first step that fails or is
// left. Unlike sign-in by code it requests a new code and asks for the password even if one is
// remembered.
QCoro::Task<> LoginPage::forgetPassword() {
    QPointer<LoginPage> self(this);
    const QString account = accountCtrl_->text();
    isTel_ = LoginModel::matchedTel(account);
    isEmail_ = LoginModel::matchedEmail(account);
    if (!isTel_ && !isEmail_) {
        Toast::show(QStringLiteral("登录账号不合法，无法重设密码"));
        co_return;
    }
    const bool mobile = isTel_;
    auto sending = codeFor(account, QStringLiteral("reset_password"), false);
    const bool sent = co_await sending;
    if (!sent || !self)
        co_return;
    auto checking = askPage(new SmsCodePage(account, QStringLiteral("reset_password"), mobile));
    const std::optional<QString> code = co_await checking;
    if (!self || !code)
        co_return;
    auto asking = askPage(new InputPasswordPage(QStringLiteral("请输入您的新密码(须包含字母和数字，至少6个字符)")));
    const std::optional<QString> password = co_await asking;
    if (!self || !password)
        co_return;
    auto resetting = LoginModel::resetPassword(account, *password);
    const bool reset = co_await resetting;
    if (!reset || !self)
        co_return;
    // The account now has the new password, so this signs in with it and sends no code.
    auto signing = loginApp(account, *password);
    co_await signing;
}

QCoro::Task<> LoginPage::chooseAccount() {
    QPointer<LoginPage> self(this);
    // The rows are built from this copy, so the builder does not depend on the page's list while
    // the sheet is open.
    const QStringList accounts = accounts_;
    auto row = [this, accounts](int i) -> QWidget * {
        auto *r = text(accounts.value(i), TST::content());
        r->setContentsMargins(20, 0, 20, 0);
        r->setFixedHeight(50);
        r->setObjectName(QStringLiteral("accountRow"));
        return r;
    };
    auto *title = text(QStringLiteral("请选择一个登录账号..."), TST::hint());
    title->setContentsMargins(20, 10, 20, 10);
    // The sheet takes at most two thirds of the page: 600 on a page 900 high.
    ListSheetArgs args{.builder = row,
                       .itemCount = int(accounts.size()),
                       .maxHeight = height() * 2.0 / 3,
                       .position = SheetPosition::bottom,
                       .titleWidget = title};
    auto choosing = showListSheet(std::move(args));
    const std::optional<int> picked = co_await choosing;
    // None means the sheet closed without a choice. The index came from the copy and is checked
    // against the current list, because at() must not be given one out of range.
    if (!self || !picked || *picked < 0 || *picked >= accounts_.size())
        co_return;
    const QString code = accounts_.at(*picked);
    // The same three steps as in the constructor: account, remembered password, button text.
    accountCtrl_->setText(code);
    rememberedPassword_ = CredentialStore::password(code);
    refreshBtnText(code);
}

// Opens the trade page with an empty account and password, so the form's content plays no part.
void LoginPage::openDemo() { (void)Routes::inst().to(new SelectTradePage(QString(), QString(), false)); }
