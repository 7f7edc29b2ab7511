/*
 * Counts a number from one value to another and shows it with two decimals between a prefix and a
 * suffix. The animation feeds each value into shown_ and the text; a new end restarts it from
 * shown_, so the figure does not jump.
 */
#include "widgets/text/number_animation.h"

#include "util/num_util.h"
#include "widgets/layout/flex_layout.h"
#include "widgets/text/super_rich_text.h"

#include <QEasingCurve>
#include <QVariantAnimation>

namespace {
QEasingCurve easeOut() {
    // cubic (0, 0, 0.58, 1)
    QEasingCurve c(QEasingCurve::BezierSpline);
    // The segment names two control points and the end point; the start at (0, 0) is implied.
    c.addCubicBezierSegment(QPointF(0, 0), QPointF(0.58, 1), QPointF(1, 1));
    return c;
}
} // namespace

// Fills up to two decimals: "3.5" has one digit after the point and gets 2 - 1 = 1 zero, "3.50".
QString NumberAnimation::fixed2(double v) {
    QString t = Decimal::fromDouble(v).rounded(2).toString();
    const qsizetype dot = t.indexOf(QLatin1Char('.'));
    if (dot < 0)
        return t + QStringLiteral(".00");
    return t + QString(2 - (t.size() - dot - 1), QLatin1Char('0'));
}

NumberAnimation::NumberAnimation(NumberAnimationArgs args, QWidget *parent)
    : QWidget(parent), args_(std::move(args)), shown_(args_.start) {
    text_ = figureView(shownText(), args_.style);
    auto *l = new FlexLayout(FlexAxis::row, this);
    l->setContentsMargins(0, 0, 0, 0);
    l->addWidget(text_);
    anim_ = new QVariantAnimation(this);
    anim_->setDuration(kDurationMs);
    anim_->setEasingCurve(easeOut());
    connect(anim_, &QVariantAnimation::valueChanged, this, [this](const QVariant &v) {
        shown_ = v.toDouble();
        text_->setText(shownText());
    });
    // The end is reported once, when the count is over, whatever its sign.
    connect(anim_, &QVariantAnimation::finished, this, [this] {
        shown_ = args_.end;
        text_->setText(shownText());
        if (args_.onFinish)
            args_.onFinish();
    });
    restart(args_.start);
}

// Stopping a count midway emits no finished signal, so a count that is replaced does not call
// onFinish.
void NumberAnimation::restart(double from) {
    anim_->stop();
    anim_->setStartValue(from);
    anim_->setEndValue(args_.end);
    anim_->start();
}

void NumberAnimation::setEnd(double end) {
    if (end == args_.end)
        return;
    // Stored before the restart, because both restart() and the finish handler read it.
    args_.end = end;
    restart(shown_);
}

bool NumberAnimation::isRunning() const { return anim_->state() == QAbstractAnimation::Running; }

QString NumberAnimation::shownText() const { return args_.prefix + fixed2(shown_) + args_.suffix; }
