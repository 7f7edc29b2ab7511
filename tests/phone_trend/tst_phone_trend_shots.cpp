/*
 * Saves pictures of the trend pages as PNG files, once per look that gallery::addLooks() supplies.
 * For each look the theme is set before the app is built, then the customer, sales and performance
 * pages are opened one after another, each given time to load and finish its animation, grabbed
 * and closed. The files are named after the page and the look, such as "sale-trend-dark.png".
 * Beyond a check that no picture is blank, the one thing compared is the text of the bar's
 * tooltip.
 */
#include "pages/report/customer/customer_trend_page.h"
#include "pages/report/owner/performance_page.h"
#include "pages/report/sale_trend/sale_trend_page.h"
#include "phone_trend_fixture.h"
#include "support/gallery.h"
#include "support/test_registry.h"
#include "widgets/button/ex_icon_button.h"
#include "widgets/list/list_sheet.h"
#include "widgets/paint/decorated_box.h"
#include "widgets/shell/theme_provider.h"

#include <QChart>
#include <QChartView>

using namespace phonetrendtest;

// The three pages, the measure sheet and a bar's tooltip at 390 × 844, light and dark, for people to look at.
class TestPhoneTrendShots : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // The theme belongs to a singleton that outlives the test, so a dark run would otherwise
    // colour whatever runs next.
    void cleanup() { ThemeProvider::inst().setTheme(ThemeMode::light); }

    void shots_data() { gallery::addLooks(); }
    void shots() {
        QFETCH(bool, dark);
        const QString look = dark ? "dark" : "light";
        ThemeProvider::inst().setTheme(dark ? ThemeMode::dark : ThemeMode::light);
        TrendPhone h;
        QVERIFY(h.signedIn);
        const QString dir = gallery::dir("phone_trend");
        // Grabs the whole app rather than the page, so sheets and tooltips over the page are in
        // the picture too.
        const auto save = [&](const QString &name) {
            const QImage img = h.app->app->grab().toImage();
            QVERIFY(gallery::notBlank(img));
            QVERIFY(img.save(dir + "/" + name + "-" + look + ".png"));
        };
        // Goes back one route at a time and waits for each to close before looking at the next.
        // The route may be deleted while closing, so it is held by a QPointer, and a null one
        // counts as closed.
        const auto closeAll = [] {
            while (ModalRoute::top()) {
                QPointer<ModalRoute> top = ModalRoute::top();
                Routes::inst().back();
                QTRY_VERIFY(!top || top->isClosed());
            }
        };

        auto customers = Routes::inst().to(new CustomerTrendPage);
        auto *trend = waitForPage<CustomerTrendPage>(*h.app);
        QVERIFY(trend);
        QTRY_VERIFY(!trend->isLoading() && trend->barChart());
        QTest::qWait(400); // the bars' animation
        save("customer-trend");
        // The pointer over the newest bar shows its figures.
        QChartView *bars = trend->barChart();
        const int last = int(trend->trend().size()) - 1;
        // Half the bar's value is a point inside the bar, at mid height. It goes from chart to
        // scene to view coordinates, as the mouse events below are sent to the viewport.
        const QPointF mid = bars->chart()->mapToPosition(QPointF(last, trend->trend().last().allCount / 2));
        const QPoint at = bars->mapFromScene(bars->chart()->mapToScene(mid));
        // The pointer comes in from 2 pixels to the left, so that the second event is a real
        // movement over the bar.
        QTest::mouseMove(bars->viewport(), at - QPoint(2, 0));
        QTest::mouseMove(bars->viewport(), at);
        QTRY_VERIFY(trend->tip() && trend->tip()->isVisible());
        QCOMPARE(textOf(trend->tip(), "trendTipText"), CustomerTrendChart::tipText(trend->trend().last()));
        save("customer-trend-tip");
        // The pointer leaves the page: nothing after is shaded by it.
        QTest::mouseMove(h.app->app.get(), QPoint(1, 1));
        closeAll();

        auto sales = Routes::inst().to(new SaleTrendPage);
        auto *saleTrend = waitForPage<SaleTrendPage>(*h.app);
        QVERIFY(saleTrend);
        QTRY_VERIFY(!saleTrend->paging().loading && saleTrend->lineChart());
        QTest::qWait(400); // the curves' animation
        save("sale-trend");
        closeAll();

        auto staff = Routes::inst().to(new PerformancePage);
        auto *performance = waitForPage<PerformancePage>(*h.app);
        QVERIFY(performance);
        QTRY_VERIFY(!performance->staffRows().isEmpty());
        QVERIFY(TrendPhone::settled());
        QTest::qWait(100);
        save("performance");
        drive::press(performance->measureButton());
        // The sheet opens over the page as a route of its own, so it is looked for in the top
        // route; closeAll() then closes both.
        QTRY_VERIFY(ModalRoute::top() && ModalRoute::top()->findChild<ListSheet *>());
        QTest::qWait(300);
        save("performance-measures");
        closeAll();
    }
};

KELVO_TEST_CLASS(TestPhoneTrendShots);
#include "tst_phone_trend_shots.moc"
