/*
 * Signs in to a sandboxed phone client, walks it through the sales list, the sales detail and the
 * price tracking page, and saves a PNG of each state. One data row runs the whole walk in one
 * look, and the file name's suffix keeps the two sets apart. Each step opens a route, waits for
 * its data, grabs the window and closes the route again, so the next step starts from a clear
 * screen.
 */
#include "phone/phone_fixture.h"

#include "model/price_track_model.h"
#include "pages/report/goods/goods_sale_info_page.h"
#include "pages/report/goods/goods_sale_list_page.h"
#include "pages/report/price/price_track_page.h"
#include "support/gallery.h"
#include "support/test_registry.h"
#include "widgets/button/ex_icon_button.h"
#include "widgets/shell/theme_provider.h"

using namespace phonetest;

// The phone sales and price pages at 390 × 844 in both looks, for people to look at.
class TestPhoneSalesShots : public QObject {
    Q_OBJECT

    void save(PhoneApp &app, const QString &name, bool dark) {
        QTest::qWait(300);
        const QImage img = app.app->grab().toImage();
        // A failed check returns from this helper only; the walk goes on to its next picture, with
        // the test already marked as failed.
        QVERIFY(gallery::notBlank(img));
        QVERIFY(img.save(gallery::dir("phone_sales") + "/" + name + (dark ? "-dark" : "-light") + ".png"));
    }
    // The back key closes a page; a sheet or drawer closes by a tap beside it.
    static void closeTop(PhoneApp &app) {
        // The route may be deleted while it closes, so the guarded pointer turning null counts as
        // closed too.
        QPointer<ModalRoute> top = ModalRoute::top();
        if (!top)
            return;
        const auto closed = [&top] { return !top || top->isClosed(); };
        if (top->args().popsOnBack)
            QTest::keyClick(top, Qt::Key_Back);
        else
            drive::click(app.app->windowHandle(), Qt::LeftButton, {}, QPoint(3, 3));
        QVERIFY(QTest::qWaitFor(closed, kelvo::test::kPatienceMs));
        QTest::qWait(200);
    }

private Q_SLOTS:
    // The theme is held by a shared instance and would outlive a dark row, also one that stopped
    // early at a failed check.
    void cleanup() { ThemeProvider::inst().setTheme(ThemeMode::light); }

    void pages_data() { gallery::addLooks(); }
    void pages() {
        QFETCH(bool, dark);
        ThemeProvider::inst().setTheme(dark ? ThemeMode::dark : ThemeMode::light);
        TestSandbox sb;
        forgetDevice();
        PhoneApp app;
        QVERIFY(app.signIn());

        for (bool today : {false, true}) {
            (void)Routes::inst().to(new GoodsSaleListPage(today));
            auto *list = waitForPage<GoodsSaleListPage>(app);
            QVERIFY(list);
            QTRY_VERIFY(!list->isLoading && list->summary());
            save(app, today ? "sales-today" : "sales-all", dark);
            // The sort sheet, filter drawer and detail page are taken once, from the list opened
            // with today = false.
            if (!today) {
                drive::press(list->sortButton());
                QTest::qWait(300);
                save(app, "sales-sort", dark);
                closeTop(app);
                drive::press(list->filterButton());
                QTest::qWait(500);
                save(app, "sales-drawer", dark);
                closeTop(app);
                const GoodsSaleListDataL row = list->dataList.first();
                (void)Routes::inst().to(new GoodsSaleInfoPage({.goodsId = row.id.value_or(0), .code = row.code,
                                                               .name = row.name, .photo = row.photo}));
                auto *info = waitForPage<GoodsSaleInfoPage>(app);
                QVERIFY(info);
                QTRY_VERIFY(info->summary() && !info->isLoading());
                save(app, "sales-detail", dark);
                closeTop(app);
            }
            closeTop(app);
        }

        const QList<PriceTrackDetailData> records =
            QCoro::waitFor(PriceTrackModel::loadDetailData(std::nullopt, 1, 20, std::nullopt));
        QVERIFY(!records.isEmpty());
        const PriceTrackDetailData r = records.first();
        // Each pair matches the name at the same index: i = 1 passes the goods id alone and saves
        // "price-records", i = 2 adds tpId and saves "price-editor".
        const std::pair<std::optional<int>, std::optional<int>> modes[] = {
            {999999, std::nullopt}, {r.goodsId, std::nullopt}, {r.goodsId, r.tpId}};
        const char *names[] = {"price-goods", "price-records", "price-editor"};
        for (int i = 0; i < 3; ++i) {
            (void)Routes::inst().to(new PriceTrackPage(modes[i].first, modes[i].second));
            auto *page = waitForPage<PriceTrackPage>(app);
            QVERIFY(page);
            QTRY_VERIFY(!page->isLoading());
            QTest::qWait(500);
            save(app, names[i], dark);
            closeTop(app);
        }
    }
};

KELVO_TEST_CLASS(TestPhoneSalesShots);
#include "tst_phone_sales_shots.moc"
