/*
 * Opens the two report forms in one host window, sets them up as a user would and saves a picture
 * of each stage. The shots test runs once per look and sets that look before it builds the window.
 * The forms' grids are waited for before they are grabbed, since the save helper itself waits only
 * for the fade.
 */
#include "report_centre_fixture.h"
#include "support/gallery.h"
#include "support/test_registry.h"

#include <QDir>

using namespace reportc;

// Both report forms with footer and groups, and the filter window, in the light
// and the dark look, as PNG files under /tmp/shots/reportcentre/.
namespace {

// A failed QVERIFY leaves only this helper: the test is marked failed, but the caller carries on
// with its next steps.
void saveReportShot(ReportHost &h, const QString &name) {
    h.toastHost->cancelAll();
    QTest::qWait(400); // past the windows' opening fade
    const QString dir = QStringLiteral("/tmp/shots/reportcentre");
    QDir().mkpath(dir);
    const QImage img = h.win->grab().toImage();
    QVERIFY(!img.isNull());
    QVERIFY(gallery::notBlank(img));
    QVERIFY(img.save(dir + "/" + name + ".png"));
}

} // namespace

class TestReportCentreShots : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // Puts the look back after each row, also when a check ended the test early.
    void cleanup() { gallery::useLook(false); }

    void shots_data() { gallery::addLooks(); }
    void shots() {
        QFETCH(bool, dark);
        const QString look = dark ? "dark" : "light";
        gallery::useLook(dark);
        ReportHost h;
        h.win->resize(1440, 900);
        h.win->setPalette(QPalette(ThemeColor::scaffoldBackground()));
        BillTotalForm *bill = h.open<BillTotalForm>(QStringLiteral("/BillTotalForm"), Json{{"typeId", 4}});
        QVERIFY(bill);
        tick(bill->dimensions(), 5); // 货品
        QVERIFY(ReportHost::waitIdle(bill->gridController()));
        // The look is part of the file name, so the second run doesn't overwrite the first.
        saveReportShot(h, "bill_total_" + look);

        BillTotalFilterPage *page = openFilterPage(bill->filterButton());
        QVERIFY(page);
        saveReportShot(h, "filter_" + look);
        drive::press(page->closeButton());
        QTest::qWait(100);

        OverallTotalForm *overall = h.open<OverallTotalForm>(QStringLiteral("/OverallTotalForm"));
        QVERIFY(overall);
        tick(overall->targets(), 0); // 进货业务
        tick(overall->targets(), 5); // 收款付款
        QVERIFY(ReportHost::waitIdle(overall->gridController()));
        saveReportShot(h, "overall_total_" + look);
    }
};

KELVO_TEST_CLASS(TestReportCentreShots);
#include "tst_report_centre_shots.moc"
