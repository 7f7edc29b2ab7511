/*
 * Formats quantities, prices and totals and shows them in small row widgets. For the titled
 * numbers, a static number() makes the string and the shared base joins it to the title between
 * two marker characters, so that SuperRichText can give the number its own style. Cost masking is
 * worked out here only for TotalLabel, from the bill type and the user's right; the price and
 * total texts are told by a flag whether to hide.
 */
#include "widgets/text/money_text.h"

#include "util/firm.h"
#include "util/pub_function.h"
#include "widgets/ex_icon.h"
#include "widgets/layout/flex_list.h"
#include "widgets/text/super_rich_text.h"

namespace {
// The delimiter around a run with its own style. Titles and numbers must not contain it, or the
// pairs would match up differently.
const QString kMarkMoneyText = QStringLiteral("┋");
std::function<std::optional<int>()> g_sharedBillType;

// With no alignment given the text is left-aligned, while rowAlignOf puts the row at the end for
// the same input.
Qt::Alignment textAlignOf(std::optional<Qt::Alignment> align) {
    return align ? (*align & Qt::AlignHorizontal_Mask) : Qt::AlignLeft;
}

// The row: start for start, centre for centre, end for anything else (none included).
MainAxisAlignment rowAlignOf(std::optional<Qt::Alignment> align) {
    if (align && (*align & Qt::AlignHorizontal_Mask) == Qt::AlignLeft)
        return MainAxisAlignment::start;
    if (align && (*align & Qt::AlignHorizontal_Mask) == Qt::AlignHCenter)
        return MainAxisAlignment::center;
    return MainAxisAlignment::end;
}

Qt::Alignment labelAlign(int align) {
    return align == 0 ? Qt::AlignLeft : align == 1 ? Qt::AlignHCenter : Qt::AlignRight;
}

MainAxisAlignment labelRowAlign(int align) {
    return align == 0 ? MainAxisAlignment::start : align == 1 ? MainAxisAlignment::center : MainAxisAlignment::end;
}

// Copies the content's size policy, so that the wrapper behaves in its parent's layout as the
// content itself would. It installs the layout, so it is called once per widget.
void fill(QWidget *self, QWidget *content) {
    auto *l = new FlexLayout(FlexAxis::row, self);
    l->addWidget(content, 1);
    QSizePolicy p = content->sizePolicy();
    self->setSizePolicy(p);
}
} // namespace

// Types 2 and 7 carry cost prices, 3 to 6 do not.
bool isCostBillType(int t) { return (t >= 1 && t <= 2) || (t >= 7 && t <= 12); }

// A right that is not set counts as refused.
bool viewCostPrice() { return Firm::data.viewCostPrice.isSet() && *Firm::data.viewCostPrice; }

// Without the right to view, a cost amount of type 9 or of no known type is masked and one of type
// 3 is shown.
bool hideCostAmount(bool isCost, std::optional<int> billTypeId) {
    if (!isCost || viewCostPrice())
        return false;
    return !billTypeId || isCostBillType(*billTypeId);
}

void SharedBillType::setProvider(std::function<std::optional<int>()> provider) { g_sharedBillType = std::move(provider); }
// The provider is asked on each call and its answer is not kept, so a label gets the type that
// holds while it is built.
std::optional<int> SharedBillType::current() { return g_sharedBillType ? g_sharedBillType() : std::nullopt; }

MoneyText::MoneyText(QWidget *title, const QString &text, const TextStyle &style, QWidget *parent) : QWidget(parent) {
    TextStyle small = style;
    // The sign has 0.6 of the amount's size: 12 beside 20, or 8.52 when the style names no size.
    small.fontSize = style.fontSize.value_or(14.2) * 0.6;
    auto *yuan = textView(QStringLiteral("￥"), small);
    auto *yuanBox = new FlexList({yuan}, FlexListArgs{.axis = FlexAxis::column, .mainSize = MainAxisSize::min,
                                                      .crossAlignment = CrossAxisAlignment::start,
                                                      .padding = Insets{0, 2, 0, 0}});
    // The children are aligned at the top, and the 2 of top padding lowers the small sign a
    // little. An empty widget stands in for a missing title.
    auto *row = new FlexList({title ? title : new QWidget, yuanBox, textView(text, style)},
                             FlexListArgs{.axis = FlexAxis::row, .mainAlignment = MainAxisAlignment::center,
                                          .mainSize = MainAxisSize::min, .crossAlignment = CrossAxisAlignment::start});
    fill(this, row);
}

NumberText::NumberText(const QString &title, const QString &number, const TextStyle &titleStyle, const TextStyle &style,
                       std::optional<Qt::Alignment> align, QWidget *trailing, QWidget *parent)
    : QWidget(parent) {
    // Title "A " and number "3" become "A ┋3┋". The closing marker is needed, since an unpaired
    // one would be shown as text.
    text_ = new SuperRichText({MarkerText{kMarkMoneyText, style}}, title + kMarkMoneyText + number + kMarkMoneyText,
                              SuperRichTextArgs{.style = titleStyle, .textAlign = textAlignOf(align)});
    auto *row = new FlexList({new QWidget, text_, trailing ? trailing : new QWidget},
                             FlexListArgs{.axis = FlexAxis::row, .mainAlignment = rowAlignOf(align),
                                          .mainSize = MainAxisSize::min});
    fill(this, row);
}

// The sign is taken from the quantity before rounding; zero, a negative or a missing quantity gets
// no plus.
QString QtyText::number(const QtyTextArgs &a) {
    const QString sign = a.showSign && a.qty && *a.qty > 0 ? QStringLiteral("+") : QString();
    return sign + roundToQty(a.qty, {.def = QStringLiteral("0")});
}

// number() is static, so it can be called here, before the base is constructed.
QtyText::QtyText(QtyTextArgs a, QWidget *parent)
    : NumberText(a.title, number(a), a.titleStyle, a.style, a.align, a.trailing, parent) {}

// Hiding comes first, so a missing price is masked too instead of showing emptyText.
QString PriceText::number(const PriceTextArgs &a) {
    return a.hidden ? QStringLiteral("***") : roundToPrice(a.price, {.def = a.emptyText});
}

PriceText::PriceText(PriceTextArgs a, QWidget *parent)
    : NumberText(a.title, number(a), a.titleStyle, a.style, a.align, a.icon, parent) {}

// A hidden positive total with showSign therefore reads "+***".
QString TotalText::number(const TotalTextArgs &a) {
    // The sign is decided from the value even when the value is hidden.
    const QString sign = a.showSign && a.total && *a.total > 0 ? QStringLiteral("+") : QString();
    // A total is written with the price decimals here.
    return sign + (a.hidden ? QStringLiteral("***") : roundToPrice(a.total, {.def = QStringLiteral("0.0")}));
}

TotalText::TotalText(TotalTextArgs a, QWidget *parent)
    : NumberText(a.title, number(a), a.titleStyle, a.style, a.align, nullptr, parent) {}

// The label's own bill type wins, and the shared bill is asked only when there is none. Just the
// currency sign stands between markers, as in "┋￥┋***", so the amount takes the base style.
QString TotalLabel::markedText(const TotalLabelArgs &a) {
    const bool hidden = hideCostAmount(a.isCost, a.billTypeId ? a.billTypeId : SharedBillType::current());
    return kMarkMoneyText + QStringLiteral("￥") + kMarkMoneyText + (hidden ? QStringLiteral("***") : roundToTotal(a.total));
}

TotalLabel::TotalLabel(TotalLabelArgs a, QWidget *parent) : QWidget(parent) {
    TextStyle yuan = a.style;
    yuan.fontSize = a.style.fontSize.value_or(14.2) - 3;
    // Set explicitly so that the sign stays regular beside a bold amount.
    yuan.fontWeight = 400;
    yuan.letterSpacing = 2;
    TextStyle base = a.style;
    base.height = 1.2;
    // With fitWidth an amount too wide for its place is drawn smaller on one line, not wrapped.
    text_ = new SuperRichText({MarkerText{kMarkMoneyText, yuan}}, markedText(a),
                              SuperRichTextArgs{.style = base, .textAlign = labelAlign(a.align), .fitWidth = true});
    fill(this, text_);
}

QtyLabel::QtyLabel(std::optional<double> qty, int align, QWidget *parent) : QWidget(parent) {
    text_ = new SuperRichText({}, roundToQty(qty),
                              SuperRichTextArgs{.style = TextStyle{.fontSize = 13, .fontWeight = 700, .height = 1.2},
                                                .textAlign = labelAlign(align), .fitWidth = true});
    auto *l = new FlexLayout(FlexAxis::row, this);
    l->setMainAlignment(labelRowAlign(align));
    l->addWidget(new QWidget);
    l->addWidget(new ExIcon(59040, {.size = 13}));
    l->addSpacing(3);
    // The text fills the rest of the row when left-aligned, else keeps its width.
    l->addWidget(text_, align == 0 ? 1 : 0);
    // Left-aligned, the label claims free width for its text to stretch into; otherwise it grows
    // no wider than its contents.
    setSizePolicy(align == 0 ? QSizePolicy::Expanding : QSizePolicy::Maximum, QSizePolicy::Preferred);
}
