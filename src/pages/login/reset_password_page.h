#pragma once

#include "util/state_page/info_page_state.h"

class TextController;
class TextEditor;

// "重设密码": a new password for the signed-in account. Being signed in is
// the proof: no old password and no code are asked for.
class ResetPasswordPage : public InfoPageState {
    Q_OBJECT
public:
    explicit ResetPasswordPage(QWidget *parent = nullptr);

    static constexpr const char *kTitle = "重设密码";

    TextEditor *passwordEditor() const { return password_; }
    TextEditor *repeatEditor() const { return repeat_; }
    QWidget *confirmButton() const { return confirm_; }

    QCoro::Task<> confirm();

protected:
    QString title() override { return QString::fromUtf8(kTitle); }
    QWidget *buildBody() override;
    QList<QWidget *> buildHeaderActions() override;

private:
    TextController *passwordCtrl_;
    TextController *repeatCtrl_;
    TextEditor *password_ = nullptr;
    TextEditor *repeat_ = nullptr;
    QWidget *confirm_ = nullptr;
    bool sending_ = false;
};
