/*
 * Drives the data list sheet with lists held in memory and with a loader: choosing, clearing,
 * paging, searching, adding, editing and the layout of its cells. Each test starts
 * showDataListSheet, keeps the task, works the sheet found under the top modal route and lets the
 * task finish by a choice or by closing. A result without a value means the sheet was closed with
 * no decision, while an empty list is a decision for nothing. The two loader tests sign in to a
 * sandbox first and fetch partners page by page; the others use small local records.
 */
#include "picker_fixture.h"
#include "support/test_registry.h"
#include "widgets/list/lazy_list.h"
#include "widgets/dialog/input_dialog.h"
#include "widgets/editor/text_editor.h"
#include "widgets/list/data_list_sheet.h"
#include "widgets/list/list_accessories.h"
#include "widgets/text/super_rich_text.h"

#include <QLineEdit>

using namespace pickers;

namespace {
// Records are told apart by id alone, so one passed in as chosen may carry an empty or outdated
// name.
struct Rec {
    int id = 0;
    QString name;
};

// Ids start at 1, so the record in cell i has the id i + 1.
QList<Rec> recs(int n) {
    QList<Rec> out;
    for (int i = 1; i <= n; ++i)
        out.append({i, QStringLiteral("记录%1").arg(i)});
    return out;
}

QList<int> ids(const QList<Rec> &list) {
    QList<int> out;
    for (const auto &r : list)
        out.append(r.id);
    return out;
}

// The sheet uses this to match chosen records with loaded ones. It gives the first position with
// the same id, or -1 when there is none.
int findRec(const QList<Rec> &list, const Rec &r) {
    for (qsizetype i = 0; i < list.size(); ++i)
        if (list[i].id == r.id)
            return int(i);
    return -1;
}

QWidget *recView(const Rec &r, int, bool, std::function<void()>) { return textView(r.name, {.fontSize = 13}); }

// The flags go by position, so style(true, false, false, false, true) turns on multiple choice and
// editing and leaves adding and clearing off.
SheetStyle style(bool multi, bool showAdd = false, bool showClear = false, bool addAtBottom = false, bool showEdit = false) {
    return {.columns = 1,
            .itemHeight = 40,
            .multiSelect = multi,
            .noBottomPadding = false,
            .showAdd = showAdd,
            .showEdit = showEdit,
            .addAtBottom = addAtBottom,
            .title = QStringLiteral("选择记录"),
            .showClear = showClear,
            .padding = Insets::all(10)};
}

// Looked up afresh on each call. It is null when no route is open and also while another page,
// such as the search question, lies on top of the sheet.
BottomDataSheet *sheet() {
    ModalRoute *top = ModalRoute::top();
    return top ? top->page()->findChild<BottomDataSheet *>() : nullptr;
}

// Needs the sheet to be on top, as sheet() is used unchecked. Cells depend on scrolling and
// editing, so ask again after either instead of keeping the pointer.
QWidget *cell(int i) {
    QWidget *w = sheet()->cellWidget(i);
    return w;
}

// Null when the sheet has no button of that name; tests use this to check that a button is left
// out.
ExIconButton *header(const char *name) { return sheet()->headerButton(QString::fromLatin1(name)); }

// Partners of the sandbox, a page at a time, searched with `q`.
QCoro::Task<QList<Map>> partnerPage(int page, int pageSize, QString q) {
    // This list and the by-value q live in the coroutine frame, so they last across the wait below
    // and onSuccess can fill the list by reference.
    QList<Map> out;
    RequestArgs<> args{.url = QStringLiteral("base/tp/list"),
                       .getParam = QueryParams{{QStringLiteral("page"), page},
                                               {QStringLiteral("page_size"), pageSize},
                                               {QStringLiteral("q"), q}},
                       .onSuccess = [&out](std::optional<Map> reply, int) {
                           for (const auto &row : reply->at("data"))
                               out.append(row);
                       }};
    auto call = DioUtils::instance().requestNetwork(std::move(args));
    co_await call;
    co_return out;
}

// The same rule as findRec for JSON rows: the ids are compared as JSON values, so both rows need
// one, and a number does not match a string.
int findPartner(const QList<Map> &list, const Map &m) {
    for (qsizetype i = 0; i < list.size(); ++i)
        if (list[i]["id"] == m["id"])
            return int(i);
    return -1;
}

QWidget *partnerView(const Map &m, int, bool, std::function<void()>) {
    return textView(QString::fromStdString(m["name"].get<std::string>()), {.fontSize = 13});
}

// With a page loader in place of a held list the sheet asks for its rows itself, passing the page,
// the page size and the search text.
auto openPartners(bool multi) {
    return showDataListSheet<Map>(findPartner, {}, partnerView, style(multi),
                                  {.dataListBuilder = [](int p, int s, QString q) { return partnerPage(p, s, std::move(q)); }});
}

// Answers the search question of the sheet with `text`.
void searchFor(const QString &text) {
    clickButton(header("sheetSearch"));
    // The question is a route of its own above the sheet, so its editor is sought under the top
    // route. A failure here leaves only this helper; the calling test runs on.
    QTRY_VERIFY(ModalRoute::top() && ModalRoute::top()->page()->findChild<TextEditor *>());
    auto *editor = ModalRoute::top()->page()->findChild<TextEditor *>();
    editor->input()->setFocus();
    typeText(editor->field(), text);
    clickButton(ModalRoute::top()->page()->findChild<ExIconButton *>("okButton"));
    // The sheet is found again only once the question is gone from the top. The reply may still be
    // on its way, so callers also poll searchText() and isLoading().
    QTRY_VERIFY(sheet());
}

// Keeps a missing result apart from an empty one, which a plain list of ids could not do.
std::optional<QList<int>> idsOf(const std::optional<QList<Rec>> &r) {
    return r ? std::optional<QList<int>>(ids(*r)) : std::nullopt;
}
} // namespace

class TestDataListSheet : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void singleChoiceClosesWithTheCell() {
        Screen screen;
        auto task = showDataListSheet<Rec>(findRec, {}, recView, style(false), {.dataList = recs(5)});
        QVERIFY(sheet());
        QCOMPARE(sheet()->width(), 500);
        QVERIFY(!header("sheetSearch")); // a held list is not searched
        QVERIFY(!header("sheetConfirm"));
        // The fourth cell, so the id that comes back is 4.
        press(cell(3));
        QTRY_VERIFY(task.isReady());
        QCOMPARE(idsOf(QCoro::waitFor(task)), std::optional<QList<int>>(QList<int>{4}));
    }

    // Chosen records outlast the page they are on: one never loaded stays chosen.
    void multipleChoiceKeepsEveryChoice() {
        Screen screen;
        // Record 40 lies on the second page, which is never loaded here. From {40, 1} the presses
        // take out 1 and add 3, and the result keeps the order of choosing: {40, 3}.
        auto task = showDataListSheet<Rec>(findRec, {Rec{40, "记录40"}, Rec{1, "记录1"}}, recView, style(true),
                                           {.dataList = recs(65)});
        QCOMPARE(sheet()->loadedCount(), 30);
        QVERIFY(sheet()->isChosen(0));
        press(cell(0)); // off
        press(cell(2)); // on
        QVERIFY(!sheet()->isChosen(0));
        QVERIFY(sheet()->isChosen(2));
        clickButton(header("sheetConfirm"));
        QTRY_VERIFY(task.isReady());
        QCOMPARE(idsOf(QCoro::waitFor(task)), std::optional<QList<int>>(QList<int>{40, 3}));
    }

    void checkAllAndUncheckAll_data() {
        QTest::addColumn<QList<int>>("before");
        QTest::addColumn<QList<int>>("after");
        // One ticked record out of four is enough for the button to clear instead of ticking the
        // rest.
        QTest::newRow("chosen beforehand: the first press clears") << QList<int>{2} << QList<int>{};
        QTest::newRow("none chosen: the first press ticks all") << QList<int>{} << QList<int>{1, 2, 3, 4};
    }
    void checkAllAndUncheckAll() {
        QFETCH(QList<int>, before);
        QFETCH(QList<int>, after);
        Screen screen;
        QList<Rec> chosen;
        // The names stay empty, because findRec needs only the ids to find these records in the
        // list.
        for (int id : before)
            chosen.append({id, QString()});
        auto task = showDataListSheet<Rec>(findRec, chosen, recView, style(true), {.dataList = recs(4)});
        clickButton(header("sheetToggleAll"));
        // The expected result is either all four or none, so whether it is empty tells the
        // expected tick of each cell.
        for (int i = 0; i < 4; ++i)
            QCOMPARE(sheet()->isChosen(i), !after.isEmpty());
        clickButton(header("sheetConfirm"));
        QTRY_VERIFY(task.isReady());
        QCOMPARE(idsOf(QCoro::waitFor(task)), std::optional<QList<int>>(after));
    }

    void clearIsAChoiceClosingIsNot_data() {
        QTest::addColumn<QString>("how");
        QTest::addColumn<std::optional<QList<int>>>("result");
        QTest::newRow("清除") << "clear" << std::optional<QList<int>>(QList<int>{});
        QTest::newRow("close button") << "close" << std::optional<QList<int>>();
        QTest::newRow("press outside") << "outside" << std::optional<QList<int>>();
    }
    void clearIsAChoiceClosingIsNot() {
        QFETCH(QString, how);
        QFETCH(std::optional<QList<int>>, result);
        Screen screen;
        // Record 1 is chosen beforehand, so a cleared result can be told from one that merely
        // hands the old choice back.
        auto task = showDataListSheet<Rec>(findRec, {Rec{1, ""}}, recView, style(false, false, true), {.dataList = recs(3)});
        if (how == "clear")
            clickButton(header("sheetClear"));
        else if (how == "close")
            clickButton(header("sheetClose"));
        else
            pressOutside();
        QTRY_VERIFY(task.isReady());
        QCOMPARE(idsOf(QCoro::waitFor(task)), result);
    }

    void heldListPagesOf30_data() {
        QTest::addColumn<int>("count");
        QTest::addColumn<QList<int>>("loaded");
        // The counts after each page: two full ones of 30, then 5 more, and that short page ends
        // the list.
        QTest::newRow("65") << 65 << QList<int>{30, 60, 65};
        // The second page is full, so it does not show that it is the last. One more step adds
        // nothing and the count stays at 60.
        QTest::newRow("exactly 60: a third, empty page ends it") << 60 << QList<int>{30, 60, 60};
    }
    void heldListPagesOf30() {
        QFETCH(int, count);
        QFETCH(QList<int>, loaded);
        Screen screen;
        auto task = showDataListSheet<Rec>(findRec, {}, recView, style(false), {.dataList = recs(count)});
        QCOMPARE(sheet()->loadedCount(), loaded[0]);
        QVERIFY(sheet()->grid()->builtRows().size() < 30); // only the rows in sight are built
        // Starts at 1, since the first page is there on opening. The check before each scroll
        // proves that the sheet does not call itself complete too early, even with all 60 loaded.
        for (qsizetype i = 1; i < loaded.size(); ++i) {
            QVERIFY(!sheet()->isLastPage());
            scrollToEnd(sheet()->grid());
            QTRY_COMPARE(sheet()->loadedCount(), loaded[i]);
        }
        QVERIFY(sheet()->isLastPage());
        QCOMPARE(sheet()->footer()->text(), QString()); // no count line for a held list
        // The last record, whose id equals the count. The scrolling above has brought its row into
        // sight, and only such rows are built.
        press(cell(count - 1));
        QTRY_VERIFY(task.isReady());
        QCOMPARE(idsOf(QCoro::waitFor(task)), std::optional<QList<int>>(QList<int>{count}));
    }

    void loaderPagesAndSearches() {
        TestSandbox sb;
        nettest::signIn(sb);
        Screen screen;
        // Forgets what was asked during signing in, so the queries counted below come from this
        // sheet.
        sb.server().clearRequests();
        auto task = openPartners(false);
        QTRY_COMPARE(sheet()->loadedCount(), 30);
        QVERIFY(header("sheetSearch"));
        scrollToEnd(sheet()->grid());
        QTRY_COMPARE(sheet()->loadedCount(), 60);
        scrollToEnd(sheet()->grid());
        QTRY_COMPARE(sheet()->loadedCount(), 77); // 62 customers and 15 suppliers
        QVERIFY(sheet()->isLastPage());
        QCOMPARE(sheet()->footer()->text(), QString("全部共77条数据"));
        const QList<Query> asked = queriesOf(sb, "base/tp/list");
        // 77 rows in pages of 30 take three requests: 30, 30 and 17. The last one is short, so no
        // fourth request follows.
        QCOMPARE(asked.size(), 3);
        QCOMPARE(asked[2], (Query{{"page", "3"}, {"page_size", "30"}, {"q", ""}}));

        searchFor(QStringLiteral("温州"));
        // Both conditions are needed: the search text alone does not show that the new rows have
        // arrived.
        QTRY_VERIFY(sheet()->searchText() == "温州" && !sheet()->isLoading());
        QCOMPARE(queriesOf(sb, "base/tp/list").last(), (Query{{"page", "1"}, {"page_size", "30"}, {"q", "温州"}}));
        QVERIFY(sheet()->loadedCount() > 0);
        // itemAt() hands out a std::any, so the cast must name the exact record type of the sheet;
        // another type would throw.
        for (int i = 0; i < sheet()->loadedCount(); ++i)
            QVERIFY(QString::fromStdString(std::any_cast<Map>(sheet()->itemAt(i))["name"].get<std::string>()).contains("温州"));
        press(cell(0));
        QTRY_VERIFY(task.isReady());
    }

    // A search started while a page loads wins over the older reply, and
    // what was ticked before the search stays ticked.
    void newestResetWinsAndChoicesStay() {
        TestSandbox sb;
        nettest::signIn(sb);
        Screen screen;
        auto task = openPartners(true);
        QTRY_COMPARE(sheet()->loadedCount(), 30);
        press(cell(1)); // 杭州四季青服饰批发部
        press(cell(2)); // 潮牌工坊（万达店）
        // Set before the scroll, because it applies to the next request for this path, which has
        // to be page 2 and not the search.
        sb.server().delayNext("GET", "base/tp/list", 800);
        sheet()->grid()->verticalScrollBar()->setValue(sheet()->grid()->verticalScrollBar()->maximum());
        QTRY_VERIFY(sheet()->isLoading()); // page 2, held back
        // The search starts while page 2 is still under way, so two replies are due and the older
        // request is answered last.
        searchFor(QStringLiteral("温州"));
        QTRY_VERIFY(sheet()->searchText() == "温州" && !sheet()->isLoading());
        const int found = sheet()->loadedCount();
        // Below 30, so the full first page loaded earlier is no longer in the list.
        QVERIFY(found > 0 && found < 30);
        QTRY_COMPARE(DioUtils::pendingCalls(), 0); // the held-back page 2 arrives, and is dropped
        // One turn of the event loop lets work posted by the late reply run; without it the count
        // below could be read too early.
        QTest::qWait(0);
        QCOMPARE(sheet()->loadedCount(), found);
        // One page of search results has come in and page() reads 2; the dropped reply has not
        // moved it any further.
        QCOMPARE(sheet()->page(), 2);
        press(cell(0));
        clickButton(header("sheetConfirm"));
        QTRY_VERIFY(task.isReady());
        const auto chosen = QCoro::waitFor(task);
        QVERIFY(chosen);
        QList<int> got;
        for (const auto &m : *chosen)
            got.append(m["id"].get<int>());
        // Two ticks from before the search and one after it. Had the first hit been among the
        // earlier two, the press would have unticked it and the size would be smaller.
        QCOMPARE(got.size(), 3);
        // Cells 1 and 2 of the first page hold the ids 2 and 3. The third id depends on which
        // partner the search lists first, so it is left unchecked.
        QCOMPARE(got.mid(0, 2), (QList<int>{2, 3}));
    }

    void addingRecords_data() {
        QTest::addColumn<bool>("multi");
        QTest::addColumn<bool>("fromHeader");
        QTest::addColumn<QList<int>>("result");
        QTest::newRow("single, add cell: the first created") << false << false << QList<int>{101};
        QTest::newRow("single, header: the last created") << false << true << QList<int>{102};
        QTest::newRow("multiple: the last created joins the choice") << true << false << QList<int>{102};
    }
    void addingRecords() {
        QFETCH(bool, multi);
        QFETCH(bool, fromHeader);
        QFETCH(QList<int>, result);
        Screen screen;
        int asked = 0;
        auto task = showDataListSheet<Rec>(findRec, {}, recView, style(multi, true),
                                           {.dataList = recs(12), .onAddPressed = [&asked]() -> QCoro::Task<QList<Rec>> {
                                                ++asked;
                                                // Two records are made, so that the first and the
                                                // last differ and the result shows which of them was
                                                // taken.
                                                co_return QList<Rec>{{101, "新建1"}, {102, "新建2"}};
                                            }});
        QCOMPARE(sheet()->itemCount(), 13); // the add cell after the records
        QVERIFY(header("sheetAdd")->isVisible()); // more than 10 loaded
        if (fromHeader) {
            clickButton(header("sheetAdd"));
        } else {
            // The add cell follows the twelve records at index 12. It may be out of sight, so the
            // test scrolls and polls until the cell is there.
            scrollToEnd(sheet()->grid());
            QTRY_VERIFY(cell(12));
            press(cell(12));
        }
        // Read without polling: a QCoro task starts running when it is called, so the handler has
        // counted by the time the press returns.
        QCOMPARE(asked, 1);
        // With a single choice the new record closes the sheet by itself. With several the sheet
        // stays open and has to be confirmed.
        if (multi) {
            // The created records follow the held ones; the newest is ticked.
            QTRY_COMPARE(sheet()->loadedCount(), 14);
            // 12 held records and 2 new ones: index 12 is 101 and index 13 is 102, the only one of
            // the two that gets ticked.
            QCOMPARE(std::any_cast<Rec>(sheet()->itemAt(13)).id, 102);
            QVERIFY(sheet()->isChosen(13));
            QVERIFY(!sheet()->isChosen(12));
            clickButton(header("sheetConfirm"));
        }
        QTRY_VERIFY(task.isReady());
        QCOMPARE(idsOf(QCoro::waitFor(task)), std::optional<QList<int>>(result));
    }

    void editReplacesTheRecordEverywhere() {
        Screen screen;
        auto task = showDataListSheet<Rec>(findRec, {Rec{2, "记录2"}}, recView, style(true, false, false, false, true),
                                           {.dataList = recs(3), .onEditPressed = [](Rec r) -> QCoro::Task<Rec> {
                                                r.name = QStringLiteral("改名") + QString::number(r.id);
                                                co_return r;
                                            }});
        // The name of the edit button ends with the index of its cell.
        clickButton(cell(1)->findChild<ExIconButton *>("sheetEdit1"));
        QTRY_COMPARE(std::any_cast<Rec>(sheet()->itemAt(1)).name, QString("改名2"));
        // Record 2 was chosen beforehand; had the click also counted as a press on the cell, it
        // would now be unticked.
        QVERIFY(sheet()->isChosen(1)); // editing is not a tap
        QVERIFY(cell(1)->findChild<SuperRichText *>());
        // The cell is looked up again after the edit, since its view has to show the new name.
        QCOMPARE(cell(1)->findChild<SuperRichText *>()->text(), QString("改名2"));
        clickButton(header("sheetConfirm"));
        QTRY_VERIFY(task.isReady());
        const auto chosen = QCoro::waitFor(task);
        QCOMPARE(chosen->size(), 1);
        // The sheet holds the chosen record apart from the loaded one. Were only the list updated,
        // the old name would come back here.
        QCOMPARE(chosen->first().name, QString("改名2"));
    }

    // With nothing loaded no grid and no footer are shown, only an add cell
    // when records can be made (else nothing could be added at all).
    void nothingLoaded_data() {
        QTest::addColumn<bool>("showAdd");
        QTest::newRow("no adding") << false;
        QTest::newRow("adding") << true;
    }
    void nothingLoaded() {
        QFETCH(bool, showAdd);
        Screen screen;
        auto task = showDataListSheet<Rec>(findRec, {}, recView, style(false, showAdd, true), {.dataList = QList<Rec>{}});
        // The add cell alone makes up one row; without it the grid has none and is hidden.
        QCOMPARE(sheet()->grid()->rowCount(), showAdd ? 1 : 0);
        QCOMPARE(sheet()->grid()->isVisible(), showAdd);
        QVERIFY(!sheet()->footer()->isVisible());
        // The height is checked only without adding, when no cell adds to it and 90 is left for
        // the fixed parts.
        if (showAdd)
            QVERIFY(cell(0));
        else
            QCOMPARE(sheet()->height(), 50 + 20 + 10 + 10);
        // The clear button works with nothing loaded and still gives an empty list, not a missing
        // result.
        clickButton(header("sheetClear"));
        QTRY_VERIFY(task.isReady());
        QCOMPARE(idsOf(QCoro::waitFor(task)), std::optional<QList<int>>(QList<int>{}));
    }

    void pinnedAddBarAndHeaderAdd() {
        Screen screen;
        auto task = showDataListSheet<Rec>(findRec, {}, recView, style(false, true, false, true),
                                           {.dataList = recs(11), .onAddPressed = []() -> QCoro::Task<QList<Rec>> {
                                                co_return QList<Rec>{{201, "甲"}, {202, "乙"}};
                                            }});
        // With the bar at the bottom, adding takes up no cell, so the count equals the 11 records;
        // with an add cell it would be 12.
        QCOMPARE(sheet()->itemCount(), 11); // no add cell
        QVERIFY(header("sheetAdd")->isVisible());
        QWidget *bar = sheet()->findChild<QWidget *>("sheetAddBar");
        QVERIFY(bar && bar->isVisible());
        // QRect::bottom() is the last row of pixels inside the rectangle, so a bar flush with the
        // sheet ends at its height less 1.
        QCOMPARE(sheet()->addBar()->geometry().bottom(), sheet()->height() - 1);
        press(bar);
        QTRY_VERIFY(task.isReady());
        // The bar acts like the add cell, not like the header button: the first created record is
        // taken, 201 and not 202.
        QCOMPARE(idsOf(QCoro::waitFor(task)), std::optional<QList<int>>(QList<int>{201}));
    }

    void gridCellsShareTheWidth() {
        Screen screen;
        SheetStyle three = style(false);
        three.columns = 3;
        three.itemHeight = 66;
        auto task = showDataListSheet<Rec>(findRec, {}, recView, three, {.dataList = recs(7)});
        // Seven records in three columns fill rows of 3, 3 and 1.
        QCOMPARE(sheet()->grid()->rowCount(), 3);
        const QRect a = cell(0)->geometry();
        const QRect b = cell(1)->geometry();
        QCOMPARE(a.height(), 66);
        // QRect::right() is the last column of pixels inside the cell, hence the extra 1. The gap
        // between two cells is 5.
        QCOMPARE(b.x() - a.right() - 1, 5);
        // The cells of one row share a parent widget; cell 3 begins the next row and so has
        // another.
        QCOMPARE(cell(0)->parentWidget(), cell(2)->parentWidget());
        QVERIFY(cell(3)->parentWidget() != cell(0)->parentWidget());
        clickButton(header("sheetClose"));
        QTRY_VERIFY(task.isReady());
    }
};

KELVO_TEST_CLASS(TestDataListSheet);
#include "tst_data_list_sheet.moc"
