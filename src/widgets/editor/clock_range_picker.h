#pragma once

#include <QPointF>
#include <QStringList>
#include <QTime>
#include <QWidget>
#include <optional>
#include <qcoro/qcorotask.h>

class ExIconButton;
class SuperRichText;

// A start and an end time of day (hour and minute).
struct ClockRange {
    QTime start;
    QTime end;
    bool operator==(const ClockRange &) const = default;
};

// A 24-hour dial with a handle for the start and one for the end, the window
// between them drawn as an arc. Midnight stands at the bottom and the hours
// run clockwise, noon at the top; handles move in steps of five minutes, and
// an end at midnight reads 23:59 (the end of the day).
class ClockRangeDial : public QWidget {
    Q_OBJECT
public:
    explicit ClockRangeDial(ClockRange range, QWidget *parent = nullptr);

    static constexpr int kStepMinutes = 5;

    ClockRange range() const { return range_; }
    void setRange(ClockRange range);

    // The eight labels around the dial; label i stands at i × π/4 + π/2.
    static const QStringList &labels();
    // The angle of a time (screen coordinates: y grows downwards).
    static double angleOf(QTime time);
    // The time a handle at this angle shows, on the step.
    static QTime timeAt(double angle, bool isEnd);
    // Where a handle or a label stands.
    QPointF handleCenter(bool isEnd) const;
    QPointF labelCenter(int index) const;
    double radius() const;

    QSize sizeHint() const override { return {300, 300}; }

Q_SIGNALS:
    void changed(ClockRange range);

protected:
    void paintEvent(QPaintEvent *) override;
    void mousePressEvent(QMouseEvent *e) override;
    void mouseMoveEvent(QMouseEvent *e) override;
    void mouseReleaseEvent(QMouseEvent *e) override;

private:
    QPointF pointAt(double angle, double r) const;
    void dragTo(const QPointF &at);

    ClockRange range_;
    std::optional<bool> dragging_; // which handle: true the end
};

// The dialog's content: the range as text over the dial, "取消" and "确定".
class ClockRangePicker : public QWidget {
    Q_OBJECT
public:
    explicit ClockRangePicker(ClockRange range, QWidget *parent = nullptr);

    ClockRangeDial *dial() const { return dial_; }
    ExIconButton *confirmButton() const { return confirm_; }
    ExIconButton *cancelButton() const { return cancel_; }
    // "09:00 至 18:00"
    QString rangeText() const;

private:
    void refresh();
    ClockRangeDial *dial_;
    SuperRichText *text_;
    ExIconButton *confirm_;
    ExIconButton *cancel_;
};

// Asks for a time range on the dial; none when it was dismissed (a press
// outside, Esc or "取消").
QCoro::Task<std::optional<ClockRange>> showClockRangePicker(ClockRange range);
