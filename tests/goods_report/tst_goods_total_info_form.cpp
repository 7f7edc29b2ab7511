/*
 * Opens the totals form of a single goods for sales and purchases and checks its title, requests,
 * figures, lines, refusals and the step from a line to its bill. Each test picks a goods with
 * busiestGoods and goes through open(), which waits for the grid and then for the summary. Those
 * two are fetched by separate requests, which lets the figures be checked against the sum of the
 * lines. Prepared server replies must be queued before open(), because opening sends the requests.
 */
#include "goods_report_fixture.h"
#include "clock/clock.h"
#include "support/gallery.h"
#include "support/test_registry.h"
#include "util/pub_function.h"
#include "widgets/text/super_rich_text.h"

#include <QImage>

using namespace goodsrep;

namespace {

// Worked out once at program start, so all tests of a run share one period. It runs from midnight
// 365 days ago to the last second of today, which touches 366 calendar days.
const QDateTime kFrom(Clock::today().addDays(-365), QTime(0, 0));
const QDateTime kTo(Clock::today(), QTime(23, 59, 59));

// The goods with the most sale bills over the year.
int busiestGoods(TestSandbox &sb, int type) {
    // Sets of bill ids, so three lines of one bill count as one bill.
    QHash<int, QSet<int>> bills;
    for (const SandboxBooks::Line &l : world(sb).books().lines())
        if (l.alive && l.typeId == type)
            bills[l.goodsId].insert(l.billId);
    // 0 stands for "none yet" and is also the result when no line matches. On a tie the goods
    // visited first stays, and QHash promises no order, so tests must not rely on which of the
    // tied goods comes back.
    int best = 0;
    for (auto it = bills.begin(); it != bills.end(); ++it)
        if (!best || it->size() > bills[best].size())
            best = it.key();
    return best;
}

} // namespace

// One goods' totals over its bill lines, driven over the sandbox.
class TestGoodsTotalInfoForm : public QObject {
    Q_OBJECT

    std::unique_ptr<GoodsReportHost> h_;
    // Valid only between init() and cleanup(). Qt Test calls the _data functions before init(), so
    // those must not use h() or sb().
    GoodsReportHost &h() { return *h_; }
    TestSandbox &sb() { return h_->sb; }

    // goodsId must be one the sandbox knows, since the record found is read straight away. With
    // period false both times stay unset rather than getting a default.
    GoodsTotalInfoForm *open(const QString &kind, int goodsId, bool period = true) {
        const Json *g = world(sb()).goods().find(goodsId);
        const QString name = QString::fromStdString(g->value("name", std::string()));
        auto *form = new GoodsTotalInfoForm({.totalType = kind,
                                             .goodsId = goodsId,
                                             .name = name,
                                             .code = QString::fromStdString(g->value("code", std::string())),
                                             .photo = QString::fromStdString(g->value("photo", std::string())),
                                             .startTime = period ? std::optional(kFrom) : std::nullopt,
                                             .endTime = period ? std::optional(kTo) : std::nullopt});
        // The waits run the event loop, during which the form could be destroyed; the guarded
        // pointer then turns null, which ends the last wait and is what the caller receives.
        QPointer<GoodsTotalInfoForm> f(form);
        QCoro::waitFor(GoodsTotalInfoForm::open(form, name));
        GoodsReportHost::waitIdle(form->gridController());
        // An idle grid says nothing about the summary, so that is awaited on its own.
        waitUntil([f] { return !f || f->infoLoaded(); });
        return f;
    }

private Q_SLOTS:
    // Runs before each data row as well, so every row starts with a host of its own.
    void init() { h_ = std::make_unique<GoodsReportHost>(); }
    void cleanup() { h_.reset(); }

    // Titled by the goods and kind; totals and lines asked with full date-times; the figures of its kind.
    void opensWithItsFigures_data() {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QStringList>("labels");
        // The order matters, as the labels are compared as a list. Sales have six figures, ending
        // in the profit; purchases have five and no profit.
        QTest::newRow("sales") << "销售" << QStringList{"销售数量", "销售均价", "销售总额", "退货数量", "退货金额", "销售利润"};
        QTest::newRow("purchases") << "进货" << QStringList{"进货数量", "进货均价", "进货总额", "退货数量", "退货金额"};
    }
    void opensWithItsFigures() {
        QFETCH(QString, kind);
        QFETCH(QStringList, labels);
        const bool sale = kind == "销售";
        // Bill lines of type 4 are used for sales and of type 1 for purchases.
        const int goods = busiestGoods(sb(), sale ? 4 : 1);
        GoodsTotalInfoForm *form = open(kind, goods);
        QVERIFY(form);
        const QString name = QString::fromStdString(world(sb()).goods().find(goods)->value("name", std::string()));
        QCOMPARE(h().tabs->tabText(h().tabs->currentIndex()), name + kind + QStringLiteral("详情"));
        const QString from = kFrom.toString("yyyy-MM-dd HH:mm:ss.zzz"), to = kTo.toString("yyyy-MM-dd HH:mm:ss.zzz");
        QCOMPARE(itemsOf(requestsOf(sb(), sale ? kSaleInfo : kPurInfo).last()),
                 (QStringList{"goods_id=" + QString::number(goods), "start_time=" + from, "end_time=" + to}));
        // The first request is taken here because page 1 is expected; later ones could ask for
        // further pages. Comparing lists also fixes the order of the parameters.
        QCOMPARE(itemsOf(requestsOf(sb(), sale ? kSaleHistory : kPurHistory).first()),
                 (QStringList{"page=1", "page_size=50", "goods_id=" + QString::number(goods), "start_time=" + from,
                              "end_time=" + to}));
        QStringList shown;
        for (const auto &[label, value] : form->figures()) {
            shown << label;
            // The label doubles as the widget's object name, which is how the text on screen is
            // found and held against the figure.
            auto *t = form->findChild<SuperRichText *>(label);
            QVERIFY(t);
            QCOMPARE(t->text(), QStringLiteral("┋") + value + QStringLiteral("┋\n") + label);
        }
        // Catches a missing, extra or misplaced figure, which the loop above would let through.
        QCOMPARE(shown, labels);
        // 总额 − 退货金额 is what the lines add up to.
        double total = 0;
        for (const MosraRowPtr &r : form->gridController()->rows())
            total += numberIn(r, "total");
        // A total absent from the reply counts as 0.
        const double net = sale ? form->saleInfo()->saleTotal.value_or(0) - form->saleInfo()->backTotal.value_or(0)
                                : form->purInfo()->purTotal.value_or(0) - form->purInfo()->backTotal.value_or(0);
        // The sum is complete only if the first page is also the last; otherwise this check is
        // skipped. Each row may add a rounding difference of 0.05, so 12 rows allow less than
        // 0.60. An empty grid fails, as 0 is not below 0.
        if (form->gridController()->isLastPage())
            QVERIFY(std::abs(total - net) < 0.05 * form->gridController()->rows().size());
        // Profit text must be present for sales and empty for purchases.
        QCOMPARE(cellText(form->gridController(), 0, "profit").isEmpty(), !sale);
        QVERIFY(!cellText(form->gridController(), 0, "type_id").isEmpty());
    }

    // A refused summary leaves every figure 0 and says why; a refused page adds no rows.
    void refusalsLeaveZerosAndNoRows() {
        // Queued ahead of open(), so that the form's own first requests meet the refusals.
        sb().server().answerNext("GET", kSaleInfo, SandboxReply::refusal(QStringLiteral("统计服务繁忙")));
        sb().server().answerNext("GET", kSaleHistory, SandboxReply::refusal(QStringLiteral("明细服务繁忙")));
        GoodsTotalInfoForm *form = open(QStringLiteral("销售"), busiestGoods(sb(), 4));
        QTRY_VERIFY(h().toasts.texts().join(u'|').contains(QStringLiteral("统计服务繁忙")));
        // Zero is written by a different rounding function for prices, quantities and amounts, so
        // the label picks which one to expect: 销售均价 takes roundToPrice, 退货数量 takes roundToQty and
        // 销售利润 falls through to roundToTotal.
        for (const auto &[label, value] : form->figures())
            QCOMPARE(value, label.contains(QStringLiteral("均价")) ? roundToPrice(0.0) : label.contains(QStringLiteral("数量")) ? roundToQty(0.0) : roundToTotal(0.0));
        QVERIFY(drive::shows(form, QStringLiteral("┋") + roundToTotal(0.0) + QStringLiteral("┋\n销售利润")));
        QCOMPARE(form->gridController()->rows().size(), 0);
    }

    // The third of twenty lines opens its bill with the twenty as previous/next.
    void thirdLineOpensItsBill() {
        const int goods = busiestGoods(sb(), 4);
        GoodsTotalInfoForm *form = open(QStringLiteral("销售"), goods);
        FormGridController *c = form->gridController();
        QVERIFY(c->rows().size() >= 20);
        // Trimming from the end leaves row 2 in place and makes the expected list length exact,
        // whatever number of lines the goods had.
        while (c->rows().size() > 20)
            c->deleteRow({c->rows().last()});
        QCOMPARE(c->rows().size(), 20);
        // Read before the double click, so the expected ids come from the line itself and not from
        // the bill that opens.
        const int billId = int(numberIn(c->rows()[2], "id"));
        const int typeId = int(numberIn(c->rows()[2], "type_id"));
        GoodsReportHost::doubleClick(form->grid(), 2, QStringLiteral("qty"));
        QTRY_VERIFY(h().current());
        GoodsBillForm *bill = h().current();
        QCOMPARE(bill->formArgs().billId, std::optional<int>(billId));
        QCOMPARE(bill->formArgs().typeId, typeId);
        // Twenty entries show that the list follows the rows now in the grid, not all those the
        // server sent. Index 2 must be the clicked line, or previous and next would start from the
        // wrong bill.
        QCOMPARE(bill->formArgs().nextBillList.size(), 20);
        QVERIFY(bill->formArgs().nextBillList[2] == (BillListItem{billId, typeId}));
    }

    // 1440 × 900, light and dark: a detail of each kind.
    void gallery_data() { gallery::addLooks(); }
    void gallery() {
        QFETCH(bool, dark);
        gallery::useLook(dark);
        // A fixed size set before the forms open keeps the pictures comparable between looks.
        h().win->resize(1440, 900);
        for (const QString kind : {QStringLiteral("销售"), QStringLiteral("进货")}) {
            GoodsTotalInfoForm *form = open(kind, busiestGoods(sb(), kind == "销售" ? 4 : 1));
            // Gives the window time to lay out and paint before it is grabbed.
            QTest::qWait(200);
            const QImage shot = h().win->grab().toImage();
            QVERIFY(gallery::notBlank(shot));
            // Kind and look are both in the name, as in info_sale_dark.png, so the four pictures
            // do not overwrite each other.
            QVERIFY(shot.save(gallery::dir("goods_report") + QStringLiteral("/info_%1_%2.png")
                                                                 .arg(kind == "销售" ? "sale" : "pur")
                                                                 .arg(dark ? "dark" : "light")));
            Q_UNUSED(form);
        }
        // Goes back to the light look, which would otherwise carry over into tests run later in
        // the same process.
        gallery::useLook(false);
    }
};

// The class with Q_OBJECT is defined in a .cpp, so its generated moc code has to be included below
// it.
KELVO_TEST_CLASS(TestGoodsTotalInfoForm);
#include "tst_goods_total_info_form.moc"
