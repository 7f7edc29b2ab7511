/*
 * Lays out and paints a flat button around one content widget, which the constructor builds from
 * an icon, a text view or both. Size hints add padding and margin outwards from the content, and
 * place() walks the same steps inwards on each resize, so the two must stay in agreement. Painting
 * covers only the button's background layers, because the content is a child widget and is drawn
 * above them. Presses and hover come from Pressable, which is given the rectangle inside the
 * margin.
 */
#include "widgets/button/ex_icon_button.h"

#include "widgets/ex_icon.h"
#include "widgets/flex_layout.h"
#include "widgets/text/super_rich_text.h"
#include "util/theme.h"

#include <QPainter>
#include <cmath>

namespace {
// Rounds to the nearest pixel instead of cutting off: 4.6 becomes 5.
int px(double v) { return int(std::lround(v)); }

// The icon in its padding box, in the layouts with a text.
QWidget *iconBox(int codePoint, const ExIconButtonArgs &a) {
    auto *box = new QWidget;
    auto *l = new FlexLayout(FlexAxis::row, box);
    l->setContentsMargins(a.iconPadding.margins());
    l->addWidget(new ExIcon(codePoint, {.color = a.iconColor, .size = a.iconSize}));
    box->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    return box;
}
} // namespace

ExIconButton::ExIconButton(ExIconButtonArgs args, QWidget *parent) : Pressable(parent), args_(std::move(args)) {
    setMouseTracking(true);
    setFocusPolicy(args_.skipTraversal ? Qt::NoFocus : Qt::StrongFocus);
    if (!args_.tooltip.isEmpty())
        setToolTip(args_.tooltip);

    // Three cases: a given view is used, an absent one becomes an empty text, and an explicit
    // nullptr means no text at all. An icon therefore stands alone only when nullptr is passed;
    // otherwise it is laid out beside the empty text.
    QWidget *text = args_.text.has_value() ? *args_.text : textView(QString(), {.fontSize = 13});
    text_ = text;
    if (!args_.icon) {
        content_ = text ? text : new QWidget;
    } else if (!text) {
        // A lone icon gets no icon padding, and its colour comes from the icon theme set below.
        content_ = new ExIcon(*args_.icon, {.size = args_.iconSize});
    } else {
        const bool row = args_.infoStyle == ButtonInfoStyle::RTI || args_.infoStyle == ButtonInfoStyle::RIT;
        content_ = new QWidget;
        auto *l = new FlexLayout(row ? FlexAxis::row : FlexAxis::column, content_);
        const Qt::Alignment h = args_.alignment & Qt::AlignHorizontal_Mask;
        l->setMainAlignment(h == Qt::AlignLeft ? MainAxisAlignment::start
                            : h == Qt::AlignRight ? MainAxisAlignment::end
                                                  : MainAxisAlignment::center);
        QWidget *icon = iconBox(*args_.icon, args_);
        const bool textFirst = args_.infoStyle == ButtonInfoStyle::RTI || args_.infoStyle == ButtonInfoStyle::CTI;
        l->addWidget(textFirst ? text : icon);
        l->addWidget(textFirst ? icon : text);
        content_->setSizePolicy(QSizePolicy::Maximum, QSizePolicy::Maximum);
    }
    // The button takes ownership of the content. Making it transparent to the mouse lets presses
    // and hover reach the button instead of stopping at the text or icon.
    content_->setParent(this);
    content_->setAttribute(Qt::WA_TransparentForMouseEvents);
    for (auto *w : content_->findChildren<QWidget *>())
        w->setAttribute(Qt::WA_TransparentForMouseEvents);
    // Icons without a colour of their own take `color` and the icon size.
    ExIcon::setIconTheme(this, args_.color, args_.iconSize);

    // Without a given width the button asks for any spare width; with one it prefers its hint.
    QSizePolicy p(args_.width ? QSizePolicy::Preferred : QSizePolicy::Expanding,
                  args_.height ? QSizePolicy::Preferred : QSizePolicy::Preferred);
    setSizePolicy(p);
}

// The inner box: a given width or height already includes the inner padding, while a measured one
// has it added. Content 40 wide with padding 3 per side gives 46.
QSize ExIconButton::innerHint() const {
    QSize c = content_->sizeHint();
    int w = args_.width ? px(*args_.width) : c.width() + px(args_.padding.width());
    int h = args_.height ? px(*args_.height) : c.height() + px(args_.padding.height());
    return QSize(w, h);
}

QSize ExIconButton::sizeHint() const {
    const Insets m = args_.margin.value_or(Insets{});
    // The padding is added a second time here, then the margin: the inner 46 becomes 52 without a
    // margin.
    return innerHint() + QSize(px(args_.padding.width() + m.width()), px(args_.padding.height() + m.height()));
}

QSize ExIconButton::minimumSizeHint() const {
    const Insets m = args_.margin.value_or(Insets{});
    QSize s = sizeHint();
    // A button without a given width may shrink until its content reaches its own minimum, with
    // both paddings and the margin kept. With a given width the full hint is the minimum.
    if (!args_.width)
        s.setWidth(std::min(s.width(), content_->minimumSizeHint().width() + px(2 * args_.padding.width() + m.width())));
    return s;
}

QRect ExIconButton::buttonRect() const { return args_.margin.value_or(Insets{}).shrink(QRectF(rect())).toRect(); }

void ExIconButton::resizeEvent(QResizeEvent *) { place(); }

void ExIconButton::place() {
    // The inner box sits centred in the button; the content sits in the inner
    // box by `alignment`.
    const QRect btn = args_.padding.shrink(QRectF(buttonRect())).toRect();
    // A given size is kept and centred, but cut to the room there is; a free dimension takes all
    // of it. In a button 200 wide with padding 3, an inner width of 120 starts at 3 + (194 - 120)
    // / 2 = 40.
    QSize inner = innerHint().boundedTo(btn.size());
    if (!args_.width)
        inner.setWidth(btn.width());
    if (!args_.height)
        inner.setHeight(btn.height());
    const QRect innerRect(btn.x() + (btn.width() - inner.width()) / 2, btn.y() + (btn.height() - inner.height()) / 2,
                          inner.width(), inner.height());
    const QRect area = args_.padding.shrink(QRectF(innerRect)).toRect();
    if (args_.fillContent) {
        content_->setGeometry(area);
        return;
    }
    QSize c = content_->sizeHint().boundedTo(area.size());
    // The width is settled first because a wrapping text's height depends on it; the result may
    // not exceed the area.
    if (content_->hasHeightForWidth())
        c.setHeight(std::min(area.height(), content_->heightForWidth(c.width())));
    content_->setGeometry(alignedIn(area, c, args_.alignment));
}

void ExIconButton::paintEvent(QPaintEvent *) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF r = QRectF(buttonRect());
    // The outer box: gradient and shadows with the radii as given (square when none).
    BoxDecoration outer;
    outer.radius = args_.borderRadius.value_or(Radii{});
    outer.gradient = args_.gradient;
    if (args_.backgroundColor)
        outer.shadows = args_.shadows;
    // Layers go from back to front: shadows and gradient, fill, overlay, outline. An opaque
    // background colour therefore covers the gradient.
    outer.paint(p, r);
    // The button's own shape: radius 5 when none is given.
    const Radii shape = args_.borderRadius.value_or(Radii::all(5));
    BoxDecoration button;
    button.radius = shape;
    button.color = args_.backgroundColor;
    button.paint(p, r);
    // The overlay lies over the fill but under the content, so a hovered or held button keeps its
    // text and icon untinted.
    if (args_.enabled && (isHovered() || isDown())) {
        BoxDecoration overlay;
        overlay.radius = shape;
        overlay.color = args_.overlayColor.value_or(ThemeColor::buttonOverlay());
        overlay.paint(p, r);
    }
    if (args_.outlineColor) {
        BoxDecoration outline;
        outline.radius = shape;
        outline.border = BorderSide{*args_.outlineColor, args_.outlineWidth};
        outline.paint(p, r);
    }
}
