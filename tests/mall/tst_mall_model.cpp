// The mall's promotion lists and deletes against the sandbox's garment shop.
#include "model/mall_model.h"
#include "network/dio_utils.h"
#include "network/net_fixture.h"
#include "sandbox_shares.h"
#include "sandbox_world.h"
#include "support/test_registry.h"
#include "support/toast_recorder.h"

#include <QTest>
#include <memory>

namespace {

using Json = nlohmann::ordered_json;

// The query of the last request to `path` as "k=v&…", without the signature; "<none>" when none went.
QString queryOf(TestSandbox &sb, const QString &path) {
    // Gives the method and the pairs in the order the request holds them, such as "GET
    // page=1&page_size=20&status=0". The time stamp and the signature are left out because they
    // differ from one request to the next.
    const auto &all = sb.server().requests();
    // Searched from the newest request back, so earlier calls to the same path do not matter.
    for (auto it = all.crbegin(); it != all.crend(); ++it) {
        if (it->path != path)
            continue;
        QStringList pairs;
        for (const auto &[k, v] : it->query)
            if (k != QLatin1String("timestamp") && k != QLatin1String("sign"))
                pairs << k + '=' + v;
        return it->method + ' ' + pairs.join('&');
    }
    // Cannot be mistaken for a real answer, which begins with the method.
    return QStringLiteral("<none>");
}

// Keeps the order of the rows, so a comparison covers the sorting too: "5,4,3,2" is not "2,3,4,5".
// A row without an id becomes "-", and an empty list gives an empty text.
template <class T>
QString idsOf(const QList<T> &rows) {
    QStringList ids;
    for (const T &row : rows)
        ids << (row.id ? QString::number(*row.id) : QStringLiteral("-"));
    return ids.join(u',');
}

// A page of one list as its ids ("coupon:2" is the coupon list of status 2).
QString pageOf(const QString &list, int page, int size) {
    // waitFor() runs an event loop until the coroutine is done, so the tests can call the model
    // like plain functions.
    const auto run = [](auto task) { return QCoro::waitFor(std::move(task)); };
    // The part after the colon is the status: "coupon:2" gives 2. A bare "coupon" has no such part
    // and toInt() makes it 0, the expired coupons.
    if (list.startsWith(QLatin1String("coupon")))
        return idsOf(run(MallModel::getCouponList(page, size, list.section(u':', 1).toInt())));
    if (list == QLatin1String("limit"))
        return idsOf(run(MallModel::getLimitList(page, size)));
    if (list == QLatin1String("reach"))
        return idsOf(run(MallModel::getReachList(page, size)));
    if (list == QLatin1String("special"))
        return idsOf(run(MallModel::getSpecialList(page, size)));
    // Taken for "share" and for any name not matched above.
    return idsOf(run(MallModel::getShareList(page, size)));
}

// Takes the same list names as pageOf(), so that lists() can look up the request its call made.
// The share history has a path of its own; "limit" becomes mall/limit/list.
QString pathOf(const QString &list) {
    if (list.startsWith(QLatin1String("coupon")))
        return QStringLiteral("mall/coupon/list");
    if (list == QLatin1String("share"))
        return QStringLiteral("mina/share/scene");
    return QStringLiteral("mall/%1/list").arg(list);
}

// Passes the id on as it is, empty or not, and returns the model's answer. Any kind other than the
// first three is deleted as a special price.
bool deleteOf(const QString &kind, std::optional<qint64> id) {
    const auto run = [](auto task) { return QCoro::waitFor(std::move(task)); };
    if (kind == QLatin1String("coupon"))
        return run(MallModel::deleteCoupon(id));
    if (kind == QLatin1String("limit"))
        return run(MallModel::deleteLimit(id));
    if (kind == QLatin1String("reach"))
        return run(MallModel::deleteReach(id));
    return run(MallModel::deleteSpecial(id));
}

} // namespace

// Every data row gets a fresh sandbox with a signed-in user. The tests call MallModel through the
// helpers above and compare three things: the ids it returns, the request that reached the server
// and the toasts that were shown.
class TestMallModel : public QObject {
    Q_OBJECT

    std::unique_ptr<TestSandbox> sb_;
    // Valid only between init() and cleanup(), which create and destroy the sandbox.
    TestSandbox &sb() { return *sb_; }

private Q_SLOTS:
    // A new sandbox for each row, because several tests delete schemes or change their dates and
    // the expected ids assume the untouched shop.
    void init() {
        sb_ = std::make_unique<TestSandbox>();
        nettest::signIn(sb());
    }
    // failures() shortens the time limit for its time-out rows. It is put back here so that it is
    // restored even when the row fails halfway.
    void cleanup() {
        DioUtils::setLimitTimeOutForTest(30000);
        sb_.reset();
    }

    // Each list's query, and its rows newest first as the garment shop holds them.
    void lists_data() {
        // The paging rows cut the same list 5,4,3,2,1. Page 2 of size 2 skips two rows and gives
        // "3,2"; page 4 would begin at the seventh of five rows, so it is empty and not an error.
        QTest::addColumn<QString>("list");
        QTest::addColumn<int>("page");
        QTest::addColumn<int>("size");
        QTest::addColumn<QString>("query");
        QTest::addColumn<QString>("ids");
        QTest::newRow("expired coupons") << "coupon:0" << 1 << 20 << "page=1&page_size=20&status=0" << "1";
        QTest::newRow("valid coupons") << "coupon:1" << 1 << 20 << "page=1&page_size=20&status=1" << "5,4,3,2";
        QTest::newRow("all coupons") << "coupon:2" << 1 << 20 << "page=1&page_size=20&status=2" << "5,4,3,2,1";
        QTest::newRow("second page of coupons") << "coupon:2" << 2 << 2 << "page=2&page_size=2&status=2" << "3,2";
        QTest::newRow("past the last page") << "coupon:2" << 4 << 2 << "page=4&page_size=2&status=2" << "";
        // Scheme 3 comes before 4, so the order is not simply by falling id.
        QTest::newRow("limited-time schemes") << "limit" << 1 << 20 << "page=1&page_size=20" << "3,4,2,1";
        QTest::newRow("reductions") << "reach" << 1 << 100 << "page=1&page_size=100" << "2,1";
        QTest::newRow("special prices") << "special" << 1 << 1 << "page=1&page_size=1" << "2";
        QTest::newRow("share history") << "share" << 1 << 20 << "page=1&page_size=20" << "4003,4002,4001";
    }
    void lists() {
        QFETCH(QString, list);
        QFETCH(int, page);
        QFETCH(int, size);
        // Created before the call, so that a toast shown during it is recorded.
        ToastRecorder toasts;
        QFETCH(QString, query);
        QTEST(pageOf(list, page, size), "ids");
        QCOMPARE(queryOf(sb(), pathOf(list)), "GET " + query);
        // One call makes one request: no retry and no second query.
        QCOMPARE(sb().server().requests().size(), 1);
        QCOMPARE(toasts.texts(), QStringList());
    }

    // A coupon is expired when its last day is before today, whatever the service stored.
    void couponsExpireByTheirLastDay() {
        SandboxWorld &world = SandboxWorld::of(sb().server());
        // Coupon 3 is among the valid ones in the untouched shop. Its last day becomes yesterday
        // while the stored flag still says it is not expired, so only the date can move it to the
        // other list.
        Json *coupon = world.mall().scheme(SandboxMall::Kind::coupon, 3);
        (*coupon)["end_date"] = world.today.addDays(-1).toString(Qt::ISODate).toStdString() + " 23:59:59";
        (*coupon)["expire"] = false;
        // The other side of the boundary: a coupon whose last day is today still counts as valid.
        world.mall().scheme(SandboxMall::Kind::coupon, 5)->at("end_date") =
            world.today.toString(Qt::ISODate).toStdString() + " 23:59:59";
        // Status 0 asks for the expired ones: coupon 1 was there before and 3 has joined it. Each
        // must carry the flag as true, although false was stored for 3.
        const auto expired = QCoro::waitFor(MallModel::getCouponList(1, 20, 0));
        QCOMPARE(idsOf(expired), QStringLiteral("3,1"));
        for (const auto &c : expired)
            QCOMPARE(c.expire, Opt<bool>(true));
        // Status 1 asks for the valid ones: 3 has left, while 5 stays on its last day.
        const auto valid = QCoro::waitFor(MallModel::getCouponList(1, 20, 1));
        QCOMPARE(idsOf(valid), QStringLiteral("5,4,2"));
        for (const auto &c : valid)
            QCOMPARE(c.expire, Opt<bool>(false));
        // the claimed-out coupon is valid, with none left
        QCOMPARE(valid.last().stock, valid.last().tpCount);
    }

    // Goods shared through the share page come first, with every key.
    void sharesOfThisRunFirst() {
        SandboxShares::Scene &scene = SandboxShares::of(sb().server()).create(2, {2051, 2053});
        // Being saved is what makes the scene a share. The one created below without it must not
        // show up in the list.
        scene.saved = true;
        scene.ownerId = 2;
        scene.tips = QStringLiteral("新款推荐");
        scene.codeImage = QStringLiteral("mina/share/10001/x.png");
        SandboxShares::of(sb().server()).create(1, {2052}); // a code made but never saved is no share
        // With a page of two, the new share is followed by 4003, the newest in the untouched shop.
        // Had the unsaved code counted, it would have taken one of the two places.
        const auto rows = QCoro::waitFor(MallModel::getShareList(1, 2));
        QCOMPARE(idsOf(rows), QString::number(scene.id) + ",4003");
        const Json first = rows.first().toJson();
        // Goes through every key of the row, and a failure names the key that was null.
        for (auto it = first.begin(); it != first.end(); ++it)
            QVERIFY2(!it.value().is_null(), it.key().c_str());
        // The names are joined by a comma without a blank, in the order in which the goods were
        // given to create().
        QCOMPARE(*rows.first().names, QStringLiteral("男士纯棉圆领T恤,加绒连帽卫衣"));
        QCOMPARE(*rows.first().ids, QStringLiteral("2051,2053"));
        QCOMPARE(*rows.first().ownerName, QStringLiteral("李小红"));
        QCOMPARE(*rows.first().count, 2);
        QCOMPARE(shareTypeText(rows.first().shareType), QStringLiteral("多个商品"));
    }

    // The same outcome is expected of all four deletes: false, no request and no toast. The
    // missing id is noticed before the network is used.
    void deleteWithoutAnId_data() {
        QTest::addColumn<QString>("kind");
        for (const char *kind : {"coupon", "limit", "reach", "special"})
            QTest::newRow(kind) << kind;
    }
    void deleteWithoutAnId() {
        QFETCH(QString, kind);
        ToastRecorder toasts;
        QVERIFY(!deleteOf(kind, std::nullopt));
        QCOMPARE(sb().server().requests().size(), 0);
        QVERIFY(toasts.texts().isEmpty());
    }

    // A delete answers true and the row is gone from the next page, and from
    // the block that showed it; a second delete of it is refused.
    void deletes_data() {
        // `left` is the list from lists_data() without the deleted row: the limited-time schemes
        // 3,4,2,1 without 4 are 3,2,1.
        QTest::addColumn<QString>("kind");
        QTest::addColumn<int>("id");
        QTest::addColumn<int>("block"); // the home block that showed it (0: none)
        QTest::addColumn<QString>("left");
        QTest::newRow("coupon") << "coupon" << 4 << 0 << "5,3,2,1";
        QTest::newRow("limited-time") << "limit" << 4 << 104 << "3,2,1";
        QTest::newRow("reduction") << "reach" << 1 << 108 << "2";
        QTest::newRow("special price") << "special" << 2 << 110 << "1";
    }
    void deletes() {
        QFETCH(QString, kind);
        QFETCH(int, id);
        QFETCH(int, block);
        ToastRecorder toasts;
        QVERIFY(deleteOf(kind, id));
        // Checks the method and the id together; for the coupon row the text is "DELETE id=4".
        QCOMPARE(queryOf(sb(), QStringLiteral("mall/%1/info").arg(kind)), QStringLiteral("DELETE id=%1").arg(id));
        // The coupon list needs a status here. A plain "coupon" would ask for status 0, while
        // `left` holds the coupons of every status.
        QTEST(pageOf(kind == QLatin1String("coupon") ? QStringLiteral("coupon:2") : kind, 1, 20), "left");
        const SandboxMall &mall = SandboxWorld::of(sb().server()).mall();
        // The block stays on the home page but its content is emptied, so it no longer shows a
        // promotion that does not exist.
        for (const auto &b : mall.blocks)
            if (b.value("id", 0) == block)
                QCOMPARE(QString::fromStdString(b["widget"].dump()), QStringLiteral("{}"));
        QVERIFY(toasts.texts().isEmpty());

        // The first delete showed no toast, so the one recorded now belongs to this refused
        // repeat.
        QVERIFY(!deleteOf(kind, id));
        QCOMPARE(toasts.texts(), QStringList{"活动不存在"});
        QCOMPARE(toasts.shown.first().durationMs, 5000);
    }

    // How each failure ends: the message as a five-second toast, an empty list or false.
    void failures_data() {
        // Four failures for each of two calls make eight rows. An empty `toast` means that none
        // may appear, and "decoding" is a marker that failures() replaces with the real text.
        QTest::addColumn<QString>("failure");
        QTest::addColumn<QString>("call"); // a list or a delete
        QTest::addColumn<QString>("toast"); // "decoding": the request layer's text for that body
        for (const char *call : {"limit", "delete"}) {
            QTest::addRow("refused, %s", call) << "refusal" << call << "x";
            QTest::addRow("no data, %s", call) << "no data" << call << "";
            QTest::addRow("not JSON, %s", call) << "not JSON" << call << "decoding";
            QTest::addRow("time-out, %s", call) << "time-out" << call << "响应超时！";
        }
    }
    void failures() {
        QFETCH(QString, failure);
        QFETCH(QString, call);
        QFETCH(QString, toast);
        // Method and path must be those of the model's own request, since the prepared answer is
        // queued for exactly that pair.
        const QString method = call == QLatin1String("delete") ? QStringLiteral("DELETE") : QStringLiteral("GET");
        const QString path = call == QLatin1String("delete") ? QStringLiteral("mall/limit/info") : QStringLiteral("mall/limit/list");
        SandboxServer &server = sb().server();
        SandboxReply notJson;
        notJson.body = "<html>Bad Gateway</html>";
        notJson.contentType = "text/html";
        // The message for a broken body is not written down here. The same body is fetched once
        // directly, and the failure text of that fetch becomes the expected toast.
        if (toast == QLatin1String("decoding")) {
            // what the request layer makes of that body, asked without its toast
            server.answerNext(method, path, notJson);
            FetchArgs args{.method = call == QLatin1String("delete") ? Method::DELETE : Method::GET, .url = path,
                           .getParam = QueryParams{{QStringLiteral("id"), 4}}, .toastFailure = false};
            const auto reference = QCoro::waitFor(DioUtils::instance().fetch<>(std::move(args)));
            toast = reference.failureText();
            QVERIFY(!toast.isEmpty());
        }
        // The direct fetch above has used up its prepared answer, so the "not JSON" row has to
        // queue the body a second time here.
        if (failure == QLatin1String("refusal"))
            server.answerNext(method, path, SandboxReply::refusal(QStringLiteral("x"), -1));
        else if (failure == QLatin1String("no data"))
            server.answerNext(method, path, SandboxReply::json(Json{{"retCode", 0}, {"msg", ""}}));
        else if (failure == QLatin1String("not JSON"))
            server.answerNext(method, path, notJson);
        else {
            // The reply comes after 800 ms and the limit is 200 ms, so the time-out is certain to
            // come first and the test need not sit through the normal limit.
            DioUtils::setLimitTimeOutForTest(200);
            server.delayNext(method, path, 800);
        }
        // Starts only after the direct fetch, so it holds nothing but the toasts of the call under
        // test.
        ToastRecorder toasts;
        if (call == QLatin1String("delete"))
            // a delete whose reply has no data has still succeeded
            QCOMPARE(deleteOf(QStringLiteral("limit"), 4), failure == QLatin1String("no data"));
        else
            QCOMPARE(QCoro::waitFor(MallModel::getLimitList(1, 20)).size(), 0);
        QCOMPARE(toasts.texts(), toast.isEmpty() ? QStringList() : QStringList{toast});
        if (!toast.isEmpty())
            QCOMPARE(toasts.shown.first().durationMs, 5000);
    }
};

KELVO_TEST_CLASS(TestMallModel);
#include "tst_mall_model.moc"
