/*
 * Checks the rows that pair a label with a value or a field: what ClickItem shows and which part
 * of it reacts to a press, what ClickSelectItem reports from its sheet, and how ItemEditor edits
 * text. Most checks press or type into a shown widget and then read what the callbacks logged. Two
 * tests are driven by tables, where a _data method supplies the rows and the method of the same
 * name runs once for each. Tests about focus need an active window, and the screen size is shared
 * state that is reset after every run.
 */
#include "support/drive.h"
#include "support/test_registry.h"
#include "widgets/widget_helpers.h"
#include "widgets/editor/click_item.h"
#include "widgets/editor/item_editor.h"
#include "widgets/text/super_rich_text.h"
#include "util/theme.h"

#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTest>

class TestLabelRows : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // Runs after each test function and after each data row. The label width test writes this
    // shared size, and the empty value stands for a window that has not reported one yet.
    void cleanup() { ENV::screenSize = QSizeF(); }

    void valueHintAndTrailing_data() {
        QTest::addColumn<bool>("hasValue");
        QTest::addColumn<QString>("value");
        QTest::addColumn<bool>("showClear");
        QTest::addColumn<QString>("shown");
        QTest::addColumn<QString>("trailing");
        QTest::newRow("no value") << false << "" << false << "请选择" << "clickItemArrow";
        // An empty string counts as no value: the hint is shown, and the arrow stays although
        // clearing was asked for, as there is nothing to clear.
        QTest::newRow("empty value, clear asked") << true << "" << true << "请选择" << "clickItemArrow";
        QTest::newRow("value") << true << "总仓" << false << "总仓" << "clickItemArrow";
        QTest::newRow("value, clear asked") << true << "总仓" << true << "总仓" << "clickItemClear";
    }
    void valueHintAndTrailing() {
        QFETCH(bool, hasValue);
        QFETCH(QString, value);
        QFETCH(bool, showClear);
        QFETCH(QString, shown);
        QFETCH(QString, trailing);
        // hasValue keeps two inputs apart that look the same in the table: no value at all, and a
        // value that is an empty string.
        ClickItem item({.title = "仓库", .value = hasValue ? std::optional<QString>(value) : std::nullopt,
                        .showClear = showClear});
        QCOMPARE(item.valueText()->text(), shown);
        QCOMPARE(item.trailingView()->objectName(), trailing);
        // The value is held as styled spans, so colour and weight are read from the first span
        // after its style has been resolved.
        const TextStyle style = item.valueText()->resolvedStyle(item.valueText()->spans().first());
        if (shown == "请选择") {
            // The hint is drawn like a value, in the hint colour at normal weight.
            QCOMPARE(*style.color, ThemeColor::hint());
            QCOMPARE(*style.fontWeight, 400);
        } else {
            QCOMPARE(*style.color, RGB::primary);
            QCOMPARE(*style.fontWeight, 700);
        }
    }

    void labelColumnIsCappedByTheScreen_data() {
        QTest::addColumn<QSizeF>("screen");
        QTest::addColumn<double>("titleWidth");
        QTest::addColumn<int>("width");
        // 240 is 0.6 of the 400 wide screen, so the wanted 300 is cut. On the 1200 wide screen the
        // same share would be 720, and 300 stays as asked.
        QTest::newRow("narrow screen") << QSizeF(400, 800) << 300.0 << 240;
        QTest::newRow("wide screen") << QSizeF(1200, 800) << 300.0 << 300;
        // A default QSizeF is invalid, with a width of -1. It must not act as a limit, so the 200
        // asked for is kept.
        QTest::newRow("before the window told its size") << QSizeF() << 200.0 << 200;
    }
    void labelColumnIsCappedByTheScreen() {
        QFETCH(QSizeF, screen);
        QFETCH(double, titleWidth);
        QFETCH(int, width);
        ENV::screenSize = screen;
        ClickItem item({.title = "客户", .titleWidth = titleWidth});
        QCOMPARE(item.titleBox()->width(), width);
    }

    // Whatever was typed elsewhere is committed before a picker opens from the
    // value; the label and the arrow open it straight away.
    void valueTapTakesTheFocusAwayFirst() {
        QWidget box;
        auto *field = new QLineEdit(&box);
        QStringList log;
        // The callback notes whether the other field still has the focus at the moment of the tap,
        // which is what shows the order of the two events.
        auto *item = new ClickItem({.onTap = [&] { log << (field->hasFocus() ? "focused" : "unfocused"); },
                                    .title = "客户", .value = "张三"},
                                   &box);
        item->move(0, 40);
        item->resize(400, 60);
        box.resize(400, 120);
        box.show();
        // A widget has the keyboard focus only in an active window, so the box is exposed and
        // activated before hasFocus() is relied on.
        QVERIFY(QTest::qWaitForWindowExposed(&box, kelvo::test::kPatienceMs));
        box.activateWindow();
        auto tapAt = [&](QWidget *w) {
            // The focus is put back before every tap, since a tap may have taken it away and the
            // next one must start from the same state.
            field->setFocus();
            QTRY_VERIFY(field->hasFocus());
            drive::click(w, Qt::LeftButton, {}, w->rect().center());
        };
        tapAt(item->titleBox());
        tapAt(item->trailingView());
        tapAt(item->valueArea());
        QCOMPARE(log, (QStringList{"focused", "focused", "unfocused"}));
    }

    void clearIconClearsWithoutOpening() {
        int taps = 0, clears = 0;
        // With both callbacks counted, a press that cleared and also opened the picker would show
        // up as a tap.
        ClickItem item({.onTap = [&] { ++taps; }, .onClear = [&] { ++clears; }, .title = "供应商", .value = "华南布业",
                        .showClear = true});
        item.resize(400, 60);
        item.show();
        clickButton(item.trailingView());
        QCOMPARE(clears, 1);
        QCOMPARE(taps, 0);
    }

    void selectItemReportsOnlyAPick() {
        HostWindow host;
        QList<int> picked;
        // The builder puts the index in front of the text, so the entry read from the sheet proves
        // which index it was built with: 银行卡 is second in the list and reads 1.银行卡, counted from
        // 0.
        auto *item = new ClickSelectItem(ClickSelectItemArgs<QString>{
                                             .onSelected = [&](int i) { picked << i; },
                                             .title = "结算方式",
                                             .items = {"现金", "银行卡", "微信"},
                                             .value = "现金",
                                             .itemBuilder = [](const QString &s, int i) {
                                                 return textView(QString("%1.%2").arg(i).arg(s));
                                             }},
                                         host.win.get());
        item->resize(400, 60);
        item->show();
        QCOMPARE(item->height(), 60);
        QCOMPARE(*item->item()->valueText()->resolvedStyle(item->item()->valueText()->spans().first()).color,
                 RGB::primary);

        drive::click(item->item()->valueArea(), Qt::LeftButton);
        QVERIFY(ModalRoute::top());
        auto *entry = ModalRoute::top()->findChild<QWidget *>("listSheetEntry1");
        QVERIFY(entry);
        // Polled, because the entry may get its final size only after the sheet has come up.
        QTRY_COMPARE(entry->height(), 60);
        QCOMPARE(entry->findChild<SuperRichText *>()->text(), QString("1.银行卡"));
        clickButton(entry);
        QTRY_COMPARE(picked, QList<int>{1});

        // Closed beside the list, or by Esc: nothing is picked.
        drive::click(item->item()->valueArea(), Qt::LeftButton);
        QTRY_VERIFY(ModalRoute::top());
        // A point close to the corner of the route lies beside the list, so the press dismisses
        // the sheet.
        drive::click(ModalRoute::top(), Qt::LeftButton, {}, QPoint(3, 3));
        QTRY_VERIFY(!ModalRoute::top());
        drive::click(item->item()->valueArea(), Qt::LeftButton);
        QTRY_VERIFY(ModalRoute::top());
        QTest::keyClick(ModalRoute::top(), Qt::Key_Escape);
        QTRY_VERIFY(!ModalRoute::top());
        // The list already equals the expected one, so a comparison made at once would pass too
        // early. The short wait gives a late, wrong report time to arrive.
        QTest::qWait(10);
        QTRY_COMPARE(picked, QList<int>{1});
    }

    void itemEditorClearsTheCallersTextAndMovesOn() {
        QWidget box;
        TextController ctrl("5");
        QStringList changes;
        auto *first = new ItemEditor({.title = textView("数量"), .keyboardType = KeyboardType::decimal,
                                      .onChanged = [&](const QString &t) { changes << t; }, .controller = &ctrl,
                                      .suffix = textView("折")},
                                     &box);
        auto *second = new ItemEditor({.title = textView("备注")}, &box);
        first->resize(400, 50);
        second->setGeometry(0, 60, 400, 50);
        box.resize(400, 120);
        box.show();
        QVERIFY(QTest::qWaitForWindowExposed(&box, kelvo::test::kPatienceMs));
        box.activateWindow();
        QCOMPARE(first->titleBox()->width(), 80);
        QVERIFY(first->findChild<SuperRichText *>() != nullptr);
        QLineEdit *field = first->editor()->field();
        field->setFocus();
        QTRY_VERIFY(field->hasFocus());
        QCOMPARE(field->selectedText(), QString("5")); // the whole text, so typing replaces it
        // The typed text replaces the selected 5, and four decimals are kept unless the caller
        // asks otherwise: the last 5 of 8.12345 is refused and 8.1234 stays.
        QTest::keyClicks(field, "8.12345");
        QCOMPARE(ctrl.text(), QString("8.1234"));
        QVERIFY(first->editor()->clearButtonShown());
        // The button empties the controller the caller passed in and also reports the change, so a
        // caller who only listens to onChanged learns of it too.
        clickButton(first->editor()->clearButton());
        QCOMPARE(ctrl.text(), QString());
        QCOMPARE(changes.last(), QString());
        QTest::keyClicks(field, "3");
        // Return hands the focus to the next editor in the box, without any link between the two
        // being set up here.
        QTest::keyClick(field, Qt::Key_Return);
        QVERIFY(second->editor()->field()->hasFocus());
    }

    // A note row that grows: the field takes the row's height and any number of lines.
    void expandingEditorFillsTheRow() {
        ItemEditor note({.title = textView("备注"), .expands = true});
        note.resize(400, 200);
        note.show();
        // An expanding row edits in a QPlainTextEdit, reached through area(), where the one-line
        // rows above use field().
        QPlainTextEdit *area = note.editor()->area();
        QVERIFY(area);
        // Of the row's height of 200 the editor gets all but 10.
        QCOMPARE(note.editor()->height(), 200 - 10);
        area->setFocus();
        QTest::keyClicks(area, "a");
        // One line to begin with and six more added: seven lines, six line breaks. The check on
        // the height then shows that the field fills the row.
        for (int i = 0; i < 6; ++i) {
            QTest::keyClick(area, Qt::Key_Return);
            QTest::keyClicks(area, "x");
        }
        QCOMPARE(note.editor()->text().count('\n'), 6);
        QVERIFY(area->height() > 150);
    }
};

KELVO_TEST_CLASS(TestLabelRows);
#include "tst_label_rows.moc"
