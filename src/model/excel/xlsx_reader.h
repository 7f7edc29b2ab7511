#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>
#include <optional>

// Reads the first sheet of an .xlsx workbook as rows of cell texts. Built on
// zlib and QXmlStreamReader with every size checked before it is trusted: a
// damaged, hostile or foreign file (.xls, CSV) gives none, never a crash.
class XlsxReader {
public:
    XlsxReader() = delete;

    static constexpr qsizetype kMaxFileBytes = 20 * 1024 * 1024;
    static constexpr qsizetype kMaxPartBytes = 100 * 1024 * 1024;
    // Cells and rows placed, gaps included: bounds what a sheet may hold in memory.
    static constexpr qsizetype kMaxSlots = 8 * 1024 * 1024;

    // Row i holds sheet row i + 1; a row lists its cells up to its last one,
    // an empty cell or a gap as "". A number reads as its shortest text
    // ("1001", "0.1"), a boolean as "true" or "false".
    static std::optional<QList<QStringList>> readFirstSheet(const QByteArray &bytes);
    static std::optional<QList<QStringList>> readFirstSheetFile(const QString &path);
};
