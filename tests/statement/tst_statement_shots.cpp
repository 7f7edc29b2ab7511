/*
 * Walks the statement screens in one pass per look and saves a picture at each stop: customers,
 * their filter, suppliers, one customer's statement, then the same statement with goods lines. The
 * stops share one host, so their order matters: the filter must be closed before the next list
 * opens, and the goods switch belongs to the statement opened just before.
 */
#include "statement_fixture.h"
#include "support/gallery.h"
#include "support/test_registry.h"
#include "widgets/button/switch_button.h"
#include "widgets/dialog/modal_route.h"

using namespace stmt;

// The statement screens in both looks, for people to look at.
class TestStatementShots : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // Runs even when a check ends the test early, so the dark look does not leak into later tests.
    void cleanup() { gallery::useLook(false); }

    void shots_data() { gallery::addLooks(); }
    void shots() {
        QFETCH(bool, dark);
        gallery::useLook(dark);
        const QString look = dark ? "dark" : "light";
        const QString dir = gallery::dir("statement");
        StatementHost h;
        StatementListForm *customers = h.openList(1);
        QVERIFY(customers);
        saveShot(h, dir, "customers-" + look);
        drive::press(customers->filterButton());
        QTRY_VERIFY(!ModalRoute::stack().isEmpty());
        QTRY_VERIFY(ModalRoute::top()->findChild<StatementFilter *>()
                    && ModalRoute::top()->findChild<StatementFilter *>()->isVisible());
        QTest::qWait(400);
        saveShot(h, dir, "filter-" + look);
        for (ModalRoute *r : ModalRoute::stack())
            ModalRoute::closeOwn(r->findChild<StatementFilter *>());
        QTRY_VERIFY(ModalRoute::stack().isEmpty());
        QVERIFY(h.openList(0));
        saveShot(h, dir, "suppliers-" + look);
        StatementDetailForm *form = h.openStatement(kSiJiQing, "杭州四季青服饰批发部", 1);
        QVERIFY(form);
        saveShot(h, dir, "statement-" + look);
        drive::press(form->goodsSwitch()->button());
        // Waits for the grid to go idle after the switch, before the picture is taken.
        QVERIFY(StatementHost::waitIdle(form->gridController()));
        saveShot(h, dir, "statement-goods-" + look);
    }
};

KELVO_TEST_CLASS(TestStatementShots);
#include "tst_statement_shots.moc"
