#pragma once

#include "model/print/print_model.h"

#include <QList>
#include <QString>
#include <QStringList>

// Laid-out print lines as text: a line is its cells' values joined.
namespace printdump {

inline QString lineText(const QList<PrintCell> &cells) {
    QString out;
    for (const PrintCell &c : cells)
        out += c.value;
    return out;
}
inline QString lineText(const PrintRow &row) { return lineText(row.cells); }

inline QStringList linesOf(const QList<PrintRowPtr> &rows) {
    QStringList out;
    for (const PrintRowPtr &r : rows)
        out << lineText(*r);
    return out;
}

inline QList<int> widthsOf(const QList<PrintCell> &cells) {
    QList<int> out;
    for (const PrintCell &c : cells)
        out << c.cellWidth;
    return out;
}

// Columns of a printed text (wide characters count two).
inline int columnsOf(const QString &text) {
    int n = 0;
    for (QChar c : text)
        n += c.unicode() > 255 ? 2 : 1;
    return n;
}

} // namespace printdump
