/*
 * Tests the phone statement list from the request it sends to the cards it draws, and takes
 * pictures of it. For each behaviour test a signed-in app is started and the list opened, so page
 * 1 has already been asked for when the test begins. The tests then press real buttons and read
 * the sandbox's request log. That log only grows, so a test notes its length before an action and
 * waits for one more entry and the end of the load. The picture test builds its own sandbox and
 * app and shares none of this state.
 */
#include "pages/report/statement/statement_detail_page.h"
#include "phone/signed_in_phone.h"
#include "pages/report/statement/statement_filter.h"
#include "pages/report/statement/statement_list_page.h"
#include "phone/phone_fixture.h"
#include "sandbox_partners.h"
#include "sandbox_world.h"
#include "support/gallery.h"
#include "support/test_registry.h"
#include "util/pub_function.h"
#include "widgets/button/ex_button.h"
#include "widgets/editor/super_selector.h"
#include "widgets/list/lazy_list.h"
#include "network/dio_utils.h"
#include "widgets/list/list_sheet.h"
#include "widgets/routes/preparing_page.h"
#include "widgets/shell/theme_provider.h"

#include <QDir>
#include <QTest>

using namespace phonetest;
using Json = nlohmann::ordered_json;

namespace {
// "key=value" in the order sent, without the signature.
QString queryOf(const SandboxRequest &r) {
    // The timestamp changes from run to run, so with it no fixed string could be compared. The
    // remaining fields keep their order, which makes the comparison cover the order as well as the
    // values.
    QStringList out;
    for (const auto &[k, v] : r.query)
        if (k != "sign" && k != "timestamp")
            out << k + u'=' + v;
    return out.join(u'&');
}

QString shown(QWidget *card, const char *name) {
    auto *t = card->findChild<SuperRichText *>(QLatin1String(name));
    return t ? t->text() : QStringLiteral("<none>");
}
} // namespace

// The phone statement list at 390 × 844 over the sandbox's partners.
class TestPhoneStatementList : public QObject, phonetest::SignedInPhone {
    Q_OBJECT

    StatementListPage *page = nullptr;

    QList<SandboxRequest> lists() const { return requestsTo(*sb, QStringLiteral("report/statement/list")); }
    // Waits for the list to have asked `count` times and shown the reply.
    bool settled(qsizetype count) {
        // Both conditions are needed. Right after a press the page may not be loading yet, so
        // isLoading alone could pass too early; the count alone would pass while the reply is
        // still on its way.
        return QTest::qWaitFor([&] { return lists().size() >= count && !page->isLoading; }, kelvo::test::kPatienceMs);
    }
    StatementListPage *open() {
        auto opening = Routes::inst().to(new StatementListPage);
        auto *p = waitForPage<StatementListPage>(*app);
        // Waits for rows too, since the tests read dataList.first() and rowViews().first()
        // straight away.
        if (p)
            QTest::qWaitFor([p] { return !p->isLoading && p->rowCount() > 0; }, kelvo::test::kPatienceMs);
        return p;
    }
    // A route that has been closed can still be the top one for a while; it is treated here as no
    // route.
    ModalRoute *topRoute() const { return ModalRoute::top() && !ModalRoute::top()->isClosed() ? ModalRoute::top() : nullptr; }
    ListSheet *sheet() const { return topRoute() ? topRoute()->findChild<ListSheet *>() : nullptr; }

private Q_SLOTS:
    void init() {
        QVERIFY(start());
        page = open();
        QVERIFY(page);
    }
    void cleanup() {
        // The page is only borrowed, not deleted here. It is cleared before the app goes so that
        // no stale pointer is left in the fixture.
        page = nullptr;
        stop();
    }

    // Page 1 of 20 customers by debt, one card per partner of the reply as the sandbox orders them.
    void firstPageOfCustomersByDebt() {
        QCOMPARE(queryOf(lists().first()), QStringLiteral("page=1&page_size=20&tp_type=1&desc=debt"));
        // The same query is sent once more directly, and its reply is the yardstick for the page's
        // rows, in number and in order.
        FetchArgs args{.url = QStringLiteral("report/statement/list"),
                       .getParam = QueryParams{{"page", 1}, {"page_size", 20}, {"tp_type", 1}, {"desc", "debt"}}};
        const auto fetched = QCoro::waitFor(DioUtils::instance().fetch<Json>(std::move(args)));
        const Json *reply = replyData(fetched);
        QVERIFY(reply && reply->is_array() && !reply->empty());
        QCOMPARE(page->rowCount(), int(reply->size()));
        // The two fallbacks differ (0 and -1), so an id missing on both sides fails instead of
        // passing as equal.
        for (int i = 0; i < page->rowCount(); ++i)
            QCOMPARE(page->dataList[i].id.value_or(0), (*reply)[i].value("id", -1));
        const QList<QWidget *> cards = page->rowViews();
        QVERIFY(!cards.isEmpty());
        const StatementListData &first = page->dataList.first();
        QCOMPARE(shown(cards.first(), "name"), first.name.value_or(QString()));
        QCOMPARE(shown(cards.first(), "trade"), StatementListPage::tradeText(first));
        QVERIFY(drive::shows(cards.first(), roundToTotal(first.debt.value_or(0))));
        QCOMPARE(page->sortText(), QStringLiteral("欠款 排序"));
    }

    void cardLines_data() {
        QTest::addColumn<Json>("row");
        QTest::addColumn<QString>("trade");
        QTest::addColumn<bool>("recent");
        // The marks ┋ enclose the numbers within the text: bill_count 12 and bill_total 3560 give
        // "┋12┋ 单 ┋3560┋ 元". The second row has neither a total nor a time, so the total must read
        // 0 and the recent text must not start with its usual words.
        QTest::newRow("bills and total") << Json{{"bill_count", 12}, {"bill_total", 3560}, {"account_time", "2026-03-01 10:00:00"}}
                                         << QStringLiteral("累计交易：┋12┋ 单 ┋3560┋ 元") << true;
        QTest::newRow("no trade yet") << Json{{"bill_count", 0}} << QStringLiteral("累计交易：┋0┋ 单 ┋0┋ 元") << false;
    }
    void cardLines() {
        QFETCH(Json, row);
        QFETCH(QString, trade);
        QFETCH(bool, recent);
        const StatementListData d = StatementListData::fromJson(row);
        QCOMPARE(StatementListPage::tradeText(d), trade);
        QCOMPARE(StatementListPage::recentText(d).startsWith(QStringLiteral("最近交易：┋")), recent);
    }

    // A customer without bills has no "最近交易" line on its card.
    void noRecentLineWithoutTrade() {
        const auto &rows = page->dataList;
        const QList<QWidget *> cards = page->rowViews();
        // Shows that at least one card had a trade time. Without it the loop would also pass on a
        // page where no card has the line at all.
        bool withTime = false;
        for (int i = 0; i < cards.size() && i < rows.size(); ++i) {
            QCOMPARE(cards[i]->findChild<SuperRichText *>(QStringLiteral("recent")) != nullptr,
                     rows[i].accountTime.has_value());
            withTime = withTime || rows[i].accountTime.has_value();
        }
        QVERIFY(withTime);
        // A new customer has traded nothing yet.
        SandboxPartners &partners = SandboxWorld::of(sb->server()).partners();
        // A copy of an existing partner, so the other fields hold usable values and the original
        // stays as it is. Only the id, name and phone number are replaced; the new id has no bills
        // behind it.
        Json fresh = *partners.partner(page->dataList.first().id.value_or(0));
        fresh["id"] = partners.newPartnerId();
        fresh["name"] = "新开张服饰店";
        fresh["tel"] = "13900001111";
        partners.add(fresh, 0);
        // The search narrows the list to the new name, so the row count of 1 proves that the card
        // looked at below is the new customer's.
        page->model.search = QStringLiteral("新开张服饰店");
        QCoro::waitFor(page->loadListData(true));
        QCOMPARE(page->rowCount(), 1);
        QVERIFY(!page->dataList.first().accountTime);
        QTRY_COMPARE(page->rowViews().size(), 1);
        QVERIFY(!page->rowViews().first()->findChild<SuperRichText *>(QStringLiteral("recent")));
        QCOMPARE(shown(page->rowViews().first(), "trade"), QStringLiteral("累计交易：┋0┋ 单 ┋0┋ 元"));
    }

    // The sheet drops below the head row; the same entry flips the order, another starts descending.
    void sortSheet() {
        // Opens the sheet, checks its place and its 6 lines, presses the entry and waits for the
        // reload that follows. The request count is taken just before the press, so only a request
        // caused by it can satisfy the wait.
        const auto choose = [&](int index) {
            drive::press(page->sortButton());
            QTRY_VERIFY(sheet() && sheet()->isVisible());
            QTest::qWait(50);
            const int headBottom = page->headRow()->mapTo(page->window(), QPoint(0, page->headRow()->height())).y();
            // The sheet overlaps the head row by 4 pixels: with the row's bottom edge at 96 in the
            // window, the sheet must start at 92.
            QCOMPARE(sheet()->mapTo(page->window(), QPoint(0, 0)).y(), headBottom - 4);
            QCOMPARE(sheet()->findChildren<QWidget *>(QStringLiteral("sortLine")).size(), 6);
            const qsizetype before = lists().size();
            drive::press(sheet()->findChild<QWidget *>(QStringLiteral("listSheetEntry%1").arg(index)));
            QVERIFY(settled(before + 1));
        };
        // The list starts out sorted by debt, so entry 1 is a new choice here and sorts
        // descending. The second press of the same entry turns it to ascending, and entry 2 then
        // starts descending again although the order before it was ascending.
        choose(1);
        QVERIFY(lists().last().hasQuery("desc"));
        QCOMPARE(lists().last().queryValue("desc"), QStringLiteral("recent_time"));
        QTRY_COMPARE(page->sortText(), QStringLiteral("最近交易 排序"));
        choose(1);
        QCOMPARE(lists().last().queryValue("asc"), QStringLiteral("recent_time"));
        QVERIFY(!lists().last().hasQuery("desc"));
        QVERIFY(page->model.ascending);
        choose(2);
        QCOMPARE(lists().last().queryValue("desc"), QStringLiteral("total"));
        QCOMPARE(queryOf(lists().last()), QStringLiteral("page=1&page_size=20&tp_type=1&desc=total"));
        QTRY_COMPARE(page->sortText(), QStringLiteral("销售金额 排序"));
    }

    // Only a drawer closed with true reloads: the close button leaves the list and its criteria.
    void filterDrawer() {
        const qsizetype before = lists().size();
        drive::press(page->filterButton());
        StatementFilter *filter = nullptr;
        QTRY_VERIFY((filter = topRoute() ? topRoute()->findChild<StatementFilter *>() : nullptr) && filter->isVisible());
        drive::press(filter->tag(QStringLiteral("状态"), QStringLiteral("停用")));
        drive::press(filter->closeButton());
        QTRY_VERIFY(!topRoute() || !topRoute()->findChild<StatementFilter *>());
        // The comparison below would pass at once, as the count has not changed yet. The pause
        // gives an unwanted reload time to show up in the log.
        QTest::qWait(100);
        QTRY_COMPARE(lists().size(), before);
        // The tag pressed in the drawer has not reached the page's criteria: the status is still
        // 2, not the 0 that 停用 sends.
        QCOMPARE(page->model.drawerData.status, 2);

        // The tag has to be pressed again, since closing the drawer dropped the first choice. This
        // time the choice is applied and the list starts over at page 1.
        drive::press(page->filterButton());
        QTRY_VERIFY((filter = topRoute() ? topRoute()->findChild<StatementFilter *>() : nullptr) && filter->isVisible());
        drive::press(filter->tag(QStringLiteral("状态"), QStringLiteral("停用")));
        drive::press(filter->applyButton());
        QVERIFY(settled(before + 1));
        QCOMPARE(lists().last().queryValue("status"), QStringLiteral("0"));
        QCOMPARE(lists().last().queryValue("page"), QStringLiteral("1"));
        // The fallback -1 makes a row without a status fail, where a fallback of 0 would hide it.
        for (const StatementListData &d : page->dataList)
            QCOMPARE(d.status.value_or(-1), 0);
    }

    // A card opens the partner's statement, which asks for that partner.
    void cardOpensItsStatement() {
        // A copy, so the values compared later do not depend on what the list does after the
        // press.
        const StatementListData first = page->dataList.first();
        drive::press(page->rowViews().first());
        StatementDetailPage *p = waitForPage<StatementDetailPage>(*app);
        QVERIFY(p);
        QCOMPARE(p->statement()->tpId, first.id.value_or(-1));
        QCOMPARE(p->titleText()->text(), first.name.value_or(QString()));
        QTRY_VERIFY(!requestsTo(*sb, QStringLiteral("report/statement/detail")).isEmpty());
        QCOMPARE(requestsTo(*sb, QStringLiteral("report/statement/detail")).last().queryValue("tp_id"),
                 QString::number(first.id.value_or(-1)));
    }

    // The picker "客户列表" over base/customer/list opens the picked customer's statement.
    void searchOpensThePickedCustomer() {
        drive::press(page->searchButton());
        SuperSelector *selector = nullptr;
        QTRY_VERIFY((selector = topRoute() ? topRoute()->findChild<SuperSelector *>() : nullptr));
        QTRY_VERIFY(!selector->isLoading() && !selector->items().isEmpty());
        QCOMPARE(selector->windowTitle(), QStringLiteral("客户列表"));
        const auto asked = requestsTo(*sb, QStringLiteral("base/customer/list"));
        QVERIFY(!asked.isEmpty());
        QCOMPARE(asked.last().queryValue("page_size"), QStringLiteral("20"));
        const Json picked = selector->items().first();
        QWidget *row = nullptr;
        // Having the items is not enough to press one: the list builds row widgets on its own
        // schedule, so the test waits until row 0 exists and is visible.
        QTRY_VERIFY((row = selector->list()->rowWidget(0)) && row->isVisible());
        drive::press(row);
        StatementDetailPage *p = nullptr;
        QTRY_VERIFY((p = app->page<StatementDetailPage>()));
        // The opened statement must carry the picked item's id and name. The fallbacks -1 and "?"
        // cannot match a real customer, so an item lacking either field fails here.
        QCOMPARE(p->statement()->tpId, picked.value("id", -1));
        QCOMPARE(p->titleText()->text(), QString::fromStdString(picked.value("name", std::string("?"))));
        QCOMPARE(p->statement()->payLabel, QStringLiteral("收款"));
    }
};

// The phone statement list and its sort sheet in both looks.
class TestPhoneStatementShots : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // The theme belongs to a process-wide object and would stay dark for the tests that run
    // afterwards.
    void cleanup() { ThemeProvider::inst().setTheme(ThemeMode::light); }

    void shots_data() { gallery::addLooks(); }
    void shots() {
        QFETCH(bool, dark);
        const QString look = dark ? "dark" : "light";
        ThemeProvider::inst().setTheme(dark ? ThemeMode::dark : ThemeMode::light);
        // The sandbox is declared before the app, so it is destroyed after it and the app never
        // outlives its server.
        TestSandbox sb;
        forgetDevice();
        PhoneApp app;
        QVERIFY(app.signIn());
        auto opening = Routes::inst().to(new StatementListPage);
        auto *page = waitForPage<StatementListPage>(app);
        QVERIFY(page);
        QTRY_VERIFY(!page->isLoading && page->rowCount() > 0);
        QTest::qWait(150);
        const QString dir = gallery::dir("statement");
        const auto save = [&](const QString &name) {
            const QImage img = app.app->grab().toImage();
            QVERIFY(gallery::notBlank(img));
            QVERIFY(img.save(dir + "/" + name + "-" + look + ".png"));
        };
        save("phone-list");
        drive::press(page->sortButton());
        QTRY_VERIFY(ModalRoute::top() && ModalRoute::top()->findChild<ListSheet *>());
        // The check above passes as soon as the sheet exists, which may be before it has come to
        // rest; the pause keeps the picture from catching it on the way.
        QTest::qWait(300);
        save("phone-sort");
        // The sheet must be gone before the drawer is opened, as the search for the filter looks
        // at the top route only.
        Routes::inst().back();
        QTest::qWait(100);
        drive::press(page->filterButton());
        QTRY_VERIFY(ModalRoute::top() && ModalRoute::top()->findChild<StatementFilter *>());
        QTest::qWait(300);
        save("phone-filter");
    }
};

KELVO_TEST_CLASS(TestPhoneStatementList);
KELVO_TEST_CLASS(TestPhoneStatementShots);
#include "tst_phone_statement.moc"
