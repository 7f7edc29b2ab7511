/*
 * Runs the login screen around one question: what the service knows about the account in the
 * field. A change of that text goes through refreshBtnText, whose reply sets mode_; rebuild turns
 * mode_ and the countdown into visible rows and button texts, and loginSystem branches on the same
 * mode_ to log in, send a login code or register. Replies can come late, so lookups are numbered
 * and coroutines hold the form by QPointer. Work not needed for the first frame waits until the
 * window has been painted.
 */
#include "forms/login/login_form.h"

#include "forms/home/main_form.h"
#include "forms/home/select_trade_form.h"
#include "forms/login/login_parts.h"
#include "forms/login/login_sms_form.h"
#include "forms/login/register_form.h"
#include "forms/login/reset_pass_form.h"
#include "model/login_model.h"
#include "pages/login/login_page.h"
#include "widgets/routes/routes.h"
#include "util/env.h"
#include "util/sp_util.h"
#include "util/toast.h"
#include "widgets/button/ex_icon_button.h"
#include "widgets/paint/decorated_box.h"
#include "widgets/dialog/custom_dialog.h"
#include "widgets/dialog/dialog_function.h"
#include "widgets/editor/text_editor.h"
#include "util/theme.h"

#include <QCoreApplication>
#include <QEvent>
#include <QKeyEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QTimer>
#include <QVBoxLayout>
#include <functional>

namespace {

using namespace login_parts;

// Shared by the account row, the password row and the spacer that replaces the latter, so the
// buttons below stay in place when the mode changes.
constexpr int kRowHeight = 44;

// The card's room for its shadow.
constexpr int kCardShadow = 12;

// A code for this very account and purpose still on its way is not sent again.
QCoro::Task<bool> sendOnce(QString account, QString type) {
    if (LoginModel::codeSent(account, type))
        co_return true;
    co_return co_await LoginModel::sendVerifyCode(account, type);
}

// The saved-account chooser: a centred card of rows, the tapped row's index.
class AccountChooser : public QWidget {
public:
    explicit AccountChooser(const QStringList &codes) {
        setFixedWidth(320);
        auto *l = new QVBoxLayout(this);
        l->setContentsMargins(10, 10, 10, 10);
        l->setSpacing(0);
        auto *title = text(QStringLiteral("请选择一个登录账号..."), TST::hint());
        title->setContentsMargins(10, 4, 10, 8);
        l->addWidget(title);
        for (int i = 0; i < codes.size(); ++i) {
            // i is captured by value, so each row keeps its own index. It travels as an int inside
            // std::any, the type openAccountChooser asks for with showCustomDialog<int>.
            auto *row = button(codes[i], TST::contentBold(),
                               [this, i] { ModalRoute::closeOwn(this, std::any(i)); }, 300, 60 - 12);
            row->setObjectName(QStringLiteral("accountRow"));
            l->addWidget(row);
        }
    }
};

// The full-window ground: a diagonal gradient of two violet tones.
class Background : public QWidget {
protected:
    void paintEvent(QPaintEvent *) override {
        QPainter p(this);
        // The gradient is laid between the corners at each paint, so it follows a resized window.
        QLinearGradient g(rect().topLeft(), rect().bottomRight());
        g.setColorAt(0, KitColor::loginGradientStart());
        g.setColorAt(1, KitColor::loginGradientEnd());
        p.fillRect(rect(), g);
    }
};

} // namespace

LoginForm::LoginForm(QWidget *parent)
    : WindowState(parent), accountCtrl_(new TextController(QString(), this)), passwordCtrl_(new TextController(QString(), this)) {
    setObjectName(QStringLiteral("LoginForm"));
    // A missing list counts as empty, and entries that are not objects with a text "code" are
    // passed over, so accounts_ can be shorter than the stored list.
    const auto saved = SpUtil::getObjectList(QStringLiteral("accountList")).value_or(QList<nlohmann::ordered_json>());
    for (const auto &m : saved)
        if (m.is_object() && m.contains("code") && m["code"].is_string())
            accounts_.append(QString::fromStdString(m["code"].get<std::string>()));

    body_ = new Background;
    body_->setParent(this); // until the window frame takes it
    body_->setObjectName(QStringLiteral("loginBackground"));
    auto *row = new QHBoxLayout(body_);
    // The top margin keeps kTitleHeight free, and the card is centred in what remains.
    row->setContentsMargins(0, kTitleHeight, 0, 0);
    row->addStretch();
    row->addWidget(buildCard(), 0, Qt::AlignVCenter);
    row->addStretch();

    countDown_ = new QTimer(this);
    countDown_->setInterval(1000);
    connect(countDown_, &QTimer::timeout, this, [this] {
        // For a phone tickCount_ is 60 and seconds_ starts at 59. The first tick has index 0 and
        // gives 59 again, the second gives 58, and the 60th has index 59, gives 0 and stops the
        // timer.
        const int index = ticks_++;
        seconds_ = tickCount_ - 1 - index;
        if (seconds_ <= 0) {
            seconds_ = 0;
            countDown_->stop();
        }
        rebuild();
    });

    // The first saved account is filled in and looked up at once, so a returning user need not
    // type for the mode to be found.
    if (!accounts_.isEmpty()) {
        accountCtrl_->setText(accounts_.first());
        refreshBtnText(accounts_.first());
    }
    // Until now rebuild returned at once, so the steps above could call it freely. From here on it
    // acts, and this first call fills in the main button's text.
    started_ = true;
    rebuild();
}

LoginForm::~LoginForm() = default;

// Gives the screen that suits the build: this window on the desktop, otherwise the page.
QWidget *LoginForm::screen(QWidget *parent) {
    if (ENV::isDesktopApp)
        return new LoginForm(parent);
    return new LoginPage(parent);
}

void LoginForm::enter() {
    auto task = Routes::inst().removeUntil(screen());
    Q_UNUSED(task);
}

// Called once, from the constructor. It creates the widgets that rebuild, eventFilter and the
// focus handling use, so it has to run before started_ is set.
QWidget *LoginForm::buildCard() {
    // The white card with rounded corners and a soft shadow.
    auto *card = new DecoratedBox(
        nullptr, {.decoration = {.color = ThemeColor::card(),
                                 .radius = Radii::all(10),
                                 .shadows = {BoxShadow{.color = KitColor::loginShadow(), .offset = {0, 3}, .blurRadius = kCardShadow}}},
                  .margin = Insets::all(kCardShadow),
                  .takesPresses = false});
    // The shadow is drawn inside the widget, so its room is added on both sides: a face of 280 by
    // 440 makes a widget of 304 by 464. The layout margins below include the same 12.
    card->setFixedSize(280 + 2 * kCardShadow, 440 + 2 * kCardShadow);
    card->setObjectName(QStringLiteral("loginCard"));
    auto *l = new QVBoxLayout(card);
    l->setContentsMargins(kCardShadow + 20, kCardShadow + 40, kCardShadow + 20, kCardShadow + 30);
    l->setSpacing(8);
    l->addWidget(text(QStringLiteral("欢迎使用"), TST::hint()));
    l->addWidget(text(QStringLiteral("Kelvo进销存"), TST::title()));
    l->addSpacing(30);

    const QColor iconColor = KitColor::secondaryText();
    auto *accountRow = new QWidget;
    auto *ar = new QHBoxLayout(accountRow);
    ar->setContentsMargins(0, 0, 0, 0);
    ar->setSpacing(4);
    ar->addWidget(glyph(0xe7fd, iconColor, 20)); // person
    account_ = new TextEditor({.controller = accountCtrl_,
                               .onChanged =
                                   [this](const QString &t) {
                                       // Typing again withdraws an earlier wish to go to the
                                       // password field; otherwise a late reply would pull the
                                       // focus away in the middle of a word.
                                       focusPassword_ = false;
                                       refreshBtnText(t);
                                   },
                               .borderColor = ThemeColor::outline(),
                               .contentPadding = Insets::all(4),
                               .hintText = QStringLiteral("输入手机号或邮箱地址"),
                               .style = TextStyle{.fontSize = 14.2, .fontWeight = 700}});
    account_->setObjectName(QStringLiteral("accountEditor"));
    // Tab, and Enter (which moves on by a Tab), go to the password field.
    account_->field()->installEventFilter(this);
    ar->addWidget(account_, 1);
    chooser_ = new ExIconButton({.icon = 58920, .text = nullptr, .onPressed = [this] { openAccountChooser(); },
                                 .iconSize = 22, .color = iconColor, .tooltip = QStringLiteral("选择登录账号")});
    chooser_->setObjectName(QStringLiteral("accountChooser"));
    ar->addWidget(chooser_);
    accountRow->setFixedHeight(kRowHeight);
    l->addWidget(accountRow);

    passwordRow_ = new QWidget;
    passwordRow_->setObjectName(QStringLiteral("passwordRow"));
    auto *pr = new QHBoxLayout(passwordRow_);
    pr->setContentsMargins(0, 0, 0, 0);
    pr->setSpacing(4);
    pr->addWidget(glyph(0xe897, iconColor, 20)); // lock
    // Enter in this field takes the same path as the main button, including the busy_ guard.
    password_ = new TextEditor({.controller = passwordCtrl_,
                                .onSubmitted = [this](const QString &) { loginSystem(); },
                                .textInputAction = TextInputAction::done,
                                .borderColor = ThemeColor::outline(),
                                .hintText = QStringLiteral("请输入密码"),
                                .style = TextStyle{.fontSize = 14.2},
                                .obscureText = true});
    password_->setObjectName(QStringLiteral("passwordEditor"));
    pr->addWidget(password_, 1);
    forget_ = button(QStringLiteral("忘记密码"), {.fontSize = 12, .color = RGB::primary}, [this] { forgetPassword(); });
    forget_->setObjectName(QStringLiteral("forgetPassword"));
    pr->addWidget(forget_);
    passwordRow_->setFixedHeight(kRowHeight);
    l->addWidget(passwordRow_);
    // Stands in for the password row: rebuild shows exactly one of the two.
    passwordSpace_ = new QWidget;
    passwordSpace_->setFixedHeight(kRowHeight);
    l->addWidget(passwordSpace_);

    l->addSpacing(20);
    // Made without a text, since rebuild sets it from mainLabel.
    mainButton_ = button(QString(), TST::onPrimary(13.6), [this] { loginSystem(); }, 240 - 12,
                         40 - 12, accent());
    mainButton_->setObjectName(QStringLiteral("mainButton"));
    l->addWidget(mainButton_, 0, Qt::AlignHCenter);
    demo_ = button(QStringLiteral("体验一下"), {.fontSize = 13, .color = RGB::primary}, [this] { openDemo(); }, 100 - 12,
                   40 - 12);
    demo_->setObjectName(QStringLiteral("demoButton"));
    l->addWidget(demo_, 0, Qt::AlignHCenter);
    l->addStretch();
    return card;
}

// A running countdown takes precedence over the text for the mode: with a code sent and 42 seconds
// left the button reads "等待42秒". An empty btnText_, as after a failed lookup, falls back to the
// general text.
QString LoginForm::mainLabel() const {
    if (lastSend_ && seconds_ > 0)
        return QStringLiteral("等待%1秒").arg(seconds_);
    return btnText_.isEmpty() ? QStringLiteral("注册 / 登录") : btnText_;
}

void LoginForm::rebuild() {
    if (!started_)
        return;
    // Choosing makes sense only from two saved accounts on.
    chooser_->setVisible(accounts_.size() >= 2);
    const bool pw = mode_ == passwordLogin;
    passwordRow_->setVisible(pw);
    passwordSpace_->setVisible(!pw);
    setButtonText(mainButton_, mainLabel());
    // The demo button is hidden under the same condition that makes mainLabel show the countdown.
    demo_->setVisible(!(lastSend_ && seconds_ > 0));
}

// Finds out what the main button should do for this text. Text that is neither a phone number nor
// an email address is settled here without a call; for the rest the reply decides.
void LoginForm::refreshBtnText(const QString &text) {
    isTel_ = LoginModel::matchedTel(text);
    isEmail_ = LoginModel::matchedEmail(text);
    // Raised before the early return below as well, so text that needs no lookup still outdates a
    // reply that is on its way.
    const quint64 generation = ++lookupGeneration_;
    lookupPending_ = isTel_ || isEmail_;
    if (!isTel_ && !isEmail_) {
        btnText_ = QStringLiteral("注册 / 登录");
        rebuild();
        return;
    }
    QPointer<LoginForm> self(this);
    [](QPointer<LoginForm> self, QString text, quint64 generation) -> QCoro::Task<> {
        const auto found = co_await LoginModel::searchCode(text);
        // A reply for a text the field no longer holds (or an older one) changes nothing.
        if (!self || generation != self->lookupGeneration_ || self->accountCtrl_->text() != text)
            co_return;
        self->lookupPending_ = false;
        // No answer leaves the mode open. The next press of the main button then reaches the
        // default branch of loginSystem, which asks again.
        if (!found) {
            self->mode_ = undetermined;
            self->btnText_.clear();
        } else if (!found->id) {
            // An answer without an id is taken as an account that does not exist yet.
            self->mode_ = registerNew;
            self->btnText_ = QStringLiteral("注册新用户");
        } else if (found->setPassword.raw().value_or(false)) {
            self->mode_ = passwordLogin;
            self->btnText_ = QStringLiteral("登录");
        } else {
            // Reached for a known account whose setPassword is false or absent: without a password
            // the way in is a code.
            self->mode_ = codeLogin;
            self->btnText_ = QStringLiteral("获取验证码登录");
        }
        // The password row has to be visible before its field is given the focus, so rebuild comes
        // first.
        self->rebuild();
        self->focusPasswordIfShown();
    }(self, text, generation);
}

// Carries out a remembered wish to go to the password field. If the mode is another one or the
// form is not visible, the wish stays set for a later lookup; once met it is cleared, so the focus
// moves a single time.
void LoginForm::focusPasswordIfShown() {
    if (!focusPassword_ || mode_ != passwordLogin || !isVisible())
        return;
    focusPassword_ = false;
    password_->field()->setFocus(Qt::TabFocusReason);
}

// Returning true swallows the Tab, so Qt does not move the focus itself. That happens while a
// lookup is pending or when the password row is shown; otherwise Tab, and Shift+Tab throughout,
// keep their usual effect.
bool LoginForm::eventFilter(QObject *watched, QEvent *event) {
    if (watched == account_->field() && event->type() == QEvent::KeyPress) {
        const auto *k = static_cast<QKeyEvent *>(event);
        if (k->key() == Qt::Key_Tab && !(k->modifiers() & Qt::ShiftModifier)) {
            if (lookupPending_) {
                // The row may still come: the focus follows it then.
                focusPassword_ = true;
                return true;
            }
            if (mode_ == passwordLogin) {
                focusPassword_ = true;
                focusPasswordIfShown();
                return true;
            }
        }
    }
    return WindowState::eventFilter(watched, event);
}

// Starts over even if a countdown is running. A phone number waits 60 seconds and an email address
// 120, and the counters are set before rebuild because the label reads them.
void LoginForm::startCountDown(bool phone) {
    countDown_->stop();
    ticks_ = 0;
    tickCount_ = phone ? 60 : 120;
    seconds_ = tickCount_ - 1; // the label reads 59 (119) from the press on
    countDown_->start();
    rebuild();
}

void LoginForm::loginSystem() {
    // busy_ stays set across the waits below, open dialogs included, so a second press cannot send
    // another code or start another login.
    if (busy_)
        return;
    busy_ = true;
    [](QPointer<LoginForm> self) -> QCoro::Task<> {
        // Tied to the coroutine's scope, so each co_return below releases busy_ without doing it
        // by hand.
        const BusyReset<LoginForm> reset{self, &LoginForm::busy_};
        const QString account = self->accountCtrl_->text();
        if (account.isEmpty()) {
            Toast::show(self->accounts_.isEmpty() ? QStringLiteral("请输入你手机号或邮箱地址进行注册")
                                                  : QStringLiteral("请输入登录账号"));
            co_return;
        }
        // Checked again on the text as it is at the press; registerNew relies on isTel_ being
        // right for this account.
        self->isTel_ = LoginModel::matchedTel(account);
        self->isEmail_ = LoginModel::matchedEmail(account);
        if (!self->isTel_ && !self->isEmail_) {
            TipsArgs tips{.content = QStringLiteral("请输入正确的手机号或邮箱地址！")};
            co_await showTipsDialog(std::move(tips));
            co_return;
        }
        switch (self->mode_) {
        case passwordLogin: {
            const QString password = self->passwordCtrl_->text();
            if (password.isEmpty()) {
                TipsArgs tips{.content = QStringLiteral("密码不能为空！")};
                co_await showTipsDialog(std::move(tips));
                co_return;
            }
            // Awaited first, so loginApp does not start until the zone step for this account has
            // finished.
            co_await LoginModel::setAvailableZone(account);
            auto result = co_await LoginModel::loginApp(account, password);
            // self is not used after these waits, so this branch needs no check that the form
            // still exists.
            if (co_await LoginModel::LoginProcess(std::move(result)))
                MainForm::enter();
            co_return;
        }
        case codeLogin: {
            const bool sent = co_await sendOnce(account, QStringLiteral("login"));
            if (!self)
                co_return;
            self->lastSend_ = sent;
            // Without a sent code there is nothing to enter, so the dialog is not opened.
            if (!sent)
                co_return;
            co_await showScaffoldDialog(new LoginSmsForm(account));
            co_return;
        }
        case registerNew: {
            // Read before the wait: the field can be edited while the code is being sent, and
            // isTel_ would then describe another text.
            const bool phone = self->isTel_;
            const bool sent = co_await sendOnce(account, QStringLiteral("register"));
            if (!self)
                co_return;
            self->lastSend_ = sent;
            self->rebuild();
            if (!self->lastSend_)
                co_return;
            // Started before the dialog is awaited, so the time runs while the registration is
            // open.
            self->startCountDown(phone);
            ScaffoldDialogArgs args{.barrierDismissible = false, .width = RegisterForm::kWidth};
            co_await showScaffoldDialog(new RegisterForm(account, phone), std::move(args));
            co_return;
        }
        // The mode is not known yet, so this press only repeats the lookup; a further press acts
        // on its result.
        default: self->refreshBtnText(account); co_return;
        }
    }(QPointer<LoginForm>(this));
}

void LoginForm::openAccountChooser() {
    [](QPointer<LoginForm> self) -> QCoro::Task<> {
        CustomDialogArgs args;
        const auto picked = co_await showCustomDialog<int>(new AccountChooser(self->accounts_), std::move(args));
        // picked is empty when the dialog closes without a choice, and the index is checked
        // against accounts_ as it is now, after the wait.
        if (!self || !picked || *picked < 0 || *picked >= self->accounts_.size())
            co_return;
        const QString code = self->accounts_.at(*picked);
        self->accountCtrl_->setText(code);
        // Set after setText, because the editor's onChanged clears this flag and could otherwise
        // undo it. The lookup then moves the focus if the account logs in by password.
        self->focusPassword_ = true;
        self->refreshBtnText(code);
    }(QPointer<LoginForm>(this));
}

void LoginForm::forgetPassword() {
    [](QPointer<LoginForm> self) -> QCoro::Task<> {
        // The account is copied before the first wait, so the code and the dialog concern the same
        // one even if the field changes meanwhile.
        const QString account = self->accountCtrl_->text();
        const bool sent = co_await LoginModel::sendVerifyCode(account, QStringLiteral("reset_password"));
        if (!sent || !self)
            co_return;
        ScaffoldDialogArgs args{.width = 500};
        const auto password = co_await showScaffoldDialog<QString>(new ResetPassForm(account), std::move(args));
        // The new password is only filled in; logging in still takes a press.
        if (self && password)
            self->passwordCtrl_->setText(*password);
    }(QPointer<LoginForm>(this));
}

void LoginForm::openDemo() {
    [](QPointer<LoginForm>) -> QCoro::Task<> {
        co_await showScaffoldDialog(new SelectTradeForm());
    }(QPointer<LoginForm>(this));
}

// Leaves the application's main event loop with exit code 0, so closing this window ends the
// program.
void LoginForm::onWindowClose() { QCoreApplication::exit(0); }

QWidget *LoginForm::title() {
    auto *t = new QWidget;
    auto *l = new QHBoxLayout(t);
    l->setContentsMargins(10, 0, 10, 0);
    auto *label = text(titleText(), TST::onPrimary(13));
    label->setObjectName(QStringLiteral("windowTitle"));
    l->addWidget(label);
    l->addStretch();
    return t;
}

// Made once with the state, so the card and what was typed live as long as the screen.
QWidget *LoginForm::body() { return body_; }

namespace {

// Runs `work` on the turn of the event loop after the first paint of a widget
// of `screen`'s window: what the login window's first frame does not need
// waits until that frame is painted.
class LoginFirstFrame : public QObject {
public:
    LoginFirstFrame(QWidget *screen, std::function<void()> work)
        : QObject(screen), screen_(screen), work_(std::move(work)) {
        // Installed on the application, the filter sees the events of all widgets in the main
        // thread, which is why eventFilter has to pick out those of the right window.
        qApp->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject *o, QEvent *e) override {
        if (e->type() != QEvent::Paint || done_)
            return false;
        auto *w = qobject_cast<QWidget *>(o);
        // The windows are compared when the event comes, not at construction, so it does not
        // matter if the screen is placed in its window later.
        if (!w || w->window() != screen_->window())
            return false;
        // Set at once, so that further paints before the timer fires cannot schedule the work
        // twice.
        done_ = true;
        qApp->removeEventFilter(this);
        // The filter runs before the widget receives its paint, so the work is put off to a later
        // turn. With this as context it is dropped if the screen, which owns this object, is
        // destroyed first.
        QTimer::singleShot(0, this, [this] {
            work_();
            deleteLater();
        });
        // The paint event must go on to its widget, or this first frame would lack it.
        return false;
    }

private:
    QWidget *screen_;
    std::function<void()> work_;
    bool done_ = false;
};

} // namespace

void LoginForm::showEvent(QShowEvent *e) {
    WindowState::showEvent(e);
    // A widget gets a show event each time it is shown again; the work below belongs to the first
    // one.
    if (firstShown_)
        return;
    firstShown_ = true;
    new LoginFirstFrame(this, [this] {
        // Read inside the deferred work, so it is the size the window has once its first frame is
        // painted.
        ENV::screenSize = window()->size();
        LoginModel::postDeviceInfo();
    });
}

