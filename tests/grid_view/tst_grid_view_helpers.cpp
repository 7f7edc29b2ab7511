// The small pieces under the grid view: the visible range by binary search,
// the change-following rule and the fading, draggable scrollbar.
#include "support/held_clock.h"
#include "support/test_registry.h"
#include "widgets/grid/mosra_grid/ui/mosra_state_with_change.h"
#include "widgets/grid/mosra_grid/ui/mosra_visibility_layout.h"
#include "widgets/grid/mosra_grid/widgets/mosra_scrollbar.h"

#include <QSignalSpy>
#include <QTest>

namespace {
struct Span {
    double start, width;
};
MosraVisibleRange rangeOf(const QList<Span> &spans, double offset, double viewport) {
    return mosraVisibleRange(spans, offset, viewport, [](const Span &s) { return s.start; },
                             [](const Span &s) { return s.width; });
}
} // namespace

class TestGridViewHelpers : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void visibleRange_data() {
        QTest::addColumn<double>("offset");
        QTest::addColumn<double>("viewport");
        QTest::addColumn<int>("first");
        QTest::addColumn<int>("last");
        // five children of 100 laid end to end
        QTest::newRow("start") << 0.0 << 250.0 << 0 << 2;
        QTest::newRow("end touching the offset counts") << 100.0 << 50.0 << 0 << 1;
        QTest::newRow("start touching the range end counts") << 150.0 << 50.0 << 1 << 2;
        QTest::newRow("inside one child") << 310.0 << 20.0 << 3 << 3;
        QTest::newRow("past the band") << 600.0 << 100.0 << 5 << 4;
    }
    void visibleRange() {
        QFETCH(double, offset);
        QFETCH(double, viewport);
        QFETCH(int, first);
        QFETCH(int, last);
        const QList<Span> spans{{0, 100}, {100, 100}, {200, 100}, {300, 100}, {400, 100}};
        const MosraVisibleRange r = rangeOf(spans, offset, viewport);
        QCOMPARE(r.first, first);
        QCOMPARE(r.last, last);
        QVERIFY(rangeOf({}, 0, 100).empty());
    }

    void changeFollowing() {
        struct Part : MosraStateWithChange {
            std::optional<int> value;
        } part;
        part.update(part.value, 1);
        QVERIFY(!part.takeChanged(false)); // before the first layout the mark is kept
        QVERIFY(part.takeChanged(true));   // and the first event after it repaints
        part.update(part.value, 1);
        QVERIFY(!part.takeChanged(true)); // nothing changed
        part.update(part.value, 2);
        part.update(part.value, 2);
        QVERIFY(part.takeChanged(true));
        QVERIFY(!part.takeChanged(true));
        QVERIFY(!sameElements<int>({1, 2}, {1, 3}));
        QVERIFY(sameElements<int>({1, 2}, {1, 2}));
    }

    void shortContentShowsNoBar() {
        MosraScrollbar bar({});
        bar.setArea(QRectF(0, 0, 400, 300));
        bar.onScroll(MosraScrollbar::Axis::vertical, {0, 0, 0, 300});
        QCOMPARE(bar.axis(), MosraScrollbar::Axis::none);
        QVERIFY(!bar.press(QPointF(395, 10)));
    }

    void theBarOfTheAxisThatMovedLastShows() {
        MosraScrollbar bar({});
        bar.setArea(QRectF(0, 0, 400, 300));
        bar.onScroll(MosraScrollbar::Axis::horizontal, {0, 800, 100, 400});
        QCOMPARE(bar.axis(), MosraScrollbar::Axis::horizontal);
        QVERIFY(bar.thumbRect().bottom() > 290); // along the bottom edge
        bar.onScroll(MosraScrollbar::Axis::vertical, {0, 5000, 100, 300});
        QCOMPARE(bar.axis(), MosraScrollbar::Axis::vertical);
        QVERIFY(bar.thumbRect().right() > 390); // along the right edge
    }

    void theThumbNeverGetsShorterThan36() {
        MosraScrollbar bar({});
        bar.setArea(QRectF(0, 0, 400, 300));
        bar.onScroll(MosraScrollbar::Axis::vertical, {0, 3'000'000, 1000, 300});
        QCOMPARE(bar.thumbRect().height(), 36.0);
        bar.onScroll(MosraScrollbar::Axis::vertical, {0, 3'000'000, 3'000'000, 300});
        QVERIFY(bar.thumbRect().height() >= 8);
    }

    // The delays are measured on a clock the test holds, so a busy machine
    // cannot stretch or shrink them; only the wake-ups and the fades run in real time.
    void aDragStartsAfter100msAndFadesOutAfterward() {
        HeldClock clock;
        MosraScrollbar bar({});
        bar.setArea(QRectF(0, 0, 400, 300));
        bar.onScroll(MosraScrollbar::Axis::vertical, {0, 2700, 0, 300});
        QTRY_COMPARE(bar.opacity(), 1.0);
        const QPointF thumb = bar.thumbRect().center();
        // a short press does not drag
        QVERIFY(bar.press(thumb));
        clock.advance(MosraScrollbar::kPressMs - 1);
        QVERIFY(!bar.move(thumb + QPointF(0, 20)));
        QVERIFY(!bar.dragging());
        bar.release();
        // a press held for the delay drags at the next move, and on its own
        // once the bar has looked
        QVERIFY(bar.press(thumb));
        clock.advance(MosraScrollbar::kPressMs);
        const auto px = bar.move(thumb + QPointF(0, 30));
        QVERIFY(bar.dragging());
        QVERIFY(px && *px > 0);
        bar.release();
        QVERIFY(!bar.dragging());
        QVERIFY(bar.press(thumb));
        clock.advance(MosraScrollbar::kPressMs);
        QTRY_VERIFY(bar.dragging());
        bar.release();
        // shown until 1200 ms after the release, however long the wake-ups take
        clock.advance(MosraScrollbar::kFadeOutDelayMs - 1);
        // Long enough for the timer to wake the bar, which finds it early: the
        // clock decides, so a late wake-up cannot fade it either.
        QTest::qWait(MosraScrollbar::kFadeOutDelayMs + 200);
        QCOMPARE(bar.opacity(), 1.0);
        clock.advance(1);
        QTRY_COMPARE(bar.opacity(), 0.0);
        QVERIFY(!bar.press(bar.thumbRect().center())); // a hidden bar takes no press
    }
};

KELVO_TEST_CLASS(TestGridViewHelpers);

#include "tst_grid_view_helpers.moc"
