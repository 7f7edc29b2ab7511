/*
 * Number inputs for forms: a quantity between minus and plus, a minimum and maximum pair, a
 * stepped integer, and a titled field with an optional border. The quantity control never changes
 * its own value: presses and typed input go out through callbacks, and the new figure appears when
 * the parent calls setValue(). The integer stepper does the opposite, changing its value within
 * its limits and then reporting it. The other two edit text in controllers that the caller
 * supplies.
 */
#include "widgets/editor/number_editor.h"

#include "widgets/button/ex_icon_button.h"
#include "widgets/dialog/input_dialog.h"
#include "widgets/flex_layout.h"
#include "widgets/flex_list.h"
#include "widgets/text/super_rich_text.h"
#include "util/firm.h"
#include "util/pub_function.h"
#include "util/theme.h"
#include "util/toast.h"

#include <QPainter>
#include <QPointer>
#include <cmath>

namespace {
int pxInNumberEditor(double v) { return int(std::lround(v)); }

ExIconButton *stepButton(int icon, double size, std::optional<QColor> color, Insets padding, std::optional<Insets> margin,
                         std::function<void()> press) {
    return new ExIconButton({.icon = icon, .text = nullptr, .onPressed = std::move(press), .padding = padding,
                             .margin = margin, .iconPadding = Insets{}, .iconSize = size, .color = color});
}
} // namespace

// ---- QtyEditor ----

QtyEditor::QtyEditor(QtyEditorArgs args, QWidget *parent) : QWidget(parent), args_(std::move(args)) {
    // The padding is used twice: here around the row, and below as the outer margin of both step
    // buttons.
    const Insets pad = args_.padding.value_or(Insets{});
    auto *row = new FlexLayout(FlexAxis::row, this);
    row->setContentsMargins(pad.margins());
    row->setCrossAlignment(CrossAxisAlignment::center);

    minus_ = stepButton(59192, args_.iconSize, args_.iconColor.value_or(ThemeColor::hint()), args_.iconPadding,
                        args_.padding, [this] { pressMinus(); });
    minus_->setObjectName(QStringLiteral("qtyMinus"));
    // Holds the place of a hidden minus button, so the quantity does not move.
    auto *gap = sizedBox(args_.iconSize + 5, 1);
    // This name and those of the two texts below are how rebuild() finds the widgets, since no
    // member holds them. It uses the results without a null check, so a name changed here must be
    // changed there too.
    gap->setObjectName(QStringLiteral("qtyMinusGap"));

    auto *number = textView(QString(), args_.style.value_or(TST::normalPrimaryBold()));
    number->setObjectName(QStringLiteral("qtyNumber"));
    auto *zero = textView(QString(), {.fontSize = 11, .color = KitColor::thinLine()});
    zero->setObjectName(QStringLiteral("qtyZero"));
    auto *texts = new QWidget;
    auto *tl = new FlexLayout(FlexAxis::row, texts);
    tl->setMainAlignment(MainAxisAlignment::center);
    tl->addWidget(number);
    tl->addWidget(zero);
    qty_ = new ExIconButton({.text = texts, .onPressed = [this] { pressQty(); }, .padding = Insets{}, .width = args_.width,
                             .borderRadius = Radii::all(5)});
    qty_->setObjectName(QStringLiteral("qtyText"));
    // Without a given width the quantity takes the space left between the buttons; with one it
    // keeps that width and gets no stretch.
    if (!args_.width)
        qty_->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);

    // In spec mode this button has another icon and calls onSpec instead of onAdd. Either way the
    // press is just reported, and the shown value stays until setValue().
    plus_ = stepButton(args_.isSpec ? 59149 : 59105, args_.iconSize, args_.iconColor, args_.iconPadding, args_.padding, [this] {
        if (args_.isSpec) {
            if (args_.onSpec)
                args_.onSpec();
        } else if (args_.onAdd) {
            args_.onAdd();
        }
    });
    plus_->setObjectName(QStringLiteral("qtyPlus"));

    row->addWidget(minus_);
    row->addWidget(gap);
    row->addWidget(qty_, args_.width ? 0 : 1);
    row->addWidget(plus_);
    // Has to come after the widgets are in the row, because rebuild() looks them up as children of
    // this editor.
    rebuild();
}

// A nonzero value is shown as a number, and so is zero when showZero is set. Otherwise zeroText
// wins over the spec label: value 0 in spec mode gives "选规格" only when there is no zeroText.
QString QtyEditor::shownText() const {
    if (args_.value != 0 || args_.showZero)
        return doubleToStr(args_.value);
    if (args_.zeroText)
        return *args_.zeroText;
    return args_.isSpec ? QStringLiteral("选规格") : QString();
}

// Calls no callback, so the parent can use it to answer onAdd, onMinus or onInput without starting
// a loop.
void QtyEditor::setValue(double value) {
    args_.value = value;
    rebuild();
}

void QtyEditor::rebuild() {
    // The minus appears once there is something to take away, but not in spec mode; showMinus
    // overrides both. Value 3 shows it, value 0 hides it, and value 3 in spec mode hides it unless
    // showMinus is set.
    const bool minusShown = (args_.value != 0 && !args_.isSpec) || args_.showMinus;
    minus_->setVisible(minusShown);
    findChild<QWidget *>(QStringLiteral("qtyMinusGap"))->setVisible(!minusShown);
    const bool isNumber = args_.value != 0 || args_.showZero;
    auto *number = findChild<SuperRichText *>(QStringLiteral("qtyNumber"));
    auto *zero = findChild<SuperRichText *>(QStringLiteral("qtyZero"));
    // Number and zero text are separate labels because their styles differ. The unused one is
    // emptied as well as hidden.
    number->setText(isNumber ? shownText() : QString());
    zero->setText(isNumber ? QString() : shownText());
    number->setVisible(isNumber);
    zero->setVisible(!isNumber);
    // The new text may have another width, so the button announces a changed size and its content
    // layout drops any size it has cached.
    qty_->updateGeometry();
    if (qty_->content()->layout())
        qty_->content()->layout()->invalidate();
}

void QtyEditor::pressMinus() {
    // Tests the result of the step, not the present value: 1 may go to 0, but 0.5 would become
    // -0.5 and is refused unless enableMinus is set. The test comes before the spec branch, so it
    // applies in spec mode too.
    if (args_.value - 1 < 0 && !args_.enableMinus) {
        Toast::show(QStringLiteral("不允许录入负数"));
        return;
    }
    if (args_.isSpec) {
        if (args_.onSpec)
            args_.onSpec();
    } else if (args_.onMinus) {
        args_.onMinus();
    }
}

namespace {
// Takes copies of all it needs, since it resumes only after the dialog closes; the value and
// limits are those at the time of the tap.
QCoro::Task<> askQty(QPointer<QtyEditor> self, double value, bool enableMinus, std::function<void(const QString &)> onInput) {
    auto *title = new SuperRichText({}, QStringLiteral("请输入数量："),
                                    {.style = TextStyle{.fontSize = 14.2, .color = ThemeColor::text()},
                                     .textAlign = Qt::AlignCenter});
    // The decimal places come from the firm's setting when there is one and are otherwise left
    // unset. A zero quantity opens as an empty field, so the user need not delete a 0 first.
    InputDialogArgs a{.autoSelection = true,
                      .decimalPlaces = Firm::config && Firm::config->decimalQty.isSet() ? std::optional<int>(*Firm::config->decimalQty) : std::nullopt,
                      .enableMinus = enableMinus,
                      .iniValue = value == 0 ? QString() : doubleToStr(value),
                      .keyboardType = KeyboardType::decimal};
    auto dialog = showInputDialog(title, std::move(a));
    const std::optional<QString> text = co_await dialog;
    // Nothing is reported when the dialog gives no text or the editor was deleted meanwhile. An
    // empty string still counts as an answer, so onInput has to cope with one.
    if (!self || !text)
        co_return;
    if (onInput)
        onInput(*text);
}
} // namespace

void QtyEditor::pressQty() {
    // With specs the quantity is not typed here; the tap goes to the same callback as the plus
    // button.
    if (args_.isSpec) {
        if (args_.onSpec)
            args_.onSpec();
        return;
    }
    (void)askQty(QPointer<QtyEditor>(this), args_.value, args_.enableMinus, args_.onInput);
}

// ---- ScopeEditor ----

ScopeEditor::ScopeEditor(ScopeEditorArgs args, QWidget *parent) : QWidget(parent) {
    auto field = [](TextController *ctrl, const QString &hint) {
        return new TextEditor({.height = 35, .controller = ctrl, .fillColor = ThemeColor::canvas(),
                               .borderRadius = Radii::all(6), .contentPadding = Insets::all(4), .hintText = hint,
                               .keyboardType = KeyboardType::decimal,
                               .style = TextStyle{.fontSize = 13, .fontWeight = 700},
                               .textAlign = Qt::AlignHCenter});
    };
    // The 0 and 9999999 are hints, not values: a field left blank leaves its controller's text
    // empty, and whoever reads it must decide what a missing bound means.
    min_ = field(args.minCtrl, QStringLiteral("0"));
    min_->setObjectName(QStringLiteral("scopeMin"));
    max_ = field(args.maxCtrl, QStringLiteral("9999999"));
    max_->setObjectName(QStringLiteral("scopeMax"));
    auto *tilde = new SuperRichText({}, QStringLiteral("~"),
                                    {.style = TextStyle{.color = ThemeColor::text()}, .textAlign = Qt::AlignCenter});
    // A blank widget stands in for a missing title, so the fields keep their place and their share
    // of the width.
    QWidget *title = args.title ? args.title : new QWidget;
    auto *row = new FlexLayout(FlexAxis::row, this);
    row->setContentsMargins(10, 5, 15, 5);
    // Ignoring the widgets' own widths leaves the split to the stretch factors 4, 3, 1 and 3. A
    // row 300 wide has 275 inside its margins, which without spacing is 25 a share: 100, 75, 25
    // and 75.
    for (QWidget *w : {title, static_cast<QWidget *>(min_), static_cast<QWidget *>(tilde), static_cast<QWidget *>(max_)})
        w->setSizePolicy(QSizePolicy::Ignored, w->sizePolicy().verticalPolicy());
    row->addWidget(title, 4);
    row->addWidget(min_, 3);
    row->addWidget(tilde, 1);
    row->addWidget(max_, 3);
    setFixedHeight(60);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
}

// ---- ScopeIntEditor ----

ScopeIntEditor::ScopeIntEditor(ScopeIntEditorArgs args, QWidget *parent)
    : QWidget(parent), args_(std::move(args)), value_(args_.value.value_or(0)) {
    minus_ = stepButton(58883, args_.iconSize, args_.color, args_.padding, std::nullopt, [this] { step(-1); });
    minus_->setObjectName(QStringLiteral("scopeIntMinus"));
    plus_ = stepButton(59104, args_.iconSize, args_.color, args_.padding, std::nullopt, [this] { step(1); });
    plus_->setObjectName(QStringLiteral("scopeIntPlus"));
    text_ = new SuperRichText({}, QString::number(value_),
                              {.style = args_.style.value_or(TextStyle{.fontSize = 13.6, .fontWeight = 700,
                                                                       .color = ThemeColor::text()}),
                               .textAlign = Qt::AlignCenter});
    // The number's own width is ignored, so going from 9 to 10 does not push the buttons; the
    // whole control has a fixed width.
    text_->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    auto *row = new FlexLayout(FlexAxis::row, this);
    row->addWidget(minus_);
    row->addWidget(text_, 1);
    row->addWidget(plus_);
    setFixedWidth(pxInNumberEditor(args_.width));
}

void ScopeIntEditor::step(int delta) {
    // At a limit the press does nothing and onChanged is not called: with max 10, a plus at 10 is
    // dropped. A value that starts below min can still be stepped up, and one above max stepped
    // down.
    if ((delta < 0 && value_ <= args_.min) || (delta > 0 && value_ >= args_.max))
        return;
    // The value and its text are updated before the callback, so onChanged runs with the control
    // already showing the new number.
    value_ += delta;
    text_->setText(QString::number(value_));
    if (args_.onChanged)
        args_.onChanged(value_);
}

// ---- SelectEditor ----

SelectEditor::SelectEditor(SelectEditorArgs args, QWidget *parent) : QWidget(parent), border_(args.border) {
    TextController *controller = args.controller;
    // Focus, blur and change get empty callbacks, so the caller learns of typed text through the
    // controller. The lambda for clearing captures the pointer, because args is gone after the
    // constructor.
    editor_ = new TextEditor({.autoSelection = false,
                              .onFocus = [] {},
                              .onBlur = [](const QString &) {},
                              .showClear = false,
                              .height = 40,
                              .controller = controller,
                              .onClear = [controller] {
                                  if (controller)
                                      controller->setText(QString());
                              },
                              .textInputAction = args.textInputAction,
                              .onChanged = [](const QString &) {},
                              .decimalPlaces = args.decimalPlaces,
                              .enableMinus = false,
                              .fillColor = QColor(Qt::transparent),
                              .contentPadding = Insets{8, 4, 8, 4},
                              .hintText = args.hintText,
                              .keyboardType = args.keyboardType,
                              .style = TST::smallPrimaryBold(),
                              .textAlign = args.textAlign});
    auto *titleBox = new QWidget;
    auto *tl = new FlexLayout(FlexAxis::row, titleBox);
    if (args.title)
        tl->addWidget(args.title);
    titleBox->setFixedWidth(pxInNumberEditor(args.titleWidth));
    auto *row = new FlexLayout(FlexAxis::row, this);
    // Reserves the room that paintEvent() fills with lines, so the title and field do not cover
    // them. Without a border the margins are zero.
    row->setContentsMargins(border_.value_or(RowBorder{}).insets().margins());
    row->setMainAlignment(MainAxisAlignment::spaceBetween);
    row->addWidget(titleBox);
    row->addWidget(editor_, 1);
    // The fixed height includes the border: 45 with a bottom line of 1 leaves 44 for the content.
    setFixedHeight(pxInNumberEditor(args.height));
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
}

void SelectEditor::paintEvent(QPaintEvent *) {
    if (!border_)
        return;
    QPainter p(this);
    // The conversion to QRectF matters for the far edges: its bottom() is top plus height, while
    // QRect's is one less. At height 60 a bottom line of 1 fills 59 to 60, the last pixel row.
    border_->paint(p, QRectF(rect()));
}
