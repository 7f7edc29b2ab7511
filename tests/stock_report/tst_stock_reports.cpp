/*
 * Drives the stock report screens as a user would, against a sandbox server, and checks three
 * things at once: the query string sent, the rows shown and the sandbox's own figures. The first
 * class calls the cell calculations directly. The others start a FirmHost in each test, open a
 * form by its route, act through GridDriver and the drive functions, and read the results from the
 * form's controller. Requests are asynchronous, so a test counts the requests on a path before it
 * acts and then waits for the count to grow and loading to end. The look and Firm::config outlive
 * a single test, so cleanup and init set them back.
 */
#include "stock_report/stock_fixture.h"
#include "clock/clock.h"

#include "forms/bill/common/bill_form_state.h"
#include "forms/report/goods/goods_jxc_info_form.h"
#include "forms/report/goods/goods_jxc_list_form.h"
#include "forms/report/stock/batch_exp_query_form.h"
#include "forms/report/stock/sn_track_form.h"
#include "forms/report/stock/stock_query_info_form.h"
#include "forms/report/stock/stock_report_cells.h"
#include "forms/report/stock/stock_warn_list_form.h"
#include "model/home_model.h"
#include "model/stock_model.h"
#include "sandbox_stock_warn.h"
#include "support/test_registry.h"
#include "util/pub_function.h"
#include "util/stock_report_theme.h"
#include "widgets/button/ex_icon_button.h"
#include "widgets/button/select_stock_menu.h"
#include "widgets/editor/search_editor.h"
#include "widgets/editor/text_editor.h"

#include <QLineEdit>

using namespace stocktest;
using stock_columns::intOf;
using stock_columns::numOf;
using stock_columns::textOf;

namespace {

using Query = custtest::Query;

// Returns null when the route leaves no tab of this type. The result of the row wait is dropped,
// so a form whose rows never came is still returned and the caller's own checks have to catch it.
// Pass waitRows as false for a form that loads nothing until it is asked, or the call sits through
// the whole timeout.
template <class Form>
Form *openRoute(FirmHost &h, const char *route, bool waitRows = true) {
    QCoro::waitFor(FormRoutes::inst().toNamed(QString::fromLatin1(route)));
    Form *form = tabOf<Form>(h);
    if (form && waitRows)
        waitFor([&] { return !form->controller()->rows().isEmpty() && !form->controller()->isLoading(); });
    return form;
}

// A running total since the host started, not the number waiting for an answer. Callers compare
// two readings of it.
qsizetype sentTo(FirmHost &h, const char *path) { return custtest::sent(h.sb, "GET", path).size(); }

// Take before ahead of the action that sends the request. Both conditions are needed: isLoading()
// is also false before the request starts, so without the count this could return with the old
// rows still in place. With one request already sent, before is 1 and the wait lasts until the
// total is 2 or more and loading has ended.
bool answered(FirmHost &h, FormGridController *ctrl, const char *path, qsizetype before) {
    return waitFor([&] { return sentTo(h, path) > before && !ctrl->isLoading(); });
}

// Index 0 is "全部仓库" and the warehouses follow, in the order of whseMenu()->list(). A failed
// QVERIFY here leaves only this helper, so the caller runs on and fails at its next check.
void chooseWarehouse(SelectStockMenu *menu, int index) {
    drive::press(menu->menu()->button());
    QWidget *entry = nullptr;
    // The menu opens as a modal route that may not be up yet, so top() is tested for null on every
    // try before the entry is looked up by its object name.
    QVERIFY(waitFor([&] {
        return ModalRoute::top() &&
               (entry = ModalRoute::top()->findChild<QWidget *>(QStringLiteral("menuEntry%1").arg(index)));
    }));
    // Only presses the entry. The reload it causes is still running on return, so callers follow
    // with answered().
    drive::press(entry);
}

// Counts from Clock::today(), the same day the expiry check is given, so the expected texts hold
// whatever day the tests run. dayText(-3) is three days ago.
QString dayText(int daysFromToday) { return Clock::today().addDays(daysFromToday).toString(Qt::ISODate); }

} // namespace

// ---- The cells computed from their row

class TestStockReportCells : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // Qt Test runs this before each data row, so every row starts from the same decimals even
    // though closing() changes them.
    void init() { billtest::setFirmDecimals(); }

    // An upper limit absent or 0 is no limit, so the lower test applies.
    void warnInfo_data() {
        QTest::addColumn<double>("qty");
        QTest::addColumn<QVariant>("lower");
        QTest::addColumn<QVariant>("upper");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QColor>("color");
        const QColor over = StockReportColor::overstock(), short_ = StockReportColor::shortage();
        // 12 in stock against an upper limit of 10 is 2 too many; the lower limit plays no part.
        QTest::newRow("above") << 12.0 << QVariant(5) << QVariant(10) << "积压：2个" << over;
        QTest::newRow("below") << 3.0 << QVariant(5) << QVariant(8) << "缺货：2个" << short_;
        QTest::newRow("between") << 6.0 << QVariant(5) << QVariant(8) << "" << QColor();
        // The stock of 3 is above the upper limit of 0, yet the row must read as 2 short of the
        // lower limit 5. This guards the rule that 0 switches the upper limit off.
        QTest::newRow("upper 0, short") << 3.0 << QVariant(5) << QVariant(0) << "缺货：2个" << short_;
        QTest::newRow("upper missing, short") << 3.0 << QVariant(5) << QVariant() << "缺货：2个" << short_;
        // Taking 0 as a real limit would report 30 too many here; the cell has to stay empty.
        QTest::newRow("upper 0, above the lower") << 30.0 << QVariant(5) << QVariant(0) << "" << QColor();
        QTest::newRow("no limits") << 30.0 << QVariant() << QVariant() << "" << QColor();
        // Negative stock counts in full towards the shortage: 1 − (−2) = 3.
        QTest::newRow("negative stock") << -2.0 << QVariant(1) << QVariant(9) << "缺货：3个" << short_;
        // The excess is 10.125 − 10 = 0.125, shown as 0.13, so the difference is rounded to the
        // quantity decimals before it goes into the text.
        QTest::newRow("decimals") << 10.125 << QVariant() << QVariant(10) << "积压：0.13个" << over;
    }
    void warnInfo() {
        QFETCH(double, qty);
        QFETCH(QVariant, lower);
        QFETCH(QVariant, upper);
        QFETCH(QString, text);
        QFETCH(QColor, color);
        // An invalid QVariant becomes nullopt and a stored 0 stays 0, which keeps the "missing"
        // and "0" rows apart as two different inputs.
        const auto opt = [](const QVariant &v) { return v.isValid() ? std::optional<double>(v.toDouble()) : std::nullopt; };
        const auto m = stock_report_cells::warnInfo(qty, opt(lower), opt(upper), QStringLiteral("个"));
        QCOMPARE(m.text, text);
        // Colour and bold are compared only when there is a text, so the QColor() in the rows with
        // an empty text is a filler and is not checked.
        if (!text.isEmpty()) {
            QCOMPARE(m.color.value_or(QColor()), color);
            QVERIFY(m.bold);
        }
    }

    // Expiry date = production date + shelf life; status against the warning days.
    void expiry_data() {
        QTest::addColumn<QString>("prodDate");
        QTest::addColumn<int>("expDays");
        QTest::addColumn<int>("warnDays");
        QTest::addColumn<QString>("date");
        QTest::addColumn<QString>("status");
        QTest::addColumn<QColor>("color"); // invalid: the grid's text colour
        const QColor orange = StockReportColor::expiring(), purple = StockReportColor::overstock();
        // Made 30 days ago with a shelf life of 30 days gives today. The last day has a text of
        // its own and counts as expiring, not as expired, even with 0 warning days.
        QTest::newRow("expires today") << dayText(-30) << 30 << 0 << dayText(0) << "已到期" << orange;
        // −33 + 30 = −3, so the expiry date lies three days back. The next row has the same dates
        // with 5 warning days and must look the same: once expired, the warning days no longer
        // matter.
        QTest::newRow("expired 3 days ago") << dayText(-33) << 30 << 0 << dayText(-3) << "过期3天" << purple;
        QTest::newRow("expired, warned 5") << dayText(-33) << 30 << 5 << dayText(-3) << "过期3天" << purple;
        // The warning limit is inclusive. With 10 days left, 10 and 12 warning days colour the
        // cell and 9 does not; the text is the same in all three.
        QTest::newRow("10 left, warned 10") << dayText(-20) << 30 << 10 << dayText(10) << "剩余10天" << orange;
        QTest::newRow("10 left, warned 12") << dayText(-20) << 30 << 12 << dayText(10) << "剩余10天" << orange;
        QTest::newRow("10 left, warned 9") << dayText(-20) << 30 << 9 << dayText(10) << "剩余10天" << QColor();
        // Without a production date there is nothing to count from, so both the date and the
        // status stay empty.
        QTest::newRow("no production date") << "" << 30 << 10 << "" << "" << QColor();
        // A shelf life of 0 means no expiry at all. Read as a number of days it would make these
        // goods 400 days overdue.
        QTest::newRow("no shelf life") << dayText(-400) << 0 << 10 << "" << "" << QColor();
        // The time of day is ignored: yesterday plus 3 days is the day after tomorrow, 2 days
        // left. With 0 warning days that is not coloured.
        QTest::newRow("a date-time") << dayText(-1) + " 08:00:00" << 3 << 0 << dayText(2) << "剩余2天" << QColor();
    }
    void expiry() {
        QFETCH(QString, prodDate);
        QFETCH(int, expDays);
        QFETCH(int, warnDays);
        QFETCH(QString, date);
        QFETCH(QString, status);
        QFETCH(QColor, color);
        const QDate d = stock_report_cells::expiryOf(prodDate, expDays);
        // An invalid date is compared as an empty string, which is how the data rows write "no
        // expiry".
        QCOMPARE(d.isValid() ? d.toString(Qt::ISODate) : QString(), date);
        const auto m = stock_report_cells::expiryStatus(prodDate, expDays, warnDays, Clock::today());
        QCOMPARE(m.text, status);
        // No colour set and an invalid QColor count as the same here; both stand for the grid's
        // own text colour.
        QCOMPARE(m.color.value_or(QColor()), color);
    }

    // The closing figures are the sums of the five, rounded each to its own decimals.
    void closing_data() {
        QTest::addColumn<QString>("qtys");   // opening, purchases, sales, transfers, adjustments
        QTest::addColumn<QString>("totals");
        QTest::addColumn<int>("qtyPlaces");
        QTest::addColumn<QString>("finalQty");
        QTest::addColumn<QString>("finalTotal");
        QTest::addColumn<QString>("upTotal");
        // Sales and adjustments arrive already signed, so closing is a plain sum: 10 + 5 − 3 + 0 −
        // 1 = 11 and 100 + 50 − 30 + 0 − 10 = 110. The last column is the opening amount, 100.
        QTest::newRow("10 + 5 − 3 + 0 − 1") << "10 5 -3 0 -1" << "100 50 -30 0 -10" << 2
                                           << "11" << "110" << "100";
        // With 0 quantity places 12.5 becomes 13, while the amount 12.5 + 0.25 keeps its decimals
        // as 12.75. If amounts used the quantity's places, this row would fail.
        QTest::newRow("amounts keep the total decimals") << "12.5 0 0 0 0" << "12.5 0.25 0 0 0" << 0 << "13" << "12.75"
                                                         << "12.5";
    }
    void closing() {
        QFETCH(QString, qtys);
        QFETCH(QString, totals);
        QFETCH(int, qtyPlaces);
        QFETCH(QString, finalQty);
        QFETCH(QString, finalTotal);
        QFETCH(QString, upTotal);
        // Has to be set before figures() and columns() are called, since the expected texts depend
        // on it.
        Firm::config->decimalQty = qtyPlaces;
        GoodsJxcListData d;
        d.goodsId = 7;
        d.goodsName = QStringLiteral("样品");
        // Each string holds exactly five numbers parted by single spaces, in the order opening,
        // purchases, sales, transfers, adjustments. The lines below index them without a check.
        const QStringList q = qtys.split(' '), t = totals.split(' ');
        d.upQty = q[0].toDouble(), d.purQty = q[1].toDouble(), d.saleQty = q[2].toDouble();
        d.transQty = q[3].toDouble(), d.adjQty = q[4].toDouble();
        d.upTotal = t[0].toDouble(), d.purTotal = t[1].toDouble(), d.saleTotal = t[2].toDouble();
        d.transTotal = t[3].toDouble(), d.adjTotal = t[4].toDouble();
        const auto figures = GoodsJxcInfoForm::figures(d);
        // The pairs are checked by position as well as by label, so moving a figure within the
        // list breaks this test. The size is checked first because the indexes below reach 11.
        QCOMPARE(figures.size(), 12);
        QCOMPARE(figures[1], qMakePair(QStringLiteral("上期金额"), upTotal));
        QCOMPARE(figures[10], qMakePair(QStringLiteral("期末数量"), finalQty));
        QCOMPARE(figures[11], qMakePair(QStringLiteral("期末金额"), finalTotal));
        // The summary row carries the same closing figures, shown in the same decimals.
        const FormRecord row = GoodsJxcListForm::rowOf(d);
        // The row holds plain numbers. Rounding belongs to each column, so the value goes through
        // the column's own formatter before it is compared with the text from the detail.
        const FormGridColumns cols = GoodsJxcListForm::columns();
        for (const MosraColumnPtr &c : *cols) {
            if (c->field == "final_qty")
                QCOMPARE(c->formattedValueForType(row["final_qty"].get<double>()), finalQty);
            if (c->field == "final_total")
                QCOMPARE(c->formattedValueForType(row["final_total"].get<double>()), finalTotal);
        }
        // Firm::config is shared with the other tests in this run, so the places chosen by the
        // data row are put back.
        Firm::config->decimalQty = 2;
    }
};

// ---- 库存预警

class TestStockWarnForm : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // Runs after every test and every data row, also after a failed one, so a dark shot does not
    // leave the next test in the dark look.
    void cleanup() { custscreen::useLook(false); }

    // From the menu: every warning, of both kinds; a warehouse adds whse_id, "全部仓库" drops it.
    void rowsAndFilters() {
        FirmHost h;
        auto *form = openRoute<StockWarnListForm>(h, "StockWarnListForm");
        QVERIFY(form);
        // warn_type is sent empty for both kinds of warning, and there is no whse_id until a
        // warehouse is chosen.
        QCOMPARE(joined(lastQuery(h.sb, "report/stock/warn")), "page=1&page_size=40&warn_type=");
        GridDriver grid{form->grid()};
        // Until a short page, or the empty one after full pages (which leaves the last page open).
        for (qsizetype had = -1; !form->controller()->isLastPage() && form->controller()->rows().size() != had;) {
            // had starts at −1, which no size can equal, so the first round is decided by
            // isLastPage() alone. With 80 warnings, two full pages load, the third comes back
            // empty, the size stays 80 and equals had, and the loop ends.
            had = form->controller()->rows().size();
            const qsizetype before = sentTo(h, "report/stock/warn");
            grid.scrollToEnd();
            QVERIFY(answered(h, form->controller(), "report/stock/warn", before));
        }
        // Worked out from the sandbox's data and compared index by index below, so the order of
        // the rows matters as well as their number.
        const QList<SandboxStockWarning> expected = sandboxStockWarnings(world(h.sb));
        const auto rows = form->controller()->rows();
        QCOMPARE(rows.size(), expected.size());
        // The totals card counts the same warnings.
        const auto totals = QCoro::waitFor(HomeModel::desktopTotal());
        QCOMPARE(totals->warnCount, std::optional<int>(int(rows.size())));
        for (int i = 0; i < rows.size(); ++i) {
            QCOMPARE(numOf(*rows[i], "id"), double(expected[i].goods->value("id", 0)));
            QCOMPARE(intOf(*rows[i], "whse_id"), expected[i].whseId);
            const QString info = grid.shown("warn_info", i);
            // Only the prefix is compared: it shows which limit was crossed. The amounts are
            // covered by the cell tests.
            QVERIFY2(info.startsWith(expected[i].upper ? "积压：" : "缺货："), qPrintable(info));
        }

        // The warehouses load in a request of their own. Until it is answered the menu holds only
        // "全部仓库", and entry 1 would not exist.
        QVERIFY(waitFor([&] { return form->whseMenu()->list().size() > 1; }));
        qsizetype before = sentTo(h, "report/stock/warn");
        chooseWarehouse(form->whseMenu(), 1);
        QVERIFY(answered(h, form->controller(), "report/stock/warn", before));
        // The list and the menu entries share their index, so at(1) is the warehouse just pressed.
        const int whse = form->whseMenu()->list().at(1).id.value_or(0);
        QCOMPARE(joined(lastQuery(h.sb, "report/stock/warn")), QString("page=1&page_size=40&warn_type=&whse_id=%1").arg(whse));
        for (const auto &row : form->controller()->rows())
            QCOMPARE(intOf(*row, "whse_id"), whse);
        // The count is read again because the first reading is already exceeded by the previous
        // request; with the old value answered() could return at once.
        before = sentTo(h, "report/stock/warn");
        chooseWarehouse(form->whseMenu(), 0);
        QVERIFY(answered(h, form->controller(), "report/stock/warn", before));
        // The query must equal the very first one: whse_id is left out altogether, not sent empty
        // or as 0.
        QCOMPARE(joined(lastQuery(h.sb, "report/stock/warn")), "page=1&page_size=40&warn_type=");
    }

    // A double click opens "<name>库存详情" on that goods and warehouse.
    void rowOpensItsStock() {
        FirmHost h;
        auto *form = openRoute<StockWarnListForm>(h, "StockWarnListForm");
        // The second row is used, so opening the first row regardless of the click would be
        // noticed when the two differ.
        const MosraRowPtr row = form->controller()->rows().at(1);
        GridDriver{form->grid()}.doubleClick("name", 1);
        auto *info = tabOf<StockQueryInfoForm>(h);
        QVERIFY(info);
        QCOMPARE(info->goodsId(), intOf(*row, "id"));
        QCOMPARE(info->whseId(), intOf(*row, "whse_id"));
        QVERIFY(h.main.texts().contains(textOf(*row, "name") + "库存详情"));
    }

    // A refused page adds no rows and says why; a failed warehouse load leaves "全部仓库" alone.
    void failures() {
        FirmHost h;
        // Both refusals are queued before the form opens, because opening it is what sends these
        // requests.
        h.sb.server().answerNext("GET", "base/warehouse/list", SandboxReply::refusal("仓库服务繁忙"));
        h.sb.server().answerNext("GET", "report/stock/warn", SandboxReply::refusal("预警服务繁忙"));
        // Opened without openRoute(), whose default wait is for rows, and the refused page brings
        // none.
        QCoro::waitFor(FormRoutes::inst().toNamed(QStringLiteral("StockWarnListForm")));
        auto *form = tabOf<StockWarnListForm>(h);
        QVERIFY(form);
        QVERIFY(waitFor([&] { return h.toasted("预警服务繁忙") && !form->controller()->isLoading(); }));
        QVERIFY(form->controller()->rows().isEmpty());
        // A list of one entry is also what the menu shows before any answer. The pause lets a
        // wrongly added warehouse turn up; without it the check could pass too early.
        QTest::qWait(100);
        QTRY_COMPARE(form->whseMenu()->list().size(), 1);
        QCOMPARE(form->whseMenu()->menu()->labelText(), QStringLiteral("全部仓库"));
    }

    void shots_data() { custscreen::looks(); }
    void shots() {
        QFETCH(bool, dark);
        // The look is chosen before the host and the form are built, so they come up in it from
        // the start.
        custscreen::useLook(dark);
        FirmHost h;
        shot(openRoute<StockWarnListForm>(h, "StockWarnListForm"), QStringLiteral("stock_warn_") + (dark ? "dark" : "light"));
    }
};

// ---- 批次保质期查询

class TestBatchExpForm : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void cleanup() { custscreen::useLook(false); }

    // The batches with their expiry; quantities add up to the stock of the goods per warehouse.
    void batchesAndSearches() {
        FirmHost h(QStringLiteral("13800138100"));
        // The login above belongs to the sandbox's food firm, whose world supplies the stock the
        // batches are checked against.
        const SandboxWorld &food = SandboxWorld::of(h.sb.server(), SandboxWorld::Firm::food);
        auto *form = openRoute<BatchExpQueryForm>(h, "BatchExpQueryForm");
        QVERIFY(form);
        QCOMPARE(joined(lastQuery(h.sb, "report/stock/batch_exp")), "page=1&page_size=40&exp_state=0");
        GridDriver grid{form->grid()};
        // Every page is needed: the sums below are compared with whole stock figures, and a batch
        // left on an unread page would make them fall short.
        while (!form->controller()->isLastPage()) {
            const qsizetype before = sentTo(h, "report/stock/batch_exp");
            grid.scrollToEnd();
            QVERIFY(answered(h, form->controller(), "report/stock/batch_exp", before));
        }
        const auto rows = form->controller()->rows();
        QVERIFY(rows.size() > 3);
        // Keyed by goods and warehouse. Two batches of 5 and 7 of the same goods in one warehouse
        // add up to 12, which must be the stock held there.
        QHash<QPair<int, int>, double> held;
        bool expired = false, warned = false;
        for (int i = 0; i < rows.size(); ++i) {
            const MosraRow &r = *rows[i];
            held[{intOf(r, "goods_id"), intOf(r, "whse_id")}] += numOf(r, "qty");
            const QDate expiry = stock_report_cells::expiryOf(textOf(r, "prod_date"), intOf(r, "exp_days"));
            QCOMPARE(grid.shown("exp_date", i), expiry.isValid() ? expiry.toString(Qt::ISODate) : QString());
            // Days from today to the expiry date, negative once it has passed. Goods without an
            // expiry date get 0 and so enter neither branch below, like a batch that expires
            // today.
            const qint64 left = expiry.isValid() ? Clock::today().daysTo(expiry) : 0;
            const QString status = grid.shown("exp_status", i);
            if (expiry.isValid() && left < 0) {
                // left is negated for the text: −3 reads as "过期3天".
                QCOMPARE(status, QString("过期%1天").arg(-left));
                expired = true;
            } else if (expiry.isValid() && left > 0) {
                QCOMPARE(status, QString("剩余%1天").arg(left));
                warned = warned || left <= intOf(r, "warn_days");
            }
        }
        // The two flags prove that the data really held an expired batch and one inside its
        // warning days. Without them the branches above could pass by never running.
        QVERIFY(expired);
        QVERIFY(warned);
        // The sum is tidied before the comparison, since adding doubles batch by batch can leave a
        // tiny remainder.
        for (auto it = held.cbegin(); it != held.cend(); ++it)
            QCOMPARE(sandboxStockTidy(it.value()), baseQty(food, food.stock(), it.key().first, it.key().second));

        // The two searches, each from page 1.
        const QString batch = textOf(*rows[0], "batch_code");
        qsizetype before = sentTo(h, "report/stock/batch_exp");
        QLineEdit *field = form->batchSearch()->editor()->field();
        field->setFocus();
        // Nothing is pressed after the typing: the search has to start by itself, unlike on the
        // serial number form, where submit() presses Return.
        drive::typeText(field, batch);
        QVERIFY(answered(h, form->controller(), "report/stock/batch_exp", before));
        QCOMPARE(joined(lastQuery(h.sb, "report/stock/batch_exp")),
                 "page=1&page_size=40&exp_state=0&batch_str=" + batch);
        // The batch search matches a part of the code, so contains() is the test; the goods code
        // below is compared as a whole.
        for (const auto &row : form->controller()->rows())
            QVERIFY(textOf(*row, "batch_code").contains(batch));
        // Taken from the same row as the batch, so at least that row satisfies both searches and
        // the result cannot rightly be empty.
        const QString code = textOf(*rows[0], "goods_code");
        before = sentTo(h, "report/stock/batch_exp");
        field = form->goodsSearch()->editor()->field();
        field->setFocus();
        drive::typeText(field, code);
        QVERIFY(answered(h, form->controller(), "report/stock/batch_exp", before));
        // The second search adds to the first. goods_str comes before batch_str in the query
        // although it was typed later.
        QCOMPARE(joined(lastQuery(h.sb, "report/stock/batch_exp")),
                 "page=1&page_size=40&exp_state=0&goods_str=" + code + "&batch_str=" + batch);
        QVERIFY(!form->controller()->rows().isEmpty());
        for (const auto &row : form->controller()->rows())
            QCOMPARE(textOf(*row, "goods_code"), code);
    }

    // A double click opens the stock of that goods in that warehouse.
    void rowOpensItsStock() {
        FirmHost h(QStringLiteral("13800138100"));
        auto *form = openRoute<BatchExpQueryForm>(h, "BatchExpQueryForm");
        const MosraRowPtr row = form->controller()->rows().at(0);
        GridDriver{form->grid()}.doubleClick("goods_name", 0);
        auto *info = tabOf<StockQueryInfoForm>(h);
        QVERIFY(info);
        // Batch rows carry the goods under goods_id, whereas the warning rows use id.
        QCOMPARE(info->goodsId(), intOf(*row, "goods_id"));
        QCOMPARE(info->whseId(), intOf(*row, "whse_id"));
        QVERIFY(h.main.texts().contains(textOf(*row, "goods_name") + "库存详情"));
    }

    void shots_data() { custscreen::looks(); }
    void shots() {
        QFETCH(bool, dark);
        custscreen::useLook(dark);
        FirmHost h(QStringLiteral("13800138100"));
        shot(openRoute<BatchExpQueryForm>(h, "BatchExpQueryForm"), QStringLiteral("batch_exp_") + (dark ? "dark" : "light"));
    }
};

// ---- 序列号跟踪

namespace {

// A serial number the electronics shop bought and sold on its bills.
QString soldSerial(const SandboxWorld &w) {
    // Collects, for each serial number, the types of the bills that carry it. Bills with a status
    // below 1 are passed over.
    QHash<QString, QSet<int>> types;
    for (const Json &bill : w.bills().documents())
        if (bill.value("status", 0) >= 1)
            for (const Json &row : bill.value("rows", Json::array()))
                for (const Json &d : row.value("details", Json::array()))
                    for (const QString &sn : SandboxBills::serialsOf(d))
                        types[sn].insert(bill.value("type_id", 0));
    // Type 1 is the purchase and type 4 the sale, and a number needs both. QHash has no fixed
    // order, so which matching number comes back may differ between runs; callers must not count
    // on a certain one. With no match the result is an empty string.
    for (auto it = types.cbegin(); it != types.cend(); ++it)
        if (it->contains(1) && it->contains(4))
            return it.key();
    return {};
}

// Empties the field by keys first, so it also works when a number is already there. Return is what
// sends the request. It does not wait for the answer; callers do.
void submit(SnTrackForm *form, const QString &text) {
    QLineEdit *field = form->editor()->field();
    field->setFocus();
    field->selectAll();
    QTest::keyClick(field, Qt::Key_Delete);
    drive::typeText(field, text);
    QTest::keyClick(field, Qt::Key_Return);
}

} // namespace

// This form loads nothing on opening, so its tests open it with waitRows false and then submit a
// number. An expected answer has to be queued before submit().
class TestSnTrackForm : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void cleanup() { custscreen::useLook(false); }

    // A sold number: its purchase first, the sale later; where it ends agrees with the stock.
    void traceOfASoldNumber() {
        FirmHost h(QStringLiteral("13800138200"));
        const SandboxWorld &shop = SandboxWorld::of(h.sb.server(), SandboxWorld::Firm::electronics);
        const QString sn = soldSerial(shop);
        QVERIFY(!sn.isEmpty());
        auto *form = openRoute<SnTrackForm>(h, "SnTrackForm", false);
        QVERIFY(form);
        QTest::qWait(100);
        // Empty: nothing asked, nothing shown.
        drive::press(form->queryButton());
        // Zero requests is true right away, so the pause gives a wrongly sent request time to show
        // up before the count is compared.
        QTest::qWait(100);
        QTRY_COMPARE(sentTo(h, "bill/goods/sn_track"), 0);
        QVERIFY(form->controller()->rows().isEmpty());

        submit(form, sn);
        // 0 is right as the earlier count, because the check above has just shown that nothing was
        // sent.
        QVERIFY(answered(h, form->controller(), "bill/goods/sn_track", 0));
        QCOMPARE(joined(lastQuery(h.sb, "bill/goods/sn_track")), "page=1&page_size=40&sn_code=" + sn);
        const auto rows = form->controller()->rows();
        // The number was picked for having a purchase and a sale, so fewer than two rows means a
        // bill is missing.
        QVERIFY(rows.size() >= 2);
        GridDriver grid{form->grid()};
        QStringList types;
        for (int i = 0; i < rows.size(); ++i) {
            QCOMPARE(textOf(*rows[i], "sn_code"), sn);
            // The row holds only the type id; the cell shows the name the firm's bill
            // configuration gives it, or nothing when there is none.
            QCOMPARE(grid.shown("type_id", i), Firm::billConfigList.value(intOf(*rows[i], "type_id")).typeName.value_or(""));
            if (i > 0)
                QVERIFY(textOf(*rows[i - 1], "create_time") <= textOf(*rows[i], "create_time"));
            types << QString::number(intOf(*rows[i], "type_id"));
        }
        // indexOf matches whole entries and gives −1 when there is none. The first purchase has to
        // stand before the first sale: for 1, 4 that is 0 < 1. A missing sale fails too, as no
        // index from 0 up is below −1.
        QVERIFY2(types.indexOf("1") >= 0 && types.indexOf("1") < types.indexOf("4"), qPrintable(types.join(",")));
        // The last bill says where the number is: a sale took it out, else a warehouse holds it.
        const int lastType = intOf(*rows.last(), "type_id");
        // The stock is asked by goods id, so the id is found through the goods name in the last
        // row. 0 stays for "not found" and is checked before use.
        int goodsId = 0;
        for (const Json &g : shop.goods().all())
            if (g.value("name", std::string()) == textOf(*rows.last(), "goods_name").toStdString())
                goodsId = g.value("id", 0);
        QVERIFY2(goodsId != 0, qPrintable(textOf(*rows.last(), "goods_name")));
        const bool held = shop.stock().serialAt(goodsId, sn).has_value();
        // Types 4 and 2 take the number out of stock, and any other last type leaves it in a
        // warehouse. A history of 1, 4 ends outside the stock; if another type than 2 or 4 follows
        // the sale, the number must be held again.
        QCOMPARE(held, lastType != 4 && lastType != 2);

        // "查询" reads the field; a number no bill carries gives an empty grid.
        form->editor()->field()->clear();
        drive::typeText(form->editor()->field(), "NO-SUCH-SN");
        // Read after the typing and before the press, so the request waited for is the one the
        // button sends.
        qsizetype before = sentTo(h, "bill/goods/sn_track");
        drive::press(form->queryButton());
        QVERIFY(answered(h, form->controller(), "bill/goods/sn_track", before));
        // sn_code is the last parameter of the query, so the last pair holds the number asked.
        QCOMPARE(lastQuery(h.sb, "bill/goods/sn_track").last().second, QStringLiteral("NO-SUCH-SN"));
        QVERIFY(form->controller()->rows().isEmpty());
    }

    // Later pages follow the number of the last Enter, not an edit made since.
    void laterPagesKeepTheNumberAsked() {
        FirmHost h(QStringLiteral("13800138200"));
        const SandboxWorld &shop = SandboxWorld::of(h.sb.server(), SandboxWorld::Firm::electronics);
        const QString sn = soldSerial(shop);
        auto *form = openRoute<SnTrackForm>(h, "SnTrackForm", false);
        // A full first page, so the grid asks for a second one.
        Json page = Json::array();
        // 40 rows equal the page size. One fewer would be a short page, the grid would take it for
        // the last one, and scrolling would ask for nothing.
        for (int i = 0; i < 40; ++i)
            page.push_back({{"id", i + 1}, {"sn_code", sn.toStdString()}, {"type_id", 1}, {"code", "X"}});
        // Replaces the answer to the next request only; page 2 is answered by the sandbox itself.
        h.sb.server().answerNext("GET", "bill/goods/sn_track", SandboxReply::ok(page));
        submit(form, sn);
        QVERIFY(answered(h, form->controller(), "bill/goods/sn_track", 0));
        QCOMPARE(form->controller()->rows().size(), 40);
        // Changes the field without Return. Page 2 must still carry the number that was submitted,
        // without this 9, or one grid would mix rows of two searches.
        drive::typeText(form->editor()->field(), "9");
        const qsizetype before = sentTo(h, "bill/goods/sn_track");
        GridDriver{form->grid()}.scrollToEnd();
        QVERIFY(answered(h, form->controller(), "bill/goods/sn_track", before));
        QCOMPARE(joined(lastQuery(h.sb, "bill/goods/sn_track")), "page=2&page_size=40&sn_code=" + sn);
    }

    // A bill type the firm does not configure shows an empty 单据类型.
    void unknownTypeIsEmpty() {
        FirmHost h(QStringLiteral("13800138200"));
        auto *form = openRoute<SnTrackForm>(h, "SnTrackForm", false);
        // 999 stands in no bill configuration here. The row itself must still appear; only its
        // type cell stays empty.
        h.sb.server().answerNext("GET", "bill/goods/sn_track",
                                 SandboxReply::ok(Json::array({{{"id", 1}, {"sn_code", "A1"}, {"type_id", 999}}})));
        submit(form, "A1");
        QVERIFY(waitFor([&] { return form->controller()->rows().size() == 1; }));
        QCOMPARE(GridDriver{form->grid()}.shown("type_id", 0), QString());
    }

    void shots_data() { custscreen::looks(); }
    void shots() {
        QFETCH(bool, dark);
        custscreen::useLook(dark);
        FirmHost h(QStringLiteral("13800138200"));
        auto *form = openRoute<SnTrackForm>(h, "SnTrackForm", false);
        // A number with at least a purchase and a sale, so the picture has rows to show.
        submit(form, soldSerial(SandboxWorld::of(h.sb.server(), SandboxWorld::Firm::electronics)));
        QVERIFY(waitFor([&] { return !form->controller()->rows().isEmpty(); }));
        shot(form, QStringLiteral("sn_track_") + (dark ? "dark" : "light"));
    }
};

// ---- 进销存综合统计 and 进销存详情

class TestGoodsJxcForms : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void cleanup() { custscreen::useLook(false); }

    // The first request over the last 30 days; each closing quantity is the goods' stock.
    void summary() {
        FirmHost h;
        auto *form = openRoute<GoodsJxcListForm>(h, "GoodsJxcListForm");
        QVERIFY(form);
        const QDate today = Clock::today();
        // The range covers whole days, from midnight 30 days ago to the last second of today.
        // Unlike whse_id on the warning form, an empty q is still sent.
        QCOMPARE(joined(lastQuery(h.sb, "report/goods_jxc/list")),
                 QString("start_time=%1 00:00:00.000&end_time=%2 23:59:59.000&grp_type=0&page=1&page_size=50&q=")
                     .arg(today.addDays(-30).toString(Qt::ISODate), today.toString(Qt::ISODate)));
        const auto rows = form->controller()->rows();
        // One full page; the sandbox firm has to have at least 50 goods for this to hold.
        QCOMPARE(rows.size(), 50);
        GridDriver grid{form->grid()};
        for (int i = 0; i < rows.size(); ++i) {
            const MosraRow &r = *rows[i];
            // The range ends today, so the closing quantity is the stock of this moment and can be
            // compared with the sandbox's stock.
            QCOMPARE(numOf(r, "final_qty"), baseQty(world(h.sb), world(h.sb).stock(), intOf(r, "goods_id"), 0));
            QCOMPARE(grid.shown("final_qty", i), roundToQty(numOf(r, "final_qty"), {.emptyZero = true}));
        }
        // Checked by the ending of the field name, so a quantity or amount column added later must
        // also be summed in the totals row.
        for (const MosraColumnPtr &c : form->controller()->columns())
            if (c->field.endsWith("_qty") || c->field.endsWith("_total"))
                QVERIFY2(c->showTotal, qPrintable(c->field));

        // A search reloads from page 1 with it.
        const QString code = textOf(*rows[3], "goods_code");
        const qsizetype before = sentTo(h, "report/goods_jxc/list");
        QLineEdit *field = form->searchEditor()->editor()->field();
        field->setFocus();
        drive::typeText(field, code);
        QVERIFY(answered(h, form->controller(), "report/goods_jxc/list", before));
        // Only the end of the query is compared; the dates before it were checked with the first
        // request.
        QVERIFY(joined(lastQuery(h.sb, "report/goods_jxc/list")).endsWith("&page=1&page_size=50&q=" + code));
        QVERIFY(!form->controller()->rows().isEmpty());
    }

    // A row opens its detail: the twelve figures of the row, and bill lines that add up to its movements.
    void detailAddsUpToItsRow() {
        FirmHost h;
        auto *form = openRoute<GoodsJxcListForm>(h, "GoodsJxcListForm");
        // The row that moved the most.
        const auto rows = form->controller()->rows();
        // Looks through the first ten rows by sales alone. Sales are signed, so sizes are
        // compared: −8 outweighs −3. On a tie the earlier row stays.
        int at = 0;
        for (int i = 0; i < 10; ++i)
            if (std::abs(numOf(*rows[i], "sale_qty")) > std::abs(numOf(*rows[at], "sale_qty")))
                at = i;
        // Read before the double click, so the figures compared later are those of the row as it
        // was opened.
        const FormRecord chosen = gridRowMap(*rows[at]);
        GridDriver{form->grid()}.doubleClick("goods_name", at);
        auto *info = tabOf<GoodsJxcInfoForm>(h);
        QVERIFY(info);
        QVERIFY(h.main.texts().contains(QString::fromStdString(chosen.value("goods_name", std::string())) + "进销存详情"));
        // The detail has to take over the range of the list. With another range its lines could
        // not add up to the row.
        QCOMPARE(info->startDate(), form->beginTime());
        QCOMPARE(info->endDate(), form->endTime());
        // openRoute() waited for the list only; the detail loads its lines in a request of its
        // own.
        QVERIFY(waitFor([&] { return !info->controller()->rows().isEmpty() && !info->controller()->isLoading(); }));
        const int goodsId = chosen.value("goods_id", 0);
        QCOMPARE(joined(lastQuery(h.sb, "report/goods_jxc/history")),
                 QString("page=1&page_size=50&start_time=%1&end_time=%2&id=%3&grp_index=0")
                     .arg(StockModel::queryTime(form->beginTime()), StockModel::queryTime(form->endTime()))
                     .arg(goodsId));
        QStringList shown;
        for (auto *f : info->findChildren<SuperRichText *>("figure"))
            shown << f->text();
        QStringList expected;
        // Each figure is one text, the value between two ┋ marks with the label on the next line,
        // such as "┋11┋" above "期末数量". The order must match figures() too.
        for (const auto &[label, text] : GoodsJxcInfoForm::figures(GoodsJxcListData::fromJson(chosen)))
            expected << "┋" + text + "┋\n" + label;
        QCOMPARE(shown, expected);

        double qty = 0, total = 0;
        int count = 0;
        // Reads the whole history through the model, since the form holds only the pages loaded so
        // far. A page under 50 ends it: 120 lines come as 50, 50 and 20, while 100 lines need a
        // third, empty page.
        for (int page = 1;; ++page) {
            const auto lines = QCoro::waitFor(
                StockModel::getGoodsJxcHistory(form->beginTime(), form->endTime(), goodsId, page, 50));
            for (const auto &l : lines) {
                qty += l.qty.value_or(0);
                total += l.total.value_or(0);
            }
            count += int(lines.size());
            if (lines.size() < 50)
                break;
        }
        const auto f = [&](const char *k) { return chosen.value(k, 0.0); };
        // The opening quantity is left out on purpose: the lines are the movements within the
        // range, so they add up to the other four figures only.
        QCOMPARE(sandboxStockTidy(qty), sandboxStockTidy(f("pur_qty") + f("sale_qty") + f("trans_qty") + f("adj_qty")));
        // every figure is rounded to the cent where it is shown: half a cent apart each
        const double movedTotal = f("pur_total") + f("sale_total") + f("trans_total") + f("adj_total");
        // The allowance grows with the number of rounded figures, half a cent for each line and
        // for six more. With 14 lines it is 0.005 × 20 = 0.10. The 1e-9 covers the inexactness of
        // doubles at the limit itself.
        QVERIFY2(std::abs(total - movedTotal) <= 0.005 * (count + 6) + 1e-9,
                 qPrintable(QStringLiteral("%1 against %2 over %3 lines").arg(total).arg(movedTotal).arg(count)));
    }

    // The 3rd of the loaded lines opens its bill with every loaded line as previous/next.
    void lineOpensItsBill() {
        FirmHost h;
        auto *form = openRoute<GoodsJxcListForm>(h, "GoodsJxcListForm");
        const auto rows = form->controller()->rows();
        // the first row whose goods moved on three bills at least
        int at = -1;
        // Asks the history of one goods after another and stops at the first with three lines or
        // more. at stays −1 when none has, which is checked before it is used as an index.
        for (int i = 0; i < rows.size() && at < 0; ++i)
            if (QCoro::waitFor(StockModel::getGoodsJxcHistory(form->beginTime(), form->endTime(),
                                                              intOf(*rows[i], "goods_id"), 1, 50)).size() >= 3)
                at = i;
        QVERIFY(at >= 0);
        auto opening = GoodsJxcInfoForm::open(GoodsJxcListData::fromJson(gridRowMap(*rows[at])), form->beginTime(),
                                              form->endTime());
        QCoro::waitFor(std::move(opening));
        auto *info = tabOf<GoodsJxcInfoForm>(h);
        // The test needs a third line to click. The wait's result is dropped, and the check after
        // it reports a detail that loaded fewer.
        waitFor([&] { return info->controller()->rows().size() >= 3 && !info->controller()->isLoading(); });
        QVERIFY(info->controller()->rows().size() >= 3);
        // Taken before the click, so the bill is compared with the lines that were loaded at that
        // moment.
        const auto lines = info->controller()->rows();
        GridDriver{info->grid()}.doubleClick("tp_name", 2);
        BillFormState *bill = nullptr;
        // The bill opens after the double click returns, so the search for its state is repeated
        // until it is found.
        QVERIFY(waitFor([&] { return (bill = h.main.win->findChild<BillFormState *>()); }));
        QCOMPARE(bill->formArgs().billId, std::optional<int>(intOf(*lines[2], "id")));
        QCOMPARE(bill->formArgs().typeId, intOf(*lines[2], "type_id"));
        // The list holds every loaded line in grid order, the opened one included, so previous and
        // next follow the order the user saw.
        QCOMPARE(bill->nextBillList.size(), lines.size());
        for (int i = 0; i < lines.size(); ++i)
            QCOMPARE(bill->nextBillList[i].id, intOf(*lines[i], "id"));
    }

    // Without its goods id the detail asks nothing.
    void detailWithoutGoodsAsksNothing() {
        FirmHost h;
        // goodsId is left unset; that is the case under test. The tab still has to open.
        GoodsJxcListData d;
        d.goodsName = QStringLiteral("无名");
        QCoro::waitFor(GoodsJxcInfoForm::open(d, Clock::now().addDays(-30), Clock::now()));
        auto *info = tabOf<GoodsJxcInfoForm>(h);
        QVERIFY(info);
        // As with the empty serial number, the count is 0 from the start, so the pause leaves time
        // for a request that should not be sent.
        QTest::qWait(200);
        QTRY_COMPARE(sentTo(h, "report/goods_jxc/history"), 0);
        QVERIFY(info->controller()->rows().isEmpty());
    }

    void shots_data() { custscreen::looks(); }
    void shots() {
        QFETCH(bool, dark);
        custscreen::useLook(dark);
        const QString look = dark ? "dark" : "light";
        FirmHost h;
        auto *form = openRoute<GoodsJxcListForm>(h, "GoodsJxcListForm");
        shot(form, "goods_jxc_list_" + look);
        GridDriver{form->grid()}.doubleClick("goods_name", 0);
        auto *info = tabOf<GoodsJxcInfoForm>(h);
        // Without this wait the picture could be taken while the detail grid is still empty.
        QVERIFY(waitFor([&] { return !info->controller()->rows().isEmpty(); }));
        shot(info, "goods_jxc_info_" + look);
    }
};

KELVO_TEST_CLASS(TestStockReportCells);
KELVO_TEST_CLASS(TestStockWarnForm);
KELVO_TEST_CLASS(TestBatchExpForm);
KELVO_TEST_CLASS(TestSnTrackForm);
// The moc include has to stay below the classes: they declare Q_OBJECT in a source file, and the
// generated code needs their full definitions.
KELVO_TEST_CLASS(TestGoodsJxcForms);
#include "tst_stock_reports.moc"
