#pragma once

// The bill, home dashboard and report records as tables: for each class, where its
// sample stands in a sandbox reply and its shape, which the family tests turn
// into rows of RecordFamilyTest.

#include "record_checks.h"
#include "support/json_fixtures.h"

#include <QList>
#include <QStringList>

namespace kelvo::test {

// Marks a required member in a shape.
inline const Json kRequired = "<required>";

// A record class, where its sample stands in `file` ("" for the whole reply,
// whose class is the envelope), and its shape: its keys in order, each holding
// what a missing key leaves: null (optional), the default, or kRequired. A null
// shape lists a further reply of a family whose classes are already shaped.
struct RecordShape {
    RecordKind kind;
    const char *file;
    const char *pointer;
    Json shape;
};

// A shape whose members are all optional.
inline Json nullShape(std::initializer_list<const char *> keys) {
    Json shape = Json::object();
    for (const char *key : keys)
        shape[key] = nullptr;
    return shape;
}

// The envelopes: data, msg and retCode, all optional or all required.
inline const Json kOptionalEnvelope = nullShape({"data", "msg", "retCode"});
inline const Json kRequiredEnvelope{{"data", kRequired}, {"msg", kRequired}, {"retCode", kRequired}};

// The value at `pointer` in a sample reply ("/data/0").
inline Json sampleOf(const char *file, const char *pointer) {
    return loadReplySample(file).at(Json::json_pointer(pointer));
}

inline QStringList requiredOf(const Json &shape) {
    QStringList keys;
    for (auto it = shape.begin(); it != shape.end(); ++it)
        if (it.value() == kRequired)
            keys << QString::fromStdString(it.key());
    return keys;
}

inline Json defaultsOf(const Json &shape) {
    Json defaults = Json::object();
    for (auto it = shape.begin(); it != shape.end(); ++it)
        if (!it.value().is_null() && it.value() != kRequired)
            defaults[it.key()] = it.value();
    return defaults;
}

QList<RecordShape> billShapes();
QList<RecordShape> homeShapes();
QList<RecordShape> reportShapes();

// RecordFamilyTest over one of those tables.
class ShapedFamilyTest : public RecordFamilyTest {
protected:
    explicit ShapedFamilyTest(QList<RecordShape> shapes) : shapes_(std::move(shapes)) {}

    void replyRows() override {
        for (const RecordShape &s : shapes_)
            if (!*s.pointer)
                replyRow(s.kind, s.file);
    }
    void kindRows() override {
        for (const RecordShape &s : shapes_)
            if (!s.shape.is_null())
                kindRow(s.kind, s.file, s.pointer, requiredOf(s.shape), defaultsOf(s.shape).dump().c_str());
    }

private:
    QList<RecordShape> shapes_;
};

} // namespace kelvo::test
