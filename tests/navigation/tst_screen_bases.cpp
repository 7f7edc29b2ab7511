/*
 * Checks the base classes of record screens, windows and paged lists through small subclasses that
 * count calls and answer loads from a script. For lists, a Plan holds the size of each answer and
 * notes the pages asked for, and its Gate can hold an answer back so that the loading state can be
 * looked at. The tests show a list, let it settle until no load is running, scroll it, and compare
 * the pages asked with the rows held. A list keeps a reference to its Plan, so the Plan is
 * declared first and outlives it.
 */
#include "nav_fixture.h"
#include "widgets/list/lazy_list.h"
#include "support/drive.h"
#include "support/test_registry.h"
#include "util/state_page/group_list_page_state.h"
#include "util/state_page/info_page_state.h"
#include "util/state_page/list_page_state.h"
#include "widgets/button/ex_icon_button.h"
#include "widgets/dialog/custom_dialog.h"
#include "widgets/list/list_accessories.h"
#include "widgets/text/super_rich_text.h"
#include "widgets/widget_helpers.h"

#include <QLabel>
#include <QLineEdit>
#include <QScrollArea>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTest>
#include <qcoro/qcorosignal.h>

using namespace navtest;

namespace {
// Holds page loads until opened.
class Gate : public QObject {
    Q_OBJECT
public:
    bool closed = false;
    // The flag is cleared before the signal, so that a load started by a resumed one passes
    // straight through; the other way round it could find the gate closed and wait for a signal
    // that has already gone.
    void open() {
        closed = false;
        Q_EMIT opened();
    }
Q_SIGNALS:
    void opened();
};

class SampleInfo : public InfoPageState {
public:
    int saves = 0, loads = 0;
    // Counted outside the page: the closing route deletes it.
    std::shared_ptr<int> leaveAsks = std::make_shared<int>(0);
    std::optional<bool> leave; // none: the base's answer
    // False imitates a screen that does nothing on save; the counter then stays where it was.
    bool ownSave = true;

protected:
    QString title() override { return QStringLiteral("客户资料"); }
    QWidget *buildBody() override {
        auto *body = new QWidget;
        auto *l = new QVBoxLayout(body);
        l->addWidget(new QLabel(QStringLiteral("客户名称")));
        auto *field = new QLineEdit;
        // The name by which the key tests find this field to put the cursor in it.
        field->setObjectName(QStringLiteral("field"));
        l->addWidget(field);
        return body;
    }
    QCoro::Task<> loadData() override {
        ++loads;
        co_return;
    }
    void onSaveInfo() override {
        if (ownSave)
            ++saves;
    }

public:
    QCoro::Task<bool> onWillPopScope() override {
        // Counted before the answer is chosen, so a refusal counts as well.
        ++*leaveAsks;
        if (leave)
            co_return *leave;
        // Without an answer of its own the screen hands the question to the base, which is how the
        // default is tested.
        co_return co_await InfoPageState::onWillPopScope();
    }
};

// The n-th load answers sizes[n] rows (-1: the load failed), numbered on.
struct Plan {
    // Loads past the end of this list answer no rows, so an unexpected extra load shows up in
    // asked and not as a crash.
    QList<int> sizes;
    QList<int> asked;
    QList<int> askedSize;
    Gate gate;
    // Numbering runs on over all answers: after a first page of 20 the next one starts at 20. A
    // row's value therefore tells which answer it came from.
    int next = 0;

    // The request is noted before the wait at the gate, so asked already holds a load that is
    // still pending.
    QCoro::Task<std::optional<QList<int>>> answer(int page, int pageSize) {
        asked.append(page);
        askedSize.append(pageSize);
        if (gate.closed)
            co_await qCoro(&gate, &Gate::opened);
        // The place of this load in the plan, which holds as long as loads do not overlap: another
        // request noted during the wait would shift it.
        const qsizetype call = asked.size() - 1;
        const int n = call < sizes.size() ? sizes[call] : 0;
        // No value means the load failed; an empty list means it worked and found nothing. The
        // list has to treat the two differently.
        if (n < 0)
            co_return std::nullopt;
        QList<int> rows;
        for (int i = 0; i < n; ++i)
            rows.append(next++);
        co_return rows;
    }
};

class SampleList : public ListPageState<int> {
public:
    explicit SampleList(Plan &plan, int rowHeight = 40, std::optional<int> size = std::nullopt)
        : plan_(plan), rowHeight_(rowHeight), size_(size) {}
    QList<int> pressed;

protected:
    QCoro::Task<> initialData() override {
        // Without a size the base's own pageSize stays, so the default is what gets tested.
        if (size_)
            pageSize = *size_;
        co_return;
    }
    QCoro::Task<std::optional<QList<int>>> loadPageData(int page) override { return plan_.answer(page, pageSize); }
    QWidget *title() override { return textView(QStringLiteral("库存预警"), {.fontSize = 15}); }
    QWidget *buildListItem(int, const int &row) override {
        auto *l = new QLabel(QString::number(row));
        // A fixed height lets the tests work out how many rows fill the view.
        l->setFixedHeight(rowHeight_);
        return l;
    }
    void onPressedItem(const int &row) override { pressed.append(row); }

private:
    Plan &plan_;
    int rowHeight_;
    std::optional<int> size_;
};

class SampleWindow : public WindowState {
public:
    // bodies shows whether the body is built more than once, closeAsks whether a close request
    // reached the hook.
    int closeAsks = 0, bodies = 0;

protected:
    QWidget *title() override { return textView(QStringLiteral("Kelvo进销存ERP管理软件")); }
    QWidget *body() override {
        ++bodies;
        auto *b = new QLabel(QStringLiteral("正文"));
        b->setObjectName(QStringLiteral("body"));
        return b;
    }
    void onWindowClose() override { ++closeAsks; }
};

struct Bill {
    QString day;
    int id;
};

class SampleGroups : public GroupListPageState<Bill, QString> {
public:
    explicit SampleGroups(Plan &plan) : plan_(plan) {}

protected:
    QCoro::Task<std::optional<QList<Bill>>> loadPageData(int page) override {
        auto rows = co_await plan_.answer(page, pageSize);
        // A failure is passed on as a failure; an empty list here would look like the end of the
        // data.
        if (!rows)
            co_return std::nullopt;
        QList<Bill> out;
        // Five bills share a day: 0 to 4 fall on 2026-12-10 and 15 to 18 on 2026-12-13, so 19
        // bills make four days.
        for (int n : *rows)
            out.append({QStringLiteral("2026-12-%1").arg(10 + n / 5), n});
        co_return out;
    }
    QWidget *title() override { return textView(QStringLiteral("批次效期")); }
    QWidget *listContainer(QWidget *list) override { return list; }
    QString groupByValue(const Bill &b) override { return b.day; }
    QWidget *buildGroupItem(const Bill &b) override { return new QLabel(b.day); }
    QWidget *buildListItem(const Bill &b, GroupPosition) override {
        auto *l = new QLabel(QString::number(b.id));
        l->setFixedHeight(40);
        return l;
    }

private:
    Plan &plan_;
};

// Shows a list screen in a window of the given height.
template <typename L>
std::unique_ptr<L> shown(std::unique_ptr<L> list, int height = 500) {
    // Sized before it is shown, because the height of the view decides whether the list goes on
    // loading after its first page. The outcome of the wait for exposure is ignored, so the test
    // goes on either way.
    list->resize(400, height);
    list->show();
    (void)QTest::qWaitForWindowExposed(list.get(), kelvo::test::kPatienceMs);
    return list;
}

// Waits twice because the end of one load may start another in the next turn of the event loop. A
// longer chain needs a further call. A timeout marks the test as failed but returns only from this
// helper, not from the test.
void settle(PagedListBase *l) {
    QTest::qWait(0);
    QTRY_VERIFY(!l->isLoading);
    QTest::qWait(0);
    QTRY_VERIFY(!l->isLoading);
}

void scrollToEnd(PagedListBase *l) {
    QTest::qWait(0);
    QScrollBar *bar = l->scrollController();
    // From a little above the end, as a wheel turn would.
    bar->setValue(std::max(0, bar->maximum() - 10));
    // A scroll bar signals only a change of value. The step back above makes this a real move even
    // when the bar already stood at its end.
    bar->setValue(bar->maximum());
    settle(l);
}

// A footer that is hidden and has no height counts as having no text, whatever it still holds.
QString footerText(const ListFooter *f) { return f->isVisible() || f->height() > 0 ? f->text() : QString(); }
} // namespace

class TestInfoPage : public QObject {
    Q_OBJECT

    // A record screen in a floating window, with the keyboard on it.
    QCoro::Task<std::any> open(SampleInfo *page, bool dismissible = false) {
        // The window takes over the page, so a test must not touch the page after closing unless
        // it holds a QPointer to it.
        auto task = FormRoutes::inst().to(page, {.barrierDismissible = dismissible});
        co_return co_await std::move(task);
    }

private Q_SLOTS:
    void keys_data() {
        QTest::addColumn<int>("key");
        QTest::addColumn<int>("modifiers");
        QTest::addColumn<int>("saves");
        QTest::addColumn<bool>("closed");
        QTest::addColumn<bool>("inField");
        QTest::newRow("Alt+S in a field") << int(Qt::Key_S) << int(Qt::AltModifier) << 1 << false << true;
        // The same letter without Alt has to reach the field as text and must not save.
        QTest::newRow("S in a field types") << int(Qt::Key_S) << int(Qt::NoModifier) << 0 << false << true;
        QTest::newRow("Esc in a field cancels") << int(Qt::Key_Escape) << int(Qt::NoModifier) << 0 << true << true;
        QTest::newRow("Alt+S saves once") << int(Qt::Key_S) << int(Qt::AltModifier) << 1 << false << false;
        QTest::newRow("S alone does not") << int(Qt::Key_S) << int(Qt::NoModifier) << 0 << false << false;
        QTest::newRow("Esc cancels") << int(Qt::Key_Escape) << int(Qt::NoModifier) << 0 << true << false;
        QTest::newRow("Alt+Esc cancels") << int(Qt::Key_Escape) << int(Qt::AltModifier) << 0 << true << false;
        QTest::newRow("other keys pass") << int(Qt::Key_A) << int(Qt::AltModifier) << 0 << false << false;
    }
    void keys() {
        QFETCH(int, key);
        QFETCH(int, modifiers);
        QFETCH(int, saves);
        QFETCH(bool, closed);
        QFETCH(bool, inField);
        MainHost h;
        auto *page = new SampleInfo;
        QPointer<SampleInfo> guard(page);
        // Taken before any key is sent: Esc closes the window and deletes the page, while this
        // counter lives on.
        const std::shared_ptr<int> leaveAsks = page->leaveAsks;
        auto task = open(page);
        QTRY_VERIFY(page->isVisible());
        // The window must bring the keyboard to its screen by itself; without that the shortcuts
        // would go to whatever had the focus before.
        QTRY_VERIFY(QApplication::focusWidget() && page->isAncestorOf(QApplication::focusWidget()));
        auto *field = page->findChild<QLineEdit *>("field");
        if (inField) {
            field->setFocus();
            QTRY_COMPARE(QApplication::focusWidget(), field);
        }
        // Sent to the focused widget, as real typing is, so a field gets the key before the page
        // around it does.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key(key), Qt::KeyboardModifiers(modifiers));
        QTest::qWait(0);
        // After a cancel the page may be gone, so its counters are read only while the guard still
        // holds it.
        if (guard)
            QCOMPARE(page->saves, saves);
        // Plain S leaves "s" in the field. Alt+S and Esc leave it empty, so the shortcut does not
        // type its letter as well.
        if (guard && inField)
            QCOMPARE(field->text(), QString(key == Qt::Key_S && !modifiers ? "s" : ""));
        QCOMPARE(task.isReady(), closed);
        if (closed) {
            QVERIFY(!QCoro::waitFor(task).has_value());
            QCOMPARE(*leaveAsks, 0); // cancel closes without the leave question
        } else {
            QCOMPARE(page->loads, 1);
            // Closes the window that the key left open, so that the task does not outlive the test
            // unfinished.
            Routes::inst().back();
        }
    }

    void saveButtonAndTitle() {
        MainHost h;
        auto *page = new SampleInfo;
        auto task = open(page);
        QTRY_VERIFY(page->isVisible());
        auto *save = buttonWithText(page, "保存");
        QVERIFY(save);
        QCOMPARE(save->args().tooltip, QString("热键【Alt+S】"));
        QCOMPARE(*save->args().icon, InfoPageState::kSaveIcon);
        QTRY_COMPARE(page->loads, 1);
        QTRY_VERIFY(QApplication::focusWidget() && page->isAncestorOf(QApplication::focusWidget()));
        // The button goes through the same hook as Alt+S, so the same counter rises.
        clickButton(save);
        QCOMPARE(page->saves, 1);
        auto *title = page->findChild<SuperRichText *>("infoTitle");
        QVERIFY(title);
        QCOMPARE(title->text(), QString("客户资料"));
        // A screen without its own save: Alt+S does nothing and the window stays.
        page->ownSave = false;
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_S, Qt::AltModifier);
        QCOMPARE(page->saves, 1);
        QVERIFY(!task.isReady());
        QCOMPARE(page->loads, 1);
        // A screen closes with a value of its own choice, which the opener reads from the task.
        Routes::inst().back(true);
        QCOMPARE(anyAs<bool>(QCoro::waitFor(task)), std::optional<bool>(true));
    }

    // The title bar drags the floating window it stands in.
    void titleMovesTheWindow() {
        MainHost h;
        auto *page = new SampleInfo;
        auto task = open(page);
        QTRY_VERIFY(page->isVisible());
        // The frame moves, not the page inside it, so the position is read from the route's page.
        QWidget *frame = ModalRoute::top()->page();
        const QPoint before = frame->pos();
        auto *strip = page->findChild<MouseMovedTitle *>();
        QVERIFY(strip && strip->draggable());
        QTest::mousePress(strip, Qt::LeftButton, {}, QPoint(50, 10));
        // The move is built by hand to carry the held left button among its buttons. From (50, 10)
        // to (80, 30) is a way of 30 across and 20 down, the distance the frame must travel.
        QMouseEvent move(QEvent::MouseMove, QPointF(80, 30), strip->mapToGlobal(QPointF(80, 30)), Qt::NoButton,
                         Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(strip, &move);
        drive::release(strip, Qt::LeftButton, {}, QPoint(80, 30));
        QTRY_COMPARE(frame->pos(), before + QPoint(30, 20));
        Routes::inst().back();
    }

    // Leaving by the barrier asks onWillPopScope: yes by default.
    void leaveHook_data() {
        QTest::addColumn<int>("answer"); // -1: the base's
        QTest::addColumn<bool>("closed");
        QTest::newRow("default yes") << -1 << true;
        QTest::newRow("screen says yes") << 1 << true;
        QTest::newRow("screen says no") << 0 << false;
    }
    void leaveHook() {
        QFETCH(int, answer);
        QFETCH(bool, closed);
        MainHost h;
        auto *page = new SampleInfo;
        // With -1 the optional stays empty and the base's answer decides.
        if (answer >= 0)
            page->leave = answer == 1;
        const std::shared_ptr<int> leaveAsks = page->leaveAsks;
        auto task = open(page, true);
        QTRY_VERIFY(page->isVisible());
        // The point (5, 5) lies outside the centred window, so the press lands on the barrier.
        drive::click(ModalRoute::top(), Qt::LeftButton, {}, QPoint(5, 5));
        QTest::qWait(0);
        // Exactly one question for one press; asking twice could show a screen's own prompt twice.
        QCOMPARE(*leaveAsks, 1);
        QCOMPARE(task.isReady(), closed);
        // back() closes the window although the hook said no, and without it the wait below would
        // never end.
        if (!closed)
            Routes::inst().back();
        QVERIFY(!QCoro::waitFor(task).has_value());
    }
};

class TestWindowState : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // The body fills the window; the 45-pixel title strip lies over its top.
    // On Linux the window's close request is not taken over.
    void frameAndClose() {
        auto win = std::make_unique<SampleWindow>();
        win->resize(800, 600);
        win->show();
        QVERIFY(QTest::qWaitForWindowExposed(win.get(), kelvo::test::kPatienceMs));
        auto *strip = win->findChild<QWidget *>("windowTitleStrip");
        auto *body = win->findChild<QWidget *>("body");
        QVERIFY(strip && body);
        QCOMPARE(strip->geometry(), QRect(0, 0, 800, WindowState::kTitleHeight));
        // The body starts at 0, not at 45, so the strip covers its first 45 pixels and a screen
        // has to leave room there.
        QCOMPARE(body->geometry().top(), 0);
        QCOMPARE(body->height(), 600);
        // Resizing and showing must not build the body again, as that would lose its state.
        QCOMPARE(win->bodies, 1);
        QVERIFY(win->close());
        QCOMPARE(win->closeAsks, 0);
        QVERIFY(!win->isVisible());
    }
};

class TestListPages : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void pagingOnScroll_data() {
        QTest::addColumn<QList<int>>("sizes");
        QTest::addColumn<int>("pageSize"); // 0: the default
        QTest::addColumn<QList<int>>("asked");
        QTest::addColumn<int>("rows");
        // A page shorter than asked ends the list: 7 is less than 20, so no third page is
        // requested.
        QTest::newRow("20 then 7") << QList<int>{20, 7} << 0 << QList<int>{1, 2} << 27;
        // When the total is an exact multiple of the page size the end shows only through an empty
        // page.
        QTest::newRow("20 then empty") << QList<int>{20, 0} << 0 << QList<int>{1, 2} << 20;
        // The end is measured against the screen's own page size: 29 would be more than a default
        // page, but is less than 30.
        QTest::newRow("30 a page") << QList<int>{30, 29} << 30 << QList<int>{1, 2} << 59;
        // A failed load neither ends the list nor moves on: page 2 is asked again at the next
        // scroll, and its 5 rows make 25.
        QTest::newRow("failed page asked again") << QList<int>{20, -1, 5} << 0 << QList<int>{1, 2, 2} << 25;
    }
    void pagingOnScroll() {
        QFETCH(QList<int>, sizes);
        QFETCH(int, pageSize);
        QFETCH(QList<int>, asked);
        QFETCH(int, rows);
        ENV::isDesktopApp = true;
        Plan plan{.sizes = sizes};
        auto list = shown(std::make_unique<SampleList>(plan, 40, pageSize ? std::optional(pageSize) : std::nullopt));
        settle(list.get());
        // Twenty rows of 40 are 800 pixels in a view of at most 500, so the first page fills it
        // and nothing more is loaded before a scroll.
        QCOMPARE(plan.asked, QList<int>{1});
        QVERIFY(!list->noMore);
        // More scrolls than the plan needs; the extra ones prove that a finished list asks for
        // nothing.
        for (int i = 0; i < 4; ++i)
            scrollToEnd(list.get());
        QCOMPARE(plan.asked, asked);
        for (int s : plan.askedSize)
            QCOMPARE(s, pageSize ? pageSize : 20);
        QVERIFY(list->noMore);
        QCOMPARE(list->dataList.size(), rows);
        QCOMPARE(*list->listProvider->count, rows);
        // Scrolled to the end: the last row has its view, and only the rows in sight (and a
        // few around them) have one.
        QVERIFY(list->listView()->rowWidget(rows - 1));
        QCOMPARE(list->listView()->rowCount(), rows);
        // With 200 pixels of margin above and below this comes to 900 / 40 = 22, plus 2 for rows
        // cut at the edges: at most 24 views, however many rows there are.
        QVERIFY(list->rowViews().size() <= (500 + 2 * 200) / 40 + 2);
        // page is the next page to ask for, so pages 1 and 2 leave it at 3. In the failing row
        // there were three requests but only two successes, which is 3 again.
        QCOMPARE(list->page, int(asked.size()) + (sizes.contains(-1) ? 0 : 1));
        QCOMPARE(footerText(list->footer()), QString()); // flat lists end without a count line
    }

    void rowsAreButtons() {
        Plan plan{.sizes = {3}};
        auto list = shown(std::make_unique<SampleList>(plan));
        settle(list.get());
        QCOMPARE(list->rowViews().size(), 3);
        drive::click(list->rowViews()[1], Qt::LeftButton);
        // Rows are numbered from 0, so the second view carries the value 1.
        QTRY_COMPARE(list->pressed, QList<int>{1});
    }

    // A refresh asked for during a load is not dropped: it runs after it.
    void refreshDuringLoadRunsAfter() {
        Plan plan{.sizes = {20, 20, 20}};
        plan.gate.closed = true;
        auto list = shown(std::make_unique<SampleList>(plan));
        QTRY_VERIFY(list->isLoading);
        QCOMPARE(footerText(list->footer()), QString("加载中..."));
        QVERIFY(!list->emptyView()->isVisible()); // nothing before the first page but the loading row
        QVERIFY(list->rowViews().isEmpty());
        // Asked while the first load still stands at the gate; the call must neither start a
        // second load beside it nor be forgotten.
        auto again = list->loadListData(true);
        plan.gate.open();
        settle(list.get());
        // The refresh starts over at page 1, and no page 2 slips in between the two.
        QCOMPARE(plan.asked, (QList<int>{1, 1}));
        QCOMPARE(list->dataList.first(), 20); // the rows of the second answer
        // The rows of the refresh replace the first ones; appending would give 40.
        QCOMPARE(list->dataList.size(), 20);
        QCOMPARE(list->page, 2);
    }

    // A first page that does not fill the view goes on loading until it scrolls.
    void shortFirstPageKeepsLoading_data() {
        QTest::addColumn<QList<int>>("sizes");
        QTest::addColumn<QList<int>>("asked");
        // One page of 20 rows at 20 pixels is 400, too short to scroll in about 555. Two pages are
        // 800, so the list stops there although the plan has more.
        QTest::newRow("until the view scrolls") << QList<int>{20, 20, 20, 20} << QList<int>{1, 2};
        QTest::newRow("until the list ends") << QList<int>{20, 4} << QList<int>{1, 2};
        QTest::newRow("one short page") << QList<int>{4} << QList<int>{1};
    }
    void shortFirstPageKeepsLoading() {
        QFETCH(QList<int>, sizes);
        QFETCH(QList<int>, asked);
        Plan plan{.sizes = sizes};
        auto list = shown(std::make_unique<SampleList>(plan, 20), 600); // 20 rows of 20 fill 400 of ~555
        settle(list.get());
        // Each call covers only a short chain of loads; the second one makes sure that no late
        // load is still on its way.
        settle(list.get());
        QCOMPARE(plan.asked, asked);
    }

    void emptyView_data() {
        QTest::addColumn<int>("which"); // 0 default, 1 own text, 2 none
        QTest::addColumn<QString>("text");
        QTest::newRow("default") << 0 << "没有数据";
        QTest::newRow("screen's text") << 1 << "没有库存预警数据";
        QTest::newRow("cleared") << 2 << "";
    }
    void emptyView() {
        QFETCH(int, which);
        QFETCH(QString, text);
        Plan plan{.sizes = {0}};
        auto list = std::make_unique<SampleList>(plan);
        if (which == 1)
            list->emptyWidget = QString("没有库存预警数据");
        // An empty optional turns the empty view off altogether, which is different from an empty
        // text. It is set before the list is shown and first loads.
        if (which == 2)
            list->emptyWidget.reset();
        list = shown(std::move(list));
        settle(list.get());
        QCOMPARE(*list->listProvider->count, 0);
        QCOMPARE(list->emptyView()->isVisible(), which != 2);
        if (which != 2) {
            auto *t = qobject_cast<SuperRichText *>(list->emptyView()->title());
            QCOMPARE(t->text(), text);
        }
        QVERIFY(list->rowViews().isEmpty());
    }

    // Grouped lists: the empty view, then the loading row, then the groups and the total line.
    void groupedListEndsWithTotal() {
        Plan plan{.sizes = {19}};
        plan.gate.closed = true;
        auto list = std::make_unique<SampleGroups>(plan);
        list->resize(400, 500);
        list->show();
        QTRY_VERIFY(list->isLoading);
        // While the first answer is held back, neither the rows nor the empty view may show, or
        // the user would read "no data" too early.
        QTRY_VERIFY(list->loadingRow()->isVisible());
        QVERIFY(!list->emptyView()->isVisible());
        plan.gate.open();
        settle(list.get());
        // 19 rows are one short of a page of 20, so a single load ends the list.
        QVERIFY(list->noMore);
        QVERIFY(list->listView()->isVisible());
        QCOMPARE(list->footer()->text(), QString("全部共19条数据"));
        QCOMPARE(list->listView()->elements().size(), 19);
        // 19 elements in days of five: four headers.
        int headers = 0;
        // Only a header standing as a row of its own is a QLabel that starts with the year; bill
        // rows show their bare number. That finds three of the four.
        for (QWidget *w : list->listView()->rows())
            if (auto *l = qobject_cast<QLabel *>(w); l && l->text().startsWith("2026"))
                ++headers;
        QCOMPARE(headers + 1, 4); // the first header stands inside row 0
        scrollToEnd(list.get());
        QCOMPARE(plan.asked, QList<int>{1});
    }

    void groupedListEmpty() {
        Plan plan{.sizes = {0}};
        auto list = std::make_unique<SampleGroups>(plan);
        list->resize(400, 500);
        list->show();
        settle(list.get());
        QVERIFY(list->emptyView()->isVisible());
        QVERIFY(!list->listView()->isVisible());
        QVERIFY(!list->loadingRow()->isVisible());
    }

    void groupRows_data() {
        QTest::addColumn<QString>("keys");
        // There are 2n + 1 rows for n elements. The first header shares row 0 with element 0 and
        // row 1 stays empty; from k = 1 on, row 2k is the divider before element k and row 2k + 1
        // the element itself. The last row is for loading more.
        QTest::addColumn<QString>("rows"); // H header+element, E element, S separator, G header, L load more, _ empty
        QTest::addColumn<QString>("positions"); // T top, C centre, B bottom, A all
        QTest::newRow("empty") << "" << "L" << "";
        QTest::newRow("single") << "A" << "H_L" << "A";
        QTest::newRow("A A B") << "AAB" << "H_SEGEL" << "TBA";
        // Groups are runs of neighbours: the second A does not join the first, so it gets its own
        // header and stands alone in its group.
        QTest::newRow("A B A") << "ABA" << "H_GEGEL" << "AAA";
        QTest::newRow("A A A") << "AAA" << "H_SESEL" << "TCB";
    }
    void groupRows() {
        QFETCH(QString, keys);
        QFETCH(QString, rows);
        QFETCH(QString, positions);
        const int n = int(keys.size());
        // Compares an element with the one before it, so it may be asked only for k of 1 or more.
        const auto same = [&](int k) { return keys[k] == keys[k - 1]; };
        QString gotRows;
        for (int r = 0; r < 2 * n + 1; ++r) {
            switch (GroupRows::at(r, n, same).kind) {
            case GroupRows::Kind::headerAndElement: gotRows += 'H'; break;
            case GroupRows::Kind::element: gotRows += 'E'; break;
            case GroupRows::Kind::separator: gotRows += 'S'; break;
            case GroupRows::Kind::header: gotRows += 'G'; break;
            case GroupRows::Kind::loadMore: gotRows += 'L'; break;
            case GroupRows::Kind::empty: gotRows += '_'; break;
            }
        }
        QCOMPARE(gotRows, rows);
        QString gotPos;
        // The letters stand in the order of the position values, top 0, centre 1, bottom 2, all 3,
        // so the value picks its letter directly. Reordering those values would break this line.
        for (int k = 0; k < n; ++k)
            gotPos += "TCBA"[int(GroupRows::position(k, n, same))];
        QCOMPARE(gotPos, positions);
    }

    // Rows appended to a long list that was jumped through (most rows never
    // measured, so counted at an estimate the new rows change) leave the rows in
    // sight where they were on screen, as the same views: only new rows are built.
    void appendKeepsTheRowsInSight() {
        int built = 0;
        // The old rows vary between 40, 50 and 60, while the new ones are far taller at 160, so
        // that appending them really shifts the estimate for rows never measured.
        const auto heightOf = [](int r) { return r < 1000 ? 40 + (r % 3) * 10 : 160; };
        LazyList list(
            [&](int r) {
                ++built;
                auto *w = new QWidget;
                w->setFixedHeight(heightOf(r));
                return w;
            },
            {});
        list.resize(390, 600);
        list.show();
        list.setRowCount(1000);
        QScrollBar *bar = list.verticalScrollBar();
        // One pixel short of the end, so rows near the bottom are in sight but the bar does not
        // stand at its maximum.
        bar->setValue(bar->maximum() - 1);
        bar->setValue(bar->maximum() - 1); // the first jump measured the rows it reached
        const QList<int> before = list.builtRows();
        QVERIFY(!before.isEmpty());
        QHash<int, QWidget *> views;
        QHash<int, int> places;
        for (int r : before) {
            views.insert(r, list.rowWidget(r));
            // Places are taken relative to the viewport, because the scroll value itself may
            // change when the estimate does.
            places.insert(r, list.rowWidget(r)->mapTo(list.viewport(), QPoint()).y());
        }
        built = 0;
        list.setRowCount(1020);
        for (int r : before) {
            // A row is out of sight when its lower edge is at or above the top, or its upper edge
            // at or below the bottom.
            if (places[r] + heightOf(r) <= 0 || places[r] >= list.viewport()->height())
                continue; // out of sight: it may go
            // The same pointer, not just an equal row: rebuilding would lose what a row holds,
            // such as focus or a hover state.
            QCOMPARE(list.rowWidget(r), views[r]);
            QCOMPARE(list.rowWidget(r)->mapTo(list.viewport(), QPoint()).y(), places[r]);
        }
        for (int r : list.builtRows())
            if (!before.contains(r))
                QVERIFY2(r >= 1000, qPrintable(QString::number(r)));
        // The counter was reset just before the append. Rebuilding the view of 600 pixels in rows
        // of 40 to 60 would take ten or more calls.
        QVERIFY(built <= 2);
    }

    // The end reached by the scroll bar asks for more also when the rows measured on the
    // way in are taller than the estimate and lengthen the list under the thumb.
    void theEndReachedAsksMoreAsTheRowsLengthen() {
        LazyList list(
            [](int r) {
                auto *w = new QWidget;
                // Ten rows of 40 and thirty of 160 come to 5200 pixels, far more than the 1600
                // that forty rows like the first ones would give.
                w->setFixedHeight(r < 10 ? 40 : 160);
                return w;
            },
            {});
        list.resize(390, 600);
        list.show();
        list.setRowCount(40);
        QSignalSpy ends(&list, &LazyList::reachedEnd);
        QScrollBar *bar = list.verticalScrollBar();
        const int estimated = bar->maximum();
        // The bar goes to the end as known so far. Measuring the rows there moves the maximum
        // further down, so a check of the value against the new maximum alone would miss that the
        // end was reached.
        bar->setValue(estimated);
        QVERIFY(bar->maximum() > estimated); // the rows at the end measured taller
        QCOMPARE(ends.size(), 1);
        bar->setValue(bar->maximum() / 2);
        // Scrolling to the middle is no arrival at the end, so the count stays at one.
        QCOMPARE(ends.size(), 1);
    }

    void footerStates_data() {
        QTest::addColumn<bool>("noMore");
        QTest::addColumn<bool>("loading");
        QTest::addColumn<bool>("showCount");
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("height");
        QTest::newRow("loading") << false << true << true << "加载中..." << 120;
        // noMore outweighs loading: a refresh of a finished list keeps its count line and does not
        // switch to the loading text.
        QTest::newRow("loading, no more: the count") << true << true << true << "全部共20条数据" << 120;
        QTest::newRow("idle: the count") << false << false << true << "全部共20条数据" << 120;
        // Without a count there is nothing to say, so the footer gives up its height as well and
        // leaves no gap under the rows.
        QTest::newRow("no count after loading") << true << false << false << "" << 0;
    }
    void footerStates() {
        QFETCH(bool, noMore);
        QFETCH(bool, loading);
        QFETCH(bool, showCount);
        QFETCH(QString, text);
        QFETCH(int, height);
        ListFooter f({.noMore = noMore, .loading = loading, .length = 20, .showCount = showCount});
        f.show();
        QCOMPARE(f.text(), text);
        QCOMPARE(f.height(), height);
        auto *shownText = f.findChild<SuperRichText *>();
        // A footer without text may have no text widget at all, so a null pointer counts as empty
        // text.
        QCOMPARE(shownText ? shownText->text() : QString(), text);
    }
};

KELVO_TEST_CLASS(TestInfoPage);
KELVO_TEST_CLASS(TestListPages);
KELVO_TEST_CLASS(TestWindowState);
#include "tst_screen_bases.moc"
