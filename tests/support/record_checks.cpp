/*
 * Runs sample replies through a record's conversion and back to JSON, then compares the result
 * with the input. Two functions only gather findings as strings, one by dropping keys and one by
 * planting wrong types; the two check functions load the reply, call them and turn the findings
 * into QTest failures. A failed QVERIFY or QCOMPARE returns from the check function at once, so
 * each later step relies on the ones before it.
 */
#include "support/record_checks.h"

#include "support/json_fixtures.h"

#include <QTest>

namespace kelvo::test {

namespace {
// Conversions of broken values print a diagnostic line each; thousands of them
// would only bury the test's own output.
struct QuietConsole {
    // The message handler is global to the process, so the destructor puts the old one back on
    // every way out, exceptions included.
    QtMessageHandler previous = qInstallMessageHandler([](QtMsgType, const QMessageLogContext &, const QString &) {});
    ~QuietConsole() { qInstallMessageHandler(previous); }
};
} // namespace

QStringList memberKinds(const RecordIo &io, const Json &sample) {
    QuietConsole quiet;
    QStringList out;
    for (auto it = sample.begin(); it != sample.end(); ++it) {
        const QString key = QString::fromStdString(it.key());
        Json without = sample;
        without.erase(it.key());
        std::optional<Json> written;
        try {
            written = io.convertAndWrite(without);
        } catch (const UninitializedMember &) {
            out << key + "!";
            continue;
        }
        // Marks both a record that no longer converts without this key and one whose output omits
        // the key instead of writing null.
        if (!written || !written->contains(it.key())) {
            out << key + "?lost";
            continue;
        }
        const Json &value = (*written)[it.key()];
        out << (value.is_null() ? key : key + "=" + QString::fromStdString(value.dump()));
    }
    return out;
}

QStringList wrongTypeLosses(const RecordIo &io, const Json &good, int *converted) {
    QuietConsole quiet;
    QStringList losses;
    int count = 0;
    for (const Json &variant : wrongTypeVariants(good)) {
        const Json patch = Json::diff(good, variant);
        // Putting 7 in place of a parsed 7 changes the number's type but compares equal, so the
        // diff is empty and there is no path to read.
        if (patch.empty())
            continue;
        const Json::json_pointer changed(patch[0]["path"].get<std::string>());
        if (changed.empty())
            continue; // the whole value replaced: nothing around it to keep
        std::optional<Json> written;
        try {
            written = io.convertAndWrite(variant);
        } catch (const UninitializedMember &) {
            continue; // a required member knocked out: the record cannot be written
        }
        if (!written)
            continue;
        ++count;
        // The nearest object around the change that still stands in the output.
        Json::json_pointer around = changed;
        std::string child;
        // Climbs at least one level, keeping in child the step just left. For /data/list/3/name
        // with item 3 gone from the output, it passes the list, which is no object, and stops at
        // /data with child "list"; the other keys of /data must then be intact. It may end at the
        // root, so good has to be an object.
        do {
            child = around.back();
            around = around.parent_pointer();
        } while (!around.empty() && !(written->contains(around) && written->at(around).is_object() &&
                                      good.at(around).is_object()));
        const Json &before = good.at(around);
        const Json &after = written->at(around);
        for (auto it = before.begin(); it != before.end(); ++it) {
            if (it.key() == child)
                continue;
            // Comparing dumps also catches a changed number kind: 5 and 5.0 are equal as values
            // but not as text.
            if (!after.contains(it.key()) || after[it.key()].dump() != it.value().dump())
                losses << QString::fromStdString(changed.to_string() + ": lost " + around.to_string() + "/" + it.key());
        }
    }
    if (converted)
        *converted = count;
    return losses;
}

void checkRecordShape(const RecordIo &io, const QString &file, const QString &pointer, const QString &kinds) {
    QVERIFY2(io.convertAndWrite, qPrintable("no record class " + io.name + " in the table"));
    const Json reply = loadSandboxData(file);
    const Json::json_pointer at(pointer.toStdString());
    // Checked first because at() throws on a path that does not exist.
    QVERIFY2(reply.contains(at), qPrintable(file + " has nothing at " + pointer));
    const Json &sample = reply.at(at);
    QVERIFY(sample.is_object());
    const std::optional<Json> written = io.convertAndWrite(sample);
    QVERIFY(written.has_value());
    QCOMPARE(QString::fromStdString(written->dump()), QString::fromStdString(sample.dump()));
    QCOMPARE(memberKinds(io, sample), kinds.split(' ', Qt::SkipEmptyParts));
}

void checkWrongTypes(const RecordIo &io, const QString &file) {
    QVERIFY2(io.convertAndWrite, qPrintable("no record class " + io.name + " in the table"));
    const Json reply = loadSandboxData(file);
    QVERIFY(reply.is_object());
    int converted = 0;
    const QStringList losses = wrongTypeLosses(io, reply, &converted);
    QVERIFY2(losses.isEmpty(), qPrintable(losses.mid(0, 10).join('\n')));
    // If no variant converted, the list of losses would be empty as well and the check would pass
    // without having compared anything.
    QVERIFY(converted > 0);
}

} // namespace kelvo::test
