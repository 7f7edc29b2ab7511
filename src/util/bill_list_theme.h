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
// The tag of an online-mall bill.
inline QColor mall() { return QColor::fromRgba(0xFFE91E63); }
// The fill of a shipped bill's tag.
inline QColor shippedFill() { return QColor::fromRgba(0xFFFFF8E1); }
// The phone list's batch bar.
inline QColor batchBar() { return QColor::fromRgba(0xF0333333); }
} // namespace BillListColor
