#pragma once

#include "widgets/box_decoration.h"

#include <QWidget>
#include <functional>
#include <optional>

class QTimer;

// Layout of an icon with a text: R(ow)/C(olumn), T(ext) and I(con) in order.
enum class ButtonInfoStyle { RTI, RIT, CTI, CIT };

struct ExIconButtonArgs {
    std::optional<int> icon; // code point of the icon font
    // The label view. Not given: an empty text of size 13; nullptr: none.
    std::optional<QWidget *> text;
    std::function<void()> onPressed;
    std::function<void()> onLongPress;
    bool enabled = true;
    ButtonInfoStyle infoStyle = ButtonInfoStyle::RTI;
    Insets padding = Insets::all(3); // applied twice: button and inner box
    std::optional<Insets> margin;
    Insets iconPadding = Insets::all(3);
    double iconSize = 20;
    std::optional<QColor> iconColor;
    std::optional<QColor> color; // icons without a colour of their own
    Qt::Alignment alignment = Qt::AlignCenter;
    std::optional<double> width; // of the inner box
    std::optional<double> height;
    std::optional<QColor> backgroundColor;
    std::optional<QColor> overlayColor;
    std::optional<QColor> outlineColor;
    double outlineWidth = 1;
    std::optional<Radii> borderRadius;
    QList<BoxShadow> shadows; // drawn only with a background colour
    std::optional<LinearGradient> gradient;
    QString tooltip;
    bool skipTraversal = true;
    bool fillContent = false; // the content takes the whole inner box (rows of a list)
};

// The general flat button: an icon of the icon font, a text view or both.
class ExIconButton : public QWidget {
    Q_OBJECT
public:
    explicit ExIconButton(ExIconButtonArgs args = {}, QWidget *parent = nullptr);

    const ExIconButtonArgs &args() const { return args_; }
    void setOnPressed(std::function<void()> fn) { args_.onPressed = std::move(fn); }
    bool isHovered() const { return hovered_; }
    bool isDown() const { return pressed_; }
    // The view inside the padding: the icon, the text or both.
    QWidget *content() const { return content_; }
    QWidget *textWidget() const { return text_; }
    // The rectangle of the button itself (inside the margin).
    QRect buttonRect() const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

    // Milliseconds a press must last to count as a long press.
    static constexpr int kLongPressMs = 500;

protected:
    void paintEvent(QPaintEvent *) override;
    void mousePressEvent(QMouseEvent *e) override;
    void mouseReleaseEvent(QMouseEvent *e) override;
    void mouseMoveEvent(QMouseEvent *e) override;
    void enterEvent(QEnterEvent *) override;
    void leaveEvent(QEvent *) override;
    void keyPressEvent(QKeyEvent *e) override;
    void resizeEvent(QResizeEvent *) override;

private:
    void place();
    QSize innerHint() const;

    ExIconButtonArgs args_;
    QWidget *content_ = nullptr;
    QWidget *text_ = nullptr;
    QTimer *longPress_ = nullptr;
    bool hovered_ = false;
    bool pressed_ = false;
    bool longFired_ = false;
};
