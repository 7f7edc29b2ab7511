/*
 * Opens three forms one after another in a test window, goes on from each to a detail page and
 * saves six pictures per look. shots() runs once for each look that shots_data() adds, and each
 * detail page must pass loaded() before saveTrendShot() grabs the window. closeAll() then closes
 * the stacked routes, so that a detail page does not cover the next form's picture.
 */
#include "support/gallery.h"
#include "clock/clock.h"
#include "support/test_registry.h"
#include "trend_fixture.h"

#include <QDir>

using namespace trendtest;

// The three forms and the three windows they open, in the light and the dark
// look, as PNG files under /tmp/shots/trend/.
namespace {

void saveTrendShot(TrendHost &h, const QString &name) {
    // A toast still on screen would end up in the picture.
    h.toastHost->cancelAll();
    QTest::qWait(500); // past the charts' animation and the windows' fade
    const QString dir = QStringLiteral("/tmp/shots/trend");
    QDir().mkpath(dir);
    const QImage img = h.win->grab().toImage();
    QVERIFY(!img.isNull());
    QVERIFY(gallery::notBlank(img));
    QVERIFY(img.save(dir + "/" + name + ".png"));
}

void closeAll() {
    for (ModalRoute *r : ModalRoute::stack())
        ModalRoute::closeOwn(r);
    QTest::qWait(100);
}

} // namespace

class TestTrendShots : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // Qt Test calls cleanup() after each data row, even one that a failed check ended early, so
    // the dark look does not carry over into later tests.
    void cleanup() { gallery::useLook(false); }

    void shots_data() { gallery::addLooks(); }
    void shots() {
        QFETCH(bool, dark);
        const QString look = dark ? "dark" : "light";
        gallery::useLook(dark);
        TrendHost h;
        h.win->resize(1440, 900);
        h.win->setPalette(QPalette(ThemeColor::scaffoldBackground()));

        auto *customers = h.open<CustomerTrendForm>("CustomerTrendForm");
        QVERIFY(customers);
        // The levels may arrive after the form opens, so the picture waits until there are some.
        QTRY_VERIFY(!customers->levels().isEmpty());
        saveTrendShot(h, "customer_trend_" + look);
        auto month = Routes::inst().to(new CustomerTrendDetailPage("month", Clock::today().toString("yyyy-MM"), "active"));
        Q_UNUSED(month);
        QVERIFY(loaded(floating<CustomerTrendDetailPage>()));
        saveTrendShot(h, "customer_list_" + look);
        closeAll();

        auto *sales = h.open<SaleTrendForm>("SaleTrendForm");
        QVERIFY(sales);
        saveTrendShot(h, "sale_trend_" + look);
        GridDriver{sales->grid()}.doubleClick("sale_total", 1);
        QVERIFY(loaded(floating<SaleTrendDetailPage>()));
        saveTrendShot(h, "sale_trend_detail_" + look);
        closeAll();

        auto *staff = h.open<PerformanceForm>("PerformanceForm");
        QVERIFY(staff);
        saveTrendShot(h, "performance_" + look);
        GridDriver{staff->grid()}.doubleClick("name", 0);
        QVERIFY(loaded(floating<PerformanceInfoPage>()));
        saveTrendShot(h, "performance_info_" + look);
        closeAll();
    }
};

KELVO_TEST_CLASS(TestTrendShots);
#include "tst_trend_shots.moc"
