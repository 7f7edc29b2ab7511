/*
 * Tests FlexList at two levels: the pure plan that childList() makes from counts, flexes and
 * alignments, and the pixels that real rows and boxes end up with. The plan tests need no widgets
 * and compare short text, while the geometry tests show a row of known size and run the event loop
 * before measuring. The card presets are checked through their stored arguments, which depend on
 * the global ENV::isDark at the time each card is built.
 */
#include "support/test_registry.h"
#include "widget_helpers.h"
#include "widgets/layout/flex_list.h"
#include "util/theme.h"

#include <QLabel>
#include <QTest>

namespace {
// Writes a plan as one line so a mismatch is easy to read. A negative child is a separator and
// becomes "|"; otherwise the index is followed by ":flex" and "@alignment" where these are set, so
// child 0 with flex 4 and alignment 0 reads "0:4@0".
QString planText(const QList<FlexList::Slot> &plan) {
    QStringList out;
    for (const auto &s : plan) {
        if (s.child < 0)
            out << "|";
        else
            out << QString::number(s.child) + (s.flex ? ":" + QString::number(*s.flex) : QString())
                       + (s.alignment ? "@" + QString::number(*s.alignment) : QString());
    }
    return out.join(' ');
}

QWidget *fixed(int w, int h) {
    auto *b = new QWidget;
    b->setFixedSize(w, h);
    return b;
}
} // namespace

class TestFlexList : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void childList_data() {
        QTest::addColumn<int>("count");
        QTest::addColumn<QList<int>>("flexes");
        QTest::addColumn<QList<int>>("alignments");
        QTest::addColumn<bool>("separator");
        QTest::addColumn<QString>("plan");
        QTest::newRow("no flexes: unchanged, alignments and separator ignored")
            << 3 << QList<int>{} << QList<int>{0, 1} << true << "0 1 2";
        // Each list wraps at its own length: child 3 takes flex 3 % 2 = 1, which is 1, and
        // alignment 3 % 3 = 0, which is 0.
        QTest::newRow("lists cycle independently")
            << 5 << QList<int>{4, 1} << QList<int>{0, 1, 2} << false << "0:4@0 1:1@1 2:4@2 3:1@0 4:4@1";
        QTest::newRow("n flexed children, n-1 separators") << 3 << QList<int>{1} << QList<int>{} << true << "0:1 | 1:1 | 2:1";
        QTest::newRow("flexes longer than the children") << 2 << QList<int>{1, 3, 2} << QList<int>{} << false << "0:1 1:3";
        QTest::newRow("no children, no separator") << 0 << QList<int>{1} << QList<int>{} << true << "";
        QTest::newRow("code 5 is kept (drawn centre-right)") << 1 << QList<int>{1} << QList<int>{5} << false << "0:1@5";
    }
    void childList() {
        QFETCH(int, count);
        QFETCH(QList<int>, flexes);
        QFETCH(QList<int>, alignments);
        QFETCH(bool, separator);
        QFETCH(QString, plan);
        QCOMPARE(planText(FlexList::childList(count, flexes, alignments, separator)), plan);
    }

    // Flex shares divide the whole row, whatever the children's own widths.
    void flexSharesDivideTheRow() {
        // The two labels differ widely in natural width, so a split that started from their size
        // hints would miss 400 and 100, the 4:1 shares of 500.
        auto *wide = new QLabel(QString(60, QChar('W')));
        auto *narrow = new QLabel("n");
        FlexList row({wide, narrow}, {.axis = FlexAxis::row, .flexes = {4, 1}});
        row.resize(500, 40);
        row.show();
        QTest::qWait(0);
        QCOMPARE(wide->width(), 400);
        QCOMPARE(narrow->width(), 100);
        QCOMPARE(narrow->x(), 400);
    }

    void separatorsAndAlignmentBoxes() {
        auto *a = fixed(20, 10), *b = fixed(20, 10);
        int made = 0;
        // The separator is a factory, called once for each gap, so two children make one. Its 10
        // pixels come off the 210 before the shares are cut, leaving 100 for each child.
        FlexList row({a, b}, {.axis = FlexAxis::row, .flexes = {1}, .alignments = {0, 2}, .separator = [&made] {
                                  ++made;
                                  return fixed(10, 10);
                              }});
        row.resize(210, 10);
        row.show();
        QTest::qWait(0);
        QCOMPARE(made, 1);
        // Each child sits in a 100-wide share: the first at its left, the second at its right.
        QCOMPARE(a->mapTo(&row, QPoint(0, 0)).x(), 0);
        // The second share starts after the first share and the separator, at 110, and the 20-wide
        // child ends at its right edge: x = 190.
        QCOMPARE(b->mapTo(&row, QPoint(0, 0)).x(), 110 + 100 - 20);
    }

    // The positions leave out the padding. Of 310, 10 goes to padding and 150 to the children, so
    // 150 is free: centre puts 75 in front, space between makes two gaps of 75, and space around
    // gives each child 50, half on either side, hence 25 at the ends.
    void mainAlignment_data() {
        QTest::addColumn<int>("alignment");
        QTest::addColumn<QList<int>>("xs");
        QTest::newRow("start") << int(MainAxisAlignment::start) << QList<int>{0, 50, 100};
        QTest::newRow("centre") << int(MainAxisAlignment::center) << QList<int>{75, 125, 175};
        QTest::newRow("end") << int(MainAxisAlignment::end) << QList<int>{150, 200, 250};
        QTest::newRow("space between") << int(MainAxisAlignment::spaceBetween) << QList<int>{0, 125, 250};
        QTest::newRow("space around") << int(MainAxisAlignment::spaceAround) << QList<int>{25, 125, 225};
    }
    void mainAlignment() {
        QFETCH(int, alignment);
        QFETCH(QList<int>, xs);
        QList<QWidget *> kids{fixed(50, 10), fixed(50, 10), fixed(50, 10)};
        FlexList row(kids, {.axis = FlexAxis::row, .mainAlignment = MainAxisAlignment(alignment),
                            .padding = Insets{5, 0, 5, 0}});
        row.resize(310, 10);
        row.show();
        QTest::qWait(0);
        for (int i = 0; i < 3; ++i)
            QCOMPARE(kids[i]->x(), xs[i] + 5);
    }

    // Width and height describe the box inside its margin, which is added on both sides: 100 + 2 *
    // 7 = 114 and 50 + 2 * 7 = 64.
    void boxSizeIncludesMargin() {
        FlexList box({fixed(10, 10)}, {.axis = FlexAxis::column, .margin = Insets::all(7), .width = 100, .height = 50});
        QCOMPARE(box.width(), 114);
        QCOMPARE(box.height(), 64);
    }

    // The flag is global, so it is set before each look's cards are built and put back to light at
    // the end for the tests that follow.
    void cardPresetsFollowTheTheme() {
        ENV::isDark = false;
        CardContainer card({fixed(10, 10)});
        QCOMPARE(*card.args().borderRadius, Radii::all(9));
        QCOMPARE(card.args().shadows.size(), 1);
        QCOMPARE(card.args().shadows[0].blurRadius, 10.0);
        CardPanel light({fixed(10, 10)});
        QCOMPARE(*light.args().borderRadius, Radii{});
        QCOMPARE(*light.args().color, QColor::fromRgba(0xFFFFFFFF));
        QVERIFY(light.args().shadows.isEmpty());
        ENV::isDark = true;
        CardPanel dark({fixed(10, 10)});
        QCOMPARE(*dark.args().color, QColor::fromRgba(0xFF353535));
        ENV::isDark = false;
    }
};

KELVO_TEST_CLASS(TestFlexList);
#include "tst_flex_list.moc"
