#pragma once

#include "util/text_style.h"

#include <QColor>
#include <QPointer>
#include <QString>
#include <functional>
#include <optional>

class QLabel;
class QWidget;
class ExIconButton;
class TextEditor;

// Small pieces the sign-in screens share.
namespace login_parts {

// The accent of the sign-in screens (main buttons), a violet of the background's.
QColor accent();
// A colour at an opacity: a light ground of it over the card.
QColor tintOf(QColor color, double opacity);
// A light ground of the accent (a chosen tag), over the card colour.
QColor accentTint();
// A fixed text in a style.
QLabel *text(const QString &text, const TextStyle &style, QWidget *parent = nullptr);
// A flat button with a text; `fill` gives it a rounded ground.
ExIconButton *button(const QString &text, const TextStyle &style, std::function<void()> onPressed,
                     std::optional<double> width = std::nullopt, std::optional<double> height = std::nullopt,
                     std::optional<QColor> fill = std::nullopt, std::function<void()> onLongPress = {});
// The label of a button made by `button`.
QString buttonText(const ExIconButton *b);
void setButtonText(ExIconButton *b, const QString &text);
// A glyph of the Material Icons font by its own code (icons the app's table lacks).
QLabel *glyph(ushort code, const QColor &color, double size, QWidget *parent = nullptr);

// The close mark at the top right of a dialog or floating page: closes the route holding `own`.
ExIconButton *closeButton(QWidget *own);
// The title bar's "保存" with its mark, in the title colour, with the Alt+S tip.
ExIconButton *saveButton(std::function<void()> onPressed);
// A bold label of a fixed width before an editor, the rest of the row empty.
QWidget *labelled(const QString &label, double labelWidth, QWidget *editor);

// Clears a screen's busy flag when a run ends, however it ends, unless the screen is gone.
template <class T>
struct BusyReset {
    QPointer<T> screen;
    bool T::*flag;
    ~BusyReset() {
        if (screen)
            screen.data()->*flag = false;
    }
};

} // namespace login_parts
