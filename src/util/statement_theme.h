#pragma once

// The fixed colours and the few text roles of the phone statement: debts up
// and down, money bills, the chosen option's mark and the export button.

#include "util/env.h"
#include "util/theme.h"

#include <QColor>

namespace StatementColor {
inline QColor debtUp() { return QColor::fromRgba(0xFFFB7135); }   // a debt of 0 or more
inline QColor debtDown() { return QColor::fromRgba(0xFF59B21E); } // a debt below 0
inline QColor moneyBill() { return QColor::fromRgba(0xFFEEA300); } // receipts, payments, income, expense
inline QColor chosenMark() { return QColor::fromRgba(0xFF94D2F8); }
inline QColor chosenTitle() { return QColor::fromRgba(0xFFFB7135); }
inline QColor exportText() { return QColor::fromRgba(0xFF59B21E); }
inline QColor exportFill() { return QColor::fromRgba(ENV::isDark ? 0x00000000 : 0xFFEEF8E8); }
} // namespace StatementColor

namespace StatementStyle {
// Code, date, comment and summary under a bill's type name.
inline TextStyle fine() { return {.fontSize = 10, .fontWeight = 400, .color = KitColor::secondaryText()}; }
// A signed amount: orange and 13 (or `up`) from 0 up, green and 13.6 (or `down`) below.
inline TextStyle debt(double value, double up = 13, double down = 13.6, int weight = 700) {
    return value >= 0 ? TextStyle{.fontSize = up, .fontWeight = weight, .color = StatementColor::debtUp()}
                      : TextStyle{.fontSize = down, .fontWeight = weight, .color = StatementColor::debtDown()};
}
} // namespace StatementStyle
