/*
 * Turns the first worksheet of an .xlsx package into a map of cells. The file is read whole and
 * unpacked in memory, then three XML parts are walked in order: the shared strings, because text
 * cells hold only an index into them, the styles, to learn which formats are bold, and last the
 * sheet itself. A file that can't be opened or has no sheet1.xml gives back a sheet whose ok is
 * still false.
 */
#include "xlsx_reader.h"

#include <QRegularExpression>
#include <QXmlStreamReader>
#include <QFile>
#include <QHash>
#include <zlib.h>

namespace {

// The entries of a ZIP package by name, read through its central directory.
// (QuaZip exports minizip's own symbols and would take over libxlsxwriter's
// calls in the same process, so the package is read here with zlib alone.)
QHash<QString, QByteArray> unzip(const QByteArray &zip) {
    QHash<QString, QByteArray> out;
    // ZIP numbers are little-endian. The cast to uchar matters where char is signed: a byte such
    // as 0xF0 would otherwise extend its sign into the upper bits.
    auto u16 = [&](qsizetype at) { return quint16(uchar(zip[at]) | uchar(zip[at + 1]) << 8); };
    auto u32 = [&](qsizetype at) { return quint32(u16(at) | quint32(u16(at + 2)) << 16); };
    // The end record sits at the tail, perhaps followed by an archive comment, so the search runs
    // backwards; 22 is the record's fixed size.
    const qsizetype end = zip.lastIndexOf(QByteArray("PK\x05\x06", 4));
    if (end < 0 || end + 22 > zip.size())
        return out;
    qsizetype at = u32(end + 16);
    for (int n = u16(end + 10); n > 0 && at + 46 <= zip.size() && u32(at) == 0x02014b50; --n) {
        const int method = u16(at + 10);
        // Sizes come from the central directory, since a local header may leave them zero.
        const quint32 packed = u32(at + 20), size = u32(at + 24);
        const int nameLen = u16(at + 28), extraLen = u16(at + 30), commentLen = u16(at + 32);
        const qsizetype local = u32(at + 42);
        const QString name = QString::fromUtf8(zip.mid(at + 46, nameLen));
        // Moves on before any continue below, so a skipped entry can't be read twice.
        at += 46 + nameLen + extraLen + commentLen;
        // The local header's extra field may differ in length from the central one, so its own
        // lengths count: local 0, name 19, extra 0 puts the data at 49.
        const qsizetype data = local + 30 + u16(local + 26) + u16(local + 28);
        const QByteArray raw = zip.mid(data, packed);
        if (method == 0) {
            out.insert(name, raw);
            continue;
        }
        QByteArray plain(qsizetype(size), Qt::Uninitialized);
        z_stream s{};
        // Negative window bits select raw deflate, which is how ZIP stores it, without zlib's
        // header and checksum.
        if (inflateInit2(&s, -MAX_WBITS) != Z_OK)
            continue;
        s.next_in = reinterpret_cast<Bytef *>(const_cast<char *>(raw.constData()));
        s.avail_in = uInt(raw.size());
        s.next_out = reinterpret_cast<Bytef *>(plain.data());
        s.avail_out = uInt(plain.size());
        const int rc = inflate(&s, Z_FINISH);
        inflateEnd(&s);
        // The buffer has exactly the stated size, so one call must reach the end of the stream;
        // otherwise the entry is left out.
        if (rc == Z_STREAM_END)
            out.insert(name, plain);
    }
    return out;
}

// One string per si element, its t runs joined: runs "ab" and "c" give "abc". An empty si still
// adds a string, which keeps the indices right.
QStringList sharedStrings(const QByteArray &xml) {
    QStringList out;
    QXmlStreamReader r(xml);
    QString current;
    bool inSi = false;
    while (!r.atEnd()) {
        r.readNext();
        if (r.isStartElement() && r.name() == u"si") {
            inSi = true;
            current.clear();
        } else if (r.isStartElement() && r.name() == u"t" && inSi) {
            current += r.readElementText();
        } else if (r.isEndElement() && r.name() == u"si") {
            inSi = false;
            out.append(current);
        }
    }
    return out;
}

} // namespace

XlsxSheet XlsxSheet::read(const QString &path) {
    XlsxSheet sheet;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return sheet;
    const QHash<QString, QByteArray> zip = unzip(file.readAll());
    if (!zip.contains(QStringLiteral("xl/worksheets/sheet1.xml")))
        return sheet;
    const QStringList strings = sharedStrings(zip.value(QStringLiteral("xl/sharedStrings.xml")));
    const QByteArray styles = zip.value(QStringLiteral("xl/styles.xml"));
    {
        // bold fonts, then the cell formats (cellXfs) using them
        QXmlStreamReader r(styles);
        QList<bool> fontBold;
        // b and xf elements also occur outside these two sections, and a cell's style counts only
        // the xf elements of cellXfs.
        bool inFonts = false, inXfs = false;
        int xf = 0;
        while (!r.atEnd()) {
            r.readNext();
            if (r.isStartElement() && r.name() == u"fonts")
                inFonts = true;
            else if (r.isEndElement() && r.name() == u"fonts")
                inFonts = false;
            else if (inFonts && r.isStartElement() && r.name() == u"font")
                fontBold.append(false);
            else if (inFonts && r.isStartElement() && r.name() == u"b" && !fontBold.isEmpty())
                fontBold.last() = true;
            else if (r.isStartElement() && r.name() == u"cellXfs")
                inXfs = true;
            else if (r.isEndElement() && r.name() == u"cellXfs")
                inXfs = false;
            else if (inXfs && r.isStartElement() && r.name() == u"xf") {
                const int font = r.attributes().value(QLatin1String("fontId")).toInt();
                // value() gives false for an index past the list.
                if (fontBold.value(font))
                    sheet.boldStyles.append(xf);
                // Counts plain formats too, so xf stays equal to the style index.
                ++xf;
            }
        }
    }
    QXmlStreamReader r(zip.value(QStringLiteral("xl/worksheets/sheet1.xml")));
    while (!r.atEnd()) {
        r.readNext();
        if (!r.isStartElement() || r.name() != u"c")
            continue;
        const QString ref = r.attributes().value(QLatin1String("r")).toString();
        const QString t = r.attributes().value(QLatin1String("t")).toString();
        Cell cell;
        cell.styleIndex = r.attributes().value(QLatin1String("s")).toInt();
        QString v;
        // Stops at the cell's own end tag; a cell without a v leaves the text empty, which reads
        // as 0 for a number.
        while (!(r.isEndElement() && r.name() == u"c") && !r.atEnd()) {
            r.readNext();
            if (r.isStartElement() && r.name() == u"v")
                v = r.readElementText();
        }
        if (t == u"s") {
            cell.kind = QStringLiteral("s");
            cell.value = strings.value(v.toInt());
        } else if (t == u"b") {
            cell.kind = QStringLiteral("b");
            cell.value = v == u"1";
        } else {
            cell.kind = QStringLiteral("n");
            cell.value = v.toDouble();
        }
        sheet.cells.insert(ref, cell);
        // "AB12" leaves "12", so the row number is 12.
        QString digits = ref;
        digits.remove(QRegularExpression(QStringLiteral("[A-Z]")));
        sheet.rowCount = qMax(sheet.rowCount, digits.toInt());
    }
    sheet.ok = true;
    return sheet;
}
