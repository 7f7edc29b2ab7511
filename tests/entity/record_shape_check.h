#pragma once

// Checks shared by the record tests: a record's keys, their kinds and their
// round trip against a sample object, and a whole reply fed with wrong JSON kinds.

#include "json/json_convert.h"
#include "json/record_io.h"

#include <QList>
#include <QString>
#include <QtGlobal>

namespace kelvo::test {

// Drops the diagnostic lines of conversions that are meant to fail, while it lives.
struct QuietLog {
    QtMessageHandler previous = qInstallMessageHandler([](QtMsgType, const QMessageLogContext &, const QString &) {});
    ~QuietLog() { qInstallMessageHandler(previous); }
};

// Marks a required member in a shape.
inline const Json kRequired = "<required>";

// What a record class gives back for an object: its toJson after conversion by
// the mapping core, absent when the conversion made it absent. Throws
// UninitializedMember when a required member is unset.
using Rewrite = Opt<Json> (*)(const Json &);

template <class T>
Opt<Json> rewrite(const Json &json) {
    auto record = JsonConvert::fromJsonAsT<T>(json);
    return record ? Opt<Json>(record->toJson()) : std::nullopt;
}

// One record class, a sample of it in a sandbox reply (the envelope's sample is
// the whole reply), and its shape (see checkShape).
struct RecordShape {
    const char *className;
    Rewrite rewrite;
    const char *file;
    const char *pointer;
    Json shape;
};

// An object whose keys all hold null (a record whose members are all optional).
Json nullShape(std::initializer_list<const char *> keys);

// The shape of a record is an object of its keys in order, each holding what a
// missing key leaves: null (optional), the default value, or kRequired.
// `sample` must carry every key of the shape in its order and come back from
// the record unchanged; then each key in turn is dropped and set to null.
// Returns "" or what failed.
QString checkShape(const Json &sample, const Json &shape, Rewrite rewrite);

// Each wrong-kind variant of `reply` converts without crashing, and the record
// read from it differs from the one read from `reply` only where the variant
// put its wrong value (that member, or the list or record holding it when the
// rules of conversion empty or drop it). Returns "" or what failed.
QString checkWrongTypes(const Json &reply, Rewrite rewrite);

// Data rows for checkShapes and checkReplies: one per shape, one per whole reply.
void addShapeRows(const QList<RecordShape> &shapes);
void addReplyRows(const QList<RecordShape> &shapes);
// The test functions over those rows (column "index" into `shapes`).
void checkShapes(const QList<RecordShape> &shapes);
void checkReplies(const QList<RecordShape> &shapes);

// The member name of a key: "bill_qty" gives "billQty".
QString memberOf(const QString &key);

} // namespace kelvo::test
