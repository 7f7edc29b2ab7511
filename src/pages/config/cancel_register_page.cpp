/*
 * Takes the user through cancelling the account in a fixed order: load the main account, request a
 * code, verify it, then submit with a reason. loadData fills mainCode_, requestCode sets codeSent_
 * and starts countDown_, and checkCode sets verified_, without which submit returns at once.
 * redraw turns these fields into the state of the buttons and the code field, and also runs on
 * each countdown tick. The coroutines hold a QPointer to the page, since it can be closed while a
 * request or dialog is pending.
 */
#include "pages/config/cancel_register_page.h"

#include "forms/login/login_form.h"
#include "forms/login/login_parts.h"
#include "model/login_model.h"
#include "util/code_count_down.h"
#include "util/sp_util.h"
#include "util/theme.h"
#include "util/toast.h"
#include "widgets/button/ex_icon_button.h"
#include "widgets/dialog/dialog_function.h"
#include "widgets/editor/item_editor.h"
#include "widgets/editor/text_editor.h"
#include "widgets/layout/flex_list.h"
#include "widgets/routes/routes.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QVBoxLayout>

namespace cancel_register_page {

// The shared width of 80 lines up the fields of the account, code and reason rows.
QLabel *rowTitle(const QString &t) {
    auto *l = login_parts::text(t, TST::content());
    l->setFixedWidth(80);
    return l;
}

// Puts `w` in `holder` in place of what it held.
void place(QWidget *holder, QWidget *w) {
    auto *l = holder->layout();
    // The old widget goes through deleteLater because redraw can be reached from a button's own
    // press, by way of requestCode, and that button is the one being replaced.
    while (QLayoutItem *item = l->takeAt(0)) {
        if (QWidget *old = item->widget())
            old->deleteLater();
        delete item;
    }
    l->addWidget(w);
}

// Makes an empty slot for a replaceable button. place works through the widget's layout, so a slot
// has to have one from the start.
QWidget *holder() {
    auto *w = new QWidget;
    auto *l = new QHBoxLayout(w);
    l->setContentsMargins(0, 0, 0, 0);
    return w;
}

} // namespace cancel_register_page

using namespace cancel_register_page;

CancelRegisterPage::CancelRegisterPage(QWidget *parent)
    : InfoPageState(parent), countDown_(new CodeCountDown(this)), codeCtrl_(new TextController(QString(), this)),
      reasonCtrl_(new TextController(QString(), this)) {
    setObjectName(QStringLiteral("CancelRegisterPage"));
    // Each tick redraws the page, which is what makes the seconds on the code button count down.
    connect(countDown_, &CodeCountDown::ticked, this, [this] { redraw(); });
}

int CancelRegisterPage::secondsLeft() const { return countDown_->secondsLeft(); }

QList<QWidget *> CancelRegisterPage::buildHeaderActions() { return {login_parts::closeButton(this)}; }

QCoro::Task<> CancelRegisterPage::loadData() {
    QPointer<CancelRegisterPage> self(this);
    const auto code = co_await LoginModel::getMainCode();
    if (!self)
        co_return;
    // A failed lookup and an empty account are treated alike: the page stays, shows no account and
    // tells the user that cancelling is not possible.
    mainCode_ = code.value_or(QString());
    redraw();
    if (mainCode_.isEmpty())
        Toast::show(QStringLiteral("商户主账号为空，不能注销"));
}

QWidget *CancelRegisterPage::buildBody() {
    auto *body = new QWidget;
    auto *l = new QVBoxLayout(body);
    l->setContentsMargins(0, 10, 0, 20);
    l->setSpacing(10);

    auto *notice = login_parts::text(QStringLiteral("1、账户一旦被注销将不可恢复，您和你的员工账户将无法再使用本账户登录使用\n"
                                                    "2、注销后，您将丢失账户中所有的业务数据\n"
                                                    "3、如果你仅仅为了清空数据重新开始，可以使用系统初始化模块处理"),
                                     TST::hint());
    notice->setObjectName(QStringLiteral("cancelNotice"));
    notice->setWordWrap(true);
    notice->setContentsMargins(15, 0, 15, 0);
    l->addWidget(notice);

    auto *accountRow = new QWidget;
    auto *al = new QHBoxLayout(accountRow);
    al->setContentsMargins(10, 5, 10, 5);
    al->addWidget(rowTitle(QStringLiteral("注册账号：")));
    account_ = login_parts::text(mainCode_, TST::contentBold());
    account_->setObjectName(QStringLiteral("mainCode"));
    al->addWidget(account_, 1);
    auto *codeSlot = holder();
    codeSlot->setObjectName(QStringLiteral("codeSlot"));
    codeSlot->setFixedSize(80, 35);
    al->addWidget(codeSlot);

    auto *codeRow = new QWidget;
    auto *cl = new QHBoxLayout(codeRow);
    cl->setContentsMargins(10, 5, 10, 5);
    cl->addWidget(rowTitle(QStringLiteral("输验证码：")));
    // Each change of the text starts a checkCode, so there is no separate button for verifying.
    code_ = new TextEditor({.controller = codeCtrl_,
                            .onChanged = [this](const QString &t) { (void)checkCode(t); },
                            .hintText = QStringLiteral("请输入"),
                            .keyboardType = KeyboardType::number,
                            .style = TST::content(),
                            .maxLength = 6});
    code_->setEnabled(false); // on the whole editor, so enabling it later reaches the field
    code_->setObjectName(QStringLiteral("codeEditor"));
    cl->addWidget(code_, 1);

    reason_ = new ItemEditor({.title = rowTitle(QStringLiteral("注销原因：")),
                              .height = 120,
                              .controller = reasonCtrl_,
                              .maxLength = 200,
                              .maxLines = 4});
    reason_->setObjectName(QStringLiteral("reasonEditor"));
    l->addWidget(new CardContainer({accountRow, codeRow, reason_}, {.padding = Insets::symmetric(0, 5)}));

    auto *cancelSlot = holder();
    cancelSlot->setObjectName(QStringLiteral("cancelSlot"));
    cancelSlot->setFixedHeight(45);
    cancelSlot->layout()->setContentsMargins(20, 0, 20, 0);
    l->addWidget(cancelSlot);
    l->addStretch(1);
    // Built as the state is now, then kept current by redraw.
    QMetaObject::invokeMethod(this, [this] { redraw(); }, Qt::QueuedConnection);
    return body;
}

void CancelRegisterPage::redraw() {
    // findChild searches only the page's descendants, and buildBody returns a body without a
    // parent, so a redraw from an early loadData may find no slots. It can return then because
    // buildBody queues a redraw of its own. Once the slots are found, account_ and code_ exist
    // too, as the same method made them.
    auto *codeSlot = findChild<QWidget *>(QStringLiteral("codeSlot"));
    auto *cancelSlot = findChild<QWidget *>(QStringLiteral("cancelSlot"));
    if (!codeSlot || !cancelSlot)
        return;
    account_->setText(mainCode_);
    const int left = countDown_->secondsLeft();
    // With 42 seconds left after a successful send the button reads "等待42秒"; at 0, or when the
    // last send failed, it offers the request again.
    const bool waiting = codeSent_ && left > 0;
    codeButton_ = login_parts::button(
        waiting ? QStringLiteral("等待%1秒").arg(left) : QStringLiteral("获验证码"),
        waiting ? TST::hint() : TST::onPrimary(13), [this] { (void)requestCode(); }, 80 - 12, 35 - 12,
        waiting ? std::optional<QColor>() : std::optional<QColor>(RGB::primary));
    codeButton_->setObjectName(QStringLiteral("codeButton"));
    place(codeSlot, codeButton_);
    // The code field opens only after a successful send, and closes again if a later request
    // fails.
    code_->setEnabled(codeSent_);
    cancel_ = login_parts::button(QStringLiteral("注销"), verified_ ? TST::onPrimary(15) : TST::subtitle(),
                                  [this] { (void)submit(); }, std::nullopt, 45 - 12,
                                  verified_ ? RGB::primary : ThemeColor::canvas());
    cancel_->setObjectName(QStringLiteral("cancelButton"));
    // Disabled until the code is verified; submit tests verified_ as well.
    cancel_->setEnabled(verified_);
    place(cancelSlot, cancel_);
}

QCoro::Task<> CancelRegisterPage::requestCode() {
    // The waiting button is not disabled, so a press during the countdown arrives here and ends.
    // asking_ covers the gap before the countdown starts, while the send is still under way.
    if (countDown_->secondsLeft() > 0 || asking_)
        co_return;
    QPointer<CancelRegisterPage> self(this);
    asking_ = true;
    const login_parts::BusyReset<CancelRegisterPage> reset{self, &CancelRegisterPage::asking_};
    // The copy ties the countdown to the account the code was sent to, even if mainCode_ changes
    // during the wait.
    const QString account = mainCode_;
    const bool sent = co_await LoginModel::sendVerifyCode(account, QStringLiteral("restore"));
    if (!self)
        co_return;
    codeSent_ = sent;
    if (sent) {
        Toast::show(QStringLiteral("验证码已发送到注册账号"));
        // Waits from the send on, so a second press cannot ask again before the first tick.
        countDown_->start(CodeCountDown::ticksFor(LoginModel::matchedTel(account)));
    }
    redraw();
}

// typed is taken by value because the coroutine outlives the onChanged call; a reference to the
// editor's text could dangle after the first co_await.
QCoro::Task<> CancelRegisterPage::checkCode(QString typed) {
    // Three characters or fewer are not sent; from the fourth on, up to the field's limit of six,
    // each change asks the server.
    if (typed.size() <= 3)
        co_return;
    QPointer<CancelRegisterPage> self(this);
    const auto result = co_await LoginModel::verifySmsCode(mainCode_, typed, QStringLiteral("restore"));
    if (!self)
        co_return;
    // Only a reply of 0 verifies. No reply, or any other number, sets the flag back to false.
    verified_ = result && *result == 0;
    if (result && (*result == -1 || *result == -2)) {
        // Redrawn before the dialog so that the cancel button behind it already shows the refused
        // state. After the dialog the field is cleared for a new entry; other failures leave the
        // typed code in place.
        redraw();
        co_await showCertainDialog(*result == -1 ? QStringLiteral("验证码已过期，请重新获取验证码")
                                                 : QStringLiteral("验证码不正确，请核对"));
        if (!self)
            co_return;
        codeCtrl_->setText(QString());
    }
    redraw();
}

QCoro::Task<> CancelRegisterPage::submit() {
    if (!verified_ || submitting_)
        co_return;
    // Trimming serves the test only: a reason of blanks is refused, while an accepted one is sent
    // exactly as typed.
    if (reasonCtrl_->text().trimmed().isEmpty()) {
        Toast::show(QStringLiteral("请输入注销原因，为我们提供宝贵的意见"));
        co_return;
    }
    QPointer<CancelRegisterPage> self(this);
    // Raised before the confirmation, so a second press can open neither another dialog nor
    // another request.
    submitting_ = true;
    const login_parts::BusyReset<CancelRegisterPage> reset{self, &CancelRegisterPage::submitting_};
    if (!co_await showConfirmDialog(QStringLiteral("注销后，你将退出系统，所有员工都将无法继续使用，确认注销你的账户吗？")))
        co_return;
    if (!self)
        co_return;
    // A refused cancellation keeps the user here with the server's message.
    if (!co_await LoginModel::cancelRegister(reasonCtrl_->text()))
        co_return;
    // From here on no member is touched, so these steps run even if the page was closed during the
    // request. The remembered state is dropped before the login form is entered.
    SpUtil::putBool(QStringLiteral("rememberState"), false);
    LoginForm::enter();
}
