#pragma once

#include "widgets/box_decoration.h"

#include <QColor>
#include <QWidget>
#include <functional>
#include <optional>

struct KitSliderArgs {
    double value = 0;
    double min = 0;
    double max = 1;
    int divisions = 1;
    QColor activeColor;
    QColor inactiveColor = KitColor::sliderTrack();
    bool enabled = true;
    std::function<QString(double)> indicator; // text of the bubble while dragging
    std::function<void(double)> onChanged;    // every new value while dragging
    std::function<void(double)> onChangeEnd;  // the value when the drag ends
};

// A slider over [min, max] in `divisions` steps, with a value bubble while
// dragged. A maximum below the minimum is refused: the range stays at the
// minimum alone. The value always stays within the range.
class KitSlider : public QWidget {
    Q_OBJECT
public:
    explicit KitSlider(KitSliderArgs args, QWidget *parent = nullptr);

    double value() const { return value_; }
    void setValue(double v); // clamped into the range; reports nothing
    double min() const { return args_.min; }
    double max() const { return args_.max; }
    int divisions() const { return args_.divisions; }
    bool isDragging() const { return dragging_; }
    QString indicatorText() const;
    // The value at x along the track, on a step.
    double valueAt(double x) const;
    // Where the thumb of a value stands.
    double xOf(double value) const;

    QSize sizeHint() const override { return QSize(160, 40); }

protected:
    void paintEvent(QPaintEvent *) override;
    void mousePressEvent(QMouseEvent *e) override;
    void mouseMoveEvent(QMouseEvent *e) override;
    void mouseReleaseEvent(QMouseEvent *e) override;

private:
    void moveTo(double x);
    double clampValue(double v) const;
    KitSliderArgs args_;
    double value_;
    bool dragging_ = false;
};

struct SliderBarArgs {
    QWidget *title = nullptr;
    double value = 0;
    double min = 0;
    double max = 1;
    std::function<void(double)> onChanged;
    double sliderWidth = 160;
    std::optional<Insets> padding;
};

// Title, slider and the value as text; reports every movement.
class SliderBar : public QWidget {
    Q_OBJECT
public:
    explicit SliderBar(SliderBarArgs args, QWidget *parent = nullptr);
    KitSlider *slider() const { return slider_; }
    double value() const { return value_; }
    QString valueText() const;

private:
    void showValue(double v);
    double value_;
    KitSlider *slider_;
    QWidget *valueBox_;
    QWidget *valueView_ = nullptr;
};

struct SliderBarVertArgs {
    QWidget *title = nullptr;
    double value = 0;
    double min = 0;
    double max = 1;
    std::optional<int> divisions; // none: (max − min) truncated, at least 1
    std::function<void(double)> onChanged; // when a drag ends
    std::optional<Insets> padding;
    bool enabled = true;
};

// Title and slider with a one-decimal value text; reports when a drag ends.
class SliderBarVert : public QWidget {
    Q_OBJECT
public:
    explicit SliderBarVert(SliderBarVertArgs args, QWidget *parent = nullptr);
    KitSlider *slider() const { return slider_; }
    double sliderValue() const { return value_; }
    // The parent's value: replaces the shown one when it differs.
    void setValue(double v);
    QString valueText() const;

private:
    void refreshText();
    SliderBarVertArgs args_;
    double value_;
    KitSlider *slider_;
    QWidget *valueBox_;
    QWidget *valueView_ = nullptr;
};
