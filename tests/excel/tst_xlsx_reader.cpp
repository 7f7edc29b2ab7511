/*
 * Feeds workbooks to XlsxReader::readFirstSheet as bytes in memory and checks what comes back:
 * rows of cell texts, or no value for input it refuses. The bytes come from the client's own
 * writer, from handWorkbook with given row XML, or from zipOf with given parts. The accepted cases
 * pin each cell's text and its column; the refused ones are not workbooks, break a rule of the
 * format or exceed a limit. The last test damages good workbooks at random and counts how many
 * still read.
 */
#include "excel_fixture.h"
#include "model/excel/xlsx_reader.h"
#include "support/test_registry.h"

#include <QRandomGenerator>
#include <QTest>

using namespace exceltest;

class TestXlsxReader : public QObject {
    Q_OBJECT
private slots:
    // What the client's writer makes reads back as row texts.
    void writtenWorkbookReadsBack() {
        // The second row leaves a gap at index 2 and the fourth has values only at 0 and 6, so the
        // reader must put the later values back in their own columns.
        const ExcelModel::Rows rows{{QString("货号"), "名称"},
                                    {qlonglong(1001), "连衣裙", QVariant(), 0.1, 2.5, true},
                                    {QString()},
                                    {"0001", QVariant(), QVariant(), QVariant(), QVariant(), QVariant(), 153}};
        const auto read = XlsxReader::readFirstSheet(ExcelModel::workbookBytes(rows));
        QVERIFY(read);
        QCOMPARE(read->size(), 4);
        QCOMPARE(read->at(0), (QStringList{"货号", "名称"}));
        // a code stored as a number still reads as the code; gaps stay in place
        QCOMPARE(read->at(1), (QStringList{"1001", "连衣裙", "", "0.1", "2.5", "true"}));
        QCOMPARE(read->at(2), QStringList()); // an empty text writes no cell
        // value() gives a null QString past the end where at() would assert, so a row cut short
        // fails the comparison instead of stopping the run. Null and empty strings compare equal.
        QCOMPARE(read->at(3).value(0), QStringLiteral("0001"));
        QCOMPARE(read->at(3).value(6), QStringLiteral("153"));
        QCOMPARE(read->at(3).value(3), QString());
    }

    void cellKinds_data() {
        QTest::addColumn<QByteArray>("sheet");
        QTest::addColumn<QByteArray>("shared");
        QTest::addColumn<QStringList>("row");
        QTest::newRow("inline string, rich runs") << QByteArray(R"(<row r="1"><c r="A1" t="inlineStr"><is><r><t>红</t></r><r><rPr><b/></rPr><t xml:space="preserve">色 </t></r></is></c></row>)")
                                                 << QByteArray() << QStringList{"红色 "};
        // Index 0 picks the only entry. Its two runs join to 商品名称, the phonetic text is left out,
        // and the cell at B1 puts an empty text in front.
        QTest::newRow("shared rich text without phonetics")
            << QByteArray(R"(<row r="1"><c r="B1" t="s"><v>0</v></c></row>)")
            << QByteArray(R"(<si><r><t>商品</t></r><r><t>名称</t></r><rPh sb="0" eb="1"><t>しょうひん</t></rPh></si>)")
            << QStringList{"", "商品名称"};
        QTest::newRow("formula text and boolean") << QByteArray(R"(<row r="1"><c r="A1" t="str"><f>A2</f><v>XL</v></c><c r="C1" t="b"><v>0</v></c></row>)")
                                                  << QByteArray() << QStringList{"XL", "", "false"};
        // 0.10000000000000001 parses to the same double as 0.1, so the shortest text that gives it
        // back is 0.1. 1001.0 loses its fraction and -0 its sign.
        QTest::newRow("numbers in shortest form") << QByteArray(R"(<row r="1"><c r="A1"><v>1001.0</v></c><c r="B1" t="n"><v>0.10000000000000001</v></c><c r="C1"><v>1E+21</v></c><c r="D1"><v>-0</v></c></row>)")
                                                  << QByteArray() << QStringList{"1001", "0.1", "1e+21", "0"};
        // The first cell takes column A, C1 jumps over B, and the last goes to D, one past the
        // column before it. The row has no number either and counts as the first.
        QTest::newRow("cells without references follow on") << QByteArray(R"(<row><c t="inlineStr"><is><t>a</t></is></c><c r="C1"><v>3</v></c><c><v>4</v></c></row>)")
                                                             << QByteArray() << QStringList{"a", "", "3", "4"};
    }
    void cellKinds() {
        QFETCH(QByteArray, sheet);
        QFETCH(QByteArray, shared);
        QFETCH(QStringList, row);
        const auto read = XlsxReader::readFirstSheet(handWorkbook(sheet, shared));
        QVERIFY(read);
        QCOMPARE(read->value(0), row);
    }

    // Rows keep their sheet numbers: a missing row is an empty one.
    void rowGapsKeepNumbers() {
        // Rows land at their number less one: row 2 at index 1, row 5 at index 4. The size follows
        // the highest number, though only two rows are written.
        const auto read = XlsxReader::readFirstSheet(
            handWorkbook(R"(<row r="2"><c r="A2"><v>7</v></c></row><row r="5"><c r="B5"><v>8</v></c></row>)"));
        QVERIFY(read);
        QCOMPARE(read->size(), 5);
        QCOMPARE(read->at(0), QStringList());
        QCOMPARE(read->at(1), QStringList{"7"});
        QCOMPARE(read->at(4), (QStringList{"", "8"}));
    }

    void refused_data() {
        QTest::addColumn<QByteArray>("bytes");
        QTest::newRow("empty") << QByteArray();
        QTest::newRow("csv") << QByteArray("货号,名称\n0001,商品名称1\n");
        QTest::newRow("old binary workbook") << QByteArray("\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1", 8) + QByteArray(4096, '\0');
        QTest::newRow("doctype") << handWorkbook(QByteArray(), QByteArray()).replace("<?xml version=\"1.0\"?><worksheet", "<?xml version=\"1.0\"?><!DOCTYPE x [<!ENTITY a \"aaaa\">]><worksheet");
        QTest::newRow("shared index beyond the list") << handWorkbook(R"(<row r="1"><c r="A1" t="s"><v>3</v></c></row>)", "<si><t>x</t></si>");
        QTest::newRow("rows out of order") << handWorkbook(R"(<row r="3"/><row r="2"/>)");
        QTest::newRow("cell of another row") << handWorkbook(R"(<row r="1"><c r="A2"><v>1</v></c></row>)");
        // XFD is column 16384, the last one; XFE works out as 24 * 676 + 6 * 26 + 5 = 16385.
        QTest::newRow("column beyond XFD") << handWorkbook(R"(<row r="1"><c r="XFE1"><v>1</v></c></row>)");
        QTest::newRow("row beyond the sheet") << handWorkbook(R"(<row r="1048577"/>)");
        QTest::newRow("unknown cell kind") << handWorkbook(R"(<row r="1"><c r="A1" t="zz"><v>1</v></c></row>)");
        QTest::newRow("sheet target outside the package") << handWorkbook("", "", "../../etc/passwd");
        QByteArray deep = "<row r=\"1\"><c r=\"A1\" t=\"inlineStr\"><is>";
        for (int i = 0; i < 100; ++i)
            deep += "<r>";
        QTest::newRow("deep XML") << handWorkbook(deep + "</is></c></row>");
        QTest::newRow("too large") << QByteArray(XlsxReader::kMaxFileBytes + 1, 'P');
    }
    void refused() {
        QFETCH(QByteArray, bytes);
        QVERIFY(!XlsxReader::readFirstSheet(bytes));
    }

    // A part that inflates past the cap is refused before it is held whole,
    // whatever size its header declares.
    void zipBombRefused() {
        const QByteArray zeros(XlsxReader::kMaxPartBytes + 1024 * 1024, '0');
        QByteArray sheet = "<row r=\"1\"><c r=\"A1\" t=\"inlineStr\"><is><t>" + zeros + "</t></is></c></row>";
        const QByteArray book = handWorkbook("");
        // The workbook part names the sheet by rId1 and the relationships part maps rId1 to its
        // path. Both must be right, or the refusal could come from a sheet not found instead of
        // its size.
        QList<ZipPart> parts{
            {QStringLiteral("xl/workbook.xml"),
             R"(<workbook xmlns:r="r"><sheets><sheet r:id="rId1"/></sheets></workbook>)"},
            {QStringLiteral("xl/_rels/workbook.xml.rels"),
             R"(<Relationships><Relationship Id="rId1" Target="/xl/worksheets/sheet1.xml"/></Relationships>)"},
            {QStringLiteral("xl/worksheets/sheet1.xml"), "<worksheet><sheetData>" + sheet + "</sheetData></worksheet>"}};
        const QByteArray bomb = zipOf(parts);
        // The packed bytes stay under the file cap, so that cap cannot be what refuses them.
        QVERIFY(bomb.size() < XlsxReader::kMaxFileBytes);
        QVERIFY(!XlsxReader::readFirstSheet(bomb));
        // A workbook with no rows still reads, so no rows and no value are different results.
        QVERIFY(XlsxReader::readFirstSheet(book));
    }

    // Seeded damages of real workbooks: each ends in rows or in none, never a
    // crash or a hang (run under the sanitizers too).
    void damagedWorkbooks() {
        const QList<QByteArray> books{
            ExcelModel::workbookBytes({{QString("0001"), "商品名称1", "件", "", "", "1", "100"},
                                       {QString("0003"), "商品名称3", "件", "红色", "XL", 2, 153.5}}),
            handWorkbook(R"(<row r="1"><c r="A1" t="s"><v>0</v></c><c r="B1" t="inlineStr"><is><r><t>x</t></r></is></c></row>)",
                         "<si><t>货号</t></si>"),
        };
        // The fixed seed gives the same damages on each run, so a failure can be repeated.
        QRandomGenerator rng(20240611);
        int read = 0;
        for (int i = 0; i < 20000; ++i) {
            QByteArray b = books[i % books.size()];
            switch (rng.bounded(5)) {
            case 0: // cut
                b.truncate(rng.bounded(int(b.size())));
                break;
            case 1: // flipped bytes
                for (int k = 0, n = 1 + int(rng.bounded(8)); k < n; ++k)
                    b[rng.bounded(int(b.size()))] = char(rng.bounded(256));
                break;
            case 2: { // a lying size or offset in a header
                const qsizetype at = b.lastIndexOf(rng.bounded(2) ? QByteArray("PK\x01\x02", 4) : QByteArray("PK\x03\x04", 4));
                if (at >= 0) {
                    // In a central directory entry the compressed size sits at offset 20 and the
                    // local header's offset at 42, both four bytes, low byte first, as the loop
                    // writes them.
                    const int field = int(rng.bounded(2)) ? 20 : 42;
                    const quint32 v = rng.generate();
                    for (int k = 0; k < 4 && at + field + k < b.size(); ++k)
                        b[at + field + k] = char((v >> (8 * k)) & 0xFF);
                }
                break;
            }
            case 3: { // the end record pointing anywhere
                const qsizetype at = b.lastIndexOf(QByteArray("PK\x05\x06", 4));
                if (at >= 0 && at + 20 <= b.size()) {
                    // A full 32-bit value mostly points past the end; the bounded one lands inside
                    // the file, where the bytes found are unlikely to be a directory.
                    const quint32 v = rng.bounded(2) ? rng.generate() : quint32(rng.bounded(int(b.size())));
                    for (int k = 0; k < 4; ++k)
                        b[at + 16 + k] = char((v >> (8 * k)) & 0xFF);
                    b[at + 10] = char(rng.bounded(256));
                }
                break;
            }
            default: // a run of bytes repeated or dropped
                // The size check keeps the bound below positive. With `at` no more than size - 33,
                // the 32 bytes copied and the 1 to 31 removed lie inside the array.
                if (b.size() > 64) {
                    const int at = int(rng.bounded(int(b.size()) - 32));
                    if (rng.bounded(2))
                        b.insert(at, b.mid(at, 32));
                    else
                        b.remove(at, 1 + int(rng.bounded(31)));
                }
            }
            if (XlsxReader::readFirstSheet(b))
                ++read;
        }
        QVERIFY(read > 0); // some damages leave a workbook that still reads
        // If each damaged book still read, the damages would not be reaching anything the reader
        // checks.
        QVERIFY(read < 20000);
    }
};

KELVO_TEST_CLASS(TestXlsxReader);
#include "tst_xlsx_reader.moc"
