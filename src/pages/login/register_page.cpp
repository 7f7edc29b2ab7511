/*
 * Registers a new account on one page: account, code, password twice, then the trade page. Edits,
 * replies and countdown ticks change a few flags and call redraw(), which works out from them what
 * is visible, enabled and coloured. A valid account brings up the code button, requestCode() sends
 * the code and starts the wait, and checkCode() sets verified_, which unlocks the password fields.
 * nextStep() checks the whole input again before it moves on.
 */
#include "pages/login/register_page.h"

#include "forms/login/login_parts.h"
#include "model/login_model.h"
#include "pages/login/select_trade_page.h"
#include "util/code_count_down.h"
#include "util/toast.h"
#include "widgets/button/ex_icon_button.h"
#include "widgets/dialog/dialog_function.h"
#include "widgets/editor/text_editor.h"
#include "widgets/paint/fade.h"
#include "widgets/routes/routes.h"
#include "util/theme.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QVariantAnimation>
#include <QTimer>
#include <QVBoxLayout>
#include <algorithm>
#include <utility>

using namespace login_parts;

namespace register_page {

// One width for the labels, so the fields of the card start at the same x.
constexpr int kLabelWidth = 80;

// palette() returns a const reference, so the colour is changed in a copy and set back; the other
// palette roles stay as they were.
void tint(QLabel *label, const QColor &color) {
    QPalette p = label->palette();
    p.setColor(QPalette::WindowText, color);
    label->setPalette(p);
}

QLabel *rowLabel(const QString &t) {
    auto *l = text(t, {.fontSize = 14.2, .color = ThemeColor::text()});
    l->setFixedWidth(kLabelWidth);
    return l;
}

// One row of the card: the label, the field, and what stands at its end.
QWidget *row(QLabel *label, QWidget *field, QWidget *end = nullptr) {
    // The layout gives the parts to this widget as their parent, so they are deleted with it. The
    // field has the only stretch and takes the width that label and end leave.
    auto *w = new QWidget;
    auto *l = new QHBoxLayout(w);
    l->setContentsMargins(15, 6, 10, 6);
    l->addWidget(label);
    l->addWidget(field, 1);
    if (end)
        l->addWidget(end);
    w->setMinimumHeight(56);
    return w;
}

// The toasts of "下一步": at the bottom, for five seconds.
void told(const QString &message) { Toast::show(message, {.duration = 5000, .position = ToastPosition::bottom()}); }

} // namespace register_page


// The controllers exist from here on while the editors come with buildBody(), so the texts can be
// read before there is a body.
RegisterPage::RegisterPage(QWidget *parent)
    : InfoPageState(parent), accountCtrl_(new TextController(QString(), this)),
      codeCtrl_(new TextController(QString(), this)), passwordCtrl_(new TextController(QString(), this)),
      repeatCtrl_(new TextController(QString(), this)), countDown_(new CodeCountDown(this)) {
    setObjectName(QStringLiteral("RegisterPage"));
    // A tick changes the seconds on the waiting button and can change the code label's colour, so
    // it redraws.
    connect(countDown_, &CodeCountDown::ticked, this, [this] { redraw(); });
}

int RegisterPage::secondsLeft() const { return countDown_->secondsLeft(); }

QList<QWidget *> RegisterPage::buildHeaderActions() { return {closeButton(this)}; }

// Builds the widgets in their resting state; the redraw() at the end gives them their first real
// one. The pairs of buttons are both created here, and redraw() picks which of each pair shows.
QWidget *RegisterPage::buildBody() {
    auto *body = new QWidget;
    auto *l = new QVBoxLayout(body);
    l->setContentsMargins(12, 15, 12, 20);
    l->setSpacing(25);

    auto *card = new QWidget;
    card->setObjectName(QStringLiteral("registerCard"));
    card->setAutoFillBackground(true);
    QPalette pal = card->palette();
    pal.setColor(QPalette::Window, ThemeColor::card());
    card->setPalette(pal);
    auto *cl = new QVBoxLayout(card);
    cl->setContentsMargins(0, 5, 0, 5);
    cl->setSpacing(0);

    const TextStyle field{.fontSize = 14.2};
    // Each edit updates the flags behind the code button, while Enter just tells the user when the
    // account is not valid.
    account_ = new TextEditor({.controller = accountCtrl_,
                               .onSubmitted = [this](const QString &) { accountSubmitted(); },
                               .onChanged = [this](const QString &t) { accountChanged(t); },
                               .borderColor = ThemeColor::outline(),
                               .keyboardType = KeyboardType::email,
                               .style = field,
                               .autofocus = true});
    account_->setObjectName(QStringLiteral("accountEditor"));

    // "获验证码" on the primary colour, or the grey wait; the pair fades in and out.
    codeBox_ = new QWidget;
    auto *bl = new QHBoxLayout(codeBox_);
    bl->setContentsMargins(0, 0, 0, 0);
    // Both as wide as the longest wait ("等待119秒"), so the row keeps its width.
    codeAsk_ = button(QStringLiteral("获验证码"), {.fontSize = 13, .color = QColor(Qt::white)}, [this] { requestCode(); },
                      96 - 12, 30 - 12, RGB::primary);
    codeAsk_->setObjectName(QStringLiteral("codeButton"));
    // Has the same handler as the other one, because codeSent_ stays true after the wait has run
    // out: from then on a press on this button asks for the next code.
    codeWait_ = button(QString(), {.fontSize = 13, .color = KitColor::secondaryText()}, [this] { requestCode(); },
                       96 - 12, 30 - 12);
    codeWait_->setObjectName(QStringLiteral("codeButton"));
    bl->addWidget(codeAsk_);
    bl->addWidget(codeWait_);
    // Transparent and hidden is the state redraw() fades in from when the account first becomes
    // valid.
    Fade::on(codeBox_)->setOpacity(0);
    codeBox_->hide();
    cl->addWidget(register_page::row(register_page::rowLabel(QStringLiteral("手机号 或\n电子邮箱：")), account_, codeBox_));

    // Digits only and at most four, which fits checkCode(): it acts once the fourth character is
    // in.
    code_ = new TextEditor({.controller = codeCtrl_,
                            .onChanged = [this](const QString &t) { checkCode(t); },
                            .borderColor = ThemeColor::outline(),
                            .keyboardType = KeyboardType::number,
                            .style = field,
                            .maxLength = 4,
                            .inputFormatters = QList<InputFormatter>{allowFormatter(QRegularExpression(QStringLiteral("[0-9]")))}});
    code_->setObjectName(QStringLiteral("codeEditor"));
    codeLabel_ = register_page::rowLabel(QStringLiteral("验  证  码："));
    cl->addWidget(register_page::row(codeLabel_, code_));

    password_ = new TextEditor({.controller = passwordCtrl_,
                                .onChanged = [this](const QString &) { redraw(); },
                                .borderColor = ThemeColor::outline(),
                                .hintText = QString(),
                                .style = field});
    password_->setObjectName(QStringLiteral("passwordEditor"));
    passwordLabel_ = register_page::rowLabel(QStringLiteral("密\u3000\u3000码："));
    cl->addWidget(register_page::row(passwordLabel_, password_));
    repeat_ = new TextEditor({.controller = repeatCtrl_,
                              .onSubmitted = [this](const QString &) { nextStep(); },
                              .textInputAction = TextInputAction::done,
                              .onChanged = [this](const QString &) { redraw(); },
                              .borderColor = ThemeColor::outline(),
                              .hintText = QString(),
                              .style = field});
    repeat_->setObjectName(QStringLiteral("repeatEditor"));
    repeatLabel_ = register_page::rowLabel(QStringLiteral("重输密码："));
    cl->addWidget(register_page::row(repeatLabel_, repeat_));
    l->addWidget(card);

    // Always pressable; in the primary colour once everything is filled in.
    for (bool ready : {false, true}) {
        // Made twice with the same action. The grey one can be pressed too, so that nextStep() can
        // say what is still missing.
        auto *b = button(QStringLiteral("下一步"), {.fontSize = 15, .color = QColor(Qt::white)}, [this] { nextStep(); },
                         260 - 12, 45 - 12, ready ? RGB::primary : KitColor::thinLine());
        // The conditional names one of the two members, and the assignment goes to it: the first
        // pass fills nextIdle_, the second nextReady_.
        b->setObjectName(QStringLiteral("nextButton"));
        (ready ? nextReady_ : nextIdle_) = b;
        l->addWidget(b, 0, Qt::AlignHCenter);
    }
    l->addStretch(1);
    // Has to come last, since redraw() uses nearly every widget made above.
    redraw();
    return body;
}

ExIconButton *RegisterPage::codeButton() const { return codeSent_ ? codeWait_ : codeAsk_; }

// Ready means verified and filled in, not that the input is acceptable. With "abc123" and "abc124"
// the coloured button shows, and nextStep() then refuses the mismatch.
ExIconButton *RegisterPage::nextButton() const {
    const bool ready = !accountCtrl_->text().isEmpty() && verified_ && !passwordCtrl_->text().isEmpty()
                       && !repeatCtrl_->text().isEmpty();
    return ready ? nextReady_ : nextIdle_;
}

// Derives the look of the page from the flags and can be called at will; whatever changes a flag
// calls it afterwards.
void RegisterPage::redraw() {
    // A tick may come before buildBody() has run; account_ is the first editor made there and
    // stands for the rest.
    if (!account_)
        return;
    const bool shown = isTel_ || isEmail_;
    // Fades just when the state flips. Otherwise a key press or a tick would start the 300 ms fade
    // anew.
    if (shown != codeShown_) {
        codeShown_ = shown;
        if (shown)
            codeBox_->show();
        QVariantAnimation *anim = Fade::on(codeBox_)->animate(shown ? 1.0 : 0.0, 300);
        // Fading in shows the box first, fading out hides it last, or there would be nothing to
        // see of the fade.
        if (!shown)
            connect(anim, &QVariantAnimation::finished, codeBox_, [this] {
                // Asked again at the end: if the account became valid during those 300 ms, the box
                // has to stay.
                if (!codeShown_)
                    codeBox_->hide();
            });
    }
    codeAsk_->setVisible(!codeSent_);
    codeWait_->setVisible(codeSent_);
    // Set on each call, even while the button is hidden, so it reads correctly as soon as it
    // shows: 119 seconds left gives "等待119秒".
    setButtonText(codeWait_, QStringLiteral("等待%1秒").arg(countDown_->secondsLeft()));

    // The whole "or" is the condition: the label is dark while a code is awaited or once it has
    // been verified, and grey otherwise.
    register_page::tint(codeLabel_, countDown_->secondsLeft() > 0 || verified_ ? ThemeColor::text() : KitColor::secondaryText());
    // Both password rows stay locked, grey and without placeholder until the code is verified.
    for (auto [label, editor] : {std::pair{passwordLabel_, password_}, std::pair{repeatLabel_, repeat_}}) {
        register_page::tint(label, verified_ ? ThemeColor::text() : KitColor::secondaryText());
        editor->field()->setEnabled(verified_);
        editor->field()->setPlaceholderText(verified_ ? QStringLiteral("含字母、数字，至少6个字符") : QString());
    }
    QWidget *next = nextButton();
    nextReady_->setVisible(next == nextReady_);
    nextIdle_->setVisible(next == nextIdle_);
}

// The flags follow the text on each edit, and requestCode() relies on them without matching the
// account again.
void RegisterPage::accountChanged(const QString &text) {
    isTel_ = LoginModel::matchedTel(text);
    isEmail_ = LoginModel::matchedEmail(text);
    redraw();
}

void RegisterPage::accountSubmitted() {
    // Only an account that is neither is told; a valid one moves on to the code.
    const QString account = accountCtrl_->text();
    if (!LoginModel::matchedTel(account) && !LoginModel::matchedEmail(account))
        Toast::show(QStringLiteral("请输入正确的手机号或邮箱地址进行注册"));
}

void RegisterPage::requestCode() {
    // Turns away an invalid account, a wait still running and a request already under way. asking_
    // covers the gap between the press and the start of the countdown.
    if (!(isTel_ || isEmail_) || countDown_->secondsLeft() > 0 || asking_)
        return;
    asking_ = true;
    // Without captures because the closure ends with this statement; the QPointer parameter lives
    // in the coroutine's frame. The body runs at once up to its first co_await, so self needs no
    // test before that.
    [](QPointer<RegisterPage> self) -> QCoro::Task<> {
        const BusyReset<RegisterPage> reset{self, &RegisterPage::asking_};
        const QString account = self->accountCtrl_->text();
        // Kept from before the awaits, as further typing may change isTel_; it decides the wording
        // of the toast and the length of the wait.
        const bool tel = self->isTel_;
        const auto found = co_await LoginModel::searchCode(account);
        if (!self || !found)
            co_return;
        // An id means the account exists, so the user is told and no code goes out.
        if (found->id) {
            TipsArgs tips{.content = QStringLiteral("账号【") + account + QStringLiteral("】已经注册！请输入其他账号")};
            co_await showTipsDialog(std::move(tips));
            co_return;
        }
        const bool sent = co_await LoginModel::sendVerifyCode(account, QStringLiteral("register"));
        if (!self)
            co_return;
        // A failed send sets this to false too, which brings "获验证码" back in place of the wait.
        self->codeSent_ = sent;
        if (sent) {
            Toast::show(QStringLiteral("已向注册的") + (tel ? QStringLiteral("手机：") : QStringLiteral("邮箱地址："))
                        + account + QStringLiteral("发送了验证码，请输入里面的验证码"));
            self->code_->field()->setFocus();
            // Reads 59 (119) from the send on, so no second code can be asked for before the first tick.
            self->countDown_->start(CodeCountDown::ticksFor(tel));
        }
        self->redraw();
    }(QPointer<RegisterPage>(this));
}

// Runs on each edit of the code field and waits for the fourth character: "123" does nothing,
// "1234" is sent to be verified.
void RegisterPage::checkCode(const QString &code) {
    if (code.size() <= 3)
        return;
    [](QPointer<RegisterPage> self, QString code) -> QCoro::Task<> {
        const auto result = co_await LoginModel::verifySmsCode(self->accountCtrl_->text(), code, QStringLiteral("register"));
        if (!self)
            co_return;
        // 0 alone means verified. -1 (expired) and -2 (wrong) get a dialog below; other results
        // end without a message.
        self->verified_ = result == 0;
        self->redraw();
        if (result != -1 && result != -2)
            co_return;
        // A named text: g++ 12 destroys a conditional's temporary inside co_await twice.
        const QString said = result == -1 ? QStringLiteral("验证码已过期，请重新获取验证码") : QStringLiteral("验证码不正确，请核对");
        co_await showCertainDialog(said);
        if (!self)
            co_return;
        // Emptied after the dialog so that a new code can be typed; its fourth digit starts the
        // next check.
        self->codeCtrl_->setText(QString());
        self->redraw();
    }(QPointer<RegisterPage>(this), code);
}

// Checks in the order of the rows and reports just the first problem. The code comes before the
// passwords, because their fields are locked until it is verified.
void RegisterPage::nextStep() {
    const QString account = accountCtrl_->text();
    const QString password = passwordCtrl_->text();
    if (account.isEmpty())
        return register_page::told(QStringLiteral("账号不能为空"));
    if (!verified_)
        return register_page::told(QStringLiteral("验证码不匹配！"));
    if (password.isEmpty())
        return register_page::told(QStringLiteral("密码不能为空！"));
    if (password != repeatCtrl_->text())
        return register_page::told(QStringLiteral("两次密码输入不一致！，请重新输入"));
    // Comes after the comparison, so testing one of the two equal texts is enough.
    if (!LoginModel::matchedPassword(password))
        return register_page::told(QStringLiteral("为了你的数据安全，密码输入含字母、数字，至少6个字符的密码"));
    // Opened without waiting for an answer. The task is named and marked unused to keep the
    // compiler quiet; letting go of it does not cancel the navigation.
    auto opening = Routes::inst().to(new SelectTradePage(account, password, true));
    Q_UNUSED(opening);
}
