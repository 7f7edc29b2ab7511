/*
 * Shows the bill's settlement accounts with their amounts, select marks and the remaining debt,
 * and changes them in place. The form keeps no copy: enterMoney, toggleSelect and addAccount write
 * to the bill's cash list and then call redraw, which builds the whole body again from it. Row
 * buttons hold a position in that list, so a change to the list has to be followed by a redraw.
 */
#include "forms/bill/info/cash_list_form.h"

#include "model/bill/bill_groups.h"
#include "model/bill/bill_model.h"
#include "pages/base/subject/subject_info_page.h"
#include "util/bill_theme.h"
#include "util/num_util.h"
#include "util/pub_function.h"
#include "widgets/button/ex_button.h"
#include "widgets/button/ex_icon_button.h"
#include "widgets/dialog/input_dialog.h"
#include "widgets/dialog/modal_route.h"
#include "widgets/ex_icon.h"
#include "widgets/paint/decorated_box.h"
#include "widgets/routes/form_routes.h"
#include "widgets/text/money_text.h"
#include "widgets/text/super_rich_text.h"

#include <QHBoxLayout>
#include <QRegularExpression>
#include <QVBoxLayout>

namespace cash_list_form {
namespace {

// The code must match as a whole: "1002" gets its own glyph, while "100201" or an empty code falls
// through to the last one.
int accountGlyph(const QString &code) {
    if (code == QLatin1String("1001"))
        return 59268;
    if (code == QLatin1String("1002"))
        return 58938;
    if (code == QLatin1String("1003"))
        return 58950;
    return 58934;
}

// Made without a parent, like the divider; the layout it is added to gives it one.
QWidget *money(const QString &title, double amount) {
    auto *m = new MoneyText(textView(title, TST::label()), roundToTotal(amount), TST::amountBold());
    return m;
}

QWidget *divider() {
    auto *line = new DecoratedBox(nullptr, {.decoration = {.color = ThemeColor::divider()}});
    line->setFixedHeight(1);
    return line;
}

} // namespace
} // namespace cash_list_form

CashListForm::CashListForm(BM &bm, QWidget *parent) : QWidget(parent), bm_(bm) {
    setObjectName(QStringLiteral("CashListForm"));
    column_ = new QVBoxLayout(this);
    column_->setContentsMargins(10, 10, 10, 10);
    column_->setSpacing(0);
    // The body goes in before the spacing and the buttons, and later redraws swap it at that same
    // place.
    redraw();
    column_->addSpacing(10);
    column_->addWidget(new SaveAndCancel({.onCancel = [this] { ModalRoute::closeOwn(this); },
                                          .onSave = [this] { ModalRoute::closeOwn(this, true); }},
                                         this));
    setMinimumWidth(460);
}

QString CashListForm::directionWord() const {
    return BillGroup::moneyIn.contains(bm_.typeId) ? QStringLiteral("收款") : QStringLiteral("付款");
}

QWidget *CashListForm::accountRow(int index) const {
    // Finds the row by the object name that redraw gives it. The result is null for an index
    // without a row, and a pointer kept across a redraw goes stale.
    return body_ ? body_->findChild<QWidget *>(QStringLiteral("account_%1").arg(index)) : nullptr;
}

// Builds the new body completely before the old one is taken out, so the layout has a body at each
// step.
void CashListForm::redraw() {
    using namespace cash_list_form;
    auto *body = new QWidget(this);
    auto *l = new QVBoxLayout(body);
    l->setContentsMargins(0, 0, 0, 0);
    l->setSpacing(0);
    const QString w = directionWord();

    auto *top = new QHBoxLayout;
    top->setContentsMargins(10, 10, 10, 10);
    top->addWidget(money(QStringLiteral("本单金额："), bm_.finalTotal));
    top->addStretch(1);
    top->addWidget(money(QStringLiteral("合计") + w + QStringLiteral("："), bm_.cash.sum));
    l->addLayout(top);
    l->addWidget(divider());
    l->addSpacing(10);

    for (int i = 0; i < bm_.cash.items.size(); ++i) {
        const SubjectItem &item = *bm_.cash.items[i];
        const QString code = item.code.value_or(QString());
        auto *row = new QWidget;
        row->setObjectName(QStringLiteral("account_%1").arg(i));
        row->setFixedHeight(45);
        auto *rl = new QHBoxLayout(row);
        rl->setContentsMargins(0, 0, 0, 0);
        rl->addWidget(new ExIcon(accountGlyph(code), {.color = BillColor::accountIcon(code), .size = 26}));
        auto *name = textView(item.name.value_or(QString()),
                              {.fontSize = 14.2, .fontWeight = 700, .color = item.isSelect ? RGB::primary : ThemeColor::text()});
        // With its width hint ignored, a long name can't widen the dialog. Name and amount share
        // what the icon and the mark leave, one part to two.
        name->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
        rl->addWidget(name, 1, Qt::AlignVCenter);
        const double m = item.money.value_or(0);
        // An amount of 0 shows a prompt made from the direction word, such as "输入收款", so that the
        // button has something to press.
        QWidget *amountText = m == 0 ? textView(QStringLiteral("输入") + w, TST::hint())
                                     : textView(roundToTotal(m), {.fontSize = 17, .fontWeight = 700, .color = RGB::primary});
        auto *amount = new ExIconButton({.text = amountText, .onPressed = [this, i] { (void)enterMoney(i); },
                                         .alignment = Qt::AlignRight | Qt::AlignVCenter});
        amount->setObjectName(QStringLiteral("amount"));
        amount->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
        rl->addWidget(amount, 2);
        auto *mark = new ExIconButton({.icon = item.isSelect ? 58906 : 58936, .text = nullptr,
                                       .onPressed = [this, i] { toggleSelect(i); }, .iconSize = 22,
                                       .color = item.isSelect ? RGB::primary : KitColor::secondaryText()});
        mark->setObjectName(QStringLiteral("select"));
        rl->addWidget(mark);
        l->addWidget(row);
    }

    l->addWidget(divider());
    auto *bottom = new QWidget;
    auto *bl = new QHBoxLayout(bottom);
    bl->setContentsMargins(0, 8, 0, 0);
    auto *add = new ExIconButton({.icon = 59104, .text = textView(QStringLiteral("添加"), TST::label()),
                                  .onPressed = [this] { (void)addAccount(); }, .infoStyle = ButtonInfoStyle::RIT,
                                  .color = ThemeColor::text()});
    add->setObjectName(QStringLiteral("添加"));
    bl->addWidget(add);
    bl->addStretch(1);
    bl->addWidget(money(QStringLiteral("本单欠款："), bm_.billDebt()));
    l->addWidget(bottom);

    if (body_) {
        // replaceWidget hands back the old layout item, which the caller has to delete; the widget
        // itself is not part of that.
        delete column_->replaceWidget(body_, body);
        // The old body stays a child of the form until it is deleted, so it is hidden at once.
        // Deletion waits because redraw can run inside the press handler of a button that sits in
        // this very body.
        body_->hide();
        body_->deleteLater();
    } else {
        column_->insertWidget(0, body);
    }
    body_ = body;
}

QCoro::Task<> CashListForm::enterMoney(int index) {
    QPointer<CashListForm> self(this);
    if (index < 0 || index >= bm_.cash.items.size())
        co_return;
    const SubjectItem &item = *bm_.cash.items[index];
    // A zero amount opens as an empty field. The filter lets digits, the point and the minus sign
    // through, so negative amounts can be typed.
    InputDialogArgs args{.iniValue = roundToTotal(item.money.value_or(0), {.emptyZero = true}),
                         .inputFormatters = QList<InputFormatter>{allowFormatter(QRegularExpression(QStringLiteral("[-0-9.]")))},
                         .keyboardType = KeyboardType::decimal,
                         .maxLength = 10};
    auto asking = showInputDialog(
        textView(QStringLiteral("输入 ") + item.name.value_or(QString()) + QStringLiteral(" ") + directionWord() + QStringLiteral("金额"),
                 TST::label()),
        std::move(args));
    const std::optional<QString> text = co_await asking;
    // Cancelling leaves amount and debt as they were.
    if (!self || !text)
        co_return;
    bm_.cash.setMoney(index, strToDouble(*text));
    // The debt follows from the new sum, so setMoney has to come first: a bill of 500 with 320
    // over all accounts leaves 180. The redraw then shows both.
    bm_.setBillDebt(NumUtil::subtract(bm_.finalTotal, bm_.cash.sum));
    redraw();
}

void CashListForm::toggleSelect(int index) {
    if (index < 0 || index >= bm_.cash.items.size())
        return;
    // The debt handed over is the one from before the flip.
    bm_.cash.setSelect(index, !bm_.cash.items[index]->isSelect, bm_.billDebt(), bm_);
    redraw();
}

QCoro::Task<> CashListForm::addAccount() {
    QPointer<CashListForm> self(this);
    ToArgs window{.width = 360, .height = 200};
    const std::any result = co_await Routes::inst().to(new SubjectInfoPage(std::nullopt, QStringLiteral("10")), std::move(window));
    if (!self)
        co_return;
    // The window answers with an std::any; anything but a SubjectItem, as when it is closed
    // without a choice, adds nothing. The new account goes to the end, so the positions of the
    // others hold.
    if (const auto *item = std::any_cast<SubjectItem>(&result)) {
        bm_.cash.items.append(std::make_shared<SubjectItem>(*item));
        redraw();
    }
}
