/*
 * Builds small display pieces for forms and lists: titled rows, a section band, a tag, outlined
 * text and an empty spacer. The row widgets assemble their children once in the constructor and
 * keep at most pointers to them. The tag and the outlined text keep their arguments, because
 * painting reads them again each time.
 */
#include "widgets/common_widget.h"

#include "util/env.h"
#include "widgets/button/switch_button.h"
#include "widgets/flex_list.h"
#include "widgets/text/super_rich_text.h"
#include "util/theme.h"

#include <QPainter>
#include <QPainterPath>
#include <cmath>

ExTile::ExTile(ExTileArgs args, QWidget *parent) : QWidget(parent) {
    QList<QWidget *> lines{textView(args.title, args.titleStyle)};
    if (!args.subtitle.isEmpty()) {
        subtitle_ = textView(args.subtitle, TST::caption());
        lines.append(subtitle_);
    }
    auto *text = new FlexList(lines, {.axis = FlexAxis::column, .mainSize = MainAxisSize::min,
                                      .crossAlignment = CrossAxisAlignment::start});
    // The text takes all spare width and the control keeps its own. An empty widget fills in for a
    // missing control, so the two flexes still match two children.
    auto *row = new FlexList({text, args.trailing ? args.trailing : new QWidget},
                             {.axis = FlexAxis::row, .mainAlignment = MainAxisAlignment::spaceBetween,
                              .padding = args.padding, .flexes = {1, 0}});
    auto *l = new FlexLayout(FlexAxis::column, this);
    l->setContentsMargins(0, 0, 0, 0);
    l->addWidget(row);
}

ItemSwitch::ItemSwitch(ItemSwitchArgs args, QWidget *parent) : QWidget(parent) {
    titleBox_ = new FlexList({args.title ? args.title : new QWidget}, {.axis = FlexAxis::row, .width = args.titleWidth});
    // The cap stops a long title from pushing into the switch's side; widget widths are whole
    // numbers, hence the rounding.
    titleBox_->setMaximumWidth(int(std::lround(args.titleWidth)));
    switch_ = new FSwitch({.value = args.value, .onChanged = std::move(args.onChanged)});
    auto *row = new FlexList({titleBox_, switch_}, {.axis = FlexAxis::row, .mainAlignment = MainAxisAlignment::spaceBetween,
                                                   .padding = args.padding});
    auto *l = new FlexLayout(FlexAxis::column, this);
    l->setContentsMargins(0, 0, 0, 0);
    l->addWidget(row);
}

GreyDivider::GreyDivider(std::optional<QString> title, Insets padding, std::optional<QColor> color, QWidget *parent)
    : QWidget(parent), color_(color) {
    auto *l = new FlexLayout(FlexAxis::row, this);
    l->setContentsMargins(padding.margins());
    // With a title the text and padding give the band its height. Without one there is nothing to
    // measure, so the padding's height becomes the minimum.
    if (title)
        l->addWidget(textView(*title, TST::note()));
    else
        setMinimumHeight(int(std::lround(padding.height())));
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
}

void GreyDivider::paintEvent(QPaintEvent *) {
    // The default colour is looked up at each paint and not stored, so color_ stays empty unless
    // the caller chose one.
    QPainter(this).fillRect(rect(), color_.value_or(ThemeColor::scaffoldBackground()));
}

LabelCard::LabelCard(LabelCardArgs args, QWidget *parent) : QWidget(parent), args_(std::move(args)) {
    auto *l = new FlexLayout(FlexAxis::row, this);
    // 10 at the left outside the tag; 8 across and 2 up and down inside.
    l->setContentsMargins(10 + 8, 2, 8, 2);
    l->setMainAlignment(MainAxisAlignment::center);
    l->addWidget(textView(args_.text, {.fontSize = args_.fontSize, .color = args_.color, .height = 1.4}));
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

// Describes the tag's background apart from painting it, so it can be read without drawing. The
// border is added only when a colour was given.
BoxDecoration LabelCard::decoration() const {
    BoxDecoration d;
    d.color = args_.bkColor;
    if (args_.borderColor)
        d.border = BorderSide{*args_.borderColor, 1};
    d.radius = Radii::all(9);
    return d;
}

void LabelCard::paintEvent(QPaintEvent *) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    // The 10 at the left stays unpainted as outer space. It must match the 10 in the constructor's
    // left margin, or the text would sit off centre in the tag.
    decoration().paint(p, QRectF(rect()).adjusted(10, 0, 0, 0));
}

BorderedText::BorderedText(BorderedTextArgs args, QWidget *parent) : QWidget(parent), args_(std::move(args)) {
    // A size in the style wins; 14.2 is used when it has none.
    font_ = fontFor(args_.style.merged({.fontSize = args_.style.fontSize.value_or(14.2)}), font());
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

QPen BorderedText::outlinePen() const {
    return QPen(args_.strokeColor, args_.strokeWidth, Qt::SolidLine, args_.strokeCap, args_.strokeJoin);
}

QColor BorderedText::textColor() const { return args_.style.color.value_or(ThemeColor::text()); }

QSize BorderedText::sizeHint() const {
    const QFontMetricsF fm(font_);
    // The outline reaches beyond the glyphs, so the stroke width, rounded up, is added on all four
    // sides: a width of 1.5 makes the widget 4 wider and 4 higher than the text.
    const double pad = std::ceil(args_.strokeWidth);
    return QSize(int(std::ceil(fm.horizontalAdvance(args_.text) + 2 * pad)), int(std::ceil(fm.height() + 2 * pad)));
}

void BorderedText::paintEvent(QPaintEvent *) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QFontMetricsF fm(font_);
    const double x = (width() - fm.horizontalAdvance(args_.text)) / 2;
    // addText() takes the baseline, not the top, so the ascent is added to the top of the centred
    // line.
    const double y = (height() - fm.height()) / 2 + fm.ascent();
    QPainterPath path;
    path.addText(QPointF(x, y), font_, args_.text);
    // The outline copy: the stroke alone, no fill of its own.
    p.strokePath(path, outlinePen());
    // The fill has to come after the stroke: it covers the half of the outline that lies inside
    // the glyphs, leaving the letters at full weight with half the stroke width showing around
    // them.
    p.fillPath(path, textColor());
}

SizeText::SizeText(QWidget *parent) : QWidget(parent) {
    // A screen width not above 0 counts as 0, and the max below then turns -20 into a limit of 0.
    // A screen 390 wide gives 370.
    const double screen = ENV::screenSize.width() > 0 ? ENV::screenSize.width() : 0;
    setMaximumWidth(std::max(0, int(screen - 20)));
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    // Takes up no height; only its width can affect a layout.
    setFixedHeight(0);
}
