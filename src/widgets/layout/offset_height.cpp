/*
 * Drops the keyboard focus, even when no widget is given, then maps a widget's bottom edge to
 * global coordinates.
 */
#include "widgets/layout/offset_height.h"

#include <QApplication>
#include <QWidget>

double getOffsetHeight(const QWidget *key, double offsetY) {
    if (QWidget *focused = QApplication::focusWidget())
        focused->clearFocus();
    if (!key)
        return 0;
    // A widget 40 high whose top is at global y 100 gives 139 with the default offset.
    return key->mapToGlobal(QPointF(0, key->height())).y() - offsetY;
}
