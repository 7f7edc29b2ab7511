/*
 * Tests one partner's statement on the phone: its requests, summary, bill cards, grouping, period,
 * search, export, sharing and behaviour on refused or overlapping loads. StmtRig holds a sandbox,
 * a signed-in app and the recorders for dialogs and toasts, and each test gets a new one. open()
 * pushes a statement and waits for page 1; after that a test notes the length of the request log,
 * acts on a widget and calls settled() with the count it expects. Some tests queue a made-up,
 * delayed or refused reply, which must be done before the action that asks for it.
 */
#include "pages/bill/bill_info_page.h"
#include "editors/editor_helpers.h"
#include "clock/clock.h"
#include "model/excel/xlsx_reader.h"
#include "network/dio_utils.h"
#include "pages/base/customer/customer_info_page.h"
#include "pages/report/statement/statement_detail_page.h"
#include "pages/report/statement/statement_list_page.h"
#include "phone/phone_bills_fixture.h"
#include "sandbox_partners.h"
#include "sandbox_world.h"
#include "support/gallery.h"
#include "support/test_registry.h"
#include "support/toast_recorder.h"
#include "support/ui_recorder.h"
#include "util/firm.h"
#include "util/pub_function.h"
#include "util/safe_name.h"
#include "util/statement_theme.h"
#include "util/wechat_share.h"
#include "widgets/button/ex_button.h"
#include "widgets/button/switch_button.h"
#include "widgets/editor/date_selector.h"
#include "widgets/editor/super_selector.h"
#include "widgets/editor/text_editor.h"
#include "widgets/list/lazy_list.h"
#include "widgets/list/list_sheet.h"
#include "widgets/routes/preparing_page.h"
#include "widgets/shell/theme_provider.h"
#include "widgets/text/super_rich_text.h"

#include <QRegularExpression>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QTest>

using namespace phonetest;
using Json = nlohmann::ordered_json;

namespace {

const QString kDetail = QStringLiteral("report/statement/detail");
const QString kSiJiQingName = QStringLiteral("杭州四季青服饰批发部");
// The id is also written out in expected texts, as tp_id=2 in the first query and statementId=2 in
// the shared card's path, so a change here must be made there too.
constexpr int kSiJiQing = 2;

// The order of the fields is kept because several tests cut the string by position. Field 0 is
// page and field 1 is page_size, and a field left out moves the later ones forward.
QString stmtQueryOf(const SandboxRequest &r) {
    QStringList out;
    for (const auto &[k, v] : r.query)
        if (k != "sign" && k != "timestamp")
            out << k + u'=' + v;
    return out.join(u'&');
}

// Gives the position of the first item with this id, or -1 if there is none. An item without an id
// counts as id 0, so the function should be asked for positive ids only.
template <class Items>
int indexIn(const Items &items, int id) {
    for (int i = 0; i < int(items.size()); ++i)
        if (items[i].value("id", 0) == id)
            return i;
    return -1;
}

// A null root gives an empty list, so a card or header that is not built shows up as a failed
// comparison, not as a crash.
QStringList texts(QWidget *root, const QString &name) {
    QStringList out;
    if (root)
        for (auto *t : root->findChildren<SuperRichText *>(name))
            out << t->text();
    return out;
}

// One partner's statement at 390 × 844 over the sandbox: the app signed in,
// the file dialog and the loading box recorded, the toasts recorded.
class StmtRig {
public:
    // The stored start date is removed before the app exists. One left by an earlier test would
    // replace the default start of 365 days ago in the first query. A constructor cannot report a
    // failed check to the test, so the outcome of the sign-in is kept in signedIn for the caller
    // to verify.
    StmtRig() {
        forgetDevice();
        SpUtil::remove(QString::fromLatin1(StatementClass::kStartKey));
        app = std::make_unique<PhoneApp>();
        signedIn = app->signIn() != nullptr;
        ui = std::make_unique<UiRecorder>();
        toasts = std::make_unique<phonebills::ToastTap>();
    }
    // Taken down in the reverse order of creation: the recorders go while the app is still there.
    // The sandbox, a plain member, is destroyed after this body and so outlives the app.
    ~StmtRig() {
        toasts.reset();
        ui.reset();
        app.reset();
    }

    QList<SandboxRequest> details() { return requestsTo(sb, kDetail); }
    SandboxWorld &world() { return SandboxWorld::of(sb.server()); }

    // The statement pushed as the list pushes it, its first page shown.
    StatementDetailPage *open(int id, const QString &name, int type, bool fromTpInfo = false) {
        // The type decides the wording of the page: 1 is a customer, 0 a supplier. The count is
        // read before the push, because the page sends its first request by itself. With
        // fromTpInfo set, a tap on a bill turns on the goods lines instead of opening the bill.
        StatementListData d;
        d.id = id;
        d.name = name;
        d.type = type;
        const qsizetype before = details().size();
        auto opening = Routes::inst().to(new StatementDetailPage(d, fromTpInfo));
        page = waitForPage<StatementDetailPage>(*app);
        if (page)
            settled(before + 1);
        return page;
    }
    // Waits for `count` statement requests and the end of the load.
    bool settled(qsizetype count) {
        // Needs page to be set, by open() or by the test itself. The request count keeps the wait
        // from ending before the load has begun, and loading() keeps it from ending before the
        // reply is in. The count covers all requests since the sandbox started, not those since
        // the last call.
        return QTest::qWaitFor([&] { return details().size() >= count && !page->statement()->loading(); }, kelvo::test::kPatienceMs);
    }
    // Scrolls to the end until the last page is in.
    bool loadAll() {
        // One turn brings in one page. With 45 bills in pages of 20, page 1 is there already, the
        // first turn adds 20 and the second adds 5, and that short page sets noMore(). The limit
        // of 100 turns ends the loop if noMore() never comes; a page not asked for within 8
        // seconds ends it at once with false.
        for (int guard = 0; guard < 100 && !page->statement()->noMore(); ++guard) {
            const qsizetype before = details().size();
            QScrollBar *bar = page->listView()->verticalScrollBar();
            // On to the end until the next page is asked for, as a user scrolls
            // on: the rows coming into sight may be taller than the list guessed.
            const bool asked = QTest::qWaitFor([&] {
                bar->setValue(bar->maximum());
                return details().size() >= before + 1;
            }, 8000);
            if (!asked || !settled(before + 1))
                return false;
        }
        return page->statement()->noMore();
    }
    // A route already closed is treated as none, so waiting for !sheet() ends when the sheet
    // closes and not only when it is deleted.
    ModalRoute *top() const { return ModalRoute::top() && !ModalRoute::top()->isClosed() ? ModalRoute::top() : nullptr; }
    ListSheet *sheet() const { return top() ? top()->findChild<ListSheet *>() : nullptr; }
    // Picks option `index` from the sheet under the option button.
    void choose(int index) {
        // The entries used in these tests are 1 for the total, 2 for the debt, 3 for days and 5
        // for months. Choosing the entry that is already active flips its direction; another entry
        // starts descending. The sheet must be closed beforehand, since the button is pressed
        // here. A failed check returns from this helper only, and the test goes on.
        drive::press(page->sortButton());
        QTRY_VERIFY(sheet() && sheet()->isVisible());
        QCOMPARE(sheet()->findChildren<QWidget *>(QStringLiteral("sortLine")).size(), 8);
        const qsizetype before = details().size();
        drive::press(sheet()->findChild<QWidget *>(QStringLiteral("listSheetEntry%1").arg(index)));
        QVERIFY(settled(before + 1));
    }
    // Four values in the order in which they are shown: earlier debt, total of the period, money
    // of the period, debt at its end. Tests pick one by position, so value(3) is the final debt.
    QStringList summaryValues() const { return texts(page->summaryCard(), QStringLiteral("value")); }
    QStringList summaryLabels() const { return texts(page->summaryCard(), QStringLiteral("label")); }
    // The group headers built, as shown: title, money line, debt line.
    QList<QStringList> headers() const {
        // Looks only at rows the list has built, so the result depends on where it is scrolled: a
        // group further down is missing until its rows come into sight. Each entry joins the
        // title, the money line and the debt line, in that order.
        QList<QStringList> out;
        for (int r : page->listView()->builtRows())
            for (QWidget *h : page->listView()->rowWidget(r)->findChildren<QWidget *>(QStringLiteral("groupHeader")))
                out << (texts(h, QStringLiteral("groupTitle")) + texts(h, QStringLiteral("groupMoney"))
                        + texts(h, QStringLiteral("groupDebt")));
        return out;
    }
    QWidget *card(int index) const {
        // Null while the row is not built, which is why callers poll for the card before they use
        // it.
        QWidget *row = page->billRow(index);
        return row ? row->findChild<QWidget *>(QStringLiteral("billCard")) : nullptr;
    }
    bool noticeShown() const {
        if (ToastHost::instance())
            for (QWidget *t : ToastHost::instance()->toasts()) {
                // The loading dialog may sit inside a toast or be the toast itself, so both are
                // tried. The cast gives null for any other widget, hence the test of d before its
                // title is read.
                QList<LoadingDialog *> dialogs = t->findChildren<LoadingDialog *>();
                dialogs << qobject_cast<LoadingDialog *>(t);
                for (auto *d : dialogs)
                    if (d && d->title() == QStringLiteral("正在加载单据信息..."))
                        return true;
            }
        return false;
    }
    int supplier() {
        // The first partner marked as a supplier that also has bills, so the statement opened for
        // it is not empty. A partner without a type counts as a customer. The result is 0 when
        // none fits.
        for (const Json &p : world().partners().all())
            if (p.value("type", 1) == 0 && !world().partners().postingsOf(p.value("id", 0)).empty())
                return p.value("id", 0);
        return 0;
    }
    QString nameOf(int id) {
        const Json *p = world().partners().partner(id);
        return p ? QString::fromStdString(p->value("name", std::string())) : QString();
    }

    // The sandbox stands first because members are destroyed from the last to the first, which
    // leaves the server running until the app is gone.
    TestSandbox sb;
    std::unique_ptr<PhoneApp> app;
    std::unique_ptr<UiRecorder> ui;
    std::unique_ptr<phonebills::ToastTap> toasts;
    StatementDetailPage *page = nullptr;
    bool signedIn = false;
};

} // namespace

// The statement's page and service over HTTP on 锦绣服饰.
class TestPhoneStatementDetail : public QObject {
    Q_OBJECT

    std::unique_ptr<StmtRig> rig;
    StmtRig &t() { return *rig; }

private Q_SLOTS:
    void init() {
        // A new rig for each test starts with an empty request log and fresh sandbox data, so
        // edits to bills or partners do not reach the next test.
        rig = std::make_unique<StmtRig>();
        QVERIFY(rig->signedIn);
    }
    void cleanup() { rig.reset(); }

    // From the phone statement list: the query as sent, the head, and debts that add up over all pages.
    void firstPageFromTheList() {
        auto opening = Routes::inst().to(new StatementListPage);
        auto *list = waitForPage<StatementListPage>(*t().app);
        QVERIFY(list);
        QTRY_VERIFY(!list->isLoading && list->rowCount() > 0);
        // Its picker, searched for the partner.
        drive::press(list->searchButton());
        SuperSelector *selector = nullptr;
        QTRY_VERIFY((selector = t().top() ? t().top()->findChild<SuperSelector *>() : nullptr) && !selector->isLoading());
        drive::typeText(selector->searchField()->field(), QStringLiteral("四季青"));
        int at = -1;
        // The search runs while this is polled, so the position is worked out again each time
        // until the partner is among the items. The value left in at belongs to the same poll that
        // succeeded.
        QTRY_VERIFY(!selector->isLoading() && (at = indexIn(selector->items(), kSiJiQing)) >= 0);
        QWidget *row = nullptr;
        QTRY_VERIFY((row = selector->list()->rowWidget(at)) && row->isVisible());
        drive::press(row);
        QVERIFY((t().page = waitForPage<StatementDetailPage>(*t().app)));
        // The number 1 is absolute here: no statement was requested before in this sandbox. The
        // page was opened by the picker and not by open(), so t().page had to be set before this
        // call.
        QVERIFY(t().settled(1));
        // The default period runs from 365 days ago up to today. On 2026-03-01 the query would say
        // start_date=2025-03-01 and end_date=2026-03-01.
        const QDate today = Clock::today();
        QCOMPARE(stmtQueryOf(t().details().first()),
                 QStringLiteral("page=1&page_size=20&start_date=%1&end_date=%2&tp_id=2&desc=date&group_key=none")
                     .arg(today.addDays(-365).toString(Qt::ISODate), today.toString(Qt::ISODate)));
        QCOMPARE(t().page->titleText()->text(), kSiJiQingName);
        QCOMPARE(t().summaryLabels(), QStringList({"上期欠款", "本期应收", "本期收款", "累计欠款"}));
        StatementClass *stm = t().page->statement();
        QCOMPARE(stm->billList.size(), 20);
        QVERIFY(t().page->footer()->isVisible());

        // 累计欠款 is the partner's debt in base/tp/list.
        FetchArgs args{.url = QStringLiteral("base/tp/list"), .getParam = QueryParams{{"id", kSiJiQing}}};
        const auto fetched = QCoro::waitFor(DioUtils::instance().fetch<Json>(std::move(args)));
        const Json *partners = replyData(fetched);
        QVERIFY(partners && partners->is_array() && partners->size() == 1);
        // The fallback is negative so that a reply without a debt does not pass as a settled
        // account.
        const double debt = (*partners)[0].value("debt", -1.0);
        QCOMPARE(stm->currDebt, debt);
        QCOMPARE(t().summaryValues().value(3), roundToTotal(debt));

        // The old length of the log is also the index of the next request, so details()[before] is
        // the first one that loadAll() caused.
        const qsizetype before = t().details().size();
        QVERIFY(t().loadAll());
        QCOMPARE(t().details()[before].queryValue("page"), QStringLiteral("2"));
        // The bills' debts must explain the change of the partner's debt over the period. With an
        // earlier debt of 10 and a final debt of -40 they have to add up to -50. Both sides are
        // rounded to 2 digits, since adding many doubles leaves a small remainder. The sum holds
        // only once all pages are in.
        double sum = 0;
        for (const StatementDetailDataBillList &b : stm->billList)
            sum += StatementDetailPage::billDebt(b);
        QCOMPARE(roundTo(sum, 2), roundTo(stm->currDebt - stm->prevDebt.value_or(0), 2));
        QTRY_VERIFY(!t().page->footer()->isVisible());
    }

    // A first page of 19 is the last: no footer, nothing more asked when scrolled.
    void shortFirstPage() {
        FetchArgs args{.url = kDetail,
                       .getParam = QueryParams{{"page", 1}, {"page_size", 20}, {"start_date", "2000-01-01"},
                                               {"end_date", Clock::today().toString(Qt::ISODate)},
                                               {"tp_id", kSiJiQing}, {"desc", "date"}, {"group_key", "none"}},
                       .limitTimeOut = false};
        const auto fetched = QCoro::waitFor(DioUtils::instance().fetch<Json>(std::move(args)));
        QVERIFY(replyData(fetched));
        // A real reply is cut to its first 19 bills and queued for the next request, so everything
        // else in it stays true to the server. The cut needs a reply with at least 19 bills, which
        // is why the period reaches back to 2000. One bill fewer than the page size of 20 is what
        // marks the page as the last.
        Json reply = *replyData(fetched);
        reply["bill_list"].erase(reply["bill_list"].begin() + 19, reply["bill_list"].end());
        t().sb.server().answerNext("GET", kDetail, SandboxReply::ok(reply));
        QVERIFY(t().open(kSiJiQing, kSiJiQingName, 1));
        QCOMPARE(t().page->statement()->billList.size(), 19);
        QVERIFY(t().page->statement()->noMore());
        QVERIFY(!t().page->footer()->isVisible());
        const qsizetype asked = t().details().size();
        QScrollBar *bar = t().page->listView()->verticalScrollBar();
        bar->setValue(bar->maximum());
        // The count is unchanged at this point and would compare equal right away; the pause lets
        // a wrongly sent request for page 2 arrive first.
        QTest::qWait(100);
        QTRY_COMPARE(t().details().size(), asked);
    }

    // A supplier's words.
    void supplierLabels() {
        const int id = t().supplier();
        QVERIFY(id > 0);
        QVERIFY(t().open(id, t().nameOf(id), 0));
        QCOMPARE(t().summaryLabels(), QStringList({"上期欠款", "本期应付", "本期付款", "累计欠款"}));
        QVERIFY(!t().page->statement()->billList.isEmpty());
        QTRY_VERIFY(t().card(0));
        // Only cards with money paid have this cell, so the loop checks the cells it finds and
        // makes no claim about how many there are.
        for (QWidget *cash : t().page->listView()->findChildren<QWidget *>(QStringLiteral("cashCell")))
            QCOMPARE(texts(cash, QStringLiteral("label")), QStringList{"付款"});
    }

    // The options: flip on the chosen, month groups with their sums over all pages, debt order without headers.
    void options() {
        QVERIFY(t().open(kSiJiQing, kSiJiQingName, 1));
        t().choose(5);
        QCOMPARE(t().details().last().queryValue("desc"), QStringLiteral("date"));
        QCOMPARE(t().details().last().queryValue("group_key"), QStringLiteral("month"));
        QTRY_VERIFY(drive::shows(t().page->sortButton(), QStringLiteral("分期-月")));
        QVERIFY(t().loadAll());
        // Every run's header: its title from the bill's date and sums equal to its bills'.
        StatementClass *stm = t().page->statement();
        const QRegularExpression monthTitle(QStringLiteral("^\\d{4}年\\d{1,2}月$"));
        // The sums are rebuilt here from the bills themselves, as total and cash for each title.
        // The order in which the titles first appear is kept apart, since a QMap sorts its keys as
        // text and would put "2024年10月" before "2024年5月".
        QMap<QString, std::pair<double, double>> sums;
        QStringList order;
        for (const StatementDetailDataBillList &b : stm->billList) {
            const QString title = b.groupKey.value_or(QString());
            QVERIFY2(monthTitle.match(title).hasMatch(), qPrintable(title));
            const QDate d = QDate::fromString(b.date.value_or(QString()), Qt::ISODate);
            // The month carries no leading zero: a bill of 2024-05-12 belongs to "2024年5月".
            QCOMPARE(title, QStringLiteral("%1年%2月").arg(d.year()).arg(d.month()));
            if (!sums.contains(title))
                order << title;
            sums[title].first += b.finalTotal.value_or(0);
            sums[title].second += b.cashMoney.value_or(0);
        }
        QVERIFY(order.size() >= 2);
        // Every bill carries the sums of its whole group, not a running sum. A group that began on
        // one page and went on to the next must therefore show the full amount on its earlier
        // bills as well.
        for (const StatementDetailDataBillList &b : stm->billList) {
            const auto &s = sums[b.groupKey.value_or(QString())];
            QCOMPARE(roundTo(b.sumFinalTotal.value_or(0), 2), roundTo(s.first, 2));
            QCOMPARE(roundTo(b.sumCashMoney.value_or(0), 2), roundTo(s.second, 2));
        }
        // Loading all pages left the list at its end, where the first group's header need not be
        // built. Back at the top, the first header found is that of the first group.
        t().page->listView()->verticalScrollBar()->setValue(0);
        QTRY_VERIFY(!t().headers().isEmpty());
        const QStringList first = t().headers().first();
        QCOMPARE(first.value(0), order.first());
        const StatementDetailDataBillList &head = stm->billList.first();
        // The header takes its amounts from the first bill of the group, which works because all
        // bills of a group carry the same sums.
        QCOMPARE(first.value(1), QStringLiteral("金额：┋%1┋  收款：┋%2┋")
                                     .arg(roundToTotal(head.sumFinalTotal), roundToTotal(head.sumCashMoney)));
        QCOMPARE(first.value(2), StatementDetailPage::groupDebtText(head));
        QVERIFY(first.value(2).startsWith(QStringLiteral("欠款：┋")));

        // The same option again: ascending, "点击反序" with the ascending arrow on the chosen line.
        drive::press(t().page->sortButton());
        QTRY_VERIFY(t().sheet() && t().sheet()->isVisible());
        const QList<QWidget *> lines = t().sheet()->findChildren<QWidget *>(QStringLiteral("sortLine"));
        QCOMPARE(lines.size(), 8);
        for (QWidget *l : lines)
            QVERIFY(drive::shows(l, QStringLiteral("点击反序")));
        // Closed without a choice, so the order is still descending and the sheet is out of the
        // way when choose() presses the button again.
        Routes::inst().back();
        QTRY_VERIFY(!t().sheet());
        t().choose(5);
        QCOMPARE(t().details().last().queryValue("asc"), QStringLiteral("date"));
        QVERIFY(!t().details().last().hasQuery("desc"));
        QVERIFY(stm->ascending);

        // By debt: no headers, the largest debt first.
        t().choose(2);
        // Cuts off page, page_size, start_date, end_date and tp_id, the five fields in front. What
        // is left shows that the new option sorts descending although the one before it was
        // ascending, and that grouping is off.
        QCOMPARE(stmtQueryOf(t().details().last()).section(u'&', 5),
                 QStringLiteral("desc=debt&group_key=none"));
        QTRY_VERIFY(t().card(0));
        QVERIFY(t().headers().isEmpty());
        for (qsizetype i = 1; i < stm->billList.size(); ++i)
            QVERIFY(StatementDetailPage::billDebt(stm->billList[i - 1]) >= StatementDetailPage::billDebt(stm->billList[i]));

        // By day: "2024年05月12日".
        t().choose(3);
        QCOMPARE(t().details().last().queryValue("group_key"), QStringLiteral("day"));
        const QString day = stm->billList.first().groupKey.value_or(QString());
        const QDate d = QDate::fromString(stm->billList.first().date.value_or(QString()), Qt::ISODate);
        // The month has two digits but the day is not padded: 2024-05-03 gives "2024年05月3日", while
        // the 12th gives "2024年05月12日".
        QCOMPARE(day, d.toString(QStringLiteral("yyyy年MM月")) + QString::number(d.day()) + QStringLiteral("日"));
    }

    // Group titles from the bill's date and the server's number; no date: the number and its word.
    void groupTitles_data() {
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("date");
        QTest::addColumn<QString>("number");
        QTest::addColumn<QString>("title");
        // The columns are the grouping, the bill's date, the group number sent by the server and
        // the title expected. For weeks and quarters the number comes from the server and only the
        // year from the date. The last row is a plain sort by debt, which has no groups and so an
        // empty title.
        QTest::newRow("day") << "day" << "2024-05-12" << "12" << "2024年05月12日";
        QTest::newRow("week") << "week" << "2024-05-12" << "19" << "2024年第19周";
        QTest::newRow("month") << "month" << "2024-05-12" << "5" << "2024年5月";
        QTest::newRow("quarter") << "quarter" << "2024-05-12" << "2" << "2024年第2季";
        QTest::newRow("year") << "year" << "2024-05-12" << "2024" << "2024年";
        QTest::newRow("day without a date") << "day" << "" << "12" << "12日";
        QTest::newRow("sorted") << "debt" << "2024-05-12" << "" << "";
    }
    void groupTitles() {
        QFETCH(QString, key);
        QFETCH(QString, date);
        QFETCH(QString, number);
        QFETCH(QString, title);
        // An empty cell in the table stands for a bill without a date and is passed on as nullopt,
        // not as an empty string.
        QCOMPARE(StatementClass::groupTitle(key, date.isEmpty() ? std::nullopt : std::optional<QString>(date), number),
                 title);
    }

    // The sandbox's weeks start on Monday, week 1 holds 1 January, and a week across New Year splits.
    void weeksSplitAtNewYear() {
        SandboxPartners &partners = t().world().partners();
        const auto &postings = partners.postingsOf(kSiJiQing);
        QVERIFY(!postings.empty());
        // One request with a page size of 9999 brings all bills since 2000 at once. The comparison
        // of the sizes further down confirms that none is missing before the weeks are checked.
        FetchArgs args{.url = kDetail,
                       .getParam = QueryParams{{"page", 1}, {"page_size", 9999}, {"start_date", "2000-01-01"},
                                               {"end_date", Clock::today().toString(Qt::ISODate)},
                                               {"tp_id", kSiJiQing}, {"asc", "date"}, {"group_key", "week"}},
                       .limitTimeOut = false};
        const auto fetched = QCoro::waitFor(DioUtils::instance().fetch<Json>(std::move(args)));
        QVERIFY(replyData(fetched));
        const Json &bills = (*replyData(fetched))["bill_list"];
        QCOMPARE(bills.size(), postings.size());
        for (const Json &b : bills) {
            const QDate d = QDate::fromString(QString::fromStdString(b.value("date", std::string())), Qt::ISODate);
            // Qt counts Monday as 1, so the term for 1 January is the number of days its week had
            // before it. 2026 begins on a Thursday, which gives 3: 1 January is (0 + 3) / 7 + 1 =
            // week 1, and Monday the 5th is (4 + 3) / 7 + 1 = week 2. For 2025-12-31, with 1
            // January a Wednesday, it is (364 + 2) / 7 + 1 = week 53.
            const int week = (d.dayOfYear() - 1 + QDate(d.year(), 1, 1).dayOfWeek() - 1) / 7 + 1;
            QCOMPARE(b.value("group_key", -1), week);
        }
        QCOMPARE(StatementClass::groupTitle("week", QStringLiteral("2025-12-31"), QStringLiteral("53")),
                 QStringLiteral("2025年第53周"));
        QCOMPARE(StatementClass::groupTitle("week", QStringLiteral("2026-01-01"), QStringLiteral("1")),
                 QStringLiteral("2026年第1周"));
    }

    // Period: a new start is kept for the next statement; a new end reloads and is kept nowhere.
    void period() {
        QVERIFY(t().open(kSiJiQing, kSiJiQingName, 1));
        const QDate start = Clock::today().addDays(-200), end = Clock::today().addDays(-10);
        // Both dates are changed through the calendar, and each change must cause a load of its
        // own. The count is therefore read again before the second one.
        qsizetype before = t().details().size();
        clickButton(t().page->startSelector()->button());
        clickDay(start);
        clickInRoute(QStringLiteral("确定"));
        QVERIFY(t().settled(before + 1));
        QCOMPARE(t().details().last().queryValue("start_date"), start.toString(Qt::ISODate));
        QCOMPARE(t().details().last().queryValue("page"), QStringLiteral("1"));
        // The stored value is read under its literal key, so renaming the key fails here. A
        // renamed key would lose the date users have already stored.
        QCOMPARE(SpUtil::getString(QStringLiteral("statementStartDate")), start.toString(Qt::ISODate));
        before = t().details().size();
        clickButton(t().page->endSelector()->button());
        clickDay(end);
        clickInRoute(QStringLiteral("确定"));
        QVERIFY(t().settled(before + 1));
        QCOMPARE(t().details().last().queryValue("end_date"), end.toString(Qt::ISODate));
        // The second load must still carry the start chosen first: a new end date changes its own
        // half of the period only.
        QCOMPARE(t().details().last().queryValue("start_date"), start.toString(Qt::ISODate));
        for (const StatementDetailDataBillList &b : t().page->statement()->billList) {
            const QDate d = QDate::fromString(b.date.value_or(QString()), Qt::ISODate);
            QVERIFY(d >= start && d <= end);
        }
        // The old page has to be gone before another statement is opened, or the search for a page
        // of this type could find the one being closed. Until open() returns, t().page still
        // points at the old page and must not be used.
        Routes::inst().back();
        QTRY_VERIFY(!t().app->page<StatementDetailPage>());
        // The next partner starts at the stored start and ends today.
        const int other = t().supplier();
        QVERIFY(t().open(other, t().nameOf(other), 0));
        QCOMPARE(t().details().last().queryValue("start_date"), start.toString(Qt::ISODate));
        QCOMPARE(t().details().last().queryValue("end_date"), Clock::today().toString(Qt::ISODate));
    }

    // Search "XS": q=XS and only matching bills; a cancelled dialog clears it and reloads all.
    void search() {
        QVERIFY(t().open(kSiJiQing, kSiJiQingName, 1));
        const qsizetype all = t().page->statement()->billList.size();
        qsizetype before = t().details().size();
        drive::press(t().page->searchButton());
        TextEditor *editor = nullptr;
        QTRY_VERIFY(t().top() && (editor = t().top()->findChild<TextEditor *>()) && editor->isVisible());
        QVERIFY(drive::dialogShows(QStringLiteral("请输入单据编号，备注，往来单位名称等查找")));
        QTest::keyClicks(editor->field(), QStringLiteral("XS"));
        clickButton(t().top()->findChild<ExIconButton *>(QStringLiteral("okButton")));
        QVERIFY(t().settled(before + 1));
        QCOMPARE(t().details().last().queryValue("q"), QStringLiteral("XS"));
        QVERIFY(stmtQueryOf(t().details().last()).endsWith(QStringLiteral("&q=XS")));
        // The server may have matched the code, the comment or the summary, in upper or lower
        // case, so a hit in any one of the three is accepted.
        for (const StatementDetailDataBillList &b : t().page->statement()->billList)
            QVERIFY(b.code.value_or(QString()).contains(QStringLiteral("XS"), Qt::CaseInsensitive)
                    || b.comment.value_or(QString()).contains(QStringLiteral("XS"), Qt::CaseInsensitive)
                    || b.summary.value_or(QString()).contains(QStringLiteral("XS"), Qt::CaseInsensitive));
        QTRY_VERIFY(drive::shows(t().page->searchButton(), QStringLiteral("XS ")));

        before = t().details().size();
        drive::press(t().page->searchButton());
        QTRY_VERIFY(t().top() && (editor = t().top()->findChild<TextEditor *>()) && editor->isVisible());
        // Cancelling is not the same as leaving the search alone: it removes the word, and that
        // change alone causes a reload without q.
        clickButton(t().top()->findChild<ExIconButton *>(QStringLiteral("cancelButton")));
        QVERIFY(t().settled(before + 1));
        QVERIFY(!t().details().last().hasQuery("q"));
        // Both counts are those of a first page, so they are equal even when the partner has more
        // bills than one page holds.
        QCOMPARE(t().page->statement()->billList.size(), all);
        QCOMPARE(t().page->searchText(), QString());
    }

    // "明细": has_goods under its notice until the reply; a money bill's lines by name only.
    void goodsLines() {
        QVERIFY(t().open(kSiJiQing, kSiJiQingName, 1));
        const qsizetype before = t().details().size();
        // Holds the reply for 300 ms so that the loading box can be seen open with nothing closed
        // yet. An immediate reply could close it before the first check.
        t().sb.server().delayNext("GET", kDetail, 300);
        drive::press(t().page->goodsBox()->button());
        QTRY_COMPARE(t().ui->loading, QStringList{"正在加载单据明细..."});
        QCOMPARE(t().ui->closedLoading, 0);
        QVERIFY(t().settled(before + 1));
        QCOMPARE(t().ui->closedLoading, 1);
        QCOMPARE(t().details().last().queryValue("has_goods"), QStringLiteral("true"));
        // Field 2 is the one right after page and page_size. The flag stands there when it is
        // sent, which moves the dates one place back.
        QCOMPARE(stmtQueryOf(t().details().last()).section(u'&', 2, 2), QStringLiteral("has_goods=true"));
        StatementClass *stm = t().page->statement();
        QVERIFY(stm->hasGoods);
        QVERIFY(t().loadAll());
        // Looks for the first money bill (types 13 to 16) and the first goods bill (types below
        // 13) that have lines. All pages were loaded before, since page 1 alone need not hold both
        // kinds.
        int money = -1, goods = -1;
        for (int i = 0; i < stm->billList.size(); ++i) {
            const int type = stm->billList[i].typeId.value_or(0);
            if (!stm->billList[i].detail.isEmpty() && type >= 13 && type <= 16 && money < 0)
                money = i;
            if (!stm->billList[i].detail.isEmpty() && type < 13 && goods < 0)
                goods = i;
        }
        QVERIFY(money >= 0 && goods >= 0);
        for (int i : {money, goods}) {
            // the rows coming into sight are measured, which moves the row: scrolled to again until it shows
            LazyList *list = t().page->listView();
            QWidget *card = nullptr;
            QTRY_VERIFY((list->verticalScrollBar()->setValue(list->rowTop(i)), card = t().card(i)));
            const StatementDetailDataBillListDetail &line = stm->billList[i].detail.first();
            // A goods line joins its code and name without a gap, so code "A1" and name "外套" read
            // "A1外套". A line of a money bill shows its name alone.
            const QStringList names = texts(card, QStringLiteral("goodsName"));
            QCOMPARE(names.size(), stm->billList[i].detail.size());
            QCOMPARE(names.first(), i == money ? line.name.value_or(QString())
                                               : line.code.value_or(QString()) + line.name.value_or(QString()));
        }
        // Off again: no notice.
        const qsizetype off = t().details().size();
        // Turning the lines off reloads as well, but without the loading box: the recorder still
        // holds the one from turning them on.
        drive::press(t().page->goodsBox()->button());
        QVERIFY(t().settled(off + 1));
        QVERIFY(!t().details().last().hasQuery("has_goods"));
        QCOMPARE(t().ui->loading.size(), 1);
    }

    // Cards: only the columns that hold money, signs and colours of the debt, amber money bills.
    void cards() {
        // A made-up reply with known amounts. The first bill is a receipt with no total and 50 in
        // cash, which lowers the debt by 50; the second is a sale of 300 paid in full. The end
        // figure fits them: 10 + 300 - 350 = -40.
        Json reply{{"bill_list", Json::array({
                        Json{{"id", 900001}, {"type_id", 13}, {"code", "SK0001"}, {"date", "2024-05-12"},
                             {"qty", 0}, {"final_total", 0}, {"cash_money", 50}, {"debt_money", -50},
                             {"summary", "五月货款"}, {"comment", ""}, {"group_key", ""}, {"detail", Json::array()}},
                        Json{{"id", 900002}, {"type_id", 1}, {"code", "XS0002"}, {"date", "2024-05-11"},
                             {"qty", 3}, {"final_total", 300}, {"cash_money", 300}, {"debt_money", 0},
                             {"summary", ""}, {"comment", "现结"}, {"group_key", ""}, {"detail", Json::array()}},
                    })},
                   {"prev_debt", 10}, {"curr_total", 300}, {"curr_money", 350}, {"curr_debt", -40}};
        t().sb.server().answerNext("GET", kDetail, SandboxReply::ok(reply));
        QVERIFY(t().open(kSiJiQing, kSiJiQingName, 1));
        QTRY_VERIFY(t().card(0) && t().card(1));
        QWidget *receipt = t().card(0), *sale = t().card(1);
        // The receipt's total is 0, so it has no cell for it at all, while its cash of 50 has one.
        // The debt cell is there on both cards, even where the debt is 0.
        QVERIFY(!receipt->findChild<QWidget *>(QStringLiteral("totalCell")));
        QVERIFY(receipt->findChild<QWidget *>(QStringLiteral("cashCell")));
        QWidget *debt = receipt->findChild<QWidget *>(QStringLiteral("debtCell"));
        auto *value = debt->findChild<SuperRichText *>(QStringLiteral("value"));
        QCOMPARE(value->text(), QStringLiteral("-50"));
        QCOMPARE(value->resolvedStyle(value->spans().first()).color, StatementColor::debtDown());
        auto *head = receipt->findChild<SuperRichText *>(QStringLiteral("billHead"));
        QCOMPARE(head->resolvedStyle(head->spans().first()).color, StatementColor::moneyBill());
        QCOMPARE(texts(receipt, QStringLiteral("summary")), QStringList{"五月货款"});
        QVERIFY(texts(receipt, QStringLiteral("comment")).isEmpty());

        auto *zero = sale->findChild<QWidget *>(QStringLiteral("debtCell"))->findChild<SuperRichText *>(QStringLiteral("value"));
        // A debt of zero takes the side of the rising ones: it is written with a plus sign and in
        // their colour.
        QCOMPARE(zero->text(), QStringLiteral("+0"));
        QCOMPARE(zero->resolvedStyle(zero->spans().first()).color, StatementColor::debtUp());
        auto *saleHead = sale->findChild<SuperRichText *>(QStringLiteral("billHead"));
        QCOMPARE(saleHead->resolvedStyle(saleHead->spans().first()).color, RGB::primary);
        QCOMPARE(t().summaryValues(), QStringList({"10", "300", "350", "-40"}));
    }

    // A tap opens the bill under its notice, which the bill screen ends; from the partner's page it turns goods lines on.
    void tapABill() {
        QVERIFY(t().open(kSiJiQing, kSiJiQingName, 1));
        // A copy, since its ids are compared after another page has come up.
        const StatementDetailDataBillList bill = t().page->statement()->billList.first();
        QTRY_VERIFY(t().card(0) && t().card(0)->isVisible());
        // The watch must exist before the press, because the notice may already be gone by the
        // time the bill page is found.
        phonebills::NoticeWatch notice(QStringLiteral("正在加载单据信息..."));
        drive::press(t().card(0));
        BillInfoPage *p = waitForPage<BillInfoPage>(*t().app);
        QVERIFY(p);
        QCOMPARE(notice.seen, 1);
        QVERIFY2(p->arguments() == (Json{{"typeId", bill.typeId.value_or(0)}, {"billId", bill.id.value_or(0)}}),
                 p->arguments().dump().c_str());
        QTRY_VERIFY(!t().noticeShown());
        Routes::inst().back();
        QTRY_VERIFY(t().app->page<StatementDetailPage>());
        // Two steps back, from the bill to the statement and from there off the stack, so that the
        // next open() cannot pick up this first statement.
        Routes::inst().back();
        QTRY_VERIFY(!t().app->page<StatementDetailPage>());

        QVERIFY(t().open(kSiJiQing, kSiJiQingName, 1, true));
        QTRY_VERIFY(t().card(0) && t().card(0)->isVisible());
        const qsizetype before = t().details().size();
        drive::press(t().card(0));
        QVERIFY(t().settled(before + 1));
        QCOMPARE(t().details().last().queryValue("has_goods"), QStringLiteral("true"));
        QVERIFY(t().page->goodsBox()->value());
        // The list holds this one box only, so the notice shown for the bill earlier in the test
        // is not recorded here.
        QCOMPARE(t().ui->loading, QStringList{"正在加载单据明细..."});
        QVERIFY(t().app->page<StatementDetailPage>());
    }

    // The customer's own page opens its statement, where a tap turns the goods lines on.
    void fromTheCustomerPage() {
        CustomerData data;
        data.id = kSiJiQing;
        data.name = kSiJiQingName;
        auto opening = Routes::inst().to(new CustomerInfoPage(data, false));
        CustomerInfoPage *info = waitForPage<CustomerInfoPage>(*t().app);
        QVERIFY(info);
        // The row is shown some turns after the load; a slow machine sees the gap.
        const auto tradeRow = [info]() -> SuperRichText * {
            for (auto *s : info->findChildren<SuperRichText *>())
                if (s->text() == QStringLiteral("交易信息") && s->isVisible())
                    return s;
            return nullptr;
        };
        QTRY_VERIFY(info->loaded());
        SuperRichText *row = nullptr;
        QTRY_VERIFY((row = tradeRow()));
        const qsizetype before = t().details().size();
        drive::press(row);
        QVERIFY((t().page = waitForPage<StatementDetailPage>(*t().app)));
        QVERIFY(t().settled(before + 1));
        // The flag is set by the customer page and not by this test, which shows that the real way
        // in leads to the same tap behaviour as open() with fromTpInfo.
        QVERIFY(t().page->fromTpInfo());
        QCOMPARE(t().page->statement()->tpId, kSiJiQing);
        QCOMPARE(t().summaryLabels().value(2), QStringLiteral("本期收款"));
    }

    // The workbook read back under 分期-月: head rows, notes, group rows with sums, every bill of the period.
    void exportReadBack() {
        // The bill is changed in the sandbox before the statement is opened, so the export reads
        // the new notes from the server. These two texts are what the summary and comment columns
        // are checked against.
        const int noted = t().world().partners().postingsOf(kSiJiQing).back().billId;
        Json *stored = SandboxBills::of(t().sb.server()).edit(noted);
        QVERIFY(stored);
        (*stored)["summary"] = "五月对账";
        (*stored)["comment"] = "月底结清";
        const QString notedCode = QString::fromStdString(stored->value("code", std::string()));
        QVERIFY(t().open(kSiJiQing, kSiJiQingName, 1));
        t().choose(5);
        QTemporaryDir dir;
        t().ui->savePath = dir.filePath("out.xlsx");
        StatementClass *stm = t().page->statement();
        // The list must still be incomplete here. Otherwise the export could succeed with the rows
        // already loaded, and the count of bills below would prove nothing.
        QVERIFY(!stm->noMore());
        const qsizetype before = t().details().size();
        drive::press(t().page->exportButton());
        QTRY_VERIFY(QFile::exists(*t().ui->savePath));
        // The export asks for the whole period in a single page of 9999, whatever the list holds.
        QCOMPARE(t().details()[before].queryValue("page_size"), QStringLiteral("9999"));
        const QString start = timeToStr(stm->startTime), end = timeToStr(stm->endDate);
        QCOMPARE(t().ui->suggested.last(), kSiJiQingName + start + "至" + end + "对账单.xlsx");
        const auto sheet = XlsxReader::readFirstSheetFile(*t().ui->savePath);
        QVERIFY(sheet);
        // Fixed places in the sheet, counted from 0: row 0 the name and the title, row 2 the
        // summary labels, row 3 their values, row 5 the column heads. Bills and groups start at
        // row 6.
        QCOMPARE(sheet->value(0), QStringList({kSiJiQingName, start + "至" + end + "对账单"}));
        QCOMPARE(sheet->value(2), QStringList({"上期欠款", "本期应收", "本期收款", "累计欠款"}));
        QCOMPARE(sheet->value(3).value(3), doubleToStr(stm->currDebt));
        QCOMPARE(sheet->value(5), QStringList({"日期", "编号", "项目", "数量", "金额", "收款", "欠款", "摘要", "备注"}));
        QStringList codes, groups;
        bool notes = false;
        for (qsizetype i = 6; i < sheet->size(); ++i) {
            const QStringList row = sheet->value(i);
            // A group row is known by the character 年 in its first cell, as in "2024年5月"; the
            // dates of bills do not contain it. On a group row the last sum is the total minus the
            // money, so 300 and 350 give -50, with less than half a cent of tolerance.
            if (row.value(0).contains(u'年')) {
                groups << row.value(0);
                // The group's sums and their difference under E, F and G.
                QVERIFY(qAbs(row.value(6).toDouble() - (row.value(4).toDouble() - row.value(5).toDouble())) < 0.005);
            } else if (!row.value(2).isEmpty()) {
                codes << row.value(2);
            }
            if (row.value(2) == notedCode)
                notes = row.value(7) == QStringLiteral("五月对账") && row.value(8) == QStringLiteral("月底结清");
        }
        QVERIFY(notes);
        // Every bill of the period, though the list held one page.
        const auto &postings = t().world().partners().postingsOf(kSiJiQing);
        // Postings store their day as a Julian day number, so the period is turned into the same
        // unit. Both ends belong to it, as they do in the server's answer.
        const int from = stm->startTime.date().toJulianDay(), to = stm->endDate.date().toJulianDay();
        const auto inPeriod = std::count_if(postings.begin(), postings.end(),
                                            [&](const SandboxPartners::Posting &p) { return p.day >= from && p.day <= to; });
        QCOMPARE(codes.size(), inPeriod);
        // With at least two groups the grouping has really taken place, and with no title twice no
        // group was split into two blocks.
        QVERIFY(groups.size() >= 2);
        QCOMPARE(groups.size(), QSet<QString>(groups.begin(), groups.end()).size());
        // Back to pages of 20 once the rows are written.
        QCOMPARE(stm->paging.pageSize, StatementClass::kPageSize);
        const qsizetype after = t().details().size();
        // A reload after the export shows that the size of 20 is also what gets sent, not just
        // what the paging object says.
        t().choose(0);
        QCOMPARE(t().details()[after].queryValue("page_size"), QStringLiteral("20"));
    }

    // A partner's name that is no file name is reduced to a safe one.
    void exportName() {
        // The slash and the colon have a meaning in paths, so this name cannot be suggested as it
        // stands.
        QVERIFY(t().open(kSiJiQing, QStringLiteral("华东/华南:分部"), 1));
        QTemporaryDir dir;
        t().ui->savePath = dir.filePath("out.xlsx");
        drive::press(t().page->exportButton());
        QTRY_VERIFY(QFile::exists(*t().ui->savePath));
        StatementClass *stm = t().page->statement();
        const QString stem = QStringLiteral("华东/华南:分部") + timeToStr(stm->startTime) + "至" + timeToStr(stm->endDate)
                             + "对账单.xlsx";
        // The expected name is worked out with the same helper as the page may use, which by
        // itself would not notice a slash left in. The check below does that separately.
        QCOMPARE(t().ui->suggested.last(), safeFileName(stem, "export"));
        QVERIFY(!t().ui->suggested.last().contains(u'/'));
    }

    // The card recorded for WeChat.
    void shareCard() {
        QVERIFY(t().open(kSiJiQing, kSiJiQingName, 1));
        // The record of shared cards is static and may hold one from an earlier test, which would
        // spoil the count of 1.
        WeChatShare::clearShared();
        drive::press(t().page->shareButton());
        QTRY_COMPARE(WeChatShare::shared().size(), 1);
        const WxMiniProgramCard &card = WeChatShare::shared().first();
        // The path carries the firm, its owner and the partner. The first two are read from the
        // signed-in firm, the partner is the fixed 2.
        QCOMPARE(card.path, QStringLiteral("pages/home/index?firmId=%1&ownerId=%2&statementId=2")
                                .arg(Firm::data.firmId.value_or(0))
                                .arg(Firm::data.ownerId.value_or(0)));
        QCOMPARE(card.title, QStringLiteral("锦绣服饰向你分享对账单"));
        QCOMPARE(card.description, QStringLiteral("点击查看详情"));
        QVERIFY(!card.thumbnail.isEmpty());
        QVERIFY(!card.withShareTicket);
        QCOMPARE(card.type, WxMiniProgramCard::Type::release);
    }

    // Refusals: a reload leaves the list empty, the summary and its message; an export writes nothing.
    void refusals() {
        QVERIFY(t().open(kSiJiQing, kSiJiQingName, 1));
        // Kept for later: after the refusal the list is empty, but the summary must still show the
        // figures of the last good load.
        const QStringList summary = t().summaryValues();
        t().sb.server().answerNext("GET", kDetail, SandboxReply::refusal(QStringLiteral("对账单加载失败")));
        t().choose(1);
        QTRY_VERIFY(t().toasts->texts().contains(QStringLiteral("对账单加载失败")));
        // The count asked for is already reached, so this waits only for the end of the load.
        QVERIFY(t().settled(t().details().size()));
        // The message stays on screen after the load has ended, and nothing asks again by itself.
        QVERIFY(drive::shows(ToastHost::instance(), QStringLiteral("对账单加载失败")));
        const qsizetype refused = t().details().size();
        QTest::qWait(100);
        QTRY_COMPARE(t().details().size(), refused);
        QVERIFY(t().page->statement()->billList.isEmpty());
        QCOMPARE(t().summaryValues(), summary);

        t().ui->savePath = QDir::temp().filePath(QStringLiteral("stmt-refused.xlsx"));
        // A file left by an earlier run would fail the last check although this export wrote
        // nothing.
        QFile::remove(*t().ui->savePath);
        t().sb.server().answerNext("GET", kDetail, SandboxReply::refusal(QStringLiteral("导出加载失败")));
        const qsizetype asked = t().details().size();
        drive::press(t().page->exportButton());
        QTRY_VERIFY(t().toasts->texts().contains(QStringLiteral("导出加载失败")));
        QVERIFY(t().settled(asked + 1));
        QTest::qWait(100);
        // The refusal comes before the user is asked for a file name, so the save dialog must not
        // have been opened at all.
        QVERIFY(t().ui->saveAsked.isEmpty());
        QVERIFY(!QFile::exists(*t().ui->savePath));
        // A failed export has to put the page size back too, or the list would go on asking for
        // 9999 bills at a time.
        QCOMPARE(t().page->statement()->paging.pageSize, StatementClass::kPageSize);
    }

    // A new end date while page 1 is held: it runs after that load, whose reply is dropped.
    void changeDuringALoad() {
        QVERIFY(t().open(kSiJiQing, kSiJiQingName, 1));
        StatementClass *stm = t().page->statement();
        const QDate end = Clock::today().addDays(-120);
        // Keeps the next reply away for 600 ms, long enough to pick a new end date while the load
        // is running. The option is pressed by hand because choose() would wait for that load to
        // end.
        t().sb.server().delayNext("GET", kDetail, 600);
        const qsizetype held = t().details().size();
        drive::press(t().page->sortButton());
        QTRY_VERIFY(t().sheet() && t().sheet()->isVisible());
        drive::press(t().sheet()->findChild<QWidget *>(QStringLiteral("listSheetEntry1")));
        QTRY_VERIFY(t().details().size() > held);
        QVERIFY(stm->loading());
        clickButton(t().page->endSelector()->button());
        clickDay(end);
        clickInRoute(QStringLiteral("确定"));
        // Request held + 1 is the sort and held + 2 the new end date. The exact comparison after
        // the pause shows that the two changes cause two loads and no third.
        QVERIFY(t().settled(held + 2));
        QTest::qWait(100);
        QTRY_COMPARE(t().details().size(), held + 2);
        QCOMPARE(t().details().last().queryValue("end_date"), end.toString(Qt::ISODate));
        // The sort chosen first is still in force, though the reply to its own request was
        // dropped: the second request carries both changes.
        QCOMPARE(t().details().last().queryValue("desc"), QStringLiteral("total"));
        QVERIFY(!stm->billList.isEmpty());
        for (const StatementDetailDataBillList &b : stm->billList)
            QVERIFY(QDate::fromString(b.date.value_or(QString()), Qt::ISODate) <= end);
        QCOMPARE(t().page->endSelector()->date()->date(), end);
    }
};

// The statement in both looks at 390 × 844: sorted, by month, with goods lines, the sheet, a supplier.
class TestPhoneStatementDetailShots : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // The rig lives inside the test function and is gone by now; the theme belongs to the process
    // and has to be put back by hand.
    void cleanup() { ThemeProvider::inst().setTheme(ThemeMode::light); }

    void shots_data() { gallery::addLooks(); }
    void shots() {
        QFETCH(bool, dark);
        const QString look = dark ? "dark" : "light";
        ThemeProvider::inst().setTheme(dark ? ThemeMode::dark : ThemeMode::light);
        StmtRig rig;
        QVERIFY(rig.signedIn);
        const QString dir = gallery::dir("statement");
        // The pause is part of the helper, so each picture is taken after the last step has had
        // time to reach the screen.
        const auto save = [&](const QString &name) {
            QTest::qWait(150);
            const QImage img = rig.app->app->grab().toImage();
            QVERIFY(gallery::notBlank(img));
            QVERIFY(img.save(dir + "/phone-detail-" + name + "-" + look + ".png"));
        };
        QVERIFY(rig.open(kSiJiQing, kSiJiQingName, 1));
        save("sorted");
        // Pressed by hand, as choose() would also pick an entry and close the sheet that the
        // picture is meant to show.
        drive::press(rig.page->sortButton());
        QTRY_VERIFY(rig.sheet() && rig.sheet()->isVisible());
        QTest::qWait(300);
        save("options");
        Routes::inst().back();
        QTRY_VERIFY(!rig.sheet());
        rig.choose(5);
        save("month");
        const qsizetype before = rig.details().size();
        // The goods lines are added to the grouping by month that is still on, so this picture
        // shows both together.
        drive::press(rig.page->goodsBox()->button());
        QVERIFY(rig.settled(before + 1));
        save("goods");
        // The customer's statement must have left the stack before the supplier's is opened, or
        // the wait for the new page could find the old one.
        Routes::inst().back();
        QTRY_VERIFY(!rig.app->page<StatementDetailPage>());
        const int id = rig.supplier();
        QVERIFY(rig.open(id, rig.nameOf(id), 0));
        save("supplier");
    }
};

KELVO_TEST_CLASS(TestPhoneStatementDetail);
KELVO_TEST_CLASS(TestPhoneStatementDetailShots);
#include "tst_phone_statement_detail.moc"
