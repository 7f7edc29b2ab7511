/*
 * Turns the first worksheet of an XLSX package, taken as the part named sheet1.xml, into a map of
 * cells keyed by reference such as "B7". Bytes are unzipped into named parts, then the shared
 * strings and styles are read before the sheet, because cells point into both by index. Failures
 * give no exception: the caller gets a sheet on which ok was never set, and ok is set only after
 * the whole sheet has parsed. The text, font and row accessors then work on the stored cells
 * alone.
 */
#include "sandbox_xlsx.h"

#include <QFile>
#include <QHash>
#include <QXmlStreamReader>
#include <zlib.h>

namespace {

// The first limit applies to the package as it arrives, the second to one part after inflation,
// since a small deflated entry can grow enormously.
constexpr qsizetype kMaxBytes = 20 * 1024 * 1024;
constexpr qsizetype kMaxPart = 100 * 1024 * 1024;

// An offset outside the buffer reads as 0, so a signature test on truncated data simply fails. The
// uchar casts stop bytes above 0x7F from being sign-extended; bytes 34 12 give 0x1234.
quint32 le16(const QByteArray &b, qsizetype at) {
    if (at < 0 || at + 2 > b.size())
        return 0;
    return quint32(uchar(b[at])) | quint32(uchar(b[at + 1])) << 8;
}
quint32 le32(const QByteArray &b, qsizetype at) { return le16(b, at) | le16(b, at + 2) << 16; }

// The entries of a ZIP package by name, read through its central directory
// with zlib alone (QuaZip's bundled minizip would take over libxlsxwriter's
// symbols in one process). Entries that do not fit the bytes are left out.
QHash<QString, QByteArray> unzip(const QByteArray &zip) {
    QHash<QString, QByteArray> out;
    // The end record may be followed by an archive comment, so it is searched for from the back;
    // its fixed part is 22 bytes.
    const qsizetype end = zip.lastIndexOf(QByteArray("PK\x05\x06", 4));
    if (end < 0 || end + 22 > zip.size())
        return out;
    qsizetype at = le32(zip, end + 16);
    for (int n = int(le16(zip, end + 10)); n > 0 && at + 46 <= end && le32(zip, at) == 0x02014b50; --n) {
        const int method = int(le16(zip, at + 10));
        const quint32 packed = le32(zip, at + 20);
        const int nameLen = int(le16(zip, at + 28)), extraLen = int(le16(zip, at + 30)),
                  commentLen = int(le16(zip, at + 32));
        const qsizetype local = le32(zip, at + 42);
        if (at + 46 + nameLen > zip.size())
            break;
        const QString name = QString::fromUtf8(zip.mid(at + 46, nameLen));
        // Moves to the next directory record before the entry itself is checked, so each continue
        // below skips one entry and not the rest.
        at += 46 + nameLen + extraLen + commentLen;
        if (local + 30 > zip.size() || le32(zip, local) != 0x04034b50)
            continue;
        // The local header has its own name and extra lengths, and the extra field may differ from
        // the directory's, so the data start must be computed from these.
        const qsizetype data = local + 30 + le16(zip, local + 26) + le16(zip, local + 28);
        if (data + qsizetype(packed) > zip.size())
            continue;
        const QByteArray raw = zip.mid(data, packed);
        if (method == 0) {
            out.insert(name, raw);
            continue;
        }
        if (method != 8)
            continue;
        z_stream s{};
        // Negative window bits select raw deflate, as ZIP entries carry no zlib header.
        if (inflateInit2(&s, -MAX_WBITS) != Z_OK)
            continue;
        s.next_in = reinterpret_cast<Bytef *>(const_cast<char *>(raw.constData()));
        s.avail_in = uInt(raw.size());
        QByteArray plain;
        int rc = Z_OK;
        char buf[65536];
        // The size is tested once per 64 KiB buffer, so plain can pass the limit by less than one
        // buffer before the loop ends; such an entry is dropped below.
        while (rc == Z_OK && plain.size() <= kMaxPart) {
            s.next_out = reinterpret_cast<Bytef *>(buf);
            s.avail_out = sizeof buf;
            rc = inflate(&s, Z_NO_FLUSH);
            plain.append(buf, qsizetype(sizeof buf - s.avail_out));
            // Input used up with room left in the buffer means the stream was cut short; without
            // this the entry would not be told apart from one still in progress.
            if (rc == Z_OK && s.avail_in == 0 && s.avail_out != 0)
                rc = Z_DATA_ERROR;
        }
        inflateEnd(&s);
        if (rc == Z_STREAM_END && plain.size() <= kMaxPart)
            out.insert(name, plain);
    }
    return out;
}

bool refusesDtd(QXmlStreamReader &r) { return r.tokenType() == QXmlStreamReader::DTD; }

// A cell refers to a string by its position, so each si adds exactly one entry, even an empty one.
// Rich text runs are joined, while phonetic hints (rPh) are left out. bad is only ever raised
// here, never cleared.
QStringList sharedStrings(const QByteArray &xml, bool &bad) {
    QStringList out;
    QXmlStreamReader r(xml);
    QString current;
    bool inSi = false, inPhonetic = false;
    while (!r.atEnd()) {
        r.readNext();
        if (refusesDtd(r)) {
            bad = true;
            return {};
        }
        if (r.isStartElement() && r.name() == u"si") {
            inSi = true;
            current.clear();
        } else if (r.isStartElement() && r.name() == u"rPh") {
            inPhonetic = true;
        } else if (r.isEndElement() && r.name() == u"rPh") {
            inPhonetic = false;
        } else if (r.isStartElement() && r.name() == u"t" && inSi) {
            const QString t = r.readElementText();
            if (!inPhonetic)
                current += t;
        } else if (r.isEndElement() && r.name() == u"si") {
            inSi = false;
            out.append(current);
        }
    }
    bad = bad || r.hasError();
    return out;
}

// A cell's style index counts the xf elements inside cellXfs, so styleFonts gets one font per xf
// in that order. The two flags keep out font and xf elements from other sections, such as
// cellStyleXfs, which would shift the indexes.
void readStyles(const QByteArray &styles, XlsxSheet &sheet) {
    QXmlStreamReader r(styles);
    QList<XlsxSheet::Font> fonts;
    bool inFonts = false, inXfs = false;
    int xf = 0;
    while (!r.atEnd()) {
        r.readNext();
        if (refusesDtd(r))
            return;
        if (r.isStartElement() && r.name() == u"fonts")
            inFonts = true;
        else if (r.isEndElement() && r.name() == u"fonts")
            inFonts = false;
        else if (inFonts && r.isStartElement() && r.name() == u"font")
            fonts.append(XlsxSheet::Font());
        else if (inFonts && r.isStartElement() && !fonts.isEmpty() && r.name() == u"b")
            fonts.last().bold = true;
        else if (inFonts && r.isStartElement() && !fonts.isEmpty() && r.name() == u"sz")
            fonts.last().size = r.attributes().value(QLatin1String("val")).toDouble();
        else if (inFonts && r.isStartElement() && !fonts.isEmpty() && r.name() == u"color")
            fonts.last().color = r.attributes().value(QLatin1String("rgb")).toString();
        else if (r.isStartElement() && r.name() == u"cellXfs")
            inXfs = true;
        else if (r.isEndElement() && r.name() == u"cellXfs")
            inXfs = false;
        else if (inXfs && r.isStartElement() && r.name() == u"xf") {
            // A fontId beyond the list yields a default font, which keeps the positions aligned.
            const XlsxSheet::Font font = fonts.value(r.attributes().value(QLatin1String("fontId")).toInt());
            sheet.styleFonts.append(font);
            if (font.bold)
                sheet.boldStyles.append(xf);
            ++xf;
        }
    }
}

// The row of a cell reference; 0 when it is none.
int rowOf(const QString &ref) {
    // Takes one to three capital letters, then the row: "BC12" gives 12, while "12", "bc12" and
    // "ABCD1" give 0. The upper bound is the format's last row.
    int i = 0;
    while (i < ref.size() && ref[i] >= u'A' && ref[i] <= u'Z')
        ++i;
    if (i == 0 || i > 3)
        return 0;
    bool ok = false;
    const int row = ref.mid(i).toInt(&ok);
    return ok && row > 0 && row <= 1048576 ? row : 0;
}

// Takes a zero-based column. Letters have no zero digit, hence the shift by one on each round: 0
// gives "A", 25 "Z" and 26 "AA".
QString columnName(int col) {
    QString out;
    for (++col; col > 0; col = (col - 1) / 26)
        out.prepend(QChar(u'A' + (col - 1) % 26));
    return out;
}

} // namespace

XlsxSheet XlsxSheet::read(const QString &path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly) || file.size() > kMaxBytes)
        return {};
    return readBytes(file.readAll());
}

XlsxSheet XlsxSheet::readBytes(const QByteArray &bytes) {
    XlsxSheet sheet;
    if (bytes.size() > kMaxBytes)
        return sheet;
    const QHash<QString, QByteArray> zip = unzip(bytes);
    if (!zip.contains(QStringLiteral("xl/worksheets/sheet1.xml")))
        return sheet;
    bool bad = false;
    const QStringList strings = sharedStrings(zip.value(QStringLiteral("xl/sharedStrings.xml")), bad);
    if (bad)
        return sheet;
    readStyles(zip.value(QStringLiteral("xl/styles.xml")), sheet);
    QXmlStreamReader r(zip.value(QStringLiteral("xl/worksheets/sheet1.xml")));
    while (!r.atEnd()) {
        r.readNext();
        if (refusesDtd(r))
            return XlsxSheet();
        if (!r.isStartElement() || r.name() != u"c")
            continue;
        const QString ref = r.attributes().value(QLatin1String("r")).toString();
        const int row = rowOf(ref);
        // One cell without a usable reference rejects the whole sheet; a fresh object is returned
        // so that no cells or styles read so far leak out.
        if (row == 0)
            return XlsxSheet();
        const QString t = r.attributes().value(QLatin1String("t")).toString();
        Cell cell;
        cell.styleIndex = r.attributes().value(QLatin1String("s")).toInt();
        QString v;
        // Collects the cell's v and t texts up to its end tag, so an inline string split into runs
        // comes out whole.
        while (!(r.isEndElement() && r.name() == u"c") && !r.atEnd()) {
            r.readNext();
            if (r.isStartElement() && (r.name() == u"v" || r.name() == u"t"))
                v += r.readElementText();
        }
        if (t == u"s") {
            bool ok = false;
            const int i = v.toInt(&ok);
            if (!ok || i < 0 || i >= strings.size())
                return XlsxSheet();
            cell.kind = QStringLiteral("s");
            cell.value = strings[i];
        } else if (t == u"inlineStr" || t == u"str") {
            cell.kind = QStringLiteral("s");
            cell.value = v;
        } else if (t == u"b") {
            cell.kind = QStringLiteral("b");
            cell.value = v == u"1";
        } else {
            cell.kind = QStringLiteral("n");
            cell.value = v.toDouble();
        }
        sheet.cells.insert(ref, cell);
        // This is the highest row number seen, not the number of rows that hold cells.
        sheet.rowCount = qMax(sheet.rowCount, row);
    }
    if (r.hasError())
        return XlsxSheet();
    sheet.ok = true;
    return sheet;
}

QString XlsxSheet::text(const QString &ref) const {
    const auto c = at(ref);
    if (!c)
        return {};
    // Fifteen significant digits hide binary rounding noise: 0.1 + 0.2 reads as "0.3".
    if (c->kind == u"n")
        return QString::number(c->value.toDouble(), 'g', 15);
    return c->value.toString();
}

XlsxSheet::Font XlsxSheet::fontAt(const QString &ref) const {
    const auto c = at(ref);
    return c ? styleFonts.value(c->styleIndex) : Font();
}

// Looks at the first 64 columns, A to BL. Gaps become empty strings and the list stops at the last
// cell present: with only A3 and C3 filled, row 3 has three entries. A row without cells gives an
// empty list.
QStringList XlsxSheet::row(int n) const {
    QStringList out;
    int last = -1;
    for (int col = 0; col < 64; ++col)
        if (cells.contains(columnName(col) + QString::number(n)))
            last = col;
    for (int col = 0; col <= last; ++col)
        out.append(text(columnName(col) + QString::number(n)));
    return out;
}
