#include "util/safe_name.h"

#include <QRegularExpression>

QString safeFileName(const QString &text, const QString &fallback) {
    // Only the last segment counts, whichever separator the text uses.
    QString name = text.section(QRegularExpression(QStringLiteral("[/\\\\]")), -1);
    QString out;
    for (const QChar c : name) {
        if (c.unicode() < 0x20 || c.unicode() == 0x7F || QStringLiteral("<>:\"|?*").contains(c))
            out.append(QLatin1Char('_'));
        else
            out.append(c);
    }
    while (out.startsWith(QLatin1Char('.')) || out.startsWith(QLatin1Char(' ')))
        out.remove(0, 1);
    while (out.endsWith(QLatin1Char('.')) || out.endsWith(QLatin1Char(' ')))
        out.chop(1);
    if (out.size() > 120)
        out = out.right(120);
    static const QRegularExpression device(QStringLiteral("^(con|prn|aux|nul|com[0-9]|lpt[0-9])(\\..*)?$"),
                                           QRegularExpression::CaseInsensitiveOption);
    if (out.isEmpty() || device.match(out).hasMatch())
        return fallback;
    return out;
}
