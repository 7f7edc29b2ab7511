/*
 * Checks a strip of page labels that follows a PageController and reports page changes. Setting
 * the controller's page moves the strip, and a tap on the strip moves the controller, so both
 * directions meet in the same state, and the tests make sure that one change gives one report.
 * Positions are read from the painter's slots for the painted size, without looking at pixels. The
 * controller and the report list are declared before the bar, so they outlive it.
 */
#include "support/test_registry.h"
#include "widgets/tabBar/scroll_page_bar.h"
#include "widgets/theme_consts.h"

#include <QTest>

namespace {
ScrollPageBarArgs periodArgs(PageController *c, QList<int> *reports) {
    QStringList labels;
    for (int i = 0; i < 10; ++i)
        labels << QString::number(i + 1) + "月";
    // One label takes 40 + 20 = 60, so three visible ones make a strip 180 wide. The callback
    // keeps the pointer to the list, which must live as long as the bar.
    return {.controller = c, .itemCount = 10, .itemWidth = 40, .maxVisible = 3,
            .onPageSelected = [reports](int p) { reports->append(p); }, .spacing = 20, .labels = labels};
}

QList<int> shownSlots(const ScrollPageBar &bar) {
    QList<int> out;
    for (const DotSlot &s : bar.painter().visibleSlots(bar.paintedRect().size()))
        out << s.index;
    return out;
}
} // namespace

class TestScrollPageBar : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void periodStripFollowsThePage_data() {
        QTest::addColumn<double>("page");
        QTest::addColumn<QList<int>>("expected");
        QTest::addColumn<int>("middle");
        // The strip stops at its ends: page 0 cannot stand in the middle, so label 1 does, and on
        // page 9 label 8 does.
        QTest::newRow("first page") << 0.0 << QList<int>{0, 1, 2} << 1;
        QTest::newRow("middle page") << 5.0 << QList<int>{4, 5, 6} << 5;
        QTest::newRow("last page") << 9.0 << QList<int>{7, 8, 9} << 8;
    }
    void periodStripFollowsThePage() {
        QFETCH(double, page);
        QFETCH(QList<int>, expected);
        QFETCH(int, middle);
        PageController c;
        QList<int> reports;
        ScrollPageBar bar(periodArgs(&c, &reports));
        bar.resize(bar.sizeHint());
        c.setPage(page);
        QCOMPARE(shownSlots(bar), expected);
        QCOMPARE(bar.paintedRect().width(), 180.0);
        const auto all = bar.painter().visibleSlots(bar.paintedRect().size());
        for (const DotSlot &s : all)
            if (s.index == middle)
                QCOMPARE(s.box.center().x(), 90.0); // the middle of the strip
        if (page == 0) {
            // Half of the spacing lies on each side of a label, which puts the first centre at 20
            // + 10 = 30.
            QCOMPARE(all.first().box.center().x(), 40 / 2.0 + 20 / 2.0);
            QCOMPARE(all.first().style, TST::primaryBold());
        }
    }

    void dragBetweenPagesFadesTheFarLabel() {
        PageController c;
        QList<int> reports;
        ScrollPageBar bar(periodArgs(&c, &reports));
        bar.resize(bar.sizeHint());
        // The first position is taken silently, so the list below holds the move to 5 alone.
        c.setPage(4);
        c.setPage(4.6);
        QCOMPARE(reports, QList<int>{5}); // past 4.5, page 5 is current
        const auto shown = bar.painter().visibleSlots(bar.paintedRect().size());
        QCOMPARE(shown.first().index, 3);
        // Page 3 lies 1.6 pages from position 4.6 and still has a slot, but a faded one.
        QCOMPARE(shown.first().style.color->alpha(), 102); // 0.4 × 255
        bool current = false;
        for (const DotSlot &s : shown)
            if (s.index == 5)
                current = s.current;
        QVERIFY(current);
        // The underline stretches back towards page 4.
        const QLineF line = bar.painter().underline(bar.paintedRect().size());
        QCOMPARE(line.y1(), 28.0);
        QVERIFY(line.length() > 20);
    }

    void homeFrameStripNeverScrolls() {
        PageController c;
        QList<int> reports;
        const QStringList labels{"首页", "1.建档", "2.进货", "3.库存", "4.销售", "5.财务"};
        // Six labels with five gaps of 7, together 35, fill a width of 600.
        const double w = (600 - 35) / 6.0;
        ScrollPageBar bar({.controller = &c, .itemCount = 6, .itemWidth = w, .maxVisible = 6,
                           .onPageSelected = [&](int p) { reports << p; }, .spacing = 7, .labels = labels});
        bar.resize(bar.sizeHint());
        for (double page : {0.0, 2.0, 5.0}) {
            c.setPage(page);
            const auto shown = bar.painter().visibleSlots(bar.paintedRect().size());
            QCOMPARE(shown.size(), 6);
            // With as many visible places as labels the strip has nowhere to go. The width is not
            // a whole number, hence the small tolerance.
            QVERIFY(qAbs(shown.first().box.left()) < 1e-9);
        }
    }

    // A tap reports its page once, not again when the page view follows.
    void tapReportsItsPageOnce() {
        PageController c;
        QList<int> reports;
        ScrollPageBar bar(periodArgs(&c, &reports));
        bar.resize(bar.sizeHint());
        c.setPage(0);
        // Slots are 60 wide, so slot n begins at n * 60. The 5 falls in the half gap before the
        // label, which counts as part of its slot.
        bar.tapAt(0 * 60 + 5); // the current label
        QVERIFY(reports.isEmpty());
        bar.tapAt(2 * 60 + 5);
        QCOMPARE(reports, QList<int>{2});
        // The tap has already moved the controller, so the same position arriving again below is
        // no change.
        QCOMPARE(c.page(), std::optional<double>(2));
        c.setPage(2.0); // the page view settles
        QCOMPARE(reports, QList<int>{2});
        QCOMPARE(bar.lastPage(), std::optional<int>(2));
    }

    void beforeThePageViewIsAttached() {
        PageController c(3);
        QList<int> reports;
        ScrollPageBar bar(periodArgs(&c, &reports));
        bar.resize(bar.sizeHint());
        // Until a position is set, the strip stands at the controller's initial page.
        QCOMPARE(bar.painter().offset, 3.0);
        QCOMPARE(shownSlots(bar), (QList<int>{2, 3, 4}));
        // Falls on label 2, which differs from page 3, so it would be reported if the controller
        // had a position.
        bar.tapAt(5); // nothing to move yet
        QVERIFY(reports.isEmpty());
        // The first position is taken without a report.
        c.setPage(3);
        QVERIFY(reports.isEmpty());
        QCOMPARE(bar.lastPage(), std::optional<int>(3));
    }
};

KELVO_TEST_CLASS(TestScrollPageBar);
#include "tst_page_bar.moc"
