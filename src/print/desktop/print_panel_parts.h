#pragma once

#include <QString>

class QWidget;

namespace print_panel {
// The 50-high bar in the canvas colour that heads a settings panel.
QWidget *headBar(const QString &title, QWidget *trailing = nullptr);
} // namespace print_panel
