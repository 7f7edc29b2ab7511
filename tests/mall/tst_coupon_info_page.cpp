// The coupon editor against the sandbox's garment mall, driven through the window.
#include "customers/screen_fixture.h"
#include "editors/editor_helpers.h"
#include "pages/mall/promote/coupon_info_page.h"
#include "sandbox_mall.h"
#include "support/drive.h"
#include "support/test_registry.h"
#include "util/date_utils.h"
#include "widgets/editor/date_picker.h"
#include "widgets/editor/date_selector.h"
#include "widgets/editor/text_editor.h"

#include <QLineEdit>
#include <QPointer>

namespace coupon_page_test {

using Json = nlohmann::ordered_json;
using Kind = SandboxMall::Kind;
using custscreen::waitFor;

// Its scope has a goods list, so opening it sends a request for the ids. The tests use it where
// goods must be loaded and sent back.
constexpr int kTopsCoupon = 4; // "上装满300减40": scope 1, ten goods
// Scope 0: no ids are requested on opening, and the save sends an empty goods_id_list.
constexpr int kPlainCoupon = 3; // "新客满100减10": every goods

// The day format shared by the range shown on the page and the date part of the saved values; the
// time of day is added where a body is compared.
QString day(QDate d) { return d.toString(QStringLiteral("yyyy-MM-dd")); }

// Opens the coupon editor as a route and can do so several times over one sandbox, so a test can
// save a coupon, reopen it and save again. page, result and task belong to the page opened last,
// while the request log runs on across them.
struct CouponHost : custscreen::Host {
    QPointer<CouponInfoPage> page; // a page that saves closes itself and is deleted
    // Empty while the route is open. After closing, the any inside holds true for a save and
    // nothing for a page that was given up, which the Esc test tells apart.
    std::optional<std::any> result;
    QCoro::Task<> task;

    // A new coupon as the list form makes it, or the stored coupon of this id.
    explicit CouponHost(std::optional<int> stored = std::nullopt) : task(idle()) {
        main.win->resize(1280, 900);
        CouponListData coupon;
        // An empty string, not an unset value: the body expected for a new coupon has "tp_list":""
        // where other untouched fields are null.
        coupon.tpList = QString();
        coupon.selectGoodsType = 0;
        if (stored)
            coupon = CouponListData::fromJson(*mall().scheme(Kind::coupon, *stored));
        // Cleared before open(), so that the page's own request for its goods ids is still in the
        // log when a test counts it.
        sb.server().clearRequests();
        open(coupon);
    }
    ~CouponHost() { closeAll(); }
    // Closes whatever is on top until no route is left. A test that opens another coupon while the
    // first is showing calls this before open().
    void closeAll() {
        while (ModalRoute::top()) {
            ModalRoute::top()->close();
            QTest::qWait(50);
        }
    }
    void open(const CouponListData &coupon) {
        // Without the reset, a wait for the result would be met at once by what the previous page
        // returned.
        result.reset();
        page = new CouponInfoPage(coupon);
        task = run(page);
        // Visible fields are not enough: a coupon with a goods list is still fetching its ids, so
        // the wait also needs the pending calls to be down to zero.
        QVERIFY(waitFor([this] { return page->reachEditor() && page->reachEditor()->isVisible() && DioUtils::pendingCalls() == 0; }));
        QTest::qWait(50);
    }
    QCoro::Task<> run(CouponInfoPage *p) { result = co_await Routes::inst().to(p); }
    static QCoro::Task<> idle() { co_return; }
    SandboxMall &mall() { return SandboxWorld::of(sb.server()).mall(); }
    QList<SandboxRequest> sent(const QString &method, const QString &path) { return custtest::sent(sb, method, path); }
    // Counts both methods, because a new coupon is saved with POST and a stored one with PUT. Zero
    // means that nothing was sent either way.
    int saves() { return int(sent("POST", "mall/coupon/info").size() + sent("PUT", "mall/coupon/info").size()); }

    // Types into a field as the user does; "erase" types a figure and takes it out again.
    static void type(TextEditor *e, const QString &text) {
        QLineEdit *f = e->field();
        f->setFocus();
        // Select and delete by key, so the field sees real edits. With an empty text nothing is
        // typed afterwards, and the field is left cleared.
        QTest::keyClick(f, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClick(f, Qt::Key_Backspace);
        // The field has held "7" and is empty again. That is a different path from a field never
        // touched, since the page could have kept the figure it read in between.
        if (text == QLatin1String("erase")) {
            QTest::keyClicks(f, QStringLiteral("7"));
            QTest::keyClick(f, Qt::Key_Backspace);
        } else {
            drive::typeText(f, text);
        }
    }
    // Ends when the route has returned, or when the page still exists, is no longer saving and has
    // no call pending. page is tested first because a successful save deletes it.
    void save() {
        drive::press(page->saveButton());
        QTest::qWait(30);
        waitFor([this] { return result || (page && !page->saving() && DioUtils::pendingCalls() == 0); });
        QTest::qWait(30);
    }
    // An empty any gives a null pointer in the first cast, so a page closed without a value reads
    // as false instead of throwing.
    bool closedWithTrue() const { return result && std::any_cast<bool>(&*result) && std::any_cast<bool>(*result); }
    // The latest body matters when one test saves more than once. At least one request of this
    // method must have been sent, since last() needs a list that is not empty.
    Json lastBody(const QString &method) { return custtest::bodyOf(sent(method, "mall/coupon/info").last()); }
};

} // namespace coupon_page_test

using namespace coupon_page_test;

// Each test starts with its own CouponHost. The data-driven ones describe the coupon and what is
// typed in their rows, and the test body turns a row into presses and keys.
class TestCouponInfoPage : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // Puts the light look back after each row, so the dark gallery picture does not affect what
    // runs next.
    void cleanup() { custscreen::useLook(false); }

    // A new coupon: its name, one a customer, a month from today, nothing claimed.
    void newCouponOpens() {
        CouponHost h;
        const QDate today = Clock::today();
        QCOMPARE(h.page->nameEditor()->text(), QStringLiteral("满减券"));
        QCOMPARE(h.page->limitEditor()->text(), QStringLiteral("1"));
        QVERIFY(h.page->reachEditor()->text().isEmpty());
        // The default range ends 30 days after today: opened on 1 March it would read 1 March to
        // 31 March.
        QVERIFY(drive::shows(h.page->dateSelector(), day(today) + QStringLiteral("  至  ") + day(today.addDays(30))));
        QCOMPARE(h.page->claimView()->text(), QStringLiteral("已被领取0张, 剩余0张"));
        CouponHost::type(h.page->stockEditor(), QStringLiteral("120"));
        // The remaining count follows the typing, without a save: 120 in stock less 0 claimed
        // leaves 120.
        QCOMPARE(h.page->claimView()->text(), QStringLiteral("已被领取0张, 剩余120张"));
        // A new coupon has no stored goods to ask for.
        QVERIFY(h.sent("GET", "mall/coupon/id_list").isEmpty());
    }

    // The checks in their order; a field typed and erased is empty again.
    void checks_data() {
        // The order is threshold, amount off, stock, limit, goods. In each row the fields checked
        // earlier are filled, so the expected message belongs to the first check that fails.
        QTest::addColumn<int>("scope");
        QTest::addColumn<int>("ids"); // ids the goods list answers, -1 no goods asked
        QTest::addColumn<QStringList>("typed"); // reach, reduce, stock, limit; "-" left alone
        QTest::addColumn<QString>("toast");
        QTest::newRow("no threshold") << 0 << -1 << QStringList{"-", "5", "10", "-"} << "满多少元不能为空！";
        QTest::newRow("threshold typed and erased") << 0 << -1 << QStringList{"erase", "5", "10", "-"} << "满多少元不能为空！";
        // A typed 0 counts as filled in. The message is therefore about the amount off, which was
        // left empty, and not about the threshold.
        QTest::newRow("0 passes the threshold") << 0 << -1 << QStringList{"0", "-", "10", "-"} << "减多少元不能为空！";
        QTest::newRow("amount off erased") << 0 << -1 << QStringList{"100", "erase", "10", "-"} << "减多少元不能为空！";
        QTest::newRow("no stock") << 0 << -1 << QStringList{"100", "5", "-", "-"} << "库存张数不能为空";
        // The limit starts at 1, so leaving it alone would pass; the empty text clears it.
        QTest::newRow("limit erased") << 0 << -1 << QStringList{"100", "5", "10", ""} << "限领张数不能为空";
        QTest::newRow("scope 1 without goods") << 1 << -1 << QStringList{"100", "5", "10", "-"} << "商品不能为空！";
        // 999 is the highest number allowed, so 1000 ids are the smallest list that has to be
        // turned down.
        QTest::newRow("1000 goods") << 1 << 1000 << QStringList{"100", "5", "10", "-"} << "商品限定不能超过999个";
    }
    void checks() {
        QFETCH(int, scope);
        QFETCH(int, ids);
        QFETCH(QStringList, typed);
        QFETCH(QString, toast);
        std::optional<int> stored;
        // Held by pointer because the two branches build the host differently and it has to
        // outlive them.
        std::unique_ptr<CouponHost> h;
        if (ids >= 0) {
            h = std::make_unique<CouponHost>(kTopsCoupon);
            Json many = Json::array();
            for (int i = 1; i <= ids; ++i)
                many.push_back(i);
            // Queued after the host's first page has already loaded its real ids. Closing that
            // page and opening the coupon again makes the second request take the 1000 ids.
            h->sb.server().answerNext("GET", "mall/coupon/id_list", SandboxReply::ok(many));
            h->closeAll();
            h->open(CouponListData::fromJson(*h->mall().scheme(Kind::coupon, kTopsCoupon)));
            QVERIFY(waitFor([&] { return h->page->goodsList().size() == ids; }));
        } else {
            h = std::make_unique<CouponHost>();
            // The host's own new coupon has scope 0, so a row with another scope closes it and
            // opens one made here.
            if (scope) {
                CouponListData c;
                c.tpList = QString();
                c.selectGoodsType = scope;
                h->closeAll();
                h->open(c);
            }
        }
        // Same order as the entries of typed; the index links the two.
        TextEditor *fields[] = {h->page->reachEditor(), h->page->reduceEditor(), h->page->stockEditor(), h->page->limitEditor()};
        for (int i = 0; i < 4; ++i)
            if (typed[i] != QLatin1String("-"))
                CouponHost::type(fields[i], typed[i]);
        h->save();
        // On failure the toasts that did appear are printed, which shows which check answered
        // instead.
        QVERIFY2(h->toasted(toast), qPrintable(h->toasts.texts().join('|')));
        QCOMPARE(h->saves(), 0);
        QVERIFY(!h->result);
    }

    // A cleared range saves today to 10,000 days ahead; reopened, the picker opens within its days.
    void clearedRange() {
        CouponHost h;
        CouponHost::type(h.page->nameEditor(), QStringLiteral("周年庆"));
        CouponHost::type(h.page->reachEditor(), QStringLiteral("199.5"));
        CouponHost::type(h.page->reduceEditor(), QStringLiteral("20"));
        CouponHost::type(h.page->stockEditor(), QStringLiteral("50"));
        // Clearing empties the range on the page, and the selector falls back to its prompt. The
        // dates are filled in by the save, as the body below shows.
        drive::press(h.page->dateClear());
        QVERIFY(drive::shows(h.page->dateSelector(), QStringLiteral("请选择日期范围")));
        h.save();
        QVERIFY2(h.closedWithTrue(), qPrintable(h.toasts.texts().join('|')));
        QVERIFY(h.toasted(QStringLiteral("保存成功！")));
        const QDate today = Clock::today();
        const QString end = day(today.addDays(10000)) + QStringLiteral(" 23:59:59");
        // The full text pins key order and number form: reach is 199.5 and reduce, typed as 20,
        // goes out as 20.0. The start is today at 00:00:00 and the end is the last second of the
        // day 10,000 days ahead.
        QCOMPARE(custtest::js(h.lastBody("POST")),
                 QStringLiteral(R"({"id":null,"coupon":{"begin_date":"%1 00:00:00","comment":null,"create_time":null,)"
                                R"("end_date":"%2","firm_id":null,"id":null,"name":"周年庆","reach":199.5,"reduce":20.0,)"
                                R"("expire":null,"select_goods_type":0,"stock":50,"tp_count":null,"tp_limit":1,"tp_list":"",)"
                                R"("user_id":null},"goods_id_list":[]})")
                     .arg(day(today), end));
        // the service keeps it, newest first
        const Json &stored = h.mall().schemes(Kind::coupon).back();
        QCOMPARE(QString::fromStdString(stored.value("end_date", std::string())), end);
        // The request carried null for tp_count; the sandbox stores 0.
        QCOMPARE(stored.value("tp_count", -1), 0);

        // No closeAll() is needed here, because the save has already closed the first page.
        h.open(CouponListData::fromJson(stored));
        QVERIFY(drive::shows(h.page->dateSelector(), day(today) + QStringLiteral("  至  ") + day(today.addDays(10000))));
        // The text shows the stored end, but the selector's own end is held at lastDate(), as is
        // the range the calendar opens with.
        QCOMPARE(h.page->dateSelector()->end()->date(), DateRangeSelector::lastDate());
        drive::press(h.page->dateSelector()->button());
        QVERIFY(waitFor([] { return openCalendar() != nullptr; }));
        QCOMPARE(h.page->dateSelector()->initialRange()->end, DateRangeSelector::lastDate());
        QTest::keyClick(ModalRoute::top(), Qt::Key_Escape);
        QVERIFY(waitFor([] { return !openCalendar(); }));
        // Leaving the calendar with Esc must not put its limited end into the page: the stored
        // day, 10,000 days ahead, is still there.
        QCOMPARE(h.page->endDay(), today.addDays(10000));
        // a picked range stays in the page until the save
        const QDate first(today.year(), today.month(), 1);
        drive::press(h.page->dateSelector()->button());
        QVERIFY(waitFor([] { return openCalendar() != nullptr; }));
        // The first two days of the month exist whatever the month is.
        clickDay(first);
        clickDay(first.addDays(1));
        clickInRoute(QStringLiteral("保存"));
        QVERIFY(waitFor([&] { return h.page->endDay() == first.addDays(1); }));
        // The picked day lives in endDay(), while coupon() keeps the old end until the save merges
        // it.
        QCOMPARE(h.page->coupon().endDate, Opt<QString>(end));
        h.save();
        // The coupon has an id now, so this save is a PUT, and the picked end day again gets
        // 23:59:59.
        QCOMPARE(custtest::js(h.lastBody("PUT")["coupon"]["end_date"]), QStringLiteral(R"("%1 23:59:59")").arg(day(first.addDays(1))));
    }

    // A stored coupon is sent with PUT; a listed scope sends its loaded goods back, scope and customers as they came.
    void storedCoupons_data() {
        QTest::addColumn<int>("id");
        QTest::addColumn<bool>("listed");
        QTest::newRow("listed goods") << kTopsCoupon << true;
        QTest::newRow("every goods") << kPlainCoupon << false;
    }
    void storedCoupons() {
        QFETCH(int, id);
        QFETCH(bool, listed);
        CouponHost h(id);
        // A copy, taken before the save changes the stored coupon; the checks below compare the
        // request with it.
        const Json before = *h.mall().scheme(Kind::coupon, id);
        const QList<int> goods = h.mall().schemeGoods(Kind::coupon, id);
        // One request for the ids with a listed scope, none for scope 0.
        QCOMPARE(h.sent("GET", "mall/coupon/id_list").size(), listed ? 1 : 0);
        if (listed) {
            QCOMPARE(custtest::queryOf(h.sent("GET", "mall/coupon/id_list").first()), (custtest::Query{{"id", QString::number(id)}}));
            QCOMPARE(h.page->goodsList(), goods);
        }
        // What is left is the stock less what was claimed: 100 in stock with 30 claimed would read
        // 70.
        QCOMPARE(h.page->claimText(), QStringLiteral("已被领取%1张, 剩余%2张")
                                          .arg(before.value("tp_count", 0))
                                          .arg(before.value("stock", 0) - before.value("tp_count", 0)));
        // Stock is the one field edited, so the dates, the scope and the customers in the body can
        // be compared with the copy unchanged.
        CouponHost::type(h.page->stockEditor(), QStringLiteral("400"));
        h.save();
        QVERIFY(h.closedWithTrue());
        QVERIFY(h.sent("POST", "mall/coupon/info").isEmpty());
        const Json body = h.lastBody("PUT");
        QCOMPARE(body["id"].get<int>(), id);
        QVERIFY(body["coupon"]["tp_list"] == before["tp_list"]);
        QVERIFY(body["coupon"]["select_goods_type"] == before["select_goods_type"]);
        QVERIFY(body["coupon"]["begin_date"] == before["begin_date"]);
        QVERIFY(body["coupon"]["end_date"] == before["end_date"]);
        Json ids = Json::array();
        // Without a listed scope the expected array stays empty but is still an array, not null.
        for (int g : listed ? goods : QList<int>{})
            ids.push_back(g);
        QCOMPARE(custtest::js(body["goods_id_list"]), custtest::js(ids));
        QCOMPARE(h.mall().scheme(Kind::coupon, id)->value("stock", 0), 400);
        QCOMPARE(h.mall().schemeGoods(Kind::coupon, id), listed ? goods : QList<int>{});
    }

    // One save at a time; a refused save leaves everything as typed and saves again.
    void oneSaveAtATime() {
        CouponHost h(kPlainCoupon);
        // Applies to the next PUT alone, so the save after it gets an ordinary answer.
        h.sb.server().answerNext("PUT", "mall/coupon/info", SandboxReply::refusal(QStringLiteral("优惠券已被领取")));
        h.save();
        QVERIFY(!h.result);
        QVERIFY(h.toasted(QStringLiteral("优惠券已被领取")));
        QCOMPARE(h.page->nameEditor()->text(), QStringLiteral("新客满100减10"));
        h.sb.server().holdNext("PUT", "mall/coupon/info");
        // The second press comes while the first answer is held back. Together with the refused
        // save that makes two PUTs in the log; a third would be a doubled save.
        drive::press(h.page->saveButton());
        QTest::qWait(30);
        drive::press(h.page->saveButton());
        h.sb.server().releaseHeld(); // the first save answers only now
        QVERIFY(waitFor([&h] { return h.result.has_value(); }));
        QCOMPARE(h.sent("PUT", "mall/coupon/info").size(), 2);
    }

    // Esc asks first; "取消" keeps the editor, confirmed it closes with nothing.
    void escAsks() {
        CouponHost h;
        // Something is typed first, so there is input to give up when Esc is pressed.
        CouponHost::type(h.page->reachEditor(), QStringLiteral("88"));
        // The key goes to the field that is being edited, so Esc has to reach the page from there.
        QTest::keyClick(h.page->reachEditor()->field(), Qt::Key_Escape);
        QString question;
        QVERIFY(custscreen::answer(false, &question));
        QVERIFY(question.contains(QStringLiteral("确认放弃输入的内容吗？")));
        QTest::qWait(50);
        QTRY_VERIFY(!h.result);
        QTest::keyClick(h.page->reachEditor()->field(), Qt::Key_Escape);
        QVERIFY(custscreen::answer(true));
        QVERIFY(waitFor([&h] { return h.result.has_value(); }));
        // The route has returned but carries no value, which is how giving up differs from a save
        // that returns true.
        QVERIFY(!h.result->has_value());
        QCOMPARE(h.saves(), 0);
    }

    void gallery_data() { custscreen::looks(); }
    void gallery() {
        QFETCH(bool, dark);
        custscreen::useLook(dark);
        // The coupon with a listed scope, so the picture is taken with its goods loaded.
        CouponHost h(kTopsCoupon);
        custscreen::shot(h.page, QStringLiteral("coupon-editor-") + (dark ? "dark" : "light"), gallery::dir("mall"));
    }
};

// Registers the class with the test program; the .moc include after it supplies the code for
// Q_OBJECT.
KELVO_TEST_CLASS(TestCouponInfoPage);
#include "tst_coupon_info_page.moc"
