#pragma once

#include "util/state_page/info_page_state.h"

class ExIconButton;
class QLabel;
class CodeCountDown;
class TextController;
class TextEditor;

// The phone-layout registration: an account (mobile number or e-mail
// address) proved by a code, and a password typed twice; "下一步" goes on to
// the trade choice. A demo firm's main window opens it to register for real.
class RegisterPage : public InfoPageState {
    Q_OBJECT
public:
    explicit RegisterPage(QWidget *parent = nullptr);

    TextEditor *accountEditor() const { return account_; }
    TextEditor *codeEditor() const { return code_; }
    TextEditor *passwordEditor() const { return password_; }
    TextEditor *repeatEditor() const { return repeat_; }
    // The code button as it shows now ("获验证码" or the waiting one).
    ExIconButton *codeButton() const;
    bool codeButtonShown() const { return codeShown_; }
    ExIconButton *nextButton() const;
    QLabel *codeLabel() const { return codeLabel_; }
    int secondsLeft() const;
    bool codeSent() const { return codeSent_; }
    bool verified() const { return verified_; }

    void requestCode();
    void nextStep();

    static constexpr const char *kTitle = "注册新商户";

protected:
    QString title() override { return QString::fromUtf8(kTitle); }
    QWidget *buildBody() override;
    QList<QWidget *> buildHeaderActions() override;

private:
    void accountChanged(const QString &text);
    void accountSubmitted();
    void checkCode(const QString &code);
    void redraw();

    TextController *accountCtrl_;
    TextController *codeCtrl_;
    TextController *passwordCtrl_;
    TextController *repeatCtrl_;
    TextEditor *account_ = nullptr;
    TextEditor *code_ = nullptr;
    TextEditor *password_ = nullptr;
    TextEditor *repeat_ = nullptr;
    QLabel *codeLabel_ = nullptr;
    QLabel *passwordLabel_ = nullptr;
    QLabel *repeatLabel_ = nullptr;
    QWidget *codeBox_ = nullptr;
    ExIconButton *codeAsk_ = nullptr;
    ExIconButton *codeWait_ = nullptr;
    ExIconButton *nextReady_ = nullptr;
    ExIconButton *nextIdle_ = nullptr;
    bool isTel_ = false;
    bool isEmail_ = false;
    bool codeShown_ = false;
    bool codeSent_ = false;
    bool verified_ = false;
    bool asking_ = false;
    CodeCountDown *countDown_;
};
