/*
 * Sets a password for an account whose code has been checked and signs in with it at once. The
 * code editor, the verified_ flag and the controllers come from CodePasswordForm; this class adds
 * the wording, the password rows and the final run. rebuild() swaps the two enter buttons when
 * verified_ changes, and enterSystem() goes through local checks, password reset, zone lookup,
 * sign-in and the main window, in that order. busy_ keeps a second run from starting meanwhile.
 */
#include "forms/login/login_sms_form.h"

#include "forms/home/main_form.h"
#include "forms/login/login_parts.h"
#include "model/login_model.h"
#include "util/toast.h"
#include "widgets/button/ex_icon_button.h"
#include "widgets/dialog/dialog_function.h"
#include "widgets/dialog/modal_route.h"
#include "widgets/editor/text_editor.h"
#include "util/theme.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QVBoxLayout>

using namespace login_parts;

// phone_ is worked out from the member account_, which the base has filled by then; the parameter
// has already been moved from.
LoginSmsForm::LoginSmsForm(QString account, QWidget *parent)
    : CodePasswordForm(std::move(account), QStringLiteral("login"), parent), phone_(LoginModel::matchedTel(account_)) {
    setObjectName(QStringLiteral("LoginSmsForm"));
    setAutoFillBackground(true);
    auto *l = new QVBoxLayout(this);
    l->setContentsMargins(30, 25, 30, 25);
    l->setSpacing(12);
    l->addWidget(text(QStringLiteral("商户登录"), TST::headline()));
    l->addWidget(text(QStringLiteral("已向您的账号") + account_ + QStringLiteral("发送了")
                          + (phone_ ? QStringLiteral("验证短信") : QStringLiteral("邮件"))
                          + QStringLiteral("，请输入里面的4位验证码..."),
                      {.fontSize = 13, .color = KitColor::secondaryText()}));
    l->addWidget(labelled(QStringLiteral("验  证  码："), 80, buildCodeEditor()));

    passwordBlock_ = new QWidget;
    auto *pb = new QVBoxLayout(passwordBlock_);
    pb->setContentsMargins(0, 0, 0, 0);
    pb->addWidget(text(QStringLiteral("请设置登录密码（必须包含字母、数字，至少6个字符）"),
                       TST::hint()));
    password_ = new TextEditor({.width = 200, .controller = passwordCtrl_,
                                .borderColor = ThemeColor::outline(), .style = TextStyle{.fontSize = 14.2}});
    password_->setObjectName(QStringLiteral("passwordEditor"));
    // Enter in the repeat field starts the same run as the button, so both go through the busy_
    // check.
    repeat_ = new TextEditor({.width = 200, .controller = repeatCtrl_,
                              .onSubmitted = [this](const QString &) { enterSystem(); },
                              .borderColor = ThemeColor::outline(),
                              .hintText = QStringLiteral("请输入"), .style = TextStyle{.fontSize = 14.2}});
    repeat_->setObjectName(QStringLiteral("repeatEditor"));
    pb->addWidget(labelled(QStringLiteral("密\u3000\u3000码："), 80, password_));
    pb->addWidget(labelled(QStringLiteral("重输密码："), 80, repeat_));
    l->addWidget(passwordBlock_);

    addEnterButtons(l, [this] { enterSystem(); });
    // Stays last: rebuild() uses enterIdle_ and enterReady_, which must be set by then.
    rebuild();
}

QString LoginSmsForm::wrongCodeText() const {
    return QStringLiteral("验证码不正确，请查看") + (phone_ ? QStringLiteral("手机短信") : QStringLiteral("邮箱验证码"));
}

void LoginSmsForm::afterExpired() { ModalRoute::closeOwn(this); }

void LoginSmsForm::rebuild() {
    // One of the two buttons shows at a time, by the same test that enterButton() uses to pick
    // one.
    enterIdle_->setVisible(!verified_);
    enterReady_->setVisible(verified_);
    CodePasswordForm::rebuild();
}

void LoginSmsForm::enterSystem() {
    if (busy_)
        return;
    busy_ = true;
    // The lambda captures nothing and takes the form as a parameter: a coroutine keeps its
    // parameters in its own frame, while captures would go with the temporary lambda at the first
    // suspension.
    [](QPointer<LoginSmsForm> self) -> QCoro::Task<> {
        // Clears busy_ at each co_return below, and also if an exception ends the run.
        const BusyReset<LoginSmsForm> reset{self, &LoginSmsForm::busy_};
        const ToastArgs centred{.position = ToastPosition::center()};
        if (!self->verified_) {
            TipsArgs tips{.content = QStringLiteral("请输入正确的短信验证码")};
            co_await showTipsDialog(std::move(tips));
            co_return;
        }
        // Account and password are copied before the first request. The steps after it use these
        // copies and not `self`, so they can finish even if the form is closed meanwhile.
        const QString account = self->account_;
        const QString password = self->passwordCtrl_->text();
        if (password.isEmpty()) {
            Toast::show(QStringLiteral("密码不能为空！"), centred);
            co_return;
        }
        // The cheap local checks run first and each ends the run with its own message, so a
        // mistyped repeat is reported before the strength rule is tried.
        if (password != self->repeatCtrl_->text()) {
            Toast::show(QStringLiteral("两次密码输入不一致！，请重新输入"), centred);
            co_return;
        }
        if (!LoginModel::matchedPassword(password)) {
            Toast::show(QStringLiteral("为了你的数据安全\n密码必须包含字母、数字，至少6个字符"), centred);
            co_return;
        }
        // The new password has to be stored by the service before loginApp() can use it; a failed
        // reset ends the run here and leaves the form open.
        if (!co_await LoginModel::resetPassword(account, password))
            co_return;
        co_await LoginModel::setAvailableZone(account);
        auto result = co_await LoginModel::loginApp(account, password);
        // The main window opens when LoginProcess() accepts the sign-in result; otherwise the form
        // stays as it is.
        if (co_await LoginModel::LoginProcess(std::move(result)))
            MainForm::enter();
    }(QPointer<LoginSmsForm>(this));
}
