#include "util/font_util.h"

#include "util/sp_util.h"

#include <QFile>
#include <QFileInfo>
#include <QStringList>

namespace {
QByteArray g_current; // the last font file read, for the rest of the run

QByteArray readAll(const QString &path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}
} // namespace

QByteArray FontUtil::getPrintFontBytes() {
    const QString path = SpUtil::getString(QStringLiteral("desktopFontPath")).value_or(QString());
    // "" is the built-in font, also after a file was read earlier in the run.
    if (path.isEmpty())
        g_current.clear();
    else if (QFileInfo(path).isFile()) {
        const QByteArray bytes = readAll(path);
        if (!bytes.isEmpty())
            g_current = bytes;
    }
    return g_current.isEmpty() ? loadPrintFontBytes() : g_current;
}

QByteArray FontUtil::loadPrintFontBytes() {
    static const QStringList candidates{
        QStringLiteral("/usr/share/fonts/opentype/noto/NotoSansCJK-Regular.ttc"),
        QStringLiteral("/usr/share/fonts/opentype/noto/NotoSerifCJK-Regular.ttc"),
        QStringLiteral("/usr/share/fonts/noto-cjk/NotoSansCJK-Regular.ttc"),
        QStringLiteral("/usr/share/fonts/google-noto-cjk/NotoSansCJK-Regular.ttc"),
    };
    for (const auto &c : candidates)
        if (QFileInfo(c).isFile())
            return readAll(c);
    return {};
}
