/*
 * Sends record classes through a read and a write and compares the resulting JSON with the input,
 * with an expected record or with the other reader's result. The test slots fetch a row, load its
 * reply sample and hand both to a check function, which knows the class only through the functions
 * held in RecordKind. Two of the checks work on damaged copies of a reply and measure how far the
 * damage spreads or whether both readers react alike. Those two also swap Qt's process-wide
 * message handler while they read, so they must not run at the same time.
 */
#include "record_checks.h"

#include "support/json_fixtures.h"

#include <QTest>

using namespace kelvo::test;

namespace {
// The kind read through the simdjson view, for the rows of that reader.
RecordKind parsedReader(const RecordKind &kind) {
    // Works on a copy and puts the simdjson function in the place of readWrite. The checks that
    // call only readWrite then test the other reader without knowing it.
    RecordKind parsed = kind;
    parsed.readWrite = kind.readWriteParsed;
    return parsed;
}
} // namespace

namespace {
// The reply the damaged variants start from: a long list says no more than its
// first items, and every variant is read whole, so the work grows with its square.
Json variantSeed(Json reply) {
    // Trims only the top-level data list: 20 items become items 0 to 7, while 8 or fewer stay as
    // they are. The type tests come first because begin() + 8 is valid only on an array that long.
    if (reply.is_object() && reply.contains("data") && reply["data"].is_array() && reply["data"].size() > 8)
        reply["data"].erase(reply["data"].begin() + 8, reply["data"].end());
    return reply;
}
} // namespace

void RecordFamilyTest::replyRow(const RecordKind &kind, const char *file) {
    QTest::newRow(qPrintable(kind.name)) << kind << QString(file);
    // readersAgree compares both readers within one row. With readWrite replaced, a "parsed" row
    // would compare the simdjson reader with itself and could not fail.
    if (QTest::currentTestFunction() != QByteArrayLiteral("readersAgree"))
        QTest::newRow(qPrintable(kind.name + " parsed")) << parsedReader(kind) << QString(file);
}

// The values are streamed in the order in which memberKinds_data adds its columns, and their types
// must match those columns. A new column has to be added in both rows here and in that function.
void RecordFamilyTest::kindRow(const RecordKind &kind, const char *file, const char *sample, const QStringList &required,
                               const char *defaults) {
    QTest::newRow(qPrintable(kind.name)) << kind << QString(file) << QString(sample) << required << QString(defaults);
    QTest::newRow(qPrintable(kind.name + " parsed"))
        << parsedReader(kind) << QString(file) << QString(sample) << required << QString(defaults);
}

void RecordFamilyTest::writtenBackUnchanged_data() {
    QTest::addColumn<RecordKind>("kind");
    QTest::addColumn<QString>("file");
    // The columns must exist before the test class adds its rows. The two other tests that take a
    // whole reply reuse this function, so they see the same columns.
    replyRows();
}

void RecordFamilyTest::writtenBackUnchanged() {
    QFETCH(RecordKind, kind);
    QFETCH(QString, file);
    checkSameWhenWritten(kind, loadReplySample(file));
}

void RecordFamilyTest::wrongTypesEverywhere_data() { writtenBackUnchanged_data(); }

void RecordFamilyTest::wrongTypesEverywhere() {
    QFETCH(RecordKind, kind);
    QFETCH(QString, file);
    checkWrongTypes(kind, variantSeed(loadReplySample(file)));
}

void RecordFamilyTest::readersAgree_data() { writtenBackUnchanged_data(); }

void RecordFamilyTest::readersAgree() {
    QFETCH(RecordKind, kind);
    QFETCH(QString, file);
    checkReadersAgree(kind, variantSeed(loadReplySample(file)));
}

void RecordFamilyTest::memberKinds_data() {
    QTest::addColumn<RecordKind>("kind");
    QTest::addColumn<QString>("file");
    QTest::addColumn<QString>("sample");
    QTest::addColumn<QStringList>("required");
    QTest::addColumn<QString>("defaults");
    kindRows();
}

void RecordFamilyTest::memberKinds() {
    QFETCH(RecordKind, kind);
    QFETCH(QString, file);
    QFETCH(QString, sample);
    QFETCH(QStringList, required);
    QFETCH(QString, defaults);
    const Json reply = loadReplySample(file);
    const Json::json_pointer at(sample.toStdString());
    // Checked first so that a wrong pointer is reported with its file name; at() would throw
    // instead.
    QVERIFY2(reply.contains(at), qPrintable(sample + " not in " + file));
    checkMemberKinds(kind, reply.at(at), required, Json::parse(defaults.toStdString()));
}

namespace kelvo::test {

std::shared_ptr<const JsonDocument> parsedDocument(const Json &json) {
    const std::string text = json.dump();
    return JsonDocument::parse(text.data(), text.size(), 512);
}

namespace {

// The member name of a key: "unit_default_spec_id" gives "unitDefaultSpecId".
QString memberOf(const QString &key) {
    // Splitting gives at least one part even for an empty key, so first() has something to return.
    // Empty parts are skipped, so "a__b" gives "aB", and a key without underscores, such as
    // "loadDetail", comes back unchanged.
    const QStringList words = key.split('_');
    QString out = words.first();
    for (qsizetype i = 1; i < words.size(); ++i)
        if (!words[i].isEmpty())
            out += words[i].left(1).toUpper() + words[i].mid(1);
    return out;
}

QString kindOf(const Json &v) {
    // Signed and unsigned count as one kind, because nlohmann parses a 7 as unsigned while code
    // may write it as signed. Reals stay apart, so 7 and 7.0 differ. type_name() alone would call
    // them all "number".
    switch (v.type()) {
    case Json::value_t::number_integer:
    case Json::value_t::number_unsigned:
        return QStringLiteral("integer");
    case Json::value_t::number_float:
        return QStringLiteral("real");
    default:
        return QString::fromLatin1(v.type_name());
    }
}

// Where two values first differ, also in key order and number kind; empty when equal.
QString firstDifference(const Json &want, const Json &got, const QString &at = QString()) {
    // The recursion extends at and not here, which keeps paths such as "/data/0" free of a doubled
    // slash.
    const QString here = at.isEmpty() ? QStringLiteral("/") : at;
    // Kinds are compared before values because nlohmann's own comparison treats 7 and 7.0 as
    // equal.
    if (kindOf(want) != kindOf(got))
        return here + ": " + kindOf(want) + " expected, " + kindOf(got) + " written (" +
               QString::fromStdString(got.dump()) + ")";
    if (want.is_object()) {
        const QStringList wk = keysOf(want), gk = keysOf(got);
        if (wk != gk) {
            // Finds the first place where the key lists part. With id, name wanted and only id
            // written, i stops at 1 and the text says key #2: name expected, (none) written.
            qsizetype i = 0;
            while (i < wk.size() && i < gk.size() && wk[i] == gk[i])
                ++i;
            return here + ": key #" + QString::number(i + 1) + " " + (i < wk.size() ? wk[i] : "(none)") +
                   " expected, " + (i < gk.size() ? gk[i] : "(none)") + " written";
        }
        for (const QString &k : wk) {
            const std::string key = k.toStdString();
            QString d = firstDifference(want[key], got[key], at + '/' + k);
            if (!d.isEmpty())
                return d;
        }
        return QString();
    }
    if (want.is_array()) {
        // Equal sizes are settled first, so got[i] stays within range in the loop.
        if (want.size() != got.size())
            return here + ": " + QString::number(want.size()) + " items expected, " + QString::number(got.size());
        for (size_t i = 0; i < want.size(); ++i) {
            QString d = firstDifference(want[i], got[i], at + '/' + QString::number(i));
            if (!d.isEmpty())
                return d;
        }
        return QString();
    }
    if (want != got)
        return here + ": " + QString::fromStdString(want.dump()) + " expected, " + QString::fromStdString(got.dump());
    return QString();
}

} // namespace

void checkSameWhenWritten(const RecordKind &kind, const Json &reply) {
    QVERIFY2(reply.is_object(), "reply file missing or not an object");
    std::optional<Json> out;
    try {
        out = kind.readWrite(reply);
    } catch (const std::exception &e) {
        QFAIL(e.what());
    }
    QVERIFY2(out.has_value(), qPrintable(kind.name + " did not convert"));
    const QString d = firstDifference(reply, *out);
    QVERIFY2(d.isEmpty(), qPrintable(d));
}

void checkMemberKinds(const RecordKind &kind, const Json &sample, const QStringList &required, const Json &defaults) {
    QVERIFY2(JsonConvert::isRegistered(kind.name), qPrintable(kind.name + " not registered"));
    QVERIFY2(sample.is_object(), qPrintable(kind.name + ": no sample"));
    Json minimal = Json::object();
    for (const QString &k : required) {
        QVERIFY2(sample.contains(k.toStdString()), qPrintable(k + " not in the sample"));
        // The value is taken from the sample, so it has the right type and a failure can only come
        // from what is missing.
        minimal[k.toStdString()] = sample[k.toStdString()];
    }
    // The expected record is built from the sample's keys, so a misspelled default would otherwise
    // go unnoticed.
    for (auto it = defaults.begin(); it != defaults.end(); ++it)
        QVERIFY2(sample.contains(it.key()), qPrintable(QString::fromStdString(it.key()) + " not in the sample"));

    // Follows the sample's order, not that of the required list. With a sample of id 5, name "a",
    // qty 2, with id required and name defaulting to "", only id is read, and id 5, name "", qty
    // null must be written. A key that is both required and defaulted counts as required.
    Json expected = Json::object();
    for (auto it = sample.begin(); it != sample.end(); ++it) {
        const QString k = QString::fromStdString(it.key());
        expected[it.key()] = required.contains(k) ? it.value() : defaults.contains(it.key()) ? defaults[it.key()] : Json();
    }
    std::optional<Json> out;
    try {
        out = kind.readWrite(minimal);
    } catch (const std::exception &e) {
        QFAIL(qPrintable(kind.name + ": " + e.what()));
    }
    QVERIFY(out.has_value());
    const QString d = firstDifference(expected, *out);
    QVERIFY2(d.isEmpty(), qPrintable(kind.name + d));

    for (const QString &k : required) {
        Json without = minimal;
        without.erase(k.toStdString());
        try {
            (void)kind.readWrite(without);
            QFAIL(qPrintable(kind.name + " written without " + k));
        } catch (const UninitializedMember &e) {
            // The quotes belong to the search: without them, a message about 'goodsId' would also
            // match a shorter name contained in it.
            QVERIFY2(QString(e.what()).contains('\'' + memberOf(k) + '\''), e.what());
        }
    }
}

namespace {

// The part of `reply` a wrong value at `at` may change: the value itself, or the
// whole list when it replaced a list item (one bad item empties a strict list).
Json::json_pointer changeableAt(const Json &reply, const Json::json_pointer &at) {
    // A wrong value at "/data/1/qty" may change only itself, but one at "/data/1" may change all
    // of "/data". The root has no parent and is returned as it is.
    if (!at.empty() && reply.at(at.parent_pointer()).is_array())
        return at.parent_pointer();
    return at;
}

bool startsWith(Json::json_pointer path, const Json::json_pointer &prefix) {
    // Climbs whole path steps instead of comparing text, so "/data/10" does not count as lying
    // under "/data/1". It shortens to "/data" and fails the comparison.
    while (path.to_string().size() > prefix.to_string().size())
        path = path.parent_pointer();
    return path == prefix;
}

} // namespace

void checkWrongTypes(const RecordKind &kind, const Json &fullReply) {
    QVERIFY2(fullReply.is_object(), "reply file missing or not an object");
    const Json reply = distinctShapes(fullReply);
    // The baseline is the record written from the undamaged reply. Differences are later measured
    // against this and not against the reply itself.
    const Json written = kind.readWrite(reply).value();
    const QList<Json> variants = wrongTypeVariants(reply, 5000);
    QVERIFY(!variants.isEmpty());
    QuietLines quiet;
    for (const Json &variant : variants) {
        const Json patch = Json::diff(reply, variant);
        if (patch.empty()) {
            // the same number of another kind (an unsigned 7 given as a signed 7)
            QVERIFY2(kind.readWrite(variant).value().dump() == written.dump(),
                     qPrintable(QString::fromStdString(variant.dump())));
            continue;
        }
        // A value replaced by one of another type shows up as a single replace operation, so the
        // first path is where the damage was done.
        const Json::json_pointer at(patch.at(0).at("path").get<std::string>());
        const QString where = QString::fromStdString(at.to_string()) + " = " + QString::fromStdString(variant.at(at).dump());
        std::optional<Json> out;
        try {
            out = kind.readWrite(variant);
        } catch (const UninitializedMember &e) {
            // only a required member whose own value was replaced, or a record
            // replaced by another object, may be left unset
            const QString member = '\'' + memberOf(at.empty() ? QString() : QString::fromStdString(at.back())) + '\'';
            QVERIFY2(variant.at(at).is_object() || QString(e.what()).contains(member), qPrintable(where + ": " + e.what()));
            continue;
        }
        // Losing the whole record is accepted only when the reply's root itself was replaced.
        if (!out) {
            QVERIFY2(at.empty(), qPrintable(where + ": the whole reply was lost"));
            continue;
        }
        const Json::json_pointer allowed = changeableAt(reply, at);
        // Emptying a list appears as one removal per item, so changes are matched by prefix and
        // not by equality. After damage at "/data/1/qty", a change at "/data/0/qty" fails the
        // check.
        for (const Json &op : Json::diff(written, *out)) {
            const Json::json_pointer changed(op.at("path").get<std::string>());
            // a record whose list of maybe-absent items got no list is dropped whole
            if (!at.empty() && changed == at.parent_pointer() && out->at(changed).is_null())
                continue;
            QVERIFY2(startsWith(changed, allowed),
                     qPrintable(where + " also changed " + QString::fromStdString(changed.to_string())));
        }
    }
}

namespace {

// A Qt message handler is a plain function pointer, so its lambda cannot capture anything and has
// to reach the list through this global. It is set before the handler is installed and cleared
// after the old one is back.
QStringList *g_lines = nullptr;

// One reader's result: the record written back (or "absent", or what was
// thrown) and every line printed on the way.
QString readerOutcome(const std::function<std::optional<Json>(const Json &)> &read, const Json &json) {
    QStringList lines;
    g_lines = &lines;
    const QtMessageHandler previous =
        qInstallMessageHandler([](QtMsgType, const QMessageLogContext &, const QString &m) { *g_lines << m; });
    QString result;
    // A thrown error becomes part of the text, so failures can be compared like results and the
    // handler is still restored below.
    try {
        const auto out = read(json);
        result = out ? QString::fromStdString(out->dump()) : QStringLiteral("absent");
    } catch (const std::exception &e) {
        result = QStringLiteral("threw ") + e.what();
    }
    qInstallMessageHandler(previous);
    g_lines = nullptr;
    return result + "\n" + lines.join('\n');
}

} // namespace

void checkReadersAgree(const RecordKind &kind, const Json &reply) {
    QVERIFY2(reply.is_object(), "reply file missing or not an object");
    QList<Json> inputs = wrongTypeVariants(distinctShapes(reply), 5000);
    // The damaged copies come from a reduced reply, so the full one is added in front and both
    // readers also see it whole.
    inputs.prepend(reply);
    for (const Json &input : inputs) {
        const QString tree = readerOutcome(kind.readWrite, input);
        const QString parsed = readerOutcome(kind.readWriteParsed, input);
        if (tree != parsed)
            QCOMPARE(parsed, tree); // the differing texts, for the log
    }
}

} // namespace kelvo::test
