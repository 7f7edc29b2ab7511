/*
 * Makes the input files for spreadsheet tests and reads generated workbooks back. Rows go through
 * ExcelModel to workbook bytes, which writeFile puts on disk or sheetOf parses straight from
 * memory. For content that route does not produce, handWorkbook wraps raw XML in package parts and
 * zipOf packs them, compressing with rawDeflate and writing header fields through le16 and le32.
 */
#pragma once

#include "model/excel/excel_model.h"
#include "sandbox_xlsx.h"

#include <QDir>
#include <QFile>
#include <QString>
#include <zlib.h>

namespace exceltest {

inline QString tmpPath(const QString &name) {
    return QDir(qEnvironmentVariable("TMPDIR", QDir::tempPath())).filePath(name);
}

// Replaces a file of the same name and returns its path; the file is closed when f is destroyed on
// return, so a caller can open it at once. Failure to open it aborts the test program.
inline QString writeFile(const QString &name, const QByteArray &bytes) {
    const QString path = tmpPath(name);
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate))
        qFatal("cannot write %s", qPrintable(path));
    f.write(bytes);
    return path;
}

inline XlsxSheet sheetOf(const ExcelModel::Rows &rows, const ExcelModel::RowStyle &style = {}) {
    return XlsxSheet::readBytes(ExcelModel::workbookBytes(rows, style));
}

// A ZIP package made by hand, stored or deflated, for parts no writer makes
// (inline strings, rich runs, hostile XML).
struct ZipPart {
    QString name;
    QByteArray data;
    bool deflate = true;
};

// Negative window bits give a raw deflate stream without the zlib header and checksum, as ZIP
// method 8 expects. The buffer has the size deflateBound gives as sufficient, so one call with
// Z_FINISH completes the stream; it is then cut to the bytes written.
inline QByteArray rawDeflate(const QByteArray &plain) {
    z_stream s{};
    deflateInit2(&s, Z_BEST_SPEED, Z_DEFLATED, -MAX_WBITS, 8, Z_DEFAULT_STRATEGY);
    QByteArray out(qsizetype(deflateBound(&s, uLong(plain.size()))), Qt::Uninitialized);
    s.next_in = reinterpret_cast<Bytef *>(const_cast<char *>(plain.constData()));
    s.avail_in = uInt(plain.size());
    s.next_out = reinterpret_cast<Bytef *>(out.data());
    s.avail_out = uInt(out.size());
    deflate(&s, Z_FINISH);
    out.resize(qsizetype(s.total_out));
    deflateEnd(&s);
    return out;
}

inline void le16(QByteArray &b, quint32 v) {
    b.append(char(v & 0xFF));
    b.append(char((v >> 8) & 0xFF));
}
// Low half first: 0x04034b50 is appended as the bytes 50 4B 03 04.
inline void le32(QByteArray &b, quint32 v) {
    le16(b, v & 0xFFFF);
    le16(b, v >> 16);
}

inline QByteArray zipOf(const QList<ZipPart> &parts) {
    QByteArray out, central;
    for (const ZipPart &p : parts) {
        const QByteArray name = p.name.toUtf8();
        const QByteArray packed = p.deflate ? rawDeflate(p.data) : p.data;
        // ZIP takes the checksum over the unpacked data, even for a deflated part.
        const quint32 crc = quint32(crc32(0, reinterpret_cast<const Bytef *>(p.data.constData()), uInt(p.data.size())));
        // Taken before the local header is appended, since the central entry must point at that
        // header.
        const quint32 offset = quint32(out.size());
        le32(out, 0x04034b50), le16(out, 20), le16(out, 0), le16(out, p.deflate ? 8 : 0), le32(out, 0);
        le32(out, crc), le32(out, quint32(packed.size())), le32(out, quint32(p.data.size()));
        le16(out, quint32(name.size())), le16(out, 0);
        out += name + packed;
        le32(central, 0x02014b50), le16(central, 20), le16(central, 20), le16(central, 0);
        le16(central, p.deflate ? 8 : 0), le32(central, 0), le32(central, crc);
        le32(central, quint32(packed.size())), le32(central, quint32(p.data.size()));
        le16(central, quint32(name.size())), le16(central, 0), le16(central, 0), le16(central, 0), le16(central, 0);
        le32(central, 0), le32(central, offset);
        central += name;
    }
    // Must be read before the central directory is appended; afterwards the size would point past
    // it.
    const quint32 cdOffset = quint32(out.size());
    out += central;
    le32(out, 0x06054b50), le16(out, 0), le16(out, 0), le16(out, quint32(parts.size())), le16(out, quint32(parts.size()));
    le32(out, quint32(central.size())), le32(out, cdOffset), le16(out, 0);
    return out;
}

// A workbook whose first sheet is `sheetXml` (the <sheetData> content).
inline QByteArray handWorkbook(const QByteArray &sheetData, const QByteArray &shared = {},
                               const QByteArray &sheetTarget = "worksheets/sheet7.xml") {
    // The sheet is reached by following rId3 from the workbook to the relationship and its target,
    // so the default name sheet7.xml defeats a reader that assumes sheet1.xml. The sheet part is
    // stored and the others deflated, which puts both methods in one package.
    QList<ZipPart> parts{
        {QStringLiteral("xl/workbook.xml"),
         R"(<?xml version="1.0"?><workbook xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main" xmlns:r="http://schemas.openxmlformats.org/officeDocument/2006/relationships"><sheets><sheet name="导入" sheetId="1" r:id="rId3"/></sheets></workbook>)"},
        {QStringLiteral("xl/_rels/workbook.xml.rels"),
         R"(<?xml version="1.0"?><Relationships xmlns="http://schemas.openxmlformats.org/package/2006/relationships"><Relationship Id="rId3" Type="worksheet" Target=")"
             + sheetTarget + R"("/></Relationships>)"},
        {QStringLiteral("xl/") + QString::fromLatin1(sheetTarget),
         R"(<?xml version="1.0"?><worksheet xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main"><sheetData>)"
             + sheetData + "</sheetData></worksheet>",
         false},
    };
    if (!shared.isEmpty())
        parts.append({QStringLiteral("xl/sharedStrings.xml"),
                      R"(<?xml version="1.0"?><sst xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main">)"
                          + shared + "</sst>"});
    return zipOf(parts);
}

} // namespace exceltest
