#pragma once

// The fixed colours of the home tab: the totals tiles, the help marks and
// badges, and the connector lines of the flow charts.

#include "util/env.h"
#include "util/theme.h"

#include <QColor>
#include <QString>

namespace HomeColor {
// A totals tile: the figures' colour and its ground in the light and dark look.
struct Tile {
    QColor figure;
    QColor ground;
};
inline Tile purchaseTile() {
    return {QColor::fromRgba(0xFF4A9BEE), QColor::fromRgba(ENV::isDark ? 0xBB375B6C : 0xFFD9EFFD)};
}
inline Tile stockTile() {
    return {QColor::fromRgba(0xFFEEA300), QColor::fromRgba(ENV::isDark ? 0xCC56412C : 0xFFFEF2E2)};
}
inline Tile saleTile() {
    return {QColor::fromRgba(0xFFFB728B), QColor::fromRgba(ENV::isDark ? 0xAA653841 : 0xFFFEEDF3)};
}
inline Tile moneyTile() { return {ThemeColor::text(), QColor::fromRgba(ENV::isDark ? 0xCC4E4E4E : 0xFFEDEDED)}; }
// The search text found in a help entry.
inline QColor found() { return QColor::fromRgba(0xFFFB7135); }
// The web site address on the multi-device page.
inline QColor siteAddress() { return QColor::fromRgba(0xFFFF3660); }
// The round badge behind a play mark: black at 26 %, white at 38 % over a cover.
inline QColor playBadge() { return QColor::fromRgba(0x42000000); }
inline QColor coverBadge() { return QColor::fromRgba(0x61FFFFFF); }
// A translucent black disc behind the help strip's play mark.
inline QColor stripBadge() { return QColor::fromRgba(0x66000000); }
// The dashboard blocks: receipts beside sales, and the charts' edge lines.
// The faint icon on the sales card: white at 5 %.
inline QColor saleDecor() { return QColor::fromRgba(0x0DFFFFFF); }
inline QColor receipts() { return QColor::fromRgba(0xFFEEA300); }
inline QColor chartBottomEdge() { return QColor::fromRgba(0xFF353535); }
inline QColor chartLeftEdge() { return QColor::fromRgba(0xFFBBBBBB); }
// The customer blocks: new, active new and active old customers in the trend
// (dormant ones in the primary colour), its tooltip ground (black at 67 %), the
// birthday line.
inline QColor trendNew() { return QColor::fromRgba(0xFF3BD26B); }
inline QColor trendActiveNew() { return QColor::fromRgba(0xFFEEA300); }
inline QColor trendActiveOld() { return QColor::fromRgba(0xFFFB7135); }
inline QColor trendTip() { return QColor::fromRgba(0xAA000000); }
inline QColor birthday() { return QColor::fromRgba(0xFF94D2F8); }
// The stock distribution's groups by position, and its chosen button.
inline QColor stockPalette(int i) {
    static const unsigned colours[10] = {0xFF716DA3, 0xFFEEA300, 0xFF79B477, 0xFF4A8BC6, 0xFF9570E9,
                                         0xFFFF8B8B, 0xFF9BAB29, 0xFF797B90, 0xFF60C8C8, 0xFFA09E6D};
    return QColor::fromRgba(colours[((i % 10) + 10) % 10]);
}
inline QColor stockChosen() { return QColor::fromRgba(0xFF94D2F8); }
// The stock warnings: the quantity beside its limit (the limit in stockChosen).
inline QColor stockWarnQty() { return QColor::fromRgba(0xFFDF719F); }
// The expiry warnings' day text: past expiry, and due or still to come.
inline QColor expiryPast() { return QColor::fromRgba(0xFFBE73CC); }
inline QColor expiryComing() { return QColor::fromRgba(0xFFEEA300); }
// The staff shares' rings: the share on its track.
inline QColor shareRing() { return QColor::fromRgba(0xFFEEA300); }
inline QColor shareTrack() { return QColor::fromRgba(0xFFDFDFDF); }
// A money account card's gradient by its subject code: cash, bank, WeChat, any other.
struct Gradient {
    QColor from;
    QColor to;
};
inline Gradient moneyCard(const QString &subjectCode) {
    if (subjectCode == QLatin1String("1001"))
        return {QColor::fromRgba(0xFFF89B01), QColor::fromRgba(0xFFE67E00)};
    if (subjectCode == QLatin1String("1002"))
        return {QColor::fromRgba(0xFF64BD39), QColor::fromRgba(0xFF54B425)};
    if (subjectCode == QLatin1String("1003"))
        return {QColor::fromRgba(0xFF298EE0), QColor::fromRgba(0xFF1B94D6)};
    return {QColor::fromRgba(0xFF434341), QColor::fromRgba(0xFF515151)};
}
// The help video's control bar: light in either look, so its dark marks read.
inline QColor videoMark() { return QColor::fromRgb(0x353535); }
inline QColor videoTrack() { return QColor::fromRgb(0xD8D8D8); }
inline QColor videoControls() { return QColor::fromRgb(0xF2F2F2); }
} // namespace HomeColor
