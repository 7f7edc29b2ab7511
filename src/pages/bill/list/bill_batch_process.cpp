/*
 * Shows how many bills were ticked, a hint on which of them qualify, and two buttons side by side.
 * The constructor builds everything once and moves each callback into its button, so a press goes
 * straight to the opener's code. The page does not check the bills itself; the rules are only told
 * to the user in the hint.
 */
#include "pages/bill/list/bill_batch_process.h"

#include "util/bill_list_theme.h"
#include "util/theme.h"
#include "widgets/button/ex_icon_button.h"
#include "widgets/text/super_rich_text.h"

#include <QHBoxLayout>
#include <QVBoxLayout>

namespace bill_batch_process {
namespace {

constexpr int kOrderIcon = 59013;
constexpr int kShipIcon = 59014;

// The name becomes the object name by which the button can be found; it is read as Latin-1, so
// keep it plain ASCII.
ExIconButton *actionButton(int icon, const QString &text, std::function<void()> action, const char *name) {
    auto *b = new ExIconButton({.icon = icon,
                                .text = textView(text, TST::body()),
                                .onPressed = std::move(action),
                                .infoStyle = ButtonInfoStyle::CIT,
                                .iconSize = 36,
                                .color = RGB::primary,
                                .width = 90});
    b->setObjectName(QLatin1String(name));
    return b;
}

} // namespace
} // namespace bill_batch_process

BillBatchProcess::BillBatchProcess(int count, std::function<void()> onOrder, std::function<void()> onShip,
                                   QWidget *parent)
    : QWidget(parent) {
    using namespace bill_batch_process;
    setObjectName(QStringLiteral("billBatchProcess"));
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(20, 20, 20, 20);
    column->setSpacing(0);
    auto *asked = new SuperRichText({MarkerText{QStringLiteral("┋"), {.fontWeight = 700, .color = BillListColor::orange()}}},
                                    question(count), {.style = TST::content()});
    asked->setObjectName(QStringLiteral("question"));
    column->addWidget(asked);
    auto *hint = textView(QString::fromUtf8(kHint), TST::hint());
    hint->setObjectName(QStringLiteral("hint"));
    column->addWidget(hint);
    order_ = actionButton(kOrderIcon, QStringLiteral("批量下单"), std::move(onOrder), "orderButton");
    ship_ = actionButton(kShipIcon, QStringLiteral("批量发货"), std::move(onShip), "shipButton");
    auto *row = new QHBoxLayout;
    row->setSpacing(40);
    // The stretches on both sides share the spare width equally and so keep the pair of buttons
    // centred.
    row->addStretch();
    row->addWidget(order_);
    row->addWidget(ship_);
    row->addStretch();
    column->addLayout(row);
}

// The "┋" pair must stay around the number, as the constructor's marker uses it to pick out the
// bold orange part. The warning about slowness starts above 100: 100 bills get the plain question,
// 101 get the extra sentence.
QString BillBatchProcess::question(int count) {
    return QStringLiteral("你刚才选择了 ┋%1┋ 张单据，").arg(count)
           + (count > 100 ? QStringLiteral("单据较多, 处理会比较慢... ") : QString())
           + QStringLiteral("确认进行处理吗？\n");
}
