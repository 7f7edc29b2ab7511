/*
 * Builds three ready-made controls on top of ExIconButton: a captioned button, a cancel/save
 * footer and a pressable bill row. Each assembles its text views first and hands them over as the
 * content of an ExIconButton, which then does the sizing, painting and press handling. The bill
 * row adds its press handler after construction, and a press shows a toast and opens the bill's
 * page with the ids kept in the row.
 */
#include "widgets/button/ex_button.h"

#include "util/date_utils.h"
#include "widgets/dialog/loading_dialog.h"
#include "widgets/layout/flex_list.h"
#include "widgets/text/money_text.h"
#include "widgets/text/super_rich_text.h"
#include "util/theme.h"
#include "widgets/shell/widget_routes.h"

namespace {
// Wraps the caption so that its padding belongs to the content. ExIconButton counts its own
// padding twice: 8 on the left and right would widen the button by 32 there, but by 16 here.
QWidget *padded(QWidget *child, const Insets &padding) {
    return new FlexList({child}, FlexListArgs{.axis = FlexAxis::row, .mainSize = MainAxisSize::min, .padding = padding});
}
} // namespace

ExButton::ExButton(ExButtonArgs a, QWidget *parent)
    : ExIconButton(
          [&] {
              // Either handler is enough to make the button react. With neither, enabled is false,
              // which stops presses and the hover overlay.
              const bool reacts = bool(a.onPressed) || bool(a.onLongPress);
              return ExIconButtonArgs{.text = padded(textView(a.text, a.textStyle.merged({.height = 1.2})), a.padding),
                                      .onPressed = a.onPressed,
                                      .onLongPress = a.onLongPress,
                                      .enabled = reacts,
                                      .padding = Insets{},
                                      .alignment = a.alignment,
                                      .width = a.width,
                                      .height = a.height,
                                      .backgroundColor = a.color,
                                      .outlineColor = a.borderColor,
                                      .borderRadius = Radii::all(a.radius)};
          }(),
          parent) {
    // The base constructor has already made the content a child of this button, so the search
    // finds the caption inside its padding box.
    caption_ = findChild<SuperRichText *>();
    // As large as the caption and its padding unless a size is given.
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

SaveAndCancel::SaveAndCancel(SaveAndCancelArgs args, QWidget *parent) : QWidget(parent) {
    // The width and height are those of the inner box. The default padding of 3 per side is added
    // outside it, so each button's size hint is 126 by 42.
    auto button = [&](const QString &text, const TextStyle &style, const QColor &bg, std::function<void()> fn) {
        return new ExIconButton({.text = textView(text, style), .onPressed = std::move(fn), .width = 120, .height = 36,
                                 .backgroundColor = bg, .skipTraversal = args.skipTraversal});
    };
    cancel_ = button(QStringLiteral("放弃"), TST::body(), ThemeColor::canvas(), args.onCancel);
    save_ = button(QStringLiteral("保存"), TST::onPrimary(13.6), RGB::deepPrimary, args.onSave);
    cancel_->setObjectName(QStringLiteral("cancelButton"));
    save_->setObjectName(QStringLiteral("saveButton"));
    auto *row = new FlexList({cancel_, save_}, {.axis = FlexAxis::row, .padding = args.padding,
                                                .margin = Insets{0, 10, 0, 10}, .flexes = {1},
                                                .separator = [] { return sizedBox(20, 0); }});
    auto *l = new FlexLayout(FlexAxis::column, this);
    l->setContentsMargins(0, 0, 0, 0);
    l->addWidget(row);
    // The footer stretches with the dialog's width but keeps the height of its row.
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
}

TextStyle BillBar::numberStyle(std::optional<double> value) {
    if (value && *value > 0)
        return {.fontSize = 13, .color = KitColor::positive()};
    return TST::smallPrimary();
}

bool BillBar::amountHidden(int typeId) {
    // The row's own bill decides: a ledger lists bills of every type.
    return isCostBillType(typeId) && !viewCostPrice();
}

// The base class is initialised before args_, so the lambda still reads `a` intact; moving it into
// args_ comes last.
BillBar::BillBar(BillBarArgs a, QWidget *parent)
    : ExIconButton(
          [&] {
              const TextStyle grey = TST::caption();
              // A bill without a number still gets its line of text, left empty, between the type
              // and the date.
              auto *left = new FlexList({textView(a.typeName, TST::body()),
                                         textView(a.billCode.value_or(QString()), grey),
                                         textView(readTimeStr(a.billDate), grey)},
                                        {.axis = FlexAxis::column, .mainSize = MainAxisSize::min,
                                         .crossAlignment = CrossAxisAlignment::start});
              auto *qty = new QtyText({.title = QString(), .titleStyle = grey, .qty = a.qty, .style = numberStyle(a.qty),
                                       .align = Qt::AlignRight, .showSign = true});
              // The sign and colour follow the total even when the row's type hides the amount,
              // since numberStyle() looks at the value alone.
              auto *total = new TotalText({.title = QStringLiteral("￥ "), .titleStyle = grey, .total = a.total,
                                           .style = numberStyle(a.total), .align = Qt::AlignRight, .showSign = true,
                                           .hidden = amountHidden(a.typeId)});
              qty->setObjectName(QStringLiteral("qty"));
              total->setObjectName(QStringLiteral("total"));
              auto *columns = new FlexList({left, qty, total}, {.axis = FlexAxis::row, .flexes = {1}, .alignments = {0, 1, 2}});
              // The space is added unconditionally, so two empty remarks leave a single blank
              // rather than an empty text.
              auto *remarks = textView(a.summary + QStringLiteral(" ") + a.comment,
                                       {.fontSize = 11, .color = KitColor::secondaryText(), .height = 1.2});
              auto *panel = new CardPanel({columns, remarks}, {.padding = Insets::all(5),
                                                                .crossAlignment = CrossAxisAlignment::start});
              // With fillContent the panel is stretched over the whole row instead of being
              // centred at its own size. Zero padding and square corners let it reach the edges.
              return ExIconButtonArgs{.text = panel, .padding = Insets{}, .borderRadius = Radii{}, .fillContent = true};
          }(),
          parent),
      args_(std::move(a)) {
    // open() reads args_, which is filled only once the base is built. This args_ is the row's
    // own; the base holds a separate private one with the same name.
    setOnPressed([this] { open(); });
}

void BillBar::open() const {
    LoadingDialog::showToast(QStringLiteral("正在加载单据信息..."));
    // The page receives just these two ids, not the texts or amounts shown in the row.
    WidgetRoutes::Json arguments{{"typeId", args_.typeId}, {"billId", args_.billId}};
    WidgetRoutes::toNamed(QStringLiteral("BillInfoPage"), arguments);
}
