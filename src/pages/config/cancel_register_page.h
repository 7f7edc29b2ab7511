/*
 * Declares a page whose state moves one way in normal use: account loaded, code sent, code
 * verified, cancellation submitted. The private flags record that progress, and redraw carries
 * them over to the widgets.
 */
#pragma once

#include "util/state_page/info_page_state.h"

class CodeCountDown;
class ExIconButton;
class ItemEditor;
class QLabel;
class TextController;
class TextEditor;

// "注销账户": cancels the firm at the service for good, after a code sent to
// its main account and a reason; an accepted cancellation signs out.
class CancelRegisterPage : public InfoPageState {
    Q_OBJECT
public:
    explicit CancelRegisterPage(QWidget *parent = nullptr);

    static constexpr const char *kTitle = "注销账户";

    QString mainCode() const { return mainCode_; }
    int secondsLeft() const;
    bool codeSent() const { return codeSent_; }
    bool codeVerified() const { return verified_; }
    CodeCountDown *countDown() const { return countDown_; }
    // redraw replaces this button and the cancel button, on each countdown tick too, so fetch the
    // pointers afresh instead of keeping them.
    ExIconButton *codeButton() const { return codeButton_; }
    ExIconButton *cancelButton() const { return cancel_; }
    TextEditor *codeEditor() const { return code_; }
    ItemEditor *reasonEditor() const { return reason_; }

    QCoro::Task<> requestCode();
    QCoro::Task<> submit();

protected:
    QString title() override { return QString::fromUtf8(kTitle); }
    QCoro::Task<> loadData() override;
    QWidget *buildBody() override;
    QList<QWidget *> buildHeaderActions() override;

private:
    QCoro::Task<> checkCode(QString typed);
    void redraw();

    QString mainCode_;
    // Result of the latest send; a failed repeat sets it back to false.
    bool codeSent_ = false;
    // Written only by checkCode and required by submit.
    bool verified_ = false;
    bool asking_ = false;
    bool submitting_ = false;
    // This and the two controllers are children of the page, which deletes them.
    CodeCountDown *countDown_;
    TextController *codeCtrl_;
    TextController *reasonCtrl_;
    QLabel *account_ = nullptr;
    ExIconButton *codeButton_ = nullptr;
    TextEditor *code_ = nullptr;
    ItemEditor *reason_ = nullptr;
    ExIconButton *cancel_ = nullptr;
};
