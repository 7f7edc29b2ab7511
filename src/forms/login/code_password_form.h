#pragma once

#include <QString>
#include <QWidget>
#include <functional>

class ExIconButton;
class QBoxLayout;
class TextController;
class TextEditor;

// A form that takes the 4-character code sent to an account and, once the
// service has confirmed it, a new password typed twice.
class CodePasswordForm : public QWidget {
    Q_OBJECT
public:
    TextEditor *codeEditor() const { return code_; }
    TextEditor *passwordEditor() const { return password_; }
    TextEditor *repeatEditor() const { return repeat_; }
    bool verified() const { return verified_; }

protected:
    CodePasswordForm(QString account, QString codeType, QWidget *parent);

    // The field of the 4-digit code, focused at the start and checked as it is typed.
    TextEditor *buildCodeEditor();
    // "进入系统" twice: grey until the code is taken, then in the accent; one is shown.
    void addEnterButtons(QBoxLayout *layout, std::function<void()> onPressed);
    // Checks a complete code with the service; an expired or wrong one is told and emptied.
    void checkCode(const QString &code);
    virtual QString wrongCodeText() const = 0;
    virtual void afterExpired() {}
    // Shows the password fields once verified.
    virtual void rebuild();

    QString account_;
    QString codeType_;
    bool verified_ = false;
    bool busy_ = false;
    TextController *codeCtrl_;
    TextController *passwordCtrl_;
    TextController *repeatCtrl_;
    TextEditor *code_ = nullptr;
    TextEditor *password_ = nullptr;
    TextEditor *repeat_ = nullptr;
    QWidget *passwordBlock_ = nullptr;
    ExIconButton *enterIdle_ = nullptr;
    ExIconButton *enterReady_ = nullptr;
};
