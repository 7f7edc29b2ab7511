/*
 * Asks for a new password twice and closes the page with it as the result once it passes the
 * checks. buildBody() ties each editor to its own controller, and both the button and submitting
 * the second editor lead to next(). That method reads the controllers, shows a toast and stays on
 * the page at the first failed check, and otherwise hands the password back without saving or
 * sending it itself.
 */
#include "pages/login/input_password_page.h"

#include "forms/login/login_parts.h"
#include "model/login_model.h"
#include "util/theme.h"
#include "util/toast.h"
#include "widgets/button/ex_icon_button.h"
#include "widgets/dialog/modal_route.h"
#include "widgets/editor/text_editor.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

InputPasswordPage::InputPasswordPage(QString heading, QWidget *parent)
    : InfoPageState(parent), heading_(std::move(heading)), passwordCtrl_(new TextController(QString(), this)),
      repeatCtrl_(new TextController(QString(), this)) {
    setObjectName(QStringLiteral("InputPasswordPage"));
    backgroundColor = ThemeColor::background();
}

QList<QWidget *> InputPasswordPage::buildHeaderActions() { return {login_parts::closeButton(this)}; }

QWidget *InputPasswordPage::buildBody() {
    auto *body = new QWidget;
    auto *l = new QVBoxLayout(body);
    l->setContentsMargins(20, 30, 20, 30);
    l->setSpacing(15);
    auto *heading = login_parts::text(heading_, TST::contentBold());
    heading->setWordWrap(true);
    heading->setObjectName(QStringLiteral("passwordHeading"));
    l->addWidget(heading);
    // The characters stay visible: the user reads what is typed twice.
    password_ = new TextEditor({.controller = passwordCtrl_, .style = TST::content(), .autofocus = true});
    password_->setObjectName(QStringLiteral("passwordEditor"));
    // Only this second editor submits the form, since next() needs both entries.
    repeat_ = new TextEditor({.controller = repeatCtrl_,
                              .onSubmitted = [this](const QString &) { next(); },
                              .textInputAction = TextInputAction::done,
                              .style = TST::content()});
    repeat_->setObjectName(QStringLiteral("repeatEditor"));
    l->addWidget(login_parts::labelled(QStringLiteral("密　　码："), 100, password_));
    l->addWidget(login_parts::labelled(QStringLiteral("重输密码："), 100, repeat_));
    l->addSpacing(20);
    next_ = login_parts::button(QStringLiteral("下一步"), TST::onPrimary(15), [this] { next(); }, 260 - 12, 45 - 12,
                                RGB::deepPrimary);
    next_->setObjectName(QStringLiteral("nextButton"));
    l->addWidget(next_, 0, Qt::AlignHCenter);
    l->addStretch(1);
    return body;
}

void InputPasswordPage::next() {
    const QString password = passwordCtrl_->text();
    const ToastArgs centre{.position = ToastPosition::center()};
    // Must come before the comparison: two empty fields are equal, so they would pass as a match
    // and get the rule message instead of this one.
    if (password.isEmpty()) {
        Toast::show(QString::fromUtf8(kEmpty), centre);
        return;
    }
    // The comparison is exact, with no trimming or case folding: "Abc1" and "abc1" count as
    // different.
    if (password != repeatCtrl_->text()) {
        Toast::show(QString::fromUtf8(kMismatch), centre);
        return;
    }
    // Both entries are equal by now, so testing one covers both.
    if (!LoginModel::matchedPassword(password)) {
        Toast::show(QString::fromUtf8(kRule), centre);
        return;
    }
    ModalRoute::closeOwn(this, password);
}
