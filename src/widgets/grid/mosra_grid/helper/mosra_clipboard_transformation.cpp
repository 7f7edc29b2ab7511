/*
 * Cuts tab-separated text into rows of cells; empty text gives one row with one empty cell, and a
 * closing line break adds another such row.
 */
#include "widgets/grid/mosra_grid/helper/mosra_clipboard_transformation.h"

#include <QRegularExpression>

QList<QStringList> MosraClipboardTransformation::stringToList(const QString &text) {
    static const QRegularExpression lineBreak(QStringLiteral("\n|\r\n"));
    QList<QStringList> rows;
    for (const QString &line : text.split(lineBreak))
        rows.append(line.split(QLatin1Char('\t')));
    return rows;
}
