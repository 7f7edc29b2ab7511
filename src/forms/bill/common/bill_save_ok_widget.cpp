/*
 * Shows the outcome of a saved bill and asks what to do next. ask() puts the widget under a
 * heading in a panel, opens that as a dialog and awaits an integer; each button closes the dialog
 * with its own Result value as the answer. The texts are taken from the bill's effectBill once, in
 * the constructor, so the save's reply must be stored there before ask() is called.
 */
#include "forms/bill/common/bill_save_ok_widget.h"

#include "model/bill/bill_model.h"
#include "util/bill_theme.h"
#include "widgets/button/ex_icon_button.h"
#include "widgets/dialog/dialog_function.h"
#include "widgets/dialog/modal_route.h"
#include "widgets/layout/flex_list.h"
#include "widgets/text/super_rich_text.h"

#include <QVBoxLayout>

BillSaveOkWidget::BillSaveOkWidget(const BM &bm, QWidget *parent) : QWidget(parent) {
    setObjectName(QStringLiteral("billSaveOkWidget"));
    auto *l = new QVBoxLayout(this);
    l->setContentsMargins(0, 10, 0, 10);
    l->setSpacing(8);
    const EffectBillData &effect = bm.effectBill;
    auto *code = textView(effect.code.value_or(QString()), {.fontSize = 13, .color = ThemeColor::hint()});
    code->setObjectName(QStringLiteral("savedCode"));
    l->addWidget(code, 0, Qt::AlignHCenter);
    // a rollback carries no tips (its toast told it): no empty line for them
    if (const QString said = effect.tips.value_or(QString()); !said.isEmpty()) {
        auto *tips = textView(said, TST::primaryBold());
        tips->setObjectName(QStringLiteral("savedTips"));
        l->addWidget(tips, 0, Qt::AlignHCenter);
    }
    if (const QString warns = effect.warns.value_or(QString()); !warns.isEmpty()) {
        auto *w = textView(QStringLiteral("提示：") + warns, {.fontSize = 13, .color = BillColor::saveWarning()});
        w->setObjectName(QStringLiteral("savedWarns"));
        w->setFixedWidth(220);
        l->addWidget(w, 0, Qt::AlignHCenter);
    }
    l->addSpacing(6);
    // One row per button; an icon of 0 means none and becomes an empty optional below.
    struct Choice {
        const char *text;
        int icon;
        Result result;
    };
    for (const Choice &c : {Choice{" 查看单据", 59020, view}, Choice{" 继续开单", 59078, next},
                            Choice{" 单据中心", 59195, billCentre}, Choice{" 退出", 0, leave}}) {
        const bool last = c.result == leave;
        const TextStyle style = last ? TST::primaryBold() : TextStyle{.fontSize = 14.2, .color = ThemeColor::text()};
        // The press handler outlives the loop, so it captures this copy and not c, which refers to
        // an element of a temporary list.
        const Result result = c.result;
        auto *b = new ExIconButton({.icon = c.icon ? std::optional<int>(c.icon) : std::nullopt,
                                    .text = textView(QString::fromUtf8(c.text), style),
                                    .infoStyle = ButtonInfoStyle::RIT,
                                    .color = ThemeColor::text(),
                                    .width = 200 - 6,
                                    .height = 40 - 6,
                                    .outlineColor = ThemeColor::outline(),
                                    .borderRadius = Radii::all(5)},
                                   this);
        b->setOnPressed([b, result] { ModalRoute::closeOwn(b, int(result)); });
        // button() looks the choice up by this name, so both patterns must stay alike; next, for
        // example, gives "saveOk3".
        b->setObjectName(QStringLiteral("saveOk%1").arg(int(result)));
        l->addWidget(b, 0, Qt::AlignHCenter);
    }
}

// A value that has no button yields a null pointer.
ExIconButton *BillSaveOkWidget::button(Result result) const {
    return findChild<ExIconButton *>(QStringLiteral("saveOk%1").arg(int(result)));
}

// The bill is read while the panel is built, before the coroutine first suspends, and not again
// afterwards. The answer is optional, so a caller has to handle an empty one as well as the four
// codes.
QCoro::Task<std::optional<int>> BillSaveOkWidget::ask(const BM &bm) {
    auto *panel = new QWidget;
    auto *l = new QVBoxLayout(panel);
    l->setContentsMargins(10, 10, 10, 0);
    l->addWidget(textView(QStringLiteral("提示"), TST::contentBold()), 0, Qt::AlignHCenter);
    l->addWidget(new BillSaveOkWidget(bm));
    co_return co_await showTipsDialog<int>(
        {.barrierDismissible = false, .textWidget = panel, .escapeAnswer = int(leave)});
}
