/*
 * Checks check boxes, switches, tiles, dividers, label cards and outlined text by building a
 * widget on the stack, sending it mouse events or calling its handlers, and comparing what it
 * reports and shows. The onChanged callbacks append to a local list, so a test proves both the
 * values and the number of reports. That list is declared before the widget, which keeps it alive
 * until the widget is destroyed. Clicks and releases go through drive, while presses and moves use
 * QTest directly.
 */
#include "support/drive.h"
#include "support/test_registry.h"
#include "widget_helpers.h"
#include "widgets/button/switch_button.h"
#include "widgets/common_widget.h"
#include "widgets/flex_list.h"
#include "util/theme.h"

#include <QTest>

namespace {
// Joins the texts under w with '|'. isVisibleTo(w) asks whether a text would show if w itself were
// shown, so labels in a hidden branch are left out.
QString shownText(QWidget *w) {
    QStringList out;
    for (auto *t : w->findChildren<SuperRichText *>())
        if (t->isVisibleTo(w))
            out << t->shownText();
    return out.join('|');
}

// Moves one pixel at a time so that the switch sees a gradual drag in either direction. The loop
// stops just before `to`, and the last move and the release both land on it.
void drag(FSwitch *s, int from, int to) {
    QTest::mousePress(s, Qt::LeftButton, {}, QPoint(from, 10));
    for (int x = from + (to > from ? 1 : -1); x != to; x += (to > from ? 1 : -1))
        QTest::mouseMove(s, QPoint(x, 10));
    QTest::mouseMove(s, QPoint(to, 10));
    drive::release(s, Qt::LeftButton, {}, QPoint(to, 10));
}
} // namespace

class TestCheckBoxesAndSwitches : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void titledCheckBoxTogglesFromItsTitle() {
        QList<bool> reports;
        ExCheckBox box({.value = false, .onChanged = [&](bool v) { reports << v; }, .title = textView("全选")});
        box.show();
        QVERIFY(box.button());
        auto *title = box.findChild<SuperRichText *>();
        // geometry() is relative to the title's parent, so adding the parent's pos() gives button
        // coordinates as long as that parent is a direct child of the button. The next click finds
        // the inner box the same way.
        drive::click(box.button(), Qt::LeftButton, {}, title->geometry().center() + title->parentWidget()->pos());
        drive::click(box.button(), Qt::LeftButton, {}, box.box()->geometry().center() + box.box()->parentWidget()->pos());
        // The second click reports false although nobody called setValue(true) in between, so the
        // widget keeps its own value after a click.
        QCOMPARE(reports, (QList<bool>{true, false}));
        QVERIFY(!box.value());
        // The parent's value wins after a rebuild.
        box.setValue(true);
        QVERIFY(box.box()->value());
    }

    void bareCheckBoxHasNoButton() {
        QList<bool> reports;
        ExCheckBox box({.value = true, .onChanged = [&](bool v) { reports << v; }});
        box.show();
        QVERIFY(!box.button());
        // Without a title there is no button around the box, so the click has to go to the inner
        // box itself. It starts at true and therefore reports false.
        drive::click(box.box(), Qt::LeftButton);
        QCOMPARE(reports, QList<bool>{false});
    }

    void switchTappedTwice() {
        QList<bool> reports;
        FSwitch s({.value = false, .onChanged = [&](bool v) { reports << v; }});
        s.show();
        drive::click(&s, Qt::LeftButton, {}, QPoint(10, 10));
        QCOMPARE(s.fixOffset(), s.travel());
        // Hits the same point as the first tap although the offset is now the full travel: a tap
        // toggles the value and does not pick a side by position.
        drive::click(&s, Qt::LeftButton, {}, QPoint(10, 10));
        QCOMPARE(reports, (QList<bool>{true, false}));
        QCOMPARE(s.fixOffset(), 0.0);
    }

    void switchGeometry() {
        FSwitch s({});
        QCOMPARE(s.size(), QSize(40, 20));
        QCOMPARE(s.travel(), 40 - 2 * (10.0 / 9.0) - FSwitch::kThumb);
        QVERIFY(qAbs(s.travel() - 19.7111) < 1e-4);
        // The travel while dragging is 10 shorter than the resting travel: 19.7111 against 9.7111.
        // The drag tests below depend on this difference.
        QVERIFY(qAbs(s.dragTravel() - 9.7111) < 1e-4);
    }

    void switchDraggedToTheEndTurnsOn() {
        QList<bool> reports;
        FSwitch s({.value = false, .onChanged = [&](bool v) { reports << v; }});
        s.show();
        QTest::mousePress(&s, Qt::LeftButton, {}, QPoint(5, 10));
        QTest::mouseMove(&s, QPoint(10, 10)); // the drag starts
        QVERIFY(s.isDragging());
        // Goes 29 pixels past the point where the drag started, far more than the 9.7111 allowed,
        // so the offset must be clamped. Only the release takes it on to the full travel.
        QTest::mouseMove(&s, QPoint(39, 10));
        QVERIFY(qAbs(s.fixOffset() - s.dragTravel()) < 1e-9); // stops at the dragging travel
        drive::release(&s, Qt::LeftButton, {}, QPoint(39, 10));
        QVERIFY(!s.isDragging());
        QCOMPARE(s.fixOffset(), s.travel());
        QCOMPARE(reports, QList<bool>{true});
    }

    void switchDraggedShortSnapsBack() {
        QList<bool> reports;
        FSwitch s({.value = false, .onChanged = [&](bool v) { reports << v; }});
        s.show();
        drag(&s, 5, 11); // starts at 7, then 4 along: below half of 9.71
        // Compared exactly, because a drag that snaps back must put the offset at 0 and not merely
        // near it.
        QVERIFY(s.fixOffset() == 0.0);
        QVERIFY(!s.value());
        QVERIFY(reports.isEmpty());
    }

    void switchOnDragWithoutMovementStaysOn() {
        QList<bool> reports;
        FSwitch s({.value = true, .onChanged = [&](bool v) { reports << v; }});
        // Calls the handlers directly, so no pointer distance is involved. A start and an end with
        // no update between them must neither flip the value nor report anything.
        s.handleDragStart();
        s.handleDragEnd();
        QVERIFY(s.value());
        QCOMPARE(s.fixOffset(), s.travel());
        QVERIFY(reports.isEmpty());
        s.handleDragStart();
        s.handleDragUpdate(-3);
        s.handleDragCancel();
        QVERIFY(s.value()); // a cancel leaves offset and value
        QVERIFY(!s.isDragging());
    }

    void statusBarTextsAndPanel() {
        QList<bool> reports;
        auto *panel = new FlexList({textView("上限")}, {.axis = FlexAxis::row});
        // The texts are indexed by value: the first one is for off, the second for on. The panel
        // follows the value too, and is hidden until the switch is turned on.
        StatusBar bar({.title = textView("状态"), .titleWidth = 80, .texts = QStringList{"停用", "启用"},
                       .onChanged = [&](bool v) { reports << v; }, .onPanel = panel});
        bar.show();
        QCOMPARE(bar.statusText(), QString("停用"));
        QCOMPARE(bar.statusStyle().color, std::optional<QColor>(QColor::fromRgba(0xFF999999)));
        QVERIFY(!panel->isVisible());
        bar.switchView()->handleTap();
        QCOMPARE(reports, QList<bool>{true});
        QCOMPARE(bar.statusText(), QString("启用"));
        QCOMPARE(bar.statusStyle(), TST::normalPrimaryBold());
        QVERIFY(panel->isVisible());
        // statusText() is compared straight away, but the drawn labels are polled, since they may
        // catch up only after events have run. Once the new text is there, the old one must be
        // gone.
        QTRY_VERIFY(shownText(&bar).contains("启用"));
        QVERIFY(!shownText(&bar).contains("停用"));
    }

    void checkBoxList_data() {
        QTest::addColumn<bool>("multiple");
        QTest::addColumn<QList<int>>("taps");
        QTest::addColumn<QList<QList<int>>>("reports");
        // Tapping the selected entry again keeps it selected and still reports, hence {1} twice.
        QTest::newRow("single: the selected entry stays")
            << false << QList<int>{1, 1, 2} << QList<QList<int>>{{1}, {1}, {2}};
        // Starting from {0}, tapping 2 appends it to give {0, 2}, tapping 0 leaves {2}, tapping 0
        // again gives {2, 0}, and tapping 2 leaves {0}. Reports keep the order of selection and
        // are not sorted.
        QTest::newRow("multiple: on and off, may be empty")
            << true << QList<int>{2, 0, 0, 2} << QList<QList<int>>{{0, 2}, {2}, {2, 0}, {0}};
    }
    void checkBoxList() {
        QFETCH(bool, multiple);
        QFETCH(QList<int>, taps);
        QFETCH(QList<QList<int>>, reports);
        const QList<int> constant{0};
        QList<QList<int>> seen;
        CheckBoxList list({.items = {"货品", "客户", "员工"}, .selectIndex = 2, .selectIndexList = constant,
                           .onChanged = [&](const QList<int> &l) { seen << l; }, .textStyle = {.fontSize = 13},
                           .title = textView("统计维度："), .multiple = multiple});
        list.show();
        QCOMPARE(list.selectIndexList(), QList<int>{0}); // the list wins over the index
        for (int i : taps) {
            // Asks for the boxes anew on each pass, because events run after every tap and a
            // pointer taken earlier might not outlast a rebuild.
            ExCheckBox *box = list.boxes()[i];
            clickButton(box->button());
            QTest::qWait(0);
        }
        QCOMPARE(seen, reports);
        // The boxes must agree with the last report: only entry 2 is checked in the single row,
        // only entry 0 in the multiple row.
        for (int i = 0; i < 3; ++i)
            QCOMPARE(list.boxes()[i]->value(), reports.last().contains(i));
    }
};

class TestRowsAndTiles : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void tileWithoutSubtitleHasOneLine() {
        ExTile one({.title = "开单权限", .trailing = new QWidget, .padding = Insets::all(10)});
        QVERIFY(!one.subtitleView());
        // The trailing widget is a plain QWidget, so the one text found is the title and no empty
        // subtitle label was made.
        QCOMPARE(one.findChildren<SuperRichText *>().size(), 1);
        ExTile two({.title = "开单权限", .subtitle = "允许开销售单", .trailing = new QWidget, .padding = Insets::all(10)});
        QCOMPARE(two.subtitleView()->shownText(), QString("允许开销售单"));
    }

    void dividerWithoutTitleIsThePaddingHigh() {
        GreyDivider empty(std::nullopt, Insets::symmetric(12, 8));
        // With nothing to show, the height is the vertical padding alone: 8 above and 8 below make
        // 16.
        QCOMPARE(empty.sizeHint().height(), 16);
        QVERIFY(empty.findChildren<SuperRichText *>().isEmpty());
        GreyDivider titled(QString("基本信息"), Insets::symmetric(12, 8));
        QCOMPARE(titled.findChild<SuperRichText *>()->shownText(), QString("基本信息"));
    }

    void labelCardBorderOnlyWhenGiven() {
        LabelCard plain({.text = "已审核", .bkColor = QColor(Qt::yellow)});
        QVERIFY(!plain.decoration().border);
        QCOMPARE(plain.decoration().color, std::optional<QColor>(QColor(Qt::yellow)));
        LabelCard bordered({.text = "草稿", .borderColor = QColor(Qt::red)});
        QCOMPARE(bordered.decoration().border->color, QColor(Qt::red));
        QCOMPARE(bordered.decoration().radius, Radii::all(9));
    }

    void itemSwitchKeepsTheTitleInItsSlot() {
        QList<bool> reports;
        // Fifty characters are far too wide for the slot of 120, so the title has to give way
        // instead of pushing the switch out.
        ItemSwitch row({.title = textView(QString("很长的标题").repeated(10)), .titleWidth = 120,
                        .onChanged = [&](bool v) { reports << v; }});
        row.resize(400, 40);
        row.show();
        QTest::qWait(0);
        QVERIFY(row.titleBox()->width() <= 120);
        // mapTo adds up the positions of the widgets in between. The right edge must be at 400,
        // the width of the row, which puts a switch 40 wide at x = 360.
        QCOMPARE(row.switchView()->mapTo(&row, QPoint(0, 0)).x() + row.switchView()->width(), 400);
        drive::click(row.switchView(), Qt::LeftButton, {}, QPoint(10, 10));
        QCOMPARE(reports, QList<bool>{true});
    }

    void borderedTextKeepsItsColourOnTop() {
        BorderedText t({.text = "分享", .style = {.fontSize = 20, .color = QColor(Qt::red)}, .strokeWidth = 3,
                        .strokeColor = QColor(Qt::blue)});
        QCOMPARE(t.textColor(), QColor(Qt::red));
        QCOMPARE(t.outlinePen().color(), QColor(Qt::blue));
        QCOMPARE(t.outlinePen().capStyle(), Qt::RoundCap);
        // The widget is never shown and has no layout around it, so it needs its size set before
        // grab() renders it.
        t.resize(t.sizeHint());
        const QImage img = t.grab().toImage();
        bool red = false, blue = false;
        for (int y = 0; y < img.height(); ++y)
            for (int x = 0; x < img.width(); ++x) {
                const QColor c = img.pixelColor(x, y);
                // The thresholds accept only nearly pure colours, so blended edge pixels such as
                // half red and half blue count for neither. Finding no red would mean that the
                // outline had covered the letters.
                red |= c.red() > 200 && c.blue() < 60;
                blue |= c.blue() > 200 && c.red() < 60;
            }
        QVERIFY(red && blue);
    }
};

KELVO_TEST_CLASS(TestCheckBoxesAndSwitches);
KELVO_TEST_CLASS(TestRowsAndTiles);
#include "tst_switches.moc"
