// The ledgers, the cash report, the statement list, staff performance and the
// price track on the report frame: each follows bills and F5, its total row
// and count are the whole result's as the test sums the sandbox's stores, its
// figures are painted whole in the large firm, and its export is the grid.
#include "finance/finance_fixture.h"
#include "price_track/price_track_fixture.h"
#include "stock_report/frame_checks.h"

#include "forms/report/finance/finance_cash_form.h"
#include "forms/report/finance/finance_detail_form.h"
#include "forms/report/owner/performance_form.h"
#include "forms/report/price/price_track_form.h"
#include "forms/report/statement/statement_list_form.h"
#include "sandbox_partners.h"
#include "sandbox_price_track.h"
#include "support/test_registry.h"
#include "util/state_notify.h"

#include <QApplication>
#include <QScopeGuard>

using namespace stocktest;
using namespace framecheck;

namespace framescreens {

constexpr QSize kWindow(1280, 800);
constexpr int kLong = 160000;

// What the whole result holds: sums by field and the row count.
struct Whole {
    QHash<QString, double> sums;
    qint64 count = 0;
};

double cents(double v) { return std::round(v * 100) / 100; }

// The 水电费 bills of the last half year: their ledger.
constexpr const char *kSubject = "640302";
QDate ledgerStart() { return Clock::today().addDays(-180); }

Whole ledgerWhole(TestSandbox &sb, ReportFrame *) {
    Whole w;
    double total = 0;
    for (const Json &b : financetest::postedBills(sb, ledgerStart(), Clock::today()))
        if (const double m = financetest::subjectMoney(b, kSubject); m != 0) {
            total += m;
            ++w.count;
        }
    w.sums.insert(QStringLiteral("total"), cents(total));
    return w;
}

// The bills' nets on each money account within the period, the rows per
// shop and account (and day, when 统计日期 is ticked).
Whole cashWhole(TestSandbox &sb, ReportFrame *frame) {
    const bool byDay = static_cast<FinanceCashForm *>(frame)->dateBox()->value();
    const QDate from = Clock::today().addDays(-30), to = Clock::today();
    QHash<QPair<int, QString>, double> perBill;
    QSet<QString> groups;
    for (const SandboxMoneyMove &m : SandboxMoney::of(sb.server()).moves()) {
        const QDate d = QDate::fromString(m.date.left(10), Qt::ISODate);
        if (!d.isValid() || d < from || d > to)
            continue;
        perBill[{m.billId, m.code}] += m.money;
        groups.insert(QStringLiteral("%1 %2 %3").arg(m.shopId).arg(m.code, byDay ? m.date.left(10) : QString()));
    }
    double in = 0, out = 0;
    for (const double net : std::as_const(perBill))
        (net > 0 ? in : out) += net;
    return {{{QStringLiteral("receipt_total"), cents(in)}, {QStringLiteral("pay_total"), cents(-out)}},
            qint64(groups.size())};
}

Whole statementWhole(TestSandbox &sb, ReportFrame *) {
    const SandboxPartners &partners = SandboxWorld::of(sb.server()).partners();
    double debt = 0, total = 0, bills = 0;
    qint64 count = 0;
    for (const Json &p : partners.all()) {
        if (p.value("type", -1) != 1)
            continue;
        ++count;
        debt += cents(financetest::num(p, "debt"));
        if (const Json *a = partners.account(p.value("id", 0))) {
            total += cents(financetest::num(*a, "bill_total"));
            bills += financetest::num(*a, "bill_count");
        }
    }
    return {{{QStringLiteral("debt"), cents(debt)}, {QStringLiteral("bill_total"), cents(total)},
             {QStringLiteral("bill_count"), bills}},
            count};
}

// Sales and returns of the period the screen shows, by the posted bills.
Whole performanceWhole(TestSandbox &sb, ReportFrame *frame) {
    auto *form = static_cast<PerformanceForm *>(frame);
    double sale = 0, back = 0, bills = 0;
    for (const Json &b : financetest::postedBills(sb, form->periodStart()->date(), form->periodEnd()->date())) {
        const int type = b.value("type_id", 0);
        if (type == 4) {
            sale += financetest::num(b, "final_total");
            ++bills;
        } else if (type == 5) {
            back += financetest::num(b, "final_total");
        }
    }
    return {{{QStringLiteral("sale_total"), cents(sale)}, {QStringLiteral("back_total"), cents(back)},
             {QStringLiteral("sale_bill_count"), bills}},
            qint64(SandboxWorld::of(sb.server()).owners.size())};
}

Whole priceTrackWhole(TestSandbox &sb, ReportFrame *) {
    const auto all = SandboxWorld::of(sb.server()).priceTrack().latest(SandboxPriceTrack::ListSort::none, false);
    return {{}, qint64(all.size())};
}

struct Screen {
    std::function<ReportFrame *()> make;
    QString url;
    std::function<Whole(TestSandbox &, ReportFrame *)> whole;
    QString exportName;
};

const QHash<QString, Screen> &screens() {
    static const QHash<QString, Screen> all{
        {QStringLiteral("ledger"),
         {[] {
              FinanceTotalData s;
              s.subjectCode = QString::fromLatin1(kSubject);
              s.subjectName = QStringLiteral("水电费");
              s.total = 0;
              return new FinanceDetailForm(s, financetest::dayStart(ledgerStart()),
                                           financetest::dayEnd(Clock::today()), std::nullopt);
          },
          QStringLiteral("report/finance/detail"), ledgerWhole, QStringLiteral("水电费明细账")}},
        {QStringLiteral("cash accounts"),
         {[] { return new FinanceCashForm(); }, QStringLiteral("report/cash/list"), cashWhole,
          QStringLiteral("账户收支统计")}},
        {QStringLiteral("customer statements"),
         {[] { return new StatementListForm(1); }, QStringLiteral("report/statement/list"), statementWhole,
          QStringLiteral("客户对账")}},
        {QStringLiteral("staff performance"),
         {[] { return new PerformanceForm(); }, QStringLiteral("report/performance/list"), performanceWhole,
          QStringLiteral("员工业绩统计")}},
        {QStringLiteral("price track"),
         {[] { return new PriceTrackForm(); }, QStringLiteral("report/price_track/list"), priceTrackWhole,
          QStringLiteral("价格跟踪")}},
    };
    return all;
}

void screenRows() {
    QTest::addColumn<QString>("screen");
    for (const char *name : {"ledger", "cash accounts", "customer statements", "staff performance", "price track"})
        QTest::newRow(name) << QString::fromLatin1(name);
}

// The screen opened as a tab of the window, its first page loaded.
ReportFrame *open(FirmHost &h, const Screen &s) {
    h.main.win->resize(kWindow);
    ReportFrame *form = s.make();
    QCoro::waitFor(FormRoutes::newTab(form, QString::fromLatin1(form->metaObject()->className()), {.title = form->title()}));
    waitFor([&] { return form->controller()->isInited() && !form->controller()->isLoading(); }, kLong);
    return form;
}

// Where the total row and the count differ from the whole result's.
QStringList wholeDiffers(ReportFrame *form, const Whole &want) {
    GridDriver grid{form->grid()};
    grid.settle();
    QStringList wrong;
    for (auto it = want.sums.cbegin(); it != want.sums.cend(); ++it) {
        const MosraColumnPtr c = columnOf(form->controller(), it.key());
        if (!c) {
            wrong << it.key() + QStringLiteral(": no column");
            continue;
        }
        const QString shown = grid.view()->footerText(*c);
        if (figure(shown) != shownRound(*c, *it))
            wrong << QStringLiteral("%1: %2 shown, %3 in the books").arg(it.key(), shown).arg(*it, 0, 'f', 2);
    }
    const QString count = QStringLiteral("  共%1条数据").arg(want.count);
    if (grid.view()->lastRowText() != count)
        wrong << grid.view()->lastRowText() + QStringLiteral(" shown, ") + count + QStringLiteral(" in the books");
    return wrong;
}

// A bill that changes every screen's figures: a cash sale to the first
// customer and a cash expense on the ledger's subject, posted over HTTP.
bool postBills(TestSandbox &sb) {
    const QDate today = Clock::today();
    return financetest::postCashSale(sb.server(), 321.5, 1, QStringLiteral("1001"), today) > 0 &&
           financetest::postCashBill(sb.server(), 15, 2, 45.25, 1, QString::fromLatin1(kSubject), today) > 0;
}

} // namespace framescreens

using namespace framescreens;

class TestFrameScreens : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void cleanup() { MosraGrid::drawTextsPlainForTest(false); }

    // Before any scrolling the total row and the row count are those of the
    // whole result in the books; after a posted bill, F5 in a clicked cell (or
    // the bill event) loads the screen again and shows the books' new figures.
    void wholeResultFollowsBills_data() {
        QTest::addColumn<QString>("screen");
        QTest::addColumn<bool>("byKey");
        for (const char *name : {"ledger", "cash accounts", "customer statements", "staff performance", "price track"}) {
            QTest::addRow("%s, F5", name) << QString::fromLatin1(name) << true;
            QTest::addRow("%s, bill event", name) << QString::fromLatin1(name) << false;
        }
    }
    void wholeResultFollowsBills() {
        QFETCH(QString, screen);
        QFETCH(bool, byKey);
        const Screen &s = screens()[screen];
        FirmHost h;
        ReportFrame *form = open(h, s);
        QVERIFY(form);
        QVERIFY(!form->controller()->rows().isEmpty());
        const Whole before = s.whole(h.sb, form);
        QCOMPARE(wholeDiffers(form, before), QStringList());

        QVERIFY(postBills(h.sb));
        const Whole after = s.whole(h.sb, form);
        const qsizetype loads = custtest::sent(h.sb, "GET", s.url).size();
        if (byKey) {
            GridDriver grid{form->grid()};
            drive::click(grid.view(), Qt::LeftButton, {}, grid.cellCenter(form->controller()->columns().first()->field, 0));
            QVERIFY(QApplication::focusWidget());
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_F5);
        } else {
            StateNotify::inst().publish(kRefreshHomeBlock);
        }
        QTRY_VERIFY_WITH_TIMEOUT(custtest::sent(h.sb, "GET", s.url).size() > loads && !form->controller()->isLoading(),
                                 60000);
        QTRY_COMPARE_WITH_TIMEOUT(wholeDiffers(form, after), QStringList(), 60000);
    }

    // "导出excel" from the grid's menu writes the grid as shown, its total row too.
    void exportIsTheGrid_data() { screenRows(); }
    void exportIsTheGrid() {
        QFETCH(QString, screen);
        const Screen &s = screens()[screen];
        FirmHost h;
        UiRecorder dialogs;
        QTemporaryDir dir;
        ReportFrame *form = open(h, s);
        QVERIFY(form && !form->controller()->rows().isEmpty());
        const QString file = exportFromMenu(form->grid(), form->controller()->columns().first()->field, s.exportName,
                                            dialogs, dir);
        QVERIFY2(!file.isEmpty(), qPrintable(dialogs.suggested.join(u',')));
        QCOMPARE(exportDiffers(file, form->grid()), QStringList());
    }

    // The ledger and the cash report at the window's size, light and dark, for the gallery.
    void shots_data() { custscreen::looks(); }
    void shots() {
        QFETCH(bool, dark);
        custscreen::useLook(dark);
        const auto reset = qScopeGuard([] { custscreen::useLook(false); });
        FirmHost h;
        const QString look = dark ? QStringLiteral("dark") : QStringLiteral("light");
        for (const auto &[name, file] : {std::pair{"ledger", "ledger_"}, std::pair{"cash accounts", "cash_report_"}}) {
            ReportFrame *form = open(h, screens()[QString::fromLatin1(name)]);
            QVERIFY(form && !form->controller()->rows().isEmpty());
            GridDriver{form->grid()}.settle();
            custscreen::shot(form, QString::fromLatin1(file) + look, gallery::dir(QStringLiteral("finance")));
        }
    }

    // In the large firm, where each list runs past its first page: before any
    // scrolling the total row and count are the whole result's in the books,
    // and at the window's size every figure and goods number painted in the
    // rows shown and the total row is its whole text.
    void largeFirm() {
        MosraGrid::drawTextsPlainForTest(true);
        TestSandbox::nextFirm = QStringLiteral("large");
        FirmHost h;
        QCoro::waitFor(Firm::loadBillConfig());
        QStringList wrong;
        int checked = 0;
        for (const QString &name : {QStringLiteral("ledger"), QStringLiteral("cash accounts"),
                                    QStringLiteral("customer statements"), QStringLiteral("staff performance"),
                                    QStringLiteral("price track")}) {
            const Screen &s = screens()[name];
            ReportFrame *form = open(h, s);
            QVERIFY2(form && !form->controller()->rows().isEmpty(), qPrintable(name));
            // every heading whole too (科目编号 beside its sort mark)
            for (const QString &heading : figures::cutHeadings(form->grid()))
                wrong << name + QStringLiteral(" heading ") + heading;
            if (auto *cash = qobject_cast<FinanceCashForm *>(form)) {
                // a row per day too: more than a page
                const qsizetype loads = custtest::sent(h.sb, "GET", s.url).size();
                drive::press(cash->dateBox()->button());
                QTRY_VERIFY_WITH_TIMEOUT(custtest::sent(h.sb, "GET", s.url).size() > loads &&
                                             !form->controller()->isLoading() && !form->controller()->rows().isEmpty(),
                                         kLong);
            }
            const Whole whole = s.whole(h.sb, form);
            if (name != QStringLiteral("staff performance") && whole.count <= form->controller()->rows().size())
                wrong << name + QStringLiteral(": the whole result on one page");
            for (const QString &w : wholeDiffers(form, whole))
                wrong << name + QStringLiteral(": ") + w;
            const int before = checked;
            for (const QString &c : clippedTexts(form->grid(), {QStringLiteral("goods_code")}, checked))
                wrong << name + QStringLiteral(": ") + c;
            QVERIFY2(checked > before, qPrintable(name));
        }
        // the cash account's ledger of the whole firm: its largest amounts
        FinanceTotalData cash;
        cash.subjectCode = QStringLiteral("1001");
        cash.subjectName = QStringLiteral("现金");
        cash.total = 0;
        auto *ledger = new FinanceDetailForm(cash, std::nullopt, std::nullopt, std::nullopt);
        QCoro::waitFor(FormRoutes::newTab(ledger, QStringLiteral("FinanceDetailForm"), {.title = ledger->heading()}));
        waitFor([&] { return !ledger->controller()->rows().isEmpty() && !ledger->controller()->isLoading(); }, kLong);
        for (const QString &c : clippedTexts(ledger->grid(), {}, checked))
            wrong << QStringLiteral("cash ledger: ") + c;
        QCOMPARE(wrong, QStringList());
        QVERIFY(checked > 30);

        // the tracked prices of the goods most tracked: a row per spec of every record
        QHash<int, std::pair<int, qint64>> byGoods; // records, spec rows
        for (const SandboxPriceTrack::Record *rec : SandboxWorld::of(h.sb.server()).priceTrack().records()) {
            auto &[records, rows] = byGoods[rec->goodsId];
            ++records;
            rows += qint64(rec->specs.size());
        }
        int goods = 0;
        for (auto it = byGoods.cbegin(); it != byGoods.cend(); ++it)
            if (!goods || it->first > byGoods[goods].first)
                goods = it.key();
        // sold to more customers, till its records run past a page
        SandboxWorld &w = SandboxWorld::of(h.sb.server());
        const Json &tracked = *w.goods().find(goods);
        const int spec = tracked.at("default_spec_id").get<int>();
        for (const Json &p : w.partners().all()) {
            if (byGoods[goods].first > PriceTrackForm::kPageSize)
                break;
            const int tp = p.value("id", 0);
            if (p.value("type", -1) != 1 || !w.priceTrack().records(goods, tp).empty())
                continue;
            QVERIFY(pricetrack::postLine(w, 4, tp, goods, spec, 88));
            for (const SandboxPriceTrack::Record *rec : w.priceTrack().records(goods, tp)) {
                ++byGoods[goods].first;
                byGoods[goods].second += qint64(rec->specs.size());
            }
        }
        QVERIFY2(byGoods[goods].first > PriceTrackForm::kPageSize, "no goods tracked past a page");
        auto *track = new PriceTrackForm(goods);
        QCoro::waitFor(FormRoutes::newTab(track, QStringLiteral("PriceTrackForm"), {.title = track->title()}));
        FormGridController *records = track->detailController();
        QTRY_VERIFY_WITH_TIMEOUT(!track->showsGoodsList() && !records->rows().isEmpty() && !records->isLoading(), kLong);
        GridDriver detail{track->detailGrid()};
        detail.settle();
        QVERIFY(records->rows().size() < byGoods[goods].second);
        QCOMPARE(detail.view()->lastRowText(), QStringLiteral("  共%1条数据").arg(byGoods[goods].second));
        int read = 0;
        QCOMPARE(clippedTexts(track->detailGrid(), {QStringLiteral("goods_code")}, read), QStringList());
        QVERIFY(read > 10);
    }
};

KELVO_TEST_CLASS(TestFrameScreens);
#include "tst_frame_screens.moc"
