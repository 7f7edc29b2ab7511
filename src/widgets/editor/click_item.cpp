/*
 * Lays out a form row of label, value area and trailing icon, and builds on it a row that picks
 * its value from a list sheet. ClickItem creates its children once, in the constructor, and its
 * label, value area and trailing part are separate tap boxes sharing one action. ClickSelectItem
 * sets that action to pick(), which starts a coroutine that shows the sheet and hands the chosen
 * index to onSelected. Picking does not change the displayed value here; that is left to the
 * onSelected handler.
 */
#include "widgets/editor/click_item.h"

#include "widgets/button/ex_icon_button.h"
#include "widgets/list/list_sheet.h"
#include "widgets/list/tap_box.h"
#include "widgets/ex_icon.h"
#include "widgets/flex_layout.h"
#include "widgets/text/super_rich_text.h"
#include "util/env.h"
#include "util/theme.h"

#include <QApplication>
#include <QPainter>
#include <QPointer>
#include <cmath>

namespace {
// Wrapping is on only when more than one line is allowed; text beyond maxLines ends in an
// ellipsis.
SuperRichText *lineText(const QString &text, const TextStyle &style, Qt::Alignment align, int maxLines) {
    auto *t = new SuperRichText({}, text, {.style = style, .textAlign = align, .maxLines = maxLines,
                                           .overflow = TextOverflow::ellipsis, .softWrap = maxLines > 1});
    // Takes the width it is given (the label column, or the value's share) and cuts the rest.
    t->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    // Without a zero minimum the text's own width could keep the layout from shrinking it to the
    // space available.
    t->setMinimumWidth(0);
    return t;
}
} // namespace

// On a screen 400 wide a title width of 80 stays 80 and one of 300 becomes 240; on a screen
// narrower than 160 the result is 0.
double ClickItem::labelWidth(double titleWidth) {
    const double screen = ENV::screenSize.width();
    // Before the window has told its size there is nothing to cap by.
    return screen > 0 ? std::max(0.0, std::min(titleWidth, screen - 160)) : titleWidth;
}

ClickItem::ClickItem(ClickItemArgs args, QWidget *parent) : QWidget(parent), args_(std::move(args)) {
    auto *row = new FlexLayout(FlexAxis::row, this);
    // The border's insets are added to the padding so that the content keeps clear of the lines
    // paintEvent() draws along the widget's edge.
    row->setContentsMargins((args_.padding + args_.border.value_or(RowBorder{}).insets()).margins());
    if (args_.height)
        setFixedHeight(int(std::lround(*args_.height)));
    if (args_.leading)
        row->addWidget(args_.leading);

    auto *titleContent = new QWidget;
    titleBox_ = new TapBox(titleContent, {.onPressed = args_.onTap, .radius = Radii::all(0), .shade = false});
    titleBox_->setObjectName(QStringLiteral("clickItemTitle"));
    // The width is worked out once, so a later change of the screen size does not reach an
    // existing row.
    titleBox_->setFixedWidth(int(std::lround(labelWidth(args_.titleWidth))));
    auto *titles = new FlexLayout(FlexAxis::column, titleContent);
    titles->setMainAlignment(MainAxisAlignment::center);
    titles->setCrossAlignment(CrossAxisAlignment::start);
    TextStyle titleStyle = args_.titleStyle;
    // A style without a colour takes the theme's text colour as it is at construction.
    if (!titleStyle.color)
        titleStyle.color = ThemeColor::text();
    titles->addWidget(lineText(args_.title, titleStyle, Qt::AlignLeft, 1));
    if (!args_.subtitle.isEmpty())
        titles->addWidget(lineText(args_.subtitle,
                                   args_.subtitleStyle.value_or(TST::note()),
                                   Qt::AlignLeft, args_.maxLines));
    titleBox_->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Preferred);
    row->addWidget(titleBox_);

    // The value area first takes the focus away from any field, so that what
    // was typed there is committed before the picker opens.
    auto onTap = args_.onTap;
    auto *valueContent = new QWidget;
    valueArea_ = new TapBox(valueContent, {.onPressed = [onTap] {
                                               if (QWidget *f = QApplication::focusWidget())
                                                   f->clearFocus();
                                               if (onTap)
                                                   onTap();
                                           }});
    valueArea_->setFixedHeight(50);
    valueArea_->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    valueArea_->setObjectName(QStringLiteral("clickItemValue"));
    auto *inner = new FlexLayout(FlexAxis::row, valueContent);
    // An empty string counts as no value: the hint is shown and the clear icon is withheld.
    const bool hasValue = args_.value && !args_.value->isEmpty();
    QWidget *valueView = args_.valueWidget;
    // A valueWidget replaces both value and hint, and valueText_ stays null. args_.value still
    // decides about the clear icon further down.
    if (!valueView) {
        const TextStyle valueStyle = args_.valueStyle.value_or(TST::smallPrimaryBold());
        TextStyle shown = valueStyle;
        // The hint keeps the font size of the value style but overrides its colour and weight,
        // even where the caller set them.
        if (!hasValue) {
            shown.color = ThemeColor::hint();
            shown.fontWeight = 400;
        }
        valueText_ = lineText(hasValue ? *args_.value : args_.hint, shown, args_.textAlign, args_.maxLines);
        valueView = valueText_;
    }
    // Presses have to pass through the view to the tap box around it. This also means that a
    // valueWidget gets no mouse input of its own.
    valueView->setAttribute(Qt::WA_TransparentForMouseEvents);
    inner->addWidget(valueView, 1);

    // A given trailing widget comes first, then the clear icon if asked for and a value is
    // present, else the arrow.
    if (args_.trailing) {
        trailingView_ = args_.trailing;
    } else if (args_.showClear && hasValue) {
        trailingView_ = new ExIconButton({.icon = 59136, .text = nullptr, .onPressed = args_.onClear,
                                          .iconSize = 20, .color = ThemeColor::hint()});
        trailingView_->setObjectName(QStringLiteral("clickItemClear"));
    } else {
        trailingView_ = new ExIcon(59148, {.color = ThemeColor::hint(), .size = 20});
        trailingView_->setObjectName(QStringLiteral("clickItemArrow"));
        trailingView_->setFixedWidth(35);
    }
    // The trailing part's own tap goes straight to the action.
    auto *trailContent = new QWidget;
    auto *trailBox = new TapBox(trailContent, {.onPressed = args_.onTap, .radius = Radii::all(0), .shade = false});
    auto *trail = new FlexLayout(FlexAxis::row, trailContent);
    trail->setMainAlignment(MainAxisAlignment::center);
    trail->addWidget(trailingView_);
    trailBox->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Preferred);
    inner->addWidget(trailBox);
    // The stretch gives the value area the width left over by the leading widget and the fixed
    // label column.
    row->addWidget(valueArea_, 1);
    // Follows the setFixedHeight() above: a row with a given height must not be stretched, one
    // without takes its height from the content.
    setSizePolicy(QSizePolicy::Expanding, args_.height ? QSizePolicy::Fixed : QSizePolicy::Preferred);
}

void ClickItem::paintEvent(QPaintEvent *) {
    if (!args_.border)
        return;
    QPainter p(this);
    args_.border->paint(p, QRectF(rect()));
}

// Takes no item type, so erase() can call it for any T while its body stays out of the header.
// onTap is left empty because the constructor sets it.
ClickItemArgs ClickSelectItem::rowArgs(const QString &title, const std::optional<QString> &value, Qt::Alignment align,
                                       int maxLines, const QString &subtitle, Insets padding, const TextStyle &titleStyle,
                                       const std::optional<TextStyle> &valueStyle, double titleWidth) {
    TextStyle shown = valueStyle.value_or(TextStyle{.fontSize = 13.6, .fontWeight = 700});
    // Replaces a colour given in valueStyle too, so only the other properties of that style come
    // through.
    shown.color = RGB::primary; // the theme's indicator colour
    return ClickItemArgs{.title = title, .value = value, .textAlign = align, .maxLines = maxLines,
                         .hint = QStringLiteral("请选择"), .subtitle = subtitle, .padding = padding, .height = 60,
                         .titleStyle = titleStyle, .valueStyle = shown, .titleWidth = titleWidth,
                         .subtitleStyle = TST::note(),
                         .showClear = false};
}

// Works on a copy of the row arguments, while the count, builder and callback stay in args_ for
// pick(). The tap handler captures this, which holds because item_ is a child and is destroyed
// along with it.
ClickSelectItem::ClickSelectItem(Erased e, QWidget *parent) : QWidget(parent), args_(std::move(e)) {
    ClickItemArgs row = args_.row;
    row.onTap = [this] { pick(); };
    item_ = new ClickItem(std::move(row), this);
    auto *l = new FlexLayout(FlexAxis::column, this);
    l->addWidget(item_);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
}

namespace {
// Everything is taken by value because the parameters live in the coroutine's frame: the builder
// and callback stay valid even if the row is deleted while the sheet is open. A reference into
// args_ would dangle then.
QCoro::Task<> pickInSheet(QPointer<ClickSelectItem> self, int count, double itemHeight,
                          std::function<QWidget *(int)> build, std::function<void(int)> onSelected) {
    auto entry = [build, itemHeight](int i) -> QWidget * {
        auto *box = new QWidget;
        box->setFixedHeight(int(std::lround(itemHeight)));
        auto *l = new FlexLayout(FlexAxis::row, box);
        l->setContentsMargins(10, 0, 0, 0);
        // Without an itemBuilder build() returns null, and the entry is then an empty box that
        // keeps its height.
        if (QWidget *v = build(i))
            l->addWidget(v);
        return box;
    };
    auto sheet = showListSheet({.builder = entry, .itemCount = count});
    const std::optional<int> picked = co_await sheet;
    // The row may have been deleted during the wait. The pick is then dropped, since onSelected
    // may refer to things that went with it.
    if (!self || !picked)
        co_return;
    if (onSelected)
        onSelected(*picked);
}
} // namespace

// The discarded QCoro task runs on by itself: it starts at once and resumes when the sheet closes,
// so the tap handler returns without waiting.
void ClickSelectItem::pick() {
    (void)pickInSheet(QPointer<ClickSelectItem>(this), args_.count, args_.itemHeight, args_.build, args_.onSelected);
}
