#pragma once

#include <QColor>

// The colours of the report charts and their figures, named once.
namespace ReportChartColor {
// The ten colours of sections, badges and legend entries; entry i mod 10.
inline QColor palette(int i) {
    static const unsigned colours[10] = {0xFF716DA3, 0xFFEEA300, 0xFF79B477, 0xFF4A8BC6, 0xFF9570E9,
                                         0xFFFF8B8B, 0xFF9BAB29, 0xFF797B90, 0xFF60C8C8, 0xFFA09E6D};
    return QColor::fromRgba(colours[((i % 10) + 10) % 10]);
}
inline QColor trendNew() { return QColor::fromRgba(0xFF3BD26B); }
inline QColor trendNewTrade() { return QColor::fromRgba(0xFFEEA300); }
inline QColor trendTrade() { return QColor::fromRgba(0xFFFB7135); }
// Collections beside the sales (drawn in the theme's primary colour).
inline QColor collections() { return QColor::fromRgba(0xFFEEA300); }
// The money and expense bills among the bills of a figure.
inline QColor moneyBill() { return QColor::fromRgba(0xFFEEA300); }
inline QColor axisEdge() { return QColor::fromRgba(0xFFBBBBBB); }
inline QColor tipBackground() { return QColor::fromRgba(0xAA000000); }
inline QColor profitGain() { return QColor::fromRgba(0xFFFB7135); }
inline QColor profitLoss() { return QColor::fromRgba(0xFF59B21E); }
inline QColor unchosenIcon() { return QColor::fromRgba(0xFFDDDDDD); }
} // namespace ReportChartColor
