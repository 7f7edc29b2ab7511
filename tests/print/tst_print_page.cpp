/*
 * Checks how PrintModel turns a paper and a print size into characters per line, preview width and
 * image width, and how a template is read in and written back. setPrintPage takes an index into
 * PAGE_TYPES and also updates the current template, while initTemplate finds the paper from the
 * template's own type or width. Both work on the one shared PrintModel.
 */
#include "print_fixture.h"
#include "support/test_registry.h"

#include <QTest>

using namespace printtest;

class TestPrintPage : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // Tests here turn papers in the global table and switch ENV::isDesktopApp without putting them
    // back, so they rely on this reset before and after each data row.
    void init() { resetEngine(); }
    void cleanup() { resetEngine(); }

    // Characters per line come from the printable width and the print font,
    // truncated, never rounded (190 mm: 461.89 / 11 = 41.99 gives 82).
    void charactersPerLine_data() {
        QTest::addColumn<int>("page");
        QTest::addColumn<double>("fontSize");
        QTest::addColumn<int>("chars");
        QTest::addColumn<double>("preview");
        // Counts are even because whole double-width characters are counted and then doubled:
        // 41.99 is cut to 41 and gives 82, where doubling first would give 83.
        const int chars[] = {24, 36, 52, 72, 100, 104, 82, 46, 144};
        // The preview takes 6 per character plus 10: 24 characters give 154, and 144 give 874.
        const int preview[] = {154, 226, 322, 442, 610, 634, 502, 286, 874};
        // Both arrays follow the order of PAGE_TYPES, so a paper inserted there shifts the values
        // here.
        for (int i = 0; i < 9; ++i)
            QTest::addRow("%s", qPrintable(PAGE_TYPES[i].title)) << i << 11.0 << chars[i] << double(preview[i]);
        QTest::newRow("58 mm roll at size 12") << 0 << 12.0 << 22 << 142.0;
    }
    void charactersPerLine() {
        QFETCH(int, page);
        QFETCH(double, fontSize);
        PrintModel &m = PrintModel::instance();
        // Set before setPrintPage, which works out the count from the size in force at that
        // moment.
        m.printFontSize = fontSize;
        m.setPrintPage(page);
        QTEST(m.maxCharLength, "chars");
        QTEST(m.previewWidth, "preview");
        const PrintPageType &p = PAGE_TYPES[page];
        QCOMPARE(m.maxImageWidth, p.width - p.marginLeft - p.marginRight);
        // Turning the paper turns the page only.
        PAGE_TYPES[page].landscape = true;
        m.setPrintPage(page);
        QTEST(m.maxCharLength, "chars");
        QCOMPARE(m.maxImageWidth, p.width - p.marginLeft - p.marginRight);
        // p refers to the table entry itself and so sees the flag set above. getFormat() follows
        // the flag and swaps the sides; originalFormat() stays upright.
        QCOMPARE(p.getFormat().width, p.originalFormat().height);
        QCOMPARE(p.getFormat().height, p.originalFormat().width);
    }

    // The phone layout keeps the paper's own count.
    void phoneLayoutKeepsTheCount() {
        // Switched before the page is set, since the layout is chosen then. The 80 mm roll gives
        // 48 characters here against 36 on the desktop, and 48 times 6 plus 10 is 298.
        ENV::isDesktopApp = false;
        PrintModel &m = PrintModel::instance();
        m.setPrintPage(1);
        QCOMPARE(m.maxCharLength, 48);
        QCOMPARE(m.previewWidth, 298.0);
    }

    // Choosing a paper is enough to fill the template's paper fields; no template has to be loaded
    // first.
    void paperIsWrittenIntoTheTemplate() {
        PrintModel &m = PrintModel::instance();
        m.setPrintPage(6);
        const PrtTemplateData t = m.printTemplate.toRecord();
        QCOMPARE(t.pageType, 6);
        QCOMPARE(t.pageWidth, 190);
        QCOMPARE(t.pageDiv, 3);
        QCOMPARE(t.printType, 0);
    }

    // A "page_type" names the paper; without one (or with one that names no
    // paper kind) it is taken from the width and written back.
    void paperOfATemplate_data() {
        QTest::addColumn<std::optional<qint64>>("pageType");
        QTest::addColumn<qint64>("pageWidth");
        QTest::addColumn<qint64>("type");
        QTest::addColumn<qint64>("width");
        // The type also corrects the width: 80 becomes the 210 of paper 4.
        QTest::newRow("page type wins") << std::optional<qint64>(4) << qint64(80) << qint64(4) << qint64(210);
        QTest::newRow("80 mm") << std::optional<qint64>() << qint64(80) << qint64(1) << qint64(80);
        QTest::newRow("110 mm") << std::optional<qint64>() << qint64(110) << qint64(2) << qint64(110);
        // This width selects no paper of its own, so the first one is used and 241 is overwritten
        // with 58.
        QTest::newRow("241 mm") << std::optional<qint64>() << qint64(241) << qint64(0) << qint64(58);
        // The nine papers have the indexes 0 to 8, so 9 is the first one past the end.
        QTest::newRow("page type past the list") << std::optional<qint64>(9) << qint64(80) << qint64(1) << qint64(80);
        QTest::newRow("negative page type") << std::optional<qint64>(-1) << qint64(110) << qint64(2) << qint64(110);
    }
    void paperOfATemplate() {
        QFETCH(std::optional<qint64>, pageType);
        QFETCH(qint64, pageWidth);
        PrtTemplateData t;
        t.pageType = pageType;
        t.pageWidth = pageWidth;
        PrintModel &m = PrintModel::instance();
        m.initTemplate(t);
        // Dereferencing is allowed because initTemplate fills the type in even when the template
        // came without one.
        QTEST(*m.printTemplate.data.pageType, "type");
        QTEST(*m.printTemplate.data.pageWidth, "width");
    }

    // A row read with a "selectField" selects its own field of that place, and
    // the copy is written back when the template is sent.
    void rowsAndFieldsRoundTrip() {
        const auto t = PrtTemplateData::fromJson(nlohmann::ordered_json::parse(R"({
            "id": 7, "name": "销售单", "page_width": 80,
            "row": [{"row_type": "text", "row_order": 1, "first_row_height": 0,
                     "field": [{"type": "text", "value": "甲", "col_order": 0},
                               {"type": "text", "value": "乙", "col_order": 1}],
                     "selectField": {"type": "text", "value": "乙", "col_order": 1}}]})"));
        PrintModel &m = PrintModel::instance();
        m.initTemplate(t);
        const PrintTemplateRowPtr &r = m.printTemplate.rows.at(0);
        QVERIFY(r->selectField);
        // Compares the pointers, not the values: the selected field must be the very object in the
        // row, or the edit below would not reach the row.
        QCOMPARE(r->selectField.get(), r->fields.at(1).get());
        r->selectField->value = QStringLiteral("丙");
        const PrtTemplateData back = m.printTemplate.toRecord();
        QCOMPARE(back.row.at(0).field.at(1).value.get(), QStringLiteral("丙"));
        QCOMPARE(back.row.at(0).selectField->value.get(), QStringLiteral("丙"));
        // The record had no "page_type"; its width of 80 mm led to paper 1, which is written back.
        QCOMPARE(back.pageType, 1);
    }
};

KELVO_TEST_CLASS(TestPrintPage);
#include "tst_print_page.moc"
