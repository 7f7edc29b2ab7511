#pragma once

#include "forms/login/code_password_form.h"

class ExIconButton;

// The way in for an account without a password: the code sent to it is
// checked, then a new password is set and the account signs in with it.
class LoginSmsForm : public CodePasswordForm {
    Q_OBJECT
public:
    explicit LoginSmsForm(QString account, QWidget *parent = nullptr);

    ExIconButton *enterButton() const { return verified_ ? enterReady_ : enterIdle_; }
    void enterSystem();

protected:
    QString wrongCodeText() const override;
    // An expired code closes the form: a new one needs a new press on the card.
    void afterExpired() override;
    void rebuild() override;

private:
    bool phone_;
};
