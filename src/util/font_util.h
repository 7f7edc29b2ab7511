#pragma once

#include <QByteArray>

// The font that printing embeds: the file the user chose in the settings
// (preference "desktopFontPath"), else the built-in CJK font.
class FontUtil {
public:
    FontUtil() = delete;

    static QByteArray getPrintFontBytes();
    // The built-in print font, read afresh at each call: the system's Noto CJK
    // (a font of our own choosing cannot be shipped); empty when none is installed.
    static QByteArray loadPrintFontBytes();
};
