/*
 * Tests record classes by sending JSON through a Rewrite, which turns it into a record and back,
 * and comparing what comes out with what went in. addShapeRows and addReplyRows store a table
 * index in each row, and checkShapes and checkReplies look it up again, so both sides need the
 * same table in the same order. From there checkShape drops or nulls one key at a time, while
 * checkWrongTypes puts one wrong value into a whole reply and looks for changes elsewhere. The
 * inner checks return a text at their first failure, and the row functions turn it into a QtTest
 * failure.
 */
#include "record_shape_check.h"

#include "support/json_fixtures.h"

#include <QStringList>
#include <QTest>
#include <QtGlobal>

namespace kelvo::test {

namespace {

QString text(const Json &json) { return QString::fromStdString(json.dump()); }

// The record of `object` without `key` (or with it set to null); "" on success.
QString checkDropped(const Json &sample, const Json &shape, const std::string &key, bool asNull, Rewrite rewrite) {
    // Works on a copy, because the untouched sample is the reference for the other members further
    // down.
    Json changed = sample;
    if (asNull)
        changed[key] = nullptr;
    else
        changed.erase(key);
    const QString where = QString::fromStdString(key) + (asNull ? " (null)" : " (missing)");
    // `key` comes from iterating `shape`, so the lookup finds it.
    const bool required = shape[key] == kRequired;
    try {
        const Opt<Json> out = rewrite(changed);
        if (!out)
            return where + ": record became absent";
        // A required member should have made `rewrite` throw, so getting a record back at all is
        // the failure here.
        if (required)
            return where + ": required, but written as " + text((*out)[key]);
        // Compares printed text because Json's == treats 0 and 0.0 as equal: a default of 0.0
        // written back as 0 differs only as "0.0" against "0".
        if ((*out)[key].dump() != shape[key].dump())
            return where + ": gives " + text((*out)[key]) + ", expected " + text(shape[key]);
        // Losing one key must leave the rest of the record as it was in the sample.
        for (auto it = sample.begin(); it != sample.end(); ++it)
            if (it.key() != key && (*out)[it.key()].dump() != it.value().dump())
                return where + ": changed " + QString::fromStdString(it.key());
    } catch (const UninitializedMember &e) {
        if (!required)
            return where + ": not required, but " + QString::fromUtf8(e.what());
        // The quotes make the match exact: looking for 'id' does not succeed on an error about
        // 'goodsId'.
        if (!QString::fromUtf8(e.what()).contains("'" + memberOf(QString::fromStdString(key)) + "'"))
            return where + ": error names another member: " + QString::fromUtf8(e.what());
    }
    return QString();
}

// Tells whether a JSON pointer is `scope` or lies below it. The added slash keeps siblings apart:
// "/data/10" is not within "/data/1", but "/data/1/qty" is. The root pointer, being empty,
// contains every other pointer.
bool within(const std::string &path, const std::string &scope) {
    return path == scope || path.starts_with(scope + "/");
}

} // namespace

Json nullShape(std::initializer_list<const char *> keys) {
    // Starts from an object so that an empty key list gives {} and not null.
    Json shape = Json::object();
    for (const char *key : keys)
        shape[key] = nullptr;
    return shape;
}

QString memberOf(const QString &key) {
    const QStringList words = key.split(u'_');
    QString out = words.first();
    // Only the first letter of the later words changes, so a key without underscores, such as
    // "retCode", comes back as it is, and "Lazy_count" keeps its capital and gives "LazyCount".
    for (qsizetype i = 1; i < words.size(); ++i)
        out += words[i].left(1).toUpper() + words[i].mid(1);
    return out;
}

QString checkShape(const Json &sample, const Json &shape, Rewrite rewrite) {
    // Runs first, since the steps below look up the shape's keys in the sample and its result.
    if (keysOf(sample) != keysOf(shape))
        return "sample keys " + keysOf(sample).join(",") + " differ from " + keysOf(shape).join(",");
    try {
        const Opt<Json> out = rewrite(sample);
        if (!out)
            return "sample did not convert";
        // The text comparison also catches a changed key order or number form.
        if (out->dump() != sample.dump())
            return "round trip differs:\n" + text(*out) + "\n" + text(sample);
    } catch (const std::exception &e) {
        return QString("sample: ") + e.what();
    }
    // Installed only after the round trip, so diagnostics about the good sample still show; those
    // of the deliberate failures below are dropped until the function returns.
    QuietLog quiet;
    for (auto it = shape.begin(); it != shape.end(); ++it)
        for (bool asNull : {false, true})
            if (QString failed = checkDropped(sample, shape, it.key(), asNull, rewrite); !failed.isEmpty())
                return failed;
    return QString();
}

QString checkWrongTypes(const Json &reply, Rewrite rewrite) {
    // The reference is the record's own output, not `reply`, so keys the record does not carry
    // cause no differences later. A reply that converts to nothing throws here.
    const Json base = rewrite(reply).value();
    QuietLog quiet;
    const QList<Json> variants = wrongTypeVariants(reply);
    for (const Json &variant : variants) {
        // The variant does not say where it was altered, so the patch from the good reply recovers
        // the place and the value.
        const Json patch = Json::diff(reply, variant);
        if (patch.empty()) {
            // the same number of another kind (an unsigned 7 given as a signed 7)
            if (rewrite(variant).value().dump() != base.dump())
                return "an equal number changed the record: " + text(variant);
            continue;
        }
        // The rest judges everything by patch[0], which is only valid with a single change.
        if (patch.size() != 1)
            return "variant changes more than one place: " + text(patch);
        const Json::json_pointer at(patch[0]["path"].get<std::string>());
        const std::string p = at.to_string();
        // Declared outside the try so that the result can be examined after it.
        Opt<Json> out;
        try {
            out = rewrite(variant);
        } catch (const UninitializedMember &e) {
            // a required member given a value that does not convert stays unset;
            // so do the required members of an object put where a record was
            if (p.empty() || patch[0]["value"].is_object())
                continue;
            // The empty path was handled above, which matters because back() throws on a root
            // pointer. For "/data/0/goods_id" the error has to name 'goodsId'.
            const QString member = memberOf(QString::fromStdString(at.back()));
            if (!QString::fromUtf8(e.what()).contains("'" + member + "'"))
                return QString::fromStdString(p) + ": " + QString::fromUtf8(e.what());
            continue;
        }
        // The whole record may vanish only when the whole reply was replaced.
        if (!out) {
            if (p.empty())
                continue;
            return QString::fromStdString(p) + ": the whole reply became absent";
        }
        const Json::json_pointer parent = at.parent_pointer();
        // True when the wrong value replaced a list's item: for "/data/2" the parent "/data" is an
        // array. The root has no parent to ask, hence the first test.
        const bool inList = !p.empty() && reply.at(parent).is_array();
        // Every difference must be explained by one of the three cases below. With a wrong value
        // at "/data/0/qty", a change at "/data/0/qty" passes, while one at "/data/1/qty" is
        // reported.
        for (const Json &op : Json::diff(base, *out)) {
            const std::string q = op["path"].get<std::string>();
            if (within(q, p))
                continue; // the member itself
            if (inList && within(q, parent.to_string()))
                continue; // a bad item empties its list
            // The null test runs only when the change is at the parent itself; a parent that
            // changed to anything else is still a failure.
            if (q == parent.to_string() && out->at(parent).is_null())
                continue; // the record holding a list that is no list became absent
            return QString::fromStdString(p) + " given " + text(patch[0]["value"]) + " also changed " +
                   QString::fromStdString(q);
        }
    }
    return QString();
}

void addShapeRows(const QList<RecordShape> &shapes) {
    // QtTest needs the column before the first row. The row carries just an index, so the Rewrite
    // pointer and Json shape need no registration as test data types.
    QTest::addColumn<int>("index");
    for (int i = 0; i < shapes.size(); ++i)
        QTest::addRow("%s in %s", shapes[i].className, shapes[i].file) << i;
}

void addReplyRows(const QList<RecordShape> &shapes) {
    QTest::addColumn<int>("index");
    // An empty pointer marks an envelope, so each such entry gives a row. `i` still counts the
    // full table: with envelopes at 0 and 3, the rows hold 0 and 3.
    for (int i = 0; i < shapes.size(); ++i)
        if (!*shapes[i].pointer)
            QTest::addRow("%s", shapes[i].file) << i;
}

void checkShapes(const QList<RecordShape> &shapes) {
    // QFETCH reads the index that the matching add function stored for the current row.
    QFETCH(int, index);
    const RecordShape &s = shapes[index];
    QVERIFY2(JsonConvert::isRegistered(s.className), s.className);
    const Json reply = loadSandboxData(s.file);
    const Json::json_pointer at(s.pointer);
    // Checked before the at() below, which would throw on a missing path instead of naming the
    // pointer in the failure. QVERIFY2 returns from the function when it fails, so the later lines
    // can rely on it.
    QVERIFY2(reply.contains(at), s.pointer);
    const QString failed = checkShape(reply.at(at), s.shape, s.rewrite);
    QVERIFY2(failed.isEmpty(), qPrintable(failed));
}

void checkReplies(const QList<RecordShape> &shapes) {
    QFETCH(int, index);
    const RecordShape &s = shapes[index];
    const Json reply = loadSandboxData(s.file);
    // Stops on a reply of another kind before variants are built from it.
    QVERIFY(reply.is_object());
    const QString failed = checkWrongTypes(reply, s.rewrite);
    QVERIFY2(failed.isEmpty(), qPrintable(failed));
}

} // namespace kelvo::test
