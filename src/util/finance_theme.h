#pragma once

#include <QColor>

// The colours of the finance reports: money in and money out, and the accounts' icons.
namespace FinanceColor {
inline QColor moneyIn() { return QColor::fromRgba(0xFFEEA300); }
inline QColor moneyOut() { return QColor::fromRgba(0xFF59B21E); }
inline QColor phoneAmount() { return QColor::fromRgba(0xFFFB7135); } // a phone ledger entry of 0 or more
inline QColor cashIcon() { return QColor::fromRgba(0xFFEEA300); }
inline QColor bankIcon() { return QColor::fromRgba(0xFF59B21E); }
inline QColor weChatIcon() { return QColor::fromRgba(0xFF4A9BEE); }
} // namespace FinanceColor
