/*
 * Signs in to a sandbox once per look, walks the home tab through its charts, the block chooser,
 * the picker and the help centre, and saves a picture at each stop. The steps form one chain: a
 * sheet or window is closed and seen to be gone before the next control is pressed. The fixed
 * waits let redraws and images finish before the window is grabbed. The theme and the stored
 * column width are shared settings, so the test sets both itself instead of relying on what an
 * earlier one left.
 */
#include "forms/home/flow_widget.h"
#include "forms/home/help_widget.h"
#include "forms/home/right_block_widget.h"
#include "home_fixture.h"
#include "pages/config/help_center_page.h"
#include "pages/home/home_select_module_page.h"
#include "support/gallery.h"
#include "support/test_registry.h"
#include "util/sp_util.h"
#include "widgets/dialog/modal_route.h"
#include "widgets/list/data_list_sheet.h"
#include "widgets/routes/floating_window.h"
#include "widgets/shell/theme_provider.h"

#include <QDir>
#include <QTest>

// Pictures of the home tab after a real sign-in, in both looks, under /tmp/shots/home.
class TestHomeShots : public QObject {
    Q_OBJECT

    std::unique_ptr<TestSandbox> sb;

    static QString dir() {
        const QString d = QStringLiteral("/tmp/shots/home");
        QDir().mkpath(d);
        return d;
    }
    // A failed check returns from this helper only, so the caller goes on to its next picture
    // while the test is still marked as failed.
    static void save(QWidget *w, const QString &name) {
        const QImage img = w->grab().toImage();
        QVERIFY2(gallery::notBlank(img), qPrintable(name));
        QVERIFY(img.save(dir() + "/" + name + ".png"));
    }
    // Waits until the images asked of the delivery host have come in.
    static void settle() { QTest::qWait(400); }

private Q_SLOTS:
    void initTestCase() {
        QCoro::waitFor(ENV::initEnvironment());
        sb = std::make_unique<TestSandbox>();
    }

    void homeTab_data() {
        QTest::addColumn<bool>("dark");
        for (const auto &look : gallery::kLooks)
            QTest::newRow(look.name) << look.dark;
    }
    void homeTab() {
        QFETCH(bool, dark);
        const QString look = dark ? "dark" : "light";
        // Must be stored before the app is built, since the column reads its width when it is
        // made. At 300 it draws whole blocks instead of dots.
        SpUtil::putDouble(QStringLiteral("mainFormRightWidth"), 300);
        hometest::SignedInApp app(QSize(1440, 900));
        MainForm *m = app.signIn();
        QVERIFY(m);
        ThemeProvider::inst().setTheme(dark ? ThemeMode::dark : ThemeMode::light);
        // The column shows the guide blocks too.
        QVERIFY(QCoro::waitFor(Firm::saveBlockList({101, 105, 103, 106, 500, 201})));
        QCoro::waitFor(m->rightBlocks()->loadHomeBlock());
        QTRY_VERIFY(m->rightBlocks()->items().size() == 6);
        QTest::qWait(500); // the theme switch redraws the home screens after 300 ms
        settle();
        save(app.app.get(), "home_" + look);
        // Starts at 1 because page 0 is already in the picture of the whole window.
        for (int page = 1; page < FlowWidget::tabLabels().size(); ++page) {
            m->flow()->selectTab(page);
            QTest::qWait(20);
            save(m->flow(), QStringLiteral("chart%1_%2").arg(page).arg(look));
        }
        m->flow()->selectTab(0);
        // The block chooser.
        press(m->rightBlocks()->settingsButton());
        auto *sheet = waitForForm<BottomDataSheet>();
        QVERIFY(sheet);
        QTRY_VERIFY(sheet->cellWidget(0));
        QTest::qWait(500);
        save(app.app.get(), "block_chooser_" + look);
        ModalRoute::closeOwn(sheet);
        QTRY_VERIFY(!waitForForm<BottomDataSheet>(0));
        // The picker and the help centre, each in its floating window.
        press(m->flow()->customButton());
        auto *picker = waitForForm<HomeSelectModulePage>();
        QVERIFY(picker);
        QTest::qWait(300);
        save(ModalRoute::top(), "picker_" + look);
        press(picker->closeButton());
        QTRY_VERIFY(!waitForForm<HomeSelectModulePage>(0));
        press(m->help()->moreButton());
        auto *centre = waitForForm<HelpCenterPage>();
        QVERIFY(centre);
        QTRY_VERIFY(!centre->groups().isEmpty());
        settle();
        save(ModalRoute::top(), "help_centre_" + look);
        // The theme object outlives this test, so the light look is put back.
        ThemeProvider::inst().setTheme(ThemeMode::light);
        QTest::qWait(400);
    }
};

KELVO_TEST_CLASS(TestHomeShots);
#include "tst_home_shots.moc"
