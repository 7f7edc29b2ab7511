/*
 * Holds the shared steps of a form that checks a 4-digit code before it lets a new password be
 * entered. Typing in the code field runs checkCode, whose reply sets verified_ and calls rebuild
 * to show or hide the password block. A derived class has to set passwordBlock_ and password_
 * before a code can be checked, as rebuild uses them.
 */
#include "forms/login/code_password_form.h"

#include "forms/login/login_parts.h"
#include "model/login_model.h"
#include "util/theme.h"
#include "widgets/button/ex_icon_button.h"
#include "widgets/dialog/dialog_function.h"
#include "widgets/dialog/modal_route.h"
#include "widgets/editor/text_editor.h"

#include <QBoxLayout>
#include <QLineEdit>
#include <QPointer>

CodePasswordForm::CodePasswordForm(QString account, QString codeType, QWidget *parent)
    : QWidget(parent), account_(std::move(account)), codeType_(std::move(codeType)),
      codeCtrl_(new TextController(QString(), this)), passwordCtrl_(new TextController(QString(), this)),
      repeatCtrl_(new TextController(QString(), this)) {}

TextEditor *CodePasswordForm::buildCodeEditor() {
    code_ = new TextEditor({.width = 100,
                            .controller = codeCtrl_,
                            .onChanged = [this](const QString &t) { checkCode(t); },
                            .borderColor = ThemeColor::outline(),
                            .keyboardType = KeyboardType::number,
                            .style = TextStyle{.fontSize = 15, .fontWeight = 700, .letterSpacing = 2},
                            .autofocus = true,
                            .maxLength = 4,
                            .inputFormatters = QList<InputFormatter>{allowFormatter(QRegularExpression(QStringLiteral("[0-9]")))}});
    code_->setObjectName(QStringLiteral("codeEditor"));
    return code_;
}

// Both buttons get the same handler and the grey one is added first. Which of them is visible is
// not decided here.
void CodePasswordForm::addEnterButtons(QBoxLayout *layout, std::function<void()> onPressed) {
    for (bool ready : {false, true}) {
        auto *b = login_parts::button(QStringLiteral("进入系统"), {.fontSize = 14.2, .color = QColor(Qt::white)}, onPressed,
                                      200 - 12, 40 - 12, ready ? login_parts::accent() : KitColor::thinLine());
        b->setObjectName(QStringLiteral("enterButton"));
        (ready ? enterReady_ : enterIdle_) = b;
        layout->addWidget(b, 0, Qt::AlignHCenter);
    }
}

void CodePasswordForm::rebuild() {
    passwordBlock_->setVisible(verified_);
    if (verified_)
        password_->field()->setFocus();
    // The size is taken after the block is shown or hidden, and only then is a surrounding dialog,
    // if there is one, laid out again.
    adjustSize();
    if (auto *route = ModalRoute::of(this))
        route->relayout();
}

void CodePasswordForm::checkCode(const QString &code) {
    if (code.size() != 4)
        return;
    // The lambda captures nothing: parameters are copied into the coroutine's frame, whereas
    // captures would be lost with the temporary lambda at the first suspension.
    [](QPointer<CodePasswordForm> self, QString code) -> QCoro::Task<> {
        const auto result = co_await LoginModel::verifySmsCode(self->account_, code, self->codeType_);
        if (!self)
            co_return;
        // Set from each reply, so a later code that fails hides the password fields again.
        self->verified_ = result == 0;
        self->rebuild();
        if (result != -1 && result != -2)
            co_return;
        // A named text: g++ 12 destroys a conditional's temporary inside co_await twice.
        const QString told = result == -1 ? QStringLiteral("验证码已过期，请重新获取验证码") : self->wrongCodeText();
        co_await showCertainDialog(told);
        if (!self)
            co_return;
        // An empty text is shorter than four characters, so clearing the field cannot start
        // another check.
        self->codeCtrl_->setText(QString());
        if (result == -1)
            self->afterExpired();
    }(QPointer<CodePasswordForm>(this), code);
}
