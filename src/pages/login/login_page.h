#pragma once

#include <QPointer>
#include <QStringList>
#include <QWidget>
#include <optional>
#include <qcoro/qcorotask.h>

class ExIconButton;
class QLabel;
class QStackedLayout;
class TextController;
class TextEditor;

// The login screen of the phone layout: the start-up text, on the first start
// the privacy notice, then one form whose main button registers, signs in by
// code or signs in by password, as the account typed asks.
class LoginPage : public QWidget {
    Q_OBJECT
public:
    explicit LoginPage(QWidget *parent = nullptr);
    ~LoginPage() override;

    TextEditor *accountEditor() const { return account_; }
    TextEditor *passwordEditor() const { return password_; }
    ExIconButton *mainButton() const { return mainButton_; }
    ExIconButton *chooserButton() const { return chooser_; }
    ExIconButton *forgetButton() const { return forget_; }
    ExIconButton *demoButton() const { return demo_; }
    QWidget *passwordRow() const { return passwordRow_; }
    // 0 while "正在启动系统..." shows, 1 once the form shows.
    int started() const { return started_; }
    QString buttonText() const;
    QStringList accounts() const { return accounts_; }
    bool busy() const { return busy_; }

    static constexpr const char *kStarting = "正在启动系统...";
    static constexpr const char *kNoticeTitle = "温馨提示";
    static constexpr const char *kQuitQuestion = "不同意将退出app，确认退出吗？";

protected:
    void showEvent(QShowEvent *e) override;

private:
    QWidget *buildForm();
    void rebuild();
    void refreshBtnText(const QString &text);
    void accountChanged(const QString &text);
    QCoro::Task<> initSplash();
    QCoro::Task<> initGuide();
    void goLogin();
    QCoro::Task<> loginApp(QString code, QString password, std::optional<QString> smsCode = std::nullopt);
    QCoro::Task<> pressMain();
    QCoro::Task<> forgetPassword();
    QCoro::Task<> chooseAccount();
    void openDemo();

    QStackedLayout *stack_ = nullptr;
    TextController *accountCtrl_;
    TextController *passwordCtrl_;
    TextEditor *account_ = nullptr;
    TextEditor *password_ = nullptr;
    QWidget *passwordRow_ = nullptr;
    ExIconButton *chooser_ = nullptr;
    ExIconButton *forget_ = nullptr;
    ExIconButton *mainButton_ = nullptr;
    ExIconButton *demo_ = nullptr;
    QStringList accounts_;
    std::optional<QString> rememberedPassword_;
    std::optional<QString> btnText_;
    bool isTel_ = false;
    bool isEmail_ = false;
    int started_ = 0;
    bool showGuide_ = true;
    bool firstShown_ = false;
    bool busy_ = false;
    // Look-ups answer out of order: only the newest for the text still in the field counts.
    quint64 lookup_ = 0;
};
