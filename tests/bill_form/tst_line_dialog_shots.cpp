/*
 * Builds one bill with three kinds of line and walks through the row menu and the colour/size,
 * spec, batch and serial dialogs, saving a picture of each. A dialog is opened, waited for, filled
 * a little and dismissed before the next one, since closeTop acts on the topmost route and expects
 * none to be left. The look is global, so it is set before the host is built.
 */
#include "line_dialog_fixture.h"
#include "support/gallery.h"
#include "support/test_registry.h"


using namespace linedialogs;

// The line dialogs and the row menu in the light and the dark look, as PNG
// files under /tmp/shots/linedlg/ for people to look at.
namespace {

// past the fade-in and the stock replies
void saveLineShot(BillFormHost &h, const QString &name) {
    QTest::qWait(200);
    saveShot(h, QStringLiteral("/tmp/shots/linedlg"), name);
}

void closeTop() {
    // With nothing open this does nothing, and the check below still holds.
    if (ModalRoute *top = ModalRoute::top())
        top->dismiss();
    QVERIFY(noDialog());
}

} // namespace

class TestLineDialogShots : public QObject {
    Q_OBJECT
private slots:
    // QtTest runs this after each look, even when shots() stopped at a failed check, so a dark run
    // cannot colour later tests.
    void cleanup() {
        ENV::isDark = false;
        RGB::apply(0, false);
    }
    void shots_data() {
        gallery::addLooks();
    }
    void shots() {
        QFETCH(bool, dark);
        const QString look = dark ? "dark" : "light";
        ENV::isDark = dark;
        RGB::apply(0, dark);
        BillFormHost h;
        h.win->setPalette(QPalette(ThemeColor::scaffoldBackground()));
        GoodsBillForm *f = h.open(4);
        QVERIFY(f);
        auto jeans = lineOf(f, h.sb, "J2402");
        addSku(*jeans, 3, 24, 14, 3, "26", "浅蓝");
        addSku(*jeans, 3, 25, 14, 1, "27", "浅蓝");
        auto spray = lineOf(f, h.sb, "HL2401");
        addSku(*spray, 51, 0, 0, 2);
        auto steamer = lineOf(f, h.sb, "GT2401");
        addSku(*steamer, 61, 0, 0, 0);
        // The grid is shown once, after all lines and their SKUs are in.
        showLines(f);

        rightClick(f, "name", 0);
        QTRY_VERIFY(ctl(f)->menuSheet()->isShown());
        saveLineShot(h, "row_menu_" + look);
        ctl(f)->menuSheet()->close();

        doubleClickCell(f, "color_name", 0);
        auto *sku = waitDialog<BillSelectSkuForm>();
        QVERIFY(sku);
        QTRY_VERIFY(sku->head()->stockBar()->isLoaded() && sku->gridController()->isInited());
        sku->head()->stockBar()->tapChip(1);
        // Gives the list time to follow the chip; with the wait in saveLineShot it comes to at
        // least 800 ms.
        QTest::qWait(600);
        saveLineShot(h, "colour_size_" + look);
        closeTop();

        pickInEntry(f, "T2401");
        auto *spec = waitDialog<BillSelectSpecForm>();
        QVERIFY(spec);
        QTRY_VERIFY(spec->head()->stockBar()->isLoaded());
        // Quantities and a current row are set just for the picture, and closeTop then dismisses
        // the dialog.
        spec->addItemQty(2, 1);
        spec->addItemQty(1, 4);
        spec->rows()->setCurrent(4);
        saveLineShot(h, "spec_" + look);
        closeTop();

        // The row is looked up by the line's autoId, because the jeans with their two SKUs come
        // before it.
        doubleClickCell(f, "batch_code", rowOfLine(ctl(f), spray->autoId));
        auto *batch = waitDialog<BillSelectBatchForm>();
        QVERIFY(batch);
        QTRY_VERIFY(batch->isLoaded() && batch->head()->stockBar()->isLoaded());
        saveLineShot(h, "batch_" + look);
        closeTop();

        doubleClickCell(f, "sku_sn_list", rowOfLine(ctl(f), steamer->autoId));
        auto *sn = waitDialog<CartSnInputPage>();
        QVERIFY(sn);
        // Ticks tiles 0 and 2, so the picture shows an unticked one between them.
        drive::click(sn->tiles(), Qt::LeftButton, {}, sn->tileRect(0).center());
        drive::click(sn->tiles(), Qt::LeftButton, {}, sn->tileRect(2).center());
        saveLineShot(h, "serial_out_" + look);
        closeTop();
    }
};

KELVO_TEST_CLASS(TestLineDialogShots);
#include "tst_line_dialog_shots.moc"
