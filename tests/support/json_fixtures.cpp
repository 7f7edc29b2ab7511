/*
 * Reads JSON replies from disk and derives test inputs from them. One route walks a value
 * recursively by JSON pointer and copies it with a single spot replaced by another type; the other
 * trims lists to items that show something new, judged by sets of path-and-kind strings. Input
 * values are left unchanged, and only the fixed table of replacements is kept between calls.
 */
#include "support/json_fixtures.h"

#include "sandbox_data.h"

#include <QFile>
#include <QSet>
#include <QtGlobal>

namespace kelvo::test {

Json loadSandboxData(const QString &name) {
    QFile f(sandboxDataDir() + QLatin1Char('/') + name);
    if (!f.open(QIODevice::ReadOnly)) {
        qWarning("sandbox data file missing: %s", qPrintable(f.fileName()));
        return Json();
    }
    const QByteArray bytes = f.readAll();
    // With exceptions off, malformed text gives a discarded value, which is neither null nor an
    // object, so callers must check the type before reading members.
    return Json::parse(bytes.constData(), bytes.constData() + bytes.size(), nullptr, false);
}

static const QList<Json> &replacements() {
    static const QList<Json> values{Json("text"), Json("12.5"), Json(7), Json(-3.75), Json(true), Json(nullptr),
                                    Json::array({1, "x", nullptr}), Json::object({{"k", 1}})};
    return values;
}

// Goes depth first from the root, so once limit is reached, members later in the value get no
// variants.
static void collect(const Json &root, Json::json_pointer at, QList<Json> &out, int limit) {
    if (out.size() >= limit)
        return;
    const Json &here = root.at(at);
    for (const Json &r : replacements()) {
        // nlohmann keeps signed and unsigned integers as separate types: a parsed 5 is unsigned
        // and Json(7) signed, so 5 is replaced by 7 too. A text skips both texts and yields six
        // variants.
        if (r.type() == here.type())
            continue;
        Json copy = root;
        copy.at(at) = r;
        out.append(std::move(copy));
        if (out.size() >= limit)
            return;
    }
    if (here.is_object()) {
        for (auto it = here.begin(); it != here.end(); ++it)
            collect(root, at / it.key(), out, limit);
    } else if (here.is_array()) {
        for (size_t i = 0; i < here.size(); ++i)
            collect(root, at / i, out, limit);
    }
}

namespace {

QString kindName(const Json &v) {
    if (v.is_array())
        return v.empty() ? QStringLiteral("[]") : QStringLiteral("[…]");
    if (v.is_object())
        return v.empty() ? QStringLiteral("{}") : QStringLiteral("{…}");
    return QString::fromLatin1(v.type_name()) + (v.is_number_float() ? "f" : v.is_number_unsigned() ? "u" : "");
}

// Every member path of v (list positions folded to "*") with the kind found there.
void shapesOf(const Json &v, const QString &at, QSet<QString> &out) {
    out.insert(at + '=' + kindName(v));
    if (v.is_object())
        for (auto it = v.begin(); it != v.end(); ++it)
            shapesOf(it.value(), at + '/' + QString::fromStdString(it.key()), out);
    else if (v.is_array())
        for (const Json &item : v)
            shapesOf(item, at + "/*", out);
}

} // namespace

Json distinctShapes(const Json &value) {
    if (value.is_object()) {
        Json out = Json::object();
        for (auto it = value.begin(); it != value.end(); ++it)
            out[it.key()] = distinctShapes(it.value());
        return out;
    }
    if (!value.is_array())
        return value;
    Json out = Json::array();
    QSet<QString> seen;
    for (const Json &item : value) {
        QSet<QString> shapes;
        shapesOf(item, QString(), shapes);
        // Compared with the shapes of all items kept so far, not item by item:
        // [{"a":1},{"a":2},{"a":2.5}] keeps the first and the third.
        if (!out.empty() && shapes.subtract(seen).isEmpty())
            continue;
        shapesOf(item, QString(), seen);
        out.push_back(distinctShapes(item));
    }
    return out;
}

Json loadReplySample(const QString &name) {
    // tests/fixtures lies two folders above sandbox/data in the checkout
    const QString fixture = sandboxDataDir() + QStringLiteral("/../../tests/fixtures/") + name;
    if (!QFile::exists(fixture))
        return loadSandboxData(name);
    QFile f(fixture);
    // A fixture that exists but cannot be opened gives null without a warning; the sandbox file is
    // not tried then.
    if (!f.open(QIODevice::ReadOnly))
        return Json();
    const QByteArray bytes = f.readAll();
    return Json::parse(bytes.constData(), bytes.constData() + bytes.size(), nullptr, false);
}

QList<Json> wrongTypeVariants(const Json &value, int limit) {
    QList<Json> out;
    collect(value, Json::json_pointer(), out, limit);
    return out;
}

QStringList keysOf(const Json &object) {
    QStringList keys;
    if (object.is_object())
        for (auto it = object.begin(); it != object.end(); ++it)
            keys << QString::fromStdString(it.key());
    return keys;
}

} // namespace kelvo::test
