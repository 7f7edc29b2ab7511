#pragma once

class QWidget;

// Where a drop-down or sheet opens just below a field: takes the keyboard focus
// away from whatever holds it and gives the global y of the widget's bottom edge
// minus offsetY (0 for no widget).
double getOffsetHeight(const QWidget *key, double offsetY = 1.0);
