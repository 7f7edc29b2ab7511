#pragma once

// The fixed colours of the bill centre: the status tags of its rows, the
// marked numbers of its questions and the courier page's state.

#include "util/theme.h"

#include <QColor>

namespace BillListColor {
// A draft's status, the courier's state and its first step.
inline QColor green() { return QColor::fromRgba(0xFF4CAF50); }
// A shipped bill's status and the marked counts of the questions.
inline QColor orange() { return QColor::fromRgba(0xFFFF9800); }
// A failed batch's marked message.
inline QColor failure() { return ThemeColor::error(); }
} // namespace BillListColor
