/*
 * Signs in to a phone app running on its own sandbox, brings up stock pages one after another and
 * writes a PNG of each. A test takes its look from a data row, sets the theme, builds the sandbox
 * and then the app, and signs in before it opens a page. The picture is a grab of the whole app
 * widget, so it holds whatever page is showing at that moment. The pictures are checked only for
 * not being blank and for being written; they are not compared with earlier ones.
 */
#include "phone_stock/phone_stock_fixture.h"
#include "clock/clock.h"

#include "entity/report/goods_jxc_list_entity.h"
#include "pages/report/goods/goods_jxc_info_page.h"
#include "pages/report/stock/batch_exp_query_page.h"
#include "pages/report/stock/stock_warn_list_page.h"
#include "widgets/shell/theme_provider.h"

using namespace phonestock;

// The phone stock pages at 390 × 844 in both looks, for people to look at.
class TestPhoneStockShots : public QObject {
    Q_OBJECT

    void save(PhoneApp &app, const QString &name, bool dark) {
        // A fixed wait, since there is no single condition to poll for: drawing still under way
        // gets time to finish before the grab.
        QTest::qWait(300);
        const QImage img = app.app->grab().toImage();
        QVERIFY(gallery::notBlank(img));
        // The look goes into the file name, so the two runs of a test do not overwrite each other:
        // "warnings" gives warnings-light.png and warnings-dark.png.
        QVERIFY(img.save(gallery::dir("phone_stock") + "/" + name + (dark ? "-dark" : "-light") + ".png"));
    }
    template <class Page>
    void close(PhoneApp &app) {
        // With no such page open nothing is closed, but the wait still runs.
        if (auto *p = app.page<Page>())
            ModalRoute::closeOwn(p);
        QTest::qWait(100);
    }

private Q_SLOTS:
    // The theme sits in a singleton that outlives the test, so a dark run would otherwise colour
    // whatever runs next.
    void cleanup() { ThemeProvider::inst().setTheme(ThemeMode::light); }

    void garment_data() { gallery::addLooks(); }
    void garment() {
        QFETCH(bool, dark);
        ThemeProvider::inst().setTheme(dark ? ThemeMode::dark : ThemeMode::light);
        // Declared before the app, so it is destroyed after it and the server outlasts its client.
        TestSandbox sb;
        forgetDevice();
        PhoneApp app;
        QVERIFY(app.signIn());
        const SandboxWorld &w = SandboxWorld::of(sb.server());
        const int goodsId = multiWarehouseGoods(w);
        QVERIFY(tradeToday(w, goodsId));
        QVERIFY(openStock(app, goodsId, 0));
        save(app, "stock-colour-size", dark);
        close<StockQueryInfoPage>(app);

        // Seven warehouses, from a record made for it.
        Json list = Json::array();
        // The rows add up to the sums in the reply below: quantities 36 to 42 make 273, totals 360
        // to 420 make 2730.
        for (int i = 0; i < 7; ++i)
            list.push_back({{"whse_id", i + 1}, {"whse_name", "门店仓" + std::to_string(i + 1)}, {"qty", 36 + i},
                            {"total", 360 + 10 * i}, {"price", 10},
                            {"detail", Json::array({{{"goods_id", goodsId}, {"id", i + 1}, {"whse_id", i + 1},
                                                     {"spec_id", 9}, {"spec_name", "箱"}, {"color_id", 0}, {"size_id", 0},
                                                     {"qty", 36}, {"total", 360}, {"unit_rate", 12}}})}});
        // Queued before the page is opened, because it answers the next GET to this path.
        sb.server().answerNext("GET", "report/stock/info",
                               SandboxReply::ok(Json{{"goods_id", goodsId}, {"goods_code", "G100"},
                                                     {"goods_name", "整箱装纯棉T恤"}, {"unit_name", "件"},
                                                     {"unit_type", 1}, {"sum_qty", 273}, {"sum_total", 2730},
                                                     {"upper_limit", 200}, {"lower_limit", 5}, {"whse_list", list}}));
        QVERIFY(openStock(app, goodsId, 0));
        save(app, "stock-seven-tiles", dark);
        close<StockQueryInfoPage>(app);

        auto warn = Routes::inst().to(new StockWarnListPage(QStringLiteral("lower")));
        auto *warnings = waitForPage<StockWarnListPage>(app);
        QVERIFY(warnings);
        // Not loading is not enough by itself; a row must be there too, or the picture could show
        // an empty list.
        QTRY_VERIFY(!warnings->isLoading && warnings->rowCount() > 0);
        save(app, "warnings", dark);
        close<StockWarnListPage>(app);

        // Whole days at both ends: on 31 March the range runs from 1 March 00:00 to 31 March
        // 23:59:59.
        const QDateTime end(Clock::today(), QTime(23, 59, 59));
        const QDateTime start(Clock::today().addDays(-30), QTime(0, 0));
        // The history page is built from a list row, so one is fetched straight from the model,
        // over the same range the page then gets.
        const QList<GoodsJxcListData> rows = QCoro::waitFor(StockModel::getGoodsJxcList(start, end, goodsId, 1, 1));
        QVERIFY(!rows.isEmpty());
        auto history = Routes::inst().to(new GoodsJxcInfoPage(rows.first(), start, end));
        auto *jxc = waitForPage<GoodsJxcInfoPage>(app);
        QVERIFY(jxc);
        QTRY_VERIFY(!jxc->isLoading() && !jxc->history().isEmpty());
        save(app, "history", dark);
    }

    void food_data() { gallery::addLooks(); }
    void food() {
        QFETCH(bool, dark);
        ThemeProvider::inst().setTheme(dark ? ThemeMode::dark : ThemeMode::light);
        TestSandbox sb;
        forgetDevice();
        PhoneApp app;
        QVERIFY(app.signIn(QStringLiteral("13800138100"), demo::adminPassword));
        // The goods id must come from the world of the firm this account signs in to.
        const SandboxWorld &food = SandboxWorld::of(sb.server(), SandboxWorld::Firm::food);
        QVERIFY(openStock(app, trackedGoods(food, "batch_state"), 0));
        save(app, "stock-batches", dark);
        close<StockQueryInfoPage>(app);
        auto opening = Routes::inst().to(new BatchExpQueryPage(1));
        auto *page = waitForPage<BatchExpQueryPage>(app);
        QVERIFY(page);
        QTRY_VERIFY(!page->isLoading && page->rowCount() > 0);
        save(app, "expiry", dark);
    }

    void serials_data() { gallery::addLooks(); }
    void serials() {
        QFETCH(bool, dark);
        ThemeProvider::inst().setTheme(dark ? ThemeMode::dark : ThemeMode::light);
        TestSandbox sb;
        forgetDevice();
        PhoneApp app;
        QVERIFY(app.signIn(QStringLiteral("13800138200"), demo::adminPassword));
        const SandboxWorld &shop = SandboxWorld::of(sb.server(), SandboxWorld::Firm::electronics);
        QVERIFY(openStock(app, trackedGoods(shop, "sn_state"), 0));
        save(app, "stock-serials", dark);
    }
};

KELVO_TEST_CLASS(TestPhoneStockShots);
#include "tst_phone_stock_shots.moc"
