/*
 * Checks that no figure is cut off on the phone screens of a firm with very large numbers, and
 * saves a picture of each screen checked. One sandbox serves the whole class, while the app is
 * built anew when a home test needs another look. The tests bring a screen up by pressing tabs and
 * labels or by opening a route, then hand it to a shared check that waits for the network and the
 * layout to settle. Routes left open are closed after each test, so the next one starts from the
 * home.
 */
#include "network/dio_utils.h"
#include "pages/home/page_view/home_page_views.h"
#include "pages/list/phone_list_page.h"
#include "widgets/tabBar/scroll_page_bar.h"
#include "pages/report/statement/statement_list_page.h"
#include "phone/phone_fixture.h"
#include "support/figures_whole.h"
#include "support/gallery.h"
#include "support/test_registry.h"
#include "util/firm.h"
#include "widgets/editor/text_editor.h"
#include "widgets/layout/page_view.h"
#include "widgets/shell/theme_provider.h"

#include <QLineEdit>
#include <QTest>
#include <memory>

using namespace phonetest;

// The phone layout of the large firm (stock worth ten digits, sales of eight)
// at 390 × 844: every figure of the home tabs' cards and of the list cards is
// shown whole, in both looks.
class TestPhoneFiguresLarge : public QObject {
    Q_OBJECT

    std::unique_ptr<TestSandbox> sb;
    // Declared after sb so that it is destroyed first; cleanupTestCase keeps the same order.
    std::unique_ptr<PhoneApp> app;

    // Null once no open route is left, which is what ends the loop in cleanup.
    static QWidget *topPage() {
        ModalRoute *top = ModalRoute::top();
        return top && !top->isClosed() ? top->page() : nullptr;
    }
    // Every figure whole once the screen has settled, and a picture of it.
    void checkShown(QWidget *screen, const QString &name, int least = 3) {
        // Waits for outstanding calls first, since a screen still without its data has no figures
        // that could be cut.
        QTRY_VERIFY_WITH_TIMEOUT(DioUtils::pendingCalls() == 0, 60000);
        int checked = 0;
        // Polled because the layout may still be moving; if it fails, the message lists the
        // figures that stay cut.
        QTRY_VERIFY2_WITH_TIMEOUT(figures::cutFigures(screen).isEmpty(),
                                  qPrintable(name + ": " + figures::cutFigures(screen).join(QStringLiteral("\n"))),
                                  20000);
        (void)figures::cutFigures(screen, &checked);
        // A screen without figures passes the check above as well, so the number looked at must
        // reach least. Passing 0 waives this.
        QVERIFY2(checked >= least, qPrintable(name + ": " + QString::number(checked)));
        const QImage img = app->app->grab().toImage();
        QVERIFY(gallery::notBlank(img));
        QVERIFY(img.save(gallery::dir(QStringLiteral("phone_figures")) + "/" + name + "-" +
                         (ENV::isDark ? "dark" : "light") + ".png"));
    }
    // The program started again in a look, its screens built in it.
    void restartIn(bool dark) {
        ThemeProvider::inst().setTheme(dark ? ThemeMode::dark : ThemeMode::light);
        // The old app is dropped before the new one is made; assigning straight away would build
        // the second while the first still exists.
        app.reset();
        forgetDevice();
        app = std::make_unique<PhoneApp>();
        QVERIFY(app->signIn());
    }

private Q_SLOTS:
    void initTestCase() {
        // Chosen before the sandbox is created, so that it can start with this firm.
        TestSandbox::nextFirm = QStringLiteral("large");
        sb = std::make_unique<TestSandbox>();
        forgetDevice();
        app = std::make_unique<PhoneApp>();
        QVERIFY(app->signIn());
    }
    void cleanupTestCase() {
        ThemeProvider::inst().setTheme(ThemeMode::light);
        app.reset();
        sb.reset();
    }
    void cleanup() {
        // Closes from the top down and waits for each route. The QPointer turns null if the route
        // is deleted on closing, which counts as closed too; a route that stays open fails the
        // check and leaves the loop.
        while (topPage()) {
            QPointer<ModalRoute> top = ModalRoute::top();
            ModalRoute::closeOwn(top->page());
            QTRY_VERIFY(!top || top->isClosed());
        }
    }

    // The home's views, each through its label, the blocks of figures chosen.
    void homeViews_data() { gallery::addLooks(); }
    void homeViews() {
        QFETCH(bool, dark);
        restartIn(dark);
        HomeNavigator *home = app->home();
        QVERIFY(home);
        drive::press(home->tabButton(0));
        HomePage *page = home->homePage();
        QTRY_VERIFY(page->isVisible());
        auto *top = page->findChild<TopPageView *>();
        QVERIFY(top);
        // The choice of blocks is saved to the end before the view reloads them, otherwise it
        // could load the earlier choice.
        QVERIFY(QCoro::waitFor(Firm::saveBlockList({101, 201, 212, 204, 207, 203, 205, 211})));
        QCoro::waitFor(top->loadHomeBlock());
        int figuresSeen = 0;
        for (int view = 0; view < page->pageView()->count(); ++view) {
            auto *strip = page->findChild<ScrollPageBar *>(QStringLiteral("homeLabelStrip"));
            QVERIFY(strip);
            // Slot boxes are relative to the painted area, so its corner is added for the click:
            // with the area at (12, 4), a slot centred on (30, 10) is clicked at (42, 14).
            const QRectF area = strip->paintedRect();
            bool pressed = false;
            // The first slot with this index is clicked and later ones are passed over, so a view
            // is not selected twice.
            for (const DotSlot &slot : strip->painter().visibleSlots(area.size()))
                if (slot.index == view && !pressed) {
                    drive::click(strip, Qt::LeftButton, {}, (slot.box.center() + area.topLeft()).toPoint());
                    pressed = true;
                }
            if (!pressed)
                continue; // a label scrolled out of the strip
            QTRY_VERIFY_WITH_TIMEOUT(page->pageView()->currentPage() == view, 20000);
            QWidget *shown = page->pageView()->page(view);
            // A single view may have no figures, hence the 0; the sum over the views is checked
            // after the loop.
            checkShown(shown, QStringLiteral("home-view%1").arg(view), 0);
            figuresSeen += int(figures::shownFigureTexts(shown).size());
        }
        QVERIFY2(figuresSeen > 10, qPrintable(QString::number(figuresSeen)));
    }

    // The other tabs: the bills, the statistics.
    void homeTabs_data() {
        QTest::addColumn<bool>("dark");
        QTest::addColumn<int>("tab");
        QTest::addColumn<int>("least"); // figures the tab shows at the least
        for (const gallery::Look &look : gallery::kLooks) {
            QTest::newRow(qPrintable(QStringLiteral("bills %1").arg(look.name))) << look.dark << 1 << 0;
            QTest::newRow(qPrintable(QStringLiteral("statistics %1").arg(look.name))) << look.dark << 3 << 0;
        }
    }
    void homeTabs() {
        QFETCH(bool, dark);
        QFETCH(int, tab);
        QFETCH(int, least);
        // Rows are grouped by look, so both tabs of a look can share one app and a restart is
        // needed only when the look changes.
        if (ENV::isDark != dark)
            restartIn(dark);
        HomeNavigator *home = app->home();
        QVERIFY(home);
        drive::press(home->tabButton(tab));
        QWidget *page = nullptr;
        // The assignment sits inside the retried condition, so the page is asked for again until
        // it exists and is visible.
        QTRY_VERIFY((page = home->tabView()->page(tab)) && page->isVisible());
        checkShown(page, QStringLiteral("tab%1").arg(tab), least);
    }

    // The list cards: stock, sales, customers' debts, the statement, and the
    // goods found by a search with many hits.
    void listCards_data() {
        QTest::addColumn<bool>("dark");
        QTest::addColumn<QString>("route");
        QTest::addColumn<QString>("args");
        QTest::addColumn<QString>("search");
        // Each entry holds the row name, route, arguments and search text. An empty route stands
        // for the statement, whose page is constructed directly.
        const QList<QStringList> lists{{"stock", "StockQueryPage", "{}", ""},
                                       {"goods sales", "GoodsTotalListPage", R"({"totalType": "销售"})", ""},
                                       {"customer sales", "CustTotalListPage", "{}", ""},
                                       {"customers", "CustomerListPage", "{}", ""},
                                       {"suppliers", "SupplierListPage", "{}", ""},
                                       {"goods search", "GoodsListPage", "{}", "J"},
                                       {"statement", "", "{}", ""}};
        for (const gallery::Look &look : gallery::kLooks)
            for (const QStringList &l : lists)
                QTest::newRow(qPrintable(l[0] + u' ' + QString::fromLatin1(look.name))) << look.dark << l[1] << l[2] << l[3];
    }
    void listCards() {
        QFETCH(bool, dark);
        // No restart is needed here: the page under test is opened after the switch and so is
        // built in the new look.
        ThemeProvider::inst().setTheme(dark ? ThemeMode::dark : ThemeMode::light);
        QFETCH(QString, route);
        QFETCH(QString, args);
        QFETCH(QString, search);
        if (route.isEmpty()) {
            auto opening = Routes::inst().to(new StatementListPage);
            Q_UNUSED(opening);
        } else {
            auto opening = Routes::inst().toNamed(route, Json::parse(args.toStdString()));
            Q_UNUSED(opening);
        }
        QWidget *page = nullptr;
        QTRY_VERIFY_WITH_TIMEOUT((page = topPage()) && page->isVisible(), 20000);
        if (!search.isEmpty()) {
            auto *list = qobject_cast<PhoneListPage *>(page);
            QVERIFY(list);
            // The first load has to finish before typing, so that it cannot be mistaken for the
            // result of the search.
            QTRY_VERIFY_WITH_TIMEOUT(!list->isLoading, 20000);
            QLineEdit *field = list->searchEditor()->field();
            drive::click(field);
            drive::typeText(field, search);
            QTest::keyClick(field, Qt::Key_Return);
            // The row count alone could still be that of the unfiltered list, so the search text
            // must have been taken over and loading finished as well.
            QTRY_VERIFY_WITH_TIMEOUT(list->search() == search && !list->isLoading && list->rowCount() > 5, 20000);
        }
        // Drops the look from the row name, as checkShown adds it again: a row ending in the look,
        // such as "goods sales" plus its name, gives goods-sales. The default of at least three
        // figures applies.
        checkShown(page, QString(QTest::currentDataTag()).section(u' ', 0, -2).replace(u' ', u'-'));
    }
};

KELVO_TEST_CLASS(TestPhoneFiguresLarge);
#include "tst_phone_figures.moc"
