/*
 * Drives the global search window of a signed-in program against an HTTP sandbox, then checks the
 * search route and some look-ups directly, and last takes pictures of the window in both themes.
 * The window tests work through SearchDriver, which presses the search button, types, waits for
 * requests and reads the built rows back. What they compare is the requests the sandbox recorded,
 * the widgets on screen, and the two stored histories "searchHomeName" (texts) and
 * "searchHomeItem" (opened hits). Those histories, the route table and the theme are shared
 * between tests, so tests set, clear or restore them.
 */
#include "forms/report/statement/statement_list_form.h"
#include "forms/home/home_search_page.h"
#include "forms/report/stock/stock_query_info_form.h"
#include "home_fixture.h"
#include "model/home_model.h"
#include "model/warehouse_model.h"
#include "pages/base/attribute/attr_info_page.h"
#include "pages/base/customer/customer_info_page.h"
#include "pages/base/goods/goods_info_page.h"
#include "pages/base/sku/sku_info_page.h"
#include "pages/base/supplier/supplier_info_page.h"
#include "pages/base/unit/unit_info_page.h"
#include "pages/base/warehouse/warehouse_info_page.h"
#include "pages/config/help_video_page.h"
#include "support/gallery.h"
#include "support/test_registry.h"
#include "support/toast_recorder.h"
#include "util/sp_util.h"
#include "widgets/editor/text_editor.h"
#include "widgets/list/lazy_list.h"
#include "widgets/list/tap_box.h"
#include "widgets/routes/floating_window.h"
#include "widgets/routes/form_routes.h"
#include "widgets/routes/form_tab_host.h"
#include "widgets/routes/preparing_page.h"
#include "widgets/shell/theme_provider.h"

#include <QElapsedTimer>
#include <QLineEdit>
#include <QTest>

namespace searchtest {

using Json = nlohmann::ordered_json;

// Gives an empty string for a missing key or a value that is not a string, where get() on the
// wrong type would throw. A failed comparison then shows a plain mismatch instead of ending the
// test with an exception.
inline QString textOf(const Json &j, const char *key) {
    const auto it = j.find(key);
    return it != j.end() && it->is_string() ? QString::fromStdString(it->get<std::string>()) : QString();
}

// The search page of the signed-in program, driven like its user drives it.
struct SearchDriver {
    // Both are borrowed. The driver must be gone before either of them, which is why cleanup()
    // resets it first.
    TestSandbox &sb;
    hometest::SignedInApp &app;

    // Filtered anew from the recorded requests on each call. Tests therefore take the size before
    // an action and compare it after; clearRequests() makes such a baseline void.
    QList<SandboxRequest> searches() const { return requestsTo(sb, QStringLiteral("home/search/list")); }

    // Goes through the program's own button, so the window gets the route and parent it has in
    // real use. The wait is needed because the window is not there when press() returns.
    HomeSearchPage *open() {
        press(app.main()->findChild<QWidget *>(QStringLiteral("searchButton")));
        return waitForForm<HomeSearchPage>();
    }
    // Passes 0 where open() takes the default wait, because callers repeat it inside QTRY_VERIFY
    // or want to know the state at this moment.
    static HomeSearchPage *shown() { return waitForForm<HomeSearchPage>(0); }

    // Types into the page's field and waits for the one search it sends.
    bool search(HomeSearchPage *page, const QString &text) {
        // Counted before typing, so that a request sent while the keys are still going in is not
        // missed.
        const auto before = searches().size();
        typeInto(page->field(), text);
        // The order of the two waits matters. While the page still waits for further keys no call
        // is pending, so asking for zero pending calls first would pass before the search was even
        // sent. A timeout in either wait gives false.
        return QTest::qWaitFor([&] { return searches().size() > before; }, kelvo::test::kPatienceMs)
               && QTest::qWaitFor([&] { return DioUtils::pendingCalls() == 0; }, kelvo::test::kPatienceMs);
    }

    // The built rows of the list, top down: group titles as "#name", hits as their shown text.
    static QStringList shownRows(HomeSearchPage *page) {
        QStringList out;
        // The list builds rows lazily, so hits and groups far below the visible part can be
        // missing here. Sorting by row number gives the top-down order without relying on the
        // order of builtRows().
        QList<int> rows = page->list()->builtRows();
        std::sort(rows.begin(), rows.end());
        for (int r : rows) {
            QWidget *w = page->list()->rowWidget(r);
            if (w->objectName() == QLatin1String("groupTitle"))
                out << QStringLiteral("#") + w->findChild<SuperRichText *>()->text();
            else if (w->objectName() == QLatin1String("hitRow"))
                out << w->findChild<SuperRichText *>()->shownText();
        }
        return out;
    }
    // Finds a row by its "group" and "index" properties and not by its place in the list, so
    // titles and the recent section do not shift the count. Gives null when the row is not built,
    // which also serves as the "not there yet" answer in QTRY_VERIFY.
    static TapBox *hitRow(HomeSearchPage *page, const QString &group, int index = 0) {
        for (int r : page->list()->builtRows())
            if (auto *row = qobject_cast<TapBox *>(page->list()->rowWidget(r));
                row && row->property("group").toString() == group && row->property("index").toInt() == index)
                return row;
        return nullptr;
    }
    // The list's content while it shows the recent section (its rows are its children).
    static QWidget *recent(HomeSearchPage *page) {
        // The row named "recentSection" tells whether the section is shown, but the whole list
        // widget is returned, so that findChild() also reaches chips and hits that lie in other
        // rows. Null means the section is hidden.
        for (int r : page->list()->builtRows())
            if (page->list()->rowWidget(r)->objectName() == QLatin1String("recentSection"))
                return page->list()->widget();
        return nullptr;
    }
    // Relies on chips being numbered from 0 without a gap: counting stops at the first number with
    // no widget. Gives 0 when the section is hidden.
    static int chipCount(HomeSearchPage *page) {
        QWidget *section = recent(page);
        int n = 0;
        while (section && section->findChild<QWidget *>(QStringLiteral("recentChip%1").arg(n)))
            ++n;
        return n;
    }
};

// Objects are compared as text, and ordered_json keeps insertion order, so {"id":1,"name":"x"} and
// {"name":"x","id":1} count as different. A failing QCOMPARE then prints both sides in full.
inline QString dump(const Json &j) { return QString::fromStdString(j.dump()); }
// One object per line, so the order of the list counts in a comparison too.
inline QString dump(const QList<Json> &list) {
    QStringList out;
    for (const Json &j : list)
        out << dump(j);
    return out.join('\n');
}

// Builds a hit with "id" and "name" first and the extra keys after them in their given order. An
// extra named "id" or "name" replaces the value and keeps its place.
inline Json hit(int id, const QString &name, Json extra = Json::object()) {
    Json h{{"id", id}, {"name", name.toStdString()}};
    for (auto &[k, v] : extra.items())
        h[k] = v;
    return h;
}

} // namespace searchtest

using namespace searchtest;

// The title strip's global search after a real sign-in, against the sandbox over HTTP.
class TestHomeSearch : public QObject {
    Q_OBJECT

    std::unique_ptr<TestSandbox> sb;
    // The members stand in the order they depend on each other, so even implicit destruction,
    // which runs in reverse, drops the driver first and the sandbox last.
    std::unique_ptr<hometest::SignedInApp> app;
    std::unique_ptr<SearchDriver> d;

    FormTabHost *tabs() const { return app->main()->tabHost(); }
    // The next search answers these groups (key order as given).
    void answerNextSearch(const Json &groups) {
        // Called before the text is typed, so that the reply is in place when the request arrives.
        sb->server().answerNext("GET", "home/search/list", SandboxReply::ok(groups));
    }

private Q_SLOTS:
    void initTestCase() { QCoro::waitFor(ENV::initEnvironment()); }
    // Runs before each test. The store must be loaded before the histories can be removed, and
    // they are removed so that a test which sets none starts with both empty. The driver comes
    // last because it binds to the sandbox and the program.
    void init() {
        sb = std::make_unique<TestSandbox>();
        QCoro::waitFor(SpUtil::getInstance());
        SpUtil::remove(QStringLiteral("searchHomeName"));
        SpUtil::remove(QStringLiteral("searchHomeItem"));
        app = std::make_unique<hometest::SignedInApp>();
        QVERIFY(app->signIn());
        d = std::make_unique<SearchDriver>(SearchDriver{*sb, *app});
    }
    // The reverse of init(): the driver refers to the other two, and the program talks to the
    // sandbox, so the sandbox goes last.
    void cleanup() {
        d.reset();
        app.reset();
        sb.reset();
    }

    // Two keys within 200 ms send one search, for both, 200 ms after the second
    // as the sandbox received it; blanks send nothing; deleting the text empties
    // the result at once and brings the recent section back.
    void typingSendsOneSearchAfterTheLastKey() {
        HomeSearchPage *page = d->open();
        QVERIFY(page);
        QVERIFY(SearchDriver::recent(page));
        QTRY_VERIFY(page->field()->field()->hasFocus()); // autofocus
        QTest::qWait(50); // and its select-all, a turn later
        // Two keys in one turn of the event loop, however slow the machine: the
        // second restarts the wait, so one search goes, no sooner than the wait
        // after the first key.
        QElapsedTimer since;
        since.start();
        typeInto(page->field(), "T2");
        // Checked in the same turn of the event loop as the keys, so no timer can have fired: the
        // first key alone must not send anything.
        QCOMPARE(d->searches().size(), 0);
        QVERIFY(!SearchDriver::recent(page)); // gone while the field holds text
        QTRY_VERIFY_WITH_TIMEOUT(d->searches().size() == 1, kelvo::test::kPatienceMs);
        const qint64 after = since.elapsed();
        // The bound lies 10 ms under the 200 ms wait, the 5% by which a coarse Qt timer may fire
        // early. There is no upper bound, since a slow machine only makes the time longer.
        QVERIFY2(after >= 190, qPrintable(QString::number(after)));
        // Longer than the 200 ms wait, so a second search started by the other key would have
        // arrived by now and the count below would be 2.
        QTest::qWait(300);
        const QList<SandboxRequest> sent = d->searches();
        QCOMPARE(sent.size(), 1);
        // A list of pairs and not a map, so the comparison below covers the order of the
        // parameters and any extra or repeated one.
        QList<QPair<QString, QString>> query = sent[0].query; // without the signature's own two
        query.removeIf([](const auto &p) { return p.first == "timestamp" || p.first == "sign"; });
        // The two switches are read from the firm's configuration, so the test holds whichever way
        // they are set.
        const QList<QPair<QString, QString>> expected{
            {"str", "T2"},
            {"open_sn", Firm::config->openSn.get() ? "true" : "false"},
            {"open_batch", Firm::config->openBatch.get() ? "true" : "false"}};
        QCOMPARE(query, expected);
        QTRY_VERIFY(!page->groupNames().isEmpty());

        // Deleting the text: no groups at once, the recent section again, no request.
        clearEditor(page->field());
        QVERIFY(page->groupNames().isEmpty());
        QVERIFY(SearchDriver::recent(page));
        QVERIFY(SearchDriver::shownRows(page).isEmpty());

        // Blanks: nothing sent, nothing shown.
        typeInto(page->field(), "   ");
        // Twice the 200 ms wait, enough for a search of the blanks to show up if one were sent.
        // The count must stay at the 1 from before.
        QTest::qWait(400);
        QTRY_COMPARE(d->searches().size(), 1);
        QVERIFY(page->groupNames().isEmpty());
        QVERIFY(SearchDriver::shownRows(page).isEmpty());
    }

    // Groups come in the order of the reply, each hit as code then name, every
    // occurrence of the text marked.
    void groupsFollowTheReplyWithTheTextMarked() {
        HomeSearchPage *page = d->open();
        QVERIFY(d->search(page, "T24"));
        QTRY_VERIFY(!page->groupNames().isEmpty());
        // The sandbox's own answer to the same text, over HTTP.
        const auto direct = QCoro::waitFor(HomeModel::homeSearch("T24"));
        QVERIFY(direct);
        // ordered_json keeps the keys as they came in the reply, so this is the order the page has
        // to follow.
        QStringList order;
        for (const auto &[key, value] : direct->items())
            order << QString::fromStdString(key);
        QCOMPARE(page->groupNames(), order);
        QVERIFY(order.contains("货品") && order.contains("库存"));
        // Pins the order of two groups by hand. The comparison with the direct answer would also
        // pass if both sides were ordered in some other way.
        QVERIFY(order.indexOf("库存") < order.indexOf("货品"));
        const QStringList rows = SearchDriver::shownRows(page);
        QVERIFY(!rows.isEmpty());
        QCOMPARE(rows.first(), "#" + order.first());
        QStringList titles;
        for (const QString &r : rows)
            if (r.startsWith('#'))
                titles << r.mid(1);
        // Just the leading titles are compared, because groups below the built rows have no widget
        // yet. With three titles built, the first three groups of the reply are expected.
        QCOMPARE(titles, order.mid(0, titles.size()));
        // A hit that holds the text twice has both marked, and only those.
        clearEditor(page->field());
        // The first hit holds the text once in its code and twice in its name. The second has no
        // code and does not hold the text, so it must come out unmarked.
        answerNextSearch(Json{{"货品", Json::array({hit(7, "T24-T24双码", {{"code", "T24"}}), hit(8, "无关")})}});
        QVERIFY(d->search(page, "T24"));
        TapBox *twice = SearchDriver::hitRow(page, "货品", 0);
        QVERIFY(twice);
        auto *text = twice->findChild<SuperRichText *>();
        // Code and name are joined with nothing between them: "T24" and "T24-T24双码" give
        // "T24T24-T24双码". In text() each marked part stands between a pair of ┋, while shownText()
        // leaves these signs out.
        QCOMPARE(text->text(), "┋T24┋┋T24┋-┋T24┋双码");
        QCOMPARE(text->shownText(), "T24T24-T24双码");
        // Counts the spans drawn in the marking style. Three are expected, one from the code and
        // two from the name, and a marked span holding anything but "T24" fails at once.
        int marked = 0;
        for (const TextSpan &s : text->spans())
            if (s.style == TST::smallPrimaryBold()) {
                ++marked;
                QCOMPARE(s.text, "T24");
            }
        QCOMPARE(marked, 3);
        auto *plain = SearchDriver::hitRow(page, "货品", 1)->findChild<SuperRichText *>();
        QCOMPARE(plain->text(), "无关");
    }

    // One row for each kind of hit and each way its opening can end. "record" is compared for
    // floating windows and for the stock tab; other tabs leave it unread, so their 0 says nothing
    // about the screen.
    void hitsOpenTheirScreens_data() {
        QTest::addColumn<QString>("group");
        QTest::addColumn<QByteArray>("hitJson");
        QTest::addColumn<QString>("lookup");      // path the look-up asked, "" none
        QTest::addColumn<QStringList>("query");   // "key=value" the look-up carried
        QTest::addColumn<QString>("opened");      // "tab:TITLE", "float:CLASS", "toast:TEXT", "nothing"
        QTest::addColumn<int>("record");          // the record the opened screen holds (0: none)
        // The test replaces the id and code of this hit, and the expected record, with those of a
        // stored sale, and adds "id=<that id>" to the query.
        QTest::newRow("bill") << "单据" << QByteArray(R"({"id":0,"code":"","type_id":4})") << "bill/info"
                              << QStringList{"type_id=4"} << "tab:销售单" << -1;
        // "form_names" holds two names and the first is the one that opens. The test also checks
        // that "arguments" reached the form, by reading tpType 0 from it.
        QTest::newRow("module of several forms")
            << "功能模块"
            << QByteArray(R"({"id":205,"name":"供应商对账","form_names":"StatementListForm,StatementDetailForm","page_names":"StatementListPage","arguments":{"tpType":0}})")
            << "" << QStringList{} << "tab:供应商对账" << 0;
        // The "video" key decides here: with it a window opens whose source ends in that file
        // name, without it, as in the next row, nothing opens.
        QTest::newRow("help with video") << "帮助文档"
                                         << QByteArray(R"({"id":1,"name":"新建商品","title":"新建商品","video":"goods_new.mp4"})")
                                         << "" << QStringList{} << "float:HelpVideoPage" << 0;
        QTest::newRow("help without video") << "帮助文档" << QByteArray(R"({"id":9,"name":"说明","title":"说明"})") << ""
                                            << QStringList{} << "nothing" << 0;
        // The hit is the same as in the "goods" row below. The group alone decides between a stock
        // tab and a goods window, both for record 2051.
        QTest::newRow("stock") << "库存" << QByteArray(R"({"id":2051,"code":"T2401","name":"T恤"})") << ""
                               << QStringList{} << "tab:库存查询" << 2051;
        QTest::newRow("goods") << "货品" << QByteArray(R"({"id":2051,"code":"T2401","name":"T恤"})") << "" << QStringList{}
                               << "float:GoodsInfoPage" << 2051;
        QTest::newRow("class") << "货品分类" << QByteArray(R"({"id":1,"name":"上装"})") << "" << QStringList{}
                               << "tab:货品分类" << 0;
        // For this group the hit's "type" picks the look-up: 0 asks the supplier list and 1 the
        // customer list. Another value, such as 5 further down, asks nothing and opens nothing.
        QTest::newRow("supplier") << "往来单位" << QByteArray(R"({"id":301,"name":"广州新塘制衣厂","type":0})")
                                  << "base/supplier/list" << QStringList{"page=1", "page_size=20", "id=301"}
                                  << "float:SupplierInfoPage" << 301;
        // The look-up goes out but finds no such id. Nothing opens and no toast appears.
        QTest::newRow("supplier gone") << "往来单位" << QByteArray(R"({"id":99999,"name":"x","type":0})")
                                       << "base/supplier/list" << QStringList{"id=99999"} << "nothing" << 0;
        QTest::newRow("customer") << "往来单位" << QByteArray(R"({"id":2,"name":"c","type":1})") << "base/customer/list"
                                  << QStringList{"id=2", "page=1", "page_size=1"} << "float:CustomerInfoPage" << 2;
        QTest::newRow("customer gone") << "往来单位" << QByteArray(R"({"id":99999,"name":"c","type":1})")
                                       << "base/customer/list" << QStringList{"id=99999"} << "nothing" << 0;
        QTest::newRow("other partner type") << "往来单位" << QByteArray(R"({"id":2,"name":"c","type":5})") << ""
                                            << QStringList{} << "nothing" << 0;
        QTest::newRow("address") << "客户地址" << QByteArray(R"({"id":2,"name":"陈老板 四季青"})") << "base/customer/list"
                                 << QStringList{"id=2"} << "float:CustomerInfoPage" << 2;
        // In contrast to the silent "customer gone", an address whose customer is not found ends
        // in a toast, though both ask the same list. A missing warehouse does the same, while a
        // missing unit stays silent.
        QTest::newRow("address of a customer gone") << "客户地址" << QByteArray(R"({"id":99999,"name":"x"})")
                                                    << "base/customer/list" << QStringList{"id=99999"}
                                                    << "toast:没有找到" << 0;
        QTest::newRow("warehouse") << "仓库" << QByteArray(R"({"id":1,"name":"总仓"})") << "base/warehouse/list"
                                   << QStringList{"id=1"} << "float:WarehouseInfoPage" << 1;
        QTest::newRow("warehouse gone") << "仓库" << QByteArray(R"({"id":999,"name":"x"})") << "base/warehouse/list"
                                        << QStringList{"id=999"} << "toast:没有找到" << 0;
        QTest::newRow("unit") << "单位规格" << QByteArray(R"({"id":1,"name":"件"})") << "base/unit/list"
                              << QStringList{"page=1", "page_size=30", "id=1"} << "float:UnitInfoPage" << 1;
        QTest::newRow("unit gone") << "单位规格" << QByteArray(R"({"id":999,"name":"x"})") << "base/unit/list"
                                   << QStringList{"id=999"} << "nothing" << 0;
        // This route takes the hit's id as "type_id" and not as "id".
        QTest::newRow("attribute") << "辅助属性" << QByteArray(R"({"id":31,"name":"品牌"})") << "base/attr/type"
                                   << QStringList{"page=1", "page_size=1", "type_id=31"} << "float:AttrInfoPage" << 31;
        // Colours and sizes share one route and one window. "type_id" tells them apart, 2 for
        // colours and 1 for sizes, and the hit's id travels as "group_id".
        QTest::newRow("colour") << "颜色" << QByteArray(R"({"id":1,"name":"常用颜色"})") << "base/sku/list"
                                << QStringList{"page=1", "page_size=1", "type_id=2", "group_id=1"}
                                << "float:SkuInfoPage" << 1;
        QTest::newRow("size") << "尺码" << QByteArray(R"({"id":3,"name":"字母码"})") << "base/sku/list"
                              << QStringList{"page=1", "page_size=1", "type_id=1", "group_id=3"} << "float:SkuInfoPage"
                              << 3;
        // Subjects are judged by their code without any look-up. The rule for the code is worked
        // out in subjectHitsOpenTheListOfTheirParent_data().
        QTest::newRow("settlement subject") << "科目" << QByteArray(R"({"id":1001,"code":"1001","name":"现金"})") << ""
                                            << QStringList{} << "tab:结算账户" << 0;
        QTest::newRow("inner subject") << "科目" << QByteArray(R"({"id":220201,"code":"220201","name":"应付"})") << ""
                                       << QStringList{} << "toast:内部科目不能打开" << 0;
        // A code shorter than the two characters that are cut off to get the parent. It has to end
        // in the same toast as an inner subject.
        QTest::newRow("one-character code") << "科目" << QByteArray(R"({"id":1,"code":"1","name":"?"})") << ""
                                            << QStringList{} << "toast:内部科目不能打开" << 0;
        QTest::newRow("shop") << "店铺" << QByteArray(R"({"id":1,"name":"总店"})") << "" << QStringList{}
                              << "tab:门店资料" << 0;
    }
    // Each kind of hit: the look-up the sandbox received, then what opened; the
    // search window is gone first.
    void hitsOpenTheirScreens() {
        QFETCH(QString, group);
        QFETCH(QByteArray, hitJson);
        QFETCH(QString, lookup);
        QFETCH(QStringList, query);
        QFETCH(QString, opened);
        QFETCH(int, record);
        Json h = Json::parse(hitJson.toStdString());
        if (group == "单据") {
            // A real bill of the store: a sale.
            for (const Json &b : SandboxBills::of(sb->server()).stored())
                if (b.value("type_id", 0) == 4) {
                    h["id"] = b["id"];
                    h["code"] = b["code"];
                    break;
                }
            // Read back from the patched hit, so the expected "id=" pair names the very bill that
            // is pressed. A bill opens as a tab, so the record serves the query check alone.
            record = h["id"].get<int>();
            query << QStringLiteral("id=%1").arg(record);
        }
        // Made before the window opens, so the check at the end covers toasts from the search as
        // well as from the opening.
        ToastRecorder toasts;
        HomeSearchPage *page = d->open();
        answerNextSearch(Json{{group.toStdString(), Json::array({h})}});
        QVERIFY(d->search(page, "查"));
        TapBox *row = SearchDriver::hitRow(page, group);
        QVERIFY(row);
        // Taken before the press, since the new tab may be there as soon as press() returns.
        const int tabsBefore = tabs()->count();
        // Drops what signing in and searching asked. After this, the first request found for the
        // look-up path is the one the press caused.
        sb->server().clearRequests();
        // A QPointer turns null when its object is destroyed, so !guard means the page is really
        // deleted and not merely hidden.
        QPointer<HomeSearchPage> guard(page);
        press(row);
        QTRY_VERIFY(!guard); // the search window closed first
        if (!lookup.isEmpty())
            QTRY_VERIFY2(!requestsTo(*sb, lookup).isEmpty(), qPrintable(lookup)); // the look-up went out
        else
            QTest::qWait(300); // nothing is asked: give a wrong opening its time
        // The reply to the look-up decides what opens, so the checks on tabs, windows and toasts
        // have to wait until no call is outstanding.
        QTRY_COMPARE(DioUtils::pendingCalls(), 0);

        if (!lookup.isEmpty()) {
            const auto asked = requestsTo(*sb, lookup);
            QVERIFY2(!asked.isEmpty(), qPrintable(lookup));
            // Just the listed pairs are checked, on the first matching request, so a row may name
            // the parameters that matter and leave out the rest. "type_id=4" is split into the key
            // "type_id" and the value "4".
            for (const QString &pair : query) {
                const QString key = pair.section('=', 0, 0), value = pair.section('=', 1);
                QCOMPARE(asked.first().queryValue(key), value);
            }
        }
        // "tab:销售单" gives "tab" and "销售单". "nothing" has no colon, so the second part is empty.
        const QString how = opened.section(':', 0, 0), what = opened.section(':', 1);
        if (how == "tab") {
            // Exactly one tab more, and it must be the current one. In the other cases the count
            // has to stay as it was.
            QTRY_COMPARE(tabs()->count(), tabsBefore + 1);
            QCOMPARE(tabs()->tabText(tabs()->currentIndex()), what);
            if (group == "库存") {
                auto *stock = qobject_cast<StockQueryInfoForm *>(tabs()->page(tabs()->currentIndex()));
                QVERIFY(stock);
                // The stock hit carries over as the goods to query, with warehouse 0 since the hit
                // names none.
                QCOMPARE(stock->goodsId(), record);
                QCOMPARE(stock->whseId(), 0);
            }
            if (group == "功能模块") {
                auto *list = qobject_cast<StatementListForm *>(tabs()->page(tabs()->currentIndex()));
                QVERIFY(list);
                QCOMPARE(list->tpType(), 0);
            }
        } else {
            QCOMPARE(tabs()->count(), tabsBefore);
        }
        if (how == "float") {
            QTRY_VERIFY(ModalRoute::top());
            auto *window = ModalRoute::top()->findChild<FloatingWindow *>();
            QVERIFY(window);
            // Compared by class name and not by a cast, so a failure prints which screen opened
            // instead.
            QCOMPARE(window->screen()->metaObject()->className(), what.toLatin1());
            QWidget *s = window->screen();
            // The record a screen holds arrives with its look-up's reply: wait for it.
            const auto held = [s]() -> int {
                // Each screen keeps its record in a member of its own. The optional ones read as 0
                // until they are filled, which lets QTRY_COMPARE below poll until the reply is in.
                if (auto *p = qobject_cast<GoodsInfoPage *>(s))
                    return p->goodsId();
                if (auto *p = qobject_cast<SupplierInfoPage *>(s))
                    return p->id.value_or(0);
                if (auto *p = qobject_cast<CustomerInfoPage *>(s))
                    return p->id.value_or(0);
                if (auto *p = qobject_cast<WarehouseInfoPage *>(s))
                    return p->id().value_or(0);
                if (auto *p = qobject_cast<UnitInfoPage *>(s))
                    return p->unit().id.value_or(0);
                if (auto *p = qobject_cast<AttrInfoPage *>(s))
                    return p->type().id.value_or(0);
                if (auto *p = qobject_cast<SkuInfoPage *>(s))
                    return p->group().groupId.value_or(0);
                // A screen that is none of the above, such as the help video, gives 0, which is
                // the record its row expects.
                return 0;
            };
            if (auto *p = qobject_cast<HelpVideoPage *>(s)) {
                QCOMPARE(p->shownTitle(), "新建商品");
                // Just the end of the source is compared, so the address in front of it does not
                // matter.
                QVERIFY(p->source().endsWith("sys/help/goods_new.mp4"));
                // Really shown: the sandbox's stand-in clip cannot play, so the error mark.
                QTRY_VERIFY(p->isVisible());
                QTRY_VERIFY_WITH_TIMEOUT(p->failed(), kelvo::test::kPatienceMs);
            }
            QTRY_COMPARE(held(), record);
        } else {
            // A closed route may still be the top one for a while, so both "no route" and "closed"
            // count as nothing open.
            QTRY_VERIFY(!ModalRoute::top() || ModalRoute::top()->isClosed());
        }
        // The whole list is compared: exactly one toast with the text, or none at all. A row
        // marked "nothing" therefore also fails if a message appears.
        if (how == "toast")
            QCOMPARE(toasts.texts(), QStringList{what});
        else
            QCOMPARE(toasts.texts(), QStringList{});
        // The hit went first in "最近访问" under its group.
        const auto items = SpUtil::getObjectList("searchHomeItem");
        QVERIFY(items && !items->isEmpty());
        // The stored hit carries its group under "key". It is stored whatever the opening led to,
        // so this also holds for the rows that end in a toast or in nothing.
        QCOMPARE(textOf(items->first(), "key"), group);
        // The two defaults differ on purpose: if "id" were missing on both sides, -1 against -2
        // would still fail.
        QCOMPARE(items->first().value("id", -1), h.value("id", -2));
    }

    // The parent code is the code without its last two characters: "100201" gives "1002" and
    // "1002" gives "10". The title follows the kind of subject, and an empty title stands for the
    // toast. "60" would leave an empty parent, so it opens nothing.
    void subjectHitsOpenTheListOfTheirParent_data() {
        QTest::addColumn<QString>("code");
        QTest::addColumn<QString>("title");  // "" the toast
        QTest::addColumn<QString>("parCode");
        QTest::newRow("100201") << "100201" << "结算账户" << "1002";
        QTest::newRow("600101") << "600101" << "收入科目" << "6001";
        QTest::newRow("640201") << "640201" << "费用科目" << "6402";
        QTest::newRow("220201") << "220201" << "" << "";
        QTest::newRow("1002") << "1002" << "结算账户" << "10";
        QTest::newRow("60") << "60" << "" << "";
    }
    // The subject list route is asked with the parent code and its title; an
    // inner subject opens nothing and says so.
    void subjectHitsOpenTheListOfTheirParent() {
        QFETCH(QString, code);
        QFETCH(QString, title);
        QFETCH(QString, parCode);
        // Filled by the wrapper below when the route is built. "built" is kept apart from it, so
        // that a route that was not asked can be told from one asked with some arguments.
        RouteArgs asked;
        bool built = false;
        const RouteBuilder real = Routes::routesList.value("/SubjectListForm");
        // Wraps the real builder: it notes the arguments and passes them on, so the form still
        // opens as usual. The lambda refers to local variables and must not stay in the table once
        // this function is left.
        Routes::routesList["/SubjectListForm"] = [&](const RouteArgs &a) {
            asked = a;
            built = true;
            return real(a);
        };
        ToastRecorder toasts;
        HomeSearchPage *page = d->open();
        answerNextSearch(Json{{"科目", Json::array({hit(1, "科目", {{"code", code.toStdString()}})})}});
        QVERIFY(d->search(page, "科"));
        press(SearchDriver::hitRow(page, "科目"));
        // For inner subjects there is no event to wait for, so this gives an unwanted form time to
        // be built.
        QTest::qWait(200);
        // Put back before the checks that follow, because a failed QVERIFY or QCOMPARE returns
        // from the function at once.
        Routes::routesList["/SubjectListForm"] = real;
        if (title.isEmpty()) {
            QVERIFY(!built);
            QCOMPARE(toasts.texts(), QStringList{"内部科目不能打开"});
            return;
        }
        QVERIFY(built);
        // The comparison by text leaves no room for further arguments and asks for "title" before
        // "parCode".
        QCOMPARE(dump(*asked), dump(Json{{"title", title.toStdString()}, {"parCode", parCode.toStdString()}}));
        QVERIFY(toasts.texts().isEmpty());
        // Every income, expense or settlement parent opens its kind's module as a tab.
        QTRY_COMPARE(tabs()->tabText(tabs()->currentIndex()), title);
    }

    // "最近搜索" shows 10 of 12 stored texts; a hit opened from a new text stores
    // 11 with it first; the same text again stays once.
    void recentTextsAreKeptNewestFirst() {
        // The comma in each text checks that an entry comes back whole from the stored list and is
        // not split at it.
        QStringList twelve;
        for (int i = 1; i <= 12; ++i)
            twelve << QStringLiteral("旧%1,带逗号").arg(i);
        SpUtil::putStringList("searchHomeName", twelve);
        HomeSearchPage *page = d->open();
        QCOMPARE(SearchDriver::chipCount(page), 10);
        QCOMPARE(page->recentNames(), twelve.mid(0, 10));
        // Each opening reads the first 10 again: the second search of the text keeps it once, first.
        const QList<QStringList> after{QStringList{"T24"} + twelve.mid(0, 10), QStringList{"T24"} + twelve.mid(0, 9)};
        // In the first pass the page has read 旧1 to 旧10, and T24 in front makes 11. In the second
        // it reads the first ten of those, T24 and 旧1 to 旧9; T24 is taken out and put first again,
        // so 10 remain.
        for (const QStringList &expected : after) {
            // The first pass uses the window opened above. Opening the hit closed it, so the
            // second pass needs a new one, which reads the stored texts again.
            if (!SearchDriver::shown())
                page = d->open();
            QVERIFY(d->search(page, "T24"));
            QTRY_VERIFY(SearchDriver::hitRow(page, "货品"));
            press(SearchDriver::hitRow(page, "货品"));
            QTRY_VERIFY(!SearchDriver::shown());
            QTRY_VERIFY(ModalRoute::top());
            // Closes the goods window the hit opened, so that the next press on the search button
            // reaches the main window.
            ModalRoute::closeOwn(ModalRoute::top()->page());
            QTRY_VERIFY(!ModalRoute::top() || ModalRoute::top()->isClosed());
            QCOMPARE(SpUtil::getStringList("searchHomeName").value_or(QStringList()), expected);
        }
        page = d->open();
        QCOMPARE(SearchDriver::chipCount(page), 10);
        QCOMPARE(page->recentNames().first(), "T24");
    }

    // "最近访问": the same id in another group is another hit; the 21st hit
    // drops the oldest; a recent hit opens as it was stored.
    void recentHitsAreKeptByGroupAndId() {
        // The list is stored newest first, so id 1 is the newest shop and id 20 the oldest.
        QList<Json> twenty;
        for (int i = 1; i <= 20; ++i)
            twenty << Json{{"id", i}, {"name", QStringLiteral("店%1").arg(i).toStdString()}, {"key", "店铺"}};
        SpUtil::putObjectList("searchHomeItem", twenty);
        HomeSearchPage *page = d->open();
        QCOMPARE(page->recentItems().size(), 20);
        QCOMPARE(page->list()->rowCount(), 3 + 20); // two titles, the chips' "无", the hits
        // A bill with the id of the newest shop: both stay, the oldest goes.
        answerNextSearch(Json{{"单据", Json::array({hit(1, "单据1", {{"code", "XS1"}, {"type_id", 99}})})}});
        QVERIFY(d->search(page, "XS"));
        press(SearchDriver::hitRow(page, "单据"));
        QTRY_VERIFY(!SearchDriver::shown());
        auto stored = SpUtil::getObjectList("searchHomeItem").value();
        // The bill makes 21 entries and the list is cut back to 20.
        QCOMPARE(stored.size(), 20);
        QCOMPARE(textOf(stored.first(), "key"), "单据");
        QCOMPARE(stored.first().value("id", 0), 1);
        // The shop with id 1 is still there behind the bill with id 1, since an entry is known by
        // its group and id together.
        QCOMPARE(textOf(stored[1], "key"), "店铺");
        QCOMPARE(stored[1].value("id", 0), 1);
        QCOMPARE(stored.last().value("id", 0), 19); // 20 was the oldest
        // The same group and id again moves it to the front, once.
        page = d->open();
        answerNextSearch(Json{{"店铺", Json::array({hit(5, "店5")})}});
        QVERIFY(d->search(page, "店"));
        press(SearchDriver::hitRow(page, "店铺"));
        QTRY_VERIFY(!SearchDriver::shown());
        QTRY_COMPARE(tabs()->tabText(tabs()->currentIndex()), "门店资料");
        stored = SpUtil::getObjectList("searchHomeItem").value();
        // Shop 5 was in the list already, so it moves and nothing has to be dropped.
        QCOMPARE(stored.size(), 20);
        QCOMPARE(stored.first().value("id", 0), 5);
        QCOMPARE(std::count_if(stored.begin(), stored.end(),
                               [](const Json &j) { return j.value("id", 0) == 5 && j.value("key", "") == "店铺"; }),
                 1);
        // Closes the shop tab first. Otherwise the title check further down could be met by the
        // tab that is already open. The count is taken after closing, so reopening must add one.
        FormRoutes::closeTab();
        const int tabsBefore = tabs()->count();
        // The stored hit opens again; the lists stay as they are.
        page = d->open();
        // A recent hit shows its group between ┋ signs on the first line and its name on the
        // second.
        QVERIFY(textsUnder(SearchDriver::recent(page)).contains("┋店铺┋\n店5"));
        QWidget *item = SearchDriver::recent(page)->findChild<QWidget *>("recentItem0");
        QVERIFY(item && item->height() > 0);
        press(item);
        QTRY_VERIFY(!SearchDriver::shown());
        QTRY_COMPARE(tabs()->count(), tabsBefore + 1);
        QCOMPARE(tabs()->tabText(tabs()->currentIndex()), "门店资料");
        // The pressed hit was already the first, so moving it to the front leaves the list the
        // same, including the keys of each entry.
        QCOMPARE(dump(SpUtil::getObjectList("searchHomeItem").value()), dump(stored));
    }

    // A chip searches its text without filling the field and hides "最近访问";
    // a second tap clears the result. Both clear buttons empty their history.
    void chipsSearchAndClearButtonsEmpty() {
        SpUtil::putStringList("searchHomeName", {"T24", "总"});
        SpUtil::putObjectList("searchHomeItem", {Json{{"id", 2051}, {"name", "T恤"}, {"key", "货品"}}});
        HomeSearchPage *page = d->open();
        QVERIFY(SearchDriver::recent(page)->findChild<QWidget *>("clearRecentItems"));
        // The baseline for both taps: the first must add one search, the second none.
        const auto before = d->searches().size();
        press(SearchDriver::recent(page)->findChild<QWidget *>("recentChip0"));
        QTRY_COMPARE(d->searches().size(), before + 1); // at once, no wait for keys
        QCOMPARE(d->searches().last().queryValue("str"), "T24");
        QTRY_VERIFY(!page->groupNames().isEmpty());
        // The chosen text is kept in chosenRecent() and the field stays empty, so the search can
        // only have come from the chip.
        QCOMPARE(page->field()->text(), "");
        QCOMPARE(page->chosenRecent(), "T24");
        // The clear button stands for its whole section: gone for the opened hits, still there for
        // the texts.
        QVERIFY(!SearchDriver::recent(page)->findChild<QWidget *>("clearRecentItems"));
        QVERIFY(SearchDriver::recent(page)->findChild<QWidget *>("clearRecentNames"));
        TapBox *goods = SearchDriver::hitRow(page, "货品");
        QVERIFY(goods);
        QVERIFY(goods->findChild<SuperRichText *>()->text().contains("┋T24┋"));
        // The chip again: no result, "最近访问" back.
        press(SearchDriver::recent(page)->findChild<QWidget *>("recentChip0"));
        // Checked without waiting: the second tap empties the result by itself and sends nothing,
        // as the unchanged count below confirms.
        QVERIFY(page->groupNames().isEmpty());
        QCOMPARE(page->chosenRecent(), "");
        QVERIFY(SearchDriver::recent(page)->findChild<QWidget *>("clearRecentItems"));
        QCOMPARE(d->searches().size(), before + 1);
        // Clearing, without a question.
        press(SearchDriver::recent(page)->findChild<QWidget *>("clearRecentNames"));
        // value() throws on an empty optional, so this also requires that an empty list is stored
        // and not that the entry is removed.
        QCOMPARE(SpUtil::getStringList("searchHomeName").value(), QStringList{});
        QCOMPARE(SearchDriver::chipCount(page), 0);
        press(SearchDriver::recent(page)->findChild<QWidget *>("clearRecentItems"));
        QCOMPARE(SpUtil::getObjectList("searchHomeItem").value().size(), 0);
        QVERIFY(page->recentItems().isEmpty());
        // One "无" under each of the two titles, now that both lists are empty.
        QCOMPARE(textsUnder(SearchDriver::recent(page)).count("无"), 2);
    }

    // Opened with an initial text (a scan): searched at once, the field without
    // focus; opening a hit keeps the earlier histories and puts the new ones first.
    void anInitialTextSearchesAtOnce() {
        SpUtil::putStringList("searchHomeName", {"旧"});
        SpUtil::putObjectList("searchHomeItem", {Json{{"id", 1}, {"name", "总仓"}, {"key", "仓库"}}});
        // Compared right after the constructor, with no turn of the event loop between. A search
        // started by a timer would not be counted yet.
        const int calls = DioUtils::pendingCalls();
        auto *made = new HomeSearchPage("6901234567892");
        QCOMPARE(DioUtils::pendingCalls(), calls + 1); // on its way while the page is made, before any timer
        auto opening = FormRoutes::inst().to(made);
        Q_UNUSED(opening);
        HomeSearchPage *page = waitForForm<HomeSearchPage>();
        QVERIFY(page);
        QTRY_COMPARE(d->searches().size(), 1);
        QCOMPARE(d->searches().first().queryValue("str"), "6901234567892");
        QCOMPARE(page->field()->text(), "6901234567892");
        QVERIFY(!page->autofocus());
        QTRY_VERIFY(SearchDriver::hitRow(page, "货品"));
        // On an ordinary opening the focus arrives a turn of the event loop late, so the check
        // waits a little before it trusts that the field has none.
        QTest::qWait(50);
        QTRY_VERIFY(!page->field()->field()->hasFocus());
        QCOMPARE(SearchDriver::hitRow(page, "货品")->findChild<SuperRichText *>()->text(),
                 "T2401男士纯棉圆领T恤"); // found by barcode: nothing of the text shows
        press(SearchDriver::hitRow(page, "货品"));
        QTRY_VERIFY(!SearchDriver::shown());
        // The extra parentheses keep the comma inside the braces from being read as a separator of
        // macro arguments.
        QCOMPARE(SpUtil::getStringList("searchHomeName").value(), (QStringList{"6901234567892", "旧"}));
        const auto items = SpUtil::getObjectList("searchHomeItem").value();
        QCOMPARE(items.size(), 2);
        QCOMPARE(textOf(items[0], "key"), "货品");
        QCOMPARE(textOf(items[1], "key"), "仓库");
    }

    // Only the reply to the latest request shows: an older, delayed reply
    // arriving after the newer one changes nothing, nor refills a cleared field.
    void anOlderReplyChangesNothing() {
        HomeSearchPage *page = d->open();
        // The delay is longer than the 200 ms key wait plus a quick reply, so the second search,
        // sent later, is answered first.
        sb->server().delayNext("GET", "home/search/list", 700);
        typeInto(page->field(), "总");
        QTRY_COMPARE(d->searches().size(), 1);
        // Typed once the first request has arrived. Sooner, the new key would restart the wait and
        // just one search would go out.
        typeInto(page->field(), "仓");
        QTRY_COMPARE(d->searches().size(), 2);
        QTRY_VERIFY(!page->groupNames().isEmpty());
        // Kept as a copy, to compare with what the page holds after the late reply has come in.
        const Json newer = page->result();
        QCOMPARE(page->groupNames(), QStringList{"仓库"});
        QTRY_COMPARE_WITH_TIMEOUT(DioUtils::pendingCalls(), 0, kelvo::test::kPatienceMs); // the older reply came in
        QCOMPARE(dump(page->result()), dump(newer));
        QCOMPARE(SearchDriver::shownRows(page), (QStringList{"#仓库", "总仓"}));
        // A cleared field stays empty.
        sb->server().delayNext("GET", "home/search/list", 500);
        typeInto(page->field(), "库");
        QTRY_COMPARE(d->searches().size(), 3);
        // Cleared while the reply is still held back: the request has arrived, as the line above
        // made sure, and its answer is delayed by 500 ms.
        clearEditor(page->field());
        QTRY_COMPARE_WITH_TIMEOUT(DioUtils::pendingCalls(), 0, kelvo::test::kPatienceMs);
        QVERIFY(page->groupNames().isEmpty());
        QVERIFY(SearchDriver::recent(page));
    }

    // A failed search shows the service's message and keeps the groups shown.
    void aFailedSearchKeepsTheGroups() {
        ToastRecorder toasts;
        HomeSearchPage *page = d->open();
        QVERIFY(d->search(page, "总"));
        QTRY_VERIFY(!page->groupNames().isEmpty());
        const QStringList shown = SearchDriver::shownRows(page);
        sb->server().answerNext("GET", "home/search/list", SandboxReply::refusal("查找服务繁忙"));
        // search() gives true here although the service refuses, since it just waits for the
        // request to arrive and the call to end.
        QVERIFY(d->search(page, "仓"));
        QTRY_VERIFY(toasts.texts().contains("查找服务繁忙"));
        QCOMPARE(SearchDriver::shownRows(page), shown);
    }
};
KELVO_TEST_CLASS(TestHomeSearch);

// The search route and the look-ups it leads to, as the sandbox answers them over HTTP.
class TestSearchSandbox : public QObject {
    Q_OBJECT

    std::unique_ptr<TestSandbox> sb;

    // Sends one GET and runs the event loop until the answer is in. Failure toasts are switched
    // off, so a refusal comes back in the result, where the tests read its text.
    Fetched<Json> get(const QString &path, QueryParams q) {
        FetchArgs args{.url = path, .getParam = std::move(q), .toastFailure = false};
        return QCoro::waitFor(DioUtils::instance().fetch<>(std::move(args)));
    }

private Q_SLOTS:
    // Signs the firm in without building a window, as these tests send their requests directly.
    void init() {
        QCoro::waitFor(ENV::initEnvironment());
        sb = std::make_unique<TestSandbox>();
        QVERIFY(hometest::signInFirm(*sb));
    }
    void cleanup() { sb.reset(); }

    // Groups only with hits, in the shown order, a few hits each, each holding
    // the text; a missing "str" is refused.
    void searchFindsTheWorldsRecords() {
        // The full sequence of groups. A reply may leave some out, but those it has must follow
        // this order.
        const QStringList order{"单据", "功能模块", "帮助文档", "库存", "货品", "货品分类", "往来单位", "客户地址",
                                "仓库", "单位规格", "辅助属性", "颜色", "尺码", "科目", "店铺"};
        for (const QString q : {"T24", "总", "色", "10", "商品", "码", "杭州"}) {
            const auto reply = get("home/search/list", {{"str", q}, {"open_sn", false}, {"open_batch", false}});
            QVERIFY(reply.ok());
            const Json *data = replyData(reply);
            QVERIFY2(data && data->is_object() && !data->empty(), qPrintable(q));
            // The position must rise from group to group. A group that is not in the list gives
            // -1, which is not above the starting -1 either, so an unknown name fails in the same
            // check.
            int last = -1;
            for (const auto &[key, hits] : data->items()) {
                const int at = int(order.indexOf(QString::fromStdString(key)));
                QVERIFY2(at > last, key.c_str());
                last = at;
                // A group without hits must be left out and not sent as an empty array. Five is
                // the most a group may hold.
                QVERIFY(hits.is_array() && !hits.empty() && hits.size() <= 5);
                for (const Json &h : hits) {
                    QVERIFY(h.contains("id") && h["id"].is_number_integer());
                    // These are the keys by which hits of the group are opened, so a reply without
                    // them would leave the window with nothing to go by.
                    if (key == "功能模块")
                        QVERIFY(h.contains("form_names") && h.contains("page_names") && h.contains("arguments"));
                    if (key == "往来单位")
                        QVERIFY(h.contains("type"));
                    if (key == "单据")
                        QVERIFY(h.contains("type_id") && textOf(h, "code").contains(q));
                }
            }
        }
        // Copied out of the reply, which is a temporary and gone at the end of the statement.
        const auto found = *replyData(get("home/search/list", {{"str", "总仓"}}));
        // Compared as text, so the hit must hold exactly "id" and "name" in this order, and the
        // group exactly one hit.
        QCOMPARE(dump(found.at("仓库")), dump(Json::array({Json{{"id", 1}, {"name", "总仓"}}})));
        const auto subjects = *replyData(get("home/search/list", {{"str", "现金"}}));
        QCOMPARE(textOf(subjects.at("科目")[0], "code"), "1001");
        // No match is a successful reply with an empty object, as opposed to the refusal below for
        // a request without "str".
        QVERIFY(replyData(get("home/search/list", {{"str", "不存在的东西"}}))->empty());
        const auto refused = get("home/search/list", {{"open_sn", false}});
        QVERIFY(!refused.ok());
        QCOMPARE(refused.failureText(), "请输入查找内容");
    }

    // The warehouse list honours "q" and paging; by id it gives the one asked.
    void warehouseListPagesAndFilters() {
        const Json all = *replyData(get("base/warehouse/list", {}));
        // Two records are the least that can tell page 2 from page 1.
        QVERIFY(all.size() >= 2);
        const Json first = *replyData(get("base/warehouse/list", {{"page", 1}, {"page_size", 1}}));
        // Pages count from 1: with one record to a page, page 1 is the first record of the full
        // list and page 2 the second.
        QCOMPARE(dump(first), dump(Json::array({all[0]})));
        const Json second = *replyData(get("base/warehouse/list", {{"page", 2}, {"page_size", 1}}));
        QCOMPARE(dump(second), dump(Json::array({all[1]})));
        const QString name = QString::fromStdString(all[1]["name"].get<std::string>());
        const Json named = *replyData(get("base/warehouse/list", {{"q", name}}));
        QCOMPARE(dump(named), dump(Json::array({all[1]})));
        QCOMPARE(dump(*replyData(get("base/warehouse/list", {{"id", 1}}))), dump(Json::array({all[0]})));
        // Goes through the model and not the bare route: an unknown id has to come back as an
        // empty list, the case the "warehouse gone" row depends on.
        WhseListArgs args{.id = 999};
        QVERIFY(QCoro::waitFor(WarehouseModel::loadList(std::move(args))).isEmpty());
    }
};
KELVO_TEST_CLASS(TestSearchSandbox);

// Pictures of the search page, with histories and with results, in both looks.
class TestHomeSearchShots : public QObject {
    Q_OBJECT

    static QString dir() {
        const QString d = QStringLiteral("/tmp/shots/home");
        QDir().mkpath(d);
        return d;
    }
    // Refuses a blank picture before writing, then stores it in two folders. A failed QVERIFY
    // leaves just this helper; the calling test is marked as failed but carries on.
    static void save(QWidget *w, const QString &name) {
        const QImage img = w->grab().toImage();
        QVERIFY2(gallery::notBlank(img), qPrintable(name));
        QVERIFY(img.save(dir() + "/" + name + ".png"));
        QVERIFY(img.save(gallery::dir("home") + "/" + name + ".png"));
    }

private Q_SLOTS:
    void initTestCase() { QCoro::waitFor(ENV::initEnvironment()); }

    void searchPage_data() { gallery::addLooks(); }
    void searchPage() {
        QFETCH(bool, dark);
        const QString look = dark ? "dark" : "light";
        // Local objects instead of members. They are destroyed in reverse order, so the driver and
        // the program go before the sandbox.
        TestSandbox sb;
        QCoro::waitFor(SpUtil::getInstance());
        // Written before the window opens, as it reads the histories on opening. The last text is
        // long on purpose, to show how a wide chip is laid out.
        SpUtil::putStringList("searchHomeName", {"T24", "总仓", "杭州", "现金", "一个很长很长的查找内容"});
        SpUtil::putObjectList("searchHomeItem",
                              {Json{{"id", 2051}, {"code", "T2401"}, {"name", "男士纯棉圆领T恤"}, {"key", "货品"}},
                               Json{{"id", 1}, {"name", "总仓"}, {"key", "仓库"}},
                               Json{{"id", 301}, {"name", "广州新塘制衣厂"}, {"type", 0}, {"key", "往来单位"}}});
        hometest::SignedInApp app(QSize(1280, 800));
        QVERIFY(app.signIn());
        // Set before the search window is made; the wait lets the change of look finish, so that
        // it does not show in the pictures.
        ThemeProvider::inst().setTheme(dark ? ThemeMode::dark : ThemeMode::light);
        QTest::qWait(400);
        SearchDriver d{sb, app};
        HomeSearchPage *page = d.open();
        QVERIFY(page);
        QTest::qWait(300);
        save(app.app.get(), "search_histories_" + look);
        // Every recent hit has the room its two lines take.
        for (int i = 0; i < 3; ++i) {
            auto *item = SearchDriver::recent(page)->findChild<QWidget *>(QStringLiteral("recentItem%1").arg(i));
            QVERIFY(item);
            // Compares the real height with the one the item asks for at its real width, so an
            // item squeezed or cut by the list fails.
            QCOMPARE(item->height(), item->heightForWidth(item->width()));
        }
        QVERIFY(d.search(page, "T2"));
        QTRY_VERIFY(!page->groupNames().isEmpty());
        QTest::qWait(200);
        save(app.app.get(), "search_results_" + look);
        // The theme belongs to the whole process, so light is restored for whatever test runs
        // next.
        ThemeProvider::inst().setTheme(ThemeMode::light);
        QTest::qWait(400);
    }
};
KELVO_TEST_CLASS(TestHomeSearchShots);

#include "tst_home_search.moc"
