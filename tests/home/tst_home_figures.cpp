/*
 * Drives the home tab for two firms and fails when a figure is cut off, saving pictures of the
 * window and its blocks on the way. A firm is started once per class, then a data row for each
 * look passes its dark flag to checkWhole(). That switches the theme, loads the blocks again,
 * waits in settled() and only then measures, because a figure still loading or counting has not
 * reached its final width. The rows of a class share one window, so each run leaves the column
 * scrolled back for the next.
 */
#include "block_harness.h"
#include "forms/home/flow_widget.h"
#include "forms/home/top_total_widget.h"
#include "network/dio_utils.h"
#include "support/figures_whole.h"
#include "support/gallery.h"
#include "support/test_registry.h"
#include "widgets/shell/theme_provider.h"
#include "widgets/text/number_animation.h"

#include <QScrollArea>
#include <algorithm>
#include <QTest>

// The home tab at the window's default size: every figure of the day's
// totals and the blocks is shown whole, in both looks.
class HomeFigures : public hometest::BlockHarness {
protected:
    // Every block that shows figures.
    inline static const QList<int> kFigureBlocks{101, 201, 212, 204, 207, 203, 205, 211};

    void startFirm(const QString &firm) {
        // The firm is handed over through a static, so it has to be set before startSignedIn() is
        // called.
        TestSandbox::nextFirm = firm;
        startSignedIn();
        useBlocks(kFigureBlocks);
    }
    // Waits in stages: no calls pending, then every block with a key loaded at least once, then no
    // calls pending again, since a block that loads late may have started calls after the first
    // check.
    void settled() {
        QTRY_VERIFY_WITH_TIMEOUT(DioUtils::pendingCalls() == 0, 60000);
        for (const BlockItem &i : main()->rightBlocks()->items())
            if (i.blockKey)
                QTRY_VERIFY_WITH_TIMEOUT(i.blockKey->loads() > 0, 20000);
        QTRY_VERIFY_WITH_TIMEOUT(DioUtils::pendingCalls() == 0, 60000);
        // the counters have come to their figures
        QTRY_VERIFY_WITH_TIMEOUT(std::ranges::none_of(app->app->findChildren<NumberAnimation *>(),
                                                      [](const NumberAnimation *n) { return n->isRunning(); }),
                                 20000);
    }
    void checkWhole(bool dark, const QString &name) {
        ThemeProvider::inst().setTheme(dark ? ThemeMode::dark : ThemeMode::light);
        QTRY_VERIFY_WITH_TIMEOUT(ENV::isDark == dark, 20000);
        QCoro::waitFor(main()->rightBlocks()->loadHomeBlock());
        settled();
        QWidget *window = app->app.get();
        // laid out anew once the counters stopped
        QTRY_VERIFY2_WITH_TIMEOUT(figures::cutFigures(window).isEmpty(),
                                  qPrintable(figures::cutFigures(window).join(QStringLiteral("\n"))), 20000);
        const QString look = dark ? QStringLiteral("dark") : QStringLiteral("light");
        const QImage shot = window->grab().toImage();
        QVERIFY(gallery::notBlank(shot));
        QVERIFY(shot.save(gallery::dir(QStringLiteral("home")) + QStringLiteral("/home_%1_%2.png").arg(name, look)));
        // Guards against a pass with hardly anything measured: 20 figures still fail, 21 pass.
        int checked = 0;
        FIGURES_WHOLE(window, &checked);
        QVERIFY2(checked > 20, qPrintable(QString::number(checked)));
        // the blocks further down the column, scrolled to
        QScrollArea *column = main()->rightBlocks()->list();
        for (const BlockItem &i : main()->rightBlocks()->items()) {
            column->ensureWidgetVisible(i.view, 0, 0);
            FIGURES_WHOLE(i.view, nullptr);
            // An item with id 101 in the large firm's dark run is saved as
            // block_large_101_dark.png.
            QVERIFY(i.view->grab().save(gallery::dir(QStringLiteral("home")) +
                                        QStringLiteral("/block_%1_%2_%3.png").arg(name).arg(i.id).arg(look)));
        }
        // Back to the top for the next look's window picture; first() needs a list that is not
        // empty.
        column->ensureWidgetVisible(main()->rightBlocks()->items().first().view, 0, 0);
    }
};

// The large firm: sales, stock and debts of eight digits and more.
class TestHomeFiguresLarge : public HomeFigures {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase() { startFirm(QStringLiteral("large")); }
    void cleanupTestCase() { stop(); }
    void figuresWhole_data() { gallery::addLooks(); }
    void figuresWhole() {
        QFETCH(bool, dark);
        checkWhole(dark, QStringLiteral("large"));
    }
};

// The garment shop, its figures of decimals.
class TestHomeFiguresShop : public HomeFigures {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase() { startFirm(QString()); }
    void cleanupTestCase() { stop(); }
    void figuresWhole_data() { gallery::addLooks(); }
    void figuresWhole() {
        QFETCH(bool, dark);
        checkWhole(dark, QStringLiteral("shop"));
    }
};

KELVO_TEST_CLASS(TestHomeFiguresLarge);
KELVO_TEST_CLASS(TestHomeFiguresShop);
#include "tst_home_figures.moc"
