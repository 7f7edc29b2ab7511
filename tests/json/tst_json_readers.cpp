// The two JSON views the records read from, the nlohmann tree and a reply
// parsed by simdjson, must give the same values and print the same lines for
// every input: each row's JSON goes to every target kind through both.

#include "json/json_dom.h"
#include "json/record_io.h"
#include "support/test_registry.h"

#include <QTest>
#include <functional>
#include <thread>

namespace {

struct ReaderItem {
    Opt<int> id;
    QString name;
    KELVO_FIELDS(ReaderItem, (id, "id"), (name, "name"))
};

// One member of every kind.
struct ReaderRecord {
    KELVO_REQ(int, id);
    QString name;
    Opt<QString> remark;
    Opt<double> rate;
    Opt<qint64> big;
    bool enabled = false;
    Opt<bool> flag;
    QList<ReaderItem> items;
    QList<Opt<int>> picks;
    QList<QString> tags;
    QList<int> ids;
    Opt<ReaderItem> main;
    Opt<Json> arguments;
    Json raw;
    KELVO_FIELDS(ReaderRecord, (id, "id"), (name, "name"), (remark, "remark"), (rate, "rate"), (big, "big"),
                 (enabled, "enabled"), (flag, "flag"), (items, "items"), (picks, "picks"), (tags, "tags"),
                 (ids, "ids"), (main, "main"), (arguments, "arguments"), (raw, "raw"))
};

// Two members reading one key.
struct ReaderTwice {
    Opt<int> a;
    Opt<QString> b;
    KELVO_FIELDS(ReaderTwice, (a, "k"), (b, "k"))
};

KELVO_RECORD_IMPL(ReaderItem)
KELVO_RECORD_IMPL(ReaderRecord)
KELVO_RECORD_IMPL(ReaderTwice)

struct Lines {
    static inline QStringList lines;
    QtMessageHandler previous;
    Lines() {
        lines.clear();
        previous = qInstallMessageHandler([](QtMsgType, const QMessageLogContext &, const QString &m) { lines << m; });
    }
    ~Lines() { qInstallMessageHandler(previous); }
};

// What one conversion gave: the value written as JSON (or "absent", or the
// failure it threw) followed by the lines it printed. V is Json (the tree) or
// JsonDomValue (the parsed reply).
template <class T, class V>
QString outcome(const V &value) {
    Lines lines;
    QString result;
    try {
        const auto got = JsonConvert::fromJsonAsT<T>(value);
        result = got ? QString::fromStdString(kelvo::detail::writeValue(*got).dump()) : QStringLiteral("absent");
    } catch (const std::exception &e) {
        result = QStringLiteral("threw ") + e.what();
    }
    return result + " | " + lines.lines.join(" / ");
}

template <class T, class V>
QString memberOutcomes(const V &value) {
    Lines lines;
    QString result;
    const auto a = JsonConvert::convert<T>(value);
    const auto b = JsonConvert::convertListNotNull<T>(value);
    const auto c = JsonConvert::convertList<T>(value);
    result += a ? QString::fromStdString(kelvo::detail::writeValue(*a).dump()) : "absent";
    result += b ? QString::fromStdString(kelvo::detail::writeValue(*b).dump()) : " absent";
    result += c ? QString::fromStdString(kelvo::detail::writeValue(*c).dump()) : " absent";
    return result + " | " + lines.lines.join(" / ");
}

// Every target kind, each line one kind's outcome.
template <class V>
QStringList allOutcomes(const V &value) {
    return {
        outcome<int>(value),
        outcome<qint64>(value),
        outcome<double>(value),
        outcome<bool>(value),
        outcome<QString>(value),
        outcome<Json>(value),
        outcome<ReaderItem>(value),
        outcome<ReaderRecord>(value),
        outcome<ReaderTwice>(value),
        outcome<QList<int>>(value),
        outcome<QList<QString>>(value),
        outcome<QList<ReaderItem>>(value),
        outcome<QList<ReaderRecord>>(value),
        memberOutcomes<int>(value),
        memberOutcomes<double>(value),
        memberOutcomes<bool>(value),
        memberOutcomes<QString>(value),
        memberOutcomes<ReaderItem>(value),
    };
}

std::shared_ptr<const kelvo::JsonDocument> parsed(const QByteArray &text) {
    return kelvo::JsonDocument::parse(text.constData(), std::size_t(text.size()), 512);
}

} // namespace

class TestJsonReaders : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void bothViewsAgree_data() {
        QTest::addColumn<QByteArray>("json");
        const QList<QPair<const char *, const char *>> rows{
            {"int", "12"},
            {"zero", "0"},
            {"negative zero", "-0"},
            {"negative int", "-12"},
            {"beyond int", "5000000000"},
            {"int64 max", "9223372036854775807"},
            {"int64 min", "-9223372036854775808"},
            {"beyond int64", "9223372036854775808"},
            {"uint64 max", "18446744073709551615"},
            {"real", "12.9"},
            {"negative real", "-12.7"},
            {"whole real", "3.0"},
            {"negative zero real", "-0.0"},
            {"huge real", "1e300"},
            {"tiny real", "1.5e-7"},
            {"real beyond int64", "1e19"},
            {"text int", "\"12\""},
            {"text real", "\"1.5\""},
            {"text exponent", "\"1e3\""},
            {"text spaces", "\" 42 \""},
            {"text hex", "\"0x1F\""},
            {"text letters", "\"abc\""},
            {"text empty", "\"\""},
            {"text NaN", "\"NaN\""},
            {"text Infinity", "\"-Infinity\""},
            {"text beyond int64", "\"9223372036854775808\""},
            {"text true", "\"true\""},
            {"text TRUE", "\"TRUE\""},
            {"text 1", "\"1\""},
            {"text 0", "\"0\""},
            {"text Chinese", "\"件\\u0000尺\""},
            {"true", "true"},
            {"false", "false"},
            {"null", "null"},
            {"empty list", "[]"},
            {"ints", "[1, 2, 3]"},
            {"mixed list", "[1, \"2\", null, 3.7, true, [1], {\"a\": 1}]"},
            {"nested lists", "[[1, [2]], []]"},
            {"records", "[{\"id\": 1, \"name\": \"a\"}, {\"id\": \"2\"}]"},
            {"records with a bad one", "[{\"id\": 1}, \"x\"]"},
            {"records with null", "[{\"id\": 1}, null]"},
            {"empty object", "{}"},
            {"object", "{\"id\": 3, \"name\": 5, \"extra\": [1]}"},
            {"repeated key", "{\"id\": 1, \"name\": \"a\", \"id\": \"7\", \"k\": 1, \"k\": \"x\"}"},
            {"whole record",
             "{\"id\": \"7\", \"name\": \"n\", \"remark\": null, \"rate\": \"1.5\", \"big\": 9007199254740993,"
             " \"enabled\": 1, \"flag\": \"true\", \"items\": [{\"id\": 1, \"more\": 2}, {}],"
             " \"picks\": [1, {\"a\": 1}, null, \"4\"], \"tags\": [\"a\", 1, null, 2.0, {\"b\": [true]}],"
             " \"ids\": [1, \"2\", 3.7], \"main\": {\"id\": 9}, \"arguments\": {\"x\": [1], \"y\": null},"
             " \"raw\": [1, 2.5, \"3\", {\"z\": -0}]}"},
            {"record of wrong kinds",
             "{\"id\": [1], \"name\": {}, \"remark\": 5, \"rate\": \"x\", \"big\": 1e30, \"enabled\": \"yes\","
             " \"flag\": 2, \"items\": {\"id\": 1}, \"picks\": [], \"tags\": \"a,b\", \"ids\": [1, null],"
             " \"main\": \"text\", \"arguments\": [1], \"raw\": null}"},
            {"list of maybe-absent that is no list", "{\"id\": 1, \"picks\": 5}"},
            {"required missing", "{\"name\": \"x\"}"},
            {"absent and null members", "{\"id\": 1, \"remark\": null, \"items\": null, \"main\": null, \"raw\": null}"},
            {"keys out of order", "{\"raw\": 1, \"main\": {\"id\": 2}, \"id\": 3, \"name\": \"z\"}"},
            {"integer out of range member", "{\"id\": 4294967296, \"big\": \"99999999999999999999\"}"},
            {"deep", "[[[[[[[[[[[[[[[[[[[[{\"id\": 1}]]]]]]]]]]]]]]]]]]]]"},
        };
        for (const auto &[name, json] : rows)
            QTest::newRow(name) << QByteArray(json);
        // keys alike in their length and first bytes, repeated; objects past the keys looked up quickly
        QTest::newRow("repeated long keys alike at the start")
            << QByteArray("{\"abcdefgh1\": 1, \"abcdefgh2\": 2, \"abcdefgh1\": 3, \"abcdefg\": 4, \"abcdefgh2\": [5]}");
        for (int members : {64, 65, 200}) {
            QByteArray json = "{";
            for (int i = 0; i < members; ++i)
                json += "\"k" + QByteArray::number(i % (members - 3)) + "\": " + QByteArray::number(i) + ", ";
            json += "\"last\": true}";
            QTest::newRow(qPrintable(QStringLiteral("%1 members, three repeated").arg(members))) << json;
        }
    }

    void bothViewsAgree() {
        QFETCH(QByteArray, json);
        const Json tree = Json::parse(json.toStdString());
        const auto doc = parsed(json);
        QVERIFY(doc);
        QCOMPARE(QString::fromStdString(doc->root().tree().dump()), QString::fromStdString(tree.dump()));
        QCOMPARE(allOutcomes(doc->root()), allOutcomes(tree));
        QCOMPARE(doc->root().text(), kelvo::detail::textForm(tree));
    }

    // A whole record, an item inside a list and an object inside an object all
    // read like the tree, also through the record's own fromDom.
    void recordsReadAlike() {
        const QByteArray json = R"({"id": 5, "items": [{"id": "1", "name": 2}], "main": {"name": null}, "raw": {"a": 1, "a": 2}})";
        const auto doc = parsed(json);
        const ReaderRecord fromTree = ReaderRecord::fromJson(Json::parse(json.toStdString()));
        const ReaderRecord fromDom = ReaderRecord::fromDom(doc->root());
        QVERIFY(fromDom == fromTree);
        QCOMPARE(fromDom.items.value(0).name, QString("2"));
        QCOMPARE(QString::fromStdString(fromDom.raw.dump()), QString(R"({"a":2})"));
    }

    // What simdjson refuses never reaches the views; the reply decoder then
    // asks nlohmann (tests/network). Depth counts as the decoder's check does.
    void documentRefusals_data() {
        QTest::addColumn<QByteArray>("json");
        QTest::addColumn<bool>("parses");
        QTest::newRow("512 levels") << QByteArray(512, '[') + QByteArray(512, ']') << true;
        QTest::newRow("513 levels") << QByteArray(513, '[') + QByteArray(513, ']') << false;
        QTest::newRow("beyond 64 bits") << QByteArray("[18446744073709551616]") << false;
        QTest::newRow("real overflow") << QByteArray("[1e400]") << false;
        QTest::newRow("lone surrogate") << QByteArray(R"(["\ud800"])") << false;
        QTest::newRow("bad UTF-8") << QByteArray("[\"\xff\"]") << false;
        QTest::newRow("cut off") << QByteArray("{\"a\": [1, 2") << false;
        QTest::newRow("empty") << QByteArray() << false;
    }

    void documentRefusals() {
        QFETCH(QByteArray, json);
        QFETCH(bool, parses);
        QCOMPARE(bool(parsed(json)), parses);
    }

    // Parsers are reused per thread: a document still held keeps its values
    // while others are parsed, and a reused parser keeps its depth limit apart.
    void heldDocumentsSurviveLaterParses() {
        const auto first = parsed(R"({"id": 1, "name": "first"})");
        const auto second = parsed(R"({"id": 2, "name": "second, longer than the first"})");
        auto third = parsed(R"([1, 2, 3])");
        QCOMPARE(ReaderItem::fromDom(first->root()).name, QString("first"));
        QCOMPARE(ReaderItem::fromDom(second->root()).name, QString("second, longer than the first"));
        QCOMPARE(third->root().size(), std::size_t(3));
        third.reset();
        QVERIFY(!parsed("{\"a\": [1, 2"));
        const QByteArray deep = QByteArray(600, '[') + QByteArray(600, ']');
        QVERIFY(kelvo::JsonDocument::parse(deep.constData(), std::size_t(deep.size()), 1024));
        QVERIFY(!kelvo::JsonDocument::parse(deep.constData(), std::size_t(deep.size()), 512));
        QCOMPARE(ReaderItem::fromDom(parsed(R"({"name": "after"})")->root()).name, QString("after"));
        QCOMPARE(ReaderItem::fromDom(first->root()).id, std::optional<int>(1));
    }

    // Rows reading a text their previous row read share it; what they read is
    // the same as each row converting its own, across documents too.
    void repeatedTextsReadAlike() {
        const QString long32 = QString(32, 'x'), long33 = QString(33, 'x');
        const QStringList names{"件", "件", "", "件", long32, long32, long33, long33, "件尺", "件", "a"};
        QStringList seen;
        for (int round = 0; round < 2; ++round) {
            QByteArray json = "[";
            for (const QString &n : names)
                json += "{\"name\": \"" + n.toUtf8() + "\"}, {\"name\": null}, {\"name\": 5},";
            json += "{}]";
            const auto items = JsonConvert::fromJsonAsT<QList<ReaderItem>>(parsed(json)->root());
            QVERIFY(items);
            QCOMPARE(items->size(), names.size() * 3 + 1);
            for (int i = 0; i < names.size(); ++i) {
                QCOMPARE((*items)[i * 3].name, names[i]);
                QCOMPARE((*items)[i * 3 + 1].name, QString());
                QCOMPARE((*items)[i * 3 + 2].name, QString("5"));
            }
        }
    }

    // Texts seen again are kept for the whole run and shared: thousands of
    // distinct and repeated texts (the cache's slots taken and taken again)
    // read as each row's own, on two threads at once; a row that changes its
    // text leaves the other rows' alone.
    void keptTextsReadAlike() {
        const auto nameOf = [](int row, int spread) {
            const int k = (row * 7919) % spread;
            return k % 2 ? QStringLiteral("颜色%1").arg(k) : QStringLiteral("t%1-%2").arg(k).arg(QString(k % 20, u'x'));
        };
        const auto readRows = [&](int spread) {
            QByteArray json = "[";
            for (int i = 0; i < 6000; ++i)
                json += (i ? "," : "") + QByteArray("{\"id\":") + QByteArray::number(i) + ",\"name\":\"" + nameOf(i, spread).toUtf8() + "\"}";
            json += "]";
            const auto doc = parsed(json);
            auto items = JsonConvert::fromJsonAsT<QList<ReaderItem>>(doc->root());
            return items.value_or(QList<ReaderItem>());
        };
        const auto wrongRows = [&](const QList<ReaderItem> &items, int spread) {
            int wrong = items.size() == 6000 ? 0 : 1;
            for (int i = 0; i < items.size(); ++i)
                wrong += items[i].name != nameOf(i, spread);
            return wrong;
        };
        int otherWrong = -1;
        std::thread other([&] {
            int wrong = 0;
            for (int round = 0; round < 3; ++round)
                wrong += wrongRows(readRows(500), 500);
            otherWrong = wrong;
        });
        for (const int spread : {50, 500, 5000, 50}) {
            QList<ReaderItem> items = readRows(spread);
            QCOMPARE(wrongRows(items, spread), 0);
            // rows 0 and `spread` read the same text
            QCOMPARE(items[spread].name, items[0].name);
            items[0].name.append(u'!');
            QCOMPARE(items[spread].name, nameOf(spread, spread));
            QCOMPARE(items[0].name, nameOf(0, spread) + u'!');
        }
        other.join();
        QCOMPARE(otherWrong, 0);
    }

    // Texts read once lie side by side in shared blocks. Each still acts as a
    // text of its own: changing one (grown, cut, written through data(), also
    // once it is the last of its block) leaves its neighbours, later replies
    // and texts read on a thread that has ended as they were, and gives what
    // the same change of a text made by fromUtf8 gives.
    void textsSharingABlockStayApart() {
        // every round reads texts never read before (a text read twice is kept elsewhere)
        int base = 0;
        const auto textOf = [&](int row) {
            static const QStringList shapes{"HP", "开衫", "é", QString::fromUtf8("\xF0\x9F\x98\x80"), QString(40, u'x')};
            return shapes[row % shapes.size()] + QString::number(base + row);
        };
        const auto readRows = [&](int from, int count) {
            QByteArray json = "[";
            for (int i = from; i < from + count; ++i)
                json += (i > from ? "," : "") + QByteArray("{\"name\":\"") + textOf(i).toUtf8() + "\"}";
            json += "]";
            return JsonConvert::fromJsonAsT<QList<ReaderItem>>(parsed(json)->root()).value_or(QList<ReaderItem>());
        };
        using Change = std::function<void(QString &)>;
        const QList<QPair<const char *, Change>> changes{
            {"append", [](QString &t) { t.append(u"追加"); }},
            {"append long", [](QString &t) { t.append(QString(3000, u'z')); }},
            {"prepend", [](QString &t) { t.prepend(u'<'); }},
            {"insert", [](QString &t) { t.insert(1, u"中间"); }},
            {"replace", [](QString &t) { t.replace(0, 1, QStringLiteral("换")); }},
            {"write through data", [](QString &t) { t.data()[0] = u'W'; }},
            {"resize", [](QString &t) { t.resize(t.size() + 5, u'+'); }},
            {"chop then squeeze", [](QString &t) { t.chop(1); t.squeeze(); }},
            {"reserve", [](QString &t) { t.reserve(500); t += u'r'; }},
            {"clear then append", [](QString &t) { t.clear(); t += u"新"; }},
        };
        const auto changedOk = [&](QString &text, int row, const Change &change) {
            QString expected = textOf(row);
            change(expected);
            change(text);
            return text == expected;
        };
        for (const auto &[name, change] : changes) {
            base += 100000;
            QList<ReaderItem> rows = readRows(0, 3000);
            QCOMPARE(rows.size(), 3000);
            for (int i = 0; i < rows.size(); ++i)
                QCOMPARE(rows[i].name, textOf(i));
            // while its neighbours live
            for (const int i : {1, 17, 1500, 2999}) {
                QVERIFY2(changedOk(rows[i].name, i, change), name);
                QCOMPARE(rows[i - 1].name, textOf(i - 1));
                if (i + 1 < rows.size())
                    QCOMPARE(rows[i + 1].name, textOf(i + 1));
            }
            // alone in its block once the list is gone (the last one may share
            // the block this thread still fills)
            const QList<int> keptRows{2, 700, 2998};
            QStringList kept;
            for (const int i : keptRows)
                kept << rows[i].name;
            rows.clear();
            for (int k = 0; k < kept.size(); ++k)
                QVERIFY2(changedOk(kept[k], keptRows[k], change), name);
            // later replies go into the rest of that block and beyond
            const QList<ReaderItem> later = readRows(5000, 400);
            QCOMPARE(later.size(), 400);
            for (int i = 0; i < later.size(); ++i)
                QCOMPARE(later[i].name, textOf(5000 + i));
            // texts of a thread that has ended
            QStringList fromThread;
            std::thread([&] {
                for (const ReaderItem &r : readRows(9000, 300))
                    fromThread << r.name;
            }).join();
            QCOMPARE(fromThread.size(), 300);
            for (int i = 0; i < fromThread.size(); i += 7) {
                QCOMPARE(fromThread[i], textOf(9000 + i));
                QVERIFY2(changedOk(fromThread[i], 9000 + i, change), name);
            }
            for (int i = 0; i < later.size(); ++i)
                QCOMPARE(later[i].name, textOf(5000 + i));
        }
    }
};

KELVO_TEST_CLASS(TestJsonReaders);
#include "tst_json_readers.moc"
