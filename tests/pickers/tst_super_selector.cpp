/*
 * Tests the searching list selector against a sandbox service: paging, delayed search, recent
 * picks and searches kept in SpUtil, callbacks and scanning. A test opens the screen, waits for
 * the first page, acts on rows, chips or the search field, and then compares the queries the
 * server recorded with what the selector shows. The screen's result comes through the task of
 * open(): the picked record, or nothing when it is closed without one. Stored entries outlive a
 * screen, so a second screen in the same test shows what the first one stored; init() removes them
 * before each test.
 */
#include "picker_fixture.h"
#include "network/dio_utils.h"
#include "support/drive.h"
#include "support/held_clock.h"
#include "support/test_registry.h"
#include "widgets/list/lazy_list.h"
#include "support/toast_recorder.h"
#include "util/sp_util.h"
#include "util/utils.h"
#include "widgets/editor/super_selector.h"
#include "widgets/editor/text_editor.h"
#include "widgets/list/list_accessories.h"
#include "widgets/routes/routes.h"
#include "widgets/text/super_rich_text.h"

#include <QLineEdit>

using namespace pickers;

namespace {
const QString kTpListPath = QStringLiteral("base/tp/list");

QString selectorNameOf(const Map &m) { return QString::fromStdString(m.value("name", std::string())); }

// The storage key names two entries: "SearchTp" holds the picked records, at most maxRecent of
// them, and "SearchTp_searchStr" the search texts.
SuperSelectorArgs partnerArgs() {
    return {.pageSize = 30,
            .storageKey = QStringLiteral("SearchTp"),
            .maxRecent = 9,
            .listUrl = kTpListPath,
            .itemBuilder = [](const Map &m, const QString &) { return textView(selectorNameOf(m), {.fontSize = 13}); }};
}

SuperSelector *selector() {
    ModalRoute *top = ModalRoute::top();
    return top ? top->page()->findChild<SuperSelector *>() : nullptr;
}

QWidget *row(int i) { return selector()->list()->rowWidget(i); }

QLineEdit *field() { return selector()->searchField()->field(); }

Map partner(int id, const QString &name) { return Map{{"id", id}, {"name", name.toStdString()}, {"status", 1}, {"type", 1}}; }

// Opens a selector and waits for its first page.
QCoro::Task<std::any> open(SuperSelectorArgs args) {
    // The task becomes ready only when the screen closes, so it can't be waited for here; callers
    // go on with waitLoaded().
    auto task = Routes::inst().to(new SuperSelector(std::move(args)));
    return task;
}

void waitLoaded() { QTRY_VERIFY(selector() && !selector()->isLoading()); }

// What the screen closed with; "<open>" while it stays open.
std::optional<Map> picked(QCoro::Task<std::any> &task) {
    // The bounded wait comes first because waitFor() on a screen that stays open would not return.
    // "<open>" then fails the comparison, and differs from nullopt, which means closed without a
    // pick.
    if (!QTest::qWaitFor([&task] { return task.isReady(); }, kelvo::test::kPatienceMs))
        return Map("<open>");
    return anyAs<Map>(QCoro::waitFor(task));
}

// Tells searches from plain page loads. A test that types waits for this to fill, since
// isLoading() can still be false during the pause before a search.
QList<Query> withQ(TestSandbox &sb) {
    QList<Query> out;
    for (const auto &q : queriesOf(sb, kTpListPath))
        for (const auto &p : q)
            if (p.first == "q")
                out.append(q);
    return out;
}

class FakeScanner : public BarcodeScanner {
public:
    QCoro::Task<bool> requestCameraPermission() override { co_return true; }
    QCoro::Task<QString> scan() override { co_return QStringLiteral("义乌"); }
};
} // namespace

class TestSuperSelector : public QObject {
    Q_OBJECT

    std::unique_ptr<TestSandbox> sb_;

private Q_SLOTS:
    // The stored entries are removed because records left by an earlier test would show up as
    // chips and change the lists compared.
    void init() {
        sb_ = signedInSandbox();
        SpUtil::remove("SearchTp");
        SpUtil::remove("SearchTp_searchStr");
        sb_->server().clearRequests();
    }
    void cleanup() {
        sb_.reset();
    }

    void pagesThroughTheList() {
        Screen screen;
        auto task = open(partnerArgs());
        waitLoaded();
        QCOMPARE(selector()->items().size(), 30);
        QCOMPARE(queriesOf(*sb_, kTpListPath), (QList<Query>{{{"page", "1"}, {"page_size", "30"}}}));
        // Reaching the end of the rows asks for the next page: 30 rows, then 60, then 77, where
        // the third page brings only 17 of a possible 30. Each load is waited out before the next
        // scroll.
        scrollToEnd(selector()->list());
        QTRY_COMPARE(selector()->items().size(), 60);
        waitLoaded();
        scrollToEnd(selector()->list());
        QTRY_COMPARE(selector()->items().size(), 77);
        waitLoaded();
        QVERIFY(selector()->isLastPage());
        QVERIFY(selector()->list()->builtRows().size() < 50); // only the rows in sight are built
        QCOMPARE(selector()->footer()->text(), QString("全部共77条数据"));
        QCOMPARE(queriesOf(*sb_, kTpListPath).last(), (Query{{"page", "3"}, {"page_size", "30"}}));
        clickButton(selector()->findChild<ExIconButton *>("selectorClose"));
        QCOMPARE(picked(task), std::nullopt);
    }

    // One request per quiet spell of typing; emptying the field reloads at once.
    void typingSearchesOnceAfterAQuietSpell() {
        Screen screen;
        auto task = open(partnerArgs());
        waitLoaded();
        sb_->server().clearRequests();
        field()->setFocus();
        {
            // The second key comes before the first one's pause is over: one search.
            HeldClock clock;
            // With the clock held, the pause passes only through advance(). Let D be
            // kSearchDelayMs: the second key comes at D/2 and starts the pause anew, so at D/2 + D
            // - 1 nothing has been sent, although the first key's own pause would have ended at D.
            // The last millisecond sends one request with both characters.
            typeText(field(), QStringLiteral("温"));
            clock.advance(SuperSelector::kSearchDelayMs / 2);
            QTest::qWait(SuperSelector::kSearchDelayMs);
            typeText(field(), QStringLiteral("州"));
            clock.advance(SuperSelector::kSearchDelayMs - 1);
            QTest::qWait(SuperSelector::kSearchDelayMs);
            QVERIFY(queriesOf(*sb_, kTpListPath).isEmpty());
            clock.advance(1);
            QTRY_COMPARE(queriesOf(*sb_, kTpListPath).size(), 1);
        }
        QCOMPARE(queriesOf(*sb_, kTpListPath).first(), (Query{{"page", "1"}, {"page_size", "30"}, {"q", "温州"}}));
        waitLoaded();
        QTest::qWait(SuperSelector::kSearchDelayMs * 2);
        QTRY_COMPARE(queriesOf(*sb_, kTpListPath).size(), 1);
        for (const auto &m : selector()->items())
            QVERIFY(selectorNameOf(m).contains("温州"));

        field()->selectAll();
        QTest::keyClick(field(), Qt::Key_Backspace);
        QVERIFY(selector()->isLoading()); // at once, not after the quiet spell
        QCOMPARE(selector()->searchText(), QString());
        waitLoaded();
        // An empty search leaves the q key out rather than sending it empty.
        QCOMPARE(queriesOf(*sb_, kTpListPath).last(), (Query{{"page", "1"}, {"page_size", "30"}}));
        QCOMPARE(selector()->items().size(), 30);
        QTest::qWait(SuperSelector::kSearchDelayMs * 2);
        // One search and one reload; a delayed search still pending after the field was emptied
        // would make it three.
        QTRY_COMPARE(queriesOf(*sb_, kTpListPath).size(), 2);
    }

    void picksAreRememberedUnderTheirKeys() {
        Screen screen;
        auto task = open(partnerArgs());
        waitLoaded();
        field()->setFocus();
        typeText(field(), QStringLiteral("温州"));
        QTRY_VERIFY(!withQ(*sb_).isEmpty());
        waitLoaded();
        const Map first = selector()->items().first();
        press(row(0));
        QCOMPARE(picked(task), std::optional<Map>(first)); // the row as the server sent it
        QCOMPARE(SpUtil::getObjectList("SearchTp"), std::optional<QList<Map>>(QList<Map>{first}));
        QCOMPARE(SpUtil::getStringList(QStringLiteral("SearchTp_searchStr")), std::optional<QStringList>(QStringList{"温州"}));

        // The next picker with the key shows both.
        auto again = open(partnerArgs());
        waitLoaded();
        QCOMPARE(selector()->recentSearches(), QStringList{"温州"});
        QCOMPARE(selector()->recentList().size(), 1);
        QVERIFY(selector()->findChild<QWidget *>("searchChip0"));
        auto *chip = selector()->findChild<QWidget *>("recentChip0");
        QVERIFY(chip);
        QCOMPARE(chip->findChild<SuperRichText *>()->text(), selectorNameOf(first));
        QCOMPARE(chip->width(), 100);
        clickButton(selector()->findChild<ExIconButton *>("selectorClose"));
        QCOMPARE(picked(again), std::nullopt);
    }

    void storedSearchesAreReadWhole_data() {
        QTest::addColumn<bool>("asList");
        QTest::addColumn<QString>("stored");
        QTest::addColumn<QStringList>("read");
        QTest::newRow("a text holding a comma") << true << QString() << QStringList{"温州", "红,蓝"};
        QTest::newRow("an older joined text") << false << QString("温州,杭州") << QStringList{"温州", "杭州"};
    }
    // The entry may hold a string list or one comma-joined string. The list form is read item by
    // item, so "红,蓝" stays one search; the joined form "温州,杭州" is split into two.
    void storedSearchesAreReadWhole() {
        QFETCH(bool, asList);
        QFETCH(QString, stored);
        QFETCH(QStringList, read);
        if (asList)
            SpUtil::putStringList(QStringLiteral("SearchTp_searchStr"), read);
        else
            SpUtil::putString(QStringLiteral("SearchTp_searchStr"), stored);
        Screen screen;
        auto task = open(partnerArgs());
        waitLoaded();
        QCOMPARE(selector()->recentSearches(), read);
        // Choosing one stores the list whole again.
        press(selector()->findChild<QWidget *>("searchChip0"));
        waitLoaded();
        press(row(0));
        picked(task);
        // 温州 was already first, so the order is unchanged; an entry that was a joined text is now
        // stored as a list.
        QCOMPARE(SpUtil::getStringList(QStringLiteral("SearchTp_searchStr")), std::optional<QStringList>(read));
    }

    void recentRecordsAreCappedAndMovedToTheFront() {
        // Nine records, 11 to 19, fill the list to its cap. Picking 2 gives 2, then 11 to 18;
        // picking 11 next gives 11, 2, then 12 to 18, still nine, because the old entry is moved
        // and not doubled.
        QList<Map> stored;
        for (int id = 11; id <= 19; ++id)
            stored.append(partner(id, QStringLiteral("客户%1").arg(id)));
        SpUtil::putObjectList("SearchTp", stored);
        Screen screen;
        auto task = open(partnerArgs());
        waitLoaded();
        press(row(1)); // partner 2, picked without a search
        const auto first = picked(task);
        QCOMPARE((*first)["id"].get<int>(), 2);
        auto list = *SpUtil::getObjectList("SearchTp");
        QCOMPARE(list.size(), 9);
        QCOMPARE(list.first()["id"].get<int>(), 2);
        QCOMPARE(list.last()["id"].get<int>(), 18); // 19 dropped
        // A pick without a search writes an empty list, not a list with an empty text in it.
        QCOMPARE(SpUtil::getStringList(QStringLiteral("SearchTp_searchStr")), std::optional<QStringList>(QStringList{}));

        auto again = open(partnerArgs());
        waitLoaded();
        press(row(10)); // partner 11, already in the list
        picked(again);
        list = *SpUtil::getObjectList("SearchTp");
        QCOMPARE(list.size(), 9);
        QCOMPARE(list[0]["id"].get<int>(), 11);
        QCOMPARE(list[1]["id"].get<int>(), 2);
        int elevens = 0;
        for (const auto &m : list)
            elevens += m["id"].get<int>() == 11;
        QCOMPARE(elevens, 1);
    }

    void recentRecordIsAskedForAgain_data() {
        QTest::addColumn<int>("id");
        QTest::addColumn<QString>("toast");
        QTest::newRow("still there") << 5 << QString();
        QTest::newRow("disabled") << 10 << QString("所选项已停用");
        QTest::newRow("gone") << 9999 << QString("所选项已删除或不存在");
    }
    // Pressing a recent chip asks the server for that id and goes by its answer, not by the stored
    // copy. The copies differ only in their id, so the three outcomes come from the server's
    // records.
    void recentRecordIsAskedForAgain() {
        QFETCH(int, id);
        QFETCH(QString, toast);
        SpUtil::putObjectList("SearchTp", {partner(id, QStringLiteral("旧名字"))});
        ToastRecorder toasts;
        Screen screen;
        SuperSelectorArgs args = partnerArgs();
        args.extraQuery = Map{{"type_list", "0,1"}};
        auto task = open(args);
        waitLoaded();
        sb_->server().clearRequests();
        press(selector()->findChild<QWidget *>("recentChip0"));
        QTRY_COMPARE(queriesOf(*sb_, kTpListPath).size(), 1);
        // The selector's extra query goes along with the id, and a page of one is enough for a
        // single record.
        QCOMPARE(queriesOf(*sb_, kTpListPath).first(),
                 (Query{{"type_list", "0,1"}, {"id", QString::number(id)}, {"page", "1"}, {"page_size", "1"}}));
        if (toast.isEmpty()) {
            const auto fresh = picked(task);
            QCOMPARE((*fresh)["name"].get<std::string>(), std::string("温州邓总潮牌店")); // the server's record
            QVERIFY(SpUtil::getObjectList("SearchTp")->first() == *fresh);
        } else {
            QTRY_COMPARE(toasts.texts(), QStringList{toast});
            QVERIFY(!task.isReady());
            QCOMPARE(SpUtil::getObjectList("SearchTp")->first()["name"].get<std::string>(), std::string("旧名字"));
        }
    }

    void recentSearchChipSwitchesTheSearch() {
        SpUtil::putStringList(QStringLiteral("SearchTp_searchStr"), {"温州"});
        Screen screen;
        auto task = open(partnerArgs());
        waitLoaded();
        press(selector()->findChild<QWidget *>("searchChip0"));
        waitLoaded();
        // searchText() is the search in force and is separate from the field: the chip sets the
        // first and leaves the second empty.
        QCOMPARE(selector()->searchText(), QString("温州"));
        QCOMPARE(queriesOf(*sb_, kTpListPath).last(), (Query{{"page", "1"}, {"page_size", "30"}, {"q", "温州"}}));
        QCOMPARE(field()->text(), QString()); // the field keeps its text
        // The chip of the search in force switches it off.
        press(selector()->findChild<QWidget *>("searchChip0"));
        waitLoaded();
        QCOMPARE(selector()->searchText(), QString());
        QCOMPARE(queriesOf(*sb_, kTpListPath).last(), (Query{{"page", "1"}, {"page_size", "30"}}));

        clickButton(selector()->findChild<ExIconButton *>("clearRecentSearches"));
        QTRY_VERIFY(!selector()->findChild<QWidget *>("searchChip0"));
        QCOMPARE(SpUtil::getStringList(QStringLiteral("SearchTp_searchStr")), std::optional<QStringList>(QStringList{}));
    }

    void searchDuringALoadWinsOverTheOlderReply() {
        Screen screen;
        // Only the next GET is held back, so the first page's reply, 800 ms late, comes after the
        // reply to the search typed meanwhile.
        sb_->server().delayNext("GET", kTpListPath, 800);
        auto task = open(partnerArgs());
        QTRY_VERIFY(selector() && selector()->isLoading());
        field()->setFocus();
        typeText(field(), QStringLiteral("温州"));
        QTRY_VERIFY(!withQ(*sb_).isEmpty());
        waitLoaded();
        const auto found = selector()->items().size();
        QVERIFY(found > 0 && found < 30);
        QTRY_COMPARE(DioUtils::pendingCalls(), 0); // the first page arrives, and is dropped
        // Lets code queued behind the finished call run, so a late overwrite of the rows would
        // show.
        QTest::qWait(0);
        QCOMPARE(selector()->items().size(), found);
        for (const auto &m : selector()->items())
            QVERIFY(selectorNameOf(m).contains("温州"));
    }

    void callbackPicksLeaveTheScreenOpen() {
        Screen screen;
        QList<int> chosen, held;
        SuperSelectorArgs args = partnerArgs();
        args.storageKey = QStringLiteral("SearchSupplier");
        args.extraQuery = Map{{"type_list", "0"}};
        // With onSelected set, a pick calls back and leaves the screen open, yet the record is
        // still stored under the key.
        args.onSelected = [&chosen](const Map &m) { chosen.append(m["id"].get<int>()); };
        args.onLongPress = [&held](const Map &m) { held.append(m["id"].get<int>()); };
        auto task = open(args);
        waitLoaded();
        QCOMPARE(queriesOf(*sb_, kTpListPath).first(), (Query{{"type_list", "0"}, {"page", "1"}, {"page_size", "30"}}));
        QCOMPARE(selector()->items().size(), 15);
        press(row(0));
        QCOMPARE(chosen, QList<int>{301});
        // Press and release are sent apart so that the button stays down until the long press is
        // reported; the release must then not count as a pick.
        QTest::mousePress(row(1), Qt::LeftButton, {}, row(1)->rect().center());
        QTRY_COMPARE(held, QList<int>{302});
        drive::release(row(1), Qt::LeftButton, {}, row(1)->rect().center());
        QCOMPARE(chosen, QList<int>{301}); // a long press is no pick
        QVERIFY(!task.isReady());
        QCOMPARE(SpUtil::getObjectList("SearchSupplier")->first()["id"].get<int>(), 301);
        // init() doesn't remove this key, so the test does.
        SpUtil::remove("SearchSupplier");
    }

    void failedPageIsAskedForAgain() {
        ToastRecorder toasts;
        Screen screen;
        auto task = open(partnerArgs());
        waitLoaded();
        sb_->server().answerNext("GET", kTpListPath, SandboxReply::refusal("查询太频繁"));
        scrollToEnd(selector()->list());
        QTRY_COMPARE(toasts.texts(), QStringList{"查询太频繁"});
        waitLoaded();
        // The page number stays at 1 after the refusal, so the next try asks for page 2 again and
        // no rows are skipped.
        QCOMPARE(selector()->page(), 1);
        // The bar already stands at its end, and setting a scroll bar to the value it has signals
        // no change; going to 0 first makes the next scroll count.
        selector()->list()->verticalScrollBar()->setValue(0);
        scrollToEnd(selector()->list());
        QTRY_COMPARE(selector()->items().size(), 60);
        QCOMPARE(queriesOf(*sb_, kTpListPath).last(), (Query{{"page", "2"}, {"page_size", "30"}}));
    }

    void scanSearchesTheCode() {
        FakeScanner scanner;
        // The scanner is a local, so the pointer is taken back at the end, and the desktop flag is
        // restored with it, as both are global and reach later tests.
        Utils::setScanner(&scanner);
        Screen screen;
        auto task = open(partnerArgs());
        waitLoaded();
        // Scanning is a phone's; the flag is read at the press, after the desktop opened the picker.
        ENV::isDesktopApp = false;
        clickButton(selector()->findChild<ExIconButton *>("scanButton"));
        QTRY_COMPARE(selector()->searchText(), QString("义乌"));
        waitLoaded();
        // Unlike a chip, a scan writes its code into the field as well.
        QCOMPARE(field()->text(), QString("义乌"));
        QCOMPARE(queriesOf(*sb_, kTpListPath).last(), (Query{{"page", "1"}, {"page_size", "30"}, {"q", "义乌"}}));
        ENV::isDesktopApp = true;
        Utils::setScanner(nullptr);
    }
};

KELVO_TEST_CLASS(TestSuperSelector);
#include "tst_super_selector.moc"
