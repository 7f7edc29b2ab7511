#pragma once

#include <QString>

class HomeBlockState;
class QChart;
class QHBoxLayout;
class QVBoxLayout;
class QWidget;

// The pieces the dashboard blocks share: their layout, title row, card and
// the dress of their charts.
namespace BlockParts {
QVBoxLayout *column(QWidget *w, int spacing);
QWidget *title(const QString &text);
// The bold title at the left and, when given, the tab bar at the right.
QHBoxLayout *head(const QString &text, QWidget *tabs = nullptr);
// A card in the theme's card colour, corners 9, a soft shadow.
QWidget *card(QWidget *inner);
// The chart without legend, background or margins, animated linearly, in a
// view that answers no pointer.
QWidget *chartView(QChart *chart, int animationMs, const QString &name);
// The block is built again when the look changes.
void followLook(HomeBlockState *block);
} // namespace BlockParts
