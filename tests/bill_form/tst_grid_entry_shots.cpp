/*
 * Opens a bill form once per look and grabs its window at three moments: at rest, with the entry
 * overlay showing the answer to a typed query, and with the barcode field clicked. The look is
 * global state, so it is set before the form is built and put back by cleanup. The images are
 * saved and not compared with anything.
 */
#include "grid_entry_fixture.h"
#include "support/gallery.h"
#include "support/test_registry.h"

#include <QDir>

using namespace gridentry;

// The search list and the barcode input in the light and the dark look, as
// PNG files under /tmp/shots/gridentry/ for people to look at.
namespace {

void saveShot(BillFormHost &h, const QString &name, QRect part = {}) {
    const QString dir = QStringLiteral("/tmp/shots/gridentry");
    QDir().mkpath(dir);
    // Toasts are cancelled and the event loop runs for 60 ms before the grab, so a message from an
    // earlier step has time to leave the picture.
    h.toastHost->cancelAll();
    QTest::qWait(60);
    const QImage img = h.win->grab(part.isNull() ? QRect(QPoint(), h.win->size()) : part).toImage();
    QVERIFY(!img.isNull());
    QVERIFY(img.save(dir + "/" + name + ".png"));
}

} // namespace

class TestGridEntryShots : public QObject {
    Q_OBJECT
private slots:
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
        saveShot(h, "barcode_idle_" + look);
        clickCell(f, "code", 0);
        typeText("W2");
        QVERIFY(waitOverlay(f, "W2"));
        key(Qt::Key_Down);
        saveShot(h, "search_list_" + look);
        key(Qt::Key_Escape);
        QVERIFY(waitUntil([&] { return !f->overlay(); }));
        QTest::mouseClick(f->barcodeInput(false)->field(), Qt::LeftButton);
        settle();
        QTest::qWait(20);
        saveShot(h, "barcode_focused_" + look);
    }
};

KELVO_TEST_CLASS(TestGridEntryShots);
#include "tst_grid_entry_shots.moc"
