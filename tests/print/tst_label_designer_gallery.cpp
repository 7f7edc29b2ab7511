/*
 * Walks the label designer through its states for each look and saves a picture at each stop.
 * shots() opens a stored template, taps two elements, opens and leaves the add sheet, closes the
 * designer and then shows the template picker as a route of its own. Each step starts from the
 * state the one before left, so the order matters.
 */
#include "label_designer_fixture.h"
#include "support/gallery.h"
#include "support/test_registry.h"

#include <QTest>

using namespace labeldesign;

// The label designer with its panel, its add sheet and the template picker in
// both looks, for people to look at.
class TestLabelDesignerGallery : public QObject {
    Q_OBJECT

    static void shot(DesignerHost &d, const QString &name, bool dark) {
        QTest::qWait(300);
        billform::saveShot(d.h, gallery::dir("print"), name + (dark ? "_dark" : "_light"));
    }

private Q_SLOTS:
    // Qt Test runs this after each data row, a failed one too, so a dark look does not carry over.
    void cleanup() {
        gallery::useLook(false);
        printtest::resetEngine();
    }

    void shots_data() { gallery::addLooks(); }
    void shots() {
        QFETCH(bool, dark);
        gallery::useLook(dark);
        DesignerHost d;
        d.h.win->resize(860, 960);
        d.open(storedTemplate(d.h.sb, 1));
        d.tap(0);
        QVERIFY(d.page->panel()->content());
        shot(d, "label_designer", dark);
        d.tap(3);
        shot(d, "label_designer_barcode", dark);

        QVERIFY(d.openAddSheet());
        shot(d, "label_add_sheet", dark);
        Routes::inst().back();
        // The close button belongs to the page under the sheet, so the sheet must be gone first.
        QVERIFY(waitUntil([] { return !ModalRoute::top()->findChild<QWidget *>("labelAddSheet"); }));
        drive::press(d.page->closeButton());
        QVERIFY(d.result());

        auto *picker = new LabelSelectTemplateWidget;
        auto picked = Routes::inst().to(picker, ToArgs{.width = 600, .height = 700});
        QVERIFY(waitUntil([&] { return picker->loads() > 0 && picker->isVisible(); }));
        shot(d, "label_template_picker", dark);
        Routes::inst().back();
    }
};

KELVO_TEST_CLASS(TestLabelDesignerGallery);
#include "tst_label_designer_gallery.moc"
