#include "support/json_fixtures.h"

#include "sandbox_data.h"

#include <QFile>
#include <QtGlobal>

namespace kelvo::test {

Json loadSandboxData(const QString &name) {
    QFile f(sandboxDataDir() + QLatin1Char('/') + name);
    if (!f.open(QIODevice::ReadOnly)) {
        qWarning("sandbox data file missing: %s", qPrintable(f.fileName()));
        return Json();
    }
    const QByteArray bytes = f.readAll();
    return Json::parse(bytes.constData(), bytes.constData() + bytes.size(), nullptr, false);
}

static const QList<Json> &replacements() {
    static const QList<Json> values{Json("text"), Json("12.5"), Json(7), Json(-3.75), Json(true), Json(nullptr),
                                    Json::array({1, "x", nullptr}), Json::object({{"k", 1}})};
    return values;
}

static void collect(const Json &root, Json::json_pointer at, QList<Json> &out, int limit) {
    if (out.size() >= limit)
        return;
    const Json &here = root.at(at);
    for (const Json &r : replacements()) {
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
