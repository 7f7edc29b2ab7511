/*
 * Checks how requests are written as text and signed, first piece by piece and then against the
 * sandbox server. Query entries and the members of a body object are turned into texts, sorted,
 * joined with the salt and hashed, so one differing character in a number or an escape gives
 * another signature. Signing also writes a timestamp into the query it is given, which is why the
 * tests read it back before working out the expected hash. The salt is shared configuration, set
 * by each test that computes a hash itself.
 */
#include "json/compact_json.h"
#include "net_fixture.h"
#include "network/intercept.h"
#include "support/test_registry.h"
#include "util/app_config.h"

#include <QCryptographicHash>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QTest>
#include <QUrlQuery>
#include <limits>

using namespace nettest;

namespace {
// Hashes the UTF-8 bytes, so Chinese text counts by its encoded form. The 16 bytes of the digest
// become 32 hex digits.
QString md5Upper(const QString &text) {
    return QString::fromLatin1(QCryptographicHash::hash(text.toUtf8(), QCryptographicHash::Md5).toHex().toUpper());
}
} // namespace

class TestSigning : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // The rows mark where the writing changes: 1e20 is written out in full with ".0" while 1e21
    // keeps an exponent, and 5.0 stays apart from 5. The two integer limits must come back digit
    // for digit, which a detour through a double would not give.
    void compactJson_data() {
        QTest::addColumn<QString>("json"); // parsed, then written
        QTest::addColumn<QString>("text");
        QTest::newRow("whole real keeps .0") << "5.0" << "5.0";
        QTest::newRow("integer") << "5" << "5";
        QTest::newRow("big real") << "1e21" << "1e+21";
        QTest::newRow("small real") << "1.5e-7" << "1.5e-7";
        QTest::newRow("large plain real") << "1e20" << "100000000000000000000.0";
        QTest::newRow("negative") << "-0.5" << "-0.5";
        QTest::newRow("unsigned max") << "18446744073709551615" << "18446744073709551615";
        QTest::newRow("int64 min") << "-9223372036854775808" << "-9223372036854775808";
        QTest::newRow("Chinese as is") << "\"张三\"" << "\"张三\"";
        QTest::newRow("escapes") << "\"a\\\"b\\\\c\\n\\t\\u0001/\"" << "\"a\\\"b\\\\c\\n\\t\\u0001/\"";
        QTest::newRow("keys in insertion order") << "{\"z\":1,\"a\":[true,false,null],\"m\":{}}"
                                                 << "{\"z\":1,\"a\":[true,false,null],\"m\":{}}";
        QTest::newRow("blanks dropped") << "{ \"a\" : [ 1 , 2.0 ] }" << "{\"a\":[1,2.0]}";
    }

    void compactJson() {
        QFETCH(QString, json);
        QFETCH(QString, text);
        // The ordered type matters here: nlohmann's default object sorts its keys, and the
        // insertion order row would fail.
        const auto value = nlohmann::ordered_json::parse(json.toStdString());
        QCOMPARE(QString::fromStdString(kelvo::compactJson(value)), text);
    }

    // JSON text cannot express NaN, so the value is built directly and not parsed like the rows
    // above.
    void nonFiniteRealIsNull() {
        QCOMPARE(kelvo::compactJson(nlohmann::ordered_json(std::numeric_limits<double>::quiet_NaN())),
                 std::string("null"));
    }

    // Worked out by hand: the texts, in UTF-16 order, joined, the salt appended, MD5 in upper case.
    void signatureOfAFixedMap() {
        AppConfig::current().signSalt = "kelvoSandboxSalt";
        QueryParams q{{"page", 1}, {"page_size", 20}, {"price", 2.0}, {"flag", true}, {"none", std::nullopt},
                      {"city", "杭州"}};
        Map body;
        body["name"] = "A";
        body["id"] = 5;
        body["note"] = nullptr;
        body["qty"] = 5.0;
        // Adds the timestamp to q, so q has to be read after this call and not before.
        const QString sign = AuthInterceptor::getSign(q, &body);

        const QString ts = q.value("timestamp").value_or("");
        QVERIFY(ts.size() >= 13);
        QCOMPARE(q.items().last().key, QString("timestamp"));
        // Query texts go in bare, as in city杭州, while body values go in as JSON, so the name keeps
        // its quotes. A null adds just its key in the query but an empty pair of quotes in the
        // body. "page1" comes before "page_size20" because "1" sorts before "_".
        const QString expected = md5Upper(QString("city杭州") + "flagtrue" + "id5" + "name\"A\"" + "none" + "note\"\""
                                          + "page1" + "page_size20" + "price2.0" + "qty5.0" + "timestamp" + ts
                                          + "kelvoSandboxSalt");
        QCOMPARE(sign, expected);
        QCOMPARE(sign.size(), 32);
    }

    void bodyThatIsNoMapAddsNothing() {
        AppConfig::current().signSalt = "kelvoSandboxSalt";
        QueryParams q{{"a", "1"}};
        const Map list = Map::array({1, 2});
        const QString sign = AuthInterceptor::getSign(q, &list);
        QCOMPARE(sign, md5Upper("a1timestamp" + q.value("timestamp").value_or("") + "kelvoSandboxSalt"));
        // A new set of parameters, since the first one already carries the timestamp from its own
        // signing.
        QueryParams q2{{"a", "1"}};
        const QString sign2 = AuthInterceptor::getSign(q2, nullptr);
        QCOMPARE(sign2, md5Upper("a1timestamp" + q2.value("timestamp").value_or("") + "kelvoSandboxSalt"));
    }

    void timestampAndSignAlreadyPresent() {
        AppConfig::current().signSalt = "kelvoSandboxSalt";
        RequestOptions r;
        r.queryParameters = QueryParams{{"timestamp", 1}, {"sign", "old"}, {"page", 1}};
        AuthInterceptor::onRequest(r);
        const auto &items = r.queryParameters.items();
        // Still three entries: timestamp and sign are replaced where they stand, not appended a
        // second time.
        QCOMPARE(items.size(), 3);
        QCOMPARE(items[0].key, QString("timestamp"));
        QVERIFY(items[0].value != QString("1"));
        QCOMPARE(items[1].key, QString("sign"));
        // the old sign was signed as an ordinary entry, then overwritten
        QCOMPARE(items[1].value.value_or(""), md5Upper("page1signoldtimestamp" + *items[0].value + "kelvoSandboxSalt"));
    }

    void queryEncoding() {
        // A missing value gives a bare key and an empty one a key with "=". A blank becomes %20
        // and a plus %2B, so the two cannot be confused when decoded.
        const QueryParams q{{"alone", std::nullopt}, {"empty", ""}, {"odd", "1+2 &=/"}, {"city", "杭"}, {"r", 5.0}};
        QCOMPARE(q.encoded(), QByteArray("alone&empty=&odd=1%2B2%20%26%3D%2F&city=%E6%9D%AD&r=5.0"));
        const auto fromMap = QueryParams::fromJson(Map::parse(R"({"a":null,"b":"","c":3,"d":2.0,"e":false,"f":[1]})"));
        QCOMPARE(fromMap.encoded(), QByteArray("a&b=&c=3&d=2.0&e=false&f=%5B1%5D"));
    }

    // The sandbox checks what the client signs: the client's requests pass, altered ones do not.
    void sandboxAcceptsOnlyWhatWasSigned() {
        TestSandbox sb;
        signIn(sb);
        sb.server().route("POST", "test/save", [](const SandboxRequest &) { return SandboxReply::ok(); });
        Map body;
        body["name"] = "羊毛衫 \"冬\"";
        body["price"] = 120.0;
        body["note"] = nullptr;
        body["lines"] = Map::array({Map{{"qty", 1.5}, {"sku", "红/XL"}}});
        const CallRecord ok = call({.method = Method::POST,
                                    .url = "test/save",
                                    .postParam = body,
                                    .getParam = QueryParams{{"page", 1}, {"kw", "a+b"}, {"none", std::nullopt}}});
        QCOMPARE(ok.successes, 1);

        // the same request with one query value changed
        const SandboxRequest seen = sb.server().requests().last();
        // Copies the captured query, old signature included, and turns just page from 1 to 2.
        // Token and body stay as sent, so the changed value is what the refusal is about.
        QUrlQuery altered;
        for (const auto &[k, v] : seen.query)
            altered.addQueryItem(k, k == "page" ? "2" : v);
        QUrl url(sb.hostUrl() + "globle_zone/v1/test/save");
        url.setQuery(altered);
        QNetworkAccessManager nam;
        QNetworkRequest req(url);
        req.setRawHeader("Authorization", seen.headers.value("authorization").toUtf8());
        req.setHeader(QNetworkRequest::ContentTypeHeader, "application/json");
        QNetworkReply *reply = nam.post(req, seen.body);
        // Runs the event loop until the reply is in; the sandbox needs it to answer.
        QTRY_VERIFY(reply->isFinished());
        const auto refused = Map::parse(reply->readAll().toStdString());
        QCOMPARE(refused["msg"].get<std::string>(), std::string("签名错误"));
        reply->deleteLater();
    }

    void unsignedRequestsAreRefused() {
        TestSandbox sb;
        const auto pair = signIn(sb);
        addWhoRoute(sb);
        QNetworkAccessManager nam;
        QNetworkRequest req(QUrl(sb.hostUrl() + "globle_zone/v1/test/who"));
        req.setRawHeader("Authorization", "Bearer " + pair.accessToken.toUtf8());
        QNetworkReply *reply = nam.get(req);
        QTRY_VERIFY(reply->isFinished());
        // With a valid token but neither timestamp nor signature, it is the timestamp that gets
        // reported.
        QCOMPARE(Map::parse(reply->readAll().toStdString())["msg"].get<std::string>(), std::string("请求时间戳无效"));
        reply->deleteLater();

        // signed but without a token: HTTP 401
        QueryParams q;
        // Signed first and only then given its sign entry; the other way round the sign would
        // itself be signed as an ordinary entry.
        const QString sign = AuthInterceptor::getSign(q, nullptr);
        q.set("sign", sign);
        // The query is already percent-encoded, so the URL is built from encoded bytes to keep its
        // escapes as they are.
        QNetworkReply *noToken = nam.get(QNetworkRequest(
            QUrl::fromEncoded(sb.hostUrl().toUtf8() + "globle_zone/v1/test/who?" + q.encoded())));
        QTRY_VERIFY(noToken->isFinished());
        QCOMPARE(noToken->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt(), 401);
        noToken->deleteLater();
    }
};

KELVO_TEST_CLASS(TestSigning);
#include "tst_signing.moc"
