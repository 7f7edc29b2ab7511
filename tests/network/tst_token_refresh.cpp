/*
 * Sends requests through DioUtils to a sandbox server that turns access tokens down on demand,
 * then checks both what went over the wire and what reached the caller. Every test builds its own
 * TestSandbox, signs in for a stored token pair and afterwards reads the server's request log and
 * the call records. Session-ended messages gather in ended_, which init() empties, so an empty
 * list means that the session lived on. The token sent can come from Firm::data.token or from the
 * preference, and cleanup() clears the former so that it can't shadow the next test's sign-in.
 */
#include "net_fixture.h"
#include "util/firm.h"
#include "network/intercept.h"
#include "support/test_registry.h"
#include "support/toast_recorder.h"

#include <QTest>
#include <vector>

using namespace nettest;

// HTTP 401: one refresh, the request repeated; a failed refresh ends the session once.
class TestTokenRefresh : public QObject {
    Q_OBJECT

    QStringList ended_;

private Q_SLOTS:
    void init() {
        ended_.clear();
        DioUtils::setSessionEndedHandler([this](const QString &msg) { ended_.append(msg); });
    }
    void cleanup() {
        // The handler captures this object, so it must not stay registered once the tests of this
        // class are over.
        DioUtils::setSessionEndedHandler({});
        Firm::data.token.reset();
    }

    void expiredTokenIsRefreshedAndTheRequestRepeated() {
        TestSandbox sb;
        const auto pair = signIn(sb);
        addWhoRoute(sb);
        // Only the server forgets the token. The client still holds it and learns of the expiry
        // from the 401.
        sb.server().tokens().expire(pair.accessToken);

        const CallRecord r = call({.url = "test/who", .getParam = QueryParams{{"page", 1}}});
        QCOMPARE(r.successes, 1);
        QCOMPARE(r.errors, 0);
        QCOMPARE((*r.data)["data"]["account"].get<std::string>(), std::string("13800000000"));

        // One call to the caller, three on the wire: the refused request, the refresh and the
        // repetition.
        const auto &reqs = sb.server().requests();
        QCOMPARE(reqs.size(), 3);
        QCOMPARE(reqs[0].path, QString("test/who"));
        QCOMPARE(reqs[1].path, QString("sys/token/refresh"));
        QCOMPARE(reqs[2].path, QString("test/who"));
        // the refresh: the stored pair, no signature, no bearer token
        const Map refreshBody = reqs[1].jsonBody();
        QCOMPARE(refreshBody["token"].get<std::string>(), pair.accessToken.toStdString());
        QCOMPARE(refreshBody["refresh_token"].get<std::string>(), pair.refreshToken.toStdString());
        // Timestamp and sign travel in the query, so an empty query shows that the refresh went
        // out unsigned.
        QVERIFY(reqs[1].query.isEmpty());
        QVERIFY(!reqs[1].headers.contains("authorization"));
        // the repetition: the first timestamp and sign, the new token
        QCOMPARE(reqs[2].query, reqs[0].query);
        // Read back from the preference, which shows that the refresh stored the token and did not
        // just use it once. A missing entry becomes an empty string and fails the next check.
        const QString newToken = SpUtil::getString("accessToken").value_or("");
        QVERIFY(!newToken.isEmpty() && newToken != pair.accessToken);
        QCOMPARE(reqs[2].headers.value("authorization"), "Bearer " + newToken);
        // The refresh replaces the access token alone; the refresh token stays as the sign-in
        // stored it.
        QCOMPARE(SpUtil::getString("refreshToken").value_or(""), pair.refreshToken);
        QVERIFY(ended_.isEmpty());
    }

    void concurrentUnauthorizedCallsRefreshOnce() {
        TestSandbox sb;
        const auto pair = signIn(sb);
        addWhoRoute(sb);
        sb.server().tokens().expire(pair.accessToken);
        sb.server().delayNext("POST", "sys/token/refresh", 200); // replies meet 401 while it runs

        std::vector<std::shared_ptr<CallRecord>> recs;
        std::vector<QCoro::Task<>> tasks;
        for (int i = 0; i < 4; ++i) {
            RequestArgs<> args{.url = "test/who", .getParam = QueryParams{{"i", i}}};
            // record() has to see args before the move below hands them to the request.
            recs.push_back(record(args));
            // A QCoro task starts running when it is called, so all four requests are under way
            // before the first is waited for.
            tasks.push_back(DioUtils::instance().requestNetwork(std::move(args)));
        }
        for (auto &t : tasks)
            QCoro::waitFor(t);
        for (const auto &r : recs)
            QCOMPARE(r->successes, 1);
        // The first 401 starts the refresh and the other three calls wait for its result instead
        // of starting their own.
        QCOMPARE(countRequests(sb, "sys/token/refresh"), 1);

        QVERIFY(ended_.isEmpty());
    }

    void lateUnauthorizedReplyUsesTheNewToken() {
        TestSandbox sb;
        const auto pair = signIn(sb);
        addWhoRoute(sb);
        sb.server().route("GET", "test/slow", [](const SandboxRequest &r) { return SandboxReply::ok(r.account.toStdString()); });
        sb.server().tokens().expire(pair.accessToken);
        // sent with the old token; its 401 arrives after another call's refresh has ended
        sb.server().delayNext("GET", "test/slow", 600);
        RequestArgs<> slowArgs{.url = "test/slow"};
        auto slow = record(slowArgs);
        // Started but not awaited, so it leaves with the expired token and its reply is still held
        // back while the next call runs.
        auto slowTask = DioUtils::instance().requestNetwork(std::move(slowArgs));
        QCOMPARE(call({.url = "test/who"}).successes, 1);
        QCOMPARE(countRequests(sb, "sys/token/refresh"), 1);
        QCoro::waitFor(slowTask);
        QCOMPARE(slow->successes, 1);
        // Still one: the late 401 finds a newer token already stored, so the call is repeated with
        // that and needs no second refresh.
        QCOMPARE(countRequests(sb, "sys/token/refresh"), 1);
        QVERIFY(ended_.isEmpty());
    }

    void secondUnauthorizedIsHandedOn() {
        TestSandbox sb;
        signIn(sb);
        // The trailing 2 covers both the first request and its repetition. The token itself is
        // valid here, so the refresh in between succeeds.
        sb.server().answerNext("GET", "test/who", SandboxReply::refusal("登录已过期", -401).withStatus(401), 2);
        const CallRecord r = call({.url = "test/who"});
        QCOMPARE(r.errors, 1);
        // The code comes from the reply's body (-401), not from the HTTP status (401).
        QCOMPARE(r.code, std::optional<int>(-401));
        // A second 401 does not start another refresh, which would otherwise go round without end.
        QCOMPARE(countRequests(sb, "sys/token/refresh"), 1);
        QVERIFY(ended_.isEmpty());
    }

    void failedRefreshEndsTheSessionOnce_data() {
        // The texts select a branch in the test below. One without a branch there would leave the
        // refresh working and fail the row.
        QTest::addColumn<QString>("how");
        QTest::newRow("refused") << "refused";
        QTest::newRow("200 without token") << "no token";
        QTest::newRow("token not text") << "token number";
        QTest::newRow("not JSON") << "html";
        QTest::newRow("connection dropped") << "dropped";
        QTest::newRow("never signed in") << "no pair";
    }

    void failedRefreshEndsTheSessionOnce() {
        QFETCH(QString, how);
        TestSandbox sb;
        ToastRecorder toasts;
        const auto pair = signIn(sb);
        addWhoRoute(sb);
        sb.server().tokens().expire(pair.accessToken);
        const QString refresh = "sys/token/refresh";
        if (how == "refused")
            sb.server().refuseRefresh(true);
        else if (how == "no token")
            sb.server().answerNext("POST", refresh, SandboxReply::ok());
        else if (how == "token number")
            sb.server().answerNext("POST", refresh, SandboxReply::json(Map{{"retCode", 0}, {"token", 5}}));
        else if (how == "html")
            sb.server().answerNext("POST", refresh, [] {
                SandboxReply r;
                r.body = "<html/>";
                return r;
            }());
        else if (how == "dropped")
            sb.server().dropNext("POST", refresh);
        else if (how == "no pair")
            signOut();
        // Holds the refresh open so that the 401s of all three calls arrive while it is running.
        sb.server().delayNext("POST", refresh, 150);

        std::vector<std::shared_ptr<CallRecord>> recs;
        std::vector<QCoro::Task<>> tasks;
        for (int i = 0; i < 3; ++i) {
            RequestArgs<> args{.url = "test/who"};
            recs.push_back(record(args));
            tasks.push_back(DioUtils::instance().requestNetwork(std::move(args)));
        }
        // every call is released, none calls back
        QTRY_COMPARE(DioUtils::pendingCalls(), 0);
        // Released means that the coroutine has run to its end, even though neither callback was
        // called.
        for (auto &t : tasks)
            QVERIFY(t.isReady());
        for (const auto &r : recs)
            QCOMPARE(r->successes + r->errors, 0);
        QCOMPARE(ended_, QStringList{"为保证你的数据安全，请重新登录系统"});
        // Holds for each row: a dropped connection still counts as a request, and without a stored
        // pair the refresh is sent all the same.
        QCOMPARE(countRequests(sb, refresh), 1);
        QVERIFY(toasts.shown.isEmpty());

        // later calls on the same dead session end silently too, without another refresh or message
        sb.server().refuseRefresh(false);
        // The server no longer refuses refreshes, so the unchanged count below comes from the
        // client remembering that the session has ended.
        const CallRecord late = call({.url = "test/who"});
        QCOMPARE(late.successes + late.errors, 0);
        QCOMPARE(ended_.size(), 1);
        QCOMPARE(countRequests(sb, refresh), 1);

        // a new sign-in starts a live session again
        signIn(sb);
        QCOMPARE(call({.url = "test/who"}).successes, 1);
        // Expiring the new token makes the next call refresh once more: one failed refresh before
        // and one now give the count of 2.
        sb.server().tokens().expire(SpUtil::getString("accessToken").value_or(""));
        QCOMPARE(call({.url = "test/who"}).successes, 1);
        QCOMPARE(countRequests(sb, refresh), 2);
    }

    void tokenOfTheLoginRecordWinsAndIsRenewed() {
        TestSandbox sb;
        const auto stale = signIn(sb);
        const auto live = sb.server().tokens().issue("13800000000");
        addWhoRoute(sb);
        FirmDataToken pair;
        pair.token = live.accessToken;
        // A text of the test's own, so that a refresh overwriting it would show below.
        pair.refreshToken = "kept";
        Firm::data.token = pair;
        QCOMPARE(AuthInterceptor::accessToken(), live.accessToken);
        QCOMPARE(call({.url = "test/who"}).successes, 1);
        // Success alone would not tell which of the two tokens was sent; the header does.
        QCOMPARE(sb.server().requests().last().headers.value("authorization"), "Bearer " + live.accessToken);

        // a refresh renews the record's token and the preference, not the refresh tokens
        sb.server().tokens().expire(live.accessToken);
        QCOMPARE(call({.url = "test/who"}).successes, 1);
        const QString renewed = *Firm::data.token->token;
        QVERIFY(renewed != live.accessToken);
        QCOMPARE(SpUtil::getString("accessToken").value_or(""), renewed);
        QCOMPARE(Firm::data.token->refreshToken, std::optional<QString>("kept"));
        QCOMPARE(SpUtil::getString("refreshToken").value_or(""), stale.refreshToken);

        // an empty token in the record: the preference's is sent
        Firm::data.token->token = QString();
        // The optional still holds a value, an empty string, so the fallback goes by the text and
        // not just by whether the optional is set.
        QCOMPARE(AuthInterceptor::accessToken(), renewed);
    }

    void tokenOfThePreferenceIsSent() {
        TestSandbox sb;
        const auto pair = signIn(sb);
        addWhoRoute(sb);
        QCOMPARE(AuthInterceptor::accessToken(), pair.accessToken);
        QCOMPARE(call({.url = "test/who"}).successes, 1);
        QCOMPARE(sb.server().requests().last().headers.value("authorization"), "Bearer " + pair.accessToken);

        signOut();
        QVERIFY(AuthInterceptor::accessToken().isEmpty());
        sb.server().route("GET", "test/open", [](const SandboxRequest &) { return SandboxReply::ok(); },
                          SandboxServer::Access::signature);
        QCOMPARE(call({.url = "test/open"}).successes, 1);
        // With no token the header is left out altogether, not sent as "Bearer " with nothing
        // behind it.
        QVERIFY(!sb.server().requests().last().headers.contains("authorization"));
    }
};

KELVO_TEST_CLASS(TestTokenRefresh);
#include "tst_token_refresh.moc"
