/*
 * Checks how JSON values turn into C++ values and records and back, and what happens when a value
 * has the wrong type. Small records with members of different kinds are read from literal JSON
 * through the JsonConvert functions or a record's own fromJson, then compared member by member,
 * and in places written back with toJson. Many tests also capture the diagnostic lines, because a
 * failed conversion may be silent or may print. Wrong input can lead to an absent value, an empty
 * list or an absent record, and the tests pin down which of these applies where.
 */
#include "entity/other/firm_entity.h"
#include "json/record_io.h"
#include "support/json_fixtures.h"
#include "support/test_registry.h"

#include <QTest>

namespace {

// The two members differ when their key is missing: id becomes absent, while name becomes an empty
// string.
struct SampleDataSpecList {
    Opt<int> id;
    QString name;
    KELVO_FIELDS(SampleDataSpecList, (id, "id"), (name, "name"))
};

// Mixes required, defaulted, optional, list, nested record and raw Json members, since each kind
// reacts differently to a missing or wrong value. The second string in each KELVO_FIELDS pair is
// the JSON key, and the order of the pairs is the order in which toJson writes them.
struct SampleData {
    // Read through *, which throws kelvo::UninitializedMember while the member is unset; isSet()
    // asks without throwing.
    KELVO_REQ(int, defaultSpecId);
    QString name;
    Opt<QString> remark;
    Opt<double> unitRate;
    bool enabled = false;
    QList<SampleDataSpecList> specList;
    // An item that does not convert keeps its place here as an absent entry, so positions still
    // match the JSON list.
    QList<Opt<int>> picks;
    QList<QString> tags;
    Opt<SampleDataSpecList> main;
    Opt<Json> arguments;
    Json imageBytes;
    KELVO_FIELDS(SampleData, (defaultSpecId, "default_spec_id"), (name, "name"), (remark, "remark"),
                 (unitRate, "unit_rate"), (enabled, "enabled"), (specList, "spec_list"), (picks, "picks"),
                 (tags, "tags"), (main, "main"), (arguments, "arguments"), (imageBytes, "imageBytes"))
};

KELVO_RECORD_IMPL(SampleDataSpecList)
KELVO_RECORD_IMPL(SampleData)

// Collects the diagnostic lines printed while it lives.
struct CapturedLines {
    // Static because the handler below must be a lambda without captures to convert to Qt's
    // function pointer, so it cannot reach an instance. Creating a second object therefore clears
    // what the first one collected.
    static inline QStringList lines;
    QtMessageHandler previous;
    CapturedLines() {
        lines.clear();
        // Messages are stored and not passed on to the previous handler, so they do not reach the
        // normal test output while the object lives.
        previous = qInstallMessageHandler([](QtMsgType, const QMessageLogContext &, const QString &m) { lines << m; });
    }
    // Runs also when a failing QCOMPARE or QVERIFY returns early from a test, so the handler does
    // not leak into the next one.
    ~CapturedLines() { qInstallMessageHandler(previous); }
};

Json parse(const char *text) { return Json::parse(text); }

} // namespace

// Qt Test runs each private slot as a test and feeds a slot named X from the rows of X_data.
// Q_OBJECT in a .cpp file needs the .moc include at the end.
class TestJsonConvert : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // The column names and types must match the QFETCH lines in toInteger. Where present is false,
    // the value column is a filler that is not compared.
    void toInteger_data() {
        QTest::addColumn<QString>("json");
        QTest::addColumn<bool>("present");
        QTest::addColumn<qlonglong>("value");
        QTest::addColumn<bool>("printsLine");
        QTest::newRow("int") << "12" << true << 12LL << false;
        QTest::newRow("text") << "\"12\"" << true << 12LL << false;
        QTest::newRow("real truncates") << "12.9" << true << 12LL << false;
        // Cut toward zero, not rounded down: -12.7 gives -12, where a floor would give -13.
        QTest::newRow("negative real") << "-12.7" << true << -12LL << false;
        QTest::newRow("whole real") << "3.0" << true << 3LL << false;
        QTest::newRow("exponent text") << "\"1e3\"" << true << 1000LL << false;
        QTest::newRow("spaces") << "\" 42 \"" << true << 42LL << false;
        QTest::newRow("hex text") << "\"0x1F\"" << true << 31LL << false;
        QTest::newRow("letters") << "\"abc\"" << false << 0LL << false;
        QTest::newRow("bool") << "true" << false << 0LL << false;
        QTest::newRow("list") << "[1]" << false << 0LL << false;
        // 5000000000 is above the int maximum of 2147483647, so the result is absent and a line is
        // printed, unlike the silent refusal of letters, bools and lists above.
        QTest::newRow("out of int range") << "5000000000" << false << 0LL << true;
        QTest::newRow("nan text") << "\"NaN\"" << false << 0LL << true;
    }
    void toInteger() {
        QFETCH(QString, json);
        QFETCH(bool, present);
        QFETCH(qlonglong, value);
        QFETCH(bool, printsLine);
        CapturedLines cap;
        auto got = JsonConvert::asT<int>(Json::parse(json.toStdString()));
        QCOMPARE(got.has_value(), present);
        if (present)
            QCOMPARE(qlonglong(*got), value);
        QCOMPARE(!cap.lines.isEmpty(), printsLine);
        // A default-constructed Json is null, which convert reports as absent.
        QVERIFY(!JsonConvert::convert<int>(Json()).has_value());
    }

    void toRealTextAndBool() {
        CapturedLines cap;
        QCOMPARE(JsonConvert::asT<double>(parse("3")).value(), 3.0);
        QCOMPARE(JsonConvert::asT<double>(parse("\"1.5\"")).value(), 1.5);
        QVERIFY(cap.lines.isEmpty());
        QVERIFY(!JsonConvert::asT<double>(parse("\"abc\"")).has_value());
        // The two good conversions printed nothing, so the one line comes from "abc". The same
        // text converted to int prints none.
        QCOMPARE(cap.lines.size(), 1);
        QVERIFY(cap.lines[0].startsWith("asT<double>"));

        QCOMPARE(JsonConvert::asT<QString>(parse("7")).value(), QString("7"));
        QCOMPARE(JsonConvert::asT<QString>(parse("2.0")).value(), QString("2.0"));
        QCOMPARE(JsonConvert::asT<QString>(parse("true")).value(), QString("true"));
        // Inside a list, texts lose their quotes, null becomes the word null, and items are joined
        // with a comma and a space.
        QCOMPARE(JsonConvert::asT<QString>(parse("[1, \"a\", null, 2.5]")).value(), QString("[1, a, null, 2.5]"));
        // k stays before j as in the input, so sorting the keys would break this.
        QCOMPARE(JsonConvert::asT<QString>(parse("{\"k\": 1, \"j\": [true]}")).value(), QString("{k: 1, j: [true]}"));

        // Of these inputs just 1, "1", "true" and true give true; 2, 1.0 and "TRUE" give false.
        // None may be absent, because value() throws on an empty optional.
        const QList<QPair<const char *, bool>> bools{{"1", true}, {"0", false}, {"\"0\"", false}, {"\"1\"", true},
                                                   {"\"true\"", true}, {"\"TRUE\"", false}, {"\"false\"", false},
                                                   {"2", false}, {"true", true}, {"false", false}, {"1.0", false}};
        for (const auto &[text, expected] : bools)
            QVERIFY2(JsonConvert::asT<bool>(parse(text)).value() == expected, text);
    }

    void lists() {
        CapturedLines cap;
        // One null item empties the whole list, even though 1 and "2" would convert.
        QCOMPARE(JsonConvert::convertListNotNull<int>(parse("[1, \"2\", null]"))->size(), 0);
        // A text is not split at its commas: it gives a present but empty list, while a null value
        // gives an absent one.
        QCOMPARE(JsonConvert::convertListNotNull<int>(parse("\"1,2,3\""))->size(), 0);
        QVERIFY(!JsonConvert::convertListNotNull<int>(Json()).has_value());
        QCOMPARE(JsonConvert::convertListNotNull<int>(parse("[1, \"2\", 3.7]")).value(), (QList<int>{1, 2, 3}));
        // For texts a null item is not a failure; it becomes the text "null".
        QCOMPARE(JsonConvert::convertListNotNull<QString>(parse("[\"a\", 3, null]")).value(),
                 (QStringList{"a", "3", "null"}));
        auto withAbsent = JsonConvert::convertList<int>(parse("[1, \"x\", null, 4]")).value();
        QCOMPARE(withAbsent.size(), 4);
        QCOMPARE(withAbsent[0], std::optional<int>(1));
        QVERIFY(!withAbsent[1] && !withAbsent[2]);
        QCOMPARE(withAbsent[3], std::optional<int>(4));
        QVERIFY(!cap.lines.isEmpty());
    }

    void recordMembersByKind() {
        // The keys extra and more have no matching member and must be ignored. The name key is
        // left out to exercise the default.
        const Json j = parse("{\"default_spec_id\": \"7\", \"unit_rate\": \"1.5\", \"enabled\": 1, \"extra\": 1,\n            \"spec_list\": [{\"id\": 1, \"name\": \"件\", \"more\": 2}, {\"id\": 2}], \"picks\": [1, {\"a\": 1}, 3],\n            \"tags\": [\"a\", 1], \"main\": {\"id\": 9}, \"arguments\": {\"x\": [1]}, \"imageBytes\": [1, 2, 3]}");
        SampleData d = SampleData::fromJson(j);
        QCOMPARE(*d.defaultSpecId, 7);
        QCOMPARE(d.name, QString());          // defaulted, missing
        QVERIFY(!d.remark.has_value());       // optional, missing
        QCOMPARE(d.unitRate.value(), 1.5);
        QVERIFY(d.enabled);
        QCOMPARE(d.specList.size(), 2);
        QCOMPARE(d.specList[0].name, QString("件"));
        QCOMPARE(d.specList[1].name, QString());
        QCOMPARE(d.picks.size(), 3);
        // The object {"a": 1} is no int, so its slot is absent while the size stays 3.
        QVERIFY(!d.picks[1].has_value());
        QCOMPARE(d.tags, (QStringList{"a", "1"}));
        QCOMPARE(d.main->id.value(), 9);
        QVERIFY(d.arguments.value() == parse("{\"x\": [1]}"));
        QVERIFY(d.imageBytes == parse("[1, 2, 3]"));

        // every key written, in declaration order, nulls included
        const Json out = d.toJson();
        QStringList keys;
        for (auto it = out.begin(); it != out.end(); ++it)
            keys << QString::fromStdString(it.key());
        QCOMPARE(keys, (QStringList{"default_spec_id", "name", "remark", "unit_rate", "enabled", "spec_list", "picks",
                                    "tags", "main", "arguments", "imageBytes"}));
        QVERIFY(out["remark"].is_null());
        QVERIFY(out["picks"][1].is_null());
        // The input held the text "1.5"; writing uses the member's own type, so a number comes
        // out.
        QVERIFY(out["unit_rate"].is_number_float());
        // The round trip relies on the written nulls, such as remark and picks[1], reading back as
        // absent.
        QVERIFY(SampleData::fromJson(out) == d);
    }

    void badItemsAndNestedFailures() {
        CapturedLines cap;
        SampleData d = SampleData::fromJson(parse("{\"default_spec_id\": 1, \"spec_list\": [{\"id\": 1}, \"x\"], \"main\": \"text\"}"));
        QCOMPARE(d.specList.size(), 0); // one bad record item empties the list
        QVERIFY(!d.main.has_value());   // a text where a record belongs: absent, the rest stands
        QCOMPARE(*d.defaultSpecId, 1);
        // a list with absent items that is not a list fails the whole record
        QVERIFY(!JsonConvert::asT<SampleData>(parse("{\"default_spec_id\": 1, \"picks\": 5}")).has_value());
        // Null is accepted for the same member that fails the record when it is 5.
        QVERIFY(JsonConvert::asT<SampleData>(parse("{\"default_spec_id\": 1, \"picks\": null}")).has_value());
    }

    void requiredMembers() {
        SampleData d = SampleData::fromJson(parse("{\"name\": \"x\"}"));
        QVERIFY(!d.defaultSpecId.isSet());
        try {
            (void)*d.defaultSpecId;
            QFAIL("reading an unset required member must fail");
        } catch (const kelvo::UninitializedMember &e) {
            QVERIFY(QString(e.what()).contains("defaultSpecId"));
        }
        QVERIFY_THROWS_EXCEPTION(kelvo::UninitializedMember, d.toJson());
        // a record with an unset required member converts; it fails only when read or written
        QVERIFY(JsonConvert::asT<SampleData>(parse("{\"name\": \"x\"}")).has_value());
    }

    void listsAreNotShared() {
        SampleData a = SampleData::fromJson(parse("{\"default_spec_id\": 1}"));
        SampleData b = SampleData::fromJson(parse("{\"default_spec_id\": 1}"));
        // QList shares its data until a write, so appending to one record must leave the other's
        // list untouched.
        a.tags.append("only a");
        QVERIFY(b.tags.isEmpty());
    }

    void registryAndListReplies() {
        CapturedLines cap;
        QVERIFY(!JsonConvert::fromJsonByName("NoSuchData", parse("{}")).has_value());
        // last() needs a non-empty list, so this also depends on the unknown name having printed
        // something.
        QVERIFY(cap.lines.last().endsWith(" unimplemented"));
        auto any = JsonConvert::fromJsonByName("SampleDataSpecList", parse("{\"id\": 3}"));
        QVERIFY(any.has_value());
        // any_cast throws unless the stored type is exactly this record.
        QCOMPARE(std::any_cast<SampleDataSpecList>(*any).id.value(), 3);

        auto list = JsonConvert::fromJsonAsT<QList<SampleDataSpecList>>(parse("[{\"id\": 1}, {\"id\": 2}]"));
        QCOMPARE(list->size(), 2);
        // As a top-level list, one bad item makes the whole result absent, whereas the spec_list
        // member above became an empty list.
        QVERIFY(!JsonConvert::fromJsonAsT<QList<SampleDataSpecList>>(parse("[{\"id\": 1}, 5]")).has_value());
        QVERIFY(cap.lines.last().endsWith("not found"));
    }

    void wrongTypesEverywhereNeverCrash() {
        CapturedLines cap;
        const Json good = parse("{\"default_spec_id\": 1, \"name\": \"n\", \"unit_rate\": 1.5, \"spec_list\": [{\"id\": 1, \"name\": \"a\"}], \"picks\": [1], \"tags\": [\"t\"], \"main\": {\"id\": 2}, \"arguments\": {\"a\": 1}}");
        const auto variants = kelvo::test::wrongTypeVariants(good);
        // Guards against the loop below passing merely because there was little to convert.
        QVERIFY(variants.size() > 50);
        int converted = 0;
        for (const Json &v : variants)
            converted += JsonConvert::fromJsonAsT<SampleData>(v).has_value();
        // An exception escaping any conversion would fail the test; this adds that some variants
        // still convert.
        QVERIFY(converted > 0);
    }

    void firmRecords() {
        CapturedLines cap;
        const Json login = parse("{\"code\": \"13800000000\", \"firm_id\": 12, \"shop_id\": 1, \"shop_name\": \"总店\",\n            \"trade_id\": 1, \"admin\": true, \"login\": true, \"modify_bill\": true, \"modify_sale_price\": true,\n            \"view_cost_price\": false, \"view_other_bill\": true, \"set_password\": true,\n            \"token\": {\"token\": \"t1\", \"refresh_token\": \"r1\", \"junk\": 1}, \"attrIdList\": [3, \"x\", 5],\n            \"whseIdList\": [1, 2]}");
        FirmData d = FirmData::fromJson(login);
        QCOMPARE(d.token->token.value(), QString("t1"));
        // The "x" in [3, "x", 5] empties the list, while [1, 2] in whseIdList is kept whole.
        QVERIFY(d.attrIdList.isEmpty());
        QCOMPARE(d.whseIdList, (QList<int>{1, 2}));
        QCOMPARE(d.logo, QString());
        QVERIFY(!*d.viewCostPrice);
        const Json out = d.toJson();
        // The unknown key junk is dropped, and the key order differs from the input, where token
        // came first.
        QCOMPARE(QString::fromStdString(out["token"].dump()), QString("{\"refresh_token\":\"r1\",\"token\":\"t1\"}"));
        // Neither list was in the input, yet both keys are written.
        QVERIFY(out.contains("tpLabelIdList") && out.contains("shopIdList"));

        // A data object holding just code still converts, leaving the nested token absent.
        FirmEntity e = FirmEntity::fromJson(parse("{\"retCode\": 0, \"msg\": \"\", \"data\": {\"code\": \"1\"}}"));
        QVERIFY(e.data.has_value());
        QVERIFY(!e.data->token.has_value());

        FirmDataMallConfig m = FirmDataMallConfig::fromJson(parse("{\"freight_type\": 0, \"new_cust_in\": 0,\n            \"new_cust_price_level\": 1, \"online_bill_flow\": 0, \"online_pay\": 0, \"open\": true, \"select_sku_style\": 0}"));
        QVERIFY(!m.billDebt.has_value());
    }
};

KELVO_TEST_CLASS(TestJsonConvert);
#include "tst_json_convert.moc"
