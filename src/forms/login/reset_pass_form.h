#pragma once

#include "forms/login/code_password_form.h"

class ExIconButton;

// Sets a new password after the code sent to the account has been checked;
// closes with the new password, which the login form puts into its field.
class ResetPassForm : public CodePasswordForm {
    Q_OBJECT
public:
    explicit ResetPassForm(QString account, QWidget *parent = nullptr);

    ExIconButton *confirmButton() const { return confirm_; }
    void confirm();

protected:
    QString wrongCodeText() const override { return QStringLiteral("验证码不正确，请查看手机短信"); }

private:
    ExIconButton *confirm_ = nullptr;
};
