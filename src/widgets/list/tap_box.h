#pragma once

#include "widgets/box_decoration.h"

#include <QColor>
#include <QWidget>
#include <functional>
#include <optional>

class QTimer;

struct TapBoxArgs {
    std::function<void()> onPressed;
    std::function<void()> onLongPress;
    Insets padding;
    Insets margin;
    std::optional<QColor> color; // none: no fill
    Radii radius = Radii::all(5);
    std::optional<double> height; // of the box inside the margin; none: the child's
    Qt::Alignment alignment = Qt::AlignLeft | Qt::AlignVCenter; // of the child, when it does not fill
    bool fill = true; // the child takes the whole box inside the padding
    bool focusable = false; // takes the keyboard focus; Enter or Space presses it
    bool shade = true; // shaded while hovered, pressed or focused
};

// A flat button around any view that keeps the view's own gestures: presses
// the view does not take (texts, pictures) press the box; the view's own
// buttons still work. Hovered and pressed, it is shaded like the kit's buttons.
class TapBox : public QWidget {
    Q_OBJECT
public:
    TapBox(QWidget *child, TapBoxArgs args, QWidget *parent = nullptr);

    QWidget *child() const { return child_; }
    void setColor(std::optional<QColor> color);
    bool isDown() const { return pressed_; }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;
    bool hasHeightForWidth() const override;
    int heightForWidth(int width) const override;

    static constexpr int kLongPressMs = 500;

protected:
    void paintEvent(QPaintEvent *) override;
    void resizeEvent(QResizeEvent *) override;
    void mousePressEvent(QMouseEvent *e) override;
    void mouseReleaseEvent(QMouseEvent *e) override;
    void enterEvent(QEnterEvent *) override;
    void leaveEvent(QEvent *) override;
    void keyPressEvent(QKeyEvent *e) override;
    void focusInEvent(QFocusEvent *) override;
    void focusOutEvent(QFocusEvent *) override;

private:
    QRect boxRect() const;
    TapBoxArgs args_;
    QWidget *child_;
    QTimer *longPress_;
    bool hovered_ = false;
    bool pressed_ = false;
    bool longFired_ = false;
};
