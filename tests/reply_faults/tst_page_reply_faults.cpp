/*
 * Opens each phone report page of a table and checks that it still shows and paints when the rows
 * of its replies are spoiled. A first opening on the service's own replies finds which report
 * paths the page asks for. Then, for each kind of spoil, those paths are armed with spoiled
 * bodies, and the page is opened again, painted, scrolled row by row and closed. The old page must
 * be gone and the leftover answers used up before the next kind is armed.
 */
#include "phone_trend/phone_trend_fixture.h"
#include "reply_faults_fixture.h"

#include "support/test_registry.h"
#include "widgets/list/lazy_list.h"
#include "widgets/routes/routes.h"
#include "widgets/tabBar/text_tab_bar.h"

#include <QScrollBar>

namespace replyfaults {

struct PageScreen {
    const char *route;
    Json args;
    int tab = -1;
};

inline const QList<PageScreen> &phoneScreens() {
    static const QList<PageScreen> all{
        {"StatementListPage", nullptr},
        {"FinanceCashPage", nullptr},
        {"CustomerTrendPage", nullptr},
        {"CustomerTrendPage", nullptr, 1},
        {"SaleTrendPage", nullptr},
        {"SaleTrendPage", nullptr, 1},
        {"PerformancePage", nullptr},
        {"StockWarnListPage", nullptr},
        {"BatchExpQueryPage", nullptr},
    };
    return all;
}

// The page on top once it shows and its calls ended.
inline QWidget *openPage(const PageScreen &s, std::optional<QCoro::Task<>> &opening) {
    // The caller keeps the task, so it lives on after this function returns with the page still
    // open.
    opening.emplace(Routes::inst().toNamed(QString::fromLatin1(s.route), s.args.is_null() ? RouteArgs() : RouteArgs(s.args)));
    QWidget *page = nullptr;
    waitUntil([&] {
        ModalRoute *top = ModalRoute::top();
        // A top route that is already closed does not count, so a page on its way out is not taken
        // for the new one.
        page = top && !top->isClosed() ? top->page() : nullptr;
        return page && page->isVisible();
    }, 10000);
    if (page && s.tab >= 0) {
        ReportScreens::settle();
        if (auto *bar = page->findChild<TextTabBar *>())
            drive::press(bar->tabButtons().at(s.tab));
    }
    ReportScreens::settle();
    return page;
}

inline int mostListRows(QWidget *page) {
    int most = 0;
    for (LazyList *l : page->findChildren<LazyList *>())
        most = std::max(most, l->rowCount());
    return most;
}

} // namespace replyfaults

namespace replyfaults {

// One phone report page over each kind of spoiled reply in turn.
inline void spoilEveryWay(const PageScreen &s) {
    phonetrendtest::TrendPhone h;
    QVERIFY(h.signedIn);
    ReportScreens::settle(); // the home tab's own blocks first
    // Drops the home tab's calls: isReportPath accepts home/block/ paths too, and reportCalls
    // below starts from request 0.
    h.server().clearRequests();
    std::optional<QCoro::Task<>> firstOpening;
    QPointer<QWidget> first = openPage(s, firstOpening);
    QVERIFY2(first, s.route);
    SpoiledAnswers answers{.server = h.server(), .calls = reportCalls(h.server())};
    QVERIFY2(!answers.calls.isEmpty(), "the page asked no report");
    closeFloating();
    QTRY_VERIFY(!first);

    for (Spoil spoil : allSpoils()) {
        const QByteArray what = (QString::fromLatin1(s.route) + u' ' + spoilName(spoil)).toUtf8();
        h.server().clearRequests();
        // Rows are spoiled from index 0 on, every second one, and the biggest list counts: of 5
        // rows, 0, 2 and 4 are spoiled and 2 stay intact, so the page's longest list must show at
        // least 2.
        const int intact = answers.arm(spoil);
        std::optional<QCoro::Task<>> opening;
        QPointer<QWidget> page = openPage(s, opening);
        QVERIFY2(page, what.constData());
        ReportScreens::paintAll();
        if (!page->findChildren<LazyList *>().isEmpty())
            QVERIFY2(mostListRows(page) >= intact,
                     qPrintable(QStringLiteral("%1: %2 rows shown of %3 intact")
                                    .arg(QString::fromUtf8(what)).arg(mostListRows(page)).arg(intact)));
        // Every row it shows built and painted, top to bottom.
        for (LazyList *l : page->findChildren<LazyList *>())
            for (int i = 0; i < l->rowCount() && i < 40; ++i) {
                l->verticalScrollBar()->setValue(l->rowTop(i));
                ReportScreens::paintAll();
            }
        ReportScreens::settle();
        QVERIFY2(page && page->isVisible(), what.constData());
        // Comes before the next arm, or what is left of this kind's 50 answers for each path would
        // still be queued for the next page.
        answers.disarm();
        closeFloating();
        QTRY_VERIFY(!page);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
}

} // namespace replyfaults

// The phone report pages over replies whose rows hold bad dates, numbers and ids.
class TestPageReplyFaults : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void badRowsAreShownAsTheyCan_data() {
        using namespace replyfaults;
        QTest::addColumn<int>("screen");
        for (int i = 0; i < phoneScreens().size(); ++i) {
            // A route listed both with and without a tab needs the suffix to keep its row names
            // apart, as in CustomerTrendPage and CustomerTrendPage tab 1.
            QString name = QString::fromLatin1(phoneScreens()[i].route);
            if (phoneScreens()[i].tab >= 0)
                name += QStringLiteral(" tab %1").arg(phoneScreens()[i].tab);
            QTest::newRow(qPrintable(name)) << i;
        }
    }
    void badRowsAreShownAsTheyCan() {
        QFETCH(int, screen);
        replyfaults::spoilEveryWay(replyfaults::phoneScreens()[screen]);
    }
};

KELVO_TEST_CLASS(TestPageReplyFaults);
#include "tst_page_reply_faults.moc"
