/*
 * Reads a four-character code from four boxes and has the service verify it for an account and a
 * purpose. boxChanged() moves the focus from box to box, and a character in the last box joins all
 * four and starts check(). An accepted code closes the page with the code as its result, an
 * expired one closes it without a result, and a wrong one leaves it open for another try.
 * checking_ keeps a second verification from starting while one is running.
 */
#include "pages/login/sms_code_page.h"

#include "forms/login/login_parts.h"
#include "model/login_model.h"
#include "util/theme.h"
#include "util/toast.h"
#include "widgets/button/ex_icon_button.h"
#include "widgets/dialog/dialog_function.h"
#include "widgets/dialog/modal_route.h"
#include "widgets/editor/text_editor.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QTimer>
#include <QVBoxLayout>

SmsCodePage::SmsCodePage(QString account, QString type, bool mobile, QWidget *parent)
    : InfoPageState(parent), account_(std::move(account)), type_(std::move(type)), mobile_(mobile) {
    setObjectName(QStringLiteral("SmsCodePage"));
    backgroundColor = ThemeColor::background();
}

QString SmsCodePage::title() { return mobile_ ? QStringLiteral("短信验证") : QStringLiteral("邮箱验证"); }

QList<QWidget *> SmsCodePage::buildHeaderActions() { return {login_parts::closeButton(this)}; }

// Gives the wording for the notice only; the raw type is what goes to the service. An unknown type
// yields an empty string, and the notice then simply names no purpose.
QString SmsCodePage::purposeOf(const QString &type) {
    if (type == QLatin1String("login"))
        return QStringLiteral("登录系统");
    if (type == QLatin1String("register"))
        return QStringLiteral("注册新用户");
    if (type == QLatin1String("reset_password"))
        return QStringLiteral("重设密码");
    if (type == QLatin1String("restore"))
        return QStringLiteral("还原数据库");
    return {};
}

QString SmsCodePage::noticeText() const {
    return QStringLiteral("你正在") + purposeOf(type_) + QStringLiteral("\n\n验收码已")
           + (mobile_ ? QStringLiteral("通过短信发送到此手机上，请输入")
                      : QStringLiteral("通过邮件发送到您账号邮箱，请打开邮箱获取验证码输入"));
}

QWidget *SmsCodePage::buildBody() {
    auto *body = new QWidget;
    auto *l = new QVBoxLayout(body);
    l->setContentsMargins(30, 30, 30, 30);
    l->setSpacing(20);
    auto *account = login_parts::text(account_, TST::hugePrimaryBold().merged({.fontSize = 22}));
    account->setAlignment(Qt::AlignCenter);
    account->setObjectName(QStringLiteral("codeAccount"));
    l->addWidget(account);
    auto *notice = login_parts::text(noticeText(), TST::content());
    notice->setAlignment(Qt::AlignCenter);
    notice->setWordWrap(true);
    notice->setObjectName(QStringLiteral("codeNotice"));
    l->addWidget(notice);

    auto *row = new QWidget;
    auto *rl = new QHBoxLayout(row);
    rl->setContentsMargins(0, 0, 0, 0);
    rl->setSpacing(15);
    // The count of four is repeated as the last index 3 in boxChanged() and as the length 4 in
    // check(); the three have to change together.
    for (int i = 0; i < 4; ++i) {
        auto *box = new TextEditor({.height = 60,
                                    .onChanged = [this, i](const QString &t) { boxChanged(i, t); },
                                    .borderColor = ThemeColor::outline(),
                                    .hintText = QString(),
                                    .keyboardType = KeyboardType::number,
                                    .style = TST::hugePrimaryBold().merged({.fontSize = 24}),
                                    .textAlign = Qt::AlignCenter,
                                    .autofocus = i == 0,
                                    .maxLength = 1});
        box->setObjectName(QStringLiteral("codeBox%1").arg(i + 1));
        // Box i must sit at index i, since the focus moves and the order of the joined code rely
        // on it. The list is only appended to, so the body is meant to be built once per page.
        boxes_.append(box);
        rl->addWidget(box, 1);
    }
    l->addWidget(row);
    auto *help = login_parts::text(QStringLiteral("没有收到验证码？请确认")
                                       + (mobile_ ? QStringLiteral("手机号是否输入正确？或网络有信号？")
                                                  : QStringLiteral("邮箱地址输入是否正确？")),
                                   TST::note());
    help->setWordWrap(true);
    help->setAlignment(Qt::AlignCenter);
    l->addWidget(help);
    l->addStretch(1);
    return body;
}

// Clearing a box steps back and filling one steps on: a character in box 1 focuses box 2, and
// emptying box 2 returns to box 1. The first box has nowhere to step back to and keeps the focus.
void SmsCodePage::boxChanged(int index, const QString &text) {
    if (text.isEmpty()) {
        if (index > 0)
            boxes_[index - 1]->field()->setFocus();
        return;
    }
    if (index < 3) {
        boxes_[index + 1]->field()->setFocus();
        return;
    }
    // Reached only from the last box. A box left empty adds nothing, so three filled boxes give a
    // code of length 3, which check() turns down.
    QString code;
    for (TextEditor *b : boxes_)
        code += b->text();
    (void)check(code);
}

// The code is taken by value because it is used again after the wait, when the caller's string is
// gone.
QCoro::Task<> SmsCodePage::check(QString code) {
    // Checked before checking_ is set, so a short code costs no request and blocks nothing.
    if (code.size() < 4) {
        Toast::show(QStringLiteral("验证码输入不正确"));
        co_return;
    }
    if (checking_)
        co_return;
    checking_ = true;
    QPointer<SmsCodePage> self(this);
    // Lives until the coroutine ends, so checking_ also stays set while one of the dialogs below
    // is open.
    const login_parts::BusyReset<SmsCodePage> reset{self, &SmsCodePage::checking_};
    auto verifying = LoginModel::verifySmsCode(account_, code, type_);
    const std::optional<int> answer = co_await verifying;
    if (!self)
        co_return;
    // An answer without a value equals none of the codes compared here: no dialog appears and the
    // page stays open with its boxes as they are.
    if (answer == 0) {
        ModalRoute::closeOwn(this, code);
        co_return;
    }
    if (answer == -1) {
        auto telling = showCertainDialog(QStringLiteral("验证码已过期，请重新获取"));
        co_await telling;
        // The page may have been closed while the dialog was open, so it is checked again.
        if (self)
            ModalRoute::closeOwn(self);
        co_return;
    }
    if (answer == -2) {
        TipsArgs tips{.content = QStringLiteral("验证码不正确，请查看")
                                 + (self->mobile_ ? QStringLiteral("手机短信") : QStringLiteral("邮箱验证码"))};
        auto telling = showTipsDialog(std::move(tips));
        co_await telling;
    }
}
