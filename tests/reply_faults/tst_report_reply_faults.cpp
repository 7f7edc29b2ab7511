#include "reply_faults_fixture.h"

#include "support/test_registry.h"
#include "widgets/dialog/modal_route.h"
#include "widgets/tabBar/text_tab_bar.h"

#include <QAbstractButton>

namespace replyfaults {

struct Screen {
    const char *route;
    Json args;
    int tab = -1; // a tab of the screen's own bar pressed once it loaded
    bool stock = false; // stock and money reports: a class of their own, for time
    bool part = false;  // shows only some of the reply's rows by design (the statements' subjects)
};

inline const QList<Screen> &formScreens() {
    static const QList<Screen> all{
        {"BillTotalForm", {{"typeId", 4}}},
        {"OverallTotalForm", nullptr},
        {"CustTotalListForm", nullptr},
        {"GoodsTotalListForm", {{"totalType", "sale"}}},
        {"GoodsJxcListForm", nullptr},
        {"CustomerTrendForm", nullptr},
        {"CustomerTrendForm", nullptr, 1},
        {"SaleTrendForm", nullptr},
        {"SaleTrendForm", nullptr, 1},
        {"PerformanceForm", nullptr},
        {"PriceTrackForm", nullptr, -1, true},
        {"StatementListForm", {{"tpType", 1}}, -1, true},
        {"FinanceForm", {{"title", "利润表"}}, -1, true, true},
        {"FinanceForm", {{"title", "资产负债"}}, -1, true, true},
        {"FinanceCashForm", nullptr, -1, true},
        {"StockQueryForm", nullptr, -1, true},
        {"StockWarnListForm", nullptr, -1, true},
        {"BatchExpQueryForm", nullptr, -1, true},
    };
    return all;
}

inline QString screenName(const Screen &s) {
    QString name = QString::fromLatin1(s.route);
    if (!s.args.is_null())
        name += QString::fromStdString(s.args.dump());
    if (s.tab >= 0)
        name += QStringLiteral(" tab %1").arg(s.tab);
    return name;
}

} // namespace replyfaults

namespace replyfaults {

// One desktop report screen over each kind of spoiled reply in turn.
inline void spoilEveryWay(const Screen &s) {
    ReportScreens h;
    const QString route = QString::fromLatin1(s.route);
    const auto openScreen = [&]() -> QWidget * {
        QWidget *screen = h.open(route, s.args);
        auto *bar = screen && s.tab >= 0 ? screen->findChild<TextTabBar *>() : nullptr;
        if (bar) {
            drive::press(bar->tabButtons().at(s.tab));
            ReportScreens::settle();
        }
        return screen;
    };
    // The service's own replies first, to spoil them.
    QPointer<QWidget> first = openScreen();
    QVERIFY2(first, s.route);
    SpoiledAnswers answers{.server = h.sb.server(), .calls = reportCalls(h.sb.server())};
    QVERIFY2(!answers.calls.isEmpty(), "the screen asked no report");
    h.tabs->removeTab(h.tabs->indexOfPage(first));
    QTRY_VERIFY(!first);

    for (Spoil spoil : allSpoils()) {
        const QByteArray what = (QString::fromLatin1(s.route) + u' ' + spoilName(spoil)).toUtf8();
        h.sb.server().clearRequests();
        const int intact = answers.arm(spoil);
        QPointer<QWidget> screen = openScreen();
        QVERIFY2(screen, what.constData());
        ReportScreens::paintAll();
        if (!s.part && !screen->findChildren<FormGrid *>().isEmpty())
            QVERIFY2(gridRows(screen) >= intact,
                     qPrintable(QStringLiteral("%1: %2 rows shown of %3 intact")
                                    .arg(QString::fromUtf8(what)).arg(gridRows(screen)).arg(intact)));
        QVERIFY2(screen->isVisible(), what.constData());
        driveGrids(screen); // a double click may open another tab over it
        ReportScreens::paintAll();
        closeFloating();
        QVERIFY2(screen, what.constData());
        answers.disarm();
        h.tabs->removeTab(h.tabs->indexOfPage(screen));
        QTRY_VERIFY(!screen);
        for (int i = h.tabs->count() - 1; i >= 1; --i) // what a double click opened
            h.tabs->removeTab(i);
        // the views a grid let go of go at the next turn of the loop
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
}

} // namespace replyfaults

// The sales and customer reports over replies whose rows hold bad dates, numbers and ids:
// the program goes on, each screen shows the rows it can, nothing escapes.
class TestReportReplyFaults : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void badRowsAreShownAsTheyCan_data() {
        using namespace replyfaults;
        QTest::addColumn<int>("screen");
        for (int i = 0; i < formScreens().size(); ++i)
            if (!formScreens()[i].stock)
                QTest::newRow(qPrintable(screenName(formScreens()[i]))) << i;
    }
    void badRowsAreShownAsTheyCan() {
        QFETCH(int, screen);
        replyfaults::spoilEveryWay(replyfaults::formScreens()[screen]);
    }
};

// The stock and money reports the same way.
class TestStockReplyFaults : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void badRowsAreShownAsTheyCan_data() {
        using namespace replyfaults;
        QTest::addColumn<int>("screen");
        for (int i = 0; i < formScreens().size(); ++i)
            if (formScreens()[i].stock)
                QTest::newRow(qPrintable(screenName(formScreens()[i]))) << i;
    }
    void badRowsAreShownAsTheyCan() {
        QFETCH(int, screen);
        replyfaults::spoilEveryWay(replyfaults::formScreens()[screen]);
    }
};

KELVO_TEST_CLASS(TestReportReplyFaults);
KELVO_TEST_CLASS(TestStockReplyFaults);
#include "tst_report_reply_faults.moc"
