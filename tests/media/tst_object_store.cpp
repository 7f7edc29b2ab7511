/*
 * Drives the object store client against a sandbox service and bucket, covering single uploads,
 * lists, deletion and sync. Test bodies create a SignedIn, then run a coroutine and block until it
 * finishes. Results are read from both ends: the requests the service got, and the bucket's own
 * log of PUTs and stored objects. The failing cases pin what must not reach the bucket and which
 * old objects must survive.
 */
#include "media_fixture.h"
#include "support/test_registry.h"
#include "support/toast_recorder.h"
#include "util/image_utils.h"
#include "util/tencent_cos.h"

using namespace mediatest;

namespace {
// The client's calls are coroutines; waitFor spins the event loop until the task ends, so network
// replies can arrive while the test stands still.
bool run(QCoro::Task<bool> t) { return QCoro::waitFor(std::move(t)); }
// This is the client under test, one instance shared by the slots, whereas s.cos() in them is the
// bucket's side of the same traffic.
TencentCos &cos() { return TencentCos::instance(); }
} // namespace

// Uploads go to the bucket host under the service's signatures and come back
// byte for byte through the delivery host.
class TestObjectStore : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void oneFileUpAndBack() {
        SignedIn s;
        QTemporaryDir dir;
        const QByteArray bytes = png(Qt::red);
        const QString path = writeFile(dir, QStringLiteral("a.png"), bytes);
        ToastRecorder toasts;
        // The file wins over the bytes given with it.
        QVERIFY(run(cos().upload(QStringLiteral("goods/12/a.png"), QByteArray("ignored"), path)));
        // The bucket logs method and URL path, so the name gains a leading slash here, while
        // objects are looked up without it.
        QCOMPARE(s.cos().requests().last(), QStringLiteral("PUT /goods/12/a.png"));
        QCOMPARE(s.cos().object(QStringLiteral("goods/12/a.png")), bytes);
        const auto *sign = s.last(QStringLiteral("other/cos/sign"));
        QVERIFY(sign);
        QCOMPARE(sign->queryValue(QStringLiteral("cos_name")), QStringLiteral("goods/12/a.png"));
        QCOMPARE(sign->queryValue(QStringLiteral("method")), QStringLiteral("PUT"));

        // A thumbnail variant is asked for, yet the sandbox's delivery host answers with the
        // stored bytes, which is why they can be compared with the source.
        const PlainReply back = fetch(ImageUtils::imageUrl(QStringLiteral("goods/12/a.png"), ImageUtils::kThumb200));
        QCOMPARE(back.status, 200);
        QCOMPARE(back.body, bytes);
        QVERIFY(toasts.texts().isEmpty());
    }

    void singleUploadRefusals_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("withBytes");
        QTest::addColumn<QStringList>("toasts");
        QTest::newRow("neither bytes nor file") << "goods/12/a.png" << false << QStringList{"没有传入图片数据！"};
        QTest::newRow("signature refused") << "../etc/passwd" << true
                                           << QStringList{"对象名称不合法：../etc/passwd", "请求签名失败！"};
    }
    void singleUploadRefusals() {
        QFETCH(QString, name);
        QFETCH(bool, withBytes);
        QFETCH(QStringList, toasts);
        SignedIn s;
        ToastRecorder rec;
        // nullopt means that no bytes were given, which differs from an empty array. No path is
        // passed in either row, so the first row has nothing to send.
        const auto bytes = withBytes ? std::optional<QByteArray>(png(Qt::blue)) : std::nullopt;
        QVERIFY(!run(cos().upload(name, bytes)));
        QCOMPARE(rec.texts(), toasts);
        QVERIFY(s.cos().requests().isEmpty());
    }

    // A list: every PUT awaited and checked, each with its own signature, one signing request.
    void listUpAndBack() {
        SignedIn s;
        QTemporaryDir dir;
        CosUploadMap map;
        // Bodies differ in colour and size, so a body stored under the wrong name would fail the
        // comparison below. File and byte entries are mixed in one map to cover both sources.
        QList<QByteArray> bodies{png(Qt::red), png(Qt::green, {30, 30}), png(Qt::blue, {2, 9})};
        map.insert(QStringLiteral("goods/10001/1.png"), writeFile(dir, QStringLiteral("1.png"), bodies[0]));
        map.insert(QStringLiteral("goods/10001/2.png"), bodies[1]);
        map.insert(QStringLiteral("goods/10001/3.png"), writeFile(dir, QStringLiteral("3.png"), bodies[2]));
        ToastRecorder toasts;
        QVERIFY(run(cos().uploadList(map)));
        QCOMPARE(s.requests(QStringLiteral("other/cos/sign_list")), 1);
        QCOMPARE(s.last(QStringLiteral("other/cos/sign_list"))->queryValue(QStringLiteral("cos_name_list")),
                 map.names().join(QLatin1Char(',')));
        for (int i = 0; i < 3; ++i) {
            const QString name = map.names()[i];
            QCOMPARE(fetch(ImageUtils::imageUrl(name, ImageUtils::kWebp)).body, bodies[i]);
        }
        QCOMPARE(toasts.texts(), QStringList{"正在上传图片..."});
        QCOMPARE(toasts.cancels, 1);
    }

    // Nothing to do has different results: an empty upload succeeds, an empty removal fails, and
    // an empty signature request yields an empty but present result. None of them may contact the
    // service.
    void emptyCalls() {
        SignedIn s;
        QVERIFY(run(cos().uploadList({})));
        QVERIFY(!run(cos().remove({})));
        QVERIFY(QCoro::waitFor(cos().getCosSignList({}))->isEmpty());
        QCOMPARE(s.sandbox.server().requests().size(), 0);
    }

    void deletion() {
        SignedIn s;
        s.cos().store(QStringLiteral("goods/10001/old.png"), png(Qt::red));
        s.cos().store(QStringLiteral("goods/10001/keep.png"), png(Qt::red));
        QVERIFY(run(cos().remove({QStringLiteral("goods/10001/old.png")})));
        QVERIFY(!s.cos().contains(QStringLiteral("goods/10001/old.png")));
        QVERIFY(s.cos().contains(QStringLiteral("goods/10001/keep.png")));
        const auto body = s.last(QStringLiteral("other/cos/delete"))->jsonBody();
        QCOMPARE(QString::fromStdString(body.dump()), QStringLiteral(R"({"cos_name_list":["goods/10001/old.png"]})"));
        QCOMPARE(fetch(ImageUtils::imageUrl(QStringLiteral("goods/10001/old.png"))).status, 404);
    }

    // A refused signature: the server's message, nothing stored, the old objects stay.
    void refusedSignatureLeavesNoHalfState() {
        SignedIn s;
        s.cos().store(QStringLiteral("goods/10001/old.png"), png(Qt::red));
        CosUploadMap map;
        map.insert(QStringLiteral("goods/10001/new.png"), png(Qt::green));
        // One bad name spoils the batch: the good new.png is not uploaded either, as signatures
        // are issued for the list as a whole.
        map.insert(QStringLiteral("goods/10001/../x.png"), png(Qt::green));
        ToastRecorder toasts;
        QVERIFY(!run(cos().sync(map, {QStringLiteral("goods/10001/old.png")})));
        QVERIFY(toasts.texts().contains(QStringLiteral("对象名称不合法：goods/10001/../x.png")));
        QVERIFY(s.cos().requests().isEmpty());
        QVERIFY(s.cos().contains(QStringLiteral("goods/10001/old.png")));
        QCOMPARE(s.requests(QStringLiteral("other/cos/delete")), 0);
    }

    // A reply with fewer signatures than objects uploads nothing.
    void missingSignaturesUploadNothing() {
        SignedIn s;
        CosUploadMap map;
        for (const char *n : {"goods/10001/a.png", "goods/10001/b.png", "goods/10001/c.png"})
            map.insert(QString::fromLatin1(n), png(Qt::green));
        nlohmann::ordered_json data;
        // Both signatures are genuine, so the failure can only come from c.png having none.
        data["sign"]["goods/10001/a.png"] = s.cos().sign(QStringLiteral("goods/10001/a.png"), QStringLiteral("PUT")).toStdString();
        data["sign"]["goods/10001/b.png"] = s.cos().sign(QStringLiteral("goods/10001/b.png"), QStringLiteral("PUT")).toStdString();
        // This canned reply takes the place of the next answer to the signing request, so it must
        // be set before uploadList runs.
        s.sandbox.server().answerNext(QStringLiteral("GET"), QStringLiteral("other/cos/sign_list"), SandboxReply::ok(data));
        QVERIFY(!run(cos().uploadList(map)));
        // a.png and b.png could have been sent with what arrived, but the set is checked before
        // the first PUT.
        QVERIFY(s.cos().requests().isEmpty());
    }

    // An upload cut off midway: a failure, none of the batch kept, the old objects stay.
    void interruptedUploadRecordsNothing() {
        SignedIn s;
        s.cos().store(QStringLiteral("goods/10001/old.png"), png(Qt::red));
        CosUploadMap map;
        for (const char *n : {"goods/10001/a.png", "goods/10001/b.png", "goods/10001/c.png"})
            map.insert(QString::fromLatin1(n), png(Qt::green, {40, 40}));
        // The middle object is the one cut off, so its neighbours may already be stored when the
        // batch fails and have to be removed again.
        s.cos().dropNext(QStringLiteral("PUT"), QStringLiteral("goods/10001/b.png"));
        ToastRecorder toasts;
        QVERIFY(!run(cos().sync(map, {QStringLiteral("goods/10001/old.png")})));
        for (const auto &n : map.names())
            QVERIFY2(!s.cos().contains(n), qPrintable(n));
        QVERIFY(s.cos().contains(QStringLiteral("goods/10001/old.png")));
        QVERIFY(toasts.texts().contains(QStringLiteral("文件上传失败，请稍后重试")));
        // The delete that ran was the clean-up of this batch, never the old object.
        const auto body = s.last(QStringLiteral("other/cos/delete"))->jsonBody();
        QVERIFY(!QString::fromStdString(body.dump()).contains(QStringLiteral("old.png")));
    }

    // The bucket refuses a PUT without the issued signature, or with one for another object.
    void bucketChecksTheSignature_data() {
        QTest::addColumn<QString>("authorization");
        QTest::newRow("none") << "";
        // Marks the row whose signature is made in the test body, where the bucket exists.
        QTest::newRow("for another object") << "<other>";
        QTest::newRow("forged") << "q-sign-algorithm=sha1&q-sign-time=1;9999999999&q-signature=00";
    }
    void bucketChecksTheSignature() {
        QFETCH(QString, authorization);
        SignedIn s;
        if (authorization == QLatin1String("<other>"))
            authorization = s.cos().sign(QStringLiteral("goods/10001/other.png"), QStringLiteral("PUT"));
        // A bare PUT bypasses the client, which would fetch a proper signature of its own.
        const PlainReply r = QCoro::waitFor(PlainHttp::put(QUrl(TencentCos::uploadUrl(QStringLiteral("goods/10001/a.png"))),
                                                           png(Qt::red), {{"Authorization", authorization.toUtf8()}}));
        QCOMPARE(r.status, 403);
        QVERIFY(!s.cos().contains(QStringLiteral("goods/10001/a.png")));
    }

    // After a save: new objects first, the old ones removed only once all are stored.
    void syncDeletesAfterUpload() {
        SignedIn s;
        s.cos().store(QStringLiteral("goods/10001/old.png"), png(Qt::red));
        CosUploadMap map;
        map.insert(QStringLiteral("goods/10001/new.png"), png(Qt::green));
        // Both names are in one call: the map is uploaded, the list is what to remove afterwards.
        // The end state is checked here; the failing sync slots cover that old.png survives when
        // an upload does not complete.
        QVERIFY(run(cos().sync(map, {QStringLiteral("goods/10001/old.png")})));
        QVERIFY(s.cos().contains(QStringLiteral("goods/10001/new.png")));
        QVERIFY(!s.cos().contains(QStringLiteral("goods/10001/old.png")));
    }
};
KELVO_TEST_CLASS(TestObjectStore);

#include "tst_object_store.moc"
