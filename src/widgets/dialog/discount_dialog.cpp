/*
 * Lets the user set a discount rate and a further reduction for a whole bill while the resulting
 * amount follows each edit. The constructor takes the starting figures from the bill; after that
 * the two editors write `rate_` and `reduction_` and call refresh(), which works out the preview
 * anew. The dialog never writes to the bill: saving closes the route with both figures in a map,
 * cancelling closes it without a value, and showDiscountDialog passes the outcome to its caller.
 */
#include "widgets/dialog/discount_dialog.h"

#include "model/bill/bill_model.h"
#include "widgets/button/ex_button.h"
#include "widgets/dialog/custom_dialog.h"
#include "widgets/dialog/modal_route.h"
#include "widgets/editor/item_editor.h"
#include "widgets/flex_layout.h"
#include "widgets/flex_list.h"
#include "widgets/text/super_rich_text.h"
#include "util/num_util.h"
#include "util/pub_function.h"
#include "util/theme.h"

namespace {
// A label taking the free width and a bold figure after it.
QWidget *sumRow(const QString &label, SuperRichText *figure) {
    auto *text = textView(label, TST::content());
    // The label's own width is ignored, so it takes what the figure leaves and a long figure is
    // not squeezed by it.
    text->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    return new FlexList({text, figure}, {.axis = FlexAxis::row, .padding = Insets{10, 10, 20, 10}, .flexes = {1, 0}});
}

ItemEditor *amountRow(const QString &title, const QString &explain, const QString &ini, bool autofocus,
                      std::function<void(const QString &)> onChanged) {
    auto *titleView = textView(title, TST::content());
    auto *sub = textView(explain, TST::hint());
    return new ItemEditor({.title = titleView, .subtitle = sub, .titleWidth = 200, .hintText = QStringLiteral("请输入"),
                           .textAlign = Qt::AlignRight, .keyboardType = KeyboardType::decimal, .autofocus = autofocus,
                           .padding = Insets::symmetric(10, 5), .onChanged = std::move(onChanged),
                           .textInputAction = TextInputAction::next, .showClear = false, .maxLength = 8,
                           .maxLines = 1, .iniValue = ini});
}
} // namespace

DiscountDialog::DiscountDialog(const BM &bill, QWidget *parent)
    : QWidget(parent), sumTotal_(bill.total), rate_(bill.discount), reduction_(bill.round) {
    auto *title = new SuperRichText({}, QStringLiteral("整单打折优惠"),
                                    {.style = TST::contentBold(),
                                     .textAlign = Qt::AlignCenter});
    title->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    before_ = textView(roundToTotal(bill.cartAmount), TST::contentBold());
    before_->setObjectName(QStringLiteral("discountBefore"));
    // Created before the editors, whose handlers call refresh() and so need it. The text stays
    // empty until the refresh() at the end.
    preview_ = textView(QString(), TST::amountBold());
    preview_->setObjectName(QStringLiteral("discountPreview"));

    // An empty rate field means no discount.
    rateEditor_ = amountRow(QStringLiteral("整单折扣率"), QStringLiteral("输入8代表打8折, 清空不打折"),
                            rate_ != 1 ? roundToPrice(rate_ * 10) : QString(), true, [this](const QString &t) {
                                // The field holds tenths of the price: 8 gives a rate of 0.8 and
                                // 8.5 gives 0.85. The starting text goes the other way, the stored
                                // rate times 10, and stays empty for a rate of 1.
                                rate_ = t.isEmpty() ? 1 : strToDouble(t) / 10;
                                refresh();
                            });
    rateEditor_->setObjectName(QStringLiteral("discountRate"));
    reductionEditor_ = amountRow(QStringLiteral("整单优惠"), QStringLiteral("优惠指在折扣基础上再优惠金额"),
                                 roundToTotal(reduction_), false, [this](const QString &t) {
                                     // Taken as an amount of money, without the factor of ten used
                                     // for the rate.
                                     reduction_ = strToDouble(t);
                                     refresh();
                                 });
    reductionEditor_->setObjectName(QStringLiteral("discountReduction"));

    buttons_ = new SaveAndCancel({.onCancel = [this] { ModalRoute::closeOwn(this); },
                                  .onSave = [this] {
                                      // The map must have exactly the type named in
                                      // showDiscountDialog, since a std::any gives its value back
                                      // only as the type it was stored with. The figures go out
                                      // unrounded; rounding applies to the displayed text alone.
                                      const QMap<QString, double> result{{QStringLiteral("discount"), rate_},
                                                                         {QStringLiteral("round"), reduction_}};
                                      ModalRoute::closeOwn(this, result);
                                  },
                                  .skipTraversal = true});

    auto *card = new FlexList({sizedBox(1, 15), title, sizedBox(1, 15), sumRow(QStringLiteral("折前金额："), before_),
                               sizedBox(1, 5), rateEditor_, sizedBox(1, 5), reductionEditor_, sizedBox(1, 5),
                               sumRow(QStringLiteral("折后金额："), preview_), sizedBox(1, 15), buttons_, sizedBox(1, 15)},
                              {.axis = FlexAxis::column, .mainSize = MainAxisSize::min,
                               .crossAlignment = CrossAxisAlignment::start, .margin = Insets::all(20),
                               .color = ThemeColor::card(), .borderRadius = Radii::all(10)});
    // Lets rows, editors and buttons spread over the card's width. Views of fixed width keep it,
    // the title has its policy from above, and vertical policies stay unchanged.
    for (QWidget *w : card->views())
        if (w != title && w->sizePolicy().horizontalPolicy() != QSizePolicy::Fixed)
            w->setSizePolicy(QSizePolicy::Expanding, w->sizePolicy().verticalPolicy());
    auto *l = new FlexLayout(FlexAxis::column, this);
    l->addWidget(card);
    // Fills the preview from the bill's own figures, before any edit.
    refresh();
}

double DiscountDialog::preview() const {
    // The rate applies first and the reduction comes off the discounted amount: 200 at 0.8 less 10
    // gives 150. The steps run in Decimal and only the result becomes a double, which avoids
    // binary rounding errors in between.
    const Decimal v = Decimal::fromDouble(sumTotal_) * Decimal::fromDouble(rate_) - Decimal::fromDouble(reduction_);
    return v.toDouble();
}

void DiscountDialog::refresh() { preview_->setText(roundToTotal(preview())); }

// The bill is read while the view is built, before the first suspension. None comes back after a
// cancel or a press outside.
QCoro::Task<std::optional<QMap<QString, double>>> showDiscountDialog(const BM &bill) {
    auto *view = new DiscountDialog(bill);
    // Without a title the scaffold adds neither bar nor close button, so the dialog's own buttons
    // and the barrier are the ways out.
    auto dialog = showScaffoldDialog<QMap<QString, double>>(view, {.width = 500});
    const std::optional<QMap<QString, double>> result = co_await dialog;
    co_return result;
}
