#pragma once

#include <QWidget>
#include <algorithm>

// The height a view takes at a width: its height for that width, else its
// hint, within its own least and greatest heights.
inline int heightAt(const QWidget *w, int width) {
    const int h = w->hasHeightForWidth() ? w->heightForWidth(width) : w->sizeHint().height();
    return std::max(0, std::clamp(h, w->minimumHeight(), std::max(w->minimumHeight(), w->maximumHeight())));
}
