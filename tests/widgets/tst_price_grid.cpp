/*
 * Builds a price table with a row per goods unit and a column per price level, and checks it first
 * as plain data, then as an edited widget. The first class fills a controller from units and
 * prices and reads back columns, rows and texts. The second shows a grid over such a controller,
 * sends it clicks and keys, and compares the controller's data, the editor's own table and the
 * recorded callbacks. Levels, firm settings and the dark flag are process-wide, so a test that
 * needs other settings changes them before it builds its controller or grid.
 */
#include "support/drive.h"
#include "support/test_registry.h"
#include "util/firm.h"
#include "util/theme.h"
#include "widget_helpers.h"
#include "widgets/editor/text_editor.h"
#include "widgets/grid/price_grid/grid_editor.h"
#include "widgets/grid/price_grid/price_grid_controller.h"

#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>

namespace {

// The id ties a level to its prices and becomes the column's key. The level of type P is the one
// whose column is masked when cost prices may not be seen.
PriceLevelData level(int id, const QString &name, const QString &type) {
    PriceLevelData l;
    l.firmId = 1;
    l.id = id;
    l.name = name;
    l.sys = true;
    l.type = type;
    return l;
}

// Levels by letters: R retail (id 2), S wholesale (id 3), P cost (id 1).
void useLevels(const QString &letters) {
    // The list is global and outlives a test, so it is emptied first. The order of the letters
    // becomes the order of the columns: "PR" puts 进价 before 零售价, and "" leaves no level at all.
    Firm::priceLevelList.clear();
    for (QChar c : letters) {
        if (c == 'R')
            Firm::priceLevelList.append(level(2, "零售价", "R"));
        else if (c == 'S')
            Firm::priceLevelList.append(level(3, "批发价", "S"));
        else if (c == 'P')
            Firm::priceLevelList.append(level(1, "进价", "P"));
    }
}

// A rate of std::nullopt leaves the unit without a row, just as a zero or negative rate does.
UnitDataSpecList unit(int id, const QString &name, std::optional<double> rate) {
    UnitDataSpecList u;
    u.id = id;
    u.name = name;
    u.unitRate = rate;
    return u;
}

// 个 (base), 箱 of 12, and a spec without a rate that gets no row.
QList<UnitDataSpecList> units() { return {unit(10, "个", 1), unit(11, "盒", std::nullopt), unit(12, "箱", 12)}; }

// The grid data is keyed by the same two ids as text, so price(12, 2, 60) is read back at row
// "12", column "2".
GoodsInfoDataPrice price(int spec, int levelId, double value) {
    GoodsInfoDataPrice p;
    p.specId = spec;
    p.priceLevelId = levelId;
    p.price = value;
    return p;
}

// A viewCost of nullopt leaves the right to see cost prices unset, which the grid treats like a
// refusal.
void useFirmPrices(int decimals, bool endZero, std::optional<bool> viewCost) {
    useFirm(2, decimals, 2, endZero);
    // Reset first, so that a right set by an earlier test does not linger when viewCost is
    // nullopt.
    Firm::data.viewCostPrice.reset();
    if (viewCost)
        Firm::data.viewCostPrice = *viewCost;
    // The config is dereferenced here, so this has to come after useFirm(). Level 2 is 零售价 in
    // useLevels(), which makes column "2" the target of setGoodsDefaultPrice().
    Firm::config->defaultPriceLevelId = 2;
}

QString cell(const GridData &d, const QString &row, const QString &column) {
    const auto *r = d.find(row);
    const QString *t = r ? r->find(column) : nullptr;
    return t ? *t : QStringLiteral("<none>");
}

// A shown price grid over the controller's data, recording what it tells.
struct Grid {
    // The arguments of one onChanged call. The row is an index into the controller's rows with the
    // header as 0, while the column is a key.
    struct Change {
        QString column;
        int row;
        QString text;
    };

    // Declared before host and so destroyed after it: the editor, a child of host, holds a pointer
    // to this controller's data.
    PriceGridController controller;
    QWidget host;
    // Made with host as its parent and deleted along with it, so nothing here deletes it.
    GridEditor *editor = nullptr;
    QList<Change> changes;
    QList<int> titleTaps;
    // Set by a test that wants to act inside the callback. While it is empty, a change is only
    // recorded.
    std::function<void(GridData &, const std::function<void()> &)> react;

    // The default prices put 个 at 5 and 箱 at 60, both on level 2, and leave the other levels
    // without a price. Levels and firm settings have to be in place before a Grid is made, because
    // the constructor builds the controller's lists at once.
    explicit Grid(double maxWidth = 600, QList<GoodsInfoDataPrice> prices = {price(10, 2, 5), price(12, 2, 60)}) {
        controller.buildGridData(units(), prices);
        // The editor gets the address of the controller's data, not a copy, which is why tests can
        // read typed text from the controller. Columns and rows must be built before this point.
        editor = new GridEditor({.data = &controller.data,
                                 .columns = controller.columns,
                                 .rows = controller.rows,
                                 .cornerView = new QLabel("单位"),
                                 .onTitleTap = [this](int c) { titleTaps.append(c); },
                                 .onChanged =
                                     [this](const QString &column, int row, const QString &text, GridData &table,
                                            const std::function<void()> &repaint) {
                                         // Recorded before react runs, because a reaction may read
                                         // the new text from changes.last().
                                         changes.append({column, row, text});
                                         if (react)
                                             react(table, repaint);
                                     },
                                 .decimalPlaces = 2,
                                 .maxWidth = maxWidth},
                                &host);
        // The goods editor shows the grid on a card.
        QPalette pal = host.palette();
        pal.setColor(QPalette::Window, ThemeColor::card());
        host.setPalette(pal);
        host.setAutoFillBackground(true);
        host.resize(int(maxWidth), 300);
        // The host has no layout, so the editor's width is set by hand. Its height stays as the
        // editor chose it.
        editor->resize(int(maxWidth), editor->height());
        host.show();
        (void)QTest::qWaitForWindowExposed(&host, kelvo::test::kPatienceMs);
        // Keyboard focus is only held inside an active window, and many tests wait for the field's
        // hasFocus().
        host.activateWindow();
    }

    // Clicks at mid height, 5 pixels inside the right edge, so the point lies in the cell whatever
    // the column's width.
    void tap(int row, int column) {
        QWidget *c = editor->cell(row, column);
        QVERIFY(c);
        drive::click(c, Qt::LeftButton, {}, QPoint(c->width() - 5, c->height() / 2));
    }
    // Null while no cell has a field, so tests check it before they ask for focus or text.
    QLineEdit *field() const { return editor->cellEditor() ? editor->cellEditor()->field() : nullptr; }
    // Which cell the field stands in, "r,c"; "-" when none shows one.
    QString fieldCell() const {
        // Row 0 is the header and column 0 holds the unit names. Four of each covers the largest
        // grid used here, and cell() gives null past the last row.
        for (int r = 0; r < 4; ++r)
            for (int c = 0; c < 4; ++c)
                if (QWidget *w = editor->cell(r, c); w && editor->cellEditor() && editor->cellEditor()->parent() == w)
                    return QString("%1,%2").arg(r).arg(c);
        // Also the answer when a masked cell is the current one, since such a cell is selected but
        // gets no field.
        return "-";
    }
};

} // namespace

// Checks the controller's lists and texts without any widget, so no window or focus is involved.
class TestPriceGridController : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // Runs before each test function and each data row, which puts back the globals that the one
    // before may have changed: all three levels, two decimals, cost prices visible.
    void init() {
        useLevels("RSP");
        useFirmPrices(2, false, true);
    }

    void columnsAndRows_data() {
        QTest::addColumn<QString>("levels");
        QTest::addColumn<int>("viewCost"); // -1 unknown
        QTest::addColumn<QStringList>("titles");
        QTest::addColumn<QStringList>("masks");
        QTest::newRow("cost shown") << "RSP" << 1 << QStringList{"", "零售价", "批发价", "进价"}
                                    << QStringList{"", "", "", ""};
        // Only the P column gets the mask; it keeps its place and title.
        QTest::newRow("cost hidden") << "RSP" << 0 << QStringList{"", "零售价", "批发价", "进价"}
                                     << QStringList{"", "", "", "***"};
        // This row also swaps the levels, to show that columns follow the list's order and not the
        // ids.
        QTest::newRow("right unknown: hidden") << "PR" << -1 << QStringList{"", "进价", "零售价"}
                                               << QStringList{"", "***", ""};
        // Without levels only the fixed column is left. The rows do not depend on levels, so the
        // row checks below still hold.
        QTest::newRow("no levels") << "" << 0 << QStringList{""} << QStringList{""};
    }
    void columnsAndRows() {
        QFETCH(QString, levels);
        QFETCH(int, viewCost);
        QFETCH(QStringList, titles);
        QFETCH(QStringList, masks);
        useLevels(levels);
        // The int column carries three states: -1 becomes nullopt, 0 false and 1 true.
        useFirmPrices(2, false, viewCost < 0 ? std::nullopt : std::optional<bool>(viewCost == 1));
        PriceGridController c;
        // Called without prices, which the last check relies on: columns and rows are built while
        // the data stays empty.
        c.buildGridData(units());
        QStringList gotTitles, gotMasks;
        for (const GridColumn &col : c.columns) {
            gotTitles << col.title;
            // A column without a mask and one with an empty mask read alike here.
            gotMasks << col.mask.value_or("");
        }
        QCOMPARE(gotTitles, titles);
        QCOMPARE(gotMasks, masks);
        // The fixed column, then levels keyed by id, 80 wide and sharing spare room.
        QCOMPARE(c.columns[0].width, 85.0);
        QVERIFY(!c.columns[0].expand);
        QVERIFY(c.columns[0].key.isEmpty());
        for (qsizetype i = 1; i < c.columns.size(); ++i) {
            // Column i belongs to level i - 1, because column 0 is the unit column.
            QCOMPARE(c.columns[i].key, QString::number(*Firm::priceLevelList[i - 1].id));
            QCOMPARE(c.columns[i].width, 80.0);
            QVERIFY(c.columns[i].expand);
        }
        // The header row and the units with a rate: 盒 has none.
        QCOMPARE(c.rows.size(), 3);
        // The header row has an empty key, as the fixed column has, so neither matches a unit or
        // level id.
        QCOMPARE(c.rows[0].key, QString());
        QCOMPARE(c.rows[1].title, QStringLiteral("个"));
        // The key is the unit's id, not its rate; for 箱 both are 12. Row 个 has rate 1 and key
        // "10".
        QCOMPARE(c.rows[2].key, QStringLiteral("12"));
        for (const GridRow &r : c.rows)
            QCOMPARE(r.height, 60.0);
        QVERIFY(c.data.isEmpty());
    }

    void unitRates_data() {
        QTest::addColumn<double>("rate");
        QTest::addColumn<bool>("row");
        // A unit gets a row only with a rate above zero: 0 and -1 give none, 0.5 does.
        QTest::newRow("zero") << 0.0 << false;
        QTest::newRow("negative") << -1.0 << false;
        QTest::newRow("a fraction") << 0.5 << true;
    }
    void unitRates() {
        QFETCH(double, rate);
        QFETCH(bool, row);
        PriceGridController c;
        c.buildGridData({unit(1, "个", 1), unit(2, "包", rate)});
        // The header and 个 make two rows in each case; 包 is the third when its rate counts.
        QCOMPARE(c.rows.size(), row ? 3 : 2);
    }

    void priceTexts_data() {
        QTest::addColumn<double>("value");
        QTest::addColumn<int>("decimals");
        QTest::addColumn<bool>("endZero");
        QTest::addColumn<QString>("text");
        // As a double, 1.005 times 100 falls just short of 100.5 and would round down to 1. The
        // expected 1.01 needs rounding that goes by the decimal digits.
        QTest::newRow("half away from zero") << 1.005 << 2 << false << "1.01";
        // Rounding half to even, or half upwards, would give -2 here.
        QTest::newRow("negative half") << -2.5 << 0 << false << "-3";
        QTest::newRow("zero is a number") << 0.0 << 2 << false << "0";
        QTest::newRow("whole, end zeros cut") << 12.0 << 2 << false << "12";
        // Keeping end zeros leaves one zero, not as many as the decimals setting: two places give
        // 12.0, not 12.00.
        QTest::newRow("whole, end zeros kept") << 12.0 << 2 << true << "12.0";
        QTest::newRow("more places than kept") << 3.14159 << 3 << false << "3.142";
    }
    void priceTexts() {
        QFETCH(double, value);
        QFETCH(int, decimals);
        QFETCH(bool, endZero);
        QFETCH(QString, text);
        // The texts are formatted while the data is built, so the decimals have to be set before
        // buildGridData().
        useFirmPrices(decimals, endZero, true);
        PriceGridController c;
        c.buildGridData(units(), QList<GoodsInfoDataPrice>{price(10, 3, value)});
        QCOMPARE(cell(c.data, "10", "3"), text);
    }

    // Prices gather over calls until cleared; one without a unit or level is left out.
    void dataKeptUntilCleared() {
        PriceGridController c;
        const QList<GoodsInfoDataPrice> first{price(10, 2, 5), price(12, 2, 60)};
        c.buildGridData(units(), first);
        // No specId is set, so this price has no row to go to, although its level is known.
        GoodsInfoDataPrice loose;
        loose.price = 7;
        loose.priceLevelId = 2;
        // The second call adds column "3" to row "10" beside the "2" from the first call; it does
        // not replace the row.
        c.buildGridData(units(), QList<GoodsInfoDataPrice>{price(10, 3, 4.5), loose});
        QCOMPARE(cell(c.data, "10", "2"), QStringLiteral("5"));
        QCOMPARE(cell(c.data, "10", "3"), QStringLiteral("4.5"));
        QCOMPARE(cell(c.data, "12", "2"), QStringLiteral("60"));
        QCOMPARE(c.data.keys(), (QStringList{"10", "12"}));
        // Appending would give 4. The loose price is counted too, although it reached no cell.
        QCOMPARE(c.priceList.size(), 2); // the last prices given
        // Without prices the columns and rows are rebuilt, the data stays.
        c.buildGridData({unit(10, "个", 1)});
        QCOMPARE(c.rows.size(), 2);
        // The price of unit 12 is kept although that unit has no row any more.
        QCOMPARE(cell(c.data, "12", "2"), QStringLiteral("60"));

        // Drops columns and rows as well as prices, so the controller needs a new buildGridData()
        // before it can fill a grid again.
        c.clear();
        QVERIFY(c.data.isEmpty());
        QVERIFY(c.priceList.isEmpty());
        QVERIFY(c.columns.isEmpty());
        QVERIFY(c.rows.isEmpty());
    }

    void goodsDefaultPrice_data() {
        QTest::addColumn<int>("unitId");
        QTest::addColumn<QString>("before");
        QTest::addColumn<QString>("after");
        // The default level is 2; unit 12 has only a wholesale price.
        QTest::newRow("unit priced at the default level") << 10 << "5" << "8.46";
        // Unit 12 has a row in the data, but only with column "3", and no column "2" is added to
        // it.
        QTest::newRow("no price at the default level") << 12 << "<none>" << "<none>";
        QTest::newRow("unit without prices") << 99 << "<none>" << "<none>";
    }
    void goodsDefaultPrice() {
        QFETCH(int, unitId);
        QFETCH(QString, before);
        QFETCH(QString, after);
        PriceGridController c;
        c.buildGridData(units(), QList<GoodsInfoDataPrice>{price(10, 2, 5), price(12, 3, 50)});
        const QString key = QString::number(unitId);
        QCOMPARE(cell(c.data, key, "2"), before);
        // Overwrites an existing text only, formatted like the built ones: 8.455 at two places
        // becomes 8.46.
        c.setGoodsDefaultPrice(8.455, unitId);
        QCOMPARE(cell(c.data, key, "2"), after);
        // The size counts units with prices, here 10 and 12, so a row made for unit 99 would show
        // up as a third.
        QCOMPARE(c.data.size(), 2); // no entry made
        QCOMPARE(cell(c.data, "12", "3"), QStringLiteral("50"));
    }
};

// Drives a shown editor with clicks and keys. Focus arrives through the event loop, so tests wait
// with QTRY_VERIFY after a tap before they type.
class TestGridEditor : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void init() {
        // The host takes its card colour from the theme when a Grid is made, so the look is fixed
        // beforehand.
        ENV::isDark = false;
        useLevels("RSP");
        useFirmPrices(2, false, true);
    }

    void shownTexts() {
        // Has to come before the Grid, whose constructor builds the columns together with their
        // masks.
        useFirmPrices(2, false, false);
        Grid g;
        // Titles in the fixed column, stored prices, "0" for none, the mask for cost prices.
        QCOMPARE(g.editor->shownText(1, 0), QStringLiteral("个"));
        QCOMPARE(g.editor->shownText(2, 0), QStringLiteral("箱"));
        QVERIFY(!g.editor->cell(3, 0)); // 盒 has no rate, no row
        QCOMPARE(g.editor->shownText(0, 1), QStringLiteral("零售价"));
        QCOMPARE(g.editor->shownText(1, 1), QStringLiteral("5"));
        QCOMPARE(g.editor->shownText(2, 1), QStringLiteral("60"));
        QCOMPARE(g.editor->shownText(1, 2), QStringLiteral("0"));
        QCOMPARE(g.editor->shownText(1, 3), QStringLiteral("***"));
        QCOMPARE(g.editor->shownText(2, 3), QStringLiteral("***"));
        QVERIFY(!g.editor->cellEditor());
    }

    // Typing goes to the caller's data at once, under that unit and level only;
    // the grid's own table takes it when the cell is left.
    void typingWritesTheData() {
        Grid g;
        g.tap(2, 2);
        QTRY_VERIFY(g.field() && g.field()->hasFocus());
        QCOMPARE(g.fieldCell(), QStringLiteral("2,2"));
        QCOMPARE(g.field()->placeholderText(), QStringLiteral("请输入"));
        QTest::keyClicks(g.field(), "12.345-");
        QCOMPARE(g.field()->text(), QStringLiteral("12.34")); // two places, no sign
        QCOMPARE(cell(g.controller.data, "12", "3"), QStringLiteral("12.34"));
        QCOMPARE(cell(g.controller.data, "12", "2"), QStringLiteral("60"));
        QCOMPARE(cell(g.controller.data, "10", "3"), QStringLiteral("<none>"));
        // The texts 1, 12, 12., 12.3 and 12.34 make five changes. The refused 5 and the minus sign
        // report nothing.
        QCOMPARE(g.changes.size(), 5);
        QCOMPARE(g.changes.last().column, QStringLiteral("3"));
        QCOMPARE(g.changes.last().row, 2);
        QCOMPARE(cell(g.editor->table(), "12", "3"), QString());

        g.tap(1, 1);
        QCOMPARE(cell(g.editor->table(), "12", "3"), QStringLiteral("12.34"));
        QCOMPARE(g.editor->shownText(2, 2), QStringLiteral("12.34"));
        QCOMPARE(g.fieldCell(), QStringLiteral("1,1"));
        QTRY_VERIFY(g.field()->hasFocus());
        // The field now carries the new cell's own price, not the text typed before.
        QCOMPARE(g.field()->text(), QStringLiteral("5"));
    }

    void tapBesideTheFieldKeepsEditing() {
        Grid g;
        g.tap(1, 1);
        QTRY_VERIFY(g.field() && g.field()->hasFocus());
        // Without the selection the 4 would be added to the stored 5 instead of replacing it.
        g.field()->selectAll();
        QTest::keyClicks(g.field(), "4");
        QWidget *c = g.editor->cell(1, 1);
        drive::click(c, Qt::LeftButton, {}, QPoint(c->width() / 2, 4)); // above the field
        QCOMPARE(g.fieldCell(), QStringLiteral("1,1"));
        QTRY_VERIFY(g.field()->hasFocus());
        QCOMPARE(g.field()->text(), QStringLiteral("4"));
        // The tap passes the typed text to the table although editing goes on in the same cell.
        QCOMPARE(cell(g.editor->table(), "10", "2"), QStringLiteral("4"));
    }

    void longTextIsCut() {
        Grid g;
        g.tap(1, 1);
        QTRY_VERIFY(g.field());
        g.field()->clear();
        QTest::keyClicks(g.field(), "123456789");
        // The field takes seven characters; 8 and 9 are dropped, and the data gets the same cut
        // text.
        QCOMPARE(g.field()->text(), QStringLiteral("1234567"));
        QCOMPARE(cell(g.controller.data, "10", "2"), QStringLiteral("1234567"));
    }

    void enterMoves_data() {
        QTest::addColumn<int>("row");
        QTest::addColumn<int>("column");
        QTest::addColumn<QString>("next");
        QTest::newRow("to the next column") << 1 << 1 << "1,2";
        // Enter skips the unit names in column 0, so the next row starts at column 1.
        QTest::newRow("from the row's end to the next row") << 1 << 3 << "2,1";
        // Nothing follows the last cell, so the field stays there with its text.
        QTest::newRow("the last cell stays") << 2 << 3 << "2,3";
    }
    void enterMoves() {
        QFETCH(int, row);
        QFETCH(int, column);
        QFETCH(QString, next);
        Grid g;
        g.tap(row, column);
        QTRY_VERIFY(g.field() && g.field()->hasFocus());
        g.field()->selectAll();
        QTest::keyClicks(g.field(), "7");
        QTest::keyClick(g.field(), Qt::Key_Return);
        QCOMPARE(g.fieldCell(), next);
        // The typed text stays in the cell that was left, the new cell's own text is in the field.
        const QString rowKey = g.controller.rows[row].key, columnKey = g.controller.columns[column].key;
        // Enter passes the text to the table in all three cases, also in the last cell, where the
        // field does not move.
        QCOMPARE(cell(g.editor->table(), rowKey, columnKey), QStringLiteral("7"));
        const QStringList at = next.split(',');
        // Turns the "r,c" text back into keys: "2,1" is row "12", column "2", whose price is 60.
        // For "1,2" there is no price, so the field must be empty.
        const QString nextText = cell(g.editor->table(), g.controller.rows[at[0].toInt()].key,
                                      g.controller.columns[at[1].toInt()].key);
        QCOMPARE(g.field()->text(), nextText);
        // In the last cell the field never left, so what follows is checked only after a real
        // move.
        if (next != QString("%1,%2").arg(row).arg(column)) {
            QCOMPARE(g.editor->shownText(row, column), QStringLiteral("7"));
            QTRY_VERIFY(g.field()->hasFocus());
            // The next cell is in view: a second Enter goes on from there.
            QVERIFY(g.field()->visibleRegion().boundingRect().width() > 0);
        }
    }

    void maskedCellsOpenNoField() {
        useFirmPrices(2, false, false);
        Grid g;
        g.tap(1, 3);
        // The tap does make the masked cell the current one, so its keys are set while no field
        // opens.
        QCOMPARE(g.editor->editColumnKey(), QStringLiteral("1"));
        QVERIFY(!g.editor->cellEditor());
        QCOMPARE(g.editor->shownText(1, 3), QStringLiteral("***"));
        // Enter on the cell before moves into the masked one: no field there either.
        g.tap(1, 2);
        QTRY_VERIFY(g.field());
        QTest::keyClick(g.field(), Qt::Key_Return);
        QCOMPARE(g.fieldCell(), QStringLiteral("-"));
        QCOMPARE(g.editor->editRowKey(), QStringLiteral("10"));
        QCOMPARE(g.editor->editColumnKey(), QStringLiteral("1"));
        // Passing through a masked cell leaves no entry for it in the data.
        QCOMPARE(cell(g.controller.data, "10", "1"), QStringLiteral("<none>"));
    }

    // What the goods editor does: fill other units' prices into the table and repaint.
    void changedMayFillOtherCells() {
        Grid g;
        g.react = [&g](GridData &table, const std::function<void()> &repaint) {
            const QString text = g.changes.last().text;
            // Writes into the table handed to the callback; the other cell shows the new text once
            // repaint() has run.
            table["12"].insert("2", QString::number(text.toDouble() * 12));
            repaint();
        };
        g.tap(1, 1);
        QTRY_VERIFY(g.field() && g.field()->hasFocus());
        g.field()->selectAll();
        QTest::keyClicks(g.field(), "3");
        QCOMPARE(g.editor->shownText(2, 1), QStringLiteral("36"));
        QCOMPARE(g.fieldCell(), QStringLiteral("1,1")); // the field stays while typing
        QVERIFY(g.field()->hasFocus());
        // Added to the 3 it makes 35, and 35 * 12 = 420. If the repaint reset or reselected the
        // field, the 5 would stand alone.
        QTest::keyClicks(g.field(), "5");
        QCOMPARE(g.editor->shownText(2, 1), QStringLiteral("420"));
        QCOMPARE(g.field()->text(), QStringLiteral("35"));
    }

    void headerAndHeight_data() {
        QTest::addColumn<QString>("levels");
        QTest::addColumn<bool>("header");
        QTest::addColumn<int>("height");
        // Two unit rows of 60 and 2 for lines make 122; a header adds 60 more, which gives 182.
        QTest::newRow("one level: no header, 60 lower") << "R" << false << 122;
        QTest::newRow("two levels") << "RS" << true << 182;
    }
    void headerAndHeight() {
        QFETCH(QString, levels);
        QFETCH(bool, header);
        QFETCH(int, height);
        useLevels(levels);
        Grid g;
        QCOMPARE(g.editor->showHeader(), header);
        QCOMPARE(g.editor->gridHeight(), height);
        QCOMPARE(g.editor->height(), height);
        // Without a header cell() gives null for row 0, yet the numbering stays, so the first unit
        // is row 1 either way.
        QCOMPARE(bool(g.editor->cell(0, 1)), header);
        // The first unit row starts below the header and its two lines.
        QWidget *first = g.editor->cell(1, 1);
        QCOMPARE(first->mapTo(g.editor, QPoint(0, 0)).y(), header ? 62 : 0);
        QCOMPARE(first->height(), 60);
        // With a header the last row ends at 62 + 120 = 182, the full height. Without one it ends
        // at 120, two short of 122.
        QCOMPARE(g.editor->cell(2, 1)->mapTo(g.editor, QPoint(0, 0)).y() + 60, height - (header ? 0 : 2));
    }

    void titleTap() {
        Grid g;
        g.tap(0, 2);
        g.tap(0, 0); // the corner
        // Only the tap on a level's title is reported, with its column index; the corner reports
        // nothing.
        QCOMPARE(g.titleTaps, QList<int>{2});
        QVERIFY(!g.editor->cellEditor());
        QCOMPARE(g.editor->shownText(0, 0), QString()); // the corner view stands there
        QVERIFY(g.editor->cell(0, 0)->findChild<QLabel *>());
    }

    void widths_data() {
        QTest::addColumn<double>("maxWidth");
        QTest::addColumn<double>("shared");
        QTest::addColumn<int>("cellWidth");
        QTest::addColumn<bool>("scrolls");
        // room = maxWidth − 85 − 10; three levels need 240.
        QTest::newRow("narrow table widens") << 600.0 << 505.0 / 3 << 168 << false;
        // The room is exactly 240, the same as the need. Sharing takes more than that, so
        // columnWidth() gives -1 and the columns keep their 80.
        QTest::newRow("just too little room") << 335.0 << -1.0 << 80 << false;
        QTest::newRow("wide table scrolls") << 250.0 << -1.0 << 80 << true;
    }
    void widths() {
        QFETCH(double, maxWidth);
        QFETCH(double, shared);
        QFETCH(int, cellWidth);
        QFETCH(bool, scrolls);
        Grid g(maxWidth);
        QCOMPARE(g.editor->columnWidth(), shared);
        for (int c = 1; c <= 3; ++c)
            QCOMPARE(g.editor->cell(1, c)->width(), cellWidth);
        QCOMPARE(g.editor->cell(1, 0)->width(), 80); // 5 narrower than 85
        QCOMPARE(g.editor->cell(1, 0)->mapTo(g.editor, QPoint(0, 0)).x(), 10);
        // The left margin of 10 and the fixed cell's 80 put the first level at 90.
        QCOMPARE(g.editor->cell(1, 1)->mapTo(g.editor, QPoint(0, 0)).x(), 90);
        QCOMPARE(g.editor->strip()->horizontalScrollBar()->maximum() > 0, scrolls);
        if (scrolls) {
            // Enter walks into the hidden column and brings it into view.
            g.tap(1, 1);
            QTRY_VERIFY(g.field());
            QTest::keyClick(g.field(), Qt::Key_Return);
            QTest::keyClick(g.field(), Qt::Key_Return);
            QCOMPARE(g.fieldCell(), QStringLiteral("1,3"));
            // The strip starts at 90 and has 160 of the 250 pixels for 240 of columns. The third
            // column spans 160 to 240, so it is in full view only when scrolled by 80.
            QCOMPARE(g.editor->strip()->horizontalScrollBar()->value(), 80);
            QTRY_VERIFY(g.field()->hasFocus());
        }
    }

    void newListsEndEditing() {
        Grid g;
        g.tap(1, 1);
        QTRY_VERIFY(g.field());
        g.field()->selectAll();
        QTest::keyClicks(g.field(), "9");
        // The controller is not cleared, so its data gathers: the 9 typed for unit 10, the old 60
        // and the new 70 for unit 12.
        g.controller.buildGridData({unit(12, "箱", 12)}, QList<GoodsInfoDataPrice>{price(12, 3, 70)});
        // Hands the rebuilt lists to the editor, which ends the open edit and empties its text,
        // since the edited row no longer exists.
        g.editor->setGrid(g.controller.columns, g.controller.rows);
        QVERIFY(g.editor->editRowKey().isEmpty());
        QVERIFY(g.editor->editColumnKey().isEmpty());
        QVERIFY(g.editor->textController()->text().isEmpty());
        QCOMPARE(g.editor->shownText(1, 0), QStringLiteral("箱"));
        QCOMPARE(g.editor->shownText(1, 2), QStringLiteral("70"));
        QVERIFY(!g.editor->cell(2, 0));
        // The table is read from the data again; the typed price is in it.
        QCOMPARE(cell(g.editor->table(), "12", "2"), QStringLiteral("60"));
        QCOMPARE(cell(g.controller.data, "10", "2"), QStringLiteral("9"));
        // One turn of the event loop lets pending work finish before the corner is looked for in
        // the new cells.
        QTest::qWait(0);
        QVERIFY(g.editor->cell(0, 0)->findChild<QLabel *>()); // the corner moved over
    }

    void screenshot() {
        // Cost prices are hidden, so the picture also shows the masked column.
        useFirmPrices(2, false, false);
        Grid g(420);
        g.tap(1, 2);
        QTRY_VERIFY(g.field() && g.field()->hasFocus());
        // The field takes its text whole once more on the turn after the focus; typing then replaces it.
        QTest::qWait(0);
        QTest::keyClicks(g.field(), "8.5");
        QTest::qWait(30);
        // The picture goes into a gallery directory beside the one the program runs from; mkpath()
        // makes it when it is missing, and a failed save fails the test.
        const QString dir = QCoreApplication::applicationDirPath() + "/../gallery";
        QDir().mkpath(dir);
        QVERIFY(g.host.grab(QRect(0, 0, 420, g.editor->height() + 10)).save(dir + "/price_grid_light.png"));
    }
};

KELVO_TEST_CLASS(TestPriceGridController);
KELVO_TEST_CLASS(TestGridEditor);
#include "tst_price_grid.moc"
