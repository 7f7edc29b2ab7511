/*
 * Runs the customer sales model against a sandbox server and checks both directions: the query
 * items a list call sends, and the sums that come back. Expected amounts are added up again from
 * the sandbox's book lines over one shared period, and the same period goes into the model's
 * drawer filter. The list rows, their grand total, one customer's detail and that customer's paged
 * history have to agree on it. A new sandbox must be signed in before a test calls the model.
 */
#include "cust_report_fixture.h"
#include "clock/clock.h"
#include "model/cust_total_model.h"
#include "sandbox_partners.h"
#include "support/test_registry.h"
#include "support/toast_recorder.h"

using namespace custrep;

namespace {

// Fixed once at start-up, so the drawer filter and the expected sums work on the same two days
// even when the run passes midnight.
const Period kYear{Clock::today().addDays(-365), Clock::today()};

// Ends at 23:59:59 so that the last day counts in full, as it does in customerAmount, which tests
// whole days.
CustReportDrawerData yearDrawer() {
    CustReportDrawerData d;
    d.startTime = QDateTime(kYear.first, QTime(0, 0));
    d.endTime = QDateTime(kYear.last, QTime(23, 59, 59));
    return d;
}

// A customer's sales less returns over the year, straight from the books' lines.
double customerAmount(TestSandbox &sb, int tpId) {
    double amount = 0;
    // Type 5 lines are subtracted and lines no longer alive are skipped: a type 4 line of 100 and
    // a type 5 line of 30 give 70.
    for (const SandboxBooks::Line &l : world(sb).books().lines())
        if (l.alive && l.tpId == tpId && (l.typeId == 4 || l.typeId == 5) && kYear.holds(l.day()))
            amount += (l.typeId == 5 ? -1 : 1) * l.amount;
    return amount;
}

} // namespace

// The customer sales calls as the service receives them, and the sandbox's
// answers checked against the books' posted lines.
class TestCustTotalModel : public QObject {
    Q_OBJECT

    std::unique_ptr<TestSandbox> sb_;
    TestSandbox &sb() { return *sb_; }

private Q_SLOTS:
    void init() {
        sb_ = std::make_unique<TestSandbox>();
        nettest::signIn(*sb_);
    }
    void cleanup() { sb_.reset(); }

    void listQueries_data() {
        QTest::addColumn<bool>("filled");
        QTest::addColumn<QString>("q");
        QTest::addColumn<QStringList>("items");
        QTest::newRow("no filter") << false << "" << QStringList{"page=1", "page_size=50", "desc="};
        QTest::newRow("a blank is sent as is") << false << " " << QStringList{"page=1", "page_size=50", "desc=", "q= "};
        // Values pass through unchecked: "abc" stays as a maximum, and a minimum total of 10 may
        // exceed its maximum of 2. Times shrink to dates, label ids are joined by a comma, and the
        // partner's name is not sent.
        QTest::newRow("the whole filter in order")
            << true << "四季青"
            << QStringList{"page=1", "page_size=50", "desc=", "q=四季青", "min_qty=1", "max_qty=abc", "min_total=10",
                           "max_total=2", "start_time=2026-03-01", "end_time=2026-03-31", "whse_id=1", "owner_id=5",
                           "tp_id=2", "label_list=1,3"};
    }
    void listQueries() {
        QFETCH(bool, filled);
        QFETCH(QString, q);
        QFETCH(QStringList, items);
        CustTotalModel m;
        if (filled) {
            m.drawerData = {.minQty = "1", .maxQty = "abc", .minTotal = "10", .maxTotal = "2", .labelIds = {1, 3},
                            .startTime = QDateTime(QDate(2026, 3, 1), QTime(0, 0)),
                            .endTime = QDateTime(QDate(2026, 3, 31), QTime(23, 59, 59)),
                            .tp = Json{{"id", 2}, {"name", "杭州四季青服饰批发部"}},
                            .whse = Json{{"id", 1}},
                            .owner = Json{{"id", 5}}};
        }
        QCoro::waitFor(m.getCustSaleList(1, 50, q));
        QCOMPARE(itemsOf(requestsOf(sb(), kCustList).last()), items);
    }

    // A year's rows: each equals the customer's posted sales less returns; the
    // footer over all pages equals the report centre's sales less returns.
    void figuresAgreeWithTheBooks() {
        CustTotalModel m;
        m.drawerData = yearDrawer();
        double total = 0;
        int rows = 0;
        // A page with fewer than 50 rows ends the loop, so exactly 100 rows take three calls, the
        // last one empty.
        for (int page = 1;; ++page) {
            const auto data = QCoro::waitFor(m.getCustSaleList(page, 50, QString()));
            QVERIFY(data);
            for (const CustSaleListDataLs &r : data->ls) {
                ++rows;
                total += r.total.value_or(0);
                QVERIFY(std::abs(r.total.value_or(0) - customerAmount(sb(), r.id.value_or(0))) < 0.01);
            }
            if (data->ls.size() < 50)
                break;
        }
        // Keeps the checks in the loop from passing on an empty or nearly empty list.
        QVERIFY(rows > 5);
        const LineSums all = sumLines(sb(), kYear, 4, 5);
        // The tolerance grows with the rows because each one may be off by up to a cent: 120 rows
        // allow 1.20.
        QVERIFY(std::abs(total - all.amount) < 0.01 * rows);

        // 杭州四季青服饰批发部: its detail's 销售总额 − 退货金额 and its history add up to the row.
        const auto found = QCoro::waitFor(m.getCustSaleList(1, 50, QStringLiteral("四季青")));
        QVERIFY(found && !found->ls.isEmpty());
        const CustSaleListDataLs row = found->ls.first();
        const auto info = QCoro::waitFor(m.getCustSaleInfo(row.id.value_or(0), m.drawerData.startTime, m.drawerData.endTime));
        QVERIFY(info);
        // The fallback of -1 makes a row without a total fail, even if the detail's two sums are
        // missing too and give 0.
        QCOMPARE(info->saleTotal.value_or(0) - info->backTotal.value_or(0), row.total.value_or(-1));
        double lines = 0, qty = 0;
        for (int page = 1;; ++page) {
            const auto h = QCoro::waitFor(
                m.getCustSaleHistory(row.id.value_or(0), m.drawerData.startTime, m.drawerData.endTime, page, 50));
            // Lines are added with their own signs, so returns have to arrive as negative amounts
            // and quantities to reach the row's net figures.
            for (const CustSaleHistoryData &l : h) {
                lines += l.total.value_or(0);
                qty += l.qty.value_or(0);
            }
            if (h.size() < 50)
                break;
        }
        QVERIFY(std::abs(lines - row.total.value_or(0)) < 0.05);
        QVERIFY(std::abs(qty - row.qty.value_or(0)) < 1e-6);
    }

    // A range that is no number is refused with its reason; the levels count the customers.
    void refusalsAndLevels() {
        ToastRecorder toasts;
        Toast::setPresenter(&toasts);
        CustTotalModel m;
        m.drawerData.minTotal = QStringLiteral("abc");
        QVERIFY(!QCoro::waitFor(m.getCustSaleList(1, 50, QString())));
        QVERIFY(toasts.texts().join(u'|').contains(QStringLiteral("min_total")));
        Toast::setPresenter(nullptr);
        const auto levels = QCoro::waitFor(CustTotalModel::levelCount());
        QVERIFY(!levels.isEmpty());
        int counted = 0, customers = 0, named = 0;
        for (const auto &l : levels) {
            counted += l.count.value_or(0);
            // each level by the firm's own name for it
            const Json level = SandboxWorld::findIn(world(sb()).priceLevels, l.levelId.value_or(0));
            QCOMPARE(l.levelName.value_or(QString()), QString::fromStdString(level.value("name", std::string())));
            named += l.levelName.value_or(QString()).isEmpty() ? 0 : 1;
        }
        // Both sides of the name comparison fall back to an empty string, so at least one real
        // name is required here.
        QVERIFY(named > 0);
        // Partners of type 1 are the customers; the counts of the levels must add up to their
        // number.
        for (const Json &p : world(sb()).partners().all())
            customers += p.value("type", 0) == 1 ? 1 : 0;
        QCOMPARE(counted, customers);
    }
};

KELVO_TEST_CLASS(TestCustTotalModel);
#include "tst_cust_total_model.moc"
