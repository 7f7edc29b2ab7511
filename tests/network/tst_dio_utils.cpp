/*
 * Tests the HTTP client DioUtils against a local sandbox server: how replies are judged by their
 * envelope, how they become maps or records, how uploads behave, and which code and message
 * transport failures get. A test usually builds a TestSandbox, queues a one-off answer, drop or
 * delay for a path, makes a call, then compares the recorded callbacks and toasts. The client, its
 * options and the time-out limit are shared between tests, so changes to them go through scope
 * objects that put them back, also when a failing check returns early.
 */
#include "entity/other/firm_entity.h"
#include "json/record_io.h"
#include "net_fixture.h"
#include "network/error_handle.h"
#include "support/test_registry.h"
#include "support/toast_recorder.h"

#include <QNetworkProxy>
#include <QNetworkReply>
#include <QTcpServer>
#include <QTest>
#include <climits>

using namespace nettest;

// An envelope whose own reading can fail: a list whose items may be absent must be a list.
struct ProbeEntity {
    QList<Opt<int>> picks;
    Opt<QString> msg;
    Opt<int> retCode;
    KELVO_FIELDS(ProbeEntity, (picks, "picks"), (msg, "msg"), (retCode, "retCode"))
};
KELVO_RECORD_IMPL(ProbeEntity)

namespace {
// Stands for "no code" in the int columns of the tables, which cannot hold an empty optional; none
// of the real codes expected here has this value.
constexpr int kAbsent = INT_MIN;

int codeOr(const std::optional<int> &c) { return c.value_or(kAbsent); }

// Points the client somewhere else for one test.
struct BaseUrlScope {
    // Read by the member initializer, which runs before the constructor body overwrites the
    // address, so the destructor has the old one to put back.
    QString saved = DioUtils::instance().getDio().options().baseUrl;
    explicit BaseUrlScope(const QString &url) { DioUtils::instance().getDio().options().baseUrl = url; }
    ~BaseUrlScope() { DioUtils::instance().getDio().options().baseUrl = saved; }
};

struct LimitScope {
    explicit LimitScope(int ms) { DioUtils::setLimitTimeOutForTest(ms); }
    // Goes back to a fixed 30000 ms and not to the earlier limit, so an inner scope would end an
    // outer one's limit too.
    ~LimitScope() { DioUtils::setLimitTimeOutForTest(30000); }
};
} // namespace

// Every row of the failure table, over real HTTP.
class TestDioReplies : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // Each row is one reply and what must come of it. The code column is compared for success and
    // err only; in toast and nothing rows it just documents the case.
    void replyIsJudgedByItsEnvelope_data() {
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<bool>("withOnErr");
        QTest::addColumn<QString>("outcome"); // success, err, toast, nothing
        QTest::addColumn<int>("code");
        QTest::addColumn<QString>("message"); // err: contained in the message; toast: the text

        QTest::newRow("retCode 0") << 200 << QByteArray(R"({"retCode":0,"msg":"好","data":{"id":1}})") << true
                                   << "success" << 0 << "";
        QTest::newRow("code/message form") << 200 << QByteArray(R"({"code":0,"message":"好"})") << true << "success"
                                           << 0 << "";
        // Zero is not the only success: a code of 3 counts as one too and reaches the callback
        // unchanged.
        QTest::newRow("positive code is success") << 200 << QByteArray(R"({"retCode":3})") << true << "success" << 3
                                                  << "";
        // The envelope outranks the HTTP status: 500 with retCode 0 is still a success.
        QTest::newRow("status 500 with a success envelope")
            << 500 << QByteArray(R"({"retCode":0,"msg":""})") << true << "success" << 0 << "";
        QTest::newRow("refusal to onErr") << 200 << QByteArray(R"({"retCode":-3,"msg":"库存不足"})") << true << "err"
                                          << -3 << "库存不足";
        QTest::newRow("refusal as toast") << 200 << QByteArray(R"({"retCode":-3,"msg":"库存不足"})") << false
                                          << "toast" << -3 << "库存不足";
        QTest::newRow("code -2 with message") << 200 << QByteArray(R"({"code":-2,"message":"没有权限"})") << true
                                              << "err" << -2 << "没有权限";
        QTest::newRow("no code") << 200 << QByteArray(R"({"msg":"缺少代码"})") << true << "err" << kAbsent
                                 << "缺少代码";
        // The reply is a failure, but without a message there is no text to show, so neither a
        // callback nor a toast is expected.
        QTest::newRow("no code, no message: no toast") << 200 << QByteArray("{}") << false << "nothing" << kAbsent
                                                       << "";
        // The presence of retCode decides, even when it is null: code 5 is not used as a fallback,
        // so the call fails with no code instead of succeeding with 5.
        QTest::newRow("retCode null hides code") << 200 << QByteArray(R"({"retCode":null,"code":5,"msg":"x"})")
                                                 << true << "err" << kAbsent << "x";
        // Types are strict. The text "0" is not converted to a number, and the failure message
        // must name the field that was wrong.
        QTest::newRow("retCode as text") << 200 << QByteArray(R"({"retCode":"0","msg":"好"})") << true << "err"
                                         << -1001 << "retCode";
        QTest::newRow("retCode real") << 200 << QByteArray(R"({"retCode":0.0})") << true << "err" << -1001
                                      << "retCode";
        QTest::newRow("msg not text") << 200 << QByteArray(R"({"retCode":0,"msg":5})") << true << "err" << -1001
                                      << "msg";
        QTest::newRow("502 HTML page") << 502 << QByteArray("<html><body>Bad Gateway</body></html>") << true << "err"
                                       << -1001 << "parse error";
        QTest::newRow("502 HTML page as toast")
            << 502 << QByteArray("<html>Bad Gateway</html>") << false << "toast" << -1001 << "parse_error";
        QTest::newRow("not an object") << 200 << QByteArray("[1,2]") << true << "err" << -1001 << "not a JSON object";
        QTest::newRow("empty body") << 200 << QByteArray() << true << "err" << -1001 << "parse error";
        QTest::newRow("truncated") << 200 << QByteArray(R"({"retCode":0,"data":[{"a":1},)") << true << "err"
                                   << -1001 << "parse error";
        // The brackets balance, 100000 opened and 100000 closed, so this is well-formed JSON. It
        // must fail on its depth and not its syntax, as an ordinary decoding failure rather than
        // by exhausting the stack.
        QTest::newRow("deep nesting") << 200
                                      << QByteArray(R"({"retCode":0,"data":)") + QByteArray(100000, '[')
                                             + QByteArray(100000, ']') + "}"
                                      << true << "err" << -1001 << "deeper";
    }

    void replyIsJudgedByItsEnvelope() {
        QFETCH(int, status);
        QFETCH(QByteArray, body);
        QFETCH(bool, withOnErr);
        QFETCH(QString, outcome);
        QFETCH(int, code);
        QFETCH(QString, message);

        TestSandbox sb;
        ToastRecorder toasts;
        SandboxReply chosen;
        chosen.status = status;
        chosen.body = body;
        // The 502 rows stand for a gateway's HTML page; the other rows are labelled JSON whatever
        // they hold, so malformed bodies arrive under the JSON type.
        chosen.contentType = status == 502 ? "text/html" : "application/json";
        sb.server().answerNext("GET", "test/any", chosen);

        const CallRecord r = call({.method = Method::GET, .url = "test/any"}, withOnErr);
        if (outcome == "success") {
            QCOMPARE(r.successes, 1);
            QCOMPARE(r.errors, 0);
            QCOMPARE(codeOr(r.code), code);
            // an untyped map gets the whole reply object
            QVERIFY(r.data.has_value());
            // Parsed here and not earlier, since bodies of the failure rows may not be valid JSON
            // and parse would throw.
            QVERIFY(*r.data == Map::parse(body.toStdString()));
        } else if (outcome == "err") {
            QCOMPARE(r.successes, 0);
            QCOMPARE(r.errors, 1);
            QCOMPARE(codeOr(r.code), code);
            QVERIFY2(r.msg && r.msg->contains(message), qPrintable(r.msg.value_or("<absent>")));
            QVERIFY(toasts.shown.isEmpty());
        } else if (outcome == "toast") {
            QCOMPARE(r.successes, 0);
            QCOMPARE(toasts.shown.size(), 1);
            QVERIFY2(toasts.shown[0].text.contains(message), qPrintable(toasts.shown[0].text));
            QCOMPARE(toasts.shown[0].durationMs, 5000);
        } else {
            QCOMPARE(r.successes + r.errors, 0);
            QVERIFY(toasts.shown.isEmpty());
        }
    }

    void requestDataKeepsWhatSuccessGot() {
        TestSandbox sb;
        ToastRecorder toasts;
        signIn(sb);
        addWhoRoute(sb);
        // Counts only a call that has data and code 0, so a result of 1 proves the callback ran
        // once with both right.
        int seen = 0;
        auto data = QCoro::waitFor(DioUtils::instance().requestData<Map>(
            "test/who", [&](std::optional<Map> d, int code) { seen += d.has_value() && code == 0; },
            QueryParams{{"page", 1}}));
        QCOMPARE(seen, 1);
        QVERIFY(data.has_value());
        QCOMPARE((*data)["data"]["account"].get<std::string>(), std::string("13800000000"));

        sb.server().answerNext("GET", "test/who", SandboxReply::refusal("没有数据", -5));
        seen = 0;
        // This callback counts unconditionally, so a seen of 0 shows it was not run at all for the
        // refusal; the awaited value is empty and the message became a toast.
        data = QCoro::waitFor(DioUtils::instance().requestData<Map>("test/who", [&](auto, int) { ++seen; }));
        QVERIFY(!data.has_value());
        QCOMPARE(seen, 0);
        QCOMPARE(toasts.texts(), QStringList{"没有数据"});
    }

    // The awaited form gives the data or the failure as a value; the client's
    // toast only when the caller leaves the failure to it.
    void fetchGivesDataOrFailure_data() {
        QTest::addColumn<QString>("answer"); // ok, refused, dropped
        QTest::addColumn<bool>("toast");
        QTest::newRow("data") << "ok" << true;
        QTest::newRow("refusal to the caller") << "refused" << false;
        QTest::newRow("refusal as toast") << "refused" << true;
        QTest::newRow("lost reply to the caller") << "dropped" << false;
    }
    void fetchGivesDataOrFailure() {
        QFETCH(QString, answer);
        QFETCH(bool, toast);
        TestSandbox sb;
        ToastRecorder toasts;
        signIn(sb);
        addWhoRoute(sb);
        if (answer == "refused")
            sb.server().answerNext("GET", "test/who", SandboxReply::refusal("没有数据", -5));
        else if (answer == "dropped")
            sb.server().dropNext("GET", "test/who");
        FetchArgs args{.url = "test/who", .toastFailure = toast};
        const Fetched<Map> r = QCoro::waitFor(DioUtils::instance().fetch<Map>(std::move(args)));
        QCOMPARE(r.ok(), answer == "ok");
        QCOMPARE(r.failure.has_value(), answer != "ok");
        if (answer == "ok") {
            QCOMPARE(r.code, 0);
            QCOMPARE((*r.data)["data"]["account"].get<std::string>(), std::string("13800000000"));
            // replyData gives the inner data object, so the account is one level deep here and two
            // levels deep in the line before.
            QCOMPARE(replyData(r)->value("account", std::string()), std::string("13800000000"));
        } else if (answer == "refused") {
            QVERIFY(!r.data);
            QCOMPARE(r.failure->code, std::optional<int>(-5));
            QCOMPARE(r.failure->msg, std::optional<QString>("没有数据"));
        } else {
            // Only a non-empty text is required here; the exact codes and messages for lost
            // replies are pinned in TestDioTransport.
            QVERIFY(r.failure->msg && !r.failure->msg->isEmpty());
        }
        // One toast needs both a failure and toastFailure; && binds tighter than the conditional.
        // A refusal left to the caller gives 0.
        QCOMPARE(toasts.shown.size(), answer != "ok" && toast ? 1 : 0);
    }

    // The route sends back the raw body and content type it received, so the checks see the bytes
    // that travelled, while the query is read from the server's request log.
    void bodyAndQueryTravelAsGiven() {
        TestSandbox sb;
        signIn(sb);
        sb.server().route("POST", "test/echo", [](const SandboxRequest &r) {
            Map data;
            data["body"] = r.body.toStdString();
            data["contentType"] = r.headers.value("content-type").toStdString();
            return SandboxReply::ok(data);
        });
        Map body;
        body["name"] = "张三";
        body["qty"] = 5.0;
        body["ids"] = {1, 2};
        const CallRecord r = call({.method = Method::POST,
                                   .url = "test/echo",
                                   .postParam = body,
                                   .getParam = QueryParams{{"alone", std::nullopt}, {"empty", ""}, {"plus", "1+2 &="}}});
        QCOMPARE(r.successes, 1);
        // Compared as text, so it pins more than the values: keys keep their insertion order,
        // Chinese stays unescaped and 5.0 is not shortened to 5.
        QCOMPARE((*r.data)["data"]["body"].get<std::string>(), std::string(R"({"name":"张三","qty":5.0,"ids":[1,2]})"));
        QCOMPARE((*r.data)["data"]["contentType"].get<std::string>(), std::string("application/json"));
        const SandboxRequest &seen = sb.server().requests().last();
        // Three parameters from the caller plus timestamp and sign, which the client appends after
        // them in that order. The plus, space, ampersand and equals sign in the third must survive
        // encoding and decoding.
        QCOMPARE(seen.query.size(), 5);
        QCOMPARE(seen.query[0].first, QString("alone"));
        QCOMPARE(seen.query[1], (QPair<QString, QString>{"empty", ""}));
        QCOMPARE(seen.query[2], (QPair<QString, QString>{"plus", "1+2 &="}));
        QCOMPARE(seen.query[3].first, QString("timestamp"));
        QCOMPARE(seen.query[4].first, QString("sign"));
    }

    void replyBecomesTheNamedRecord() {
        TestSandbox sb;
        signIn(sb);
        // The code inside data is text and separate from the envelope's retCode. The token carries
        // an extra key that must not upset the conversion.
        Map reply = Map::parse(R"({"retCode":0,"msg":"","data":{"code":"13800000000","firm_name":"衣橱","shop_id":2,
                                   "token":{"token":"t","refresh_token":"r","extra":1},"whseIdList":[1,2]}})");
        sb.server().answerNext("GET", "test/firm", SandboxReply::json(reply));
        std::optional<FirmEntity> got;
        int code = -1;
        QCoro::waitFor(DioUtils::instance().requestNetwork<FirmEntity>(
            {.url = "test/firm", .onSuccess = [&](std::optional<FirmEntity> e, int c) {
                 got = std::move(e);
                 code = c;
             }}));
        QCOMPARE(code, 0);
        QVERIFY(got && got->data);
        QCOMPARE(got->retCode, std::optional<int>(0));
        QCOMPARE(got->data->firmName, QString("衣橱"));
        QCOMPARE(*got->data->shopId, 2);
        QCOMPARE(got->data->token->refreshToken, std::optional<QString>("r"));
        QCOMPARE(got->data->whseIdList, (QList<int>{1, 2}));
    }

    // The envelope is judged apart from the record: retCode 4 is a success, but picks holds text
    // where a list is needed, so onSuccess runs with no data and code 4. A caller must therefore
    // test the optional even on success.
    void failedConversionIsASuccessWithoutData() {
        TestSandbox sb;
        sb.server().answerNext("GET", "test/probe", SandboxReply::json(Map::parse(R"({"retCode":4,"picks":"x"})")));
        int calls = 0;
        // Starts filled, so an empty value afterwards shows the callback wrote it.
        std::optional<ProbeEntity> got{ProbeEntity{}};
        std::optional<int> code;
        QCoro::waitFor(DioUtils::instance().requestNetwork<ProbeEntity>(
            {.url = "test/probe", .onSuccess = [&](std::optional<ProbeEntity> e, int c) {
                 ++calls;
                 got = e;
                 code = c;
             }}));
        QCOMPARE(calls, 1);
        QVERIFY(!got.has_value());
        QCOMPARE(code, std::optional<int>(4));
    }

    // Reading an unset required member inside onSuccess: reported, the call still ends.
    void callbackThatThrowsIsReportedNotThrown() {
        TestSandbox sb;
        ToastRecorder toasts;
        sb.server().answerNext("GET", "test/firm", SandboxReply::json(Map::parse(R"({"retCode":0,"data":{"firm_name":"x"}})")));
        auto task = DioUtils::instance().requestNetwork<FirmEntity>(
            {.url = "test/firm", .onSuccess = [](std::optional<FirmEntity> e, int) { (void)e->data->code.get(); }});
        QCoro::waitFor(task); // would rethrow here if the failure escaped
        QCOMPARE(toasts.texts(), QStringList{"未知异常"});
        // The call must also leave the count of pending calls, even though its callback threw.
        QCOMPARE(DioUtils::pendingCalls(), 0);
    }
};

// Uploads: multipart, signed by the query alone, no time-outs, transport failures always toasted.
class TestDioUpload : public QObject {
    Q_OBJECT

    static FormData sheet() {
        FormData form;
        form.fields.append(FormData::Field{"type", "goods"});
        // The name contains a double quote, which would end the quoted filename in the part header
        // early; the route below expects it as %22.
        form.files.append(FormData::File{"file", "货品\".xlsx", QByteArray("PK\x03\x04-sheet-bytes"), "application/vnd.ms-excel"});
        return form;
    }

private Q_SLOTS:
    void uploadReplies() {
        TestSandbox sb;
        ToastRecorder toasts;
        signIn(sb);
        sb.server().route("POST", "test/import", [](const SandboxRequest &r) {
            const bool ok = r.headers.value("content-type").startsWith("multipart/form-data")
                && r.body.contains("-sheet-bytes") && r.body.contains("goods") && r.queryValue("kind") == "1"
                && r.body.contains(QString("filename=\"货品%22.xlsx\"").toUtf8());
            if (!ok)
                return SandboxReply::refusal("表格不对", -7);
            Map env;
            env["msg"] = "导入成功";
            env["data"] = {{"rows", 3}};
            return SandboxReply::json(env); // no code: still a success for uploads
        });
        std::optional<Map> data;
        std::optional<QString> msg;
        // Starts at 99, so an empty code afterwards proves the callback stored it.
        std::optional<int> code = 99;
        int errs = 0;
        QCoro::waitFor(DioUtils::instance().uploadFile<Map>(
            sheet(), [&](auto, auto) { ++errs; },
            [&](std::optional<Map> d, std::optional<QString> m, std::optional<int> c) {
                data = d;
                msg = m;
                code = c;
            },
            "test/import", {.params = QueryParams{{"kind", 1}}}));
        QCOMPARE(errs, 0);
        QCOMPARE(msg, std::optional<QString>("导入成功"));
        QVERIFY(!code.has_value());
        QCOMPARE((*data)["data"]["rows"].get<int>(), 3);

        // a refusal goes to onErr
        std::optional<int> errCode;
        // No params are passed this time, so queryValue("kind") is not "1" and the same route
        // refuses with -7.
        QCoro::waitFor(DioUtils::instance().uploadFile<Map>(
            sheet(), [&](std::optional<int> c, auto) { errCode = c; }, [](auto, auto, auto) {}, "test/import", {}));
        QCOMPARE(errCode, std::optional<int>(-7));

        // a transport failure is always the toast
        sb.server().dropNext("POST", "test/import");
        errs = 0;
        QCoro::waitFor(DioUtils::instance().uploadFile<Map>(
            sheet(), [&](auto, auto) { ++errs; }, [](auto, auto, auto) {}, "test/import", {}));
        QCOMPARE(errs, 0);
        QCOMPARE(toasts.texts(), QStringList{"服务器异常，请稍后重试！"});
    }
};

// Transport failures: no reply at all.
class TestDioTransport : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // Crosses four ways of failing with both ways of reporting, eight rows in all. Each message is
    // checked both in onErr and as a toast; the code is compared only where onErr is given.
    void failureGetsItsCodeAndMessage_data() {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<bool>("withOnErr");
        QTest::addColumn<int>("code");
        QTest::addColumn<QString>("message");
        for (bool withOnErr : {true, false}) {
            const char *tail = withOnErr ? " to onErr" : " as toast";
            QTest::addRow("refused%s", tail) << "refused" << withOnErr << -1002 << "网络异常或服务器访问失败！";
            QTest::addRow("dropped midway%s", tail) << "dropped" << withOnErr << -1003 << "服务器异常，请稍后重试！";
            QTest::addRow("receive time-out%s", tail) << "slow" << withOnErr << -1006 << "响应超时！";
            QTest::addRow("connect time-out%s", tail) << "silent" << withOnErr << -1004 << "连接超时！请返回重试";
        }
    }

    void failureGetsItsCodeAndMessage() {
        QFETCH(QString, kind);
        QFETCH(bool, withOnErr);
        QFETCH(int, code);
        QFETCH(QString, message);

        TestSandbox sb;
        ToastRecorder toasts;
        signIn(sb);
        addWhoRoute(sb);
        LimitScope limit(400);
        // Stays empty for the kinds that use the sandbox address; when filled, its destructor
        // restores the address at the end of the test.
        std::optional<BaseUrlScope> base;
        QTcpServer silent;
        if (kind == "refused") {
            // Listening and closing again yields a local port that was free a moment ago, so
            // connecting to it is refused.
            QTcpServer probe;
            QVERIFY(probe.listen(QHostAddress::LocalHost));
            const quint16 port = probe.serverPort();
            probe.close();
            base.emplace(QString("http://127.0.0.1:%1/globle_zone/v1/").arg(port));
        } else if (kind == "dropped") {
            sb.server().dropNext("GET", "test/who");
        } else if (kind == "slow") {
            sb.server().delayNext("GET", "test/who", 1500);
        } else if (kind == "silent") {
            // A SOCKS proxy that never answers: the connection is never made.
            QVERIFY(silent.listen(QHostAddress::LocalHost));
            QNetworkProxy::setApplicationProxy(QNetworkProxy(QNetworkProxy::Socks5Proxy, "127.0.0.1", silent.serverPort()));
            base.emplace("http://kelvo-no-such-host.invalid/globle_zone/v1/");
        }
        const CallRecord r = call({.url = "test/who"}, withOnErr);
        // The proxy is set for the whole application, so it is removed before the first check that
        // could return and leave it to later tests.
        QNetworkProxy::setApplicationProxy(QNetworkProxy::NoProxy);

        QCOMPARE(r.successes, 0);
        if (withOnErr) {
            QCOMPARE(r.errors, 1);
            QCOMPARE(codeOr(r.code), code);
            QCOMPARE(r.msg.value_or(""), message);
            QVERIFY(toasts.shown.isEmpty());
        } else {
            QCOMPARE(toasts.texts(), QStringList{message});
            QCOMPARE(toasts.shown[0].durationMs, 5000);
        }
    }

    void classification_data() {
        QTest::addColumn<int>("type");
        QTest::addColumn<int>("networkError");
        QTest::addColumn<int>("code");
        using E = QNetworkReply::NetworkError;
        const auto row = [](const char *name, DioErrorType t, int e, int code) {
            QTest::newRow(name) << int(t) << e << code;
        };
        // These four share one network error, so the type alone must tell them apart. A mapping
        // that looked at the network error first would give them all one code.
        row("connect time-out", DioErrorType::connectionTimeout, E::OperationCanceledError, -1004);
        row("send time-out", DioErrorType::sendTimeout, E::OperationCanceledError, -1005);
        row("receive time-out", DioErrorType::receiveTimeout, E::OperationCanceledError, -1006);
        row("cancelled", DioErrorType::cancel, E::OperationCanceledError, -1007);
        // With type unknown the network error decides: failing to reach the host or proxy gives
        // -1002, a broken exchange -1003, and the remaining rows -9999.
        row("refused", DioErrorType::unknown, E::ConnectionRefusedError, -1002);
        row("host lookup", DioErrorType::unknown, E::HostNotFoundError, -1002);
        row("proxy refused", DioErrorType::unknown, E::ProxyConnectionRefusedError, -1002);
        row("cut off", DioErrorType::unknown, E::RemoteHostClosedError, -1003);
        row("protocol", DioErrorType::unknown, E::ProtocolFailure, -1003);
        row("redirects", DioErrorType::unknown, E::TooManyRedirectsError, -1003);
        row("TLS", DioErrorType::unknown, E::SslHandshakeFailedError, -9999);
        row("unknown network", DioErrorType::unknown, E::UnknownNetworkError, -9999);
        // Here -1 means no network error at all; the test then leaves the field unset.
        row("no underlying error", DioErrorType::unknown, -1, -9999);
    }

    void classification() {
        QFETCH(int, type);
        QFETCH(int, networkError);
        QFETCH(int, code);
        DioError e;
        e.type = DioErrorType(type);
        if (networkError >= 0)
            e.networkError = networkError;
        const NetError &n = ExceptionHandle::handleException(e);
        QCOMPARE(n.code, code);
        // This and the next check belong together: if the code had no entry, value() would give a
        // default one, and the comparison alone could pass on two empty texts.
        QCOMPARE(n.msg, ExceptionHandle::errorMap().value(code).msg);
        QVERIFY(!n.msg.isEmpty());
    }

    void unlimitedCallThenTimeOutsAreBack() {
        TestSandbox sb;
        signIn(sb);
        addWhoRoute(sb);
        LimitScope limit(300);
        // A reference to the live options, so each check sees what the latest call left there.
        BaseOptions &o = DioUtils::instance().getDio().options();

        // 800 ms is well past the 300 ms limit, so success is possible only if the limit was
        // really lifted for this call.
        sb.server().delayNext("GET", "test/who", 800);
        CallRecord r = call({.url = "test/who", .limitTimeOut = false});
        QCOMPARE(r.successes, 1);
        QVERIFY(!o.connectTimeout && !o.receiveTimeout);

        sb.server().delayNext("GET", "test/who", 800);
        r = call({.url = "test/who"});
        QCOMPARE(codeOr(r.code), -1006);
        QCOMPARE(o.connectTimeout, std::optional<int>(300));
        QCOMPARE(o.receiveTimeout, std::optional<int>(300));

        // an upload leaves them unset until the next call sets them
        sb.server().route("POST", "test/import", [](const SandboxRequest &) { return SandboxReply::ok(); });
        sb.server().delayNext("POST", "test/import", 800);
        bool uploaded = false;
        QCoro::waitFor(DioUtils::instance().uploadFile<Map>(
            FormData{}, [](auto, auto) {}, [&](auto, auto, auto) { uploaded = true; }, "test/import", {}));
        QVERIFY(uploaded);
        QVERIFY(!o.connectTimeout && !o.receiveTimeout);
        sb.server().delayNext("GET", "test/who", 800);
        // The -1006 shows that this call set the limits itself, since the upload left none behind.
        QCOMPARE(codeOr(call({.url = "test/who"}).code), -1006);
    }

    void laterCallDoesNotChangeOneInFlight() {
        TestSandbox sb;
        signIn(sb);
        addWhoRoute(sb);
        LimitScope limit(300);
        sb.server().delayNext("GET", "test/who", 700);
        RequestArgs<> slowArgs{.url = "test/who", .limitTimeOut = false};
        // Taken before the arguments are moved into the call, so its counters can be read once the
        // slow call has ended.
        auto slow = record(slowArgs);
        // Not awaited yet: the second call below runs to its end while this one still waits for
        // its 700 ms reply.
        auto slowTask = DioUtils::instance().requestNetwork(std::move(slowArgs));
        // started after, with time-outs: the slow one keeps its own (none)
        QCOMPARE(call({.url = "test/who"}).successes, 1);
        QCoro::waitFor(slowTask);
        // 700 ms exceeds the 300 ms limit the other call used, so success shows the slow call did
        // not pick it up.
        QCOMPARE(slow->successes, 1);
    }
};

KELVO_TEST_CLASS(TestDioReplies);
KELVO_TEST_CLASS(TestDioUpload);
KELVO_TEST_CLASS(TestDioTransport);
#include "tst_dio_utils.moc"
