/*
 * Draws a 24-hour dial with a draggable handle for the start and one for the end of a time range,
 * and shows it in a dialog that returns the range. Angles are radians in widget coordinates,
 * growing clockwise, with midnight at the bottom and noon at the top; angleOf() and timeAt()
 * convert between them and times. The dial owns the range: a drag updates it and emits changed, on
 * which the picker rewrites its text. Confirming closes the route with the dial's current range,
 * cancelling closes it without one.
 */
#include "widgets/editor/clock_range_picker.h"

#include "util/text_style.h"
#include "util/theme.h"
#include "widgets/button/ex_icon_button.h"
#include "widgets/dialog/custom_dialog.h"
#include "widgets/dialog/modal_route.h"
#include "widgets/paint/decorated_box.h"
#include "widgets/text/super_rich_text.h"

#include <QBoxLayout>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <cmath>
#include <numbers>

namespace clock_range_picker {
namespace {

constexpr double kTwoPi = 2 * std::numbers::pi;
constexpr int kDayMinutes = 24 * 60;
constexpr double kRing = 26;        // width of the dial's ring
constexpr double kHandle = 11;      // radius of a handle
constexpr double kLabelWidth = 64;  // room of a label beside the ring
constexpr double kLabelHeight = 20; // and above or below it

int minutesOf(QTime t) { return t.hour() * 60 + t.minute(); }

// std::fmod keeps the sign of its argument, so a negative angle needs one more turn: -π/2 becomes
// 3π/2.
double normalised(double angle) {
    angle = std::fmod(angle, kTwoPi);
    return angle < 0 ? angle + kTwoPi : angle;
}

QString hhmm(QTime t) { return t.toString(QStringLiteral("HH:mm")); }

} // namespace
} // namespace clock_range_picker

using namespace clock_range_picker;

ClockRangeDial::ClockRangeDial(ClockRange range, QWidget *parent) : QWidget(parent), range_(range) {
    setMinimumSize(260, 260);
    setCursor(Qt::PointingHandCursor);
}

// The order is tied to labelCenter(), which puts entry i at i eighths of a turn from the bottom,
// that is at hour 3 × i.
const QStringList &ClockRangeDial::labels() {
    static const QStringList l{QStringLiteral("晚上 12点 "), QStringLiteral("凌晨 3点"), QStringLiteral("上午 6点"),
                               QStringLiteral("上午 9点"),   QStringLiteral("中午 12点"), QStringLiteral("下午 3点"),
                               QStringLiteral("下午 6点"),   QStringLiteral("晚上 9点")};
    return l;
}

// 00:00 lies at π/2, which is down because y grows downwards. 06:00 is a quarter turn on, at π on
// the left, and 18:00 comes round to 0 on the right. Seconds are ignored.
double ClockRangeDial::angleOf(QTime time) {
    return normalised(std::numbers::pi / 2 + kTwoPi * minutesOf(time) / kDayMinutes);
}

// The inverse of angleOf(), rounded to the nearest step. The modulo turns an angle just before
// midnight that rounds up to 1440 minutes back into 0.
QTime ClockRangeDial::timeAt(double angle, bool isEnd) {
    const double share = normalised(angle - std::numbers::pi / 2) / kTwoPi;
    int minutes = int(std::lround(share * kDayMinutes / kStepMinutes)) * kStepMinutes % kDayMinutes;
    // QTime has no 24:00, so an end dragged to midnight becomes 23:59, the last minute of the day,
    // while a start there stays 00:00.
    if (isEnd && minutes == 0)
        minutes = kDayMinutes - 1;
    return QTime(minutes / 60, minutes % 60);
}

// Does not emit changed, unlike a drag, so a caller that shows the range elsewhere has to update
// that itself.
void ClockRangeDial::setRange(ClockRange range) {
    if (range == range_)
        return;
    range_ = range;
    update();
}

// Measured to the middle of the ring, as the pen spreads half its width to either side. At the
// minimum size of 260 by 260 the sides leave 130 - 64 - 4 = 62 and the height leaves 106, so the
// radius is 62 - 13 = 49. The floor of 40 keeps it positive in a tiny widget.
double ClockRangeDial::radius() const {
    const double room = std::min(width() / 2.0 - kLabelWidth - 4, height() / 2.0 - kLabelHeight - 4);
    return std::max(40.0, room - kRing / 2);
}

QPointF ClockRangeDial::pointAt(double angle, double r) const {
    const QPointF c(width() / 2.0, height() / 2.0);
    return c + QPointF(std::cos(angle) * r, std::sin(angle) * r);
}

QPointF ClockRangeDial::handleCenter(bool isEnd) const { return pointAt(angleOf(isEnd ? range_.end : range_.start), radius()); }

QPointF ClockRangeDial::labelCenter(int index) const {
    // Just outside the ring, pushed out by half the label's box along its direction.
    const double a = index * std::numbers::pi / 4 + std::numbers::pi / 2;
    // For entry 2 the angle is π, so the label's centre moves a further 32 to the left and its box
    // ends 4 short of the ring.
    return pointAt(a, radius() + kRing / 2 + 4) + QPointF(std::cos(a) * kLabelWidth / 2, std::sin(a) * kLabelHeight / 2);
}

void ClockRangeDial::paintEvent(QPaintEvent *) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const double r = radius();
    const QPointF c(width() / 2.0, height() / 2.0);
    const QRectF ringBox(c.x() - r, c.y() - r, 2 * r, 2 * r);

    p.setPen(QPen(ThemeColor::divider(), kRing, Qt::SolidLine, Qt::FlatCap));
    p.drawEllipse(ringBox);

    // Hour ticks inside the ring, longer every three hours.
    for (int h = 0; h < 24; ++h) {
        const double a = angleOf(QTime(h, 0));
        // The outer end stays 2 inside the ring's inner edge, so the ticks are 10 or 4 long.
        const double inner = r - kRing / 2 - (h % 3 == 0 ? 12 : 6);
        p.setPen(QPen(ThemeColor::hint(), h % 3 == 0 ? 2 : 1));
        p.drawLine(pointAt(a, inner), pointAt(a, r - kRing / 2 - 2));
    }

    // The window: clockwise from the start to the end (Qt's angles run the other way).
    const double from = angleOf(range_.start);
    // Normalising handles a range across midnight: 22:00 lies at π/3 and 06:00 at π, which gives
    // 2π/3, the 8 hours between them.
    double span = normalised(angleOf(range_.end) - from);
    // Times that differ only in their seconds share an angle. They are drawn as a full turn, while
    // equal times keep a span of 0.
    if (span == 0 && range_.start != range_.end)
        span = kTwoPi;
    p.setPen(QPen(RGB::primary, kRing - 6, Qt::SolidLine, Qt::RoundCap));
    // drawArc() counts in sixteenths of a degree and anticlockwise, hence the factor 16 and the
    // minus signs: a span of 2π/3 is 120 degrees, or -1920.
    p.drawArc(ringBox, int(-from * 180 / std::numbers::pi * 16), int(-span * 180 / std::numbers::pi * 16));

    const TextStyle labelStyle = TST::note();
    p.setFont(fontFor(labelStyle, font()));
    p.setPen(labelStyle.color.value_or(ThemeColor::hint()));
    for (int i = 0; i < labels().size(); ++i) {
        const QPointF at = labelCenter(i);
        p.drawText(QRectF(at.x() - kLabelWidth / 2, at.y() - kLabelHeight / 2, kLabelWidth, kLabelHeight), Qt::AlignCenter, labels()[i]);
    }

    // Painted after the arc so that the handles lie on top of it. The start is hollow and the end
    // filled, and the end covers the start where they overlap.
    for (bool isEnd : {false, true}) {
        const QPointF at = handleCenter(isEnd);
        p.setPen(QPen(RGB::primary, 2));
        p.setBrush(isEnd ? QBrush(RGB::primary) : QBrush(ThemeColor::card()));
        p.drawEllipse(at, kHandle, kHandle);
    }

    const TextStyle centre = TST::title();
    p.setFont(fontFor(centre, font()));
    p.setPen(centre.color.value_or(ThemeColor::text()));
    p.drawText(QRectF(c.x() - r, c.y() - 24, 2 * r, 22), Qt::AlignCenter, hhmm(range_.start));
    p.setPen(ThemeColor::hint());
    p.drawText(QRectF(c.x() - r, c.y() + 2, 2 * r, 22), Qt::AlignCenter, hhmm(range_.end));
}

void ClockRangeDial::mousePressEvent(QMouseEvent *e) {
    const QPointF at = e->position();
    const double toStart = QLineF(at, handleCenter(false)).length();
    const double toEnd = QLineF(at, handleCenter(true)).length();
    const double reach = kHandle + 10;
    // A press more than 21 from both handle centres is ignored, which lets Qt offer it to the
    // parent widget.
    if (toStart > reach && toEnd > reach) {
        e->ignore();
        return;
    }
    // Holds true for the end handle, false for the start and nothing when no drag is on. At equal
    // distance the start is taken.
    dragging_ = toEnd < toStart;
    e->accept();
}

void ClockRangeDial::mouseMoveEvent(QMouseEvent *e) {
    // Asks whether a drag is on, not which handle it moves; a held false still means that the
    // start is being dragged.
    if (dragging_)
        dragTo(e->position());
}

void ClockRangeDial::mouseReleaseEvent(QMouseEvent *e) {
    // The final position is applied before the reset, because dragTo() reads dragging_ and needs
    // it to hold a value.
    if (dragging_)
        dragTo(e->position());
    dragging_.reset();
}

void ClockRangeDial::dragTo(const QPointF &at) {
    const QPointF c(width() / 2.0, height() / 2.0);
    // Right at the centre the direction is meaningless and would make the handle jump, so such
    // positions are skipped.
    if (QLineF(c, at).length() < 1)
        return;
    // With y growing downwards atan2 gives the same clockwise angle that pointAt() uses. Its
    // negative results are brought into range by timeAt().
    const double angle = std::atan2(at.y() - c.y(), at.x() - c.x());
    ClockRange next = range_;
    (*dragging_ ? next.end : next.start) = timeAt(angle, *dragging_);
    // Moves within one step give the same time and end here, without a repaint or a signal.
    if (next == range_)
        return;
    // Stored before the signal goes out, since the picker's slot reads the range back from the
    // dial.
    range_ = next;
    update();
    Q_EMIT changed(range_);
}

ClockRangePicker::ClockRangePicker(ClockRange range, QWidget *parent) : QWidget(parent) {
    dial_ = new ClockRangeDial(range);
    text_ = textView(QString(), TST::title());
    text_->setObjectName(QStringLiteral("clockRangeText"));
    const auto caption = [](const char *t, TextStyle s) { return textView(QString::fromUtf8(t), s); };
    cancel_ = new ExIconButton({.text = caption("取消", TST::body()),
                                .onPressed = [this] { ModalRoute::closeOwn(this); },
                                .height = 36,
                                .outlineColor = ThemeColor::outline(),
                                .borderRadius = Radii::all(5)});
    // The range is read when the button is pressed, so it includes the drags made until then. It
    // is passed as a ClockRange, the type showCustomDialog() is asked for below.
    confirm_ = new ExIconButton({.text = caption("确定", TST::onPrimary(13)),
                                 .onPressed = [this] { ModalRoute::closeOwn(this, dial_->range()); },
                                 .height = 36,
                                 .backgroundColor = RGB::primary,
                                 .borderRadius = Radii::all(5)});
    cancel_->setObjectName(QStringLiteral("clockCancel"));
    confirm_->setObjectName(QStringLiteral("clockConfirm"));
    auto *buttons = new QHBoxLayout;
    buttons->setSpacing(12);
    buttons->addWidget(cancel_, 1);
    buttons->addWidget(confirm_, 1);

    auto *card = new DecoratedBox(nullptr, {.decoration = {.color = ThemeColor::dialogBackground(), .radius = Radii::all(10)}});
    auto *cl = new QVBoxLayout(card);
    cl->setContentsMargins(16, 16, 16, 16);
    cl->setSpacing(8);
    cl->addWidget(textView(QStringLiteral("选择时间范围"), TST::bodyBold()), 0, Qt::AlignHCenter);
    cl->addWidget(text_, 0, Qt::AlignHCenter);
    cl->addWidget(dial_, 1);
    cl->addLayout(buttons);
    auto *l = new QVBoxLayout(this);
    l->setContentsMargins(0, 0, 0, 0);
    l->addWidget(card, 1);
    setFixedSize(340, 440);
    connect(dial_, &ClockRangeDial::changed, this, [this] { refresh(); });
    // The dial emits nothing for its initial range, so the text, created empty, has to be filled
    // once here.
    refresh();
}

QString ClockRangePicker::rangeText() const {
    return hhmm(dial_->range().start) + QStringLiteral(" 至 ") + hhmm(dial_->range().end);
}

void ClockRangePicker::refresh() { text_->setText(rangeText()); }

// The result is empty after cancelling, so callers must tell that apart from a chosen range. The
// range passed in is just the dial's starting position.
QCoro::Task<std::optional<ClockRange>> showClockRangePicker(ClockRange range) {
    auto *picker = new ClockRangePicker(range);
    auto showing = showCustomDialog<ClockRange>(picker, {.barrierDismissible = true});
    co_return co_await std::move(showing);
}
