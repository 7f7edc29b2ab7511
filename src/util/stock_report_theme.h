#pragma once

// The fixed colours of the stock reports' warnings, in either look.

#include <QColor>

namespace StockReportColor {
// Overstock, and batches past their expiry.
inline QColor overstock() { return QColor::fromRgba(0xFFBE73CC); }
// Shortage.
inline QColor shortage() { return QColor::fromRgba(0xFFFF3660); }
// Batches expiring today or within their warning days.
inline QColor expiring() { return QColor::fromRgba(0xFFEEA300); }
} // namespace StockReportColor
