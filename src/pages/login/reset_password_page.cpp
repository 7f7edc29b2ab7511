/*
 * Changes the signed-in account's password from two fields that have to match. Their text lives in
 * two controllers owned by the page, so confirm() reads those and not the editor widgets. Both the
 * confirm button and the done key of the second field start confirm(). It checks the input
 * locally, sends it, and afterwards brings the password remembered on the device into line. The
 * sending_ flag stops a second request while one is under way.
 */
#include "pages/login/reset_password_page.h"

#include "forms/login/login_parts.h"
#include "model/login_model.h"
#include "util/credential_store.h"
#include "util/firm.h"
#include "util/theme.h"
#include "util/toast.h"
#include "widgets/button/ex_icon_button.h"
#include "widgets/editor/text_editor.h"
#include "widgets/layout/flex_list.h"
#include "widgets/routes/routes.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QVBoxLayout>

namespace reset_password_page {

const QString &ruleText() {
    static const QString t = QStringLiteral("为了你的数据安全\n密码中必须包含字母、数字，至少6个字符");
    return t;
}

// The fixed label width of 100 makes the editors of both rows start at the same x, whatever the
// length of the label; the editor takes the remaining width through its stretch of 1.
QWidget *passwordRow(const QString &label, TextEditor *editor) {
    auto *w = new QWidget;
    auto *l = new QHBoxLayout(w);
    l->setContentsMargins(10, 5, 10, 5);
    auto *t = login_parts::text(label, TST::content());
    t->setFixedWidth(100);
    l->addWidget(t);
    l->addWidget(editor, 1);
    return w;
}

} // namespace reset_password_page

// The controllers are created here and not in buildBody(), as children of the page, so they exist
// before the editors do and are deleted with the page.
ResetPasswordPage::ResetPasswordPage(QWidget *parent)
    : InfoPageState(parent), passwordCtrl_(new TextController(QString(), this)),
      repeatCtrl_(new TextController(QString(), this)) {
    setObjectName(QStringLiteral("ResetPasswordPage"));
}

QList<QWidget *> ResetPasswordPage::buildHeaderActions() { return {login_parts::closeButton(this)}; }

QWidget *ResetPasswordPage::buildBody() {
    using namespace reset_password_page;
    auto *body = new QWidget;
    auto *l = new QVBoxLayout(body);
    l->setContentsMargins(0, 10, 0, 20);
    l->setSpacing(15);
    auto *notice = login_parts::text(ruleText(), TST::hint());
    notice->setAlignment(Qt::AlignCenter);
    notice->setObjectName(QStringLiteral("passwordRule"));
    l->addWidget(notice);
    password_ = new TextEditor({.controller = passwordCtrl_, .style = TST::content(), .autofocus = true, .obscureText = true});
    password_->setObjectName(QStringLiteral("passwordEditor"));
    // Pressing done here does the same as the button below. The returned task is dropped on
    // purpose: a QCoro task starts at once and runs on without its handle.
    repeat_ = new TextEditor({.controller = repeatCtrl_,
                              .onSubmitted = [this](const QString &) { (void)confirm(); },
                              .textInputAction = TextInputAction::done,
                              .style = TST::content(),
                              .obscureText = true});
    repeat_->setObjectName(QStringLiteral("repeatEditor"));
    l->addWidget(new CardContainer({passwordRow(QStringLiteral("输入新密码："), password_),
                                    passwordRow(QStringLiteral("重输新密码："), repeat_)},
                                   {.padding = Insets::symmetric(0, 5)}));
    auto *button = login_parts::button(QStringLiteral("确认更改"), TST::onPrimary(15), [this] { (void)confirm(); },
                                       std::nullopt, 45 - 12, RGB::primary);
    button->setObjectName(QStringLiteral("confirmButton"));
    button->setContentsMargins(20, 0, 20, 0);
    confirm_ = button;
    l->addWidget(button);
    l->addStretch(1);
    return body;
}

// The order of the checks decides which message appears. Two empty fields are equal, so they pass
// the first check and get the "empty" message; one empty and one filled field is reported as a
// mismatch.
QCoro::Task<> ResetPasswordPage::confirm() {
    if (sending_)
        co_return;
    const QString password = passwordCtrl_->text();
    if (password != repeatCtrl_->text()) {
        Toast::show(QStringLiteral("两次输入密码不一致"));
        co_return;
    }
    if (password.isEmpty()) {
        Toast::show(QStringLiteral("新密码不能为空！"));
        co_return;
    }
    if (!LoginModel::matchedPassword(password)) {
        Toast::show(reset_password_page::ruleText(), {.position = ToastPosition::center()});
        co_return;
    }
    QPointer<ResetPasswordPage> self(this);
    sending_ = true;
    // Clears sending_ on whichever co_return ends the coroutine; it works through the QPointer
    // because the page may be gone by then.
    const login_parts::BusyReset<ResetPasswordPage> reset{self, &ResetPasswordPage::sending_};
    // Copied before the request, so the store below is updated for the account that was sent even
    // if Firm::data changes meanwhile. The code must be set, as it is dereferenced unchecked.
    const QString account = *Firm::data.code;
    if (!co_await LoginModel::resetPassword(account, password))
        co_return;
    // Only a password the device already remembers is replaced; none is stored anew.
    if (CredentialStore::password(account))
        CredentialStore::putPassword(account, password);
    // Told even if the page has been closed, since the password did change; only going back needs
    // the page.
    Toast::show(QStringLiteral("密码修改成功！"));
    if (self)
        Routes::inst().back();
}
