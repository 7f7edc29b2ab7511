/*
 * Drives the customer application page through its buttons and compares three things: the requests
 * sent, the cards shown, and the applications and customers the sandbox stores. ApplyHost prepares
 * the mall settings before it builds the page, because they decide the first tab and whether a
 * list is requested. It clears the request log in between, so a test can follow the page's
 * progress by counting list requests. A typical test clicks, answers a dialog if one comes, waits
 * for the reload and then looks at the stored records.
 */
#include "customers/screen_fixture.h"
#include "pages/base/customer/wx_customer_apply_page.h"
#include "sandbox_world.h"
#include "support/test_registry.h"
#include "util/firm.h"
#include "widgets/button/ex_button.h"
#include "widgets/media/load_image.h"
#include "widgets/tabBar/text_tab_bar.h"

#include <memory>

using custscreen::Host;
using custscreen::waitFor;

namespace {

const QString kKnownOpenId = "oMina_8f2c1a9d0e7b"; // telephone of an existing customer
const QString kNewOpenId = "oMina_1c4e7a2b9d3f";   // a new telephone, no nickname
const QString kEmptyTelOpenId = "oMina_4a7c1e9b3d6f";
const QString kNoTelOpenId = "oMina_2e5b8d1f4a7c";
const QString kRefusedOpenId = "oMina_5d9b2f6a1c4e";

// The page shown over a firm whose mall settings are loaded, its first page in.
struct ApplyHost : Host {
    // Built in the constructor's body, once the Host base has signed in, and destroyed before that
    // base, so the page does not outlive the sandbox it talks to.
    std::unique_ptr<WxCustomerApplyPage> page;
    explicit ApplyHost(std::optional<int> newCustIn = 1) {
        // The settings are shared by the whole program, so a value left over would decide the tab
        // here. Without newCustIn they stay unset, which withoutMallSettings relies on.
        Firm::mallConfig.reset();
        if (newCustIn) {
            QCoro::waitFor(Firm::loadMallConfig());
            // Changes the loaded copy, not the sandbox's own settings, so it has to follow the
            // load and come before the page is built.
            Firm::mallConfig->newCustIn.get() = *newCustIn;
        }
        // Drops the requests of signing in and loading settings; from here the page's first list
        // request counts as number one.
        sb.server().clearRequests();
        page = std::make_unique<WxCustomerApplyPage>();
        page->resize(460, 760);
        page->show();
        settle();
    }
    ~ApplyHost() { Firm::mallConfig.reset(); }
    void settle() {
        // Gives the event loop a turn first, so that a load just triggered can set isLoading;
        // otherwise the wait could end before the load began. A timeout is not reported, so
        // callers check the outcome themselves.
        QTest::qWait(20);
        waitFor([this] { return !page->isLoading; });
    }
    QList<SandboxRequest> lists() { return custtest::sent(sb, "GET", "mina/apply/list"); }
    // Grouped by path, not by time: replies come first, then binds. last() is therefore the latest
    // answer only where a test sends one kind.
    QList<SandboxRequest> puts() {
        auto out = custtest::sent(sb, "PUT", "mina/apply/reply");
        out.append(custtest::sent(sb, "PUT", "mina/apply/bind"));
        return out;
    }
    // The card of the application, null when not listed.
    QWidget *card(const QString &openId) const {
        // Relies on dataList and rowViews sharing the same order; the index found in one picks the
        // view from the other.
        for (int i = 0; i < page->dataList.size(); ++i)
            if (page->dataList[i].openId == openId)
                return page->rowViews().value(i);
        return nullptr;
    }
    QWidget *button(const QString &openId, const char *name) const {
        QWidget *c = card(openId);
        return c ? c->findChild<QWidget *>(QLatin1String(name)) : nullptr;
    }
    // Returns a copy, so a test must call it again after an action to see the new state. An
    // unknown id gives a null Json.
    Json stored(const QString &openId) {
        for (const auto &a : SandboxPartners::of(sb.server()).applications())
            if (a.value("open_id", std::string()) == openId.toStdString())
                return a;
        return Json();
    }
};

QString shownText(QWidget *card, const char *name) {
    auto *t = card ? card->findChild<SuperRichText *>(name ? QString::fromLatin1(name) : QString()) : nullptr;
    return t ? t->shownText() : QString("<none>");
}

} // namespace

class TestCustomerApplyPage : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // The look is global, so a dark screenshot run would otherwise carry over into the next test.
    void cleanup() { custscreen::useLook(false); }

    // The first tab follows the mall's entry rule.
    void opensOnTheEntryRulesTab_data() {
        QTest::addColumn<int>("newCustIn");
        QTest::addColumn<int>("tab");
        QTest::addColumn<QString>("reply");
        QTest::addColumn<bool>("hint");
        // Tab index and reply code differ: tab 0 asks for reply 1, tab 1 for reply 3 and tab 2 for
        // reply 2.
        QTest::newRow("approval needed") << 1 << 0 << "1" << true;
        QTest::newRow("open entry") << 0 << 2 << "2" << false;
    }
    void opensOnTheEntryRulesTab() {
        QFETCH(int, newCustIn);
        QFETCH(int, tab);
        QFETCH(QString, reply);
        QFETCH(bool, hint);
        ApplyHost h(newCustIn);
        QCOMPARE(h.page->tab(), tab);
        QCOMPARE(h.page->tabBar()->selectedIndex(), tab);
        QCOMPARE(h.lists().size(), 1);
        QCOMPARE(custtest::queryOf(h.lists().first()),
                 (custtest::Query{{"page", "1"}, {"page_size", "20"}, {"reply", reply}}));
        QCOMPARE(h.page->hintView()->isVisible(), hint);
        int expected = 0;
        for (const auto &a : SandboxPartners::of(h.sb.server()).applications())
            expected += a.value("reply", 0) == reply.toInt();
        QVERIFY(expected > 0);
        // The page loads 20 rows at a time, so this holds as long as the matching applications fit
        // on the first page.
        QCOMPARE(h.page->dataList.size(), expected);
        for (const auto &row : h.page->dataList)
            QCOMPARE(row.reply, reply.toInt());
    }

    void cardsShowWhatTheApplicationHas() {
        ApplyHost h;
        QWidget *anon = h.card(kNewOpenId);
        QCOMPARE(shownText(anon, "nickName"), QString("访客"));
        QVERIFY(anon->findChild<LoadAssetImage *>("noneCust"));
        QVERIFY(!anon->findChild<QWidget *>("message"));
        QWidget *known = h.card(kKnownOpenId);
        QCOMPARE(shownText(known, "nickName"), QString("陈老板"));
        // its reply time as the store holds it: in the days before the world's today
        QString replied;
        for (const auto &a : SandboxPartners::of(h.sb.server()).applications())
            if (QString::fromStdString(a.value("open_id", std::string())) == kKnownOpenId)
                replied = QString::fromStdString(a.value("reply_time", std::string()));
        QVERIFY(QDate::fromString(replied.left(10), Qt::ISODate) < SandboxWorld::of(h.sb.server()).today);
        // An absent time parses to an invalid date, which sorts before valid ones. It would pass
        // the upper bound above but fails here.
        QVERIFY(QDate::fromString(replied.left(10), Qt::ISODate) >= SandboxWorld::of(h.sb.server()).today.addDays(-30));
        // Sixteen characters reach to the minute: "2026-03-01 09:30:15" would be shown as
        // "2026-03-01 09:30".
        QCOMPARE(shownText(known, "replyTime"), replied.left(16));
        QCOMPARE(shownText(known, "message"), QString("留言：我是四季青的老客户，想在小程序上下单"));
        QVERIFY(known->findChild<LoadImage *>());
        QVERIFY(h.button(kKnownOpenId, "callButton"));
        // No telephone at all: no answer possible here; an empty one: both buttons.
        QVERIFY(h.card(kNoTelOpenId));
        QVERIFY(!h.button(kNoTelOpenId, "allowButton") && !h.button(kNoTelOpenId, "refuseButton"));
        QVERIFY(h.button(kEmptyTelOpenId, "allowButton") && h.button(kEmptyTelOpenId, "refuseButton"));
        QVERIFY(!h.button(kEmptyTelOpenId, "callButton"));
    }

    // "允许": search the telephone, bind or register, each after its question.
    void allowing_data() {
        QTest::addColumn<QString>("openId");
        QTest::addColumn<bool>("yes");
        QTest::addColumn<QString>("question");
        QTest::addColumn<QString>("path"); // the PUT sent, empty: none
        QTest::newRow("known telephone, bind")
            << kKnownOpenId << true << "系统发现有老客户【杭州四季青服饰批发部】与该申请手机号相同，是否绑定为此客户？"
            << "mina/apply/bind";
        QTest::newRow("known telephone, declined")
            << kKnownOpenId << false << "系统发现有老客户【杭州四季青服饰批发部】与该申请手机号相同，是否绑定为此客户？" << "";
        QTest::newRow("new telephone") << kNewOpenId << true << "确认允许该微信客户访问商城，并注册到客户资料中吗？"
                                       << "mina/apply/reply";
        QTest::newRow("new telephone, declined")
            << kNewOpenId << false << "确认允许该微信客户访问商城，并注册到客户资料中吗？" << "";
        QTest::newRow("empty telephone") << kEmptyTelOpenId << true << "用户未提交手机号，确认进行注册码？"
                                         << "mina/apply/reply";
    }
    void allowing() {
        QFETCH(QString, openId);
        QFETCH(bool, yes);
        QFETCH(QString, question);
        QFETCH(QString, path);
        ApplyHost h;
        auto &partners = SandboxPartners::of(h.sb.server());
        // The id the next registered customer will get. Reading it does not use it up, so an
        // unchanged value later proves that nobody was registered.
        const int before = partners.newPartnerId();
        const Json application = h.stored(openId);
        clickButton(h.button(openId, "allowButton"));
        QString asked;
        QVERIFY(custscreen::answer(yes, &asked));
        QVERIFY2(asked.contains(question), qPrintable(asked));
        h.settle();
        // An empty telephone skips the search and goes straight to the question; otherwise there
        // is one search, even when the user then declines.
        QCOMPARE(custtest::sent(h.sb, "GET", "mina/apply/search").size(),
                 application.value("tel", std::string()).empty() ? 0 : 1);
        if (path.isEmpty()) {
            QVERIFY(h.puts().isEmpty());
            QCOMPARE(h.lists().size(), 1);
            QVERIFY(h.card(openId));
            return;
        }
        // The second list request shows that the answer went through and the reload has begun.
        // settle alone watches isLoading, which says nothing about an answer still under way.
        QVERIFY(waitFor([&] { return h.lists().size() == 2; }));
        h.settle();
        const auto sent = custtest::sent(h.sb, "PUT", path);
        QCOMPARE(sent.size(), 1);
        const Json stored = h.stored(openId);
        QCOMPARE(stored.value("reply", 0), 2);
        if (path == "mina/apply/bind") {
            // The JSON type keeps insertion order, so comparing the dumped text fixes the order of
            // the keys as well as their values.
            QCOMPARE(custtest::js(custtest::bodyOf(sent.first())),
                     QString(R"({"open_id":"%1","tp_id":2})").arg(openId));
            QCOMPARE(stored.value("tp_id", 0), 2);
            QCOMPARE(partners.newPartnerId(), before);
        } else {
            // Registered at the mall's level for new customers.
            QCOMPARE(custtest::js(custtest::bodyOf(sent.first())),
                     QString(R"({"open_id":"%1","reply":2,"level_id":2})").arg(openId));
            // Registration must use the id read before the click, which links the application to
            // the customer checked below.
            QCOMPARE(stored.value("tp_id", 0), before);
            const Json c = custtest::storedCustomer(h.sb, before);
            QCOMPARE(c.value("level_id", 0), 2);
            QCOMPARE(c.value("tel", std::string()), application.value("tel", std::string()));
            QCOMPARE(c.value("type", 0), 1);
        }
        // The tab reloads from page 1 without the answered one.
        QCOMPARE(h.lists().size(), 2);
        QCOMPARE(custtest::queryOf(h.lists().last()).first(), (QPair<QString, QString>("page", "1")));
        QVERIFY(!h.card(openId));
    }

    // A failed telephone search says nothing about duplicates: no registration.
    void failedSearchStops() {
        ApplyHost h;
        h.sb.server().answerNext("GET", "mina/apply/search", SandboxReply::refusal("查询失败"));
        const int before = SandboxPartners::of(h.sb.server()).newPartnerId();
        clickButton(h.button(kNewOpenId, "allowButton"));
        QVERIFY(waitFor([&] { return h.toasted("查询失败"); }));
        // No dialog may come up, so this waits out the full patience time before it returns false;
        // the test is slow when it passes.
        QVERIFY(!custscreen::answer(true));
        QVERIFY(h.puts().isEmpty());
        QCOMPARE(SandboxPartners::of(h.sb.server()).newPartnerId(), before);
        QCOMPARE(h.stored(kNewOpenId).value("reply", 0), 1);
    }

    // Refusing asks nothing and carries the level too; a refused one can be refused again.
    void refusing() {
        ApplyHost h;
        clickButton(h.button(kNewOpenId, "refuseButton"));
        QVERIFY(waitFor([&] { return h.lists().size() == 2; }));
        h.settle();
        QCOMPARE(custtest::js(custtest::bodyOf(h.puts().first())),
                 QString(R"({"open_id":"%1","reply":3,"level_id":2})").arg(kNewOpenId));
        QCOMPARE(h.stored(kNewOpenId).value("reply", 0), 3);
        QVERIFY(!h.card(kNewOpenId));

        clickButton(h.page->tabBar()->tabButtons().at(1));
        h.settle();
        QCOMPARE(custtest::queryOf(h.lists().last()),
                 (custtest::Query{{"page", "1"}, {"page_size", "20"}, {"reply", "3"}}));
        QVERIFY(!h.page->hintView()->isVisible());
        QWidget *again = h.button(kRefusedOpenId, "refuseButton");
        QVERIFY(again);
        QCOMPARE(shownText(again, nullptr), QString("已拒绝"));
        QVERIFY(h.button(kNewOpenId, "refuseButton"));
        clickButton(again);
        // Counts the lists so far: the first load, the reload after the first refusal, the tab
        // change, and now the reload after the second refusal.
        QVERIFY(waitFor([&] { return h.lists().size() == 4; }));
        h.settle();
        QCOMPARE(custtest::sent(h.sb, "PUT", "mina/apply/reply").size(), 2);
        QCOMPARE(custtest::bodyOf(h.puts().last()).value("reply", 0), 3);
    }

    // A refused answer is shown and the list stays as it was.
    void refusedAnswerKeepsTheList() {
        ApplyHost h;
        h.sb.server().answerNext("PUT", "mina/apply/reply", SandboxReply::refusal("审核失败"));
        clickButton(h.button(kNewOpenId, "refuseButton"));
        QVERIFY(waitFor([&] { return h.toasted("审核失败"); }));
        h.settle();
        // Still the first load: a refused answer must not trigger a reload.
        QCOMPARE(h.lists().size(), 1);
        QVERIFY(h.card(kNewOpenId));
    }

    void registeredOpensTheCustomer() {
        // Open entry starts the page on tab 2, whose accepted applications carry the detail
        // button.
        ApplyHost h(0);
        QWidget *detail = nullptr;
        // The assignment inside the condition is intended: the loop stops at the first row with a
        // detail button and leaves null if there is none.
        for (QWidget *row : h.page->rowViews())
            if ((detail = row->findChild<QWidget *>("detailButton")))
                break;
        QVERIFY(detail);
        clickButton(detail);
        QVERIFY(waitFor([] { return ModalRoute::top() && ModalRoute::top()->findChild<CustomerInfoPage *>(); }));
        auto *info = ModalRoute::top()->findChild<CustomerInfoPage *>();
        // the record's id is taken when its load starts, a turn after the page shows
        QVERIFY(waitFor([&] { return info->loaded(); }));
        QCOMPARE(info->id, std::optional<int>(3));
        // Closes the record while the host is still alive, then gives the event loop time to
        // finish the closing.
        ModalRoute::closeOwn(info);
        QTest::qWait(50);
    }

    // Without the mall's settings the page says so and asks nothing.
    void withoutMallSettings() {
        ApplyHost h(std::nullopt);
        QVERIFY(h.lists().isEmpty());
        QCOMPARE(h.page->dataList.size(), 0);
        QCOMPARE(h.page->emptyWidget, std::optional<QString>("未读取到商城设置，无法处理访客申请"));
    }

    void shots_data() { custscreen::looks(); }
    void shots() {
        QFETCH(bool, dark);
        // Set before the host exists, so that the page is built in the chosen look.
        custscreen::useLook(dark);
        ApplyHost h;
        const QString look = dark ? "dark" : "light";
        custscreen::shot(h.page.get(), "applications_new_" + look, "/tmp/shots/custapply");
        clickButton(h.page->tabBar()->tabButtons().at(2));
        h.settle();
        custscreen::shot(h.page.get(), "applications_passed_" + look, "/tmp/shots/custapply");
    }
};

KELVO_TEST_CLASS(TestCustomerApplyPage);
#include "tst_customer_apply_page.moc"
