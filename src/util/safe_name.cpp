#include "util/safe_name.h"

#include <QRegularExpression>

QString safeFileName(const QString &text, const QString &fallback) {
    // Separators become part of the name, so a bill code "XS/24/1" keeps the
    // type name before it and the whole text stays one name in the folder.
    QString out;
    for (const QChar c : text) {
        if (c.unicode() < 0x20 || c.unicode() == 0x7F || QStringLiteral("<>:\"|?*/\\").contains(c))
            out.append(QLatin1Char('_'));
        else
            out.append(c);
    }
    while (out.startsWith(QLatin1Char('.')) || out.startsWith(QLatin1Char(' ')))
        out.remove(0, 1);
    while (out.endsWith(QLatin1Char('.')) || out.endsWith(QLatin1Char(' ')))
        out.chop(1);
    if (out.size() > 120) {
        // keep the start (the type name) and the extension
        const qsizetype dot = out.lastIndexOf(QLatin1Char('.'));
        const QString ext = dot > 0 && out.size() - dot <= 10 ? out.mid(dot) : QString();
        out = out.left(120 - ext.size()) + ext;
    }
    static const QRegularExpression device(QStringLiteral("^(con|prn|aux|nul|com[0-9]|lpt[0-9])(\\..*)?$"),
                                           QRegularExpression::CaseInsensitiveOption);
    if (out.isEmpty() || device.match(out).hasMatch())
        return fallback;
    return out;
}
