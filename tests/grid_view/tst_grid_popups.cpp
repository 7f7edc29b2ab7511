// The grid's pop-ups driven by real events on the offscreen window: the month
// calendar, the pop-up cell editors, the dual grid and the composite filter.
#include "grid_popup_fixture.h"
#include "clock/clock.h"
#include "support/test_registry.h"

#include <QLabel>

using namespace popuptest;

// Tests the calendar first as bare rows from buildRows() and then as an opened pop-up. May 2024 is
// the usual month: it starts on a Wednesday, so its first row has three blanks and the 15th stands
// in column 3 of row 2, both counted from 0.
class TestGridDatePicker : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void monthsTakeFourToSixWeeks_data() {
        QTest::addColumn<int>("year");
        QTest::addColumn<int>("month");
        QTest::addColumn<int>("weeks");
        QTest::addColumn<QString>("firstRow");
        // The number of weeks is the blanks before the first plus the days, divided by 7 and
        // rounded up. The three cases give 0 + 28 = 28 for 4 weeks, 6 + 31 = 37 for 6, and 4 + 29
        // = 33 for 5.
        QTest::newRow("28 days from a Sunday") << 2015 << 2 << 4 << "2015-02-01,2015-02-02,2015-02-03,2015-02-04,2015-02-05,2015-02-06,2015-02-07";
        QTest::newRow("31 days from a Saturday") << 2020 << 8 << 6 << ",,,,,,2020-08-01";
        QTest::newRow("a leap February from a Thursday") << 2024 << 2 << 5 << ",,,,2024-02-01,2024-02-02,2024-02-03";
    }
    void monthsTakeFourToSixWeeks() {
        QFETCH(int, year);
        QFETCH(int, month);
        QFETCH(int, weeks);
        QFETCH(QString, firstRow);
        const QList<MosraRowPtr> rows = MosraGridDatePicker::buildRows(year, month, QStringLiteral("yyyy-MM-dd"));
        QCOMPARE(rows.size(), weeks);
        QStringList first;
        // Blank slots join as empty text, so six leading commas in the expected row stand for six
        // blanks before a Saturday.
        for (const QString &f : MosraGridDatePicker::weekdayFields())
            first.append(rows.first()->cell(f)->value().toString());
        QCOMPARE(first.join(','), firstRow);
        // the last day stands in the last row, blanks after it
        const QDate last(year, month, QDate(year, month, 1).daysInMonth());
        // Cells are looked up by Qt's weekday number, which starts at 1 for Monday: 29 February
        // 2024 is a Thursday and so must be in field "4" of the last row.
        QCOMPARE(rows.last()->cell(QString::number(last.dayOfWeek()))->value().toString(), last.toString("yyyy-MM-dd"));
    }

    void opensOnTheCellsDate() {
        Calendar c(QDate(2024, 5, 15));
        QVERIFY(c.grid());
        QCOMPARE(c.current(), QStringLiteral("2024-05-15"));
        QCOMPARE(c.grid()->findChild<QLabel *>("dateHeaderMonth")->text(), QStringLiteral("2024-05"));
        // 7 columns of 45 and the grid's border; month header, titles and six weeks
        QCOMPARE(c.picker->route()->page()->size(), QSize(318, 2 * 31 + 6 * 31 + 4));
    }

    void withoutADateItOpensOnTodaysMonthAtTheFirstSlot() {
        Calendar c(std::nullopt);
        // Taken from the program's Clock and not from QDate, so that the test asks the same source
        // for today as the rest of the program.
        QCOMPARE(c.month(), Clock::today().toString("yyyy-MM"));
        QCOMPARE(c.grid()->stateManager()->currentCellPosition(), (MosraGridCellPosition{0, 0}));
    }

    // Left and Right by day, Up and Down by week, the page keys by month;
    // months and years change only at their edges.
    void keysMoveThroughTheCalendar_data() {
        QTest::addColumn<QDate>("start");
        QTest::addColumn<int>("key");
        QTest::addColumn<QString>("landsOn");
        QTest::newRow("right, next day") << QDate(2024, 5, 15) << int(Qt::Key_Right) << "2024-05-16";
        QTest::newRow("right from Saturday, next row") << QDate(2024, 5, 18) << int(Qt::Key_Right) << "2024-05-19";
        QTest::newRow("left from Sunday, row above") << QDate(2024, 5, 19) << int(Qt::Key_Left) << "2024-05-18";
        QTest::newRow("left from the first, month before") << QDate(2024, 5, 1) << int(Qt::Key_Left) << "2024-04-30";
        QTest::newRow("right from the last, month after") << QDate(2024, 4, 30) << int(Qt::Key_Right) << "2024-05-01";
        QTest::newRow("right over the year's end") << QDate(2024, 12, 31) << int(Qt::Key_Right) << "2025-01-01";
        QTest::newRow("left over the year's start") << QDate(2024, 1, 1) << int(Qt::Key_Left) << "2023-12-31";
        QTest::newRow("down, a week on") << QDate(2024, 5, 15) << int(Qt::Key_Down) << "2024-05-22";
        QTest::newRow("up, a week back") << QDate(2024, 5, 15) << int(Qt::Key_Up) << "2024-05-08";
        // September 2024 starts on a Sunday and August ends on a Saturday, so no week is split
        // between the two months and the step is exactly seven days. The same holds for December
        // 2022 and January 2023 below.
        QTest::newRow("up from the first row: last row before") << QDate(2024, 9, 1) << int(Qt::Key_Up) << "2024-08-25";
        QTest::newRow("up from January: December") << QDate(2023, 1, 1) << int(Qt::Key_Up) << "2022-12-25";
        QTest::newRow("down from the last row: first row after") << QDate(2024, 8, 28) << int(Qt::Key_Down) << "2024-09-04";
        QTest::newRow("page down keeps the day") << QDate(2024, 3, 15) << int(Qt::Key_PageDown) << "2024-04-15";
        // February has no 31st, so the day is cut back to the last one, the 29th in a leap year.
        QTest::newRow("page down to a shorter month") << QDate(2024, 1, 31) << int(Qt::Key_PageDown) << "2024-02-29";
        QTest::newRow("page up over the year's start") << QDate(2024, 1, 10) << int(Qt::Key_PageUp) << "2023-12-10";
    }
    void keysMoveThroughTheCalendar() {
        QFETCH(QDate, start);
        QFETCH(int, key);
        QFETCH(QString, landsOn);
        Calendar c(start);
        // The name has to be qualified, because the fetched variable `key` hides the helper.
        popuptest::key(key);
        QCOMPARE(c.current(), landsOn);
        // The first seven characters are the year and month. The picker's own month and the header
        // label are checked apart from the current cell, so a month change that forgets one of
        // them fails.
        QCOMPARE(c.month(), landsOn.left(7));
        QCOMPARE(c.grid()->findChild<QLabel *>("dateHeaderMonth")->text(), landsOn.left(7));
        // Moving about must not count as a choice, not even when it changes the month.
        QVERIFY(c.chosen.isEmpty());
    }

    void aRunOfKeysCrossesMonthsByDay() {
        Calendar c(QDate(2024, 2, 27));
        // The four steps are the 28th, the 29th, 1 March and 2 March, so the run takes in the leap
        // day and a change of month. Going back the same number must end where it began, which
        // shows that the grid still has the focus after its rows were replaced.
        for (int i = 0; i < 4; ++i)
            key(Qt::Key_Right);
        QCOMPARE(c.current(), QStringLiteral("2024-03-02"));
        for (int i = 0; i < 4; ++i)
            key(Qt::Key_Left);
        QCOMPARE(c.current(), QStringLiteral("2024-02-27"));
    }

    void enterPicksTheCurrentDay() {
        Calendar c(QDate(2024, 5, 15));
        key(Qt::Key_Right);
        key(Qt::Key_Return);
        // Comparing the whole list also catches a day reported twice. Enter needs no second press,
        // unlike a tap on a day that is not yet current.
        QCOMPARE(c.chosen, QStringList{"2024-05-16"});
        QCOMPARE(c.closed, 1);
        QVERIFY(!topRoute());
    }

    void escDismissesWithoutAChoice() {
        Calendar c(QDate(2024, 5, 15));
        key(Qt::Key_Escape);
        QVERIFY(c.chosen.isEmpty());
        // Closing is reported once even when nothing was chosen, which lets the caller end its
        // showing state either way.
        QCOMPARE(c.closed, 1);
        QVERIFY(!topRoute());
    }

    void aPressOutsideDismisses() {
        Calendar c(QDate(2024, 5, 15));
        // The route reaches beyond the dialog box, so a point near its corner lands on the barrier
        // and not on the calendar.
        click(topRoute(), QPoint(5, 5));
        QVERIFY(c.chosen.isEmpty());
        QCOMPARE(c.closed, 1);
    }

    // A first tap makes a day current, a tap on the current day chooses it;
    // a blank slot is chosen as the empty text.
    void tapsChoose_data() {
        QTest::addColumn<int>("column");
        QTest::addColumn<int>("row");
        QTest::addColumn<QString>("chosen");
        QTest::newRow("a day") << 3 << 2 << "2024-05-15"; // Wednesday of the third week
        // 1 May 2024 is a Wednesday, so the Sunday slot of the first row lies before the month and
        // is blank.
        QTest::newRow("a blank slot") << 0 << 0 << "";
    }
    void tapsChoose() {
        QFETCH(int, column);
        QFETCH(int, row);
        QFETCH(QString, chosen);
        // Opens on the 2nd so that neither tapped slot is current at the start; otherwise the
        // first tap would already choose.
        Calendar c(QDate(2024, 5, 2));
        click(c.grid(), cellCenter(c.grid(), column, row));
        QVERIFY(c.chosen.isEmpty());
        QCOMPARE(c.current(), chosen);
        click(c.grid(), cellCenter(c.grid(), column, row));
        // For the blank slot this expects one entry with empty text. An empty list would mean that
        // nothing was reported.
        QCOMPARE(c.chosen, QStringList{chosen});
    }

    // Year buttons land on the last or first column of the same row, month
    // buttons on the last or first row of the same column.
    void headerButtonsShiftTheMonth_data() {
        QTest::addColumn<QString>("button");
        QTest::addColumn<QString>("landsOn");
        // The 12th stands in row 2, counted from 0. In May 2023 that row runs from the 14th to the
        // 20th and its last column gives the 20th; in May 2025 it runs from the 11th to the 17th
        // and its first column gives the 11th.
        QTest::newRow("a year back") << "dateShift-12" << "2023-05-20";
        QTest::newRow("a year on") << "dateShift12" << "2025-05-11";
        // April 2024 starts on a Monday, so its last row begins with Sunday the 28th, in the
        // column the 12th of May came from.
        QTest::newRow("a month back") << "dateShift-1" << "2024-04-28";
        QTest::newRow("a month on") << "dateShift1" << ""; // 1 June 2024 is a Saturday: a blank slot
    }
    void headerButtonsShiftTheMonth() {
        QFETCH(QString, button);
        QFETCH(QString, landsOn);
        Calendar c(QDate(2024, 5, 12)); // a Sunday, third row
        auto *b = c.grid()->findChild<QWidget *>(button);
        QVERIFY(b);
        click(b, b->rect().center());
        QCOMPARE(c.current(), landsOn);
        QVERIFY(c.chosen.isEmpty());
    }
};

KELVO_TEST_CLASS(TestGridDatePicker);

// Follows a pop-up cell through its round: the click that starts editing, the key or click that
// opens the pop-up, the choice, and the return of the value and the focus to the cell's field.
// EditGrid's `changed` list shows whether the grid took a new value.
class TestGridPopupCells : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // The list opens on the cell's value; a tap on its current item keeps it,
    // another item is chosen by a tap to mark it and one to choose it.
    void selectListChoosesAnItem() {
        EditGrid g;
        MosraPopupCell *editor = g.edit("level", 0);
        QVERIFY(editor);
        QCOMPARE(editor->field()->text(), QStringLiteral("中"));
        // The list opens from a click on the field as well as from the button or F2.
        click(editor->field(), editor->field()->rect().center());
        MosraGrid *list = popupGrid();
        QVERIFY(list);
        QCOMPARE(currentText(list), QStringLiteral("中"));
        // Three items of 31 make up 93 of the height of 125, so the box is as tall as its list
        // needs.
        QCOMPARE(topRoute()->page()->size(), QSize(203, int(30 + 3 * 31 + 2)));
        key(Qt::Key_Down);
        QCOMPARE(currentText(list), QStringLiteral("高"));
        // Down has already made row 2 current, so this single click chooses it. Without the key a
        // first click would just mark it.
        click(list, cellCenter(list, 0, 2));
        QVERIFY(!topRoute());
        QCOMPARE(g.value("level", 0), QStringLiteral("高"));
        // One change in all: moving through the list must not write to the cell before the choice.
        QCOMPARE(g.changed.size(), 1);
        QCOMPARE(g.changed[0].oldValue.toString(), QStringLiteral("中"));
        QCOMPARE(editor->field()->text(), QStringLiteral("高"));
        // The focus has to come back to the field, or the next key would not reach the cell.
        QVERIFY(editor->field()->hasFocus());
        QVERIFY(!editor->popupShown());
    }

    void aValueOutsideTheItemsStartsOnTheFirst() {
        EditGrid g;
        MosraPopupCell *editor = g.edit("level", 1); // holds 特
        // Opens the list from the button this time. As 特 matches no item, there is no row to start
        // on and the list falls back to its first.
        click(editor->button(), editor->button()->rect().center());
        QCOMPARE(currentText(popupGrid()), QStringLiteral("低"));
    }

    // F2 and typed characters open the pop-up, Enter does not: it moves on
    // by the grid's enter action.
    void keysThatOpenThePopup_data() {
        QTest::addColumn<int>("key");
        QTest::addColumn<bool>("opens");
        QTest::newRow("F2") << int(Qt::Key_F2) << true;
        QTest::newRow("a letter") << int(Qt::Key_A) << true;
        QTest::newRow("a digit") << int(Qt::Key_5) << true;
        QTest::newRow("Enter") << int(Qt::Key_Return) << false;
    }
    void keysThatOpenThePopup() {
        QFETCH(int, key);
        QFETCH(bool, opens);
        EditGrid g;
        MosraPopupCell *editor = g.edit("level", 0);
        popuptest::key(key);
        QCOMPARE(topRoute() != nullptr, opens);
        if (opens)
            QVERIFY(editor->popupShown());
        else
            QCOMPARE(g.sm().currentCellPosition()->columnIdx, g.pos("day"));
    }

    // Closing without a choice ends the showing: F2 opens the list again.
    void aDismissedPopupOpensAgain_data() {
        QTest::addColumn<bool>("byEsc");
        QTest::newRow("Esc") << true;
        QTest::newRow("a press outside") << false;
    }
    void aDismissedPopupOpensAgain() {
        QFETCH(bool, byEsc);
        EditGrid g;
        MosraPopupCell *editor = g.edit("level", 0);
        key(Qt::Key_F2);
        QVERIFY(topRoute());
        if (byEsc)
            key(Qt::Key_Escape);
        else
            click(topRoute(), QPoint(3, 3));
        QVERIFY(!topRoute());
        // The editor must have dropped its showing state by now, as the F2 at the end has to open
        // a new list on the same editor.
        QVERIFY(!editor->popupShown());
        QCOMPARE(g.value("level", 0), QStringLiteral("中"));
        QVERIFY(editor->field()->hasFocus());
        key(Qt::Key_F2);
        QVERIFY(topRoute());
    }

    void dateCellPicksADayFromTheCalendar() {
        EditGrid g;
        MosraPopupCell *editor = g.edit("day", 0);
        // The date column must give the date kind of pop-up cell; edit() by itself accepts the
        // general type.
        QVERIFY(qobject_cast<MosraDateCell *>(editor));
        key(Qt::Key_F2);
        // The calendar has to start on the cell's own date, so that one Right followed by Enter
        // gives the 16th.
        QCOMPARE(currentText(popupGrid()), QStringLiteral("2024-05-15"));
        key(Qt::Key_Right);
        key(Qt::Key_Return);
        QCOMPARE(g.value("day", 0), QStringLiteral("2024-05-16"));
        QCOMPARE(editor->field()->text(), QStringLiteral("2024-05-16"));
        QVERIFY(editor->field()->hasFocus());
        QCOMPARE(g.changed.size(), 1);
    }

    void aBlankSlotKeepsTheDate() {
        EditGrid g;
        MosraPopupCell *editor = g.edit("day", 2); // 2024-02-29, February starts on a Thursday
        key(Qt::Key_F2);
        MosraGrid *calendar = popupGrid();
        // The first click marks the blank slot and the second chooses it. The calendar closes and
        // reports empty text, as the date picker tests show, but the cell must not take it over as
        // its value.
        click(calendar, cellCenter(calendar, 0, 0));
        click(calendar, cellCenter(calendar, 0, 0));
        QVERIFY(!topRoute());
        QCOMPARE(g.value("day", 2), QStringLiteral("2024-02-29"));
        // No change event may come either, so a blank choice leaves no trace outside the pop-up.
        QVERIFY(g.changed.isEmpty());
        QVERIFY(editor->field()->hasFocus());
    }

    // Unlike text cells, the arrows leave a pop-up cell at once and end editing.
    void leftAndRightMoveToTheNeighbours() {
        EditGrid g;
        g.edit("day", 0);
        key(Qt::Key_Right);
        QCOMPARE(g.sm().currentCellPosition()->columnIdx, g.pos("time"));
        QVERIFY(!g.sm().isEditing());
        // The arrow has ended editing, so this F2 puts the time cell back into editing and does
        // not open its lists. If the lists were open, they would have the focus and Left would go
        // to them, not to the cell.
        key(Qt::Key_F2);
        key(Qt::Key_Left);
        QCOMPARE(g.sm().currentCellPosition()->columnIdx, g.pos("day"));
        QVERIFY(!g.sm().isEditing());
    }

    // A read-only select cell still shows its editor but opens no list; a
    // read-only date cell gets no editor at all.
    void readOnlyColumnsOpenNothing() {
        EditGrid g;
        MosraPopupCell *editor = g.edit("roLevel", 0);
        QVERIFY(editor);
        key(Qt::Key_F2);
        // Key and button are both tried, since they are separate ways to open the list and a
        // read-only column has to block the two of them.
        click(editor->button(), editor->button()->rect().center());
        QVERIFY(!topRoute());
        QVERIFY(!editor->popupShown());
        g.clickCell("roDay", 0);
        // Looks at the grid's editor directly, because edit() would also return null for an editor
        // of another kind.
        QVERIFY(!g.grid->cellEditor());
    }
};

KELVO_TEST_CLASS(TestGridPopupCells);

// Takes the dual grid from both sides: inside the time cell's pop-up, where grid A holds the hours
// and grid B the minutes, and by itself for its layout, its divider and the event it sends on a
// choice.
class TestGridTimeAndDualGrid : public QObject {
    Q_OBJECT
    static MosraDualGrid *timeLists() { return MosraDualGridPopup::dualGridOf(topRoute()); }
    static QString shown(MosraGrid *list) { return currentText(list); }

private Q_SLOTS:
    void hourAndMinuteOfAValue_data() {
        QTest::addColumn<QVariant>("value");
        QTest::addColumn<QString>("marks");
        QTest::newRow("two digits") << QVariant("07:45") << "07:45";
        QTest::newRow("one-digit hour") << QVariant("7:05") << "07:05";
        // A missing value and an empty text both count as midnight, so that an empty cell still
        // has a place for its lists to open on.
        QTest::newRow("no value") << QVariant() << "00:00";
        QTest::newRow("empty text") << QVariant("") << "00:00";
        // The hour may have one digit but the minute must have two. "7:05" is read as 07:05 while
        // "7:5" is refused.
        QTest::newRow("no time") << QVariant("7:5") << "none";
        QTest::newRow("past midnight") << QVariant("24:00") << "none";
        QTest::newRow("words") << QVariant("早上") << "none";
    }
    void hourAndMinuteOfAValue() {
        QFETCH(QVariant, value);
        QFETCH(QString, marks);
        const auto hm = MosraTimeCell::hourAndMinute(value);
        // The marks come back padded to two digits, in the form of the list items; a refused value
        // gives no pair and is written here as "none".
        QCOMPARE(hm ? hm->first + ":" + hm->second : QStringLiteral("none"), marks);
    }

    // The lists open on the cell's hour and minute, "7:05" included.
    void timeListsOpenOnTheCellsTime_data() {
        QTest::addColumn<int>("row");
        QTest::addColumn<QString>("hour");
        QTest::addColumn<QString>("minute");
        QTest::newRow("07:45") << 0 << "07" << "45";
        QTest::newRow("7:05") << 1 << "07" << "05";
        QTest::newRow("no value") << 2 << "00" << "00";
    }
    void timeListsOpenOnTheCellsTime() {
        QFETCH(int, row);
        QFETCH(QString, hour);
        QFETCH(QString, minute);
        EditGrid g;
        // The click starts editing and the F2 after it opens the lists, so it is the editor, and
        // not the grid, that receives the key.
        g.edit("time", row);
        key(Qt::Key_F2);
        MosraDualGrid *lists = timeLists();
        QVERIFY(lists);
        // The one-digit hour of "7:05" must find the entry "07", so this also shows that the
        // padded form is used for the lookup.
        QCOMPARE(shown(lists->gridA()), hour);
        QCOMPARE(shown(lists->gridB()), minute);
        // two lists of 139 in a box of 278 by 300, no divider, no gap
        QCOMPARE(topRoute()->page()->size(), QSize(278, 300));
        QCOMPARE(lists->gridA()->geometry(), QRect(0, 0, 139, 300));
        QCOMPARE(lists->gridB()->geometry(), QRect(139, 0, 139, 300));
    }

    // Down in the hours, Right over to the minutes, Down, and a tap on the
    // current minute: the choice carries both lists.
    void keysAndATapChooseATime() {
        EditGrid g;
        MosraPopupCell *editor = g.edit("time", 0);
        key(Qt::Key_F2);
        MosraDualGrid *lists = timeLists();
        QVERIFY(lists->gridA()->hasFocus());
        key(Qt::Key_Down);
        key(Qt::Key_Right);
        QVERIFY(lists->gridB()->hasFocus());
        // Moving to the minutes must leave the hour where Down put it, since the choice is made up
        // of the current entries of both lists.
        QCOMPARE(shown(lists->gridA()), QStringLiteral("08")); // the hour list keeps its place
        key(Qt::Key_Down);
        // Goes to the hours and back to show that changing lists moves the focus alone: the minute
        // is still 46 afterwards, as the chosen time proves.
        key(Qt::Key_Left);
        QVERIFY(lists->gridA()->hasFocus());
        key(Qt::Key_Right);
        // Read from the list after the last key and not worked out, because the click must hit the
        // current row for a single tap to choose.
        const auto pos = lists->gridB()->stateManager()->currentCellPosition();
        click(lists->gridB(), cellCenter(lists->gridB(), 0, pos->rowIdx));
        QVERIFY(!topRoute());
        QCOMPARE(g.value("time", 0), QStringLiteral("08:46"));
        QCOMPARE(editor->field()->text(), QStringLiteral("08:46"));
        QVERIFY(editor->field()->hasFocus());
    }

    void aPressOutsideKeepsTheTime() {
        EditGrid g;
        MosraPopupCell *editor = g.edit("time", 0);
        key(Qt::Key_F2);
        // Moves the hour to 08 before closing, so the test would notice if the position in the
        // lists were written to the cell without a choice.
        key(Qt::Key_Down);
        click(topRoute(), QPoint(3, 3));
        QVERIFY(!topRoute());
        QCOMPARE(g.value("time", 0), QStringLiteral("07:45"));
        QVERIFY(g.changed.isEmpty());
        QVERIFY(!editor->popupShown());
    }

    void layoutSharesTheWidth_data() {
        QTest::addColumn<double>("width");
        QTest::addColumn<bool>("divider");
        QTest::addColumn<std::optional<double>>("drag");
        QTest::addColumn<bool>("ltr");
        QTest::addColumn<QRectF>("a");
        QTest::addColumn<QRectF>("bar");
        QTest::addColumn<QRectF>("b");
        QTest::newRow("time lists") << 278.0 << false << std::optional<double>() << true << QRectF(0, 0, 139, 300)
                                    << QRectF() << QRectF(139, 0, 139, 300);
        // Without a drag the ratio shares what the bar leaves over: (400 - 10) * 0.5 = 195 for
        // each grid.
        QTest::newRow("divider, no drag") << 400.0 << true << std::optional<double>() << true
                                          << QRectF(0, 0, 195, 300) << QRectF(195, 0, 10, 300) << QRectF(205, 0, 195, 300);
        // A drag offset is where the middle of the bar goes, so 600 would put its left edge at
        // 595. It is held at 400 - 10 = 390, which leaves grid B a width of 0 and not a negative
        // one.
        QTest::newRow("dragged past the end") << 400.0 << true << std::optional<double>(600) << true
                                              << QRectF(0, 0, 390, 300) << QRectF(390, 0, 10, 300) << QRectF(400, 0, 0, 300);
        // The same at the other end: -50 would give a left edge of -55, which is held at 0, so
        // grid A gets no width and grid B the remaining 390.
        QTest::newRow("dragged before the start") << 400.0 << true << std::optional<double>(-50) << true
                                                  << QRectF(0, 0, 0, 300) << QRectF(0, 0, 10, 300) << QRectF(10, 0, 390, 300);
        // The offset still counts from the left: 100 - 5 = 95 is the bar's edge. The grids change
        // sides, with B in the 95 pixels on the left and A in the 295 on the right.
        QTest::newRow("right to left") << 400.0 << true << std::optional<double>(100) << false
                                       << QRectF(105, 0, 295, 300) << QRectF(95, 0, 10, 300) << QRectF(0, 0, 95, 300);
    }
    void layoutSharesTheWidth() {
        QFETCH(double, width);
        QFETCH(bool, divider);
        QFETCH(std::optional<double>, drag);
        QFETCH(bool, ltr);
        QFETCH(QRectF, a);
        QFETCH(QRectF, bar);
        QFETCH(QRectF, b);
        // The ratio of 0.5 has an effect just where no drag is given; an offset replaces it.
        const MosraDualGridLayout l = MosraDualGrid::performLayout({width, 300}, {.ratio = 0.5, .dragOffset = drag}, divider, ltr);
        QCOMPARE(l.gridA, a);
        QCOMPARE(l.divider, bar);
        QCOMPARE(l.gridB, b);
    }

    // The bar follows the pointer, drawn in its drag colour while held.
    void dividerIsDragged() {
        HostWindow host;
        const auto side = [](const QString &field) {
            const MosraColumnPtr c = MosraColumn::make({.title = field, .field = field, .readOnly = true, .width = 150});
            QList<MosraRowPtr> rows;
            for (int i = 0; i < 5; ++i)
                rows.append(MosraRow::create({{field, QString::number(i)}}));
            return MosraDualGridProps{.columns = {c}, .rows = rows};
        };
        // Kept by the test as well as by the grid, so that the offset written during the drag can
        // be read here.
        auto display = std::make_shared<MosraDualGridDisplayRatio>();
        auto *dual = new MosraDualGrid({.propsA = side("a"), .propsB = side("b"), .display = display}, host.win.get());
        dual->setGeometry(10, 10, 400, 300);
        dual->show();
        settle();
        QWidget *bar = dual->divider();
        // The starting place follows from the default ratio: 195 for grid A, then the bar of 10.
        QCOMPARE(bar->geometry(), QRect(195, 0, 10, 300));
        const auto send = [&](QEvent::Type type, QPoint inDual, Qt::MouseButtons buttons) {
            // Worked out anew for each event, as the bar moves during the drag and the same point
            // in the dual grid then has another place within the bar.
            const QPointF local = bar->mapFrom(dual, inDual);
            QMouseEvent e(type, local, bar->mapToGlobal(local), Qt::LeftButton, buttons, {});
            QApplication::sendEvent(bar, &e);
        };
        // Presses at 200, the middle of the bar, which reaches from 195 to 205.
        send(QEvent::MouseButtonPress, {200, 150}, Qt::LeftButton);
        send(QEvent::MouseMove, {260, 150}, Qt::LeftButton);
        send(QEvent::MouseMove, {300, 150}, Qt::LeftButton);
        settle();
        // The offset is the pointer's place in the dual grid, not the distance moved, which would
        // be 100.
        QCOMPARE(display->dragOffset, std::optional<double>(300));
        // With the bar's middle at 300, grid A ends at 300 - 5 = 295 and grid B starts at 305,
        // with 400 - 305 = 95 left for it.
        QCOMPARE(dual->gridA()->geometry(), QRect(0, 0, 295, 300));
        QCOMPARE(bar->geometry(), QRect(295, 0, 10, 300));
        QCOMPARE(dual->gridB()->geometry(), QRect(305, 0, 95, 300));
        auto *divider = qobject_cast<MosraDualGridDividerWidget *>(bar);
        QVERIFY(divider->dragging());
        QCOMPARE(bar->grab().toImage().pixelColor(2, 2), QColor::fromRgba(0xFFDCF5FF));
        // Qt leaves the released button out of the buttons still held, hence NoButton here.
        send(QEvent::MouseButtonRelease, {300, 150}, Qt::NoButton);
        QVERIFY(!divider->dragging());
        // The colour must change back on release without another move of the pointer.
        QCOMPARE(bar->grab().toImage().pixelColor(2, 2), QColor::fromRgba(0xFFFFFFFF));
    }

    // A choice made in grid B still reports where grid A stands.
    void aChoiceCarriesBothGrids() {
        HostWindow host;
        std::optional<MosraDualOnSelectedEvent> chosen;
        const auto side = [](const QString &field) {
            const MosraColumnPtr c = MosraColumn::make({.title = field, .field = field, .readOnly = true, .width = 130});
            QList<MosraRowPtr> rows;
            for (int i = 0; i < 4; ++i)
                rows.append(MosraRow::create({{field, field + QString::number(i)}}));
            return MosraDualGridProps{.columns = {c}, .rows = rows};
        };
        MosraDualGridPopup::open({.context = host.win.get(),
                                  .propsA = side("a"),
                                  .propsB = side("b"),
                                  .onSelected = [&](const MosraDualOnSelectedEvent &e) { chosen = e; }});
        settle();
        // Works for this pop-up too, as the helper just asks the top route for its dual grid,
        // whoever opened it.
        MosraDualGrid *dual = timeLists();
        // Grid A has the focus after opening, so two Downs bring it from a0 to a2 with nothing
        // chosen.
        key(Qt::Key_Down);
        key(Qt::Key_Down);
        click(dual->gridB(), cellCenter(dual->gridB(), 0, 1));
        // The first click just makes b1 current, because grid B stood on b0; the second click is
        // the choice.
        QVERIFY(!chosen);
        click(dual->gridB(), cellCenter(dual->gridB(), 0, 1));
        QVERIFY(chosen && chosen->gridA && chosen->gridB);
        // Grid A was last moved by keys and not tapped, yet its current cell has to be in the
        // event.
        QCOMPARE(MosraValue::text(chosen->gridA->cell->value()), QStringLiteral("a2"));
        QCOMPARE(MosraValue::text(chosen->gridB->cell->value()), QStringLiteral("b1"));
    }
};

KELVO_TEST_CLASS(TestGridTimeAndDualGrid);

// Drives the filter pop-up and checks two things side by side: the rows inside the pop-up, each of
// them one condition, and the number of rows the list below still shows. The list's codes run from
// G000 to G029 and its names from 商品0 to 商品29, which gives the expected counts.
class TestGridFilterPopup : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // F3 in a filter field with no filter yet: one row for that column,
    // Contains, its value being typed; each key filters the grid at once.
    void startsWithARowForTheColumnAndFiltersAsTyped() {
        FilterGrid g;
        g.focusField(0);
        key(Qt::Key_F3);
        MosraGridFilterPopup *popup = FilterGrid::popup();
        QVERIFY(popup);
        QCOMPARE(topRoute()->page()->size(), QSize(602, 450));
        MosraGridStateManager &p = *popup->popupStateManager();
        QCOMPARE(p.refRows().length(), 1);
        QCOMPARE(FilterHelper::columnOf(*p.refRows()[0]), QStringLiteral("code"));
        QCOMPARE(FilterHelper::typeOf(*p.refRows()[0]), MosraFilterType(MosraFilterType::Contains));
        // The value cell is already being edited and has the focus, so typing can start without a
        // click.
        QVERIFY(p.isEditing());
        QCOMPARE(p.currentColumn()->field, QStringLiteral("value"));
        QTest::keyClicks(QApplication::focusWidget(), "G00");
        settle();
        // "G00" is contained in G000 to G009, ten rows; the 7 typed next leaves just G007. Unlike
        // filterBy(), no debounce has to be waited out here.
        QCOMPARE(g.shownRows(), 10);
        QTest::keyClicks(QApplication::focusWidget(), "7");
        settle();
        QCOMPARE(g.shownRows(), 1);
        QVERIFY(g.sm().isFilteredColumn(*g.columns[0]));
    }

    // The clear mark empties the pop-up, which lifts the filter; on an
    // empty pop-up it closes it.
    void clearLiftsTheFilterThenCloses() {
        FilterGrid g;
        g.filterBy(1, "商品1");
        QCOMPARE(g.shownRows(), 11); // 商品1, 商品10 … 商品19
        key(Qt::Key_F3);
        MosraGridFilterPopup *popup = FilterGrid::popup();
        QVERIFY(popup);
        // The pop-up has to start from the filter rows the grid has now, in the same order, and
        // not from a new row for the column.
        QCOMPARE(popup->popupStateManager()->refRows().toList(), g.sm().filterRows());
        FilterGrid::press("filterClear");
        QCOMPARE(g.shownRows(), 30);
        // The rows coming back is not enough; the grid must also count as unfiltered, which is
        // what its title marks go by.
        QVERIFY(!g.sm().hasFilter());
        QVERIFY(topRoute());
        FilterGrid::press("filterClear");
        QVERIFY(!topRoute());
    }

    // The type is picked in the pop-up's own select cell, from a list of the
    // eight types, and filters at once.
    void theTypeIsPickedFromItsList() {
        FilterGrid g;
        g.filterBy(1, "商品2"); // 商品2, 商品20 … 商品29
        QCOMPARE(g.shownRows(), 11);
        key(Qt::Key_F3);
        FilterGrid::editPopupCell(1, 0);
        // Taken before the type list opens, because popupGrid() then gives that list and no longer
        // the filter pop-up's grid.
        auto *typeCell = qobject_cast<MosraPopupCell *>(popupGrid()->cellEditor());
        QVERIFY(typeCell);
        QCOMPARE(typeCell->field()->text(), QStringLiteral("包含"));
        key(Qt::Key_F2);
        MosraGrid *types = popupGrid();
        QCOMPARE(types->stateManager()->refRows().length(), 8);
        // The list's cell holds the type's value, "Contains", while the editor's field shows its
        // display text, 包含.
        QCOMPARE(currentText(types), QStringLiteral("Contains"));
        click(types, cellCenter(types, 0, 1)); // 等于
        click(types, cellCenter(types, 0, 1));
        // The filter pop-up can be found again just because the list above it has closed; it must
        // still hold its row.
        QVERIFY(!FilterGrid::popup()->popupStateManager()->refRows().isEmpty());
        QCOMPARE(FilterHelper::typeOf(*g.sm().filterRows()[0]), MosraFilterType(MosraFilterType::Equals));
        QCOMPARE(typeCell->field()->text(), QStringLiteral("等于"));
        // The value 商品2 stays as it was. Under Equals it no longer matches 商品20 to 商品29, so one of
        // the eleven rows is left.
        QCOMPARE(g.shownRows(), 1);
    }

    // Added rows combine with AND; the remove mark drops the current one.
    void addAndRemoveRows() {
        FilterGrid g;
        g.filterBy(1, "商品1"); // 11 rows
        key(Qt::Key_F3);
        FilterGrid::press("filterAdd");
        // Refers to an object that belongs to the pop-up, so it may be used until the Escape near
        // the end and not after it.
        MosraGridStateManager &p = *FilterGrid::popup()->popupStateManager();
        QCOMPARE(p.refRows().length(), 2);
        // An added row is not tied to the column the pop-up was opened from; it searches all
        // columns until another is picked.
        QCOMPARE(FilterHelper::columnOf(*p.refRows()[1]), FilterHelper::filterFieldAllColumns);
        QCOMPARE(g.shownRows(), 11); // an empty value filters nothing
        FilterGrid::editPopupCell(2, 1);
        QTest::keyClicks(QApplication::focusWidget(), "G01");
        settle();
        // The name condition alone lets 11 rows through. 商品1 itself has the code G001, which does
        // not contain "G01", so the two conditions together leave ten.
        QCOMPARE(g.shownRows(), 10); // 商品1x with G01x: 10 … 19
        // The row with the value just typed is the current one, so it is the one removed, and the
        // name condition applies alone again.
        FilterGrid::press("filterRemove");
        QCOMPARE(p.refRows().length(), 1);
        QCOMPARE(g.shownRows(), 11);
        key(Qt::Key_Escape);
        QVERIFY(!topRoute());
        // Escape closes the pop-up but keeps the filter, since the filter was applied while typing
        // and does not wait for the pop-up to be confirmed.
        QCOMPARE(g.shownRows(), 11);
    }

    // Where no filter field can take F3 (an all-columns row leaves none), F3
    // on the grid opens the pop-up; so does the filtered title's mark.
    void f3AndTheTitleMarkOpenThePopup_data() {
        QTest::addColumn<bool>("byMark");
        QTest::newRow("F3") << false;
        QTest::newRow("title mark") << true;
    }
    void f3AndTheTitleMarkOpenThePopup() {
        QFETCH(bool, byMark);
        FilterGrid g;
        // Set through the state manager, because typing into a filter field would make a row for
        // that one column. With no column named the row searches them all, and "G002" is found in
        // one row.
        g.sm().setFilterWithFilterRows({FilterHelper::createFilterRow({.filterValue = "G002"})});
        settle();
        QCOMPARE(g.shownRows(), 1);
        if (byMark) {
            // The mark is looked for on the name column although the match is in the code: an
            // all-columns condition marks this title as filtered too.
            const auto mark = g.grid->filterMarkRect(*g.columns[1]);
            QVERIFY(mark);
            click(g.grid, mark->center().toPoint());
        } else {
            click(g.grid, cellCenter(g.grid, 1, 0));
            key(Qt::Key_Escape); // editing ends, the grid keeps the focus
            key(Qt::Key_F3);
        }
        QVERIFY(FilterGrid::popup());
        // Both ways must open the pop-up on the existing condition, without adding a row for the
        // clicked column.
        QCOMPARE(FilterGrid::popup()->popupStateManager()->refRows().toList(), g.sm().filterRows());
        key(Qt::Key_Escape);
        QVERIFY(!topRoute());
        // Opening and closing without an edit has to leave the filter as it was.
        QCOMPARE(g.shownRows(), 1);
    }
};

KELVO_TEST_CLASS(TestGridFilterPopup);

#include "tst_grid_popups.moc"
