// The goods multi-select page against the garment shop's catalogue, driven through the window.
#include "customers/screen_fixture.h"
#include "goods_class/panel_helpers.h"
#include "pages/mall/multi_select_goods_page.h"
#include "sandbox_goods.h"
#include "support/drive.h"
#include "support/test_registry.h"
#include "widgets/button/select_all_widget.h"
#include "widgets/button/switch_button.h"
#include "widgets/list/goods_class_sheet.h"
#include "widgets/list/lazy_list.h"
#include "widgets/list/list_sheet.h"

#include <QPointer>
#include <QLineEdit>
#include <QScrollBar>

using custscreen::waitFor;

namespace {

using Json = nlohmann::ordered_json;
using Query = QList<QPair<QString, QString>>;

// Opens the page as a route in a real main window and keeps what it hands back. The tests act on
// the widgets, wait for the request this causes, then read the recorded query or the labels. The
// page's end is seen through result, which run() fills when the route closes.
struct PickHost : custscreen::Host {
    QPointer<MultiSelectGoodsPage> page; // a page that closes itself is deleted
    // Empty while the page is open. Once it is set, the any inside may still hold no list, which
    // is the case when the page was closed without saving.
    std::optional<std::any> result;
    // The lambda is a coroutine that reads its captured this from the closure after it resumes, so
    // the closure must live as long as the task. Calling a temporary lambda instead would leave
    // the coroutine with a dangling closure.
    std::function<QCoro::Task<>()> run;
    QCoro::Task<> task;

    // The task starts as a finished coroutine and is replaced at the end of the setup, when page
    // and run are in place.
    PickHost() : task(idle()) {
        main.win->resize(1280, 800);
        // Cleared before the page exists, so the list request it sends on opening is number 1 and
        // the tests can count reloads from there.
        sb.server().clearRequests();
        page = new MultiSelectGoodsPage;
        run = [this]() -> QCoro::Task<> { result = co_await Routes::inst().to(page.data()); };
        task = run();
        // The host is ready when the first list has been asked for and its rows are in. A failure
        // here returns from the constructor only, and the test slot still goes on.
        QVERIFY(waitFor([this] { return lists().size() == 1 && !page->isLoading && page->rowCount() > 0; }));
        QTest::qWait(50);
    }
    // Closes whatever lies on top until the page itself has answered, as a sheet may still cover
    // it, for example at the end of gallery(). The coroutine writes to result, so it has to finish
    // while the members still exist.
    ~PickHost() {
        while (!result && ModalRoute::top()) {
            ModalRoute::top()->close();
            QTest::qWait(50);
        }
    }
    static QCoro::Task<> idle() { co_return; }
    QList<SandboxRequest> sent(const QString &method, const QString &path) { return custtest::sent(sb, method, path); }
    QList<SandboxRequest> lists() { return sent("GET", "base/goods/list"); }
    Query lastListQuery() { return custtest::queryOf(lists().last()); }
    static QString value(const Query &q, const QString &key) {
        for (const auto &p : q)
            if (p.first == key)
                return p.second;
        return QStringLiteral("<none>");
    }
    void settle() {
        QVERIFY(waitFor([this] { return !page->isLoading; }));
        QTest::qWait(30);
    }
    // The visible row view of a loaded row.
    QWidget *rowView(int i) { return page->listView()->rowWidget(i); }
    // Presses the box in the row as shown, so a second call on the same row unticks it. The row
    // must be in sight: rowView() gives null otherwise.
    void tick(int i) {
        QWidget *row = rowView(i);
        QVERIFY2(row, "row not in sight");
        auto *box = row->findChild<ExCheckBox *>(QStringLiteral("goodsCheck"));
        QVERIFY(box);
        drive::press(box->box());
        QTest::qWait(10);
    }
    // Reads the shown box, not the row's data. False also comes back for a row that has no view,
    // so it tells something only about rows in sight.
    bool shownTicked(int i) {
        QWidget *row = rowView(i);
        auto *box = row ? row->findChild<ExCheckBox *>(QStringLiteral("goodsCheck")) : nullptr;
        return box && box->value();
    }
    void pressSelectAll() {
        drive::press(page->selectAllWidget()->checkBox()->button());
        QTest::qWait(10);
    }
    QString saveShown() { return page->saveText()->text(); }
    void save() {
        drive::press(page->saveButton());
        // Saving has three possible first signs: the page hands back its result, the id list is
        // asked for, or a toast refuses. Waiting for just one of them would time out in the other
        // cases.
        QVERIFY(waitFor([this] { return result.has_value() || !sent("GET", "base/goods/all_id_list").isEmpty() || !toasts.shown.isEmpty(); }));
        QVERIFY(waitFor([] { return DioUtils::pendingCalls() == 0; })); // the id list answered
    }
    // nullopt means either that the page is still open or that it closed without a list; callers
    // who need the difference look at result as well.
    std::optional<QList<int>> handedBack() const {
        if (!result)
            return std::nullopt;
        return anyAs<QList<int>>(*result);
    }
    QLineEdit *field() { return page->searchField()->field(); }
    // The size of the whole catalogue, which the service's count and id list are expected to
    // match.
    int garmentCount() {
        return int(SandboxWorld::of(sb.server()).goods().all().size());
    }
};

} // namespace

class TestMultiSelectGoods : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // The look outlives a slot, so the dark row of gallery() would otherwise colour the tests
    // after it.
    void cleanup() { custscreen::useLook(false); }

    // The first page asks the catalogue, newest first, in the default warehouse.
    void opensOnTheWholeCatalogue() {
        PickHost h;
        const Query q = h.lastListQuery();
        QCOMPARE(PickHost::value(q, "page"), QStringLiteral("1"));
        QCOMPARE(PickHost::value(q, "page_size"), QStringLiteral("20"));
        QCOMPARE(PickHost::value(q, "whse_id"), QString::number(Firm::config->defaultWhseId.get()));
        QCOMPARE(PickHost::value(q, "desc"), QStringLiteral("create_time"));
        // No search and no class means the keys are left out altogether.
        QCOMPARE(PickHost::value(q, "q"), QStringLiteral("<none>"));
        QCOMPARE(PickHost::value(q, "class_id"), QStringLiteral("<none>"));
        // One full page of 20; the catalogue holds more, which the paging test relies on.
        QCOMPARE(h.page->rowCount(), 20);
        QVERIFY(drive::shows(h.page->classButton(), QStringLiteral("全部分类")));
        QVERIFY(drive::shows(h.page->sortButton(), QStringLiteral("创建时间")));
        QCOMPARE(h.saveShown(), QStringLiteral("保存货品（共0款）"));
        QVERIFY(drive::shows(h.rowView(0), h.page->rows()[0].name.value_or(QString())));
    }

    // Quick keys reload once, after the last wait; erasing reloads at once without "q".
    void searching() {
        PickHost h;
        h.field()->setFocus();
        QTest::keyClicks(h.field(), QStringLiteral("abc"));
        // Each key adds one wait, so three quick keys leave three pending.
        QCOMPARE(h.page->searchCounter(), 3);
        // Still within the waits, so the opening request must be the only one.
        QTest::qWait(120);
        QTRY_COMPARE(h.lists().size(), 1);
        // All waits have run out, and together they caused a single reload, the second list
        // request.
        QVERIFY(waitFor([&h] { return h.page->searchCounter() == 0; }));
        h.settle();
        QCOMPARE(h.lists().size(), 2);
        QCOMPARE(PickHost::value(h.lastListQuery(), "q"), QStringLiteral("abc"));
        QTest::qWait(300);
        QTRY_COMPARE(h.lists().size(), 2);

        // Selecting everything and pressing Backspace empties the field in one change, so just one
        // reload is due.
        QTest::keyClick(h.field(), Qt::Key_A, Qt::ControlModifier);
        QTest::keyClick(h.field(), Qt::Key_Backspace);
        // at once: well before a wait would have ended
        QVERIFY(h.page->isLoading || h.lists().size() == 3);
        QVERIFY(waitFor([&h] { return h.lists().size() == 3; }));
        QCOMPARE(PickHost::value(h.lastListQuery(), "q"), QStringLiteral("<none>"));
        QVERIFY(h.page->model().searchWord.isEmpty());
        QTest::qWait(300);
        QTRY_COMPARE(h.lists().size(), 3); // the ended wait finds no text
    }

    // A class filters by its id; "全部" drops the filter and names the button.
    void classFilter() {
        PickHost h;
        drive::press(h.page->classButton());
        GoodsClassSheet *sheet = nullptr;
        // The sheet is looked up again at each opening, and its panel has to be loaded before rows
        // can be tapped. The second opening below reuses the variable for a new sheet.
        QVERIFY(waitFor([&sheet] {
            return ModalRoute::top() && (sheet = ModalRoute::top()->findChild<GoodsClassSheet *>()) && sheet->panel()->isLoaded();
        }));
        QCOMPARE(classtest::names(sheet->panel()->column(0)).value(0), QStringLiteral("全部"));
        classtest::tapRow(sheet->panel()->column(0), QStringLiteral("上装"));
        QTest::qWait(20);
        // The second column belongs to the class tapped in the first, so the taps can't change
        // places. The filter sent is the id of "T恤", 11, and not that of its parent.
        classtest::tapRow(sheet->panel()->column(1), QStringLiteral("T恤"));
        QTest::qWait(20);
        drive::press(sheet->okButton());
        QVERIFY(waitFor([&h] { return h.lists().size() == 2; }));
        h.settle();
        QCOMPARE(PickHost::value(h.lastListQuery(), "class_id"), QStringLiteral("11"));
        QVERIFY(drive::shows(h.page->classButton(), QStringLiteral("T恤")));
        QVERIFY(h.page->rowCount() > 0);

        drive::press(h.page->classButton());
        QVERIFY(waitFor([&sheet] {
            return ModalRoute::top() && (sheet = ModalRoute::top()->findChild<GoodsClassSheet *>()) && sheet->panel()->isLoaded();
        }));
        classtest::tapRow(sheet->panel()->column(0), QStringLiteral("全部"));
        QTest::qWait(20);
        // Choosing "全部" may already have closed the sheet, so OK is pressed only while it is still
        // there.
        if (ModalRoute::top() && ModalRoute::top()->findChild<GoodsClassSheet *>())
            drive::press(sheet->okButton());
        QVERIFY(waitFor([&h] { return h.lists().size() == 3; }));
        h.settle();
        QCOMPARE(PickHost::value(h.lastListQuery(), "class_id"), QStringLiteral("<none>"));
        // After the choice the button reads "全部", no longer the "全部分类" it opens with.
        QVERIFY(drive::shows(h.page->classButton(), QStringLiteral("全部")));
    }

    // The same key twice flips the direction; another key starts descending.
    void sorting_data() {
        // The page opens on create_time descending, so one pick of "创建时间" already flips it to
        // ascending. "价格" twice goes desc, then asc, and "名称" after that starts at desc again
        // instead of keeping asc.
        QTest::addColumn<QStringList>("picks");
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("field");
        QTest::newRow("price once") << QStringList{"价格"} << "desc" << "def_price";
        QTest::newRow("price twice") << QStringList{"价格", "价格"} << "asc" << "def_price";
        QTest::newRow("price then name") << QStringList{"价格", "价格", "名称"} << "desc" << "name";
        QTest::newRow("created again") << QStringList{"创建时间"} << "asc" << "create_time";
    }
    void sorting() {
        QFETCH(QStringList, picks);
        PickHost h;
        for (const QString &pick : picks) {
            // Taken before the sheet opens: each pick must cause exactly one more list request.
            const auto before = h.lists().size();
            drive::press(h.page->sortButton());
            QWidget *line = nullptr;
            QVERIFY(waitFor([&line, &pick] {
                // A line of the sheet is found by its object name, which equals its label.
                return ModalRoute::top() && (line = ModalRoute::top()->findChild<QWidget *>(pick));
            }));
            // the present key tells how to flip it
            QVERIFY(drive::shows(ModalRoute::top(), QStringLiteral("再次点击切换升降序")));
            drive::click(line);
            QVERIFY(waitFor([&h, before] { return h.lists().size() == before + 1; }));
            h.settle();
        }
        QFETCH(QString, key);
        QFETCH(QString, field);
        const Query q = h.lastListQuery();
        QCOMPARE(PickHost::value(q, key), field);
        // The direction is the query key and the field its value, so the opposite key must be
        // absent, or the request would ask for both.
        QCOMPARE(PickHost::value(q, key == "asc" ? "desc" : "asc"), QStringLiteral("<none>"));
        QVERIFY(drive::shows(h.page->sortButton(), picks.last()));
    }

    // Ticks count the rows; select-all counts the service's goods; an untick counts the ticked rows.
    void selecting() {
        PickHost h;
        for (int i : {0, 2, 4})
            h.tick(i);
        QCOMPARE(h.saveShown(), QStringLiteral("保存货品（共3款）"));
        QVERIFY(h.shownTicked(2) && !h.shownTicked(1));

        h.pressSelectAll();
        QVERIFY(waitFor([&h] { return h.sent("GET", "base/goods/count").size() == 1; }));
        // The label waits for the service's answer, as the count covers goods that aren't loaded
        // yet.
        QVERIFY(waitFor([&h] { return h.saveShown() == MultiSelectGoodsPage::saveLabel(h.garmentCount()); }));
        QVERIFY(h.page->selectAllWidget()->value());
        for (int i = 0; i < 5; ++i)
            QVERIFY(h.shownTicked(i));

        h.tick(1);
        QVERIFY(!h.page->selectAllWidget()->value());
        // Unticking one row leaves select-all, and the label falls back to the loaded rows: with
        // 20 loaded it shows 19, not the catalogue's size less one.
        QCOMPARE(h.saveShown(), MultiSelectGoodsPage::saveLabel(h.page->rowCount() - 1));
        QVERIFY(!h.shownTicked(1));

        h.pressSelectAll();
        // Time for the answer to the count, so that switching off acts on a finished select-all.
        QTest::qWait(100);
        h.pressSelectAll(); // off again
        QTest::qWait(200);
        QCOMPARE(h.saveShown(), QStringLiteral("保存货品（共0款）"));
        QVERIFY(!h.shownTicked(0));
    }

    // The next page keeps the ticks; a new search clears them.
    void pagingKeepsSearchClears() {
        PickHost h;
        h.tick(0);
        h.tick(3);
        QScrollBar *bar = h.page->listView()->verticalScrollBar();
        // Scrolling to the end is what asks for the next page; 20 more rows make 40.
        bar->setValue(bar->maximum());
        QVERIFY(waitFor([&h] { return h.page->rowCount() == 40; }));
        h.settle();
        QCOMPARE(PickHost::value(h.lastListQuery(), "page"), QStringLiteral("2"));
        // Read from the rows' data, because rows 0 and 3 have been scrolled away and may have no
        // view.
        QVERIFY(h.page->rows()[0].selected && h.page->rows()[3].selected);
        QCOMPARE(h.saveShown(), QStringLiteral("保存货品（共2款）"));

        h.field()->setFocus();
        QTest::keyClicks(h.field(), QStringLiteral("T"));
        // The last query carries "T" only when the wait after typing has ended. The reload
        // replaces the rows, and the ticks go with them.
        QVERIFY(waitFor([&h] { return PickHost::value(h.lastListQuery(), "q") == "T"; }));
        h.settle();
        QCOMPARE(h.saveShown(), QStringLiteral("保存货品（共0款）"));
        for (const auto &g : h.page->rows())
            QVERIFY(!g.selected);
    }

    // Saving: nothing chosen, too many (by the count or by the ids), or the ids in list order.
    void saving_data() {
        // The limit is tested on both sides: a count of 1,000 passes and 1,001 is refused. In
        // "ids1001" the count stays within the limit and it is the id list, one over, that stops
        // the save.
        QTest::addColumn<QString>("how");
        QTest::addColumn<QString>("toast");
        // 3 is the number of ticked rows, and -2 stands for the whole list from the service.
        QTest::addColumn<int>("handed"); // -1: nothing handed back
        QTest::newRow("nothing") << "none" << "没有选择货品" << -1;
        QTest::newRow("three ticked") << "three" << "" << 3;
        QTest::newRow("select-all, count 1,001") << "count1001" << "一次不能添加超过1000个货品!" << -1;
        QTest::newRow("select-all, count 1,000") << "count1000" << "" << -2; // the service's ids
        QTest::newRow("ids beyond 1,000") << "ids1001" << "一次不能添加超过1000个货品!" << -1;
    }
    void saving() {
        QFETCH(QString, how);
        PickHost h;
        if (how == "three") {
            // Ticked out of order on purpose.
            for (int i : {4, 1, 2})
                h.tick(i);
        } else if (how.startsWith("count") || how == "ids1001") {
            // A prepared answer serves the next matching request, so it must be set before
            // select-all is pressed.
            if (how == "count1001")
                h.sb.server().answerNext("GET", "base/goods/count", SandboxReply::ok(Json{{"count", 1001}}));
            if (how == "count1000")
                h.sb.server().answerNext("GET", "base/goods/count", SandboxReply::ok(Json{{"count", 1000}}));
            if (how == "ids1001") {
                Json ids = Json::array();
                for (int i = 1; i <= 1001; ++i)
                    ids.push_back(i);
                h.sb.server().answerNext("GET", "base/goods/all_id_list", SandboxReply::ok(ids));
            }
            h.pressSelectAll();
            QVERIFY(waitFor([&h] { return h.sent("GET", "base/goods/count").size() == 1; }));
            // The save depends on the count, so its answer has to be in before the button is
            // pressed.
            QVERIFY(waitFor([] { return DioUtils::pendingCalls() == 0; }));
        }
        h.save();
        QFETCH(QString, toast);
        if (!toast.isEmpty())
            QVERIFY2(h.toasted(toast), qPrintable(toast));
        QFETCH(int, handed);
        if (handed == -1) {
            QVERIFY(!h.result);
            // A refused save leaves the route open, so the user can change the choice.
            QCOMPARE(ModalRoute::top() != nullptr, true); // the page stays
            return;
        }
        QVERIFY(waitFor([&h] { return h.result.has_value(); }));
        const auto ids = h.handedBack();
        QVERIFY(ids);
        if (handed == 3) {
            QCOMPARE(ids->size(), 3);
            // Ticked rows carry their ids already, so no id list is fetched.
            QVERIFY(h.sent("GET", "base/goods/all_id_list").isEmpty());
        } else {
            // The count was prepared as 1,000, yet the page hands back as many ids as the service
            // lists: the count serves the limit, the id list the result.
            QCOMPARE(ids->size(), h.garmentCount());
            QCOMPARE(h.sent("GET", "base/goods/all_id_list").size(), 1);
        }
    }

    // The ticked ids come back in list order, and closing otherwise hands back nothing.
    void listOrderAndClose() {
        {
            PickHost h;
            QList<int> expected;
            // Collected before saving, since the page is deleted once it has closed.
            for (int i : {0, 1, 2})
                expected << h.page->rows()[i].id.get();
            for (int i : {2, 0, 1})
                h.tick(i);
            h.save();
            QCOMPARE(h.handedBack().value_or(QList<int>()), expected);
        }
        {
            PickHost h;
            h.tick(0);
            ModalRoute::top()->close();
            QVERIFY(waitFor([&h] { return h.result.has_value(); }));
            // The route has ended and result is set, but it holds no list.
            QVERIFY(!h.handedBack());
        }
    }

    void gallery_data() { custscreen::looks(); }
    void gallery() {
        QFETCH(bool, dark);
        custscreen::useLook(dark);
        PickHost h;
        h.tick(0);
        h.tick(2);
        custscreen::shot(h.page, QStringLiteral("multi-select-") + (dark ? "dark" : "light"), gallery::dir("mall"));
        // The second picture shows the sort sheet over the page; the host's destructor closes
        // both.
        drive::press(h.page->sortButton());
        QVERIFY(waitFor([] { return ModalRoute::top() && ModalRoute::top()->findChild<ListSheet *>(); }));
        custscreen::shot(h.page, QStringLiteral("multi-select-sort-") + (dark ? "dark" : "light"), gallery::dir("mall"));
    }
};

KELVO_TEST_CLASS(TestMultiSelectGoods);
#include "tst_multi_select_goods.moc"
