/*
 * Reads the first sheet of an xlsx workbook held in memory into rows of text cells. The bytes pass
 * through Zip, which indexes the archive and unpacks parts on request. The workbook part and its
 * relations then name the sheet, the shared strings are loaded if present, and readSheet turns the
 * sheet's XML into rows using them. A fault found at any stage gives nullopt for the whole
 * workbook, never a partial result, and limits on file size, part size, nesting and cell count
 * bound the work.
 */
#include "model/excel/xlsx_reader.h"

#include <QDir>
#include <QFile>
#include <QHash>
#include <QXmlStreamReader>
#include <charconv>
#include <cmath>
#include <zlib.h>

namespace xlsx_reader_detail {

// What the central directory tells about one entry. The unpacked size is left out, because
// inflateRaw measures it while unpacking.
struct ZipEntry {
    int method = 0;
    quint32 packed = 0;
    quint32 localOffset = 0;
};

// The archive's entries by name, from its central directory. Every offset and
// length is checked against the bytes before it is read.
class Zip {
public:
    explicit Zip(const QByteArray &bytes) : b_(bytes) {}

    bool open() {
        const qsizetype n = b_.size();
        // 22 bytes is the end record without a comment, so anything shorter cannot be an archive.
        if (n < 22)
            return false;
        // the end record sits in the last 22 + 65535 bytes
        const qsizetype floor = qMax<qsizetype>(0, n - 22 - 0xFFFF);
        qsizetype end = -1;
        // Searching backwards finds the record nearest the end of the file, whatever length its
        // trailing comment has.
        for (qsizetype at = n - 22; at >= floor; --at)
            if (u32(at) == 0x06054b50) {
                end = at;
                break;
            }
        if (end < 0)
            return false;
        const quint32 count = u16(end + 10);
        // Held in 64 bits so that the sum of two 32-bit values in the next check cannot wrap
        // around.
        const quint64 cdSize = u32(end + 12), cdOffset = u32(end + 16);
        if (cdOffset + cdSize > quint64(end))
            return false;
        qsizetype at = qsizetype(cdOffset);
        const qsizetype cdEnd = qsizetype(cdOffset + cdSize);
        // A count that is too high cannot run away: each entry needs at least 46 bytes of the
        // directory, and running past cdEnd fails the archive.
        for (quint32 i = 0; i < count; ++i) {
            if (at + 46 > cdEnd || u32(at) != 0x02014b50)
                return false;
            const int flags = u16(at + 8);
            ZipEntry e;
            e.method = u16(at + 10);
            e.packed = u32(at + 20);
            const int nameLen = u16(at + 28), extraLen = u16(at + 30), commentLen = u16(at + 32);
            e.localOffset = u32(at + 42);
            if (at + 46 + nameLen + extraLen + commentLen > cdEnd)
                return false;
            // One encrypted entry is enough to refuse the whole archive, even if it is not a part
            // that would be read.
            if (flags & 1)
                return false; // encrypted
            const QString name = QString::fromUtf8(b_.constData() + at + 46, nameLen);
            // If a name occurs twice, the first entry wins.
            if (!entries_.contains(name))
                entries_.insert(name, e);
            at += 46 + nameLen + extraLen + commentLen;
        }
        return true;
    }

    bool has(const QString &name) const { return entries_.contains(name); }

    // The entry's bytes; none when absent, damaged or larger than the cap.
    std::optional<QByteArray> read(const QString &name) const {
        const auto it = entries_.constFind(name);
        if (it == entries_.constEnd())
            return std::nullopt;
        const ZipEntry &e = *it;
        const quint64 local = e.localOffset;
        if (local + 30 > quint64(b_.size()) || u32(qsizetype(local)) != 0x04034b50)
            return std::nullopt;
        // The name and extra lengths are read again from the local header, because its extra field
        // may differ in length from the directory's. The packed size comes from the directory, as
        // a local header may hold zero there when the sizes follow the data.
        const quint64 data = local + 30 + u16(qsizetype(local + 26)) + u16(qsizetype(local + 28));
        if (data + e.packed > quint64(b_.size()))
            return std::nullopt;
        const char *raw = b_.constData() + data;
        // Method 0 is stored data, so the packed size is also the real size and can be checked
        // against the cap before copying.
        if (e.method == 0) {
            if (e.packed > quint64(XlsxReader::kMaxPartBytes))
                return std::nullopt;
            return QByteArray(raw, qsizetype(e.packed));
        }
        if (e.method != 8)
            return std::nullopt;
        return inflateRaw(raw, e.packed);
    }

private:
    static std::optional<QByteArray> inflateRaw(const char *raw, quint32 packed) {
        z_stream s{};
        // Negative window bits select raw deflate: zip entries carry no zlib header or checksum.
        if (inflateInit2(&s, -MAX_WBITS) != Z_OK)
            return std::nullopt;
        s.next_in = reinterpret_cast<Bytef *>(const_cast<char *>(raw));
        s.avail_in = uInt(packed);
        QByteArray out;
        // the declared size is not trusted: grow by what really comes out
        constexpr qsizetype chunk = 256 * 1024;
        int rc = Z_OK;
        while (rc == Z_OK) {
            // Reaching the cap with the stream still unfinished counts as too large.
            if (out.size() >= XlsxReader::kMaxPartBytes) {
                rc = Z_MEM_ERROR;
                break;
            }
            const qsizetype before = out.size();
            // One byte beyond the cap is allowed, so an oversized part shows itself: with 10 bytes
            // left, room is 11, and filling all 11 makes the final size check fail. A part of
            // exactly the cap can still end normally.
            const qsizetype room = qMin(chunk, XlsxReader::kMaxPartBytes - before + 1);
            out.resize(before + room);
            s.next_out = reinterpret_cast<Bytef *>(out.data() + before);
            s.avail_out = uInt(room);
            rc = inflate(&s, Z_NO_FLUSH);
            // Cuts the buffer back to the bytes actually written, so the next round appends
            // without a gap.
            out.resize(before + room - qsizetype(s.avail_out));
            if (rc == Z_OK && s.avail_in == 0 && s.avail_out != 0)
                rc = Z_DATA_ERROR; // input ended before the stream did
        }
        inflateEnd(&s);
        // Only Z_STREAM_END is success; damaged, truncated and oversized data leave the loop with
        // another code.
        if (rc != Z_STREAM_END || out.size() > XlsxReader::kMaxPartBytes)
            return std::nullopt;
        return out;
    }

    // Little-endian read that gives 0 outside the buffer. Since 0 matches none of the signatures,
    // a signature check at a bad offset fails by itself.
    quint32 u16(qsizetype at) const {
        if (at < 0 || at + 2 > b_.size())
            return 0;
        // Without the uchar casts, a byte of 0x80 or more could be sign-extended and spoil the
        // upper bits.
        return quint32(uchar(b_[at])) | quint32(uchar(b_[at + 1])) << 8;
    }
    quint32 u32(qsizetype at) const {
        if (at < 0 || at + 4 > b_.size())
            return 0;
        // The bytes 50 4B 03 04 read as 0x04034b50, the local header signature.
        return u16(at) | u16(at + 2) << 16;
    }

    // A reference, not a copy: the byte array must outlive this object.
    const QByteArray &b_;
    QHash<QString, ZipEntry> entries_;
};

constexpr int kMaxDepth = 64;

// Walks an XML part; refuses a DOCTYPE (entity tricks) and absurd nesting.
class Xml {
public:
    // Prefixes are not resolved (several times faster); names compare by
    // their local part, so "x:row" of a prefixed sheet is a row too.
    explicit Xml(const QByteArray &bytes) : r(bytes) { r.setNamespaceProcessing(false); }

    // The next start or end element; false at the end or on a fault.
    bool next() {
        while (!r.atEnd()) {
            const auto t = r.readNext();
            if (t == QXmlStreamReader::DTD || t == QXmlStreamReader::EntityReference) {
                bad = true;
                return false;
            }
            if (t == QXmlStreamReader::StartElement) {
                // depth goes up here and down at each end element, whether next() or text()
                // consumes it.
                if (++depth > kMaxDepth) {
                    bad = true;
                    return false;
                }
                return true;
            }
            if (t == QXmlStreamReader::EndElement) {
                --depth;
                return true;
            }
        }
        if (r.hasError())
            bad = true;
        return false;
    }
    static QStringView local(QStringView name) {
        const qsizetype colon = name.lastIndexOf(u':');
        return colon < 0 ? name : name.mid(colon + 1);
    }
    // Compares local names, so a prefix such as "x:" makes no difference to callers.
    bool start(QStringView name) const { return r.isStartElement() && local(r.name()) == name; }
    bool end(QStringView name) const { return r.isEndElement() && local(r.name()) == name; }
    QString attr(QLatin1StringView name) const { return r.attributes().value(name).toString(); }
    // The text of the current element (character data only).
    QString text() {
        QString out;
        while (!r.atEnd()) {
            const auto t = r.readNext();
            if (t == QXmlStreamReader::Characters)
                out += r.text();
            else if (t == QXmlStreamReader::EndElement) {
                --depth;
                return out;
            } else if (t != QXmlStreamReader::Comment && t != QXmlStreamReader::ProcessingInstruction) {
                bad = true; // markup inside a text element
                return out;
            }
        }
        // The input ran out before the element was closed.
        bad = true;
        return out;
    }
    bool failed() const { return bad || r.hasError(); }

    QXmlStreamReader r;
    int depth = 0;
    bool bad = false;
};

// The text of an <si> or <is>: plain <t>, or the <t> of each rich run; the
// phonetic runs (<rPh>) are not part of the text.
QString richText(Xml &x, QStringView closing) {
    QString out;
    // Set between the start and end of <rPh>. The <t> inside is still read, so that the reader
    // moves past it, but its text is dropped.
    bool phonetic = false;
    while (x.next()) {
        if (x.end(closing))
            return out;
        if (x.start(u"rPh"))
            phonetic = true;
        else if (x.end(u"rPh"))
            phonetic = false;
        else if (x.start(u"t")) {
            const QString t = x.text();
            if (!phonetic)
                out += t;
        }
    }
    // The closing tag never came; marking the reader makes the caller's failed() check reject the
    // part.
    x.bad = true;
    return out;
}

std::optional<QStringList> sharedStrings(const QByteArray &xml) {
    QStringList out;
    Xml x(xml);
    while (x.next()) {
        // Each <si> adds an entry even when its text is empty, because cells refer to these
        // strings by position.
        if (x.start(u"si"))
            out.append(richText(x, u"si"));
        if (x.failed())
            return std::nullopt;
    }
    if (x.failed())
        return std::nullopt;
    return out;
}

// "A1" → column 0, row 1; false when it is no cell reference in the sheet's bounds.
bool parseRef(QStringView ref, int &col, int &row) {
    int i = 0, c = 0, r = 0;
    while (i < ref.size() && ref[i] >= u'A' && ref[i] <= u'Z') {
        // Letters count in base 26 with A as 1: "AB12" gives 1 * 26 + 2 = 28, hence column 27 and
        // row 12. Checking the bound at each letter also keeps the int from overflowing.
        c = c * 26 + (ref[i].unicode() - 'A' + 1);
        if (c > 16384)
            return false;
        ++i;
    }
    // Both parts are required, so "12" and "AB" are refused.
    if (i == 0 || i == ref.size())
        return false;
    for (; i < ref.size(); ++i) {
        if (ref[i] < u'0' || ref[i] > u'9')
            return false;
        r = r * 10 + (ref[i].unicode() - '0');
        if (r > 1048576)
            return false;
    }
    if (r == 0)
        return false;
    // The outputs are written only on success; the column is zero-based while the row stays
    // one-based.
    col = c - 1;
    row = r;
    return true;
}

// A number cell as the shortest text that reads back to it, without ".0".
QString numberText(const QString &v) {
    bool ok = false;
    const double d = v.trimmed().toDouble(&ok);
    // Text that is no finite number is passed on unchanged.
    if (!ok || !std::isfinite(d))
        return v;
    // Negative zero compares equal to 0, so it loses its sign here.
    if (d == 0)
        return QStringLiteral("0");
    char buf[64];
    // "1.50" becomes "1.5" and "2.0" becomes "2".
    const auto res = std::to_chars(buf, buf + sizeof buf, d);
    return QString::fromLatin1(buf, int(res.ptr - buf));
}

// Entry names have no leading slash. "worksheets/sheet1.xml" is taken relative to xl/ and becomes
// "xl/worksheets/sheet1.xml"; "/xl/worksheets/sheet1.xml" gives the same path.
QString resolveTarget(const QString &target) {
    if (target.startsWith(QLatin1Char('/')))
        return QDir::cleanPath(target.mid(1));
    return QDir::cleanPath(QStringLiteral("xl/") + target);
}

// The path of the first sheet listed in the workbook, through its relations.
std::optional<QString> firstSheetPath(const Zip &zip) {
    const auto book = zip.read(QStringLiteral("xl/workbook.xml"));
    if (!book)
        return std::nullopt;
    QString relId;
    {
        Xml x(*book);
        while (x.next())
            if (x.start(u"sheet")) {
                // The relation id is written with a prefix, usually r:id, so only the local part
                // is compared; sheetId does not match. The loop then stops, as only the first
                // sheet counts.
                for (const auto &a : x.r.attributes())
                    if (Xml::local(a.qualifiedName()) == u"id")
                        relId = a.value().toString();
                break;
            }
        if (x.bad || relId.isEmpty())
            return std::nullopt;
    }
    const auto rels = zip.read(QStringLiteral("xl/_rels/workbook.xml.rels"));
    if (!rels)
        return std::nullopt;
    Xml x(*rels);
    while (x.next())
        if (x.start(u"Relationship") && x.attr(QLatin1StringView("Id")) == relId) {
            const QString path = resolveTarget(x.attr(QLatin1StringView("Target")));
            // cleanPath keeps a leading ".." when a target climbs above the archive root, and such
            // a path is refused.
            if (path.startsWith(QLatin1String("..")) || !zip.has(path))
                return std::nullopt;
            return path;
        }
    return std::nullopt;
}

std::optional<QList<QStringList>> readSheet(const QByteArray &xml, const QStringList &strings) {
    QList<QStringList> rows;
    // Counts rows and cells together, including the empty ones put in for gaps, so a few far-apart
    // references cannot make the result huge.
    qsizetype placed = 0;
    Xml x(xml);
    int rowNo = 0;
    while (x.next()) {
        if (x.start(u"row")) {
            const QString r = x.attr(QLatin1StringView("r"));
            // A row without a number follows the previous one.
            int n = rowNo + 1;
            if (!r.isEmpty()) {
                bool ok = false;
                n = r.toInt(&ok);
                // Row numbers must rise strictly; a repeated or backward number refuses the sheet.
                if (!ok || n <= rowNo || n > 1048576)
                    return std::nullopt;
            }
            // After row 1, a row numbered 4 adds three slots: the empty rows 2 and 3 and row 4
            // itself. Row n is therefore always at index n - 1.
            placed += n - rows.size();
            if (placed > XlsxReader::kMaxSlots)
                return std::nullopt;
            while (rows.size() < n)
                rows.append(QStringList());
            rowNo = n;
            continue;
        }
        if (!x.start(u"c"))
            continue;
        if (rowNo == 0)
            return std::nullopt; // a cell outside any row
        QStringList &row = rows[rowNo - 1];
        // A cell without a reference goes right after the last one placed.
        int col = int(row.size()), refRow = rowNo;
        const QString ref = x.attr(QLatin1StringView("r"));
        // A reference must name the current row and a column not yet filled, so duplicate and
        // out-of-order cells are refused.
        if (!ref.isEmpty() && (!parseRef(ref, col, refRow) || refRow != rowNo || col < row.size()))
            return std::nullopt;
        const QString kind = x.attr(QLatin1StringView("t"));
        QString v, inl;
        bool hasInline = false;
        // Other children, such as a formula, are passed over; a formula cell yields its stored <v>
        // result.
        while (x.next() && !x.end(u"c")) {
            if (x.start(u"v"))
                v = x.text();
            else if (x.start(u"is")) {
                inl = richText(x, u"is");
                hasInline = true;
            }
            if (x.failed())
                return std::nullopt;
        }
        if (x.failed())
            return std::nullopt;
        QString value;
        if (kind == u"s") {
            bool ok = false;
            const int i = v.toInt(&ok);
            // With no shared strings part the list is empty, so any cell of this type refuses the
            // sheet.
            if (!ok || i < 0 || i >= strings.size())
                return std::nullopt;
            value = strings[i];
        } else if (kind == u"inlineStr") {
            value = hasInline ? inl : v;
        } else if (kind == u"str" || kind == u"e") {
            value = v;
        } else if (kind == u"b") {
            value = v.trimmed() == u"1" ? QStringLiteral("true") : QStringLiteral("false");
            // A boolean cell without a value stays empty and does not count as false.
            if (v.isEmpty())
                value.clear();
        } else if (kind.isEmpty() || kind == u"n") {
            value = v.isEmpty() ? QString() : numberText(v);
        } else {
            // An unlisted type, such as "d" for ISO dates, refuses the whole sheet.
            return std::nullopt;
        }
        // If only column A is filled, a cell at D (col 3) adds three slots: blanks for B and C,
        // then the value. Rows end at their last cell, so their lengths may differ.
        placed += col + 1 - row.size();
        if (placed > XlsxReader::kMaxSlots)
            return std::nullopt;
        while (row.size() < col)
            row.append(QString());
        row.append(value);
    }
    if (x.failed())
        return std::nullopt;
    return rows;
}

} // namespace xlsx_reader_detail

std::optional<QList<QStringList>> XlsxReader::readFirstSheet(const QByteArray &bytes) {
    using namespace xlsx_reader_detail;
    if (bytes.size() > kMaxFileBytes)
        return std::nullopt;
    Zip zip(bytes);
    if (!zip.open())
        return std::nullopt;
    const auto path = firstSheetPath(zip);
    if (!path)
        return std::nullopt;
    QStringList strings;
    // This part is optional, since a sheet may hold only numbers and inline text. Asking has()
    // first separates a missing part, which is fine, from a damaged one, which is not.
    if (zip.has(QStringLiteral("xl/sharedStrings.xml"))) {
        const auto part = zip.read(QStringLiteral("xl/sharedStrings.xml"));
        if (!part)
            return std::nullopt;
        auto list = sharedStrings(*part);
        if (!list)
            return std::nullopt;
        strings = std::move(*list);
    }
    const auto sheet = zip.read(*path);
    if (!sheet)
        return std::nullopt;
    return readSheet(*sheet, strings);
}

std::optional<QList<QStringList>> XlsxReader::readFirstSheetFile(const QString &path) {
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly) || f.size() > kMaxFileBytes)
        return std::nullopt;
    // Reads at most one byte more than the limit, so a file that grew after the size check is
    // still refused by readFirstSheet.
    return readFirstSheet(f.read(kMaxFileBytes + 1));
}
