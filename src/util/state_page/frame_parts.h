#pragma once

#include <QColor>
#include <functional>

class QWidget;

// Paints a frame part's background in a colour of the look.
void fillBackground(QWidget *w, const QColor &color);

// The close at the end of a floating screen's title bar ("关闭【Esc】"),
// named "floatingClose": the way back a floating window shows.
QWidget *floatingCloseButton(std::function<void()> onPressed);
