// Typed replies are decoded by simdjson and read straight into records; untyped
// ones through an nlohmann tree. Both roads must judge every reply alike: the
// same envelope, the same failure texts, the same records and the same lines.

#include "entity/other/firm_entity.h"
#include "json/record_io.h"
#include "net_fixture.h"
#include "network/base_entity.h"
#include "network/reply_list.h"
#include "support/json_fixtures.h"
#include "support/test_registry.h"
#include "support/toast_recorder.h"

#include <QTest>
#include <thread>

using namespace nettest;

namespace {

// The handler below is a captureless lambda, since Qt takes a plain function pointer, so it can
// reach the current capture only through a global. It is null while no CaptureLines is alive.
QStringList *g_lines = nullptr;

// Collects the lines printed during its lifetime and puts the earlier handler back at its end.
// Only one may live at a time: the end of an inner one would null g_lines while the outer one's
// handler still writes through it.
struct CaptureLines {
    QStringList lines;
    QtMessageHandler previous;
    CaptureLines() {
        // Set before the handler goes in, because the handler dereferences it without a check. The
        // destructor takes the reverse order for the same reason.
        g_lines = &lines;
        previous = qInstallMessageHandler([](QtMsgType, const QMessageLogContext &, const QString &m) { *g_lines << m; });
    }
    ~CaptureLines() {
        qInstallMessageHandler(previous);
        g_lines = nullptr;
    }
};

// Turns each outcome into comparable text: the JSON of the record, "absent" for no record, or
// "threw" and the reason when toJson refuses, as it does for an unset required member. A throw on
// one road only then shows as a difference instead of ending the test.
QString written(const std::optional<FirmEntity> &firm) {
    try {
        return firm ? QString::fromStdString(firm->toJson().dump()) : QStringLiteral("absent");
    } catch (const std::exception &e) {
        return QStringLiteral("threw ") + e.what();
    }
}

// Everything a road makes of a body, as text.
QString road(const QByteArray &body, bool forRecords, bool *usedDocument = nullptr) {
    // Declared before the decoding so that lines printed while parsing count as well as those
    // printed while converting. The result is joined before this object is destroyed.
    CaptureLines capture;
    const DecodedReply d = forRecords ? DecodedReply::decodeForRecords(body) : DecodedReply::decode(body);
    // The flag tells whether a simdjson document was kept, which lets callers count how often the
    // typed road was really taken.
    if (usedDocument)
        *usedDocument = bool(d.document);
    // A dash stands for a missing value. randomMutationsAlike looks for the opening "failure -;"
    // and listRepliesAlike for "failure -; absent" in listRoad's text, so a change of wording here
    // or there must be carried over to them.
    QString out = "failure " + d.failure.value_or("-") + "; code " +
                  (d.head.code ? QString::number(*d.head.code) : QString("-")) + "; message " +
                  d.head.message.value_or("-") + "; ";
    if (!d.failure) {
        // The typed road hands over the whole reply, the other one just its tree; the overload
        // chosen here decides which reader is under test.
        out += written(forRecords ? BaseEntity<FirmEntity>::generateOBJ(d) : BaseEntity<FirmEntity>::generateOBJ(d.object));
        const auto map = forRecords ? BaseEntity<Map>::generateOBJ(d) : BaseEntity<Map>::generateOBJ(d.object);
        out += "; map " + QString::fromStdString(map ? map->dump() : std::string("absent"));
    }
    return out + "\n" + capture.lines.join('\n');
}

// A row mixing optional and plain members with a list of texts, so that null, absent and wrongly
// typed input meets each of these kinds.
struct ListReplyRow {
    Opt<int> id;
    Opt<QString> code;
    QString name;
    Opt<QString> note;
    QList<QString> tags;
    KELVO_FIELDS(ListReplyRow, (id, "id"), (code, "code"), (name, "name"), (note, "note"), (tags, "tags"))
};

struct ListReplyEntity {
    QList<ListReplyRow> data;
    Opt<QString> msg;
    Opt<int> retCode;
    KELVO_FIELDS(ListReplyEntity, (data, "data"), (msg, "msg"), (retCode, "retCode"))
};

} // namespace

// These stand at file scope, so the unnamed namespace is closed before them and opened again
// after. The two types stay visible, as names in an unnamed namespace can be used from the
// enclosing scope.
KELVO_RECORD_IMPL(ListReplyRow)
KELVO_RECORD_IMPL(ListReplyEntity)

namespace {

// A list reply's records through either road, written out, and the lines printed.
QString listRoad(const QByteArray &body, bool forRecords) {
    CaptureLines capture;
    const DecodedReply d = forRecords ? DecodedReply::decodeForRecords(body) : DecodedReply::decode(body);
    const auto list = forRecords ? BaseEntity<ListReplyEntity>::generateOBJ(d) : BaseEntity<ListReplyEntity>::generateOBJ(d.object);
    // A typed decode that quietly fell back to the tree would agree with the tree road and prove
    // nothing. This text never matches the other road's, which begins with "failure", so such a
    // fallback fails the comparison.
    if (forRecords && !d.document && !d.failure)
        return "not read from the parsed reply";
    QString out = "failure " + d.failure.value_or("-") + "; ";
    if (list) {
        out += QString::number(list->data.size()) + " rows; ";
        out += QString::fromStdString(list->toJson().dump());
        // the texts themselves, not only as written: sizes and every unit
        for (const ListReplyRow &r : list->data)
            out += QString::number(r.name.size()) + ":" + r.name + "|" + r.code.value_or("~") + "|" + r.tags.join('/');
    } else {
        out += "absent";
    }
    return out + "\n" + capture.lines.join('\n');
}

// What the long-list road makes of a body, cut an item a part, against the
// tree road: the envelope, the failure, every item and the lines printed.
QString listSlicesRoad(const QByteArray &body, bool inSlices, bool *wasCut = nullptr) {
    CaptureLines capture;
    DecodedReply d;
    if (inSlices) {
        // The limit is a global setting of the decoder: one byte makes the parts as small as they
        // can be, and it is reset straight after the decode so that later decodes cut as usual.
        DecodedReply::setListSliceBytesForTest(1);
        d = DecodedReply::decodeForList(body);
        DecodedReply::setListSliceBytesForTest(std::nullopt);
        // No slices means the body was handled whole. Callers that need proof of cutting have to
        // ask for this flag, because the returned text looks the same either way.
        if (wasCut)
            *wasCut = !d.listSlices.empty();
    } else {
        d = DecodedReply::decode(body);
    }
    QString out = "failure " + d.failure.value_or("-") + "; code " +
                  (d.head.code ? QString::number(*d.head.code) : QString("-")) + "; message " +
                  d.head.message.value_or("-") + ";";
    if (!d.failure) {
        // A missing list is replaced by an empty one, so "no list" and "empty list" print alike
        // here. What is compared is the envelope and the items, not that distinction.
        const ReplyList list = inSlices ? BaseEntity<ReplyList>::generateOBJ(d).value_or(ReplyList())
                                       : ReplyList::fromReplyTree(d.object);
        for (const auto &item : list.toTrees())
            out += "\n" + QString::fromStdString(item.dump());
    }
    return out + "\n" + capture.lines.join('\n');
}

// Joins the rows unchecked, so callers can pass broken or wrongly typed ones. The count also goes
// into the message: three rows give "共3条", which puts non-ASCII text ahead of the list.
QByteArray listReply(const QList<QByteArray> &rows) {
    return "{\"retCode\":0,\"msg\":\"共" + QByteArray::number(rows.size()) + "条\",\"data\":[" + rows.join(',') + "]}";
}

// Texts of every shape a row may carry: escapes, each UTF-8 length, and
// lengths either side of where texts stop being shared or fit a block.
QByteArray textJson(int i) {
    // The shapes are JSON source, with escapes still to be decoded. The number appended below adds
    // to the lengths: i = 9 picks the 31 letters and ends at 32, i = 10 picks the 32 and ends at
    // 34. The repeated 件 takes three bytes each, so 42 of them and é make 128 bytes, and 43 make
    // 129, before the number.
    static const QList<QByteArray> shapes{
        "HP", "羊毛针织开衫", "é", "\xF0\x9F\x98\x80", "\xF0\xA0\x80\x80件", "\xEF\xBB\xBF头", "\\n\\t\\\"\\\\\\/",
        "\\u0000尾", "\\u00e9\\ud83d\\ude00", QByteArray(31, 'a'), QByteArray(32, 'b'), QByteArray(33, 'c'),
        QByteArray(125, 'd'), QByteArray(126, 'e'), QByteArray(127, 'f'), QByteArray("件").repeated(42) + "é",
        QByteArray("件").repeated(43), QByteArray(5000, 'g')};
    // The index picks the shape by remainder and is also written at the end, so texts of one shape
    // still differ: 0 gives "HP0" and 18, the next round, gives "HP18".
    return "\"" + shapes[i % shapes.size()] + QByteArray::number(i) + "\"";
}

// Bodies for both listRepliesAlike and listInSlicesAlike. No expected result is given, since the
// tree road supplies it, so a new row needs just a body.
void listReplyRows() {
    QTest::addColumn<QByteArray>("body");
    QTest::newRow("empty list") << listReply({});
    QTest::newRow("null list") << QByteArray(R"({"retCode":0,"msg":null,"data":null})");
    QTest::newRow("no list") << QByteArray(R"({"retCode":0})");
    QTest::newRow("one row") << listReply({R"({"id":1,"code":"A1","name":"衬衫","note":null,"tags":["新品","热卖"]})"});
    QTest::newRow("nulls and absent members") << listReply({R"({"id":null,"code":null,"name":null,"tags":null})", "{}"});
    QTest::newRow("wrong kinds") << listReply({R"({"id":"7","code":5,"name":[1],"note":{"a":"b"},"tags":"x"})"});
    // A text stands between two objects, which shows whether both roads treat the good rows around
    // a bad one alike.
    QTest::newRow("a bad row") << listReply({R"({"id":1,"name":"a"})", "\"row\"", R"({"id":2})"});
    QList<QByteArray> shaped;
    // The offsets 7, 3 and 1 give the members of one row different shapes. Row 0 has shape 0 as
    // code, shape 7 as name and shape 1 as first tag; its note is null, as in every third row.
    for (int i = 0; i < 200; ++i)
        shaped << "{\"id\":" + QByteArray::number(i) + ",\"code\":" + textJson(i) + ",\"name\":" + textJson(i + 7) +
                      ",\"note\":" + (i % 3 ? textJson(i + 3) : QByteArray("null")) + ",\"tags\":[" + textJson(i + 1) + ",\"新品\"]}";
    QTest::newRow("escapes, non-ASCII and lengths") << listReply(shaped);
    // nine units and a terminator: texts that fill a block to its last unit
    QList<QByteArray> even;
    // Both texts keep nine units over the whole loop: the codes run from 100000000 to 100000999,
    // and the names are "n" with eight digits.
    for (int i = 0; i < 1000; ++i)
        even << "{\"code\":\"" + QByteArray::number(100000000 + i) + "\",\"name\":\"n" + QByteArray::number(10000000 + i) + "\"}";
    QTest::newRow("texts ending blocks exactly") << listReply(even);
    QList<QByteArray> huge;
    for (int i = 0; i < 30000; ++i)
        huge << "{\"id\":" + QByteArray::number(i) + ",\"code\":\"HP" + QByteArray::number(20000 + i) + "\",\"name\":\"开衫" +
                    QByteArray::number(i) + "\",\"note\":" + (i % 5 ? textJson(i) : QByteArray("null")) + ",\"tags\":[\"新品\"]}";
    QTest::newRow("huge list") << listReply(huge);
}

// Bodies shared by four tests: decoding, calls over HTTP, bodies with spare room, and slicing. A
// row added here runs in each of them, so it must also be something the sandbox can send as a
// reply.
void envelopeRows() {
    QTest::addColumn<QByteArray>("body");
    // In the nesting rows the outer object counts as one level, so 511 lists inside it make 512
    // levels and 512 lists make 513. Rows that hold raw bytes use ordinary literals, because a raw
    // literal would keep the \x escapes as text.
    const QList<QPair<const char *, QByteArray>> rows{
        {"login", QByteArray::fromStdString(loginReply().dump())},
        {"retCode 0", R"({"retCode":0,"msg":"好","data":{"firm_name":"x"}})"},
        {"code/message form", R"({"code":0,"message":"好"})"},
        {"code -2 with message", R"({"code":-2,"message":"没有权限"})"},
        {"no code", R"({"msg":"缺少代码"})"},
        {"nothing", "{}"},
        {"retCode null hides code", R"({"retCode":null,"code":5,"msg":"x"})"},
        {"msg null, message given", R"({"retCode":0,"msg":null,"message":"y"})"},
        {"retCode as text", R"({"retCode":"0","msg":"好"})"},
        {"retCode real", R"({"retCode":0.0})"},
        {"retCode beyond int", R"({"retCode":2147483648})"},
        {"retCode beyond int64", R"({"retCode":18446744073709551615})"},
        {"retCode beyond 64 bits", R"({"retCode":18446744073709551616})"},
        {"msg not text", R"({"retCode":0,"msg":5})"},
        {"repeated retCode", R"({"retCode":-1,"msg":"a","retCode":0,"msg":"b","data":{"shop_id":1,"shop_id":"2"}})"},
        {"byte order mark", "\xEF\xBB\xBF{\"retCode\":0,\"data\":{\"firm_id\":3}}"},
        {"number nlohmann reads as a real", R"({"retCode":0,"data":{"firm_id":-9223372036854775809}})"},
        {"502 HTML page", "<html><body>Bad Gateway</body></html>"},
        {"not an object", "[1,2]"},
        {"a text", "\"ok\""},
        {"empty body", ""},
        {"truncated", R"({"retCode":0,"data":[{"a":1},)"},
        {"lone surrogate", R"({"retCode":0,"msg":"\ud800"})"},
        {"bad UTF-8", "{\"retCode\":0,\"msg\":\"\xc3\"}"},
        {"real overflow", R"({"retCode":0,"data":{"firm_id":1e400}})"},
        {"512 levels", QByteArray(R"({"retCode":0,"data":)") + QByteArray(511, '[') + QByteArray(511, ']') + "}"},
        {"513 levels", QByteArray(R"({"retCode":0,"data":)") + QByteArray(512, '[') + QByteArray(512, ']') + "}"},
        {"deep nesting", QByteArray(R"({"retCode":0,"data":)") + QByteArray(100000, '[') + QByteArray(100000, ']') + "}"},
        {"trailing garbage", R"({"retCode":0} x)"},
        {"data not an object", R"({"retCode":0,"data":[{"firm_id":1}]})"},
        {"required missing inside", R"({"retCode":0,"data":{"token":{"token":"t"}}})"},
    };
    for (const auto &[name, body] : rows)
        QTest::newRow(name) << body;
}

} // namespace

// Mostly compares one road's text with the other's instead of with fixed results, so a change of
// behaviour made to both passes here. The counters and the few direct checks guard against
// agreement that comes from never using the road under test.
class TestReplyReaders : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void envelopeAlike_data() { envelopeRows(); }
    void envelopeAlike() {
        QFETCH(QByteArray, body);
        QCOMPARE(road(body, true), road(body, false));
    }

    // Over real HTTP: a typed call and an untyped call of the same reply end in
    // the same callback with the same code, message, data and toasts.
    void typedCallsLikeUntyped_data() { envelopeRows(); }
    void typedCallsLikeUntyped() {
        QFETCH(QByteArray, body);
        TestSandbox sb;
        SandboxReply chosen;
        chosen.body = body;
        // Run with and without an error callback, because a failed call without one can be
        // observed only through its toasts and the missing success.
        for (bool withOnErr : {true, false}) {
            ToastRecorder toasts;
            // The answer is queued for one request, so it is queued again before the typed call.
            sb.server().answerNext("GET", "test/any", chosen);
            const CallRecord untyped = call({.method = Method::GET, .url = "test/any"}, withOnErr);
            // Taken before the typed call, since the recorder goes on collecting through both
            // calls.
            const QStringList untypedToasts = toasts.texts();

            sb.server().answerNext("GET", "test/any", chosen);
            CallRecord typed;
            std::optional<FirmEntity> got;
            RequestArgs<FirmEntity> args{.method = Method::GET, .url = "test/any"};
            args.onSuccess = [&](std::optional<FirmEntity> e, int code) {
                ++typed.successes;
                typed.code = code;
                got = std::move(e);
            };
            if (withOnErr)
                args.onErr = [&](std::optional<int> code, std::optional<QString> msg) {
                    ++typed.errors;
                    typed.code = code;
                    typed.msg = msg;
                };
            // Waits for the call to end, so the locals captured by reference in the callbacks are
            // still alive when they run and hold their final values below.
            QCoro::waitFor(DioUtils::instance().requestNetwork<FirmEntity>(std::move(args)));

            QCOMPARE(typed.successes, untyped.successes);
            QCOMPARE(typed.errors, untyped.errors);
            QCOMPARE(typed.code, untyped.code);
            QCOMPARE(typed.msg, untyped.msg);
            // Skips the untyped call's toasts: if that call showed one, the list now holds two and
            // mid(1) leaves the typed call's own.
            QCOMPARE(toasts.texts().mid(untypedToasts.size()), untypedToasts);
            // The untyped data is converted to the record afterwards, so both sides are compared
            // as the same type, including a record that cannot be written.
            if (untyped.successes)
                QCOMPARE(written(got), written(JsonConvert::fromJsonAsT<FirmEntity>(untyped.data.value())));
        }
    }

    void wrongTypesAtEveryLevelAlike() {
        const auto variants = kelvo::test::wrongTypeVariants(loginReply(), 5000);
        // Keeps the loop from passing on a nearly empty set of variants.
        QVERIFY(variants.size() > 200);
        int viaDocument = 0;
        for (const auto &v : variants) {
            const QByteArray body = QByteArray::fromStdString(v.dump());
            bool used = false;
            const QString typed = road(body, true, &used);
            viaDocument += used;
            QCOMPARE(typed, road(body, false));
        }
        QVERIFY(viaDocument > variants.size() / 2); // the typed road really read from simdjson
    }

    // The damage of the fuzz test (cuts, stray bytes, inserted tokens, spliced
    // pieces): whatever one road makes of it, the other makes the same.
    void randomMutationsAlike() {
        const QByteArray seed = QByteArray::fromStdString(loginReply().dump());
        // The NUL is built by count, because a "\0" literal would become an empty array. The last
        // three tokens are keys the decoder reads, so that mutants get repeated or misplaced
        // members.
        const QList<QByteArray> tokens{"[", "]", "{", "}", "\"", "\\", "\\u", "\\ud800", "\\udc00", ",", ":", "-",
                                       "1e999", "-0", "1e-999", "18446744073709551616", "9223372036854775808", "null",
                                       "true", "\x80", "\xff", "\xed\xa0\x80", "\xef\xbb\xbf", QByteArray(1, '\0'),
                                       "  ", "\"retCode\":", "\"msg\":", "\"shop_id\":"};
        int viaDocument = 0, refused = 0;
        QStringList differing;
        forEachMutant(seed, tokens, 4242, 20000, [&](const QByteArray &b) {
            bool used = false;
            const QString typed = road(b, true, &used);
            viaDocument += used;
            // Counts mutants whose text reports a failure, recognised by the prefix that road
            // writes when there is none.
            refused += typed.startsWith("failure -;") ? 0 : 1;
            const QString untyped = road(b, false);
            // Keeps the first three differences and goes on, so the final message stays readable.
            // The mutant is given in Base64 because it may hold bytes that cannot be printed;
            // decoding it gives the exact body back.
            if (typed != untyped && differing.size() < 3)
                differing << QString::fromLatin1(b.toBase64()) + "\n" + typed + "\n" + untyped;
        });
        QVERIFY2(differing.isEmpty(), qPrintable(differing.join("\n\n")));
        // Both counters must pass 100, so the run has covered bodies read through simdjson as well
        // as refused ones.
        QVERIFY(viaDocument > 100);
        QVERIFY(refused > 100);
    }

    // A body with room past its end is parsed where it lies: what lies in the
    // room (here text that would change the reply if read) is never read as
    // part of it; room at the front only is no room at the end.
    void bodiesWithRoomAlike_data() { envelopeRows(); }
    void bodiesWithRoomAlike() {
        QFETCH(QByteArray, body);
        const QString expected = road(body, false);
        const QByteArray tail = QByteArray(R"(,"retCode":7,"msg":"尾巴","data":{"firm_id":9}})").repeated(3);
        QByteArray roomy;
        // Reserving for body and tail together lets both be appended in one allocation. The chop
        // then lowers the size but keeps that allocation, so most of the tail still lies just
        // behind the end.
        roomy.reserve(body.size() + tail.size());
        roomy += body;
        roomy += tail;
        roomy.chop(tail.size());
        // Without this much room the decoder would have no reason to parse in place, and the
        // comparison would say nothing about the bytes behind the end.
        QVERIFY(roomy.data_ptr().freeSpaceAtEnd() >= qsizetype(kelvo::JsonDocument::kPadding));
        QCOMPARE(road(roomy, true), expected);
        QByteArray front = QByteArray(256, ' ') + body;
        front.remove(0, 256);
        QCOMPARE(road(front, true), expected);
        // Raw data belongs to the caller and offers no spare capacity. The array only points at
        // body, which must outlive it.
        QCOMPARE(road(QByteArray::fromRawData(body.constData(), body.size()), true), expected);
    }

    // Lists of records: both roads make the same rows, texts and lines.
    void listRepliesAlike_data() { listReplyRows(); }
    void listRepliesAlike() {
        QFETCH(QByteArray, body);
        const QString untyped = listRoad(body, false);
        // Two roads that both find nothing and report no failure would agree without testing any
        // row.
        QVERIFY(!untyped.startsWith("failure -; absent"));
        QCOMPARE(listRoad(body, true), untyped);
        // again, on a thread whose text cache and blocks are fresh
        QString typed;
        // Joined at once, so typed is complete before it is read and just one thread at a time
        // uses the global line capture.
        std::thread([&] { typed = listRoad(body, true); }).join();
        QCOMPARE(typed, untyped);
    }

    // A list reply cut into parts at its items reads as the whole reply.
    void listInSlicesAlike_data() { listReplyRows(); }
    void listInSlicesAlike() {
        QFETCH(QByteArray, body);
        QCOMPARE(listSlicesRoad(body, true), listSlicesRoad(body, false));
    }
    void envelopeInSlicesAlike_data() { envelopeRows(); }
    // Here the list decoder meets bodies with no list, a broken one or a refused envelope, and
    // must still end like the tree road.
    void envelopeInSlicesAlike() {
        QFETCH(QByteArray, body);
        QCOMPARE(listSlicesRoad(body, true), listSlicesRoad(body, false));
    }
    // Damage anywhere in a list reply (a cut, a stray quote or bracket, a
    // token spliced in): the parts read as the whole, or the whole is parsed.
    void randomListMutationsAlike() {
        // The seed holds what could mislead a search for item borders: an escaped quote, a bracket
        // inside a text, blanks around a comma and a member after the list.
        const QByteArray seed = "{\"retCode\":0,\"msg\":\"共3条\",\"data\":[{\"id\":1,\"name\":\"a\\\"b\",\"tags\":[\"x\",\"]\"]},"
                                "{\"id\":2,\"name\":\"衬衫\"} , {\"id\":3,\"note\":null}],\"total\":3}";
        const QList<QByteArray> tokens{"[", "]", "{", "}", "\"", "\\", "},{", "}, {", ",", ":", "\"data\":[",
                                       "18446744073709551616", "null", "\xff", "\xef\xbb\xbf", "  "};
        int cutCount = 0;
        QStringList differing;
        forEachMutant(seed, tokens, 777, 5000, [&](const QByteArray &b) {
            bool wasCut = false;
            const QString cut = listSlicesRoad(b, true, &wasCut), whole = listSlicesRoad(b, false);
            cutCount += wasCut ? 1 : 0;
            if (cut != whole && differing.size() < 3)
                differing << QString::fromLatin1(b.toBase64()) + "\n" + cut + "\n" + whole;
        });
        QVERIFY2(differing.isEmpty(), qPrintable(differing.join("\n\n")));
        // Damaged bodies may be parsed whole, so this makes sure that enough of them really went
        // through the cutting.
        QVERIFY(cutCount > 100);
    }

    void hugeBodyAlike() {
        QByteArray body = "{\"retCode\":0,\"msg\":\"\",\"data\":{\"firm_name\":\"";
        body += QByteArray(8 * 1024 * 1024, 'a');
        body += "\",\"shop_id\":\"12\"}}";
        const DecodedReply d = DecodedReply::decodeForRecords(body);
        // Checked directly, since the values below are meant to come from the simdjson document
        // and not from a tree.
        QVERIFY(d.document && !d.failure);
        const auto firm = BaseEntity<FirmEntity>::generateOBJ(d);
        QVERIFY(firm && firm->data);
        QCOMPARE(firm->data->firmName.size(), 8 * 1024 * 1024);
        QCOMPARE(*firm->data->shopId, 12);
        // Removes the last quote and both braces, so the body ends inside the text "12" and both
        // roads have to report the same failure.
        body.chop(3);
        QCOMPARE(road(body, true), road(body, false));
    }
};

KELVO_TEST_CLASS(TestReplyReaders);
#include "tst_reply_readers.moc"
