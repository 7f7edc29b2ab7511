#pragma once

#include "util/state_page/info_page_state.h"

#include <QList>

class TextEditor;

// Takes the verification code just sent to an account in four one-character
// boxes; closes with the code once the service has accepted it.
class SmsCodePage : public InfoPageState {
    Q_OBJECT
public:
    // `type`: "login", "register", "reset_password" or "restore".
    SmsCodePage(QString account, QString type, bool mobile, QWidget *parent = nullptr);

    QList<TextEditor *> boxes() const { return boxes_; }
    static QString purposeOf(const QString &type);
    // The text under the account: the purpose and where the code went.
    QString noticeText() const;

protected:
    QString title() override;
    QWidget *buildBody() override;
    QList<QWidget *> buildHeaderActions() override;

private:
    void boxChanged(int index, const QString &text);
    QCoro::Task<> check(QString code);

    QString account_;
    QString type_;
    bool mobile_;
    bool checking_ = false;
    QList<TextEditor *> boxes_;
};
