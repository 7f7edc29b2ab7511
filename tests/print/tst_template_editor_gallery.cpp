/*
 * Walks one live template editor per data row through five states and saves a picture of each. The
 * row editors are opened from the same template page, altered a little, photographed and left by
 * going back, and each must be gone before the next step starts. The checks only guard that walk;
 * no picture is compared with a reference.
 */
#include "support/gallery.h"
#include "support/test_registry.h"
#include "template_editor_fixture.h"
#include "util/env.h"
#include "widgets/button/ex_button.h"
#include "widgets/button/switch_button.h"

#include <QTest>

using namespace tpltest;

// The template editor and each row editor in both looks, for people to look at.
class TestTemplateEditorGallery : public QObject {
    Q_OBJECT

    static void shot(EditorHost &e, const QString &name, bool dark) {
        // The wait is a fixed time, not a condition, so anything still changing after half a
        // second is caught midway.
        QTest::qWait(500);
        billform::saveShot(e.h, gallery::dir("print"), name + (dark ? "_dark" : "_light"));
    }

private Q_SLOTS:
    void initTestCase() {
        if (!ENV::hasTempImageDir()) {
            QCoro::waitFor(ENV::initEnvironment());
            QTest::qWait(20);
        }
    }
    // Runs after each data row, also when a check ended it early, so a dark look cannot leak into
    // the next test.
    void cleanup() {
        gallery::useLook(false);
        printtest::resetEngine();
    }

    void shots_data() { gallery::addLooks(); }
    void shots() {
        QFETCH(bool, dark);
        gallery::useLook(dark);
        EditorHost e;
        e.h.win->resize(1280, 800);
        e.open(*stored(101));
        QVERIFY(waitUntil([&] { return e.page->rowButtons().size() > 3; }));
        shot(e, "template_editor", dark);

        // Keeps the first row of each type: for image, text, table, text this gives text = 1 and
        // table = 2.
        int text = -1, table = -1;
        for (int i = 0; i < PrintModel::instance().templateRowList.size(); ++i) {
            const QString type = PrintModel::instance().templateRowList[i]->templateRow->rowType();
            if (type == "text" && text < 0)
                text = i;
            if (type == "table" && table < 0)
                table = i;
        }
        auto *f = e.edit<PrintEditFieldPage>(text);
        QVERIFY(f);
        drive::press(f->catalogueButton(31));
        shot(e, "template_text_row", dark);
        Routes::inst().back();
        QVERIFY(waitUntil([&] { return !e.editor<PrintEditFieldPage>(); }));

        auto *t = e.edit<PrintEditTablePage>(table);
        QVERIFY(t);
        drive::press(t->catalogueButton(66));
        drive::press(t->styleBoxes()[1]->button());
        shot(e, "template_table_row", dark);
        Routes::inst().back();
        QVERIFY(waitUntil([&] { return !e.editor<PrintEditTablePage>(); }));

        auto *img = e.insert<PrintEditImagePage>(0, 2);
        QVERIFY(img);
        img->row()->addField(QStringLiteral("qrcode"), {.align = 1, .value = QStringLiteral("https://shop.example"), .width = 200});
        // last() is the code just added, so its caption and weight must be set before the second
        // one is appended.
        img->row()->templateRow->fields.last()->exValue = QStringLiteral("扫码进店");
        img->row()->templateRow->fields.last()->weight = 16;
        img->row()->addField(QStringLiteral("qrcode"), {.align = 1, .value = QStringLiteral("pay"), .width = 200});
        drive::press(img->toolButtons().at(4)); // redraws
        shot(e, "template_image_row", dark);
        Routes::inst().back();
        QVERIFY(waitUntil([&] { return !e.editor<PrintEditImagePage>(); }));

        // The row kinds open as a modal route, so the shot waits until their first entry exists.
        drive::press(e.page->insertButtons().at(0));
        QVERIFY(waitUntil([] { return ModalRoute::top() && ModalRoute::top()->findChild<QWidget *>("rowKind0"); }));
        shot(e, "template_row_kinds", dark);
        Routes::inst().back();
    }
};

KELVO_TEST_CLASS(TestTemplateEditorGallery);
#include "tst_template_editor_gallery.moc"
