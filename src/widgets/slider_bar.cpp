/*
 * Implements a horizontal slider that moves in fixed steps, and two rows that pair it with a title
 * and a value text. Mouse events go through moveTo(), which turns a position into a stepped value
 * with valueAt(), stores it and reports it; painting goes the other way with xOf(). Values set by
 * code are silent, so a parent can push its value in without being called back. SliderBar passes
 * each change on to its caller, while SliderBarVert updates its text during the drag and calls its
 * caller at the end.
 */
#include "widgets/slider_bar.h"

#include "util/pub_function.h"
#include "widgets/flex_list.h"
#include "widgets/text/super_rich_text.h"
#include "util/theme.h"

#include <QDebug>
#include <QMouseEvent>
#include <QPainter>
#include <algorithm>
#include <cmath>

namespace {
constexpr double kThumbRadius = 8;
constexpr double kTrack = 4;

// (max − min) truncated, at least 1: a slider needs one step.
int defaultDivisions(double min, double max) { return max > min ? std::max(1, int(std::trunc(max - min))) : 1; }
} // namespace

KitSlider::KitSlider(KitSliderArgs args, QWidget *parent) : QWidget(parent), args_(std::move(args)) {
    // The range must be in order before clampValue() runs, since std::clamp requires a lower bound
    // that does not exceed the upper one.
    if (args_.max < args_.min) {
        qWarning().noquote() << QStringLiteral("slider: maximum %1 below minimum %2 refused").arg(args_.max).arg(args_.min);
        args_.max = args_.min;
    }
    // valueAt() divides by this count, so zero or a negative number must not get through.
    args_.divisions = std::max(1, args_.divisions);
    value_ = clampValue(args_.value);
    setEnabled(args_.enabled);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    setFixedHeight(40);
}

double KitSlider::clampValue(double v) const { return std::clamp(v, args_.min, args_.max); }

void KitSlider::setValue(double v) {
    value_ = clampValue(v);
    update();
}

double KitSlider::xOf(double v) const {
    const double left = kThumbRadius, right = width() - kThumbRadius;
    const double span = args_.max - args_.min;
    // An empty range has no span to divide by, so its thumb stands at the left end.
    const double t = span > 0 ? (clampValue(v) - args_.min) / span : 0;
    return left + t * (right - left);
}

double KitSlider::valueAt(double x) const {
    const double left = kThumbRadius, right = width() - kThumbRadius;
    const double t = right > left ? std::clamp((x - left) / (right - left), 0.0, 1.0) : 0;
    // Rounds to the nearest step. With a width of 176 the thumb travels from 8 to 168; for a range
    // of 0 to 10 in 5 divisions, x = 60 gives t = 52 / 160 = 0.325, which is 1.625 steps, rounded
    // to 2, and so the value 4.
    const double step = std::round(t * args_.divisions);
    return args_.min + (args_.max - args_.min) * step / args_.divisions;
}

QString KitSlider::indicatorText() const { return args_.indicator ? args_.indicator(value_) : QString(); }

void KitSlider::moveTo(double x) {
    const double v = valueAt(x);
    // Movement within one step computes the same value again and ends here, so onChanged runs when
    // a new step is reached and not for each mouse event.
    if (v == value_)
        return;
    value_ = v;
    update();
    if (args_.onChanged)
        args_.onChanged(v);
}

void KitSlider::mousePressEvent(QMouseEvent *e) {
    if (e->button() != Qt::LeftButton || !isEnabled()) {
        e->ignore();
        return;
    }
    // Set before moveTo() so that isDragging() is already true inside onChanged. The update()
    // below is needed because moveTo() repaints only when the value changes, and the bubble must
    // appear either way.
    dragging_ = true;
    moveTo(e->position().x());
    update();
}

void KitSlider::mouseMoveEvent(QMouseEvent *e) {
    if (dragging_)
        moveTo(e->position().x());
}

void KitSlider::mouseReleaseEvent(QMouseEvent *e) {
    if (e->button() != Qt::LeftButton || !dragging_) {
        e->ignore();
        return;
    }
    // Takes the last position first, so onChangeEnd gets the final value, after any last
    // onChanged. It runs even when the drag changed nothing.
    moveTo(e->position().x());
    dragging_ = false;
    update();
    if (args_.onChangeEnd)
        args_.onChangeEnd(value_);
}

void KitSlider::paintEvent(QPaintEvent *) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    // With the fixed height of 40 the track lies at y = 26 and the thumb covers 18 to 34, which
    // leaves the bubble its 0 to 16 above.
    const double y = height() - 14.0;
    const double x = xOf(value_);
    p.setPen(Qt::NoPen);
    p.setBrush(args_.inactiveColor);
    p.drawRoundedRect(QRectF(kThumbRadius, y - kTrack / 2, width() - 2 * kThumbRadius, kTrack), 2, 2);
    p.setBrush(args_.activeColor);
    p.drawRoundedRect(QRectF(kThumbRadius, y - kTrack / 2, x - kThumbRadius, kTrack), 2, 2);
    p.drawEllipse(QPointF(x, y), kThumbRadius, kThumbRadius);
    if (dragging_) {
        const QString text = indicatorText();
        if (!text.isEmpty()) {
            QFont f = font();
            setFontPx(f, 11);
            p.setFont(f);
            const QFontMetricsF fm(f);
            const double w = std::max(22.0, fm.horizontalAdvance(text) + 10);
            const QRectF bubble(std::clamp(x - w / 2, 0.0, width() - w), 0, w, 16);
            p.setBrush(args_.activeColor);
            p.drawRoundedRect(bubble, 8, 8);
            p.setPen(Qt::white);
            p.drawText(bubble, Qt::AlignCenter, text);
        }
    }
}

// ---- SliderBar ----

SliderBar::SliderBar(SliderBarArgs a, QWidget *parent) : QWidget(parent), value_(a.value) {
    auto onChanged = a.onChanged;
    // The callback reaches valueBox_, which is created further down; this works because the
    // KitSlider constructor reports nothing.
    slider_ = new KitSlider({.value = a.value,
                             .min = a.min,
                             .max = a.max,
                             .divisions = defaultDivisions(a.min, a.max),
                             .activeColor = RGB::primary,
                             .indicator = [](double v) { return QString::number(std::lround(v)); },
                             .onChanged = [this, onChanged](double v) {
                                 showValue(v);
                                 if (onChanged)
                                     onChanged(v);
                             }});
    // Read back because the slider may have clamped the given value.
    value_ = slider_->value();
    // An empty widget stands in for a missing title, so the row still has the three children that
    // its flexes count on.
    auto *titleBox = new FlexList({a.title ? a.title : new QWidget}, {.axis = FlexAxis::row, .width = 100});
    auto *sliderBox = new FlexList({slider_}, {.axis = FlexAxis::row, .width = a.sliderWidth, .flexes = {1}});
    valueBox_ = new QWidget;
    auto *vl = new FlexLayout(FlexAxis::row, valueBox_);
    vl->setContentsMargins(0, 0, 0, 0);
    vl->setMainAlignment(MainAxisAlignment::end);
    auto *row = new FlexList({titleBox, sliderBox, valueBox_},
                             {.axis = FlexAxis::row, .mainAlignment = MainAxisAlignment::spaceBetween,
                              .padding = a.padding, .flexes = {0, 0, 1}});
    auto *l = new FlexLayout(FlexAxis::column, this);
    l->setContentsMargins(0, 0, 0, 0);
    l->addWidget(row);
    showValue(value_);
}

QString SliderBar::valueText() const { return doubleToStr(value_); }

void SliderBar::showValue(double v) {
    value_ = v;
    // Hidden at once because deleteLater() waits for the event loop; until then the old text could
    // show beside the new one.
    if (valueView_) {
        valueView_->hide();
        valueView_->deleteLater();
    }
    valueView_ = textView(valueText(), TST::normalPrimaryBold());
    static_cast<FlexLayout *>(valueBox_->layout())->addWidget(valueView_);
}

// ---- SliderBarVert ----

SliderBarVert::SliderBarVert(SliderBarVertArgs a, QWidget *parent) : QWidget(parent), args_(std::move(a)) {
    const bool enabled = args_.enabled;
    auto onChanged = args_.onChanged;
    const double shown = enabled ? args_.value : 1.0; // a disabled slider stands at 1, within its range
    slider_ = new KitSlider({.value = shown,
                             .min = args_.min,
                             .max = args_.max,
                             .divisions = args_.divisions.value_or(defaultDivisions(args_.min, args_.max)),
                             .activeColor = enabled ? RGB::primary : KitColor::secondaryText(),
                             .enabled = enabled,
                             .indicator = [this](double) { return valueText(); },
                             .onChanged = [this](double v) {
                                 value_ = v;
                                 refreshText();
                             },
                             .onChangeEnd = [this, onChanged](double v) {
                                 value_ = v;
                                 refreshText();
                                 if (onChanged)
                                     onChanged(v);
                             }});
    // A disabled bar keeps the given value for its text, although its thumb stands elsewhere.
    value_ = enabled ? slider_->value() : args_.value;
    valueBox_ = new QWidget;
    auto *vl = new FlexLayout(FlexAxis::row, valueBox_);
    vl->setContentsMargins(0, 0, 0, 0);
    vl->setMainAlignment(MainAxisAlignment::end);
    auto *inner = new FlexList({slider_, valueBox_}, {.axis = FlexAxis::row, .flexes = {1, 0}});
    auto *row = new FlexList({args_.title ? args_.title : new QWidget, inner},
                             {.axis = FlexAxis::row, .mainAlignment = MainAxisAlignment::spaceBetween,
                              .padding = args_.padding, .flexes = {0, 1}});
    auto *l = new FlexLayout(FlexAxis::column, this);
    l->setContentsMargins(0, 0, 0, 0);
    l->addWidget(row);
    refreshText();
}

QString SliderBarVert::valueText() const { return roundToStr(value_, {.len = 1}); }

void SliderBarVert::setValue(double v) {
    if (v == value_)
        return;
    value_ = v;
    // The thumb of a disabled bar stays where the constructor put it; only the text follows the
    // new value.
    if (args_.enabled)
        slider_->setValue(v);
    refreshText();
}

void SliderBarVert::refreshText() {
    if (valueView_) {
        valueView_->hide();
        valueView_->deleteLater();
    }
    valueView_ = textView(valueText(), {.fontSize = 13.6, .color = args_.enabled ? RGB::primary : KitColor::secondaryText()});
    static_cast<FlexLayout *>(valueBox_->layout())->addWidget(valueView_);
}
