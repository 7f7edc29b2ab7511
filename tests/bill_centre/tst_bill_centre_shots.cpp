/*
 * Takes pictures of the bill centre, its filter, the merge page in its accepted and refused forms,
 * and the courier page. One test runs once for each look and goes through the pages in turn in a
 * single window, closing each page before it opens the next. The checks cover only that the pages
 * appear and the images are saved; nothing compares the pictures.
 */
#include "bill_centre_fixture.h"
#include "support/gallery.h"
#include "model/common_model.h"
#include "pages/bill/info/courier_info_page.h"
#include "pages/bill/list/bill_batch_merge_page.h"
#include "pages/bill/list/bill_list_filter_page.h"
#include "support/test_registry.h"
#include "widgets/dialog/custom_dialog.h"

#include <QDir>

using namespace billcentre;

// The bill centre, its filter, the merge page and the courier page in the
// light and the dark look, as PNG files under /tmp/shots/billcentre/.
namespace {

// Both settings are global, so they are changed together and before the host is built.
void useCentreLook(bool dark) {
    ENV::isDark = dark;
    RGB::apply(0, dark);
}

void saveShot(CentreHost &h, const QString &name) {
    // A toast left over from an earlier step would otherwise be in the picture.
    h.toastHost->cancelAll();
    QTest::qWait(400); // past the windows' opening fade
    const QString dir = QStringLiteral("/tmp/shots/billcentre");
    QDir().mkpath(dir);
    const QImage img = h.win->grab().toImage();
    QVERIFY(!img.isNull());
    QVERIFY(img.save(dir + "/" + name + ".png"));
}

// With no route open this only waits, so it can follow any step.
void closeTop() {
    if (ModalRoute *top = ModalRoute::top())
        top->close();
    QTest::qWait(50);
}

} // namespace

class TestBillCentreShots : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // Brings back the light look after every row, also when a dark one has failed, so that later
    // tests do not start dark.
    void cleanup() { useCentreLook(false); }

    void shots_data() {
        gallery::addLooks();
    }
    void shots() {
        QFETCH(bool, dark);
        const QString look = dark ? "dark" : "light";
        useCentreLook(dark);
        CentreHost h;
        h.win->setPalette(QPalette(ThemeColor::scaffoldBackground()));
        const QList<CentreBill> bills{{.typeId = 4, .status = 0}, {.typeId = 4, .status = 1, .qty = 5},
                                      {.typeId = 5, .status = 2}, {.typeId = 1, .status = 1, .qty = 12},
                                      {.typeId = 6, .status = 0, .qty = 3}};
        QList<int> ids;
        for (const CentreBill &b : bills)
            ids << putBill(h.sb, b);
        h.open({.typeIdList = QList<int>{4}});
        // The centre was opened for type 4 alone. Clearing the type filter and reloading brings in
        // the bills of types 5, 1 and 6 as well.
        h.form->model()->drawerData.typeIdList.clear();
        h.form->reload();
        h.waitIdle();
        h.tick(ids[0]);
        h.tick(ids[1]);
        saveShot(h, "bill_centre_" + look);

        clickButton(h.form->filterButton());
        QVERIFY(waitUntil([&] { return h.win->findChild<BillListFilterPage *>(); }));
        saveShot(h, "filter_" + look);
        closeTop();

        // The task is kept only so that the dialog stays open for the picture; its answer is not
        // read.
        auto merging = showScaffoldDialog<int>(new BillBatchMergePage({5, 4, 4}), {.height = 400, .width = 520});
        saveShot(h, "merge_" + look);
        closeTop();
        // A sale and a payment are of different kinds, so this page shows its refusal text instead
        // of the tags.
        auto refusing = showScaffoldDialog<int>(new BillBatchMergePage({4, 13}), {.height = 400, .width = 520});
        saveShot(h, "merge_refused_" + look);
        closeTop();

        const std::optional<LogisticsData> record = QCoro::waitFor(CommonModel::loadLogistics("73528819462051"));
        QVERIFY(record);
        auto showing = FormRoutes::inst().to(new CourierInfoPage(*record));
        QTest::qWait(50);
        saveShot(h, "courier_" + look);
        closeTop();
    }
};

KELVO_TEST_CLASS(TestBillCentreShots);
#include "tst_bill_centre_shots.moc"
