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
    std::unique_ptr<PhoneApp> app;

    static QWidget *topPage() {
        ModalRoute *top = ModalRoute::top();
        return top && !top->isClosed() ? top->page() : nullptr;
    }
    // Both looks of what shows: every figure whole once the screen has
    // settled, and a picture of each.
    void checkLooks(QWidget *screen, const QString &name, int least = 3) {
        for (const gallery::Look &look : gallery::kLooks) {
            ThemeProvider::inst().setTheme(look.dark ? ThemeMode::dark : ThemeMode::light);
            QTRY_VERIFY_WITH_TIMEOUT(ENV::isDark == look.dark && DioUtils::pendingCalls() == 0, 60000);
            int checked = 0;
            QTRY_VERIFY2_WITH_TIMEOUT(figures::cutFigures(screen).isEmpty(),
                                      qPrintable(name + ": " + figures::cutFigures(screen).join(QStringLiteral("\n"))),
                                      20000);
            (void)figures::cutFigures(screen, &checked);
            QVERIFY2(checked >= least, qPrintable(name + ": " + QString::number(checked)));
            const QImage img = app->app->grab().toImage();
            QVERIFY(gallery::notBlank(img));
            QVERIFY(img.save(gallery::dir(QStringLiteral("phone_figures")) + "/" + name + "-" + look.name + ".png"));
        }
        ThemeProvider::inst().setTheme(ThemeMode::light);
    }
    static void pressEscape() {
        QWidget *to = QApplication::focusWidget() ? QApplication::focusWidget() : topPage();
        QTest::keyClick(to, Qt::Key_Escape);
        drive::settle();
    }

private Q_SLOTS:
    void initTestCase() {
        TestSandbox::nextFirm = QStringLiteral("large");
        sb = std::make_unique<TestSandbox>();
        forgetDevice();
        app = std::make_unique<PhoneApp>();
        QVERIFY(app->signIn());
    }
    void cleanupTestCase() {
        app.reset();
        sb.reset();
    }
    void cleanup() {
        ThemeProvider::inst().setTheme(ThemeMode::light);
        while (topPage()) {
            QPointer<ModalRoute> top = ModalRoute::top();
            ModalRoute::closeOwn(top->page());
            QTRY_VERIFY(!top || top->isClosed());
        }
    }

    // The home's views, each through its label, the blocks of figures chosen.
    void homeViews() {
        HomeNavigator *home = app->home();
        QVERIFY(home);
        drive::press(home->tabButton(0));
        HomePage *page = home->homePage();
        QTRY_VERIFY(page->isVisible());
        auto *top = page->findChild<TopPageView *>();
        QVERIFY(top);
        QVERIFY(QCoro::waitFor(Firm::saveBlockList({101, 201, 212, 204, 207, 203, 205, 211})));
        QCoro::waitFor(top->loadHomeBlock());
        int figuresSeen = 0;
        for (int view = 0; view < page->pageView()->count(); ++view) {
            auto *strip = page->findChild<ScrollPageBar *>(QStringLiteral("homeLabelStrip"));
            QVERIFY(strip);
            const QRectF area = strip->paintedRect();
            bool pressed = false;
            for (const DotSlot &slot : strip->painter().visibleSlots(area.size()))
                if (slot.index == view && !pressed) {
                    drive::click(strip, Qt::LeftButton, {}, (slot.box.center() + area.topLeft()).toPoint());
                    pressed = true;
                }
            if (!pressed)
                continue; // a label scrolled out of the strip
            QTRY_VERIFY_WITH_TIMEOUT(page->pageView()->currentPage() == view, 20000);
            QWidget *shown = page->pageView()->page(view);
            checkLooks(shown, QStringLiteral("home-view%1").arg(view), 0);
            figuresSeen += int(figures::shownFigureTexts(shown).size());
        }
        QVERIFY2(figuresSeen > 10, qPrintable(QString::number(figuresSeen)));
    }

    // The other tabs: the bills, the statistics.
    void homeTabs_data() {
        QTest::addColumn<int>("tab");
        QTest::addColumn<int>("least"); // figures the tab shows at the least
        QTest::newRow("bills") << 1 << 0;
        QTest::newRow("statistics") << 3 << 0;
    }
    void homeTabs() {
        QFETCH(int, tab);
        QFETCH(int, least);
        HomeNavigator *home = app->home();
        QVERIFY(home);
        drive::press(home->tabButton(tab));
        QWidget *page = nullptr;
        QTRY_VERIFY((page = home->tabView()->page(tab)) && page->isVisible());
        checkLooks(page, QStringLiteral("tab%1").arg(tab), least);
    }

    // The list cards: stock, sales, customers' debts, the statement, and the
    // goods found by a search with many hits.
    void listCards_data() {
        QTest::addColumn<QString>("route");
        QTest::addColumn<QString>("args");
        QTest::addColumn<QString>("search");
        QTest::newRow("stock") << "StockQueryPage" << "{}" << "";
        QTest::newRow("goods sales") << "GoodsTotalListPage" << R"({"totalType": "销售"})" << "";
        QTest::newRow("customer sales") << "CustTotalListPage" << "{}" << "";
        QTest::newRow("customers") << "CustomerListPage" << "{}" << "";
        QTest::newRow("suppliers") << "SupplierListPage" << "{}" << "";
        QTest::newRow("goods search") << "GoodsListPage" << "{}" << "J";
        QTest::newRow("statement") << "" << "{}" << "";
    }
    void listCards() {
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
            QTRY_VERIFY_WITH_TIMEOUT(!list->isLoading, 20000);
            QLineEdit *field = list->searchEditor()->field();
            drive::click(field);
            drive::typeText(field, search);
            QTest::keyClick(field, Qt::Key_Return);
            QTRY_VERIFY_WITH_TIMEOUT(list->search() == search && !list->isLoading && list->rowCount() > 5, 20000);
        }
        checkLooks(page, QString(QTest::currentDataTag()).replace(u' ', u'-'));
    }
};

KELVO_TEST_CLASS(TestPhoneFiguresLarge);
#include "tst_phone_figures.moc"
