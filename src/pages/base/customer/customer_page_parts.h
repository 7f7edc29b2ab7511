#pragma once

#include <QColor>
#include <QLayout>
#include <QPalette>
#include <QWidget>

namespace customer_pages {

// Fills the widget with one colour (a page body: the window under it must not show through).
inline void fillWith(QWidget *w, const QColor &colour) {
    w->setAutoFillBackground(true);
    QPalette pal = w->palette();
    pal.setColor(QPalette::Window, colour);
    w->setPalette(pal);
}

// Empties a layout that a page builds again.
inline void clearRows(QLayout *rows) {
    while (QLayoutItem *item = rows->takeAt(0)) {
        if (QWidget *w = item->widget())
            w->deleteLater();
        delete item;
    }
}

} // namespace customer_pages
