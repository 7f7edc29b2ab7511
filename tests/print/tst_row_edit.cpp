/*
 * Checks how the template editors change a print row and how PrintModel lays rows out as text. A
 * PrintRow holds two parallel lists, the fields of its templateRow and the cells shown for them,
 * and each edit has to keep them in step. The operation tests build a line, apply named edits and
 * compare one compact string describing the whole state. The later tests go through PrintModel,
 * where widths are counted in character columns and a changed signal announces each update.
 */
#include "print_fixture.h"
#include "support/test_registry.h"
#include "support/toast_recorder.h"

#include <QSignalSpy>
#include <QTest>

using namespace printtest;

namespace {

// A line of the editors over a row of fields titled 甲, 乙, 丙 … with these flexes.
PrintRowPtr editLine(const QList<qint64> &flexes, std::optional<int> selected = {}) {
    QList<F> fields;
    // Five titles are available; a sixth flex would get an empty title.
    const QString names = QStringLiteral("甲乙丙丁戊");
    for (int i = 0; i < flexes.size(); ++i)
        fields << F{.type = "field", .flex = flexes[i], .style = "二级明细", .title = names.mid(i, 1)};
    auto line = std::make_shared<PrintRow>();
    line->templateRow = row(QStringLiteral("table"), fields);
    for (const auto &f : line->templateRow->fields)
        line->cells << PrintCell(*f->title, f);
    if (selected)
        line->templateRow->selectField = line->templateRow->fields[*selected];
    return line;
}

// The row as the editors show it: each field as title:flex:col_order (a * marks
// the selection), its style when not 二级明细, and whether cells follow fields.
QString state(const PrintRow &line) {
    QStringList parts;
    const auto &fields = line.templateRow->fields;
    for (const auto &f : fields) {
        // A field 甲 with flex 2 in first place reads "甲:2:0". A missing title gives "?" and a
        // missing number -1, while a title that is present but empty gives nothing, as in ":3:2".
        QString p = f->title.value_or("?") + ":" + QString::number(f->flexValue.value_or(-1)) + ":"
                  + QString::number(f->colOrder.value_or(-1));
        // Zero and missing are treated alike here and for the next three attributes, so a
        // switched-off option leaves no trace in the text.
        if (f->align.value_or(0))
            p += ":a" + QString::number(*f->align);
        if (f->wrap.value_or(0))
            p += ":w" + QString::number(*f->wrap);
        if (f->width.value_or(0))
            p += ":dw";
        if (f->height.value_or(0))
            p += ":dh";
        if (f->style != PrintStyle::sub)
            p += ":" + f->style.value_or("");
        if (f == line.templateRow->selectField)
            p += "*";
        parts << p;
    }
    // The sizes are compared first, which keeps the loop from indexing past the cells.
    bool same = line.cells.size() == fields.size();
    for (int i = 0; same && i < fields.size(); ++i)
        same = line.cells[i].field == fields[i];
    // The suffixes follow the fields directly, so a row left without fields still gives " changed"
    // with its leading space.
    return parts.join(u' ') + (same ? "" : " (cells out of step)") + (line.changed ? " changed" : "")
         + (line.rowHeight ? " tall" : "");
}

// Turns the operation names of the data rows into calls. An unknown name fails the test, but QFAIL
// returns from this helper alone and the caller goes on to its next operation.
void apply(PrintRow &line, const QString &op) {
    if (op == "add")
        line.addField(QStringLiteral("field"), {.style = PrintStyle::sub});
    else if (op == "wider")
        line.setSelectFiledWide(true);
    else if (op == "narrower")
        line.setSelectFiledWide(false);
    else if (op == "narrower by 10")
        line.setSelectFiledWide(false, 10);
    else if (op == "align right")
        line.setSelectFieldAlign(2);
    else if (op == "wrap cut")
        line.setSelectFieldWrap(WrapType::cut);
    else if (op == "left")
        line.moveSelectField(true);
    else if (op == "right")
        line.moveSelectField(false);
    else if (op == "double width")
        line.toggleSelectFieldDoubleWidth();
    else if (op == "double height")
        line.toggleSelectFieldDoubleHeight();
    else if (op == "pivot")
        line.toggleSelectFiledPivot();
    else if (op == "remove")
        line.removeField();
    else
        QFAIL(qPrintable("no operation " + op));
}

} // namespace

// Qt Test calls operations() once per row of operations_data(), with init() and cleanup() around
// each run.
class TestRowEdit : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void init() {
        resetEngine();
        billtest::setGarmentShop();
    }
    void cleanup() { resetEngine(); }

    void operations_data() {
        QTest::addColumn<QList<qint64>>("flexes");
        QTest::addColumn<int>("selected"); // -1: none
        QTest::addColumn<QStringList>("ops");
        QTest::addColumn<QString>("after");
        QTest::addColumn<bool>("toast");
        // The average of 2 and 4 is 3. The new field has an empty title, goes in behind the
        // selected 乙 and becomes the selection itself.
        QTest::newRow("new field takes the average flex")
            << QList<qint64>{2, 4} << 1 << QStringList{"add"} << "甲:2:0 乙:4:1 :3:2* changed" << false;
        // With no fields there is no average to take, and the flex is 1.
        QTest::newRow("new field of an empty row") << QList<qint64>{} << -1 << QStringList{"add"} << ":1:0* changed" << false;
        // The new field takes place 2, so 丙 is renumbered from 2 to 3.
        QTest::newRow("new field after the selected one")
            << QList<qint64>{1, 1, 1} << 1 << QStringList{"add"} << "甲:1:0 乙:1:1 :1:2* 丙:1:3 changed" << false;
        QTest::newRow("new field without a selection goes last")
            << QList<qint64>{1, 1} << -1 << QStringList{"add"} << "甲:1:0 乙:1:1 :1:2* changed" << false;
        // These edits need a selected field. Without one, a row of two fields stays as it was, not
        // even marked changed, and a toast asks for a selection. Adding and removing are not in
        // the list, as they work without a selection.
        for (const char *op : {"wider", "narrower", "align right", "wrap cut", "left", "right", "double width",
                               "double height", "pivot"})
            QTest::addRow("%s without a selection", op) << QList<qint64>{1, 1} << -1 << QStringList{op} << "甲:1:0 乙:1:1"
                                                        << true;
        // With a single field there is no doubt which one is meant: it is selected without a toast
        // and widened from 2 to 3.
        QTest::newRow("the only field is taken")
            << QList<qint64>{2} << -1 << QStringList{"wider"} << "甲:3:0* changed" << false;
        // The flex stays at 1, yet the line is still marked changed.
        QTest::newRow("narrowing stops at 1") << QList<qint64>{1} << 0 << QStringList{"narrower"} << "甲:1:0* changed" << false;
        QTest::newRow("narrowing 15 by 10") << QList<qint64>{15} << 0 << QStringList{"narrower by 10"} << "甲:5:0* changed" << false;
        // 5 - 10 would be -5, so the result is held at the minimum of 1; 15 - 10 gives 5
        // unhindered.
        QTest::newRow("narrowing 5 by 10") << QList<qint64>{5} << 0 << QStringList{"narrower by 10"} << "甲:1:0* changed" << false;
        QTest::newRow("align and wrap") << QList<qint64>{1, 1} << 0 << QStringList{"align right", "wrap cut"}
                                        << "甲:1:0:a2:w1* 乙:1:1 changed" << false;
        // The flex travels with its field, while the order numbers are given out anew by position.
        // The moved field remains selected.
        QTest::newRow("move towards the end swaps places")
            << QList<qint64>{1, 2, 3} << 0 << QStringList{"right"} << "乙:2:0 甲:1:1* 丙:3:2 changed" << false;
        // There is no place further left, so nothing moves, the line is not marked changed, and no
        // toast appears.
        QTest::newRow("move at the start stays") << QList<qint64>{1, 2} << 0 << QStringList{"left"} << "甲:1:0* 乙:2:1" << false;
        // Doubling does not set the changed mark, unlike the flex, align and move edits.
        QTest::newRow("double width and back")
            << QList<qint64>{1, 1} << 1 << QStringList{"double width"} << "甲:1:0 乙:1:1:dw*" << false;
        // A double-height field also sets the height of the whole line; switching it back, as in
        // the next row, clears both.
        QTest::newRow("double height makes the line tall")
            << QList<qint64>{1, 1} << 1 << QStringList{"double height"} << "甲:1:0 乙:1:1:dh* tall" << false;
        QTest::newRow("double height twice")
            << QList<qint64>{1, 1} << 1 << QStringList{"double height", "double height"} << "甲:1:0 乙:1:1*" << false;
        // The pivot style belongs to the field and moves with it: right and then left bring 甲 back
        // to place 0, still styled 横排展示.
        QTest::newRow("a second pivot turns the first back")
            << QList<qint64>{1, 1} << 0 << QStringList{"pivot", "right", "left"}
            << "甲:1:0:横排展示* 乙:1:1 changed" << false;
        // Removing the pivoted 甲 selects 丙, the last field, and the second pivot then applies to
        // that one.
        QTest::newRow("pivot moves to the selected field")
            << QList<qint64>{1, 1, 1} << 0 << QStringList{"pivot", "remove", "pivot"}
            << "乙:1:1 丙:1:2:横排展示* changed" << false;
        // Removing does not renumber: 乙 and 丙 keep the orders 1 and 2, leaving a gap at 0.
        QTest::newRow("removing the selected field selects the last")
            << QList<qint64>{1, 1, 1} << 0 << QStringList{"remove"} << "乙:1:1 丙:1:2* changed" << false;
        // The only field counts as selected here too, so it can be removed without a toast.
        QTest::newRow("removing the only field") << QList<qint64>{1} << -1 << QStringList{"remove"} << " changed" << false;
    }
    void operations() {
        QFETCH(QList<qint64>, flexes);
        QFETCH(int, selected);
        QFETCH(QStringList, ops);
        // Has to exist before the operations run, or their toasts would go unrecorded.
        ToastRecorder toasts;
        // A data column cannot leave its value out, so -1 stands for no selection and is turned
        // into an empty optional.
        PrintRowPtr line = editLine(flexes, selected >= 0 ? std::optional<int>(selected) : std::nullopt);
        for (const QString &op : ops)
            apply(*line, op);
        QTEST(state(*line), "after");
        QFETCH(bool, toast);
        if (toast) {
            QCOMPARE(toasts.texts(), QStringList{"请在上面先点选择列"});
            QCOMPARE(toasts.shown[0].position, ToastPosition::top());
        } else {
            QVERIFY(toasts.shown.isEmpty());
        }
    }

    // A field added from the catalogue takes its binding; the row sent carries
    // the selection's copy.
    void fieldFromTheCatalogue() {
        PrintRowPtr line = editLine({1});
        PrtFieldDataFieldList entry;
        entry.id = 31;
        entry.entity = QStringLiteral("goods");
        entry.key = QStringLiteral("qty");
        entry.pivotKey = QString();
        entry.subEntity = QStringLiteral("item_list");
        entry.style = PrintStyle::sub;
        entry.title = QStringLiteral("数量");
        // Nothing is selected, so the field goes last, to index 1. The catalogue entry supplies
        // the id, key and title, while the call supplies the leading text and the value.
        line->addField(QStringLiteral("field"), {.exValue = QStringLiteral("共"), .field = entry, .value = QStringLiteral("0")});
        const PrtTemplateDataRow sent = line->templateRow->toRecord();
        QCOMPARE(sent.field.size(), 2);
        const PrtTemplateDataRowField &f = sent.field[1];
        QCOMPARE(f.fieldId, 31);
        QCOMPARE(f.key, QStringLiteral("qty"));
        QCOMPARE(f.subEntity, QStringLiteral("item_list"));
        QCOMPARE(f.title, QStringLiteral("数量"));
        QCOMPARE(f.exValue, QStringLiteral("共"));
        QCOMPARE(f.value.get(), QStringLiteral("0"));
        QCOMPARE(f.style, PrintStyle::sub);
        QCOMPARE(f.weight, 0);
        // The added field became the selection, and the record carries it with its place in the
        // row.
        QVERIFY(sent.selectField && sent.selectField->colOrder == 1);
        // The cell shows the value passed to addField(), so the editor has text for it at once.
        QCOMPARE(line->cells[1].value, QStringLiteral("0"));
    }

    // The first-row height switches between 0 and 1; the border is set through the line and read
    // back from its template row.
    void rowOptions() {
        PrintRowPtr line = editLine({1});
        line->toggleFirstRowHeight();
        QCOMPARE(line->templateRow->firstRowHeight(), 1);
        line->toggleFirstRowHeight();
        QCOMPARE(line->templateRow->firstRowHeight(), 0);
        line->setTableBorder(TableBorderStyle::FULL);
        QCOMPARE(line->templateRow->border(), TableBorderStyle::FULL);
    }

    // The editors' lines: titles laid out, kept in "row_order", edited in place.
    void templateLines() {
        PrintModel &m = PrintModel::instance();
        // Lines are 20 columns wide, and a Chinese character or a bar takes two. "单号：" is 6, the
        // six dashes 6 and the padding 8. In the table line three bars take 6, which leaves 14 for
        // the cells, split 8 and 6.
        m.maxCharLength = 20;
        // The orders 1 and 3 leave 2 free for the line inserted later.
        const auto t = PrtTemplateData::fromJson(Json::parse(R"({"page_type": 0, "row": [
            {"row_type": "text", "row_order": 1, "field": [{"type": "field", "style": "普通文本", "title": "单号", "ex_value": "单号：", "entity": "bill", "key": "code"}]},
            {"row_type": "table", "row_order": 3, "row_table_border": 2, "field": [{"type": "field", "style": "一级明细", "title": "货品"}, {"type": "field", "style": "二级明细", "title": "数量"}]}]})"));
        m.printTemplate = PrintTemplate::fromRecord(t);
        m.buildTemplateRowList();
        QVERIFY(m.templateMode);
        QCOMPARE(linesOf(m.templateRowList), (QStringList{"单号：------" + QString(8, u' '), "┃货品    ┃数量  ┃"}));

        // Attached after the first build, so it counts the insertion and the edits alone.
        QSignalSpy notices(&m, &PrintModel::changed);
        auto inserted = std::make_shared<PrintRow>();
        inserted->templateRow = row(QStringLiteral("text"), {F{.value = "中间"}});
        // The order number decides the position: 2 falls between 1 and 3, so the line lands at
        // index 1.
        inserted->templateRow->data.rowOrder = 2;
        QList<PrintCell> cells{PrintCell(QStringLiteral("中间"), inserted->templateRow->fields[0])};
        m.insertTemplateRow(cells, inserted);
        QCOMPARE(m.templateRowList.size(), 3);
        QCOMPARE(m.templateRowList[1], inserted);
        QCOMPARE(lineText(*inserted), "中间" + QString(16, u' '));

        // Edited twice, a table line keeps one set of bars.
        PrintRowPtr table = m.templateRowList[2];
        table->templateRow->selectField = table->templateRow->fields[0];
        // Widening 货品 moves two columns over from 数量: the cells become 10 and 4, and with the bars
        // the line is still 20 wide.
        table->setSelectFiledWide(true);
        m.editTemplateRow(table);
        m.editTemplateRow(table);
        QCOMPARE(lineText(*table), QString("┃货品      ┃数量┃"));

        // A line left without cells is taken out of the list when it is edited.
        inserted->cells.clear();
        m.editTemplateRow(inserted);
        QCOMPARE(m.templateRowList.size(), 2);
        QVERIFY(!m.templateRowList.contains(inserted));
        // One notice for the insertion, two for the table edits and one for the removal.
        QCOMPARE(notices.size(), 4);
    }

    // The table editor's preview lays the example goods out.
    void exampleTable() {
        PrintModel &m = PrintModel::instance();
        // Two fields of equal flex share 24 columns, 12 each. The wrap value 1 cuts the first name
        // after "货品名称（打", which fills its 12 columns exactly, so the quantity 5 follows directly.
        // "B货品" takes 5 columns and is padded with 7.
        m.maxCharLength = 24;
        auto line = std::make_shared<PrintRow>();
        line->templateRow = row(QStringLiteral("table"),
                                {F{.type = "field", .wrap = 1, .style = "一级明细", .entity = "example", .key = "name", .title = "货品"},
                                 F{.type = "field", .style = "一级明细", .entity = "example", .key = "qty", .title = "数量"}});
        // Shows the title line, which is therefore the first of the three expected lines.
        line->templateRow->data.rowTableHideTitle = false;
        QSignalSpy notices(&m, &PrintModel::changed);
        m.buildExampleTable(line);
        QCOMPARE(linesOf(m.tableRowList), (QStringList{"货品" + QString(8, u' ') + "数量" + QString(8, u' '),
                                                       "货品名称（打5" + QString(11, u' '),
                                                       "B货品" + QString(7, u' ') + "3" + QString(11, u' ')}));
        QCOMPARE(notices.size(), 1);
        // Passing false rebuilds the preview without a notice, so the count stays at one.
        m.buildExampleTable(line, false);
        QCOMPARE(notices.size(), 1);
    }
};

KELVO_TEST_CLASS(TestRowEdit);
#include "tst_row_edit.moc"
