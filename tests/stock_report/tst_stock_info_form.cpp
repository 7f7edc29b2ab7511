/*
 * Checks the stock detail view of one goods at two levels. The free functions of stock_info get
 * small literal records and must return exact rows, texts, widths and prices. The form tests open
 * the real form in a sandbox firm's window, drive it by clicks and keys, and compare it with the
 * requests sent, the sandbox's own stock and the texts shown. Order matters throughout: canned or
 * delayed answers and edited goods are set before the request that reads them, and requests are
 * counted before the action that should add one.
 */
#include "stock_report/stock_fixture.h"
#include "clock/clock.h"

#include "forms/report/stock/stock_query_info_form.h"
#include "model/stock_model.h"
#include "support/test_registry.h"
#include "util/pub_function.h"
#include "json/number_text.h"
#include "util/stock_theme.h"
#include "widgets/dialog/modal_route.h"
#include "widgets/editor/text_editor.h"
#include "widgets/mouse_keyboard_control.h"
#include "widgets/paint/decorated_box.h"
#include "widgets/text/money_text.h"

#include <QLabel>

using namespace stocktest;

namespace {

StockInfoData record(const char *json) { return StockInfoData::fromJson(Json::parse(json)); }

// The form in a tab, its record and both grids loaded.
StockQueryInfoForm *openInfo(FirmHost &h, int goodsId, int whseId = 0) {
    // A whseId of 0 opens the form over all warehouses. The result is null when the window holds
    // no such tab.
    QCoro::waitFor(StockQueryInfoForm::open(goodsId, whseId, QStringLiteral("库存详情")));
    StockQueryInfoForm *form = tabOf<StockQueryInfoForm>(h);
    if (form)
        waitFor([&] {
            // The ledger must hold a row as well as be idle: before its first request starts it is
            // idle too, but empty. A goods without any ledger line can therefore never meet this
            // condition, so callers pick one that has bills.
            return form->record().goodsId && !form->billController()->isLoading() &&
                   !form->stockController()->isLoading() && !form->billController()->rows().isEmpty();
        });
    return form;
}

// The caller must read before ahead of the click. Counted after it, the new request could already
// be included, and the wait for one more would not end. Both grids must be idle whichever path is
// watched, since a card click reloads more than one list.
bool settledAfter(FirmHost &h, StockQueryInfoForm *form, const char *path, qsizetype before) {
    // The service having the request is not the form having its answer (the
    // card's figures come with one the lists do not wait for): every answer in.
    return waitFor([&] {
        return custtest::sent(h.sb, "GET", QString::fromLatin1(path)).size() > before &&
               !form->billController()->isLoading() && !form->stockController()->isLoading()
               && DioUtils::pendingCalls() == 0;
    });
}

// The first decorated box found under the card, which carries its border; null when the card has
// none.
const DecoratedBox *cardBox(QWidget *card) { return card->findChild<DecoratedBox *>(); }

} // namespace

class TestStockInfoForm : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // Runs after each data row, failed ones included. The look is global, so a dark shot would
    // colour the next test. The bill form builder holds a reference to a list local to its test,
    // so it must not outlive that test.
    void cleanup() {
        custscreen::useLook(false);
        FormRoutes::billFormBuilders.remove(QStringLiteral("GoodsBillForm"));
    }

    void expiryNote_data() {
        QTest::addColumn<int>("offset"); // days from today; 9999: no date
        QTest::addColumn<QString>("note");
        QTest::newRow("in ten days") << 10 << "余10天";
        QTest::newRow("three days ago") << -3 << "过期3天";
        QTest::newRow("today") << 0 << "已到期";
        QTest::newRow("no expiry date") << 9999 << "";
    }
    // The offset becomes a date, the date goes into the batch, stockRows counts the days back from
    // today, and expiryNote words them: 10 gives 余10天, -3 gives 过期3天. One value of today serves
    // both the making and the counting, so midnight between them changes nothing.
    void expiryNote() {
        QFETCH(int, offset);
        QFETCH(QString, note);
        const QDate today = Clock::today();
        const QString exp = offset == 9999 ? QString() : today.addDays(offset).toString(Qt::ISODate);
        StockInfoData info = record(R"({"goods_id": 1, "batch_state": true, "exp_state": true, "whse_list": [
            {"whse_id": 1, "whse_name": "总仓", "detail": [{"goods_id": 1, "id": 5, "whse_id": 1, "spec_id": 1,
             "color_id": 0, "size_id": 0, "qty": 4, "price": 2, "total": 8,
             "batch_list": [{"code": "B1", "qty": 4, "price": 2, "total": 8, "prod_date": "2026-01-01"}]}]}]})");
        // The literal's batch has no expiry date, as a fixed one would age with the clock. It is
        // set here, and left empty for the offset 9999.
        info.whseList[0].detail[0].batchList[0].expDate = exp;
        QHash<QString, bool> shown;
        const QList<FormRecord> rows = stock_info::stockRows(info, 0, today, &shown);
        QCOMPARE(rows.size(), 1);
        const FormRecord &row = rows.first();
        // Null and 0 must stay apart: a batch without a date has no note, while 0 days reads 已到期.
        const std::optional<int> days =
            row["exp_days"].is_null() ? std::nullopt : std::optional<int>(row["exp_days"].get<int>());
        QCOMPARE(stock_info::expiryNote(days), note);
        QCOMPARE(QString::fromStdString(row["exp_date"].get<std::string>()), exp);
        // This holds for the row without a date too: the expiry column stays shown although its
        // one batch has nothing to put in it.
        QVERIFY(shown.value("batch_code") && shown.value("exp_days"));
    }

    // Three serial numbers of one SKU: three rows of one, each worth its price.
    void serialRows() {
        const StockInfoData info = record(R"({"goods_id": 1, "sn_state": true, "whse_list": [
            {"whse_id": 1, "whse_name": "总仓", "detail": [{"goods_id": 1, "id": 5, "whse_id": 1, "spec_id": 1,
             "color_id": 0, "size_id": 0, "qty": 3, "price": 1999, "total": 5997,
             "sn_list": [{"sn_code": "A1"}, {"sn_code": "A2"}, {"sn_code": "A3"}]}]}]})");
        QHash<QString, bool> shown;
        const QList<FormRecord> rows = stock_info::stockRows(info, 0, Clock::today(), &shown);
        QCOMPARE(rows.size(), 3);
        // The split keeps the SKU's sum, 3 × 1999 = 5997, and the order of sn_list: row 0 is A1,
        // row 2 is A3.
        for (int i = 0; i < 3; ++i) {
            QCOMPARE(rows[i]["qty"].get<double>(), 1.0);
            QCOMPARE(rows[i]["total"].get<double>(), 1999.0);
            QCOMPARE(QString::fromStdString(rows[i]["sn"].get<std::string>()), QString("A%1").arg(i + 1));
        }
        // With color_id 0 the colour column must be missing from the map altogether, not merely be
        // false, hence contains() and not value().
        QVERIFY(shown.value("sn") && !shown.contains("color_name"));
        QVERIFY(stock_info::stockRows(info, 2, Clock::today()).isEmpty()); // another warehouse chosen
    }

    // Each limits text is spliced into a record with 105 in stock, 75 in warehouse 1 and 30 in
    // warehouse 2. The expected texts are exact, down to the spaces that end the overstock line
    // and the ┋ around the part about the excess or the lack.
    void limits_data() {
        QTest::addColumn<QString>("limits"); // the record's limit keys
        QTest::addColumn<int>("whseId");
        QTest::addColumn<QStringList>("lines");
        // 105 in stock is 5 over the upper limit of 100. The lower limit of 10 is met, so its line
        // carries no mark.
        QTest::newRow("overstock") << R"("upper_limit": 100, "lower_limit": 10)" << 0
                                   << QStringList{"库存上限：100　┋积压：5.0个┋     ", "库存下限：10"};
        QTest::newRow("shortage") << R"("upper_limit": 200, "lower_limit": 110)" << 0
                                  << QStringList{"库存上限：200", "库存下限：110　┋缺货：5.0个┋"};
        QTest::newRow("only the upper set") << R"("upper_limit": 100)" << 0
                                            << QStringList{"库存上限：100　┋积压：5.0个┋     "};
        // An upper limit of 0 counts as not set: no line for it, and the 105 in stock are not
        // reported as overstock. The lower limit still works, 106 - 105 = 1.
        QTest::newRow("upper 0 is none") << R"("upper_limit": 0, "lower_limit": 106)" << 0
                                         << QStringList{"库存下限：106　┋缺货：1.0个┋"};
        // With a warehouse chosen its own 30 is measured, not the sum of 105: 90 - 30 = 60 short,
        // and the upper limit of 100 is no longer passed.
        QTest::newRow("a warehouse's stock") << R"("upper_limit": 100, "lower_limit": 90)" << 2
                                             << QStringList{"库存上限：100", "库存下限：90　┋缺货：60.0个┋"};
        // Warehouse 7 is not in the list. Its limits are shown bare: a missing entry is not read
        // as a stock of 0, which would be 90 short.
        QTest::newRow("a warehouse without entry") << R"("upper_limit": 100, "lower_limit": 90)" << 7
                                                   << QStringList{"库存上限：100", "库存下限：90"};
        // A key that sets no limit fills the slot, since an empty text would leave two commas in a
        // row and break the JSON.
        QTest::newRow("no limits") << R"("stock_warn": false)" << 0 << QStringList{};
    }
    void limits() {
        QFETCH(QString, limits);
        QFETCH(int, whseId);
        QFETCH(QStringList, lines);
        const QString json = QString(R"({"goods_id": 1, "unit_name": "个", "sum_qty": 105, %1, "whse_list": [
            {"whse_id": 1, "qty": 75}, {"whse_id": 2, "qty": 30}]})").arg(limits);
        QCOMPARE(stock_info::limitLines(record(json.toUtf8().constData()), whseId), lines);
    }

    void panelWidth_data() {
        QTest::addColumn<double>("width");
        QTest::addColumn<double>("delta");
        QTest::addColumn<double>("available");
        QTest::addColumn<double>("result");
        QTest::newRow("dragged right") << 620.0 << 100.0 << 1400.0 << 720.0;
        QTest::newRow("at least 200") << 620.0 << -500.0 << 1400.0 << 200.0;
        // 620 + 1000 = 1620 is cut to 1400 - 200 = 1200, so the right side keeps its 200.
        QTest::newRow("leaves 200 on the right") << 620.0 << 1000.0 << 1400.0 << 1200.0;
        // Here the bounds cross: the least width is 200, but the most is 300 - 200 = 100. The
        // upper one must be applied last, as the other order would give 200 and take the room kept
        // on the right.
        QTest::newRow("narrow form: the upper bound wins") << 620.0 << 0.0 << 300.0 << 100.0;
    }
    void panelWidth() {
        QFETCH(double, width);
        QFETCH(double, delta);
        QFETCH(double, available);
        QFETCH(double, result);
        QCOMPARE(stock_info::panelWidth(width, delta, available), result);
    }

    void stockPrice() {
        const StockInfoData info =
            record(R"({"goods_id": 1, "sum_qty": 0, "sum_total": 0, "whse_list": [{"whse_id": 1, "price": 7.125}]})");
        // Over all warehouses with nothing in stock the price is 0: not the result of dividing 0
        // by 0, and not the fallback of 3 either.
        QCOMPARE(stock_info::stockPrice(info, 0, 3), 0.0);
        // A warehouse in the list gives its own price with all decimals; one that is not, like 9
        // below, gives the third argument back.
        QCOMPARE(stock_info::stockPrice(info, 1, 3), 7.125);
        QCOMPARE(stock_info::stockPrice(info, 9, 3), 3.0);
    }

    // 300 serial numbers: every one once, scrolled to the end or not.
    void everySerialOnce() {
        FirmHost h;
        Json sns = Json::array();
        // Numbers are padded to three digits, SN000 to SN299, so the last row can be checked by
        // its serial.
        for (int i = 0; i < 300; ++i)
            sns.push_back({{"sn_code", QString("SN%1").arg(i, 3, 10, QChar('0')).toStdString()}});
        Json info = Json::parse(R"({"goods_id": 2051, "goods_name": "扫码枪", "sn_state": true, "sum_qty": 300,
            "whse_list": [{"whse_id": 1, "whse_name": "总仓", "qty": 300, "detail": [{"goods_id": 2051, "id": 5,
            "whse_id": 1, "spec_id": 31, "color_id": 0, "size_id": 0, "qty": 300, "price": 10, "total": 3000}]}]})");
        info["whse_list"][0]["detail"][0]["sn_list"] = sns;
        // Set before the form opens, so that its request for the record takes this answer.
        h.sb.server().answerNext("GET", "report/stock/info", SandboxReply::ok(info));
        QCoro::waitFor(StockQueryInfoForm::open(2051, 0));
        StockQueryInfoForm *form = tabOf<StockQueryInfoForm>(h);
        QVERIFY(form);
        QVERIFY(waitFor([&] { return form->stockController()->rows().size() == 300; }));
        GridDriver grid{form->stockGrid()};
        // Reaching the end is what would make a paged grid ask for more. Three times over, a page
        // appended by mistake would show as more than 300 rows.
        for (int i = 0; i < 3; ++i) {
            grid.scrollToEnd();
            QVERIFY(waitFor([&] { return !form->stockController()->isLoading(); }));
        }
        QCOMPARE(form->stockController()->rows().size(), 300);
        QCOMPARE(stock_columns::textOf(*form->stockController()->rows().last(), "sn"), QStringLiteral("SN299"));
        QVERIFY(grid.columnShown("sn"));
        // Each row is one piece, so its total is its price of 10 and not the SKU's 3000.
        QCOMPARE(grid.shown("total", 0), grid.shown("price", 0));
    }

    // A goods over its upper limit: the overstock marked bold purple; one below its lower limit: bold red.
    void limitBlockMarks_data() {
        QTest::addColumn<bool>("upper");
        QTest::newRow("overstock") << true;
        QTest::newRow("shortage") << false;
    }
    void limitBlockMarks() {
        QFETCH(bool, upper);
        FirmHost h;
        // Not const here, unlike in the tests that only read: the goods' limits are edited in the
        // sandbox, and that must happen before the form loads its record.
        SandboxWorld &w = world(h.sb);
        const int goodsId = colourSizeGoods(w);
        const double qty = baseQty(w, w.stock(), goodsId, 0);
        Json *g = w.goods().find(goodsId);
        (*g)["stock_warn"] = true;
        (*g)["upper_limit"] = upper ? Json(int(qty) - 7) : Json();
        (*g)["lower_limit"] = upper ? Json() : Json(int(qty) + 9);
        StockQueryInfoForm *form = openInfo(h, goodsId);
        QVERIFY(form && form->limitBlock());
        auto *line = form->limitBlock()->findChild<SuperRichText *>(upper ? "upperLimit" : "lowerLimit");
        QVERIFY(line);
        QVERIFY(!form->limitBlock()->findChild<SuperRichText *>(upper ? "lowerLimit" : "upperLimit"));
        const QString unit = form->record().unitName.value_or(QString());
        // The limits are whole numbers while the stock may not be. With 50.5 in stock the upper
        // limit is 43 and the excess 7.5; the lower limit is 59 and the lack 8.5.
        const QString gap = kelvo::realQText(upper ? qty - (int(qty) - 7) : int(qty) + 9 - qty);
        QCOMPARE(line->text(), upper ? QString("库存上限：%1　┋积压：%2%3┋     ").arg(int(qty) - 7).arg(gap, unit)
                                     : QString("库存下限：%1　┋缺货：%2%3┋").arg(int(qty) + 9).arg(gap, unit));
        // Without this flag the loop would pass when no span starts with the expected word.
        bool marked = false;
        for (const TextSpan &span : line->spans())
            if (span.text.startsWith(upper ? "积压" : "缺货")) {
                const TextStyle style = line->resolvedStyle(span);
                QCOMPARE(style.color.value_or(QColor()), upper ? QColor::fromRgba(0xFFBE73CC) : QColor::fromRgba(0xFFFF3660));
                QCOMPARE(style.fontWeight, std::optional<int>(700));
                marked = true;
            }
        QVERIFY(marked);
    }

    // A colour × size goods: its totals, a card filtering both grids and back, the ledger opening a bill.
    void cardsFilterAndLedgerOpensBills() {
        FirmHost h;
        QList<BillFormArgs> opened;
        // Stands in for the real bill form: it notes the arguments it is opened with and returns a
        // plain label as the page. The list is captured by reference and filled when the ledger
        // opens a bill.
        FormRoutes::billFormBuilders.insert(QStringLiteral("GoodsBillForm"), [&opened](const BillFormArgs &a) -> QWidget * {
            opened << a;
            return new QLabel(QStringLiteral("单据"));
        });
        const SandboxWorld &w = world(h.sb);
        const int goodsId = colourSizeGoods(w);
        StockQueryInfoForm *form = openInfo(h, goodsId);
        QVERIFY(form);
        QCOMPARE(joined(lastQuery(h.sb, "report/stock/info")), QString("goods_id=%1").arg(goodsId));
        QCOMPARE(joined(lastQuery(h.sb, "report/stock/history")), QString("page=1&page_size=20&goods_id=%1").arg(goodsId));
        QVERIFY(drive::shows(form, roundToQty(baseQty(w, w.stock(), goodsId, 0))));
        GridDriver stock{form->stockGrid()};
        QVERIFY(stock.columnShown("color_name") && stock.columnShown("size_name"));
        QCOMPARE(form->stockController()->rows().size(), w.stock().skus(0, goodsId).size());

        // The ledger's third row opens its bill with the loaded rows as previous/next.
        QCOMPARE(form->billController()->rows().size(), 20);
        // The row is held from before the double click, so the later checks compare with the very
        // row that was clicked.
        const MosraRowPtr third = form->billController()->rows().at(2);
        GridDriver{form->billGrid()}.doubleClick("bill_code", 2);
        QVERIFY(waitFor([&] { return !opened.isEmpty(); }));
        QCOMPARE(opened.last().billId, std::optional<int>(stock_columns::intOf(*third, "bill_id")));
        QCOMPARE(opened.last().nextBillList.size(), 20);
        QVERIFY(waitFor([&] { return h.main.texts().contains(stock_columns::textOf(*third, "bill_type_name")); }));
        // The opened bill lies in front, so the form's tab is brought back before its cards are
        // pressed.
        h.main.tabs->setCurrentIndex(h.main.tabs->indexOfPage(form));

        QVERIFY(form->cards().size() >= 2);
        // Cards and whseList run in the same order, so card 1 stands for the warehouse at index 1.
        const int whseId = form->record().whseList[1].whseId.value_or(0);
        qsizetype before = custtest::sent(h.sb, "GET", "report/stock/history").size();
        drive::press(form->cards()[1]);
        QVERIFY(settledAfter(h, form, "report/stock/history", before));
        QCOMPARE(joined(lastQuery(h.sb, "report/stock/history")),
                 QString("page=1&page_size=20&goods_id=%1&whse_id=%2").arg(goodsId).arg(whseId));
        QCOMPARE(form->highlight(), std::optional<int>(1));
        const DecoratedBox *chosen = cardBox(form->cards()[1]);
        QVERIFY(chosen && chosen->decoration().border);
        QCOMPARE(chosen->decoration().border->width, 2.0);
        QCOMPARE(chosen->decoration().border->color, StockColor::chosenCard());
        QCOMPARE(cardBox(form->cards()[0])->decoration().border->width, 1.0);
        QCOMPARE(form->stockController()->rows().size(), w.stock().skus(whseId, goodsId).size());

        // Again: back to all warehouses.
        before = custtest::sent(h.sb, "GET", "report/stock/history").size();
        // The same card pressed again lifts the filter: whse_id leaves the query and no card is
        // highlighted.
        drive::press(form->cards()[1]);
        QVERIFY(settledAfter(h, form, "report/stock/history", before));
        QCOMPARE(joined(lastQuery(h.sb, "report/stock/history")), QString("page=1&page_size=20&goods_id=%1").arg(goodsId));
        QVERIFY(!form->highlight());
    }

    // A warehouse chosen while the ledger's first page loads: the ledger ends on that warehouse.
    void ledgerFollowsTheChosenWarehouse() {
        FirmHost h;
        const SandboxWorld &w = world(h.sb);
        const int goodsId = colourSizeGoods(w);
        const int whseId = w.stock().skus(0, goodsId).last().key.whseId;
        // The first ledger answer is held back for 600 ms, so the second request goes out while
        // the first is still open. The late answer must not replace the rows of the chosen
        // warehouse.
        h.sb.server().delayNext("GET", "report/stock/history", 600);
        QCoro::waitFor(StockQueryInfoForm::open(goodsId, whseId));
        StockQueryInfoForm *form = tabOf<StockQueryInfoForm>(h);
        QVERIFY(form);
        // Waiting for the second request comes first; an idle ledger alone would not show that the
        // warehouse's own request had been made.
        QVERIFY(waitFor([&] { return custtest::sent(h.sb, "GET", "report/stock/history").size() >= 2; }));
        QVERIFY(waitFor([&] { return !form->billController()->isLoading(); }));
        for (const MosraRowPtr &row : form->billController()->rows())
            QCOMPARE(stock_columns::intOf(*row, "whse_id"), whseId);
        QCOMPARE(lastQuery(h.sb, "report/stock/history").last(), (QPair<QString, QString>("whse_id", QString::number(whseId))));
    }

    // A refused reload keeps the record, the cards and the grids, and says why.
    void refusedLoadKeepsTheView() {
        FirmHost h;
        const int goodsId = colourSizeGoods(world(h.sb));
        StockQueryInfoForm *form = openInfo(h, goodsId);
        const qsizetype cards = form->cards().size();
        const qsizetype rows = form->stockController()->rows().size();
        // The refusal is meant for the reload that the next card press starts, which is why the
        // form is loaded and its cards and rows are counted beforehand.
        h.sb.server().answerNext("GET", "report/stock/info", SandboxReply::refusal("库存服务繁忙"));
        drive::press(form->cards()[0]);
        QVERIFY(waitFor([&] { return h.toasted("库存服务繁忙"); }));
        QTest::qWait(50);
        QTRY_COMPARE(form->record().goodsId, std::optional<int>(goodsId));
        QCOMPARE(form->cards().size(), cards);
        QCOMPARE(form->stockController()->rows().size(), rows);
        drive::press(form->cards()[0]); // the next click reads a whole record
        QVERIFY(waitFor([&] { return !form->stockController()->isLoading(); }));
    }

    // 总仓 chosen: confirmed as offered nothing is posted, though the price has more decimals than shown;
    // 12.5 typed posts it, toasts and reloads to 12.5 with the new ledger line on top.
    void adjustCostOfOneWarehouse() {
        FirmHost h;
        const SandboxWorld &w = world(h.sb);
        const int goodsId = colourSizeGoods(w);
        int mainWhse = 0;
        for (const Json &whse : w.warehouses)
            if (whse.value("name", std::string()) == "总仓")
                mainWhse = whse.value("id", 0);
        // A cost with more decimals than the firm shows.
        QCoro::waitFor(StockModel::adjustCostPrice(goodsId, mainWhse, 12.345));
        // Counted after the setup above has posted its own adjustment, so only posts made through
        // the dialog raise the number.
        const qsizetype adjusted = stafftest::bodies(h.sb, "POST", "bill/adjust_cost").size();
        StockQueryInfoForm *form = openInfo(h, goodsId);
        // The position in whseList, used below as the index of the card to press.
        int main = -1;
        for (int i = 0; i < form->record().whseList.size(); ++i)
            if (form->record().whseList[i].whseName == QStringLiteral("总仓"))
                main = i;
        QVERIFY(main >= 0);
        const int whseId = form->record().whseList[main].whseId.value_or(0);
        qsizetype before = custtest::sent(h.sb, "GET", "report/stock/info").size();
        drive::press(form->cards()[main]);
        QVERIFY(settledAfter(h, form, "report/stock/info", before));
        QCOMPARE(form->whseId(), whseId);

        const QString offered = roundToPrice(form->stockPrice());
        // Makes sure the case is real: if the shown price equalled the stored one, confirming it
        // unchanged would prove nothing about the lost decimals.
        QVERIFY2(strToDouble(offered) != form->stockPrice(), "a price with more decimals than shown");
        drive::press(form->costButton());
        QCOMPARE(stafftest::dialogText(), offered);
        QVERIFY(stafftest::enterInDialog(offered));
        // The count is already right before the dialog closes, so the check below would pass at
        // once. The pause gives an unwanted post time to appear.
        QTest::qWait(100);
        QTRY_COMPARE(stafftest::bodies(h.sb, "POST", "bill/adjust_cost").size(), adjusted);

        // A minus put in front of the offered price is refused out loud; the price stays (it emptied the field).
        drive::press(form->costButton());
        TextEditor *field = nullptr;
        // The condition also fills field, once a dialog with an editor is on top. Keys are sent
        // only after the editor has focus, or they would miss it.
        QVERIFY(waitFor([&] { return ModalRoute::top() && (field = ModalRoute::top()->findChild<TextEditor *>()); }));
        QTRY_VERIFY(field->field()->hasFocus());
        QTest::keyClick(field->field(), Qt::Key_Home);
        QTest::keyClicks(field->field(), "-");
        QCOMPARE(field->text(), offered);
        QVERIFY(h.toasted(QStringLiteral("不允许输入负数!")));
        // Kept so that the wait below can tell this dialog from whatever is on top after the
        // cancel.
        ModalRoute *dialog = ModalRoute::top();
        drive::press(dialog->findChild<QWidget *>(QStringLiteral("cancelButton")));
        QTRY_VERIFY(ModalRoute::top() != dialog);

        before = custtest::sent(h.sb, "GET", "report/stock/info").size();
        drive::press(form->costButton());
        QVERIFY(stafftest::enterInDialog("12.5"));
        QVERIFY(waitFor([&] { return h.toasted(QString::fromUtf8(StockModel::kAdjusted)); }));
        QVERIFY(settledAfter(h, form, "report/stock/info", before));
        const auto posted = stafftest::bodies(h.sb, "POST", "bill/adjust_cost");
        QCOMPARE(posted.size(), adjusted + 1);
        // The whole body is compared as text, so the order of the keys and the bare 12.5 count
        // too.
        QCOMPARE(custtest::js(posted.last()), QString(R"({"goods_id":%1,"whse_id":%2,"cost_price":12.5,"owner_id":%3})")
                                                   .arg(goodsId).arg(whseId).arg(Firm::data.ownerId.value_or(0)));
        QVERIFY(waitFor([&] { return form->stockPrice() == 12.5; }));
        QVERIFY(drive::shows(form->costButton(), roundToPrice(12.5)));
        QVERIFY(waitFor([&] {
            const auto rows = form->billController()->rows();
            // The adjustment's line has bill type 17 and a quantity of 0, as it changes the cost
            // and moves no goods.
            return !rows.isEmpty() && stock_columns::intOf(*rows.first(), "bill_type_id") == 17 &&
                   stock_columns::numOf(*rows.first(), "qty") == 0;
        }));
    }

    // Without a warehouse chosen the cost asks for one; confirmed as offered nothing is posted.
    void costNeedsAWarehouse() {
        FirmHost h;
        const int goodsId = colourSizeGoods(world(h.sb));
        StockQueryInfoForm *form = openInfo(h, goodsId);
        drive::press(form->costButton());
        QVERIFY(waitFor([] {
            return drive::dialogShows(QStringLiteral("存在多个仓库数据，请在库存分布区点选一个仓库后，再进行成本调整！"));
        }));
        // No adjustment is posted as setup in this test, so the list must be empty and needs no
        // count from before.
        QVERIFY(stafftest::bodies(h.sb, "POST", "bill/adjust_cost").isEmpty());
    }

    // Without the cost right: the button only toasts, every cost figure reads "***".
    void maskedWithoutTheCostRight() {
        FirmHost h(QStringLiteral("13800138001"));
        const int goodsId = colourSizeGoods(world(h.sb));
        StockQueryInfoForm *form = openInfo(h, goodsId);
        QVERIFY(form);
        drive::press(form->costButton());
        QVERIFY(waitFor([&] { return h.toasted("没有成本查看权限"); }));
        // The toast takes the place of the dialog; none may open behind it.
        QVERIFY(!ModalRoute::top());
        QVERIFY(drive::shows(form->costButton(), "***"));
        for (QWidget *card : form->cards())
            QVERIFY(drive::shows(card, "***"));
        GridDriver stock{form->stockGrid()};
        QCOMPARE(stock.shown("price", 0), QStringLiteral("***"));
        QCOMPARE(stock.shown("total", 0), QStringLiteral("***"));
        GridDriver bills{form->billGrid()};
        for (int i = 0; i < form->billController()->rows().size(); ++i) {
            const int type = stock_columns::intOf(*form->billController()->rows()[i], "bill_type_id");
            // Compared both ways: cost bills and type 17 must be masked, and the totals of the
            // other types must stay readable.
            QCOMPARE(bills.shown("total", i) == QStringLiteral("***"), isCostBillType(type) || type == 17);
        }
    }

    void shots_data() { custscreen::looks(); }
    // Runs once for each look, which is set before any window is made. Each block has its own
    // firm, closed at the block's end before the next one opens.
    void shots() {
        QFETCH(bool, dark);
        custscreen::useLook(dark);
        const QString look = dark ? "dark" : "light";
        {
            FirmHost h;
            StockQueryInfoForm *form = openInfo(h, colourSizeGoods(world(h.sb)));
            drive::press(form->cards()[0]);
            QTest::qWait(300);
            shot(form, "stock_info_colour_size_" + look);
        }
        {
            FirmHost h(QStringLiteral("13800138100"));
            const SandboxWorld &food = SandboxWorld::of(h.sb.server(), SandboxWorld::Firm::food);
            StockQueryInfoForm *form = openInfo(h, trackedGoods(food, "batch_state"));
            // Widened before the drag, since the width check after it holds only if no bound cuts
            // the 260 short.
            form->window()->resize(1440, 900);
            QTest::qWait(50);
            // The handle dragged right, so the expiry columns show.
            const double before = form->panelWidth();
            const QPoint at = form->handle()->rect().center();
            QTest::mousePress(form->handle(), Qt::LeftButton, {}, at);
            // Built by hand so that it carries the left button as held and a global position moved
            // by the same 260 as the local one.
            QMouseEvent move(QEvent::MouseMove, QPointF(at + QPoint(260, 0)), form->handle()->mapToGlobal(QPointF(at + QPoint(260, 0))),
                             Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
            QCoreApplication::sendEvent(form->handle(), &move);
            QTest::mouseRelease(form->handle(), Qt::LeftButton, {}, at + QPoint(260, 0));
            QCOMPARE(form->panelWidth(), before + 260);
            shot(form, "stock_info_batch_" + look);
        }
        {
            FirmHost h(QStringLiteral("13800138200"));
            const SandboxWorld &shop = SandboxWorld::of(h.sb.server(), SandboxWorld::Firm::electronics);
            StockQueryInfoForm *form = openInfo(h, trackedGoods(shop, "sn_state"));
            shot(form, "stock_info_serial_" + look);
        }
    }
};

// The class is declared in a .cpp with Q_OBJECT, so its .moc has to be included after it.
KELVO_TEST_CLASS(TestStockInfoForm);
#include "tst_stock_info_form.moc"
