#pragma once

#include "widgets/box_decoration.h"
#include "widgets/button/pressable.h"

#include <QWidget>
#include <functional>
#include <optional>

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
class ExIconButton : public Pressable {
    Q_OBJECT
public:
    explicit ExIconButton(ExIconButtonArgs args = {}, QWidget *parent = nullptr);

    const ExIconButtonArgs &args() const { return args_; }
    void setOnPressed(std::function<void()> fn) { args_.onPressed = std::move(fn); }
    // The view inside the padding: the icon, the text or both.
    QWidget *content() const { return content_; }
    QWidget *textWidget() const { return text_; }
    // The rectangle of the button itself (inside the margin).
    QRect buttonRect() const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent *) override;
    void resizeEvent(QResizeEvent *) override;
    QRect pressRect() const override { return buttonRect(); }
    bool canPress() const override { return args_.enabled; }
    bool pressesByKey() const override { return true; }
    bool hasClick() const override { return bool(args_.onPressed); }
    bool hasLongPress() const override { return bool(args_.onLongPress); }
    void click() override { call(args_.onPressed); }
    void longPress() override { call(args_.onLongPress); }

private:
    void place();
    QSize innerHint() const;

    ExIconButtonArgs args_;
    QWidget *content_ = nullptr;
    QWidget *text_ = nullptr;
};
