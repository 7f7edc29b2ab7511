#pragma once

#include <QList>
#include <QString>
#include <nlohmann/json.hpp>

namespace kelvo::test {

using Json = nlohmann::ordered_json;

// A reply from sandbox/data/ (name relative to that folder, e.g. "base/unit_list.json").
// Fails the calling test through QFAIL-free means: returns null and warns when missing.
Json loadSandboxData(const QString &name);

// A sample reply the record tests read: one of tests/fixtures/ (the sample
// replies no sandbox route answers, e.g. "report/stock_list.json"), else the
// sandbox's data file of that name.
Json loadReplySample(const QString &name);

// Copies of `value` in which one member, list item or the whole value at a time is
// replaced by values of other JSON kinds (text, integer, real, boolean, null, list,
// object). Feeding each to a record's conversion checks it never crashes.
QList<Json> wrongTypeVariants(const Json &value, int limit = 2000);

// The value with every list cut down to the items that bring a member path or a
// kind of value (integer, real, text, empty list …) no earlier item of that list
// had: the same cases for a reader, without the repeats a long reply carries.
Json distinctShapes(const Json &value);

// The keys of an object in their order.
QStringList keysOf(const Json &object);

} // namespace kelvo::test
