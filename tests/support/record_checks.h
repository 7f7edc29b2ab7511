#pragma once

// Table-driven checks of server records: one row per record class names the
// class, a reply under sandbox/data/ and where in it the record stands.

#include "json/json_convert.h"

#include <QHash>
#include <QString>
#include <QStringList>
#include <optional>

namespace kelvo::test {

// A record class seen through its JSON form.
struct RecordIo {
    QString name;
    // The value converted as the mapping core converts it (absent when it cannot
    // be) and written back with toJson; throws UninitializedMember when a
    // required member stayed unset.
    std::optional<Json> (*convertAndWrite)(const Json &value) = nullptr;
};

template <class R>
RecordIo recordIo() {
    return {QString::fromLatin1(R::kelvoName()), [](const Json &value) -> std::optional<Json> {
                auto record = JsonConvert::fromJsonAsT<R>(value);
                if (!record)
                    return std::nullopt;
                return record->toJson();
            }};
}

template <class... R>
QHash<QString, RecordIo> recordIoTable() {
    return {{QString::fromLatin1(R::kelvoName()), recordIo<R>()}...};
}

// The kind of every member, in the order of the sample's keys, found by reading
// the complete sample with one key dropped at a time: "key" optional (written
// as null), "key!" required (writing fails), "key=<json>" defaulted to <json>.
QStringList memberKinds(const RecordIo &io, const Json &sample);

// Converts every wrong-type variant of `good` and reports each variant whose
// conversion lost a member that the variant did not touch (the nearest record
// around the changed value must keep its other keys). `converted` counts the
// variants that converted and could be written.
QStringList wrongTypeLosses(const RecordIo &io, const Json &good, int *converted = nullptr);

// One row of a shape table: the record at `pointer` of the reply `file` is
// written back unchanged (same keys, order, values and number kinds) and its
// members have the kinds `kinds` (space-separated, as memberKinds gives them).
// Fails the running test through QTest when not.
void checkRecordShape(const RecordIo &io, const QString &file, const QString &pointer, const QString &kinds);

// Every wrong-type variant of the reply `file` converts to the envelope `io`
// without a crash, and what the variant did not touch is still read.
void checkWrongTypes(const RecordIo &io, const QString &file);

} // namespace kelvo::test
