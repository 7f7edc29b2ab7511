/*
 * Drives the text, table and picture row editors of a print template through simulated presses and
 * checks what they leave in the row, the model and, for pictures, the upload. A test opens a
 * template in an EditorHost, gets an editor page from insert or edit, presses its buttons and then
 * reads the page's row or PrintModel. The model is a single shared instance, so the state is reset
 * after each test. Dialogs and closing windows are awaited with a condition, since they need not
 * be there when a press returns. Many buttons are found by tooltip, catalogue id or index, so a
 * changed tooltip or button order breaks lookups here.
 */
#include "print/print_widgets.h"
#include "support/test_registry.h"
#include "template_editor_fixture.h"
#include "widgets/button/ex_button.h"
#include "widgets/button/switch_button.h"
#include "widgets/editor/click_item.h"

#include "sandbox_cos.h"
#include "util/env.h"

#include <QDir>
#include <QFile>
#include <QPainter>
#include <QTest>

using namespace tpltest;

namespace {

// Keeps the row's field order and gives an empty string for a field without a title, so the list
// is as long as the field list and a comparison also checks count and order.
QStringList fieldTitles(const PrintRow &row) {
    QStringList out;
    for (const PrintFieldPtr &f : row.templateRow->fields)
        out << f->title.value_or(QString());
    return out;
}

// A press in the middle of cell `i` of a text row's strip.
void pressCell(FieldStrip *strip, int i) { drive::click(strip, Qt::LeftButton, {}, strip->cellRects().at(i).center()); }

QStringList tooltips(const QList<ExIconButton *> &buttons) {
    QStringList out;
    for (ExIconButton *b : buttons)
        out << b->args().tooltip;
    return out;
}

} // namespace

// "打印文本编辑": catalogue fields, special items, the tool bar, editing and saving.
class TestTextRowEditor : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // Qt Test calls this after every test function and after every data row, also when one failed,
    // so a failing test still gives up its engine state before the next.
    void cleanup() { printtest::resetEngine(); }

    // 客户 on an empty row: "客户：------", selected, badge 1; a second field
    // badge 2; 客户 tapped again goes and the badge after it drops.
    void catalogueFields() {
        EditorHost e;
        e.open(blank());
        // The first argument is the position in the template, the second the kind of row: 0 opens
        // the text editor, 1 the table editor and 2 the picture editor.
        auto *f = e.insert<PrintEditFieldPage>(0, 0);
        QVERIFY(f);
        QVERIFY(f->emptyBox()->isVisible());
        QVERIFY(!f->strip()->isVisible());
        drive::press(f->catalogueButton(31));
        QVERIFY(f->strip()->isVisible());
        // value(0) gives a null pointer on an empty list where first() would assert, so a press
        // that added nothing fails at the next check and does not crash.
        const PrintFieldPtr customer = f->row()->templateRow->fields.value(0);
        QVERIFY(customer);
        QCOMPARE(customer->exValue.value_or(""), QStringLiteral("客户："));
        QCOMPARE(customer->type.value_or(""), QStringLiteral("field"));
        QCOMPARE(FieldStrip::cellText(*customer, 36), QStringLiteral("客户：------"));
        // Compares pointers: the selection has to be the very field held in the row's list, not an
        // equal copy.
        QCOMPARE(f->row()->templateRow->selectField, customer);
        QCOMPARE(f->badgeOf(31), QStringLiteral("1"));
        drive::press(f->catalogueButton(32));
        QCOMPARE(f->badgeOf(32), QStringLiteral("2"));
        drive::press(f->catalogueButton(31));
        // Fields 31 and 32 had badges 1 and 2. With 31 gone only 32 is left, its badge falls to 1,
        // and the badge of 31 is empty, not "0".
        QCOMPARE(fieldTitles(*f->row()), QStringList{"地址"});
        QCOMPARE(f->badgeOf(31), QString());
        QCOMPARE(f->badgeOf(32), QStringLiteral("1"));
    }

    // The tool bar through the selection rule: several fields and none
    // selected tell "请在上面先点选择列" at the top; one field is taken.
    void toolbar_data() {
        QTest::addColumn<int>("fields");
        QTest::addColumn<bool>("select");
        QTest::addColumn<QString>("tool");
        QTest::addColumn<QString>("expected"); // the first field after it, or the toast
        // The prefix "toast:" marks the rows that expect a refusal. Other rows hold the first
        // field's state: a is align, f the width share, w and h the width and height flags, then
        // "tall" and "cut" when set.
        const QString toast = QStringLiteral("toast:请在上面先点选择列");
        QTest::newRow("centre, two, none selected") << 2 << false << "选择字符居中显示" << toast;
        QTest::newRow("centre, one field") << 1 << false << "选择字符居中显示" << "a1 f1 w0 h0";
        QTest::newRow("right, selected") << 2 << true << "选择字符居右显示" << "a2 f1 w0 h0";
        // The share has a lower bound of 1, so narrowing a field at 1 leaves f1, while the next
        // row widens 1 to f2.
        QTest::newRow("narrower at 1") << 1 << false << "存在多个字段的情况下，将选择字段宽度比减少" << "a0 f1 w0 h0";
        QTest::newRow("wider") << 1 << false << "存在多个字段的情况下，将选择字段宽度比增加" << "a0 f2 w0 h0";
        QTest::newRow("double width") << 1 << false << "对上面选择的字符拉宽一倍" << "a0 f1 w1 h0";
        QTest::newRow("double height") << 1 << false << "对上面选择的字符拉高一倍" << "a0 f1 w0 h1 tall";
        QTest::newRow("cut") << 1 << false << "字段内容文本过长，截断处理" << "a0 f1 w0 h0 cut";
        QTest::newRow("move, two, none selected") << 2 << false << "存在多个字段的情况下，将上面选择字段前移一个位置" << toast;
    }
    void toolbar() {
        QFETCH(int, fields);
        QFETCH(bool, select);
        QFETCH(QString, tool);
        QFETCH(QString, expected);
        EditorHost e;
        e.open(blank());
        auto *f = e.insert<PrintEditFieldPage>(0, 0);
        QVERIFY(f);
        // Presses the catalogue ids 11 and, for two fields, 12, so the first field of the row is
        // always the one from 11.
        for (int i = 0; i < fields; ++i)
            drive::press(f->catalogueButton(11 + i));
        PrintTemplateRow &row = *f->row()->templateRow;
        // Adding a field also selects it, so the selection is set by hand here. Without this the
        // "none selected" cases would start with the last added field selected.
        row.selectField = select ? row.fields.first() : nullptr;
        // Drops toasts from the setup, so the checks below see only those the tool press causes.
        e.h.toasts.shown.clear();
        QVERIFY(f->toolButton(tool));
        drive::press(f->toolButton(tool));
        // A refused tool must show exactly one toast, at the top, and must not select a field on
        // its own. mid(6) cuts off the six characters of "toast:".
        if (expected.startsWith("toast:")) {
            QCOMPARE(e.h.toasts.texts(), QStringList{expected.mid(6)});
            QCOMPARE(e.h.toasts.shown.first().position, ToastPosition::top());
            QVERIFY(!row.selectField);
            return;
        }
        QVERIFY(e.h.toasts.texts().isEmpty());
        const PrtTemplateDataRowField &first = *row.fields.first();
        // A missing value is written as -1, so it cannot pass for a stored 0. Double width on one
        // field, for example, gives "a0 f1 w1 h0".
        QString got = QStringLiteral("a%1 f%2 w%3 h%4")
                          .arg(first.align.value_or(-1))
                          .arg(first.flexValue.value_or(-1))
                          .arg(first.width.value_or(-1))
                          .arg(first.height.value_or(-1));
        // Double height is kept in two places, the field's height and the row's rowHeight; the
        // suffix makes the test notice when only one of them changes.
        if (f->row()->rowHeight == 1)
            got += " tall";
        if (first.wrap.value_or(0) == 1)
            got += " cut";
        QCOMPARE(got, expected);
        // In the one-field cases the selection was null before the press, so this shows that the
        // tool itself selected the only field.
        QCOMPARE(row.selectField, row.fields.first());
    }

    // Tapping the selected cell edits its label; a cancelled edit changes
    // nothing, even where the label was empty.
    void labelEdit() {
        EditorHost e;
        PrtTemplateData t = blank();
        PrtTemplateDataRow r;
        r.rowType = QStringLiteral("text");
        r.firstRowHeight = 0;
        PrtTemplateDataRowField fld;
        fld.type = QStringLiteral("field");
        fld.title = QStringLiteral("单号");
        // The label is set but empty, which differs from an absent one. The "?" fallback in the
        // checks below tells the two apart.
        fld.exValue = QString();
        fld.flexValue = 1;
        fld.colOrder = 0;
        r.field = {fld};
        t.row = {r};
        e.open(t);
        auto *f = e.edit<PrintEditFieldPage>(0);
        QVERIFY(f);
        const PrintFieldPtr field = f->row()->templateRow->fields.first();
        // The first press only selects and the second opens the dialog. After the cancelled edit
        // the cell is still selected, so a single press opens the dialog again.
        pressCell(f->strip(), 0); // selects
        pressCell(f->strip(), 0); // edits
        QVERIFY(waitUntil([] { return confirmDialog() != nullptr; }));
        // With an empty label the dialog is filled with the field's title. That is why the cancel
        // is checked: the proposed "单号" must not end up in exValue.
        QCOMPARE(editorText(), QStringLiteral("单号"));
        QVERIFY(answer(false));
        QCOMPARE(field->exValue.value_or("?"), QString());
        pressCell(f->strip(), 0);
        QVERIFY(typeAndAnswer(QStringLiteral("No.")));
        QCOMPARE(field->exValue.value_or("?"), QStringLiteral("No."));
    }

    // Special items: a blank, the rules (filling the cell on one line), a typed text (none when empty).
    void specials() {
        EditorHost e;
        e.open(blank());
        auto *f = e.insert<PrintEditFieldPage>(0, 0);
        QVERIFY(f);
        // The special buttons are addressed by index: 2 adds the rule checked here, 3 asks for a
        // text, and 0 adds the blank with the plain style.
        drive::press(f->specialButtons().at(2));
        const PrintFieldPtr rule = f->row()->templateRow->fields.first();
        QCOMPARE(rule->style.value_or(""), PrintStyle::repeat);
        // For the argument 36 the rule has to be 72 characters long, two per unit, so that it
        // fills the line.
        QCOMPARE(FieldStrip::cellText(*rule, 36), QString(72, QChar(u'━')));
        drive::press(f->specialButtons().at(3));
        QVERIFY(typeAndAnswer(QString()));
        // An empty text adds no field, so the row still holds only the rule; the typed text then
        // brings the count to 2.
        QCOMPARE(f->row()->templateRow->fields.size(), 1);
        drive::press(f->specialButtons().at(3));
        QVERIFY(typeAndAnswer(QStringLiteral("谢谢惠顾")));
        QCOMPARE(f->row()->templateRow->fields.size(), 2);
        QCOMPARE(fieldValue(*f->row()->templateRow->fields.last()), QStringLiteral("谢谢惠顾"));
        drive::press(f->specialButtons().at(0));
        QCOMPARE(f->row()->templateRow->fields.last()->style.value_or(""), PrintStyle::plain);
    }

    // Delete on an empty new row asks to delete the row; confirmed, the window
    // closes and nothing is inserted.
    void deleteEmptyRow() {
        EditorHost e;
        e.open(firstRows(101, 2));
        auto *f = e.insert<PrintEditFieldPage>(0, 0);
        QVERIFY(f);
        drive::press(f->toolButton(QStringLiteral("删除上面选择的字段，最后删除整行")));
        QVERIFY(waitUntil([] { return drive::dialogShows(QStringLiteral("确认删除本行模板吗？")); }));
        QVERIFY(answer(true));
        // The editor is looked up again at each check and is gone once the window has closed.
        QVERIFY(waitUntil([&] { return !e.editor<PrintEditFieldPage>(); }));
        // The new row was never added to the model, so the two rows opened at the start are still
        // the whole list.
        QCOMPARE(PrintModel::instance().templateRowList.size(), 2);
    }

    // A new row saved without fields is an empty text row; an existing row
    // emptied and saved leaves the template.
    void saveEmpty() {
        EditorHost e;
        e.open(firstRows(101, 2));
        // Position 2 is just past the two opened rows, so the new row becomes the last one.
        auto *f = e.insert<PrintEditFieldPage>(2, 0);
        QVERIFY(f);
        drive::press(f->confirmButton());
        QVERIFY(waitUntil([&] { return !e.editor<PrintEditFieldPage>(); }));
        QCOMPARE(PrintModel::instance().templateRowList.size(), 3);
        QVERIFY(PrintModel::instance().templateRowList.last()->templateRow->fields.isEmpty());

        // Finds the first text row from the front; the loop relies on the list holding one.
        int at = 0;
        while (PrintModel::instance().templateRowList.at(at)->templateRow->rowType() != QStringLiteral("text"))
            ++at;
        // Keeps hold of the row so that it can be searched for after the save has taken it out of
        // the list.
        const PrintRowPtr first = PrintModel::instance().templateRowList.at(at);
        f = e.edit<PrintEditFieldPage>(at);
        QVERIFY(f);
        // The delete tool works on the selected field, so the first one is selected again before
        // each press. The loop ends as soon as the row has no cells, since one more press would
        // ask to delete the whole row.
        while (!f->row()->cells.isEmpty()) {
            f->row()->templateRow->selectField = f->row()->templateRow->fields.first();
            drive::press(f->toolButton(QStringLiteral("删除上面选择的字段，最后删除整行")));
        }
        drive::press(f->confirmButton());
        QVERIFY(waitUntil([&] { return !e.editor<PrintEditFieldPage>(); }));
        QVERIFY(!PrintModel::instance().templateRowList.contains(first));
        // Two rows opened, one inserted and one removed leave two buttons on the page.
        QCOMPARE(e.page->rowButtons().size(), 2);
    }
};

// "打印表格编辑": styles, the tool bar's conditions, the example goods, columns.
class TestTableRowEditor : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void cleanup() { printtest::resetEngine(); }

    // The box of the row's style is ticked; tapping the ticked one keeps it.
    void styles_data() {
        QTest::addColumn<int>("style");
        QTest::newRow("汇总风格") << 0;
        QTest::newRow("明细风格") << 1;
        QTest::newRow("层叠风格") << 2;
    }
    void styles() {
        EditorHost e;
        QFETCH(int, style);
        // Works on a copy, so changing the style below does not touch the stored template.
        PrtTemplateData t = *stored(101);
        int tableAt = -1;
        // The loop runs on after a match; the test on tableAt keeps the first table row and not
        // the last.
        for (int i = 0; i < t.row.size(); ++i)
            if (t.row[i].rowType == QStringLiteral("table") && tableAt < 0)
                tableAt = i;
        QVERIFY(tableAt >= 0);
        t.row[tableAt].rowTableStyle = style;
        e.open(t);
        auto *p = e.edit<PrintEditTablePage>(tableAt);
        QVERIFY(p);
        QCOMPARE(p->styleBoxes().size(), 3);
        // The boxes exclude one another: only the one whose index equals the style may be ticked.
        // For style 1 the values are false, true, false.
        for (int i = 0; i < 3; ++i)
            QCOMPARE(p->styleBoxes()[i]->value(), i == style);
        // The preview lines are taken before the press, so the last check can show that tapping
        // the ticked box leaves the preview as it was.
        const QStringList before = printdump::linesOf(PrintModel::instance().tableRowList);
        drive::press(p->styleBoxes()[style]->button());
        // Reads the boxes anew at each check and holds no pointer to one, so it works whether or
        // not the press rebuilds them. The size test protects the index while the list is
        // incomplete.
        QVERIFY(waitUntil([&] { return p->styleBoxes().size() == 3 && p->styleBoxes()[style]->value(); }));
        QCOMPARE(p->row()->templateRow->tableStyle(), TableStyle(style));
        QCOMPARE(printdump::linesOf(PrintModel::instance().tableRowList), before);
    }

    // The example goods per style, read as text lines.
    void exampleGoods() {
        EditorHost e;
        e.open(blank());
        auto *p = e.insert<PrintEditTablePage>(0, 1);
        QVERIFY(p);
        for (qint64 id : {61, 63, 66, 67})
            drive::press(p->catalogueButton(id));
        // This list is the shared preview of the table being edited, so it has to be read before
        // the style changes; afterwards it holds the other style's lines.
        const QStringList total = printdump::linesOf(PrintModel::instance().tableRowList);
        QVERIFY(total.size() >= 3);
        QVERIFY2(total.first().contains(QStringLiteral("商品名称")), qPrintable(total.join('\n')));
        drive::press(p->styleBoxes()[1]->button());
        QVERIFY(waitUntil([&] { return p->row()->templateRow->tableStyle() == TableStyle::DETAIL; }));
        const QStringList detail = printdump::linesOf(PrintModel::instance().tableRowList);
        // The same columns must take more lines in the detail style. The message prints the lines,
        // which a bare size comparison would not show on failure.
        QVERIFY2(detail.size() > total.size(), qPrintable(detail.join('\n')));
        // The preview shows each line.
        QCOMPARE(p->previewColumn()->findChildren<PrintRowWidget *>().size(), detail.size());
    }

    // Buttons shown by their conditions.
    void toolConditions() {
        EditorHost e;
        e.open(blank());
        auto *p = e.insert<PrintEditTablePage>(0, 1);
        QVERIFY(p);
        // A button whose condition does not hold is missing, not disabled: toolButton then gives
        // null, and the checks below test just that.
        const QString bottom = QStringLiteral("列内容放置到货品底部整行显示（例如备注，赠送等）");
        const QString pivot = QStringLiteral("列转行，例如颜色尺码横排显示");
        const QString header = QStringLiteral("显示/隐藏列头");
        const QString tall = QStringLiteral("层叠风格货品首行倍高");
        const QString above = QStringLiteral("列内容放置货品上部整行显示（例如货品名称很长时）");
        drive::press(p->catalogueButton(61));
        drive::press(p->catalogueButton(67));
        QVERIFY(p->toolButton(bottom) && p->toolButton(header));
        QVERIFY(!p->toolButton(pivot) && !p->toolButton(tall));
        QVERIFY(!p->toolButton(above)); // the selected 尺码 has a sub-list
        // Full grid lines take away the bottom-line tool, and removing the borders brings it back,
        // so the condition follows the current border and not the first choice.
        drive::press(p->toolButton(QStringLiteral("网格全边框")));
        QVERIFY(!p->toolButton(bottom));
        drive::press(p->toolButton(QStringLiteral("网格无边框")));
        QVERIFY(p->toolButton(bottom));
        // In the detail style the pivot tool appears and the header tool goes, the reverse of what
        // was checked before.
        drive::press(p->styleBoxes()[1]->button());
        QVERIFY(waitUntil([&] { return p->toolButton(pivot) != nullptr; }));
        QVERIFY(!p->toolButton(header));
        drive::press(p->toolButton(pivot));
        drive::press(p->catalogueButton(66));
        // The selection is written straight into the row, past the page, so the example table is
        // rebuilt by hand before the tool bar is read again.
        p->row()->templateRow->selectField = p->row()->templateRow->fields.last();
        PrintModel::instance().buildExampleTable(p->row());
        QVERIFY(p->toolButton(pivot));
        drive::press(p->toolButton(pivot));
        // The tool was pressed once before column 66 was added and once with it selected. Exactly
        // one column may carry the pivot style afterwards, so the second press must not leave two.
        int across = 0;
        for (const PrintFieldPtr &f : p->row()->templateRow->fields)
            across += f->style == PrintStyle::pivot;
        QCOMPARE(across, 1);
        drive::press(p->styleBoxes()[2]->button());
        QVERIFY(waitUntil([&] { return p->toolButton(tall) != nullptr; }));
        QVERIFY(!p->toolButton(bottom) && !p->toolButton(pivot));
    }

    // A stored row without "row_table_hide_title" prints no header: the button first shows it.
    void headerButton() {
        EditorHost e;
        PrtTemplateData t = *stored(101);
        int tableAt = -1;
        for (int i = 0; i < t.row.size(); ++i)
            if (t.row[i].rowType == QStringLiteral("table") && tableAt < 0)
                tableAt = i;
        // Removes the value altogether. An absent value counts as hidden, so the first press
        // stores false and the second true.
        t.row[tableAt].rowTableHideTitle.reset();
        // Style 0 is set because the header button is not there in the detail style, as
        // toolConditions checks.
        t.row[tableAt].rowTableStyle = 0;
        e.open(t);
        auto *p = e.edit<PrintEditTablePage>(tableAt);
        QVERIFY(p);
        drive::press(p->toolButton(QStringLiteral("显示/隐藏列头")));
        // Compares with an optional and not with a fallback value, so a value still absent cannot
        // pass as false.
        QCOMPARE(p->row()->templateRow->data.rowTableHideTitle, std::optional<bool>(false));
        drive::press(p->toolButton(QStringLiteral("显示/隐藏列头")));
        QCOMPARE(p->row()->templateRow->data.rowTableHideTitle, std::optional<bool>(true));
    }

    // Deleting the second-to-last column asks; declined, the last stays and
    // the catalogue no longer marks the removed one.
    void deleteColumns() {
        EditorHost e;
        e.open(blank());
        auto *p = e.insert<PrintEditTablePage>(0, 1);
        QVERIFY(p);
        drive::press(p->catalogueButton(61));
        drive::press(p->catalogueButton(63));
        QCOMPARE(p->catalogueButton(63)->args().backgroundColor.has_value(), true);
        // The mark is a background colour. It is kept here so that later checks can tell a marked
        // button from an unmarked one without naming the colour.
        const auto markedColour = p->catalogueButton(63)->args().backgroundColor;
        drive::press(p->toolButton(QStringLiteral("删除框选列")));
        QVERIFY(waitUntil([] { return drive::dialogShows(QStringLiteral("确认删除表格吗？")); }));
        QVERIFY(answer(false));
        // Gets the button afresh at each check, with a guard for null, as the catalogue may be
        // rebuilt while the mark is being removed.
        QVERIFY(waitUntil([&] { return p->catalogueButton(63) && p->catalogueButton(63)->args().backgroundColor != markedColour; }));
        QCOMPARE(fieldTitles(*p->row()), QStringList{"商品名称"});
        QCOMPARE(p->catalogueButton(61)->args().backgroundColor, markedColour);
        // Several columns and none selected: nothing.
        drive::press(p->catalogueButton(64));
        // Adding 64 selected it, so the selection is cleared by hand to reach the case of two
        // columns with none selected.
        p->row()->templateRow->selectField = nullptr;
        drive::press(p->toolButton(QStringLiteral("删除框选列")));
        // Gives a dialog time to appear. The next check would otherwise pass at once, before a
        // wrongly opened one could show up.
        QTest::qWait(20);
        QTRY_VERIFY(!confirmDialog());
        QCOMPARE(fieldTitles(*p->row()), (QStringList{"商品名称", "单价"}));
    }

    // A long press renames: the catalogue title, and the column's title and ex_value.
    void renameByLongPress() {
        EditorHost e;
        e.open(blank());
        auto *p = e.insert<PrintEditTablePage>(0, 1);
        QVERIFY(p);
        drive::press(p->catalogueButton(62));
        ExButton *b = p->catalogueButton(62);
        drive::longPress(b, b->buttonRect().center());
        QVERIFY(waitUntil([] { return drive::dialogShows(QStringLiteral("请输入新的名称")); }));
        QVERIFY(typeAndAnswer(QStringLiteral("款号")));
        // One rename has to reach the column's title, its ex_value, the catalogue entry and the
        // header line of the preview; a miss in any of the four fails below.
        QVERIFY(waitUntil([&] { return p->row()->templateRow->fields.first()->title == QStringLiteral("款号"); }));
        QCOMPARE(p->row()->templateRow->fields.first()->exValue.value_or(""), QStringLiteral("款号"));
        QCOMPARE(e.page->tableGroups().first().fieldList[1].title.value_or(""), QStringLiteral("款号"));
        QVERIFY(printdump::linesOf(PrintModel::instance().tableRowList).first().contains(QStringLiteral("款号")));
    }

    // Confirmed, a new table takes its order and the rows from it move down;
    // confirmed without columns it is not added.
    void confirmNew() {
        EditorHost e;
        e.open(firstRows(101, 3));
        auto *p = e.insert<PrintEditTablePage>(1, 1);
        QVERIFY(p);
        // No column was added, so confirming closes the editor and the model keeps its three rows.
        drive::press(p->confirmButton());
        QVERIFY(waitUntil([&] { return !e.editor<PrintEditTablePage>(); }));
        QCOMPARE(PrintModel::instance().templateRowList.size(), 3);
        p = e.insert<PrintEditTablePage>(1, 1);
        drive::press(p->catalogueButton(61));
        drive::press(p->confirmButton());
        QVERIFY(waitUntil([&] { return !e.editor<PrintEditTablePage>(); }));
        // The table takes order 1 and the old rows 1 and 2 become 2 and 3, so the orders stay
        // without gaps or duplicates.
        QCOMPARE(rowOrders(), (QList<qint64>{0, 1, 2, 3}));
        QCOMPARE(PrintModel::instance().templateRowList.at(1)->templateRow->rowType(), QStringLiteral("table"));
        QCOMPARE(e.page->rowButtons().size(), 4);
    }
};

// "打印图片编辑": QR and picture cells, captions, the composed grey picture and its upload.
class TestImageRowEditor : public QObject {
    Q_OBJECT

    static QString picture(const QString &name) {
        // Two coloured blocks on a transparent ground: the colours show whether the composed
        // picture is really turned grey, and the transparent parts whether they are filled.
        QImage img(120, 60, QImage::Format_ARGB32);
        img.fill(Qt::transparent);
        QPainter p(&img);
        p.fillRect(QRect(10, 10, 60, 40), QColor(220, 40, 40));
        p.fillRect(QRect(70, 10, 40, 40), QColor(40, 160, 60));
        // The painter has to finish before the image is saved, as it may still hold the image's
        // paint device.
        p.end();
        const QString path = QDir::temp().filePath(name);
        img.save(path, "PNG");
        return path;
    }
    static void tap(QWidget *w) {
        // Clicks four pixels below the top edge at half width and not in the middle, then lets
        // events run for 20 ms so the selection can take effect.
        QTest::mouseClick(w, Qt::LeftButton, {}, QPoint(w->width() / 2, 4));
        QTest::qWait(20);
    }

private Q_SLOTS:
    void initTestCase() {
        // Runs once before the tests of this class. The set-up is skipped when the temporary
        // picture directory already exists; otherwise waitFor keeps the event loop running until
        // the coroutine is done.
        if (!ENV::hasTempImageDir()) {
            QCoro::waitFor(ENV::initEnvironment());
            QTest::qWait(20);
        }
        QVERIFY(ENV::hasTempImageDir());
    }
    void cleanup() { printtest::resetEngine(); }

    // A QR cell from an address and a picture cell; wider on share 1 gives
    // 11; the first caption at 16, then one a press; confirmed, one grey PNG
    // that the template's save uploads after its reply.
    void composeAndUpload() {
        EditorHost e;
        e.open(blank());
        auto *p = e.insert<PrintEditImagePage>(0, 2);
        QVERIFY(p);
        QVERIFY(p->findChild<QWidget *>(QStringLiteral("imagePlaceholder"))->isVisible());
        const QString address = QStringLiteral("https://shop.example/qr");
        drive::press(p->addButton());
        QVERIFY(typeAndAnswer(address));
        QCOMPARE(p->row()->templateRow->fields.size(), 1);
        const PrintFieldPtr qr = p->row()->templateRow->fields.first();
        QCOMPARE(qr->type.value_or(""), QStringLiteral("qrcode"));
        QCOMPARE(fieldValue(*qr), address);
        QCOMPARE(qr->width.value_or(0), 200);
        QCOMPARE(qr->align.value_or(0), 1);

        // The file to be picked is set before the upload button is pressed, since the dialog takes
        // its answer from here.
        e.h.dialogs.chosen = {picture(QStringLiteral("logo-cell.png"))};
        drive::press(p->addButton());
        QVERIFY(waitUntil([] { return ModalRoute::top() && ModalRoute::top()->findChild<QWidget *>("uploadPicture"); }));
        QCOMPARE(editorText(), address); // the address stays for the next opening
        drive::press(ModalRoute::top()->findChild<QWidget *>("uploadPicture"));
        QVERIFY(waitUntil([&] { return p->cells().size() == 2; }));
        QCOMPARE(p->row()->templateRow->fields.last()->type.value_or(""), QStringLiteral("image"));

        // Selects the QR cell again, because the share and caption tools below act on the selected
        // cell and the picture was added last.
        tap(p->cells().first());
        QCOMPARE(p->row()->templateRow->selectField, qr);
        // Widening goes in steps of ten here, so a share of 1 becomes 11, whereas the text editor
        // goes from 1 to 2.
        drive::press(p->toolButtons().at(7));
        QCOMPARE(qr->flexValue.value_or(0), 11);
        // Caption button 2 edits the text, 1 enlarges it and 0 makes it smaller. The first caption
        // sets the size to 16, one press up gives 17 and two down give 15.
        drive::press(p->captionButtons().at(2));
        QVERIFY(typeAndAnswer(QStringLiteral("扫码关注")));
        QCOMPARE(qr->exValue.value_or(""), QStringLiteral("扫码关注"));
        QCOMPARE(qr->weight.value_or(0), 16);
        drive::press(p->captionButtons().at(1));
        QCOMPARE(qr->weight.value_or(0), 17);
        drive::press(p->captionButtons().at(0));
        drive::press(p->captionButtons().at(0));
        QCOMPARE(qr->weight.value_or(0), 15);
        // Twenty presses from 15 would reach -5 without the lower bound.
        for (int i = 0; i < 20; ++i)
            drive::press(p->captionButtons().at(0));
        QCOMPARE(qr->weight.value_or(0), 1); // the size stops at 1
        drive::press(p->captionButtons().at(1));
        // Lets the layout settle before the cells are measured; their content must have a height
        // above 0 and at most 275.
        QTest::qWait(30);
        for (const PrintImageCell *c : p->cells())
            QVERIFY(c->contentRect().height() > 0 && c->contentRect().height() <= PrintEditImagePage::maxContentHeight());
        QCOMPARE(PrintEditImagePage::maxContentHeight(), 275.0);

        // Kept because the page goes away with the editor, while the row lives on in the model.
        const PrintRowPtr row = p->row();
        drive::press(p->confirmButton());
        QVERIFY(waitUntil([&] { return !e.editor<PrintEditImagePage>(); }));
        const QString path = row->templateRow->data.rowImage.value_or("");
        QVERIFY(path.startsWith(ENV::tempImageDir()));
        QVERIFY(path.endsWith(row->imageName));
        QImage composed(path);
        QVERIFY(!composed.isNull());
        QVERIFY(composed.width() >= 400);
        // The grey test alone would also pass on an all-white picture, so at least one pixel
        // darker than 128 is required as well.
        bool ink = false;
        for (int y = 0; y < composed.height(); ++y)
            for (int x = 0; x < composed.width(); ++x) {
                // Equal red, green and blue mean grey, and alpha must be above 0 although the
                // source picture was partly transparent. The first bad pixel ends the test with
                // its position and colour.
                const QColor c = composed.pixelColor(x, y);
                QVERIFY2(c.red() == c.green() && c.green() == c.blue() && c.alpha() > 0,
                         qPrintable(QStringLiteral("%1,%2: %3").arg(x).arg(y).arg(c.name(QColor::HexArgb))));
                ink = ink || c.red() < 128;
            }
        QVERIFY(ink);
        // Confirming is what puts the new row into the model, and it must be the only row there.
        QCOMPARE(PrintModel::instance().templateRowList, QList<PrintRowPtr>{row});

        // Saved: the row goes under its object name, uploaded once the reply came.
        drive::press(e.page->nameItem()->valueArea());
        QVERIFY(typeAndAnswer(QStringLiteral("图片小票")));
        drive::press(e.page->saveButton());
        QVERIFY(waitUntil([&] { return e.closed->isReady(); }));
        const SandboxRequest *post = lastRequest(e.h.sb, "POST", "other/template/prt/list");
        QVERIFY(post);
        // The request must carry the object name and not the local path, which means nothing to
        // the server. The name is the prefix followed by the row's imageName.
        const QString object = QString::fromStdString(post->jsonBody()["row"][0]["row_image"].get<std::string>());
        QCOMPARE(object, QStringLiteral("template/10001/") + row->imageName);
        // The upload follows the reply, so the object may not be there yet when the page has
        // closed.
        QVERIFY(waitUntil([&] { return !SandboxCos::of(e.h.sb.server()).object(object).isEmpty(); }));
        QFile file(path);
        QVERIFY(file.open(QIODevice::ReadOnly));
        // Compares whole contents, so an upload that is cut short or encoded again fails.
        QCOMPARE(SandboxCos::of(e.h.sb.server()).object(object), file.readAll());
    }

    // Confirming without a change composes nothing and keeps the picture.
    void confirmUnchanged() {
        EditorHost e;
        e.open(*stored(101));
        const PrintRowPtr first = PrintModel::instance().templateRowList.first();
        // Makes sure the stored template starts with a picture row, as the rest of the test edits
        // row 0 with the picture editor.
        QCOMPARE(first->templateRow->rowType(), QStringLiteral("image"));
        const auto before = first->templateRow->data.rowImage;
        auto *p = e.edit<PrintEditImagePage>(0);
        QVERIFY(p);
        drive::press(p->confirmButton());
        QVERIFY(waitUntil([&] { return !e.editor<PrintEditImagePage>(); }));
        QCOMPARE(first->templateRow->data.rowImage, before);
        // An empty imageName shows that no new picture was composed; the unchanged path alone
        // would not tell.
        QVERIFY(first->imageName.isEmpty());
    }

    // A change left unconfirmed still asks for a new picture at the next confirm.
    void unconfirmedChangeComposesLater() {
        EditorHost e;
        PrtTemplateData t = blank();
        PrtTemplateDataRow r;
        r.rowType = QStringLiteral("image");
        r.firstRowHeight = 0;
        // The row already has a picture, so a confirm that saw no change would keep this path, and
        // the last check would fail.
        r.rowImage = QStringLiteral("sys/template/0/logo.png");
        PrtTemplateDataRowField qr;
        qr.type = QStringLiteral("qrcode");
        qr.value = QStringLiteral("hello");
        qr.width = 200;
        qr.align = 1;
        qr.flexValue = 1;
        qr.colOrder = 0;
        r.field = {qr};
        t.row = {r};
        e.open(t);
        auto *p = e.edit<PrintEditImagePage>(0);
        QVERIFY(p);
        drive::press(p->toolButtons().at(7)); // the only cell is taken
        // Leaves by going back, without confirming. The share change stays in the row but no
        // picture is composed, so the old path is still there.
        Routes::inst().back();
        QVERIFY(waitUntil([&] { return !e.editor<PrintEditImagePage>(); }));
        QCOMPARE(PrintModel::instance().templateRowList.first()->templateRow->data.rowImage.value_or(""),
                 QStringLiteral("sys/template/0/logo.png"));
        // Nothing is changed in this second visit. The confirm has to compose because of the
        // earlier change, so the need for a new picture must outlive the window that caused it.
        p = e.edit<PrintEditImagePage>(0);
        QVERIFY(p);
        drive::press(p->confirmButton());
        QVERIFY(waitUntil([&] { return !e.editor<PrintEditImagePage>(); }));
        QVERIFY(PrintModel::instance().templateRowList.first()->templateRow->data.rowImage.value_or("").startsWith(ENV::tempImageDir()));
    }

    // Delete without cells asks to delete the row.
    void deleteEmptyRow() {
        EditorHost e;
        e.open(blank());
        auto *p = e.insert<PrintEditImagePage>(0, 2);
        QVERIFY(p);
        // Tool button 0 deletes. With no cell to remove it turns to the row itself and asks first;
        // after a yes the model stays empty, as the row was never added.
        drive::press(p->toolButtons().at(0));
        QVERIFY(waitUntil([] { return drive::dialogShows(QStringLiteral("确认删除本行吗？")); }));
        QVERIFY(answer(true));
        QVERIFY(waitUntil([&] { return !e.editor<PrintEditImagePage>(); }));
        QVERIFY(PrintModel::instance().templateRowList.isEmpty());
    }
};

// The test classes carry Q_OBJECT in a source file, so moc's output is included below, after their
// full definitions; without it their meta-objects would be missing at link time.
KELVO_TEST_CLASS(TestTextRowEditor);
KELVO_TEST_CLASS(TestImageRowEditor);
KELVO_TEST_CLASS(TestTableRowEditor);
#include "tst_row_editors.moc"
