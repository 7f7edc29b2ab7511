#pragma once

#include "util/state_page/info_page_state.h"

#include <QPointer>
#include <QStringList>
#include <QWidget>

class ExIconButton;
class QLabel;
class QTimer;
class TextController;
class TextEditor;

// The first screen of every run: one card in which an account code (a mobile
// number or an e-mail address) decides the way in: password sign-in, code
// sign-in, or registration; "体验一下" opens the demo trade choice.
class LoginForm : public WindowState {
    Q_OBJECT
public:
    enum Mode { undetermined = 0, registerNew = 1, codeLogin = 2, passwordLogin = 3 };

    explicit LoginForm(QWidget *parent = nullptr);
    ~LoginForm() override;

    static QString titleText() { return QStringLiteral(" 登录系统"); }
    // The login screen of the layout in use: this form, or the phone login page.
    static QWidget *screen(QWidget *parent = nullptr);
    // Replaces every route by that screen (sign-out, session end).
    static void enter();

    TextEditor *accountEditor() const { return account_; }
    TextEditor *passwordEditor() const { return password_; }
    ExIconButton *mainButton() const { return mainButton_; }
    ExIconButton *chooserButton() const { return chooser_; }
    ExIconButton *forgetButton() const { return forget_; }
    ExIconButton *demoButton() const { return demo_; }
    QWidget *passwordRow() const { return passwordRow_; }
    int mode() const { return mode_; }
    bool busy() const { return busy_; }
    int secondsLeft() const { return seconds_; }
    QStringList savedAccounts() const { return accounts_; }

    // The mode lookup for the account text.
    void refreshBtnText(const QString &text);
    // The main button's action.
    void loginSystem();
    void openAccountChooser();
    void forgetPassword();
    void openDemo();

    // Closing the window on this screen ends the run at once.
    void onWindowClose() override;

protected:
    QWidget *title() override;
    QWidget *body() override;
    void showEvent(QShowEvent *) override;
    bool eventFilter(QObject *watched, QEvent *event) override;
    // The card keeps what was typed.
    void onWindowUnmaximize() override {}

private:
    QWidget *buildCard();
    QWidget *body_ = nullptr;
    void rebuild();
    void startCountDown(bool phone);
    QString mainLabel() const;
    void focusPasswordIfShown();

    TextController *accountCtrl_;
    TextController *passwordCtrl_;
    TextEditor *account_ = nullptr;
    TextEditor *password_ = nullptr;
    QWidget *passwordRow_ = nullptr;
    QWidget *passwordSpace_ = nullptr;
    ExIconButton *chooser_ = nullptr;
    ExIconButton *forget_ = nullptr;
    ExIconButton *mainButton_ = nullptr;
    ExIconButton *demo_ = nullptr;
    QStringList accounts_;
    int mode_ = undetermined;
    QString btnText_;
    bool isTel_ = false;
    bool isEmail_ = false;
    bool lastSend_ = false;
    int seconds_ = 0;
    QTimer *countDown_ = nullptr;
    int ticks_ = 0;
    int tickCount_ = 0;
    bool busy_ = false;
    bool started_ = false;
    bool firstShown_ = false;
    // Lookups answer out of order; only the latest one for the text still
    // in the field may change the mode.
    quint64 lookupGeneration_ = 0;
    bool lookupPending_ = false;
    // The password field takes the focus when its row comes: set at start, by
    // the chooser and by Tab or Enter in the account field; typing clears it,
    // so a reply never pulls the keyboard out of an account being typed.
    bool focusPassword_ = true;
};
