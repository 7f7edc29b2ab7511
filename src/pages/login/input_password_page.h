/*
 * Declares a page that asks for a new password under a heading the caller supplies. The login page
 * awaits it and reads its answer as optional text, where none ends the flow that opened it.
 */
#pragma once

#include "util/state_page/info_page_state.h"

class ExIconButton;
class TextController;
class TextEditor;

// Takes a new password twice; closes with it once it passes the rule.
class InputPasswordPage : public InfoPageState {
    Q_OBJECT
public:
    explicit InputPasswordPage(QString heading, QWidget *parent = nullptr);

    TextEditor *passwordEditor() const { return password_; }
    TextEditor *repeatEditor() const { return repeat_; }
    ExIconButton *nextButton() const { return next_; }

    // Plain UTF-8 literals, so a reader converts them with fromUtf8() as title() does.
    static constexpr const char *kTitle = "密码设置";
    static constexpr const char *kEmpty = "密码不能为空！";
    static constexpr const char *kMismatch = "两次密码输入不一致！，请重新输入";
    static constexpr const char *kRule = "为了你的数据安全\n密码必须包含字母、数字，至少6个字符";

protected:
    QString title() override { return QString::fromUtf8(kTitle); }
    QWidget *buildBody() override;
    QList<QWidget *> buildHeaderActions() override;

private:
    void next();

    QString heading_;
    TextController *passwordCtrl_;
    TextController *repeatCtrl_;
    // Null until the widgets are assigned, and the accessors above then return null too.
    TextEditor *password_ = nullptr;
    TextEditor *repeat_ = nullptr;
    ExIconButton *next_ = nullptr;
};
