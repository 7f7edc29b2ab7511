/*
 * Checks the stock page on two levels. The first class feeds hand-written JSON records to the
 * page's static calculations and compares the merged rows, groups and limit lines. The other two
 * open the page in the phone client over a sandbox server, press its controls, and compare what it
 * shows with the requests the server received and the stock its world holds. Those tests share one
 * pattern: note the request count, act, wait until the page has settled, then compare.
 */
#include "pages/bill/bill_info_page.h"
#include "phone/signed_in_phone.h"
#include "phone_stock/phone_stock_fixture.h"

#include "pages/report/stock/stock_query_info_page.h"
#include "sandbox_stock_report.h"
#include "widgets/button/ex_button.h"
#include "widgets/list/lazy_list.h"
#include "widgets/text/money_text.h"

#include <QScrollBar>

using namespace phonestock;

namespace {

// Goes through the model's own fromJson, so a test record is read as a server reply would be.
// Malformed JSON throws in the parser instead of giving an empty record.
StockInfoData record(const QString &json) { return StockInfoData::fromJson(Json::parse(json.toStdString())); }

// A record of `count` warehouses each holding one box of 12 three times over (36 pieces).
Json tilesRecord(int goodsId, int count) {
    // Quantities are in base units and the ids start at 1, because a warehouse id of 0 stands for
    // every warehouse on this page.
    Json list = Json::array();
    for (int i = 0; i < count; ++i)
        list.push_back({{"whse_id", i + 1}, {"whse_name", "仓库" + std::to_string(i + 1)}, {"qty", 36}, {"total", 360},
                        {"price", 10},
                        {"detail", Json::array({{{"goods_id", goodsId}, {"id", i + 1}, {"whse_id", i + 1}, {"spec_id", 9},
                                                 {"spec_name", "箱"}, {"color_id", 0}, {"size_id", 0}, {"qty", 36},
                                                 {"total", 360}, {"unit_rate", 12}}})}});
    // The sums must follow the count to agree with the list: 7 warehouses give sum_qty 252 and
    // sum_total 2520.
    return Json{{"goods_id", goodsId}, {"goods_code", "G100"}, {"goods_name", "整箱装T恤"}, {"unit_name", "件"},
                {"unit_type", 1}, {"sum_qty", 36 * count}, {"sum_total", 360 * count}, {"upper_limit", 100},
                {"lower_limit", 5}, {"whse_list", list}};
}

QString shownOf(QWidget *root, const char *name) {
    auto *t = root ? root->findChild<SuperRichText *>(QLatin1String(name)) : nullptr;
    return t ? t->text() : QStringLiteral("<none>");
}

} // namespace

// What the stock page works out of a record: the merge, the groups and their lines, the limits.
class TestStockInfoSummary : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // The calculations read the global firm configuration, so it is set once before any of them
    // runs. Without end zeros a limit of 100 reads "100", as the expected lines have it.
    void initTestCase() {
        QCoro::waitFor(ENV::initEnvironment());
        useDecimals();
    }

    // Two warehouses with the same SKU: one row of their sums; with batches, a row each.
    void mergeOverWarehouses() {
        // %1 is the batch flag, %2 and %3 are the rows of warehouse 1 and %4 the row of warehouse
        // 2. They are filled by one arg() call, so the inserted text is not searched for place
        // markers again.
        const QString json = R"({"goods_id": 1, "batch_state": %1, "whse_list": [
            {"whse_id": 1, "detail": [%2, %3]},
            {"whse_id": 2, "detail": [%4]}]})";
        // The total is ten times the quantity, which makes a merged total easy to check. Each row
        // carries the same id and whse_id, also the one listed under warehouse 2, so rows differ
        // only by spec, colour, amounts and batch.
        const auto row = [](int spec, int color, double qty, const char *batch) {
            return QString(R"({"goods_id": 1, "id": 1, "whse_id": 1, "spec_id": %1, "color_id": %2, "size_id": 0,
                               "qty": %3, "total": %4, "batch_list": [{"code": "%5", "qty": %3}]})")
                .arg(spec).arg(color).arg(qty).arg(qty * 10).arg(batch);
        };
        const StockInfoData plain =
            record(json.arg("false", row(1, 5, 3, "A"), row(1, 6, 2, "B"), row(1, 5, 4, "C")));
        // Colour 5 is held as 3 and 4, which gives one row of 7 with total 70. Colour 6 stays a
        // row of 2, and the rows keep the order in which they first appear.
        const QList<StockInfoDataWhseListDetail> merged = StockQueryInfoPage::mergeWarehouses(plain);
        QCOMPARE(merged.size(), 2);
        QCOMPARE(merged[0].colorId.get(), 5);
        QCOMPARE(merged[0].qty, 7.0);
        QCOMPARE(merged[0].total, 70.0);
        // Quantities are added, but batches are collected: A from the first warehouse and C from
        // the second.
        QCOMPARE(merged[0].batchList.size(), 2);
        QCOMPARE(merged[1].qty, 2.0);
        // Serial numbers of both warehouses stay on the merged row.
        StockInfoData serials = plain;
        StockInfoDataWhseListDetailSnList a, b;
        a.snCode = QStringLiteral("A");
        b.snCode = QStringLiteral("B");
        serials.whseList[0].detail[0].snList = {a};
        serials.whseList[1].detail[0].snList = {b};
        const auto withSerials = StockQueryInfoPage::mergeWarehouses(serials);
        QCOMPARE(withSerials[0].snList.size(), 2);
        QCOMPARE(withSerials[0].snList[1].snCode, std::optional<QString>("B"));
        const StockInfoData batches =
            record(json.arg("true", row(1, 5, 3, "A"), row(1, 6, 2, "B"), row(1, 5, 4, "C")));
        // With batch_state on, the two rows of colour 5 stay apart although spec, colour and size
        // agree. The third row is therefore the one with batch C.
        const QList<StockInfoDataWhseListDetail> kept = StockQueryInfoPage::mergeWarehouses(batches);
        QCOMPARE(kept.size(), 3);
        QCOMPARE(kept[2].batchList.first().code, std::optional<QString>("C"));
        // The record itself is left as it came.
        QCOMPARE(plain.whseList[0].detail[0].qty, 3.0);
    }

    void groups_data() {
        QTest::addColumn<QString>("goods"); // the record's goods keys
        QTest::addColumn<QString>("rows");  // its one warehouse's detail rows
        QTest::addColumn<QStringList>("names");
        QTest::addColumn<QList<double>>("qtys");
        QTest::addColumn<QStringList>("details");
        // Grouped by colour, with the sizes as detail: red has 3 of S and 2 of M, so its quantity
        // is 5.
        QTest::newRow("colour × size") << R"("color_count": 2, "size_count": 2)"
                                       << R"({"spec_id": 1, "color_id": 1, "color_name": "红", "size_id": 1, "size_name": "S", "qty": 3, "total": 30, "unit_rate": 1},
                                            {"spec_id": 1, "color_id": 2, "color_name": "蓝", "size_id": 1, "size_name": "S", "qty": 1, "total": 10, "unit_rate": 1},
                                            {"spec_id": 1, "color_id": 1, "color_name": "红", "size_id": 2, "size_name": "M", "qty": 2, "total": 20, "unit_rate": 1})"
                                       << QStringList{"红", "蓝"} << QList<double>{5, 1}
                                       << QStringList{"S x 3，M x 2，", "S x 1，"};
        // Without a colour count the size becomes the group, 3 + 1 = 4, and the colours move into
        // the detail.
        QTest::newRow("sizes only: a new colour starts a line") << R"("size_count": 2)"
                                       << R"({"spec_id": 1, "color_id": 1, "color_name": "红", "size_id": 1, "size_name": "S", "qty": 3, "total": 30, "unit_rate": 1},
                                            {"spec_id": 1, "color_id": 2, "color_name": "蓝", "size_id": 1, "size_name": "S", "qty": 1, "total": 10, "unit_rate": 1})"
                                       << QStringList{"S"} << QList<double>{4} << QStringList{"红 x 3，\n蓝 x 1，"};
        // The group's quantity is counted in its own unit: 36 base units at a rate of 12 make 3.
        QTest::newRow("a spec of rate 12 holding 36") << R"("unit_type": 1)"
                                       << R"({"spec_id": 7, "spec_name": "箱", "color_id": 0, "size_id": 0, "qty": 36, "total": 360, "unit_rate": 12})"
                                       << QStringList{"箱"} << QList<double>{3} << QStringList{""};
        QTest::newRow("serial numbers") << R"("sn_state": true)"
                                       << R"({"spec_id": 1, "spec_name": "台", "color_id": 0, "size_id": 0, "qty": 2, "total": 3998, "unit_rate": 1,
                                             "sn_list": [{"sn_code": "A"}, {"sn_code": "B"}]})"
                                       << QStringList{"台"} << QList<double>{2} << QStringList{"序列号：A ,  B，"};
    }
    void groups() {
        QFETCH(QString, goods);
        QFETCH(QString, rows);
        QFETCH(QStringList, names);
        QFETCH(QList<double>, qtys);
        QFETCH(QStringList, details);
        QString filled = rows;
        // The data rows leave out the ids they have in common, which are put in before "spec_id"
        // here. The objects inside sn_list begin with another key and stay as they are.
        filled.replace(QStringLiteral("{\"spec_id\""), QStringLiteral("{\"goods_id\": 1, \"id\": 1, \"whse_id\": 1, \"spec_id\""));
        const StockInfoData info = record(QString(R"({"goods_id": 1, "unit_name": "件", %1, "whse_list": [
            {"whse_id": 1, "whse_name": "总仓", "detail": [%2]}]})").arg(goods, filled));
        const auto groups = StockQueryInfoPage::groupSkus(info, info.whseList[0].detail, QDate(2026, 3, 16));
        // The result can be empty, so it is checked before the loop dereferences it.
        QVERIFY(groups);
        QStringList gotNames, gotDetails;
        QList<double> gotQtys;
        // Names, quantities and details are gathered in iteration order, so the order of the
        // groups is compared as well.
        for (const auto &[key, g] : *groups) {
            gotNames << g.name;
            gotQtys << g.qty;
            gotDetails << g.detail;
        }
        QCOMPARE(gotNames, names);
        QCOMPARE(gotQtys, qtys);
        QCOMPARE(gotDetails, details);
    }

    // Nothing to group by: no summary at all.
    void plainGoodsHasNoSummary() {
        const StockInfoData info = record(R"({"goods_id": 1, "whse_list": [{"whse_id": 1, "detail": [
            {"goods_id": 1, "id": 1, "whse_id": 1, "spec_id": 1, "color_id": 0, "size_id": 0, "qty": 3, "total": 3}]}]})");
        // No colour or size count, no unit type and no batch or serial flag: the result is then
        // falsy, which callers can tell from a summary that has groups.
        QVERIFY(!StockQueryInfoPage::groupSkus(info, info.whseList[0].detail, QDate(2026, 3, 16)));
    }

    void batchLines_data() {
        QTest::addColumn<int>("offset"); // days from today to the expiry; 9999: no expiry date
        QTest::addColumn<QString>("note");
        // The note depends on the days left, with warn_days at 10 in the record. 0 reads as
        // expired, -3 as three days past, 5 falls inside the warning span and 20 outside it; the
        // last two differ in the marks around the text.
        QTest::newRow("expired today") << 0 << "，║已到期║";
        QTest::newRow("three days past") << -3 << "，▓过期3天▓";
        QTest::newRow("within the warning days") << 5 << "，║余5天║";
        QTest::newRow("beyond them") << 20 << "，┋余20天┋";
        QTest::newRow("no expiry date") << 9999 << "";
    }
    void batchLines() {
        QFETCH(int, offset);
        QFETCH(QString, note);
        const QDate today(2026, 3, 16);
        // For the 9999 row the date stays an empty string, and the label is then expected with
        // neither date nor note.
        const QString exp = offset == 9999 ? QString() : today.addDays(offset).toString(Qt::ISODate);
        // One row of 6 is split into batches of 4 and 2. The second has no dates, which checks in
        // every case that its labels remain and that it gets no note from the first.
        const StockInfoData info = record(QString(R"({"goods_id": 1, "batch_state": true, "exp_state": true, "warn_days": 10,
            "whse_list": [{"whse_id": 1, "detail": [{"goods_id": 1, "id": 1, "whse_id": 1, "spec_id": 3, "spec_name": "袋",
            "color_id": 0, "size_id": 0, "qty": 6, "total": 60, "unit_rate": 1, "batch_list": [
                {"code": "B2401", "qty": 4, "prod_date": "2026-01-02", "exp_date": "%1"},
                {"code": "B2402", "qty": 2, "prod_date": "", "exp_date": ""}]}]}]})").arg(exp));
        const auto groups = StockQueryInfoPage::groupSkus(info, info.whseList[0].detail, today);
        QVERIFY(groups && groups->size() == 1);
        // For offset -3 the last part reads "到期日：2026-03-13，▓过期3天▓，": the note brings its own
        // leading comma, and the closing comma comes from joining the parts.
        const QString first = QStringLiteral("┋批号：B2401  x  4┋\n生产日：2026-01-02\n到期日：") + exp + note + "，";
        QCOMPARE(groups->begin()->second.detail, first + QStringLiteral("\n┋批号：B2402  x  2┋\n生产日：\n到期日：，"));
    }

    void warnLines_data() {
        QTest::addColumn<QString>("limits");
        QTest::addColumn<int>("whseId");
        QTest::addColumn<QStringList>("lines");
        // Warehouse 0 compares the record's sum: 105 held against an upper limit of 100 is 5 too
        // many, and the lower limit of 5 is met.
        QTest::newRow("overstock") << R"("upper_limit": 100, "lower_limit": 5)" << 0
                                   << QStringList{"库存上限：100　┋积压：5.0个┋", "库存下限：5"};
        // Only the named warehouse counts here: it holds 3 against a lower limit of 5, so 2 are
        // short.
        QTest::newRow("shortage in a warehouse") << R"("upper_limit": 100, "lower_limit": 5)" << 2
                                                 << QStringList{"库存上限：100", "库存下限：5　┋缺货：2.0个┋"};
        QTest::newRow("upper 0 is no limit") << R"("upper_limit": 0, "lower_limit": 5)" << 0
                                             << QStringList{"库存下限：5"};
        // 200 wanted less 105 held leaves 95 short; without an upper limit its line is left out.
        QTest::newRow("only the lower") << R"("lower_limit": 200)" << 0 << QStringList{"库存下限：200　┋缺货：95.0个┋"};
        // Warehouse 9 is not in the record, so there is no quantity to compare. Both limits are
        // listed without a note, though the sum of 105 would break each of them.
        QTest::newRow("a warehouse not held") << R"("upper_limit": 1, "lower_limit": 500)" << 9
                                              << QStringList{"库存上限：1", "库存下限：500"};
        QTest::newRow("none") << R"("stock_warn": false)" << 0 << QStringList{};
    }
    void warnLines() {
        QFETCH(QString, limits);
        QFETCH(int, whseId);
        QFETCH(QStringList, lines);
        const StockInfoData info = record(QString(R"({"goods_id": 1, "unit_name": "个", "sum_qty": 105, %1,
            "whse_list": [{"whse_id": 1, "qty": 102}, {"whse_id": 2, "qty": 3}]})").arg(limits));
        QCOMPARE(StockQueryInfoPage::warnLines(info, whseId), lines);
    }

    void joinChildStr() {
        // Each part gets a closing "，", except that a line break is passed on bare and an empty
        // part adds nothing.
        QCOMPARE(StockQueryInfoPage::joinChildStr({"S x 1", "\n", "M x 2", ""}), QStringLiteral("S x 1，\nM x 2，"));
    }
};

// The stock page in the phone run over the garment shop's world.
class TestPhoneStockInfo : public QObject, phonetest::SignedInPhone {
    Q_OBJECT

    SandboxWorld &world() const { return SandboxWorld::of(sb->server()); }
    QList<SandboxRequest> histories() const { return requestsTo(*sb, QStringLiteral("report/stock/history")); }
    // Waits for both the request count and an idle page. Idle alone could already be true right
    // after a press, before the new request goes out. The parameter hides the method of the same
    // name, hence the this->.
    bool settled(StockQueryInfoPage *p, qsizetype histories) {
        return QTest::qWaitFor([&] { return this->histories().size() >= histories && !p->isLoading; }, kelvo::test::kPatienceMs);
    }
    // Adds the rows loaded so far, with a missing quantity as 0. It is the whole ledger only once
    // noMore is set.
    double ledgerTotal(const StockQueryInfoPage *p) const {
        double sum = 0;
        for (const StockHistoryData &r : p->dataList)
            sum += r.qty.value_or(0);
        return sum;
    }

private Q_SLOTS:
    void init() { QVERIFY(start()); }
    void cleanup() { stop(); }

    // From a shortage row: the record and ledger page 1 of its warehouse; the total is the tiles' sum and
    // the store's stock; a tile narrows the ledger, a second tap widens it again.
    void opensOnTheWarehouseAndNarrows() {
        const int goodsId = multiWarehouseGoods(world());
        // The search gives 0 when no goods fits; stopping here keeps that from showing up later as
        // a confusing page failure.
        QVERIFY(goodsId);
        const int whseId = world().stock().skus(0, goodsId).first().key.whseId;
        StockQueryInfoPage *page = openStock(*app, goodsId, whseId);
        QVERIFY(page);
        // The record is asked for by goods alone, since the tiles need all its warehouses. Only
        // the ledger request carries the warehouse.
        QCOMPARE(queryOf(requestsTo(*sb, "report/stock/info").first()), QStringLiteral("goods_id=%1").arg(goodsId));
        QCOMPARE(queryOf(histories().first()),
                 QStringLiteral("page=1&page_size=20&goods_id=%1&whse_id=%2").arg(goodsId).arg(whseId));
        double tiles = 0;
        for (const auto &w : page->record().whseList)
            tiles += w.qty.value_or(0);
        // Two independent checks of the same figure: against the tiles inside the record, and
        // against the sandbox's stock store, which the page never reads.
        QCOMPARE(page->record().sumQty, tiles);
        QCOMPARE(page->record().sumQty, stockOf(world(), goodsId, 0));
        QVERIFY(drive::shows(page->findChild<QWidget *>("sumQty"), roundToQty(page->record().sumQty)));
        // The highlight is an optional index into the tiles and must be present before it is
        // dereferenced.
        QVERIFY(page->highlight());
        QCOMPARE(page->tiles()[*page->highlight()]->property("chosen").toBool(), true);
        QCOMPARE(shownOf(page->summaryBlock(), "summaryTitle"), page->whseName());

        // Another tile: its warehouse; the same again: every warehouse.
        const int other = *page->highlight() == 0 ? 1 : 0;
        // Tiles and whseList share their order, so one index serves for both.
        const int otherId = page->record().whseList[other].whseId.value_or(0);
        // Counted before the press, so that before + 1 can only be reached by a request made after
        // it.
        qsizetype before = histories().size();
        drive::press(page->tiles()[other]);
        QVERIFY(settled(page, before + 1));
        QCOMPARE(page->whseId(), otherId);
        QCOMPARE(histories().last().queryValue("whse_id"), QString::number(otherId));
        QCOMPARE(histories().last().queryValue("page"), QStringLiteral("1"));
        // the ledger of that warehouse alone (its lines may add up to nothing on a day)
        for (const StockHistoryData &r : page->dataList)
            QCOMPARE(r.whseId.value_or(0), otherId);
        before = histories().size();
        drive::press(page->tiles()[other]);
        QVERIFY(settled(page, before + 1));
        QCOMPARE(page->whseId(), 0);
        QCOMPARE(page->whseName(), QStringLiteral("全部仓库"));
        // For every warehouse the key is left out of the request altogether, not sent as 0.
        QVERIFY(!histories().last().hasQuery("whse_id"));
        QVERIFY(!page->highlight());
        // The summary is polled because it may be rebuilt a little after the ledger has settled.
        QTRY_COMPARE(shownOf(page->summaryBlock(), "summaryTitle"), QStringLiteral("全部仓库"));
    }

    // A warehouse's ledger over all its pages adds up to what its stock moved since the opening.
    void ledgerAddsUpToTheStock() {
        const int goodsId = multiWarehouseGoods(world());
        const int whseId = world().stock().skus(0, goodsId).first().key.whseId;
        StockQueryInfoPage *page = openStock(*app, goodsId, whseId);
        QVERIFY(page);
        // The pages have to pile up in dataList for the total to be right. The load has been
        // waited for when settled() is called, so it gets the old count and only makes sure the
        // page is idle.
        while (!page->noMore) {
            const qsizetype before = histories().size();
            QCoro::waitFor(page->loadListData(false));
            QVERIFY(settled(page, before));
        }
        // The ledger holds movements, not the stock they started from. With an opening of 10 and
        // rows of +6 and -2 the stock must be 14. The sum is tidied like the store's own figures
        // before the exact comparison.
        const double opening = openingOf(world(), goodsId, whseId);
        QCOMPARE(sandboxStockTidy(ledgerTotal(page) + opening), stockOf(world(), goodsId, whseId));
    }

    // A goods in one warehouse opened on every warehouse: that warehouse, no highlight, the ledger asked again
    // for it; a warehouse it is not in closes the page.
    void oneWarehouseAndAWarehouseNotHeld() {
        const int goodsId = singleWarehouseGoods(world());
        QVERIFY(goodsId);
        const int whseId = world().stock().skus(0, goodsId).first().key.whseId;
        StockQueryInfoPage *page = openStock(*app, goodsId, 0);
        QVERIFY(page);
        // The first ledger request goes out for every warehouse; once the record shows a single
        // one, a second request follows for that one. Checking after the first would be too early.
        QTRY_VERIFY(histories().size() >= 2 && !page->isLoading);
        QCOMPARE(page->whseId(), whseId);
        QVERIFY(!page->highlight());
        QCOMPARE(histories().last().queryValue("whse_id"), QString::number(whseId));
        for (const StockHistoryData &r : page->dataList)
            QCOMPARE(r.whseId.value_or(0), whseId);
        QCOMPARE(shownOf(page->summaryBlock(), "summaryTitle"), page->record().whseList.first().whseName.value_or(""));
        QCOMPARE(page->tiles().first()->property("chosen").toBool(), false);
        // The first page has to be gone before the next part, which ends by checking that no stock
        // page is left.
        ModalRoute::closeOwn(page);
        QTest::qWait(100);

        ToastRecorder toasts;
        int elsewhere = 0;
        // Ends with the last warehouse other than the goods' own. Any of them would do, as the
        // goods has stock in one only.
        for (const Json &w : world().warehouses)
            if (w.value("id", 0) != whseId)
                elsewhere = w.value("id", 0);
        // Opened directly, because openStock() waits for a loaded ledger and this page is expected
        // to close itself.
        auto opening = Routes::inst().to(new StockQueryInfoPage(goodsId, elsewhere));
        QTRY_VERIFY(toasts.texts().contains(QStringLiteral("未找到此货品的库存")));
        QTRY_VERIFY(!app->page<StockQueryInfoPage>());
    }

    // 总仓: the title names it and offers the rounded cost; confirmed as offered nothing is posted; 12.5 is
    // posted, toasted and reloaded on 总仓. On every warehouse the tips ask for one.
    void adjustCostOnTheMainWarehouse() {
        const int goodsId = multiWarehouseGoods(world());
        const int mainWhse = warehouseNamed(world(), "总仓");
        QVERIFY(stockOf(world(), goodsId, mainWhse) > 0);
        // This call posts a cost change of its own, so the count of posted bodies is taken after
        // it.
        QCoro::waitFor(StockModel::adjustCostPrice(goodsId, mainWhse, 12.345)); // more decimals than shown
        const qsizetype posted = bodiesTo(*sb, "bill/adjust_cost").size();
        StockQueryInfoPage *page = openStock(*app, goodsId, 0);
        QVERIFY(page);
        drive::press(page->costButton());
        QTRY_VERIFY(drive::dialogShows(
            QStringLiteral("存在多个仓库数据，请在库存分布区点选一个仓库后，再进行成本调整！")));
        Routes::inst().back();
        QTest::qWait(100);

        // Closing the page may destroy it, so the old pointer is cleared first and set again from
        // the newly opened page.
        page = nullptr;
        ModalRoute::closeOwn(app->page<StockQueryInfoPage>());
        QTest::qWait(100);
        page = openStock(*app, goodsId, mainWhse);
        QVERIFY(page);
        QCOMPARE(page->whseName(), QStringLiteral("总仓"));
        ToastRecorder toasts;
        const QString offered = roundToPrice(page->averageCost());
        // A precondition of the next step: the offered text must differ from the exact cost.
        // Otherwise confirming it could not show that an unchanged text is left alone even when
        // rounding has altered the number.
        QVERIFY2(strToDouble(offered) != page->averageCost(), "a cost with more decimals than shown");
        drive::press(page->costButton());
        QVERIFY(dialogTitleShows(QStringLiteral("请输入总仓的成本单价")));
        QCOMPARE(dialogText(), offered);
        QVERIFY(enterInDialog(offered));
        // There is no event to wait for when nothing should be sent, so a short pause gives an
        // unwanted request time to arrive.
        QTest::qWait(200);
        QCOMPARE(bodiesTo(*sb, "bill/adjust_cost").size(), posted);

        // Noted before the change, so that a later, higher count proves the record was loaded
        // again.
        const int loads = page->infoLoads();
        drive::press(page->costButton());
        QVERIFY(enterInDialog(QStringLiteral("12.5")));
        QTRY_VERIFY(toasts.texts().contains(QStringLiteral("货品成本调整成功！")));
        QTRY_VERIFY(page->infoLoads() > loads);
        const QList<Json> bodies = bodiesTo(*sb, "bill/adjust_cost");
        QCOMPARE(bodies.size(), posted + 1);
        QCOMPARE(bodies.last().value("cost_price", 0.0), 12.5);
        QCOMPARE(bodies.last().value("whse_id", 0), mainWhse);
        QCOMPARE(page->whseId(), mainWhse);
        QCOMPARE(page->averageCost(), 12.5);
        QTRY_VERIFY(drive::shows(page->costButton(), roundToPrice(12.5)));
    }

    // A refused first record closes the page; refused after a cost change, the page and its record stay.
    void refusedRecords() {
        const int goodsId = multiWarehouseGoods(world());
        const int mainWhse = warehouseNamed(world(), "总仓");
        {
            // Scoped to this block, so the toast of the refused first load is not in the recorder
            // that is later checked for its absence.
            ToastRecorder toasts;
            sb->server().answerNext("GET", "report/stock/info", SandboxReply::refusal(QStringLiteral("服务繁忙")));
            auto opening = Routes::inst().to(new StockQueryInfoPage(goodsId, 0));
            QTRY_VERIFY(toasts.texts().contains(QStringLiteral("没有库存详情")));
            QTRY_VERIFY(!app->page<StockQueryInfoPage>());
        }
        StockQueryInfoPage *page = openStock(*app, goodsId, mainWhse);
        QVERIFY(page);
        const double before = page->record().sumQty;
        ToastRecorder toasts;
        // Queued only after the page has its record, so the refusal meets the reload that follows
        // the cost change. The change itself goes to another path and is not refused.
        sb->server().answerNext("GET", "report/stock/info", SandboxReply::refusal(QStringLiteral("服务繁忙")));
        drive::press(page->costButton());
        QVERIFY(enterInDialog(QStringLiteral("9.9")));
        QTRY_VERIFY(toasts.texts().contains(QStringLiteral("服务繁忙")));
        // Leaves time in which a wrongly closing page would disappear; the same pointer must still
        // be found afterwards.
        QTest::qWait(200);
        QTRY_COMPARE(app->page<StockQueryInfoPage>(), page);
        QCOMPARE(page->record().sumQty, before);
        QVERIFY(!toasts.texts().contains(QStringLiteral("没有库存详情")));
    }

    // The search is sent as "q" and narrows the ledger to the bills that match; cancelling clears it.
    void ledgerSearch() {
        const int goodsId = multiWarehouseGoods(world());
        StockQueryInfoPage *page = openStock(*app, goodsId, 0);
        QVERIFY(page && page->dataList.size() >= 2);
        const QString code = page->dataList.first().billCode.value_or(QString());
        // The start of a code really in the ledger guarantees at least one match.
        const QString q = code.left(6);
        QVERIFY(!q.isEmpty());
        qsizetype before = histories().size();
        drive::press(page->searchButton());
        QVERIFY(dialogTitleShows(QStringLiteral("请输入单据编号，备注，往来单位名称等查找")));
        QVERIFY(enterInDialog(q));
        QVERIFY(settled(page, before + 1));
        QCOMPARE(histories().last().queryValue("q"), q);
        QCOMPARE(queryOf(histories().last()), QStringLiteral("page=1&page_size=20&goods_id=%1&q=%2").arg(goodsId).arg(q));
        QVERIFY(!page->dataList.isEmpty());
        // The expected number comes from the sandbox's own ledger, matched on code, comment or
        // summary. The page has loaded only its first page of 20, so 27 matches would show 20 rows
        // and 8 would show 8.
        const QList<SandboxLedgerLine> all = sandboxStockLedger(world(), goodsId, 0);
        qsizetype matching = 0;
        for (const SandboxLedgerLine &l : all)
            if (l.code.contains(q) || l.comment.contains(q) || l.summary.contains(q))
                ++matching;
        QCOMPARE(qsizetype(page->dataList.size()), std::min<qsizetype>(matching, 20));
        for (const StockHistoryData &r : page->dataList)
            QVERIFY(r.billCode.value_or("").contains(q) || r.comment.value_or("").contains(q) ||
                    r.summary.value_or("").contains(q));
        QTRY_VERIFY(drive::shows(page->searchButton(), q));

        before = histories().size();
        // The dialog opens again with the current search text. Cancelling removes that search and
        // reloads the ledger instead of keeping the old result.
        drive::press(page->searchButton());
        QCOMPARE(dialogText(), q);
        QVERIFY(enterInDialog(QString(), false));
        QVERIFY(settled(page, before + 1));
        QVERIFY(!histories().last().hasQuery("q"));
        QCOMPARE(page->searchText(), QString());
    }

    // Seven warehouses: two rows of tiles in an area 200 high; a spec of rate 12 holding 36 reads
    // "1箱=12件" and "12 x ┋3┋ ". Six: one row, 100 high.
    void tilesAndSpecGroups() {
        const int goodsId = multiWarehouseGoods(world());
        // The two counts lie on either side of the change from one row of tiles to two.
        for (int count : {7, 6}) {
            // Only the record is replaced. The ledger still comes from the sandbox, so the goods
            // must be a real one with bills, or openStock() would wait in vain for rows.
            sb->server().answerNext("GET", "report/stock/info", SandboxReply::ok(tilesRecord(goodsId, count)));
            StockQueryInfoPage *page = openStock(*app, goodsId, 0);
            QVERIFY(page);
            QCOMPARE(page->tiles().size(), count);
            QCOMPARE(page->tileArea()->height(), count > 6 ? 200 : 100);
            // Tiles in a row share their y, so the number of distinct values is the number of
            // rows.
            QSet<int> tops;
            for (QWidget *t : page->tiles())
                tops.insert(t->y());
            QCOMPARE(tops.size(), count > 6 ? 2 : 1);
            QCOMPARE(page->tiles()[1]->y() > page->tiles()[0]->y(), count > 6); // down the rows first
            // All warehouses hold the same spec without colour or size, so they merge into one
            // group: 7 × 36 = 252 pieces are 21 boxes, and 6 give 18.
            QCOMPARE(page->skuSummary().size(), 1);
            QTRY_VERIFY(page->summaryBlock());
            QCOMPARE(shownOf(page->summaryBlock(), "groupName"), QStringLiteral("┋箱┋\n1箱=12件"));
            QCOMPARE(shownOf(page->summaryBlock(), "groupQty"), QStringLiteral("12 x ┋%1┋ ").arg(3 * count));
            ModalRoute::closeOwn(page);
            QTest::qWait(100);
        }
    }

    // A ledger bill opens the bill page by its type and id; the loading notice ends there.
    void ledgerRowOpensItsBill() {
        const int goodsId = multiWarehouseGoods(world());
        StockQueryInfoPage *page = openStock(*app, goodsId, 0);
        QVERIFY(page && !page->dataList.isEmpty());
        const StockHistoryData first = page->dataList.first();
        BillBar *bar = nullptr;
        // The list may build its rows after the data is in, so the lookup is repeated until a row
        // exists and is visible.
        QTRY_VERIFY((bar = page->listView()->findChild<BillBar *>("ledgerRow")) && bar->isVisible());
        drive::press(bar);
        BillInfoPage *bill = waitForPage<BillInfoPage>(*app);
        QVERIFY(bill);
        // The fallbacks differ on purpose of the comparison: 0 for a missing argument and -1 for a
        // missing field, so two absent values cannot pass as equal.
        QCOMPARE(bill->arguments().value("typeId", 0), first.billTypeId.value_or(-1));
        QCOMPARE(bill->arguments().value("billId", 0), first.billId.value_or(-1));
        // The bill's own requests are answered before the sandbox goes.
        QTRY_VERIFY(bill->loadCount() >= 1);
    }
};

// The staff account without the cost right, and the sister firms' batches and serial numbers.
class TestPhoneStockInfoFirms : public QObject, phonetest::SignedInPhone {
    Q_OBJECT

private Q_SLOTS:
    // Starts at the login page, as each test here signs in with an account of its own.
    void init() { QVERIFY(start({.signIn = false})); }
    void cleanup() { stop(); }

    // No cost right: the cost button only says so, cost figures read "***", and of the ledger's amounts
    // only those of purchase and stock bills.
    void withoutTheCostRight() {
        QVERIFY(signInStaff(*app));
        const SandboxWorld &w = SandboxWorld::of(sb->server());
        const int goodsId = multiWarehouseGoods(w);
        // Posted through the signed-in client, so it has to come after the sign-in, and before the
        // page opens so that its ledger includes both bills.
        QVERIFY(tradeToday(w, goodsId));
        StockQueryInfoPage *page = openStock(*app, goodsId, 0);
        QVERIFY(page);
        ToastRecorder toasts;
        drive::press(page->costButton());
        QTRY_VERIFY(toasts.texts().contains(QStringLiteral("没有成本查看权限")));
        QVERIFY(drive::shows(page->costButton(), QStringLiteral("***")));
        QVERIFY(drive::shows(page->findChild<QWidget *>("sumTotal"), QStringLiteral("***")));
        QVERIFY(drive::shows(page->tiles().first(), QStringLiteral("***")));
        // The rows as built: a sale's amount shows, a purchase's or stock bill's is masked.
        bool sale = false, cost = false;
        // Rows are looked at as the list builds them, scrolling down until both a masked and an
        // open amount have been seen. The limit of 20 rounds ends the loop if one kind never turns
        // up.
        for (int round = 0; round < 20 && !(sale && cost); ++round) {
            for (BillBar *bar : page->listView()->findChildren<BillBar *>("ledgerRow")) {
                const int type = bar->property("billTypeId").toInt();
                const bool masked = bar->findChild<TotalText *>("total")->text()->shownText().contains("***");
                // Each row is checked against the type rule, so a wrongly masked sale fails just
                // as an open purchase amount does.
                QCOMPARE(masked, isCostBillType(type));
                (masked ? cost : sale) = true;
            }
            if (page->noMore)
                break;
            page->listView()->verticalScrollBar()->setValue(page->listView()->verticalScrollBar()->maximum());
            QTest::qWait(200);
        }
        // Without this a ledger showing only one kind of bill would pass with half of the rule
        // untested.
        QVERIFY(sale && cost);
    }

    // The food shop: a batch goods groups by spec with its batches, dates and notes.
    void foodBatches() {
        QVERIFY(app->signIn(QStringLiteral("13800138100"), demo::adminPassword));
        // The world must be that of the firm just signed in to; a goods id taken from another
        // firm's world would not fit this account.
        const SandboxWorld &food = SandboxWorld::of(sb->server(), SandboxWorld::Firm::food);
        const int goodsId = trackedGoods(food, "batch_state");
        QVERIFY(goodsId);
        StockQueryInfoPage *page = openStock(*app, goodsId, 0);
        QVERIFY(page);
        // Checked first because the next line dereferences the first group.
        QVERIFY(!page->skuSummary().isEmpty());
        const QString detail = page->skuSummary().begin()->second.detail;
        QVERIFY2(detail.startsWith(QStringLiteral("┋批号：")), qPrintable(detail));
        QVERIFY(detail.contains(QStringLiteral("\n生产日：")) && detail.contains(QStringLiteral("\n到期日：")));
        QVERIFY(drive::shows(page->summaryBlock(), QStringLiteral("┋批号：")));
        QVERIFY(drive::shows(page->goodsRow(), QStringLiteral("保质期：┋")));
    }

    // The electronics shop: serial goods list their numbers.
    void serialGoods() {
        QVERIFY(app->signIn(QStringLiteral("13800138200"), demo::adminPassword));
        const SandboxWorld &shop = SandboxWorld::of(sb->server(), SandboxWorld::Firm::electronics);
        const int goodsId = trackedGoods(shop, "sn_state");
        QVERIFY(goodsId);
        StockQueryInfoPage *page = openStock(*app, goodsId, 0);
        QVERIFY(page);
        QVERIFY(!page->skuSummary().isEmpty());
        // Checked in the calculated summary first and then in the drawn block, which tells a
        // grouping error from a display error.
        QVERIFY(page->skuSummary().begin()->second.detail.contains(QStringLiteral("序列号：")));
        QVERIFY(drive::shows(page->summaryBlock(), QStringLiteral("序列号：")));
    }
};

// Each class is registered separately. The moc include after these lines is needed because the
// Q_OBJECT classes are defined in this source file and not in a header.
KELVO_TEST_CLASS(TestStockInfoSummary);
KELVO_TEST_CLASS(TestPhoneStockInfo);
KELVO_TEST_CLASS(TestPhoneStockInfoFirms);
#include "tst_phone_stock_info.moc"
