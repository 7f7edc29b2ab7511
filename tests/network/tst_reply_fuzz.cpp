#include "entity/other/firm_entity.h"
#include "net_fixture.h"
#include "network/base_entity.h"
#include "support/json_fixtures.h"
#include "support/test_registry.h"

#include <QTest>

using namespace nettest;

namespace {

// Whatever the body, decoding and converting end with a value or a failure text.
int exercise(const QByteArray &body) {
    const DecodedReply d = DecodedReply::decode(body);
    if (d.failure)
        return d.object.is_null() ? 0 : -1;
    if (!d.object.is_object())
        return -1;
    auto firm = BaseEntity<FirmEntity>::generateOBJ(d.object);
    if (firm) {
        try {
            (void)firm->toJson();
        } catch (const kelvo::UninitializedMember &) {
            // a record with an unset required member cannot be written; that is its rule
        }
    }
    (void)BaseEntity<Map>::generateOBJ(d.object);
    return 1;
}

} // namespace

// Malformed replies of every kind: none may crash, hang or throw past the decoder.
class TestReplyFuzz : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase() { qInstallMessageHandler([](QtMsgType, const QMessageLogContext &, const QString &) {}); }
    void cleanupTestCase() { qInstallMessageHandler(nullptr); }

    void wrongTypesAtEveryLevel() {
        const auto variants = kelvo::test::wrongTypeVariants(loginReply(), 5000);
        QVERIFY(variants.size() > 200);
        for (const auto &v : variants)
            QVERIFY(exercise(QByteArray::fromStdString(v.dump())) >= 0);
    }

    void randomMutations() {
        const QByteArray seed = QByteArray::fromStdString(loginReply().dump());
        const QList<QByteArray> tokens{"[", "]", "{", "}", "\"", "\\", "\\u", "\\ud800", ",", ":", "-", "1e999",
                                       "-0", "18446744073709551616", "null", "true", "\x80", "\xff", "\0", "  "};
        int decoded = 0;
        bool ok = true;
        forEachMutant(seed, tokens, 31337, 20000, [&](const QByteArray &b) {
            const int r = exercise(b);
            ok = ok && r >= 0;
            decoded += r;
        });
        QVERIFY(ok);
        QVERIFY(decoded > 0); // some mutants stay valid JSON and reach the records
    }

    void deepNesting_data() {
        QTest::addColumn<int>("depth");
        QTest::addColumn<bool>("decodes");
        QTest::newRow("just allowed") << 510 << true;
        QTest::newRow("one too deep") << 513 << false;
        QTest::newRow("a million") << 1000000 << false;
    }

    void deepNesting() {
        QFETCH(int, depth);
        QFETCH(bool, decodes);
        // nested lists where a text, a record and a list of integers are expected
        for (const char *key : {"firm_name", "token", "whseIdList"}) {
            const QByteArray body = QByteArray("{\"retCode\":0,\"data\":{\"") + key + "\":" + QByteArray(depth - 2, '[')
                + QByteArray(depth - 2, ']') + "}}";
            const DecodedReply d = DecodedReply::decode(body);
            QCOMPARE(!d.failure.has_value(), decodes);
            QVERIFY(exercise(body) >= 0);
        }
    }

    // 8 MB here (a Debug build parses slowly); KELVO_FUZZ_BODY_MB=100 runs the full size.
    void hugeBody() {
        const int mb = qEnvironmentVariableIntValue("KELVO_FUZZ_BODY_MB") > 0 ? qEnvironmentVariableIntValue("KELVO_FUZZ_BODY_MB") : 8;
        QByteArray body = "{\"retCode\":0,\"msg\":\"\",\"data\":{\"firm_name\":\"";
        body += QByteArray(mb * 1024 * 1024, 'a');
        body += "\",\"shop_id\":\"12\"}}";
        const DecodedReply d = DecodedReply::decode(body);
        QVERIFY(!d.failure);
        auto firm = BaseEntity<FirmEntity>::generateOBJ(d.object);
        QVERIFY(firm && firm->data);
        QCOMPARE(firm->data->firmName.size(), mb * 1024 * 1024);
        QCOMPARE(*firm->data->shopId, 12);
        body.chop(3); // cut off: the decoder's failure, not a crash
        QVERIFY(DecodedReply::decode(body).failure.has_value());
    }
};

KELVO_TEST_CLASS(TestReplyFuzz);
#include "tst_reply_fuzz.moc"
