#pragma once

#include <QColor>

class QWidget;

// Paints a frame part's background in a colour of the look.
void fillBackground(QWidget *w, const QColor &color);
