#include "util/state_page/frame_parts.h"

#include <QPalette>
#include <QWidget>

void fillBackground(QWidget *w, const QColor &color) {
    w->setAutoFillBackground(true);
    QPalette pal = w->palette();
    pal.setColor(QPalette::Window, color);
    w->setPalette(pal);
}
