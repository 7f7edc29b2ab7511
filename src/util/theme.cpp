#include "util/theme.h"

#include "util/sp_util.h"

namespace {
struct PaletteRow {
    QRgb primary, deep, light, primaryDark, deepDark, lightDark;
};
constexpr PaletteRow kPalettes[RGB::kPaletteCount] = {
    {0xFF6663A5, 0xFF575492, 0xB1CEEFFF, 0xFF8FA0DA, 0xFF646E9E, 0xFFDCE3F8},
    {0xFF4B73B4, 0xFF1993E0, 0xB1CEEFFF, 0xFF57AAD2, 0xFF3894C0, 0xFFD0ECFD},
    {0xFF875C53, 0xFF9B5D50, 0xB1FDE7CF, 0xFFC98065, 0xFF805D54, 0xB1FDE7CF},
};
} // namespace

void RGB::apply(int palette, bool dark) {
    const PaletteRow &r = kPalettes[(palette >= 0 && palette < kPaletteCount) ? palette : 0];
    primary = QColor::fromRgba(dark ? r.primaryDark : r.primary);
    deepPrimary = QColor::fromRgba(dark ? r.deepDark : r.deep);
    lightPrimary = QColor::fromRgba(dark ? r.lightDark : r.light);
}

QColor RGB::paletteColor(int palette, bool dark) {
    const PaletteRow &r = kPalettes[(palette >= 0 && palette < kPaletteCount) ? palette : 0];
    return QColor::fromRgba(dark ? r.primaryDark : r.primary);
}

void ENV::resetDarkValue() {
    // Values outside 0..2 are read as the default (only the settings pages write them).
    const qint64 mode = SpUtil::getInt(QStringLiteral("sysThemeMode")).value_or(0);
    const qint64 palette = SpUtil::getInt(QStringLiteral("sysThemeColor")).value_or(0);
    // Mode 0 follows the system only on phones; a desktop stays light.
    isDark = mode == 2;
    RGB::apply(palette >= 0 && palette < RGB::kPaletteCount ? int(palette) : 0, isDark);
    // TST reads RGB::primary afresh; the desktop has no system overlay style.
    setStatusBarColor();
}

QColor ThemeColor::cartLineState(int cartState) { return cartState == 0 ? RGB::primary : KitColor::gift(); }
QColor ThemeColor::cartLineText(int cartState) { return cartState == 0 ? text() : KitColor::gift(); }
