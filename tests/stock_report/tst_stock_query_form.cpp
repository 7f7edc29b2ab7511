/*
 * Drives the stock list form by pressing, typing and scrolling, then checks the requests sent, the
 * rows held and the figures shown. openList opens the tab and waits for the first page. After that
 * a test notes how many list requests were sent, acts, and hands that number to reloaded, which
 * waits for a further request and the end of loading. Footer figures are held against the
 * sandbox's books when the list is unfiltered, and against a separate sum of the visible rows when
 * the grid filters them.
 */
#include "stock_report/stock_fixture.h"

#include "forms/report/stock/stock_query_form.h"
#include "forms/report/stock/stock_query_info_form.h"
#include "model/stock_model.h"
#include "support/test_registry.h"
#include "util/num_util.h"
#include "widgets/button/select_stock_menu.h"
#include "widgets/button/switch_button.h"
#include "widgets/editor/search_editor.h"
#include "widgets/editor/text_editor.h"
#include "widgets/tabBar/text_tab_bar.h"

#include "sandbox_stock_report.h"

#include <QLineEdit>
#include <cmath>

using namespace stocktest;

namespace {

// The exact sum of a column over the rows the grid shows, worked out apart
// from the grid: decimal, from each value's shortest text.
double shownSum(const GridDriver &grid, const QString &field) {
    // Decimal keeps the sum free of binary drift: 0.1 + 0.2 gives 0.3 here, where doubles give
    // 0.30000000000000004. Rows without the cell, or with a null value, add nothing.
    Decimal sum;
    for (const MosraRowPtr &row : grid.sm().refRows())
        if (const MosraCell *cell = row->cell(field); cell && !cell->value().isNull())
            sum = sum + Decimal::fromDouble(cell->value().toDouble());
    return sum.toDouble();
}

// A figure as the grid writes it, read back as a number.
double figureOf(QString text) { return text.remove(QLatin1Char(',')).toDouble(); }

// Gives the controller's own column, so a sort set later by a click can be read through the same
// pointer. An unknown field gives a null pointer.
MosraColumnPtr columnOf(StockQueryForm *form, const QString &field) {
    for (const MosraColumnPtr &c : form->controller()->columns())
        if (c->field == field)
            return c;
    return nullptr;
}

// Gives a null pointer when the tab does not open or its first rows do not arrive in time, so each
// caller verifies the result before using it.
StockQueryForm *openList(FirmHost &h) {
    QCoro::waitFor(FormRoutes::inst().toNamed(QStringLiteral("StockQueryForm")));
    StockQueryForm *form = tabOf<StockQueryForm>(h);
    // the first page shown, or no form to test
    if (!form || !waitFor([&] { return !form->controller()->rows().isEmpty() && !form->controller()->isLoading(); }))
        return nullptr;
    return form;
}

// Waits for the list's next request after `before` and its rows.
bool reloaded(FirmHost &h, StockQueryForm *form, qsizetype before) {
    // Both conditions are needed. Before the request starts, isLoading() is still false, so on its
    // own it would end the wait at once. The count must therefore be taken before the action that
    // triggers the request. Rows are not looked at, so a refused reply ends the wait as well.
    return waitFor([&] {
        return custtest::sent(h.sb, "GET", "report/stock/list").size() > before && !form->controller()->isLoading();
    });
}

// Chooses entry `index` of the warehouse menu by clicking it.
void chooseWarehouse(StockQueryForm *form, int index) {
    drive::press(form->whseMenu()->menu()->button());
    QWidget *entry = nullptr;
    // The menu opens as a modal route, which may not be there right after the press, so both the
    // route and the entry are polled for. A failed QVERIFY leaves only this helper; the caller
    // goes on and fails at its own wait for the reload.
    QVERIFY(waitFor([&] {
        return ModalRoute::top() &&
               (entry = ModalRoute::top()->findChild<QWidget *>(QStringLiteral("menuEntry%1").arg(index)));
    }));
    drive::press(entry);
}

} // namespace

class TestStockQueryForm : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // Qt Test runs this after each test function and each data row, failed ones included, so the
    // dark look set by shots() does not carry over into the next test.
    void cleanup() { custscreen::useLook(false); }

    // Each filter reloads from page 1 with its key; scrolling adds the next page.
    void filtersReloadFromPageOne() {
        FirmHost h;
        StockQueryForm *form = openList(h);
        QVERIFY(form);
        QCOMPARE(joined(lastQuery(h.sb, "report/stock/list")), "page=1&page_size=40&show_zero=true&desc=id");
        QCOMPARE(form->controller()->rows().size(), 40);

        GridDriver grid{form->grid()};
        // The number of requests is taken afresh before each action below; an old one would
        // already be exceeded and reloaded would return without waiting.
        qsizetype before = custtest::sent(h.sb, "GET", "report/stock/list").size();
        grid.scrollToEnd();
        QVERIFY(reloaded(h, form, before));
        QCOMPARE(joined(lastQuery(h.sb, "report/stock/list")), "page=2&page_size=40&show_zero=true&desc=id");
        QCOMPARE(form->controller()->rows().size(), 80);

        before = custtest::sent(h.sb, "GET", "report/stock/list").size();
        drive::press(form->zeroBox()->button());
        // Two pages are loaded at this point, yet the query goes back to page=1: a changed filter
        // starts the list anew instead of continuing at page 3.
        QVERIFY(reloaded(h, form, before));
        QCOMPARE(joined(lastQuery(h.sb, "report/stock/list")), "page=1&page_size=40&show_zero=false&desc=id");
        for (const auto &row : form->controller()->rows())
            QVERIFY(stock_columns::numOf(*row, "stock_qty") != 0);

        // The warehouses have to be in the menu before entry 1 can be clicked; the list's first
        // page being shown does not tell that they are.
        QVERIFY(waitFor([&] { return form->whseMenu()->list().size() > 1; }));
        before = custtest::sent(h.sb, "GET", "report/stock/list").size();
        chooseWarehouse(form, 1);
        QVERIFY(reloaded(h, form, before));
        // The id and name come from the menu's own list, so the test does not depend on which
        // warehouses the sandbox has.
        const int whse = form->whseMenu()->list().at(1).id.value_or(0);
        QCOMPARE(joined(lastQuery(h.sb, "report/stock/list")),
                 QString("page=1&page_size=40&whse_id=%1&show_zero=false&desc=id").arg(whse));
        QCOMPARE(form->whseMenu()->menu()->labelText(), form->whseMenu()->list().at(1).name.value_or(QString()));
        before = custtest::sent(h.sb, "GET", "report/stock/list").size();
        // Entry 0 stands for no warehouse: whse_id disappears from the query, while
        // show_zero=false from the earlier step stays.
        chooseWarehouse(form, 0);
        QVERIFY(reloaded(h, form, before));
        QCOMPARE(joined(lastQuery(h.sb, "report/stock/list")), "page=1&page_size=40&show_zero=false&desc=id");

        before = custtest::sent(h.sb, "GET", "report/stock/list").size();
        QLineEdit *field = form->searchEditor()->editor()->field();
        field->setFocus();
        drive::typeText(field, "T2401");
        QVERIFY(reloaded(h, form, before));
        QCOMPARE(joined(lastQuery(h.sb, "report/stock/list")),
                 "page=1&page_size=40&barcode=T2401&show_zero=false&desc=id");
        // The text is sent as barcode, but a row may match by code, name or barcode, so one of the
        // three is enough. The empty check comes first because the loop would pass on no rows.
        QVERIFY(!form->controller()->rows().isEmpty());
        for (const auto &row : form->controller()->rows())
            QVERIFY(stock_columns::textOf(*row, "code").contains("T2401") ||
                    stock_columns::textOf(*row, "name").contains("T2401") ||
                    stock_columns::textOf(*row, "barcode").contains("T2401"));
    }

    // Unfiltered, the footer's 库存 and 金额 and the last row's count are the
    // whole result's, as the books give them, through appended pages, a sort
    // and a reload; under the grid's own filter they are the exact sums of the
    // rows it keeps.
    void footerSumsFollowTheRows() {
        FirmHost h;
        StockQueryForm *form = openList(h);
        QVERIFY(form);
        GridDriver grid{form->grid()};
        const MosraColumnPtr qty = columnOf(form, "stock_qty"), total = columnOf(form, "stock_total");
        QVERIFY(qty && total && qty->showTotal && total->showTotal);
        const WholeStock whole = wholeStock(world(h.sb));
        // A footer without text reads back as 0 through figureOf, so a total of 0 in the books
        // would let a blank footer pass.
        QVERIFY(whole.total != 0);
        const qsizetype goods = qsizetype(world(h.sb).goods().all().size());
        // The test loads four pages of 40. With more than 160 goods some always stay unloaded, so
        // a footer that only added up the loaded rows would not cover the whole result.
        QVERIFY(goods > 160);
        // Returns an empty string when all is right and otherwise a description naming the step,
        // which the caller passes to QVERIFY2. That way a failure stops the test itself and not
        // just the lambda.
        const auto footerIsWhole = [&](const char *step, qint64 count) {
            grid.settle();
            for (const auto &[c, expected] : {std::pair{qty, whole.qty}, std::pair{total, whole.total}}) {
                // The footer text is rounded to the column's decimals, so half a unit of the last
                // place is allowed: with 2 decimals, 0.005.
                const int places = c->type->asDouble().decimalPoint;
                const double shown = figureOf(grid.view()->footerText(*c));
                if (std::abs(shown - expected) > 0.5 * std::pow(10.0, -places))
                    return QStringLiteral("%1, %2: %3 shown, %4 in the books")
                        .arg(QLatin1String(step), c->field).arg(shown, 0, 'g', 17).arg(expected, 0, 'g', 17);
            }
            const QString counted = QStringLiteral("  共%1条数据").arg(count);
            if (grid.view()->lastRowText() != counted)
                return QStringLiteral("%1: \"%2\" shown, \"%3\" expected").arg(QLatin1String(step), grid.view()->lastRowText(), counted);
            return QString();
        };
        // Compares the footer's number and not its text, so no rounding allowance applies.
        // Differences are printed with 17 digits, enough to tell any two doubles apart.
        const auto footerIsExact = [&](const char *step) {
            grid.settle();
            for (const MosraColumnPtr &c : {qty, total}) {
                const double shown = grid.view()->footerTotal(*c), expected = shownSum(grid, c->field);
                if (shown != expected) // exact: a sum in binary reals drifts in the last places
                    return QStringLiteral("%1, %2: %3 shown, %4 expected")
                        .arg(QLatin1String(step), c->field).arg(shown, 0, 'g', 17).arg(expected, 0, 'g', 17);
            }
            return QString();
        };
        QString fault = footerIsWhole("page 1", goods);
        QVERIFY2(fault.isEmpty(), qPrintable(fault));

        for (int page = 2; page <= 3; ++page) {
            const qsizetype before = custtest::sent(h.sb, "GET", "report/stock/list").size();
            grid.scrollToEnd();
            QVERIFY(reloaded(h, form, before));
            // reloaded only watches the request and the controller; the grid's own rows are waited
            // for separately, 80 after page 2 and 120 after page 3.
            QVERIFY(waitFor([&] { return grid.sm().refRows().length() == page * 40; }));
            fault = footerIsWhole("appended page", goods);
            QVERIFY2(fault.isEmpty(), qPrintable(fault));
        }

        // 金额 sorted from its title: the same sums; a page appended while sorted
        drive::click(grid.view(), Qt::LeftButton, {}, grid.view()->titleRect(*total)->center().toPoint());
        grid.settle();
        // Confirms that the click hit the title and sorted the column; otherwise the next checks
        // would only repeat the unsorted case.
        QCOMPARE(total->sort, MosraColumnSort::ascending);
        fault = footerIsWhole("sorted", goods);
        QVERIFY2(fault.isEmpty(), qPrintable(fault));
        qsizetype before = custtest::sent(h.sb, "GET", "report/stock/list").size();
        grid.scrollToEnd();
        QVERIFY(reloaded(h, form, before));
        // The fourth page brings the rows to 160, the number the filter steps below compare with.
        QVERIFY(waitFor([&] { return grid.sm().refRows().length() == 160; }));
        fault = footerIsWhole("appended while sorted", goods);
        QVERIFY2(fault.isEmpty(), qPrintable(fault));

        // the grid's own filter on 货号: the rows it keeps, then the whole result again
        const QString code = stock_columns::textOf(*grid.sm().refRows().at(5), "code");
        const MosraColumnPtr codeColumn = columnOf(form, "code");
        // The filter fields must be switched on and the grid settled before the field's rectangle
        // is asked for and clicked.
        grid.sm().setShowColumnFilter(true);
        grid.settle();
        drive::click(grid.view(), Qt::LeftButton, {}, grid.view()->filterFieldRect(*codeColumn)->center().toPoint());
        grid.settle();
        QVERIFY(grid.view()->filterEditor());
        QTest::keyClicks(grid.view()->filterEditor(), code);
        // The code was taken from a loaded row, so at least that row should stay. Fewer than 160
        // shows that the filter has taken effect, and an empty grid is not accepted as a result.
        QVERIFY(waitFor([&] {
            grid.settle();
            return grid.sm().refRows().length() < 160 && !grid.sm().refRows().isEmpty();
        }));
        // With a grid filter the footer no longer shows the whole result, so it is compared with
        // the sum of the kept rows.
        fault = footerIsExact("filtered");
        QVERIFY2(fault.isEmpty(), qPrintable(fault));
        grid.view()->filterEditor()->selectAll();
        QTest::keyClick(grid.view()->filterEditor(), Qt::Key_Backspace);
        QVERIFY(waitFor([&] {
            grid.settle();
            return grid.sm().refRows().length() == 160;
        }));
        fault = footerIsWhole("filter cleared", goods);
        QVERIFY2(fault.isEmpty(), qPrintable(fault));
        grid.sm().setShowColumnFilter(false);

        // a reload without zero stock: the goods in stock, the same sums
        before = custtest::sent(h.sb, "GET", "report/stock/list").size();
        drive::press(form->zeroBox()->button());
        QVERIFY(reloaded(h, form, before));
        // The first page holds 40 rows or all goods in stock if there are fewer: 25 held would
        // give 25 rows, 300 would give 40.
        QVERIFY(waitFor([&] { return grid.sm().refRows().length() == std::min<qsizetype>(40, whole.held); }));
        // Only the expected count changes, from all goods to those held; the sums must stay the
        // same without the zero-stock goods.
        fault = footerIsWhole("reloaded", whole.held);
        QVERIFY2(fault.isEmpty(), qPrintable(fault));
    }

    // A refused page adds no rows and says why.
    void refusedPageAddsNothing() {
        FirmHost h;
        StockQueryForm *form = openList(h);
        QVERIFY(form);
        // Queued after openList, so the first page loads normally and the refusal meets the
        // request for page 2.
        h.sb.server().answerNext("GET", "report/stock/list", SandboxReply::refusal("库存服务繁忙"));
        const qsizetype before = custtest::sent(h.sb, "GET", "report/stock/list").size();
        GridDriver{form->grid()}.scrollToEnd();
        QVERIFY(reloaded(h, form, before));
        QCOMPARE(form->controller()->rows().size(), 40);
        QVERIFY(h.toasted("库存服务繁忙"));
    }

    // A row opens "<name>库存详情" on that goods and the chosen warehouse.
    void rowOpensTheStockOfItsGoods() {
        FirmHost h;
        StockQueryForm *form = openList(h);
        QVERIFY(form);
        QVERIFY(form->controller()->rows().size() > 2);
        GridDriver grid{form->grid()};
        // The name and id are taken from the controller's row 2, and the double click goes to grid
        // row 2. Both are the same goods because nothing has been sorted or filtered yet.
        const MosraRowPtr row = form->controller()->rows().at(2);
        const QString name = stock_columns::textOf(*row, "name");
        grid.doubleClick("name", 2);
        StockQueryInfoForm *info = tabOf<StockQueryInfoForm>(h);
        QVERIFY(info);
        QCOMPARE(info->goodsId(), stock_columns::intOf(*row, "id"));
        // No warehouse was chosen in the list, so the detail form gets 0.
        QCOMPARE(info->whseId(), 0);
        QVERIFY(h.main.texts().contains(name + "库存详情"));
    }

    // Without the cost right: "***" in 均价 and 金额, in the export too; no sum under 金额.
    void maskedWithoutTheCostRight() {
        FirmHost h(QStringLiteral("13800138001"));
        // Makes sure that this account really lacks the right, since the masking checked below
        // depends on it.
        QVERIFY(!viewCostPrice());
        StockQueryForm *form = openList(h);
        QVERIFY(form);
        GridDriver grid{form->grid()};
        QCOMPARE(grid.shown("stock_price", 0), QStringLiteral("***"));
        QCOMPARE(grid.shown("stock_total", 0), QStringLiteral("***"));
        const QList<QVariantList> sheet = form->controller()->exportRows();
        QVERIFY(sheet.size() > 2);
        // In the exported sheet row 1 holds the titles and row 2 the first goods, hence the size
        // check. Columns are found by title, and indexOf gives -1 for a missing one.
        const QVariantList head = sheet.at(1);
        const int price = int(head.indexOf(QStringLiteral("均价"))), total = int(head.indexOf(QStringLiteral("金额")));
        QVERIFY(price >= 0 && total >= 0);
        QCOMPARE(sheet.at(2).at(price).toString(), QStringLiteral("***"));
        QCOMPARE(sheet.at(2).at(total).toString(), QStringLiteral("***"));
        // Only the amount loses its sum; the quantity is no cost figure and keeps its own.
        for (const MosraColumnPtr &c : form->controller()->columns())
            if (c->field == "stock_total")
                QVERIFY(!c->showTotal);
            else if (c->field == "stock_qty")
                QVERIFY(c->showTotal);
    }

    void shots_data() { custscreen::looks(); }
    void shots() {
        QFETCH(bool, dark);
        // The look is chosen before the host and the form are created, so the form is built under
        // it from the start.
        custscreen::useLook(dark);
        FirmHost h;
        StockQueryForm *form = openList(h);
        shot(form, QStringLiteral("stock_list_") + (dark ? "dark" : "light"));
    }
};

KELVO_TEST_CLASS(TestStockQueryForm);
#include "tst_stock_query_form.moc"
