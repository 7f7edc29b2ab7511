/*
 * Replaces the password of an existing account and returns the new one to whoever opened the form.
 * The code editor feeds CodePasswordForm::checkCode(), while confirm() handles the two password
 * fields. confirm() validates locally, sends the reset, updates the stored password if the account
 * is in the saved list, and closes the route with the password as its result. Unlike the login and
 * registration forms, it does not sign in.
 */
#include "forms/login/reset_pass_form.h"

#include "forms/login/login_parts.h"
#include "model/login_model.h"
#include "util/credential_store.h"
#include "util/sp_util.h"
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

namespace {
// Builds the same kind of row as login_parts::labelled(), with the caption width fixed at 100 so
// that the code row and both password rows line up.
QWidget *labelledInResetPassForm(const QString &label, TextEditor *editor) {
    auto *row = new QWidget;
    auto *l = new QHBoxLayout(row);
    l->setContentsMargins(0, 0, 0, 0);
    auto *t = text(label, {.fontSize = 14.2, .fontWeight = 700, .color = ThemeColor::text()});
    t->setFixedWidth(100);
    l->addWidget(t);
    l->addWidget(editor);
    l->addStretch();
    return row;
}
} // namespace

ResetPassForm::ResetPassForm(QString account, QWidget *parent)
    : CodePasswordForm(std::move(account), QStringLiteral("reset_password"), parent) {
    setObjectName(QStringLiteral("ResetPassForm"));
    auto *l = new QVBoxLayout(this);
    l->setContentsMargins(30, 25, 30, 25);
    l->setSpacing(12);
    l->addWidget(text(QStringLiteral("重设密码"), {.fontSize = 17, .fontWeight = 700, .color = ThemeColor::text()}));
    l->addWidget(text(QStringLiteral("已向您的手机号发送了验证短信，请输入里面的4位验证码..."),
                      {.fontSize = 13, .color = KitColor::secondaryText()}));
    // The filter drops anything but digits and the length stops at 4, so checkCode() is called on
    // each change with at most four digits, including while the code is still incomplete.
    code_ = new TextEditor({.width = 200,
                            .controller = codeCtrl_,
                            .onChanged = [this](const QString &t) { checkCode(t); },
                            .fillColor = KitColor::fieldFill(),
                            .keyboardType = KeyboardType::number,
                            .style = TextStyle{.fontSize = 17, .fontWeight = 700, .letterSpacing = 2},
                            .autofocus = true,
                            .maxLength = 4,
                            .inputFormatters = QList<InputFormatter>{allowFormatter(QRegularExpression(QStringLiteral("[0-9]")))}});
    code_->setObjectName(QStringLiteral("codeEditor"));
    l->addWidget(labelledInResetPassForm(QStringLiteral("验\u3000证\u3000码："), code_));

    // The password rows and their hint share one widget, so a single visibility change covers them
    // all.
    passwordBlock_ = new QWidget;
    auto *pb = new QVBoxLayout(passwordBlock_);
    pb->setContentsMargins(0, 0, 0, 0);
    password_ = new TextEditor({.width = 200, .controller = passwordCtrl_,
                                .borderColor = ThemeColor::outline(), .style = TextStyle{.fontSize = 14.2}, .obscureText = true});
    password_->setObjectName(QStringLiteral("passwordEditor"));
    // Enter here and the button below both call confirm(), so whichever comes second during a run
    // is dropped by busy_.
    repeat_ = new TextEditor({.width = 200, .controller = repeatCtrl_,
                              .onSubmitted = [this](const QString &) { confirm(); }, .borderColor = ThemeColor::outline(),
                              .style = TextStyle{.fontSize = 14.2},
                              .obscureText = true});
    repeat_->setObjectName(QStringLiteral("repeatEditor"));
    pb->addWidget(labelledInResetPassForm(QStringLiteral("输入新密码："), password_));
    pb->addWidget(labelledInResetPassForm(QStringLiteral("重输新密码："), repeat_));
    pb->addWidget(text(QStringLiteral("提示：密码中必须包含字母、数字，至少6个字符"),
                       {.fontSize = 12, .color = KitColor::secondaryText()}));
    l->addWidget(passwordBlock_);

    // No width is given, so the layout decides it; the height is 45 - 12 = 33.
    confirm_ = button(QStringLiteral("确认更改"), {.fontSize = 13.6, .color = QColor(Qt::white)}, [this] { confirm(); },
                      std::nullopt, 45 - 12, RGB::primary);
    confirm_->setObjectName(QStringLiteral("confirmButton"));
    l->addSpacing(10);
    l->addWidget(confirm_);
    rebuild();
}

void ResetPassForm::confirm() {
    if (busy_)
        return;
    // Set before the coroutine starts and cleared by BusyReset at whichever co_return ends it, so
    // a rejected input can be corrected and sent again.
    busy_ = true;
    [](QPointer<ResetPassForm> self) -> QCoro::Task<> {
        const BusyReset<ResetPassForm> reset{self, &ResetPassForm::busy_};
        const QString password = self->passwordCtrl_->text();
        // Two empty fields are equal and pass this test, which is why emptiness is checked next. A
        // password with an empty repeat is reported as a mismatch.
        if (password != self->repeatCtrl_->text()) {
            Toast::show(QStringLiteral("两次输入密码不一致"));
            co_return;
        }
        if (password.isEmpty()) {
            Toast::show(QStringLiteral("新密码不能为空！"));
            co_return;
        }
        if (!LoginModel::matchedPassword(password)) {
            Toast::show(QStringLiteral("为了你的数据安全\n密码中必须包含字母、数字，至少6个字符"),
                        {.position = ToastPosition::center()});
            co_return;
        }
        const QString account = self->account_;
        // Stops if the reset fails or if the form went away during the request, since closing the
        // route below needs a living `self`.
        if (!co_await LoginModel::resetPassword(account, password) || !self)
            co_return;
        // A missing list becomes an empty one, so the loop is skipped and the reset still ends
        // normally.
        const auto saved = SpUtil::getObjectList(QStringLiteral("accountList")).value_or(QList<nlohmann::ordered_json>());
        // The order of the tests matters: contains() guards the lookup, because operator[] on a
        // const object needs an existing key, and is_string() guards get(), which throws for
        // another type. Entries of another shape are passed over.
        for (const auto &m : saved)
            if (m.is_object() && m.contains("code") && m["code"].is_string()
                && m["code"].get<std::string>() == account.toStdString()) {
                // The password is stored just for an account that is already in the saved list;
                // resetting an unlisted one leaves the store as it was. One match is enough, as
                // the store is addressed by the account.
                CredentialStore::putPassword(account, password);
                break;
            }
        Toast::show(QStringLiteral("密码修改成功！"));
        // The result is a QString inside std::any, so the code that opened the route has to cast
        // it to exactly that type.
        ModalRoute::closeOwn(self, std::any(password));
    }(QPointer<ResetPassForm>(this));
}
