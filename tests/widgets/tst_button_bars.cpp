/*
 * Builds button and bar widgets, presses them with simulated clicks and compares what they ran,
 * showed or stored with fixed expectations. Results are read back from the stored arguments, text
 * spans, geometry and the logs or counters filled by callbacks. Firm settings, the shared bill
 * type, the route opener, the theme and the print form maker are process-wide, so a test sets them
 * before it builds a widget and a cleanup slot puts them back afterwards. The first class covers
 * the plain button and the bars, the second the preset buttons.
 */
#include "support/drive.h"
#include "support/test_registry.h"
#include "support/toast_recorder.h"
#include "util/firm.h"
#include "widget_helpers.h"
#include "widgets/button/ex_button.h"
#include "widgets/button/preset_buttons.h"
#include "widgets/ex_icon.h"
#include "widgets/layout/flex_list.h"
#include "widgets/text/money_text.h"
#include "util/theme.h"
#include "widgets/shell/widget_routes.h"

#include <QDir>
#include <QLineEdit>
#include <QTest>

namespace {
// Reads a button's text through its rich-text child. findChild gives null when there is none, so
// the widget passed in must hold such a child.
QString shown(QWidget *w) { return w->findChild<SuperRichText *>()->shownText(); }

} // namespace

class TestButtonBars : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // Qt Test calls this after each test function and each data row, even when a check failed and
    // returned early. The opener set in billBarOpensTheBill captures that test's locals by
    // reference, so it would dangle if it stayed installed.
    void cleanup() {
        Firm::config.reset();
        Firm::data.viewCostPrice.reset();
        SharedBillType::setProvider({});
        WidgetRoutes::setNamedOpener({});
    }

    void exButtonPressesOnlyWithAnAction() {
        int pressed = 0;
        ExButton with({.text = "扫描新的打印机", .textStyle = {.fontSize = 13}, .onPressed = [&] { ++pressed; },
                       .padding = Insets::all(6)});
        ExButton without({.text = "退出", .textStyle = {.fontSize = 13}, .padding = Insets::all(6)});
        with.show();
        without.show();
        clickButton(&with);
        clickButton(&without);
        QCOMPARE(pressed, 1);
        // No enabled flag was passed: the missing onPressed alone makes the button report itself
        // as disabled.
        QVERIFY(!without.args().enabled);
        QCOMPARE(without.caption()->text(), QString("退出"));
    }

    // A pill 97 wide: as high as the caption plus the padding.
    void exButtonSizes() {
        ExButton pill({.text = "销售单", .radius = 30, .textStyle = {.fontSize = 13}, .onPressed = [] {},
                       .padding = Insets{10, 5, 10, 5}, .width = 97});
        const int captionHeight = pill.caption()->sizeHint().height();
        // The fixed width already includes the padding, while the height still follows the
        // caption: 5 above and 5 below make the 10.
        QCOMPARE(pill.sizeHint(), QSize(97, captionHeight + 10));
        QCOMPARE(pill.args().borderRadius, Radii::all(30));
        ExButton natural({.text = "仓库", .textStyle = {.fontSize = 13}, .padding = Insets{6, 3, 6, 3}});
        // Without a fixed width the hint is the caption plus 6 of padding on the left and 6 on the
        // right.
        QCOMPARE(natural.sizeHint().width(), natural.caption()->sizeHint().width() + 12);
    }

    void saveAndCancelShareTheWidth() {
        // Both callbacks write to one log, so the final comparison catches swapped callbacks as
        // well as a missing or doubled call.
        QStringList log;
        HostWindow host;
        auto *bar = new SaveAndCancel({.onCancel = [&] { log << "cancel"; }, .onSave = [&] { log << "save"; }});
        auto *box = new FlexList({bar}, {.axis = FlexAxis::column, .width = 500});
        // Once parented, the box and the bar inside it are deleted with the host window, so
        // nothing here deletes them.
        box->setParent(host.win.get());
        box->resize(500, box->sizeHint().height());
        box->show();
        // One turn of the event loop lets pending layout work finish before the widths are read.
        QTest::qWait(0);
        auto *cancel = bar->cancelButton();
        auto *save = bar->saveButton();
        QCOMPARE(cancel->width(), save->width());
        // 10 padding each side and 20 between: (500 − 40) / 2.
        QCOMPARE(cancel->width(), 230);
        QCOMPARE(save->x() - (cancel->x() + cancel->width()), 20);
        // The arguments keep the requested 120 by 36 although the layout has stretched the buttons
        // to 230. A change that writes the laid-out size back into the arguments would fail here.
        QCOMPARE(cancel->args().width, 120.0);
        QCOMPARE(cancel->args().height, 36.0);
        clickButton(cancel);
        clickButton(save);
        QCOMPARE(log, (QStringList{"cancel", "save"}));
    }

    // Two bars share one window: the first opts into Tab traversal, the second keeps the default,
    // which leaves its buttons out of the Tab order.
    void saveAndCancelTraversal() {
        QWidget box;
        auto *field = new QLineEdit(&box);
        auto *bar = new SaveAndCancel({.skipTraversal = false}, &box);
        // The box has no layout, so its children would lie on top of each other at the origin
        // unless they are moved.
        bar->move(0, 40);
        auto *skipping = new SaveAndCancel({}, &box);
        skipping->move(0, 120);
        box.show();
        // hasFocus is true only in the active window, so the box must be on screen and activated
        // before focus is set and Tab is sent.
        QVERIFY(QTest::qWaitForWindowExposed(&box, kelvo::test::kPatienceMs));
        box.activateWindow();
        field->setFocus();
        QTest::keyClick(field, Qt::Key_Tab);
        QVERIFY(bar->cancelButton()->hasFocus());
        QTest::keyClick(bar->cancelButton(), Qt::Key_Tab);
        QVERIFY(bar->saveButton()->hasFocus());
        // With default arguments the button refuses focus altogether, by click as well as by Tab.
        QCOMPARE(skipping->saveButton()->focusPolicy(), Qt::NoFocus);
    }

    void billBarNumbersAndRemarks() {
        // The last argument is the right to view cost prices; the masking test below passes its
        // viewCost column in the same place.
        useFirm(2, 2, 2, false, true);
        BillBar bar({.typeId = 4, .billId = 77, .typeName = "销售单", .billDate = "2026-03-05 10:11:12", .qty = 5,
                     .total = -20, .summary = "摘要", .comment = "备注"});
        auto *qty = bar.findChild<QtyText *>("qty");
        auto *total = bar.findChild<TotalText *>("total");
        // A positive quantity gets an explicit plus sign and the positive colour; the minus of the
        // total comes from the number itself.
        QCOMPARE(qty->text()->shownText(), QString("+5"));
        QCOMPARE(qty->text()->spans().last().style.color, std::optional<QColor>(KitColor::positive()));
        QCOMPARE(total->text()->shownText(), QString("￥ -20"));
        // The total is made of differently styled spans: the first has the secondary colour, while
        // the last carries the whole smallPrimary style.
        QCOMPARE(total->text()->spans().first().style.color, std::optional<QColor>(KitColor::secondaryText()));
        QCOMPARE(total->text()->spans().last().style, TST::smallPrimary());
        QStringList texts;
        // The order in which the texts are found does not matter, so they are collected first and
        // then looked up by content. The time of day is cut from the date, and summary and comment
        // are joined by one space.
        for (auto *t : bar.findChildren<SuperRichText *>())
            texts << t->shownText();
        QVERIFY(texts.contains("2026-03-05"));
        QVERIFY(texts.contains("摘要 备注"));
        QVERIFY(texts.contains("")); // no bill code: an empty second line
    }

    // Type 4 is the sale and type 1 the purchase in these rows. The first two rows swap the shared
    // type and the row's own type, so a bar that looked at the shared one would give the wrong
    // answer in both. The last row shows that the right lifts the mask from a purchase.
    void billBarMasksByItsOwnType_data() {
        QTest::addColumn<int>("sharedType");
        QTest::addColumn<int>("rowType");
        QTest::addColumn<bool>("viewCost");
        QTest::addColumn<bool>("masked");
        QTest::newRow("sale row in a purchase, no right") << 1 << 4 << false << false;
        QTest::newRow("purchase row in a sale, no right") << 4 << 1 << false << true;
        QTest::newRow("stock check row, no right") << 4 << 10 << false << true;
        QTest::newRow("purchase row, right") << 1 << 1 << true << false;
    }
    void billBarMasksByItsOwnType() {
        QFETCH(int, sharedType);
        QFETCH(int, rowType);
        QFETCH(bool, viewCost);
        QFETCH(bool, masked);
        useFirm(2, 2, 2, false, viewCost);
        // The shared bill in memory plays no part.
        SharedBillType::setProvider([sharedType] { return std::optional<int>(sharedType); });
        // The provider is installed before the bar is built and removed straight after, so a
        // lookup of the shared type during construction would get the misleading value.
        BillBar bar({.typeId = rowType, .billId = 1, .typeName = "x", .billDate = "2026-01-01", .qty = 1, .total = 20});
        SharedBillType::setProvider({});
        QCOMPARE(bar.findChild<TotalText *>("total")->text()->shownText().contains("***"), masked);
    }

    void billBarOpensTheBill() {
        useFirm(2, 2, 2, false, true);
        ToastRecorder toasts;
        QString name;
        WidgetRoutes::Json arguments;
        // The opener stands in for real navigation and records the route name and its arguments,
        // which makes the press observable without opening a page.
        WidgetRoutes::setNamedOpener([&](const QString &n, const WidgetRoutes::Json &a) { name = n, arguments = a; });
        BillBar bar({.typeId = 4, .billId = 77, .typeName = "销售单", .billDate = "2026-01-01"});
        bar.show();
        clickButton(&bar);
        QCOMPARE(name, QString("BillInfoPage"));
        // The dump is compared as text, so key order counts too: typeId comes before billId, which
        // is not alphabetical order.
        QCOMPARE(QString::fromStdString(arguments.dump()), QString(R"({"typeId":4,"billId":77})"));
    }
};

class TestPresetButtons : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // Returns to the light theme and drops the form maker. The maker set in the print test
    // captures locals by reference and must not stay installed after that test.
    void cleanup() {
        ENV::isDark = false;
        RGB::apply(0, false);
        PrintReportButton::setFormMaker({});
    }

    void addBaseButtonOutlineOnlyWhenDark() {
        for (bool dark : {false, true}) {
            // The dark flag and the palette are switched together, before the button is built, so
            // that the button and the expected colours below come from the same theme.
            ENV::isDark = dark;
            RGB::apply(0, dark);
            int pressed = 0;
            AddBaseButton b([&] { ++pressed; });
            b.show();
            // The outline must be absent in the light theme, not merely invisible. Only the dark
            // pass goes on to dereference it.
            QCOMPARE(b.args().outlineColor.has_value(), dark);
            if (dark)
                QCOMPARE(*b.args().outlineColor, QColor::fromRgba(0xFF191919));
            QCOMPARE(b.args().backgroundColor, std::optional<QColor>(RGB::deepPrimary));
            QCOMPARE(b.args().icon, std::optional<int>(59104));
            QCOMPARE(shown(&b), QString("新增"));
            clickButton(&b);
            QCOMPARE(pressed, 1);
        }
    }

    // White text is expected in one case only, selected in the light theme. The dark selected row
    // shows that selection alone is not enough.
    void selectButton_data() {
        QTest::addColumn<bool>("dark");
        QTest::addColumn<bool>("selected");
        QTest::addColumn<bool>("white");
        QTest::newRow("light, selected") << false << true << true;
        QTest::newRow("light, not selected") << false << false << false;
        QTest::newRow("dark, selected") << true << true << false;
    }
    void selectButton() {
        QFETCH(bool, dark);
        QFETCH(bool, selected);
        QFETCH(bool, white);
        ENV::isDark = dark;
        RGB::apply(0, dark);
        // The leading :: is needed because the test method of the same name hides the free
        // function. That function returns a raw pointer, which the unique_ptr takes over.
        std::unique_ptr<ExButton> b(::selectButton({.text = "全部", .selected = selected}));
        QCOMPARE(b->args().backgroundColor, std::optional<QColor>(selected ? RGB::deepPrimary : ThemeColor::canvas()));
        // An unset colour compares unequal to white, so it counts as not white here.
        QCOMPARE(b->caption()->spans().first().style.color == QColor(Qt::white), white);
    }

    void selectButtonWithoutTextOrSize() {
        int pressed = 0;
        std::unique_ptr<ExButton> b(::selectButton({.onPressed = [&] { ++pressed; }}));
        b->show();
        // With neither text nor size given, the button falls back to 90 by 35 and does not shrink
        // to its empty caption.
        QCOMPARE(b->sizeHint(), QSize(90, 35));
        QCOMPARE(b->caption()->text(), QString());
        clickButton(b.get());
        QCOMPARE(pressed, 1); // an empty caption is still pressable
    }

    void selectIconButtonColours() {
        std::unique_ptr<ExIconButton> on(selectIconButton({.text = "红色", .selected = true}));
        std::unique_ptr<ExIconButton> off(selectIconButton({.text = "红色"}));
        // Selection changes two things: the background turns from the card colour to primary, and
        // the text from grey to deepPrimary.
        QCOMPARE(on->args().backgroundColor, std::optional<QColor>(RGB::primary));
        QCOMPARE(off->args().backgroundColor, std::optional<QColor>(ThemeColor::card()));
        QCOMPARE(on->findChild<SuperRichText *>()->spans().first().style.color, std::optional<QColor>(RGB::deepPrimary));
        QCOMPARE(off->findChild<SuperRichText *>()->spans().first().style.color,
                 std::optional<QColor>(QColor::fromRgba(0xFF999999)));
    }

    void dashedButtonShowsTitleOrAddIcon() {
        int pressed = 0;
        DashedButton plain({.onPressed = [&] { ++pressed; }, .margin = Insets::all(2)});
        DashedButton titled({.title = textView("增加"), .margin = Insets::all(2)});
        QCOMPARE(plain.button()->args().icon, std::optional<int>(59104));
        QVERIFY(!titled.button()->args().icon);
        // Besides the stored argument, the widget tree is checked, so an icon built next to the
        // title would be noticed.
        QVERIFY(titled.findChildren<ExIcon *>().isEmpty());
        // No colour or radius was passed, so these are the defaults of the dashed border.
        const DashPathPainter p = plain.border()->painter();
        QCOMPARE(p.color, QColor::fromRgba(0xFF999999));
        QCOMPARE(p.radius, 3.0);
        plain.resize(100, 40);
        plain.show();
        clickButton(plain.button());
        QCOMPARE(pressed, 1);
    }

    void searchButtonIconAtTheRight() {
        int pressed = 0;
        SearchButton b("输入要求助的内容", [&] { ++pressed; });
        b.resize(300, 35);
        b.show();
        QTest::qWait(0);
        auto *icon = b.findChild<ExIcon *>();
        QCOMPARE(icon->codePoint(), 59260);
        // QRect::right() is the last pixel inside, hence the + 1. The icon ends at 290, which
        // leaves 10 to the edge of the 300 wide button.
        QCOMPARE(icon->geometry().right() + 1, 300 - 10);
        QVERIFY(qAbs(icon->geometry().center().y() - 17) <= 1); // centred from top to bottom
        // A press on the icon reaches the button.
        const QPoint c = icon->geometry().center();
        // childAt skips widgets that are transparent for the mouse, so finding the button under
        // the icon's centre shows that the icon does not catch presses.
        QWidget *under = b.childAt(c);
        QCOMPARE(under, static_cast<QWidget *>(b.button()));
        drive::click(under, Qt::LeftButton, {}, under->mapFrom(&b, c));
        QCOMPARE(pressed, 1);
    }

    void imageButtonDisabledOrWithoutActionDoesNothing() {
        // A real file is needed because the button loads its picture from a path. Plain red makes
        // both scaling and the disabled tint easy to read from one pixel.
        QImage red(60, 60, QImage::Format_ARGB32);
        red.fill(Qt::red);
        const QString path = QDir::tempPath() + "/kit_red.png";
        QVERIFY(red.save(path));
        int pressed = 0;
        ExImageButton on({.asset = path, .title = textView("销售单"), .onPressed = [&] { ++pressed; }});
        ExImageButton off({.asset = path, .title = textView("销售单"), .onPressed = [&] { ++pressed; }, .enabled = false});
        ExImageButton inert({.asset = path, .title = textView("销售单")});
        for (auto *b : {&on, &off, &inert}) {
            b->show();
            clickButton(b);
        }
        // Three buttons were clicked and one call came through: the disabled one holds an action
        // but does not run it, and the last has none to run.
        QCOMPARE(pressed, 1);
        // The 60 pixel image is scaled to 30, so the sampled point (10, 10) lies well inside it.
        QCOMPARE(on.picture().width(), 30);
        QCOMPARE(on.picture().toImage().pixelColor(10, 10), QColor(Qt::red));
        // The disabled picture is painted over with flat grey, so the red does not show through.
        QCOMPARE(off.picture().toImage().pixelColor(10, 10), QColor::fromRgba(0xFF999999));
    }

    void addDecItemCallsBoth() {
        QStringList log;
        // The increase action comes before the decrease action in the constructor. The clicks run
        // the other way round, so swapped actions would reverse the log.
        AddDecItem item(textView("12"), [&] { log << "up"; }, [&] { log << "down"; });
        item.show();
        clickButton(item.decreaseButton());
        clickButton(item.increaseButton());
        QCOMPARE(log, (QStringList{"down", "up"}));
        QCOMPARE(item.decreaseButton()->args().icon, std::optional<int>(58883));
        QCOMPARE(item.increaseButton()->args().iconSize, 26.0);
    }

    void cornerSlashLineAndButtons() {
        QStringList log;
        CornerSlash corner({.onTopRight = [&] { log << "level"; }, .onBottomLeft = [&] { log << "spec"; }});
        corner.show();
        QCOMPARE(corner.size(), QSize(80, 60));
        const DrawLine line = corner.line();
        // The line stays 10 away from both corners: it runs from (10, 10) to (80 - 10, 60 - 10).
        QCOMPARE(line.from, QPointF(10, 10));
        QCOMPARE(line.to, QPointF(70, 50));
        // Both buttons overhang the 80 by 60 cell: the first rises 5 above it, the second reaches
        // 10 past the left edge and 5 below the bottom.
        QCOMPARE(corner.topRightButton()->geometry().right() + 1, 80);
        QCOMPARE(corner.topRightButton()->y(), -5);
        QCOMPARE(corner.bottomLeftButton()->x(), -10);
        QCOMPARE(corner.bottomLeftButton()->geometry().bottom() + 1, 65);
        // Pressed where they show inside the cell.
        drive::click(corner.topRightButton(), Qt::LeftButton, {}, QPoint(18, 18));
        // Points are in the button's own coordinates. With x at -10, the point 20 falls at 10 in
        // the cell, inside the part that is not cut off.
        drive::click(corner.bottomLeftButton(), Qt::LeftButton, {}, QPoint(20, 18));
        QCOMPARE(log, (QStringList{"level", "spec"}));
    }

    void printButtonHandsRowsOnlyWhenBuilt() {
        HostWindow host;
        std::optional<PrintReportRequest> seen;
        // The maker receives the request that the press produces. Keeping a copy lets the test
        // inspect it after the call, and the returned text serves as the form's content.
        PrintReportButton::setFormMaker([&](const PrintReportRequest &r) {
            seen = r;
            return textView("打印预览");
        });
        PrintReportButton plain({.title = "库存报表", .subtitles = {"2026-01-01", "~", "2026-01-31"}});
        plain.setParent(host.win.get());
        plain.show();
        clickButton(&plain);
        QVERIFY(seen);
        QCOMPARE(seen->title, QString("库存报表"));
        QCOMPARE(seen->subtitles.size(), 3);
        QVERIFY(!seen->rows); // the form prints the grid's own rows
        // The form may appear only after the event loop has run, so the test waits for it. It is
        // closed before the next press, so that the later wait cannot be met by this first form.
        QTRY_VERIFY(ModalRoute::top());
        ModalRoute::top()->close();
        int built = 0;
        PrintReportButton withRows({.title = "对账单", .rowsBuilder = [&] {
                                        ++built;
                                        return QList<MosraRowPtr>{};
                                    }});
        withRows.setParent(host.win.get());
        withRows.show();
        clickButton(&withRows);
        QCOMPARE(built, 1);
        // The builder returned an empty list, yet rows is set: an empty list of rows and no rows
        // at all are different requests.
        QVERIFY(seen->rows);
        QTRY_VERIFY(ModalRoute::top());
        ModalRoute::top()->close();
    }
};

KELVO_TEST_CLASS(TestButtonBars);
// Q_OBJECT classes defined in a .cpp need their generated moc code included at the end of that
// same file, or the program does not link.
KELVO_TEST_CLASS(TestPresetButtons);
#include "tst_button_bars.moc"
