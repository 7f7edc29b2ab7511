#pragma once

#include "widgets/box_decoration.h"
#include "widgets/button/pressable.h"

#include <QColor>
#include <QWidget>
#include <functional>
#include <optional>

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
    std::optional<QColor> shadeColor; // none: the look's button overlay
};

// A flat button around any view that keeps the view's own gestures: presses
// the view does not take (texts, pictures) press the box; the view's own
// buttons still work. Hovered and pressed, it is shaded like the kit's buttons.
class TapBox : public Pressable {
    Q_OBJECT
public:
    TapBox(QWidget *child, TapBoxArgs args, QWidget *parent = nullptr);

    QWidget *child() const { return child_; }
    void setColor(std::optional<QColor> color);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;
    bool hasHeightForWidth() const override;
    int heightForWidth(int width) const override;

protected:
    void paintEvent(QPaintEvent *) override;
    void resizeEvent(QResizeEvent *) override;
    QRect pressRect() const override { return boxRect(); }
    bool pressesByKey() const override { return args_.focusable; }
    bool hasClick() const override { return bool(args_.onPressed); }
    bool hasLongPress() const override { return bool(args_.onLongPress); }
    void click() override { call(args_.onPressed); }
    void longPress() override { call(args_.onLongPress); }
    void focusInEvent(QFocusEvent *) override;
    void focusOutEvent(QFocusEvent *) override;

private:
    QRect boxRect() const;
    TapBoxArgs args_;
    QWidget *child_;
};
