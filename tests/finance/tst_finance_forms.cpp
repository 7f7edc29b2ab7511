/*
 * Opens the finance reports in a ReportHost window and checks what they show against the sandbox.
 * A test opens a form by its route, waits until the server has logged the query and the grids are
 * idle, then clicks or presses keys and compares the screen with the form's model, a second model
 * or the bills in the store. Many waits count entries in the server's request log, so an action
 * that queries raises the number to wait for. Each test gets a new host, while the module list in
 * Firm is global.
 */
#include "finance_fixture.h"
#include "clock/clock.h"
#include "forms/report/finance/finance_cash_form.h"
#include "forms/report/finance/finance_columns.h"
#include "forms/bill/common/bill_form_state.h"
#include "util/num_util.h"
#include "util/pub_function.h"
#include "forms/report/finance/finance_detail_form.h"
#include "forms/report/finance/finance_form.h"
#include "report_centre/report_centre_fixture.h"
#include "sandbox_finance.h"
#include "support/gallery.h"
#include "support/test_registry.h"
#include "widgets/button/switch_button.h"
#include "widgets/editor/date_scope_selector.h"
#include "widgets/overlay/overlay_entry_sheet.h"
#include "widgets/tabBar/text_tab_bar.h"
#include "widgets/text/money_text.h"

#include <QDir>

using namespace financetest;
using reportc::ReportHost;

namespace {

QString shownText(QWidget *w) {
    QStringList out;
    for (QLabel *l : w->findChildren<QLabel *>())
        out << l->text();
    return out.join(QString());
}

// Chooses entry `index` of a menu button by clicking it.
void chooseEntry(MenuButton *menu, int index) {
    drive::press(menu->button());
    QWidget *entry = nullptr;
    // The entry can be found once the popup route is on top, so each try looks it up again and
    // leaves it in `entry`. Indexes count from 0. A failing QVERIFY returns from this helper
    // alone: the test has failed, but its caller runs on.
    QVERIFY(billform::waitUntil([&] {
        return ModalRoute::top() &&
               (entry = ModalRoute::top()->findChild<QWidget *>(QStringLiteral("menuEntry%1").arg(index)));
    }));
    drive::press(entry);
}

void tickBox(ExCheckBox *box) { drive::press(box->button() ? static_cast<QWidget *>(box->button()) : box); }

// Gives the first row whose code matches, ignoring blanks around it, or -1 when the subject is not
// listed.
int rowOf(FormGridController *c, const QString &code) {
    const auto rows = c->rows();
    for (int i = 0; i < rows.size(); ++i)
        if (reportc::cellText(c, i, "subject_code").trimmed() == code)
            return i;
    return -1;
}

// The firm's finance modules, as the garment shop lists them.
void useFinanceModules() {
    // 508 and 509 share FinanceForm and differ in the title argument, which decides between the
    // profit statement and the balance view.
    for (const Json &m : {Json{{"id", 507}, {"name", "资金收支"}, {"form_names", "FinanceCashForm,FinanceDetailForm"},
                               {"formArguments", Json::object()}},
                          Json{{"id", 508}, {"name", "利润表"}, {"form_names", "FinanceForm,FinanceDetailForm"},
                               {"formArguments", {{"title", "利润表"}}}},
                          Json{{"id", 509}, {"name", "资产负债"}, {"form_names", "FinanceForm,FinanceDetailForm"},
                               {"formArguments", {{"title", "资产负债"}}}},
                          Json{{"id", 515}, {"name", "费用单"}, {"form_names", "ExpenseBillForm"},
                               {"formArguments", {{"typeId", 15}}}}}) {
        Json module = m;
        module["power"] = true;
        module["named_routes"] = true;
        // insert replaces the entry of an id already there, so running this again for a second
        // host, as screenshots() does, leaves no duplicates.
        Firm::moduleList.insert(m["id"].get<int>(), ModuleData::fromJson(module));
    }
}

void saveShot(ReportHost &h, const QString &name) {
    // A toast still up would be in the picture. The pause gives the window time to repaint before
    // the grab.
    h.toastHost->cancelAll();
    QTest::qWait(400);
    const QString dir = QStringLiteral("/tmp/shots/finance");
    QDir().mkpath(dir);
    const QImage img = h.win->grab().toImage();
    QVERIFY(gallery::notBlank(img));
    QVERIFY(img.save(dir + "/" + name + ".png"));
}

} // namespace

// The profit statement, the balance view, the cash-account report and the ledgers, driven
// through the window over the sandbox.
class TestFinanceForms : public QObject {
    Q_OBJECT

    std::unique_ptr<ReportHost> h_;
    ReportHost &h() { return *h_; }
    TestSandbox &sb() { return h_->sb; }

    template <class Form>
    Form *open(const QString &route, const Json &args = Json()) {
        // The route table gives a builder. The arguments go in twice: to the builder for the form
        // itself, and to the tab that carries it.
        QWidget *screen = FormRouteList::pageRoutes().value(route)(args);
        auto *form = qobject_cast<Form *>(screen);
        if (!form) {
            // A screen of another type has not joined a tab, so it must be deleted here; the
            // caller gets nullptr.
            delete screen;
            return nullptr;
        }
        NewTabArgs tab;
        if (!args.is_null())
            tab.arguments = args;
        // The tab takes the route without its leading slash: "/FinanceForm" becomes "FinanceForm".
        // waitFor runs the event loop until the coroutine has finished.
        QCoro::waitFor(FormRoutes::newTab(form, route.mid(1), std::move(tab)));
        return form;
    }
    FinanceForm *openFinance(const QString &title) {
        auto *form = open<FinanceForm>("/FinanceForm", Json{{"title", title.toStdString()}});
        // The form queries on opening, so 1 is the count for the first form of a host. For a
        // second form the log already holds that many, and the wait rests on its left grid having
        // rows.
        if (form)
            waitFigures(form, 1);
        return form;
    }
    // Until the `n`th total query has been answered and both grids show it.
    void waitFigures(FinanceForm *form, int n) {
        // n counts the total queries logged since the host was made, not those after the last
        // action. The left grid must also hold rows, so a period without income or assets would
        // time out.
        QVERIFY(billform::waitUntil([&] {
            return requestsOf(sb(), "report/finance/total").size() >= n && !form->leftController()->isLoading()
                   && !form->rightController()->isLoading() && !form->leftController()->rows().isEmpty();
        }));
        QVERIFY(ReportHost::waitIdle(form->leftController()));
        QVERIFY(ReportHost::waitIdle(form->rightController()));
    }
    template <class Form>
    Form *currentTab() const {
        return qobject_cast<Form *>(h_->tabs->page(h_->tabs->currentIndex()));
    }

private Q_SLOTS:
    void init() {
        h_ = std::make_unique<ReportHost>();
        useFinanceModules();
    }
    void cleanup() {
        // The window goes before the look is reset. As cleanup also runs after a failed test, a
        // dark look does not leak into the next one.
        h_.reset();
        gallery::useLook(false);
    }

    // 利润表: the headline is income less expense, sub-subjects indented once however often
    // the grids refresh, and 中山路店 asks for its shop and shows its figures.
    void profitStatement() {
        FinanceForm *form = openFinance("利润表");
        QVERIFY(form);
        QVERIFY(drive::shows(form, "收入明细") && drive::shows(form, "支出明细"));
        FinanceModel *m = form->model();
        QVERIFY(m->incomeTotal > 0 && m->expenseTotal > 0);
        QVERIFY(drive::shows(form->headline(), roundToTotal(NumUtil::subtract(m->incomeTotal, m->expenseTotal))));
        QVERIFY(drive::shows(form->headline(), "利润："));
        // Each round checks the names and then rebuilds both grids. Indentation added on top of
        // the old name would give twelve blanks instead of six in the second round.
        for (int refresh = 0; refresh < 3; ++refresh) {
            const int row = rowOf(form->rightController(), "640302");
            QVERIFY(row >= 0);
            QCOMPARE(reportc::cellText(form->rightController(), row, "subject_name"), QStringLiteral("      水电费"));
            const int sales = rowOf(form->leftController(), "6001");
            QCOMPARE(reportc::cellText(form->leftController(), sales, "subject_name"), QStringLiteral("主营业务收入"));
            QCoro::waitFor(form->rightController()->buildGridData(true));
            QCoro::waitFor(form->leftController()->buildGridData(true));
        }
        // Kept before the shop changes, because the form's model is refilled in place.
        const double allIncome = m->incomeTotal;
        // The shop list has its own wait, since the figures can be there before it. Entry 0 is
        // 全部店铺, so entry 2 is the second shop, 中山路店.
        QVERIFY(billform::waitUntil([&] { return form->shops().size() == 3; }));
        chooseEntry(form->shopMenu(), 2);
        waitFigures(form, 2);
        QCOMPARE(requestsOf(sb(), "report/finance/total").last().queryValue("shop_id"), QStringLiteral("2"));
        // A second model asks for the same period and shop, which gives the expected figure
        // without reading it off the form. It asks only after the form's own request has been
        // checked as the last one logged.
        FinanceModel check;
        QCoro::waitFor(check.getFinanceTotal({.startTime = m->startTime, .endTime = m->endTime, .shopId = 2}));
        QCOMPARE(m->incomeTotal, check.incomeTotal);
        // Strictly less: a service that ignored the shop would give both models the same income
        // and pass the comparison above.
        QVERIFY(m->incomeTotal < allIncome);
        QVERIFY(form->shopMenu()->labelText().contains("中山路店"));
    }

    // A sale posted over HTTP shows after F5 pressed in the grid; one posted through the
    // bill model shows at once: the headline and 主营业务收入 are the books' new figures.
    void followsTheBooks_data() { addReloadWays(); }
    void followsTheBooks() {
        QFETCH(bool, byKey);
        FinanceForm *form = openFinance("利润表");
        QVERIFY(form);
        FinanceModel *m = form->model();
        // Reads empty while the row is missing, so the polling below can call it at any moment of
        // a reload.
        const auto shownSales = [&] {
            const int row = rowOf(form->leftController(), "6001");
            return row < 0 ? QString() : reportc::cellText(form->leftController(), row, "total");
        };
        const QString before = shownSales();
        QVERIFY(!before.isEmpty());
        const qsizetype asked = requestsOf(sb(), "report/finance/total").size();
        if (byKey) {
            QVERIFY(postCashSale(sb().server(), 4321) > 0);
            // the service alone knows of it until F5
            QCOMPARE(requestsOf(sb(), "report/finance/total").size(), asked);
            const int sales = rowOf(form->leftController(), "6001");
            // The click puts the focus in the grid, and F5 goes to the widget that then holds it.
            // The helper returns false for a cell centre with a negative x or when nothing has the
            // focus.
            QVERIFY(pressF5In(form->leftGrid(), ReportHost::cellCenter(form->leftGrid(), sales, "subject_name")));
        } else {
            QVERIFY(billform::postedSale(sb()) > 0);
        }
        // Asked after the sale is posted, so this model holds the new figures for all shops.
        // `sales` points into its list, so the model must not be asked again while the pointer is
        // in use.
        FinanceModel books;
        QCoro::waitFor(books.getFinanceTotal({.startTime = m->startTime, .endTime = m->endTime, .shopId = 0}));
        const FinanceTotalData *sales = subjectIn(books.incomeList, "6001");
        QVERIFY(sales);
        const QString after = roundToTotal(sales->total.value_or(0));
        // Without this, a grid that kept the old figure could pass the next comparison.
        QVERIFY(after != before);
        QTRY_COMPARE_WITH_TIMEOUT(shownSales(), after, 20000);
        QTRY_VERIFY_WITH_TIMEOUT(drive::shows(form->headline(), roundToTotal(books.profit)), 20000);
        QVERIFY(ReportHost::waitIdle(form->rightController()));
        QCOMPARE(form->rightController()->rows().size(), books.expenseList.size());
    }

    // The caption "时间：" opens the periods as the menu button does; a period chosen there asks again.
    void periodCaptionOpensThePeriods() {
        FinanceForm *form = openFinance("利润表");
        QVERIFY(form);
        auto *caption = form->findChild<QWidget *>(QStringLiteral("periodCaption"));
        QVERIFY(caption && caption->isVisible());
        QVERIFY(drive::shows(caption, "时间："));
        QVERIFY(!form->dates()->menu()->isShown());
        drive::press(caption);
        QTRY_VERIFY(form->dates()->menu()->isShown());
        QWidget *card = form->dates()->menu()->card();
        for (const QString &entry : DateScopeCombo::menuEntries())
            QVERIFY2(drive::shows(card, entry), qPrintable(entry));
        // The entry is found by its text. With no match `month` stays null and the test stops
        // before pressing it.
        ExIconButton *month = nullptr;
        for (auto *b : card->findChildren<ExIconButton *>())
            if (drive::shows(b, "本月"))
                month = b;
        QVERIFY(month);
        drive::press(month);
        QTRY_VERIFY(!form->dates()->menu()->isShown());
        waitFigures(form, 2);
        QCOMPARE(form->dates()->mode(), TimeScopeType::section);
    }

    // The balance view's headings, equity and print rows.
    void balanceViewAndPrintRows_data() {
        QTest::addColumn<QString>("title");
        QTest::addColumn<QStringList>("blocks"); // the print's section names
        // The seven names in print order: heading, total and blank line for each side, then the
        // result line.
        QTest::newRow("profit") << "利润表" << QStringList{"收入", "合计", "", "支出", "合计", "", "利润"};
        QTest::newRow("balance") << "资产负债" << QStringList{"资产", "合计", "", "负债", "合计", "", "所有者权益"};
    }
    void balanceViewAndPrintRows() {
        QFETCH(QString, title);
        QFETCH(QStringList, blocks);
        FinanceForm *form = openFinance(title);
        QVERIFY(form);
        FinanceModel *m = form->model();
        if (!form->isProfit()) {
            QVERIFY(drive::shows(form, "资产明细") && drive::shows(form, "负债明细"));
            QVERIFY(drive::shows(form->headline(), "所有者权益："));
            QVERIFY(drive::shows(form->headline(), roundToTotal(NumUtil::subtract(m->assetTotal, m->liabilityTotal))));
        }
        const QList<MosraRowPtr> rows = form->printRows();
        const int left = form->leftController()->rows().size(), right = form->rightController()->rows().size();
        // Seven rows surround the subjects. With 2 on the left and 3 on the right there are 12:
        // headings at 0 and 5, totals at 3 and 9, blank lines at 4 and 10, and the result at 11.
        QCOMPARE(rows.size(), left + right + 7);
        QStringList sections;
        for (int i : {0, left + 1, left + 2, left + 3, left + right + 4, left + right + 5, left + right + 6})
            sections << finance_columns::textOf(*rows[i], "subject_name");
        QCOMPARE(sections, blocks);
        const double last = finance_columns::numOf(*rows.last(), "total");
        QCOMPARE(last, form->isProfit() ? m->profit : m->equity);
        QCOMPARE(finance_columns::numOf(*rows[left + 1], "total"), form->isProfit() ? m->incomeTotal : m->assetTotal);
    }

    // More than a page of subjects: each listed once.
    void fiftyOneSubjectsOnce() {
        // A reference into the sandbox's own list, so subjects added here are there for the query
        // the form sends on opening. They must go in before that.
        Json &subjects = SandboxWorld::of(sb().server()).subjects;
        int have = 0;
        for (const Json &s : subjects)
            have += QString::fromStdString(s.value("code", std::string())).startsWith("6403");
        // The number is padded to two digits in the code but not in the name: i = 7 gives 640307
        // and 费用7.
        for (int i = have + 1; i <= 51; ++i)
            subjects.push_back({{"code", QStringLiteral("6403%1").arg(i, 2, 10, QChar('0')).toStdString()},
                                {"name", QStringLiteral("费用%1").arg(i).toStdString()}, {"par_code", "6403"},
                                {"sys", false}, {"type_id", 3}, {"sort_id", i}});
        FinanceForm *form = openFinance("利润表");
        QSet<QString> codes;
        int subs = 0;
        for (int i = 0; i < form->rightController()->rows().size(); ++i) {
            const QString code = reportc::cellText(form->rightController(), i, "subject_code").trimmed();
            QVERIFY2(!codes.contains(code), qPrintable(code));
            codes << code;
            // A code longer than four characters is a sub-subject, so the parent 6403 is left out
            // of the count.
            subs += code.size() > 4 && code.startsWith("6403");
        }
        QCOMPARE(subs, 51);
    }

    // 水电费 opens "水电费明细账": the period's expense bills on it, its total in the head;
    // the third row opens its bill, stepping through every row; a 0 row opens nothing.
    void ledgerFromTheProfitStatement() {
        FinanceForm *form = openFinance("利润表");
        const int tabsBefore = h().tabs->count();
        const int zero = rowOf(form->rightController(), "6403"); // a parent: total 0
        ReportHost::doubleClick(form->rightGrid(), zero, "subject_name");
        QCOMPARE(h().tabs->count(), tabsBefore);
        const int row = rowOf(form->rightController(), "640302");
        ReportHost::doubleClick(form->rightGrid(), row, "subject_name");
        QTRY_COMPARE(h().tabs->count(), tabsBefore + 1);
        auto *ledger = currentTab<FinanceDetailForm>();
        QVERIFY(ledger);
        QCOMPARE(h().tabs->tabText(h().tabs->currentIndex()), QStringLiteral("水电费明细账"));
        QVERIFY(ReportHost::waitIdle(ledger->controller()));
        const QList<SandboxRequest> asked = requestsOf(sb(), "report/finance/detail");
        QCOMPARE(asked.last().queryValue("subject_code"), QStringLiteral("640302"));
        QVERIFY(!asked.last().hasQuery("shop_id"));
        // The expected sum comes from the stored bills, not from the ledger's rows, which stop at
        // 50. With 60 bills the grid has 50 rows while the head must still show the sum of all 60.
        double sum = 0;
        int bills = 0;
        const QDate from = form->model()->startTime->date();
        for (const Json &b : postedBills(sb(), from, Clock::today()))
            if (b.value("type_id", 0) == 15 && subjectMoney(b, "640302") != 0) {
                sum += subjectMoney(b, "640302");
                ++bills;
            }
        QCOMPARE(ledger->controller()->rows().size(), std::min(bills, 50));
        QVERIFY(std::abs(ledger->subject().total.value_or(0) - sum) < 0.011);
        QVERIFY(drive::shows(ledger, roundToTotal(sum)));
        QCOMPARE(reportc::cellText(ledger->controller(), 0, "bill_type_id"), QStringLiteral("费用单"));
        ReportHost::doubleClick(ledger->grid(), 2, "comment");
        QTRY_VERIFY(h().tabs->count() == tabsBefore + 2);
        // the third row's bill, with every row for previous and next
        auto *bill = currentTab<BillFormState>();
        QVERIFY(bill);
        QCOMPARE(bill->formArgs().billId, std::optional<int>(finance_columns::intOf(*ledger->controller()->rows()[2], "bill_id")));
        QCOMPARE(bill->formArgs().nextBillList.size(), ledger->controller()->rows().size());
        // The ids must stand in the grid's order, or previous and next would walk the bills
        // differently from the rows on screen.
        for (int i = 0; i < ledger->controller()->rows().size(); ++i)
            QCOMPARE(bill->formArgs().nextBillList[i].id, finance_columns::intOf(*ledger->controller()->rows()[i], "bill_id"));
    }

    // A refused total query keeps the figures and puts the shop back.
    void aRefusedQueryKeepsShopAndFigures() {
        FinanceForm *form = openFinance("利润表");
        QVERIFY(billform::waitUntil([&] { return form->shops().size() == 3; }));
        const double profit = form->model()->profit;
        const int rows = form->leftController()->rows().size();
        // Queued after the form has opened, because the next matching GET takes this reply and the
        // opening query would have used it up.
        sb().server().answerNext("GET", "report/finance/total", SandboxReply::json(Json::parse(R"({"retCode":-1,"msg":"查询失败"})")));
        chooseEntry(form->shopMenu(), 2);
        QVERIFY(billform::waitUntil([&] { return requestsOf(sb(), "report/finance/total").size() == 2; }));
        // A logged request does not mean the form has handled the reply. The pause and the idle
        // wait leave time for that before the figures are compared.
        QTest::qWait(100);
        QVERIFY(ReportHost::waitIdle(form->leftController()));
        QCOMPARE(form->model()->profit, profit);
        QCOMPARE(form->model()->shopId, 0);
        QCOMPARE(form->shopIndex(), 0);
        QVERIFY(form->shopMenu()->labelText().contains("全部店铺"));
        QCOMPARE(form->leftController()->rows().size(), rows);
        QVERIFY(h().toasts.texts().contains("查询失败"));
    }

    // 账户收支统计: the first query groups by shop and account; 统计日期 adds the day and its
    // column; with 统计店铺 off each 结余 is the account's balance.
    void cashAccounts() {
        auto *form = open<FinanceCashForm>("/FinanceCashForm");
        QVERIFY(form);
        QVERIFY(ReportHost::waitIdle(form->controller()));
        const SandboxRequest first = requestsOf(sb(), "report/cash/list").first();
        QCOMPARE(reportc::keysWith(first, "grp_"), (QStringList{"grp_shop", "grp_sub"}));
        QVERIFY(!reportc::shown(form->controller(), "bill_date"));
        tickBox(form->dateBox());
        QVERIFY(billform::waitUntil([&] { return requestsOf(sb(), "report/cash/list").size() == 2; }));
        QVERIFY(ReportHost::waitIdle(form->controller()));
        QCOMPARE(reportc::keysWith(requestsOf(sb(), "report/cash/list").last(), "grp_"),
                 (QStringList{"grp_shop", "grp_sub", "grp_date"}));
        QVERIFY(reportc::shown(form->controller(), "bill_date"));
        QVERIFY(drive::shows(form->grid(), "日期") || reportc::titleOf(form->controller(), "bill_date") == "日期");
        for (const MosraColumnPtr &c : form->controller()->columns())
            if (c->field == "bill_date")
                QVERIFY(c->print);
        // Turning the date off and then the shop off makes queries 3 and 4. The last one carries
        // both changes, so only grp_sub is left in it.
        tickBox(form->dateBox());
        tickBox(form->shopBox());
        QVERIFY(billform::waitUntil([&] { return requestsOf(sb(), "report/cash/list").size() == 4; }));
        QVERIFY(ReportHost::waitIdle(form->controller()));
        QCOMPARE(reportc::keysWith(requestsOf(sb(), "report/cash/list").last(), "grp_"), QStringList{"grp_sub"});
        const SandboxMoney &cash = SandboxMoney::of(sb().server());
        // An empty grid would let the loop below pass without comparing anything.
        QVERIFY(!form->controller()->rows().isEmpty());
        for (const MosraRowPtr &r : form->controller()->rows()) {
            const QString code = finance_columns::textOf(*r, "subject_code");
            QVERIFY2(std::abs(finance_columns::numOf(*r, "balance") - cash.balance(code)) < 0.011, qPrintable(code));
        }
    }

    // A row of (50, 80) opens its ledger with −30; with 统计日期 on, for that day only.
    void cashRowOpensItsLedger() {
        // 50 received less 80 paid gives the −30 expected below; the balance is 1, so a ledger
        // total taken from that column would not match. The second row has no movement and must
        // open nothing.
        Json rows = Json::array({{{"shop_id", 2}, {"shop_name", "中山路店"}, {"subject_code", "1001"},
                                  {"subject_name", "现金"}, {"bill_date", "2026-12-01"}, {"receipt_total", 50.0},
                                  {"pay_total", 80.0}, {"balance", 1.0}},
                                 {{"shop_id", 2}, {"shop_name", "中山路店"}, {"subject_code", "1002"},
                                  {"subject_name", "银行"}, {"bill_date", "2026-12-01"}, {"receipt_total", 0.0},
                                  {"pay_total", 0.0}, {"balance", 1.0}}});
        auto *form = open<FinanceCashForm>("/FinanceCashForm");
        QVERIFY(ReportHost::waitIdle(form->controller()));
        // Stands in for the answer to the query that ticking the date box sends, so it must be
        // queued before the tick.
        sb().server().answerNext("GET", "report/cash/list", SandboxReply::ok(rows));
        tickBox(form->dateBox());
        QVERIFY(billform::waitUntil([&] { return form->controller()->rows().size() == 2; }));
        QVERIFY(ReportHost::waitIdle(form->controller()));
        const int tabs = h().tabs->count();
        ReportHost::doubleClick(form->grid(), 1, "subject_name");
        QCOMPARE(h().tabs->count(), tabs);
        ReportHost::doubleClick(form->grid(), 0, "subject_name");
        QTRY_COMPARE(h().tabs->count(), tabs + 1);
        auto *ledger = currentTab<FinanceDetailForm>();
        QVERIFY(ledger);
        QCOMPARE(ledger->subject().total, std::optional<double>(-30.0));
        // The ledger runs from midnight to the last second of the row's bill_date, not over the
        // form's whole period.
        QCOMPARE(ledger->startTime(), std::optional(QDateTime(QDate(2026, 12, 1), QTime(0, 0))));
        QCOMPARE(ledger->endTime()->toString("yyyy-MM-dd HH:mm:ss"), QStringLiteral("2026-12-01 23:59:59"));
        QCOMPARE(ledger->shopId(), std::optional<int>(2));
        QCOMPARE(h().tabs->tabText(h().tabs->currentIndex()), QStringLiteral("现金明细账"));
    }

    // A refused cash list: no rows and the service's toast.
    void aRefusedCashListShowsNoRows() {
        // Queued before the form opens, since its first query is the one to be refused.
        sb().server().answerNext("GET", "report/cash/list", SandboxReply::json(Json::parse(R"({"retCode":-1,"msg":"统计失败"})")));
        auto *form = open<FinanceCashForm>("/FinanceCashForm");
        QVERIFY(ReportHost::waitIdle(form->controller()));
        QVERIFY(form->controller()->rows().isEmpty());
        QTRY_VERIFY(h().toasts.texts().contains("统计失败"));
    }

    void screenshots_data() { gallery::addLooks(); }
    void screenshots() {
        QFETCH(bool, dark);
        const QString look = dark ? "_dark" : "_light";
        // init() has already built a host under the default look. It is dropped first, so the new
        // window and its forms are built with the wanted look in place.
        h_.reset();
        gallery::useLook(dark);
        h_ = std::make_unique<ReportHost>();
        useFinanceModules();
        h().win->resize(1440, 900);
        h().win->setPalette(QPalette(ThemeColor::scaffoldBackground()));
        FinanceForm *profit = openFinance("利润表");
        QVERIFY(profit);
        saveShot(h(), "profit" + look);
        QVERIFY(openFinance("资产负债"));
        saveShot(h(), "balance" + look);
        auto *cash = open<FinanceCashForm>("/FinanceCashForm");
        QVERIFY(ReportHost::waitIdle(cash->controller()));
        saveShot(h(), "cash" + look);
        // Called directly instead of by double-clicking a row, with the three optional arguments
        // unset. The form is then picked up from the current tab, which is polled until it is
        // there.
        FinanceDetailForm::open({.subjectCode = "1001", .subjectName = "现金", .total = 100.0}, std::nullopt,
                                std::nullopt, std::nullopt);
        QTRY_VERIFY(currentTab<FinanceDetailForm>());
        QVERIFY(ReportHost::waitIdle(currentTab<FinanceDetailForm>()->controller()));
        saveShot(h(), "ledger" + look);
    }
};

KELVO_TEST_CLASS(TestFinanceForms);
#include "tst_finance_forms.moc"
