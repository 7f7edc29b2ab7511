#include "entries_fixture.h"
#include "support/test_registry.h"

#include <QDir>

using namespace entries;

// The head and footer filled, the pickers open and the money-line dialogs,
// light and dark, as PNG files under /tmp/shots/headfoot/.
namespace {

QString shotDir() {
    const QString dir = QStringLiteral("/tmp/shots/headfoot");
    QDir().mkpath(dir);
    return dir;
}

void useLook(bool dark) {
    ENV::isDark = dark;
    RGB::apply(0, dark);
}

void save(EntriesHost &h, const QString &name) {
    h.toastHost->cancelAll();
    QTest::qWait(80);
    const QImage img = h.win->grab().toImage();
    QVERIFY(!img.isNull());
    QVERIFY(img.save(shotDir() + "/" + name + ".png"));
}

} // namespace

class TestEntriesShots : public QObject {
    Q_OBJECT
private slots:
    void cleanup() { useLook(false); }

    void shots_data() {
        QTest::addColumn<bool>("dark");
        QTest::newRow("light") << false;
        QTest::newRow("dark") << true;
    }
    void shots() {
        QFETCH(bool, dark);
        const QString look = dark ? "dark" : "light";
        useLook(dark);
        EntriesHost h;
        h.win->setPalette(QPalette(ThemeColor::scaffoldBackground()));
        (void)postedSale(h.sb);
        GoodsBillForm *sale = h.open(4, {.tpId = 2});
        QVERIFY(sale);
        QVERIFY(waitUntil([&] { return sale->bm.tpAccount.has_value(); }));
        addColourLine(h.sb, sale->bm);
        sale->bm.comment = QStringLiteral("月底统一结算");
        sale->bm.courierNo = QStringLiteral("SF1234567890");
        sale->bm.deliveryName = QStringLiteral("顺丰速运");
        showLines(sale);
        sale->bm.setBillDiscount(0.95);
        sale->bm.refreshTotal();
        sale->bm.cash.setSelect(0, true, 0, sale->bm);
        sale->headProvider.refresh();
        sale->footerProvider.refresh();
        save(h, "sale_head_footer_" + look);

        auto *customer = entry<ComboCustomer>(sale);
        openList(customer->selector());
        save(h, "customer_picker_open_" + look);
        customer->selector()->closeList();
        auto *whse = entry<ComboWarehouse>(sale);
        openList(whse->selector());
        save(h, "warehouse_picker_open_" + look);
        whse->selector()->closeList();
    }
};

KELVO_TEST_CLASS(TestEntriesShots);
#include "tst_entries_shots.moc"
