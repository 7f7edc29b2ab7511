/*
 * Drives the detail of one customer's sales over the sandbox server and holds it against two
 * independent sources: the report model asked directly and the books' own lines. open() builds the
 * form from a customer record, opens it and waits for grid and summary, so a test starts with the
 * first page and the figures in place. Tests then read the recorded requests, the figure widgets
 * and the grid rows. The host is made anew for each test, and records returned by reference live
 * only as long as it does.
 */
#include "cust_report_fixture.h"
#include "clock/clock.h"
#include "finance/finance_fixture.h"
#include "support/gallery.h"
#include "support/test_registry.h"
#include "util/pub_function.h"
#include "widgets/goods/goods_widget.h"
#include "widgets/text/super_rich_text.h"

#include <QImage>

using namespace custrep;

namespace {

// Worked out once at start-up and shared by the whole file, so the form's period and the period
// used to sum the books cannot drift apart.
const Period kInfoYear{Clock::today().addDays(-365), Clock::today()};
// Depends on kInfoYear, which has to stay defined above: objects of one source file are
// initialised in the order they are written.
const QDateTime kFrom(kInfoYear.first, QTime(0, 0));
// Ends at the last second of the day, so that a sale dated today still falls inside the period.
const QDateTime kTo(kInfoYear.last, QTime(23, 59, 59));

// A missing key gives an empty string, so a customer without a phone or photo needs no special
// case.
QString text(const Json &j, const char *key) { return QString::fromStdString(j.value(key, std::string())); }

} // namespace

// One customer's sales over a period, driven over the sandbox.
class TestCustTotalInfoForm : public QObject {
    Q_OBJECT

    std::unique_ptr<CustReportHost> h_;
    // Valid only between init() and cleanup(); outside them h_ is empty.
    CustReportHost &h() { return *h_; }
    TestSandbox &sb() { return h_->sb; }

    // Needs the sandbox to hold a customer of exactly this name, as the pointer is followed
    // unchecked. The reference points into the sandbox's own records, so a test that wants to
    // alter one takes a copy.
    const Json &sijiqing() { return *customerNamed(sb(), QStringLiteral("杭州四季青服饰批发部")); }

    // `tel` has three cases: left out, the record's phone is used; a text replaces it; an empty
    // text still counts as given and opens the form without a phone. With `period` false both ends
    // stay unset.
    CustTotalInfoForm *open(const Json &customer, bool period = true, std::optional<QString> tel = std::nullopt) {
        auto *form = new CustTotalInfoForm({.tpId = customer.value("id", 0),
                                            .tel = tel ? tel : std::optional(text(customer, "tel")),
                                            .name = text(customer, "name"),
                                            .img = text(customer, "img"),
                                            .startTime = period ? std::optional(kFrom) : std::nullopt,
                                            .endTime = period ? std::optional(kTo) : std::nullopt});
        // The guarded pointer turns null if the form is deleted during the waits, which ends the
        // last wait early and hands the caller a null to check.
        QPointer<CustTotalInfoForm> f(form);
        QCoro::waitFor(CustTotalInfoForm::open(form));
        GoodsReportHost::waitIdle(form->gridController());
        waitUntil([f] { return !f || f->infoLoaded(); });
        return f;
    }

private Q_SLOTS:
    // Qt Test runs this before every data row as well, so a sale posted by one row is made in that
    // row's own host.
    void init() { h_ = std::make_unique<CustReportHost>(); }
    // Runs even after a failed check has left the test early, so the host is gone before the next
    // one is built.
    void cleanup() { h_.reset(); }

    // Titled by the customer; summary and bills asked with full date-times, or with no dates
    // for an open period; the six figures as rounded.
    void opensWithItsFigures_data() {
        QTest::addColumn<bool>("period");
        QTest::newRow("a year") << true;
        QTest::newRow("no period") << false;
    }
    void opensWithItsFigures() {
        QFETCH(bool, period);
        const Json &c = sijiqing();
        const QString id = QString::number(c.value("id", 0));
        CustTotalInfoForm *form = open(c, period);
        QVERIFY(form);
        QCOMPARE(h().tabs->tabText(h().tabs->currentIndex()), text(c, "name") + QStringLiteral("销售详情"));
        // The detail sends times down to milliseconds, so the period ends in "23:59:59.000"; the
        // list report sends bare days instead.
        const QStringList dates = period ? QStringList{"start_time=" + kFrom.toString("yyyy-MM-dd HH:mm:ss.zzz"),
                                                       "end_time=" + kTo.toString("yyyy-MM-dd HH:mm:ss.zzz")}
                                         : QStringList{};
        // The items are compared as a whole list, so an extra, missing or reordered parameter
        // fails too. The grid may ask for further pages, hence first() for the bills.
        QCOMPARE(itemsOf(requestsOf(sb(), kCustInfo).last()), QStringList({"tp_id=" + id}) + dates);
        QCOMPARE(itemsOf(requestsOf(sb(), kCustHistory).first()),
                 QStringList({"page=1", "page_size=50", "tp_id=" + id}) + dates);
        QStringList labels;
        // Each label serves twice: as the object name that finds the widget and as the second line
        // of its text.
        for (const auto &[label, value] : form->figures()) {
            labels << label;
            auto *t = form->findChild<SuperRichText *>(label);
            QVERIFY(t);
            QCOMPARE(t->text(), QStringLiteral("┋") + value + QStringLiteral("┋\n") + label);
        }
        // Fixes the order as well as the names; the checks by index below rely on 1 being the
        // average price and 2 the sales total.
        QCOMPARE(labels, (QStringList{"销售数量", "销售均价", "销售总额", "退货数量", "退货金额", "销售利润"}));
        const CustSaleInfoData &info = *form->info();
        QCOMPARE(form->figures()[2].second, roundToTotal(std::optional<double>(info.saleTotal.value_or(0))));
        QCOMPARE(form->figures()[1].second, roundToPrice(std::optional<double>(info.price.value_or(0))));
        QVERIFY(drive::shows(form, text(c, "tel")));
        QVERIFY(drive::shows(form, text(c, "name")));
        QVERIFY(!cellText(form->gridController(), 0, "type_id").isEmpty());
    }

    // 销售总额 − 退货金额 is the list row's 金额; the grid's footer over all its pages its 数量 and 金额.
    void detailAddsUpToTheRow() {
        const Json &c = sijiqing();
        CustTotalModel m;
        m.drawerData.startTime = kFrom;
        m.drawerData.endTime = kTo;
        // Asks the list report's own request for the same period, narrowed by name. Exactly one
        // hit is required, otherwise first() could be another customer.
        const auto found = QCoro::waitFor(m.getCustSaleList(1, 50, text(c, "name")));
        QVERIFY(found && found->ls.size() == 1);
        const CustSaleListDataLs row = found->ls.first();
        CustTotalInfoForm *form = open(c);
        // Only loaded rows are counted at the end, so every page has to be in first.
        QVERIFY(CustReportHost::loadAll(form->grid()));
        const CustSaleInfoData &info = *form->info();
        QVERIFY(std::abs(info.saleTotal.value_or(0) - info.backTotal.value_or(0) - row.total.value_or(0)) < 0.005);
        MosraGrid *grid = form->grid()->grid();
        double qty = 0, total = 0;
        for (const MosraColumnPtr &col : form->gridController()->columns()) {
            if (col->field == "qty")
                qty = grid->footerTotal(*col);
            if (col->field == "total")
                total = grid->footerTotal(*col);
        }
        QVERIFY2(std::abs(qty - row.qty.value_or(0)) < 1e-6, qPrintable(QString::number(qty)));
        QVERIFY2(std::abs(total - row.total.value_or(0)) < 0.05, qPrintable(QString::number(total)));
        // The grid has one row per bill while the books have one entry per line: a bill of three
        // lines adds its id three times to the set and is expected once.
        QCOMPARE(form->gridController()->rows().size(), qsizetype(customerSums(sb(), kInfoYear, c.value("id", 0)).bills.size()));
    }

    // A sale posted over HTTP shows after F5 pressed in the grid; one posted through the bill
    // model shows at once: 销售总额 is the books' new figure and the grid lists the new bill.
    void followsTheBooks_data() { financetest::addReloadWays(); }
    void followsTheBooks() {
        QFETCH(bool, byKey);
        const Json &c = sijiqing();
        const int tpId = c.value("id", 0);
        CustTotalInfoForm *form = open(c);
        QVERIFY(form);
        // Looks the widget up on each call, so it still works if a reload replaces it, and gives
        // an empty text while there is none.
        const auto shownTotal = [&] {
            auto *t = form->findChild<SuperRichText *>(QStringLiteral("销售总额"));
            return t ? t->text() : QString();
        };
        const QString before = shownTotal();
        const qsizetype asked = requestsOf(sb(), kCustHistory).size();
        if (byKey) {
            QVERIFY(financetest::postCashBill(sb().server(), 4, tpId, 4321, 1, QStringLiteral("1001"), Clock::today()) > 0);
            // Nothing has told the form of a sale sent straight to the server, so no new request
            // may have gone out; the reload checked below is then the key's doing.
            QCOMPARE(requestsOf(sb(), kCustHistory).size(), asked);
            QVERIFY(financetest::pressF5In(form->grid(), CustReportHost::cellCenter(form->grid(), 0, "tp_name")));
        } else {
            QVERIFY(billform::postedSale(sb()) > 0);
        }
        // A second model fetches the expected figure, so it does not come from the form under
        // test.
        CustTotalModel books;
        const auto info = QCoro::waitFor(books.getCustSaleInfo(tpId, kFrom, kTo));
        QVERIFY(info);
        const QString after = QStringLiteral("┋") + roundToTotal(std::optional<double>(info->saleTotal.value_or(0))) +
                              QStringLiteral("┋\n销售总额");
        // Proves that the sale counts for this customer and period; with an unchanged figure the
        // wait below would pass without any reload.
        QVERIFY(after != before);
        QTRY_COMPARE_WITH_TIMEOUT(shownTotal(), after, 20000);
        // Both halves are needed: a grid that has not begun to reload is idle too.
        QTRY_VERIFY_WITH_TIMEOUT(requestsOf(sb(), kCustHistory).size() > asked && !form->gridController()->isLoading(), 20000);
        QVERIFY(CustReportHost::loadAll(form->grid()));
        QCOMPARE(form->gridController()->rows().size(), qsizetype(customerSums(sb(), kInfoYear, tpId).bills.size()));
    }

    // Without a phone only the name; without a photo the placeholder, which a click leaves as it is.
    void withoutPhoneOrPhoto() {
        // A copy, so that emptying the photo leaves the sandbox's record alone.
        Json c = sijiqing();
        c["img"] = "";
        CustTotalInfoForm *form = open(c, true, QString());
        QVERIFY(form);
        QVERIFY(!form->findChild<QWidget *>(QStringLiteral("custTel")));
        QVERIFY(drive::shows(form, text(c, "name")));
        auto *photo = form->findChild<GoodsImageWidget *>();
        QVERIFY(photo);
        QVERIFY(photo->previewUrl().isEmpty());
        const qsizetype routes = ModalRoute::stack().size();
        drive::click(photo);
        // Gives a preview time to open; without the pause the unchanged count would match at once
        // and prove nothing.
        QTest::qWait(100);
        QTRY_COMPARE(ModalRoute::stack().size(), routes);
    }

    // A refused summary leaves every figure 0 and says why; a refused page adds no rows.
    void refusalsLeaveZerosAndNoRows() {
        // Both answers are set before the form opens, because opening it sends both requests.
        sb().server().answerNext("GET", kCustInfo, SandboxReply::refusal(QStringLiteral("统计服务繁忙")));
        sb().server().answerNext("GET", kCustHistory, SandboxReply::refusal(QStringLiteral("明细服务繁忙")));
        CustTotalInfoForm *form = open(sijiqing());
        QTRY_VERIFY(h().toasts.texts().join(u'|').contains(QStringLiteral("统计服务繁忙")));
        QVERIFY(!form->info());
        // The expected zero depends on the kind of figure, told by its label: 销售均价 is rounded as a
        // price, 退货数量 as a quantity, 销售利润 as a total.
        for (const auto &[label, value] : form->figures())
            QCOMPARE(value, label.contains(QStringLiteral("均价"))   ? roundToPrice(0.0)
                            : label.contains(QStringLiteral("数量")) ? roundToQty(0.0)
                                                                     : roundToTotal(0.0));
        QVERIFY(drive::shows(form, QStringLiteral("┋") + roundToTotal(0.0) + QStringLiteral("┋\n销售利润")));
        QCOMPARE(form->gridController()->rows().size(), 0);
    }

    // The third row opens its bill with every loaded row as previous/next.
    void thirdRowOpensItsBill() {
        CustTotalInfoForm *form = open(sijiqing());
        FormGridController *c = form->gridController();
        // Rows count from 0, so index 2 is the third and needs at least three loaded.
        QVERIFY(c->rows().size() >= 3);
        const int billId = int(numberIn(c->rows()[2], "id"));
        const int typeId = int(numberIn(c->rows()[2], "type_id"));
        const qsizetype loaded = c->rows().size();
        GoodsReportHost::doubleClick(form->grid(), 2, QStringLiteral("qty"));
        QTRY_VERIFY(h().current());
        GoodsBillForm *bill = h().current();
        QCOMPARE(bill->formArgs().billId, std::optional<int>(billId));
        QCOMPARE(bill->formArgs().typeId, typeId);
        QCOMPARE(bill->formArgs().nextBillList.size(), loaded);
        // Checks the position too: the opened bill sits at the same index in the previous/next
        // list as in the grid.
        QVERIFY(bill->formArgs().nextBillList[2] == (BillListItem{billId, typeId}));
    }

    // 1440 × 900, light and dark.
    void gallery_data() { gallery::addLooks(); }
    void gallery() {
        QFETCH(bool, dark);
        gallery::useLook(dark);
        h().win->resize(1440, 900);
        CustTotalInfoForm *form = open(sijiqing());
        QVERIFY(form);
        QTest::qWait(200);
        const QImage shot = h().win->grab().toImage();
        QVERIFY(gallery::notBlank(shot));
        QVERIFY(shot.save(gallery::dir("cust_report") + QStringLiteral("/info_%1.png").arg(dark ? "dark" : "light")));
        // Back to the light look, so that later tests do not start dark.
        gallery::useLook(false);
    }
};

// The .moc include below is needed because the Q_OBJECT class is defined in a source file, not in
// a header.
KELVO_TEST_CLASS(TestCustTotalInfoForm);
#include "tst_cust_total_info_form.moc"
