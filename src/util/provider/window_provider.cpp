/*
 * Sizes a window and centres it in its area: 1000 by 800 with no sizes given makes it 400 by 720
 * at left 300, top 40.
 */
#include "util/provider/window_provider.h"

WindowProvider::WindowProvider(std::optional<double> height_, bool maxWindow_, QSizeF area,
                               std::optional<double> width_, QObject *parent)
    : QObject(parent), constraints(area), maxWindow(maxWindow_), width(width_), height(height_) {
    // Maximised, it ignores the given sizes.
    windWidth = maxWindow ? area.width() : width.value_or(0.4 * area.width());
    windHeight = maxWindow ? area.height() : height.value_or(0.9 * area.height());
    reSetWindowPosition();
}

void WindowProvider::reSetWindowPosition() {
    left = (constraints.width() - windWidth) / 2;
    top = (constraints.height() - windHeight) / 2;
}
