/*
 * Feeds taps, keys and events into a grid made by the fixture and checks what comes out. The first
 * class mostly collects strings in a list and compares the whole list, so an extra, missing or
 * swapped entry fails. The second checks scroll offsets, both of bare linked controllers and of a
 * grid with known column widths and row heights, where measure() has to run before the arithmetic
 * holds. Some results arrive only when the event loop runs, hence drain() and the QTRY macros.
 */
#include "grid_fixture.h"
#include "support/test_registry.h"

#include <QSignalSpy>
#include <QTest>

using namespace gridtest;

namespace {
QList<MosraColumnPtr> cols() {
    return {textColumn("name"), column("qty", MosraColumnType::integer()), textColumn("memo")};
}
QList<MosraRowPtr> rows(int n = 3) {
    QList<QVariantList> v;
    for (int i = 0; i < n; ++i)
        v.append({QString("n%1").arg(i), i, ""});
    return rowsOf({"name", "qty", "memo"}, v);
}

// Every callback and every notification, in the order they happened.
struct Log {
    QStringList entries;
    // The callbacks capture this, so the Log must stay where it is and outlive the grid. The tests
    // declare it before the Grid, which is therefore destroyed first.
    MosraGridStateManagerArgs args(MosraGridMode mode = MosraGridMode::normal) {
        return {.columns = cols(),
                .rows = rows(),
                .mode = mode,
                .onChanged = [this](const MosraGridOnChangedEvent &e) { entries << QString("changed %1").arg(e.column->field); },
                .onSelected = [this](const MosraGridOnSelectedEvent &e) { entries << "selected " + e.row->cell("name")->value().toString(); },
                .onRowDoubleTap = [this](const MosraGridOnRowDoubleTapEvent &) { entries << "double"; },
                .onRowSecondaryTap = [this](const MosraGridOnRowSecondaryTapEvent &e) {
                    entries << QString("secondary %1,%2").arg(e.offset.x()).arg(e.offset.y()); },
                .onCellSubmitted = [this](const MosraGridOnCellSubmittedEvent &e) { entries << "submitted " + e.column->field; },
                .onCellTap = [this](const MosraGridOnCellTapEvent &e) { entries << QString("tap %1").arg(e.rowIdx); }};
    }
    void watch(MosraGridStateManager &sm) {
        QObject::connect(&sm, &MosraChangeNotifier::changed, &sm, [this] { entries << "notify"; });
    }
};
} // namespace

class TestGridEvents : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void init() { useDecimals(); }

    void constructionNotifiesNothing() {
        Log log;
        Grid g(log.args());
        QSignalSpy stream(g.sm.get(), &MosraChangeNotifier::streamNotified);
        drain();
        QVERIFY(!g.sm->currentCell());
        QCOMPARE(stream.count(), 0);
        QVERIFY(log.entries.isEmpty());
        QVERIFY(g.sm->onLongPressTap); // a long press is a right click
    }

    // The changed signal is emitted inside notifyListeners(), streamNotified later from the event
    // loop, hence "returned" between the two. After dispose() neither comes, and the list stays at
    // three entries.
    void notificationsReachListenersThenTheStream() {
        Grid g({.columns = cols(), .rows = rows()});
        QStringList order;
        connect(g.sm.get(), &MosraChangeNotifier::changed, this, [&] { order << "listener"; });
        connect(g.sm.get(), &MosraChangeNotifier::streamNotified, this, [&] { order << "stream"; });
        g.sm->notifyListeners();
        order << "returned";
        drain();
        QCOMPARE(order, (QStringList{"listener", "returned", "stream"}));
        g.sm->dispose();
        g.sm->notifyListeners();
        drain();
        QCOMPARE(order.size(), 3);
    }

    // Each row lists what two taps on the same cell, column 0 of row 1, put into the log. In
    // normal mode the second tap yields the callback alone, since the cell is already being
    // edited; in popup mode that tap is the one that starts editing.
    void tapsByMode_data() {
        QTest::addColumn<int>("mode");
        QTest::addColumn<QStringList>("first");
        QTest::addColumn<QStringList>("second");
        QTest::newRow("normal: first tap edits")
            << int(MosraGridMode::normal) << QStringList{"tap 1", "notify", "notify", "editing", "notify"}
            << QStringList{"tap 1"};
        QTest::newRow("popup: first tap only moves")
            << int(MosraGridMode::popup) << QStringList{"tap 1", "notify"}
            << QStringList{"tap 1", "notify", "editing", "notify"}; // the focus claim notifies after the frame
        QTest::newRow("select: second tap chooses")
            << int(MosraGridMode::select) << QStringList{"tap 1", "notify"} << QStringList{"tap 1", "selected n1"};
        QTest::newRow("one tap chooses")
            << int(MosraGridMode::selectWithOneTap) << QStringList{"tap 1", "notify", "selected n1"}
            << QStringList{"tap 1", "selected n1"};
    }
    void tapsByMode() {
        QFETCH(int, mode);
        QFETCH(QStringList, first);
        QFETCH(QStringList, second);
        Log log;
        Grid g(log.args(MosraGridMode(mode)));
        g.sm->setKeepFocus(false, false);
        log.watch(*g.sm);
        // Connected after watch(), and Qt calls slots in the order of connection, so "editing"
        // lands just behind the "notify" during which isEditing() was first seen true. The
        // contains() check keeps it to one entry per tap.
        connect(g.sm.get(), &MosraChangeNotifier::changed, this, [&] {
            if (g.sm->isEditing() && !log.entries.contains("editing"))
                log.entries << "editing";
        });
        g.tap(0, 1);
        drain(); // the focus claim notifies after the frame
        QCOMPARE(log.entries, first);
        log.entries.clear();
        g.tap(0, 1);
        drain();
        QCOMPARE(log.entries, second);
    }

    // A long press logs the same entry as a right click, so "secondary" appears twice, around the
    // double tap.
    void rightClickDoubleClickAndLongPressKeepTheCell() {
        Log log;
        Grid g(log.args());
        g.setCurrent(0, 0);
        g.tap(1, 2, MosraGridGestureType::onSecondaryTap);
        g.tap(1, 2, MosraGridGestureType::onDoubleTap);
        g.tap(1, 2, MosraGridGestureType::onLongPressTap);
        QCOMPARE(log.entries, (QStringList{"secondary 5,5", "double", "secondary 5,5"}));
        QCOMPARE(g.pos(), at(0, 0));
    }

    // The qty of row 0 starts at 0, so the first 5 is a change. The Down key submits the cell
    // before it notifies, and the edit itself adds no "notify" to the list.
    void editingSequence() {
        Log log;
        Grid g(log.args());
        log.watch(*g.sm);
        g.tap(1, 0); // current + editing
        log.entries.clear();
        g.sm->changeCellValue(g.cell(1, 0), "5");
        g.sm->changeCellValue(g.cell(1, 0), "5"); // same text: nothing
        g.key(Qt::Key_Down);
        QCOMPARE(log.entries, (QStringList{"changed qty", "submitted qty", "notify"}));
    }

    // Up from row 0 has nowhere to go. The listener receives the base event type, so the cast
    // picks out the one kind of interest.
    void aRefusedMoveRaisesItsEvent() {
        Grid g({.columns = cols(), .rows = rows()});
        QStringList raw;
        g.events->listener([&](const MosraGridEventPtr &e) {
            if (auto c = std::dynamic_pointer_cast<MosraGridCannotMoveCurrentCellEvent>(e))
                raw << QString("cannot %1").arg(int(c->direction));
        });
        g.setCurrent(0, 0);
        g.key(Qt::Key_Up);
        QCOMPARE(raw, QStringList{"cannot 2"});
    }

    // With a leading throttle of 40 ms the first of five events runs and the other four fall into
    // its window and are lost. Waiting 60 ms outlasts the window, so the sixth event runs too.
    void autoScrollEventsAreThrottled() {
        Grid g({.columns = cols(), .rows = rows()});
        int handled = 0;
        struct Counted : MosraGridEvent {
            int *n;
            explicit Counted(int *n) : MosraGridEvent(MosraGridEventType::throttleLeading, 40), n(n) {}
            void handler(MosraGridStateManager &) override { ++*n; }
        };
        for (int i = 0; i < 5; ++i)
            g.events->addEvent(std::make_shared<Counted>(&handled));
        drain();
        QCOMPARE(handled, 1); // the first wins
        QTest::qWait(60);
        g.events->addEvent(std::make_shared<Counted>(&handled));
        drain();
        QCOMPARE(handled, 2);
    }

    // A trailing throttle holds events back until its 30 ms are over and then runs the newest.
    // After drain() the list is still empty; later tag 3 arrives alone.
    void trailingThrottleHandsOnTheLast() {
        Grid g({.columns = cols(), .rows = rows()});
        QList<int> handled;
        struct Tagged : MosraGridEvent {
            QList<int> *out;
            int tag;
            Tagged(QList<int> *out, int tag) : MosraGridEvent(MosraGridEventType::throttleTrailing, 30), out(out), tag(tag) {}
            void handler(MosraGridStateManager &) override { out->append(tag); }
        };
        for (int i = 1; i <= 3; ++i)
            g.events->addEvent(std::make_shared<Tagged>(&handled, i));
        drain();
        QVERIFY(handled.isEmpty());
        QTRY_COMPARE(handled, QList<int>{3});
    }

    // The key bus is disposed first, while the event bus still works, so the cell that stays put
    // after Key_Down is due to the key bus alone.
    void disposedBusesIgnoreEvents() {
        Grid g({.columns = cols(), .rows = rows()});
        g.setCurrent(0, 0);
        g.keys->dispose();
        g.key(Qt::Key_Down);
        QCOMPARE(g.pos(), at(0, 0));
        g.events->dispose();
        g.tap(0, 2);
        QCOMPARE(g.pos(), at(0, 0));
    }

    // A current cell and an onSelected callback are both present, which leaves popup mode as the
    // reason for the silence.
    void selectedOnlyInSelectModes() {
        Log log;
        Grid g(log.args(MosraGridMode::popup));
        g.setCurrent(0, 0);
        g.sm->handleOnSelected();
        QVERIFY(log.entries.isEmpty());
    }
};

KELVO_TEST_CLASS(TestGridEvents);

class TestGridScroll : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void init() { useDecimals(); }

    // A position comes from attach() on a controller of the group, and a move of one is passed to
    // its peers. Body and left both go to 37, yet the listener runs once.
    void linkedControllersMoveTogether() {
        LinkedScrollControllerGroup group;
        auto *early = group.addAndGet();
        QCOMPARE(early->initialScrollOffset(), 0.0);
        auto *body = early->attach();
        body->applyContentDimensions(0, 500);
        auto *left = group.addAndGet()->attach();
        left->applyContentDimensions(0, 500);
        int reported = 0;
        group.addOffsetChangedListener([&] { ++reported; });
        body->setPixels(37);
        QCOMPARE(left->pixels(), 37.0);
        QCOMPARE(left->userScrollDirection(), ScrollDirection::forward);
        QCOMPARE(reported, 1);
        body->setPixels(37); // no real change: not reported
        QCOMPARE(reported, 1);
        // A controller that joins late starts at the group's present offset, so it lines up with
        // the others.
        auto *late = group.addAndGet();
        QCOMPARE(late->initialScrollOffset(), 37.0);
        group.jumpTo(12);
        QCOMPARE(body->pixels(), 12.0);
        QCOMPARE(left->pixels(), 12.0);
        QVERIFY(body->toString().contains("owner: "));
        // a drag that begins on the driven position ends the link
        left->beginActivity();
        QVERIFY(body->peerActivities.isEmpty());
        LinkedScrollControllerGroup empty;
        empty.jumpTo(5);
        QCOMPARE(empty.offset(), 0.0);
    }

    void groupAnimates() {
        LinkedScrollControllerGroup group;
        auto *a = group.addAndGet()->attach();
        auto *b = group.addAndGet()->attach();
        bool done = false;
        group.animateTo(100, [&] { done = true; });
        QTRY_VERIFY(done);
        QCOMPARE(a->pixels(), 100.0);
        QCOMPARE(b->pixels(), 100.0);
    }

    void rowsComeIntoView() {
        QList<QVariantList> v(40, QVariantList{"x"});
        Grid g({.columns = {textColumn("a")}, .rows = rowsOf({"a"}, v)}, {800, 330});
        g.measure();
        // titles 30: 300 for rows, rows 31 high
        g.sm->moveScrollByRow(MosraMoveDirection::down, 8);
        QCOMPARE(g.scroll->verticalOffset(), 10.0);
        // Row 6 spans 186 to 217 and lies wholly within the visible 10 to 310, so the offset is
        // left alone.
        g.sm->moveScrollByRow(MosraMoveDirection::down, 5);
        QCOMPARE(g.scroll->verticalOffset(), 10.0);
        g.sm->moveScrollByRow(MosraMoveDirection::up, 1);
        QCOMPARE(g.scroll->verticalOffset(), 0.0);
    }

    void columnsComeIntoView() {
        QList<MosraColumnPtr> cs;
        for (int i = 0; i < 6; ++i)
            cs.append(column(QString(QChar('a' + i)), MosraColumnType::text(), 200));
        cs[0]->frozen = MosraColumnFrozen::start;
        Grid g({.columns = cs, .rows = rowsOf({"a", "b", "c", "d", "e", "f"}, {{1, 2, 3, 4, 5, 6}})}, {700, 300});
        g.measure();
        QVERIFY(g.sm->showFrozenColumn());
        // body 500 wide (700 - 200 frozen), f = 1
        g.sm->moveScrollByColumn(MosraMoveDirection::right, 3); // column e: 600..800
        QCOMPARE(g.scroll->horizontalOffset(), 301.0);
        g.sm->moveScrollByColumn(MosraMoveDirection::left, 2); // column b: 0..200
        QCOMPARE(g.scroll->horizontalOffset(), 0.0);
        // Starting from 50 matters: at offset 0 an unwanted scroll to the start would look the
        // same as none.
        g.scroll->horizontal->jumpTo(50);
        g.sm->moveScrollByColumn(MosraMoveDirection::left, 1); // towards the frozen column: nothing
        QCOMPARE(g.scroll->horizontalOffset(), 50.0);
    }

    // The columns take 1200 in a view 600 wide, so the largest offset is 600. With the last one
    // cut to 100 they take 1000, and the body standing at 600 is 200 too far.
    void narrowingPullsAnOverScrolledBodyBack() {
        QList<MosraColumnPtr> cs;
        for (int i = 0; i < 4; ++i)
            cs.append(column(QString(QChar('a' + i)), MosraColumnType::text(), 300));
        Grid g({.columns = cs, .rows = rowsOf({"a", "b", "c", "d"}, {{1, 2, 3, 4}})}, {600, 300});
        g.measure();
        g.scroll->horizontal->jumpTo(600); // fully right
        cs[3]->width = 100; // the content shrinks: max offset now 400
        g.measure();
        QVERIFY(g.sm->isHorizontalOverScrolled());
        // This call gives the corrected offset; updateVisibilityLayout() makes the body move, and
        // QTRY_COMPARE allows for that happening later.
        QCOMPARE(g.sm->correctHorizontalOffset(), 400.0);
        g.sm->updateVisibilityLayout();
        QTRY_COMPARE(g.scroll->horizontalOffset(), 400.0);
    }

    void dragNearTheEdgeScrollsTheBody() {
        QList<MosraColumnPtr> cs;
        for (int i = 0; i < 4; ++i)
            cs.append(column(QString(QChar('a' + i)), MosraColumnType::text(), 300));
        Grid g({.columns = cs, .rows = rowsOf({"a", "b", "c", "d"}, {{1, 2, 3, 4}})}, {600, 300});
        g.measure();
        g.sm->gridKey()->globalTopLeft = [] { return QPointF(0, 0); };
        g.events->addEvent(std::make_shared<MosraGridScrollUpdateEvent>(QPointF(595, 100), MosraGridScrollUpdateDirection::horizontal));
        drain();
        QVERIFY(g.posH->isAnimating());
        // Read it as soon as it moves: two seconds of travel remain then.
        QTRY_VERIFY(g.scroll->horizontalOffset() > 0);
        const double moving = g.scroll->horizontalOffset();
        QVERIFY(moving > 0 && moving < 600);
        // Takes effect at once, so isAnimating() is checked with no drain(). The wait then shows
        // that nothing keeps moving the body.
        MosraGridScrollUpdateEvent::stopScroll(*g.sm, MosraGridScrollUpdateDirection::horizontal);
        QVERIFY(!g.posH->isAnimating());
        QTest::qWait(50);
        QCOMPARE(g.scroll->horizontalOffset(), moving);
    }
};

KELVO_TEST_CLASS(TestGridScroll);

#include "tst_grid_events.moc"
