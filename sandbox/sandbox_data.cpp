/*
 * Loads demo data files as JSON and looks up items in them. The first request for a name reads and
 * parses the file into a cache that later requests answer from; a failed load throws before
 * anything is cached, so the next request tries again.
 */
#include "sandbox_data.h"

#include <QFile>
#include <QHash>
#include <stdexcept>

QString sandboxDataDir() { return QStringLiteral(KELVO_SANDBOX_DATA_DIR); }

const nlohmann::ordered_json &sandboxData(const QString &name) {
    static QHash<QString, nlohmann::ordered_json> cache;
    if (const auto it = cache.constFind(name); it != cache.constEnd())
        return *it;
    QFile file(sandboxDataDir() + QLatin1Char('/') + name);
    if (!file.open(QIODevice::ReadOnly))
        throw std::runtime_error("no demo data " + name.toStdString());
    const QByteArray text = file.readAll();
    // Parsing with exceptions off returns a discarded value for bad text, which the check below
    // turns into the error.
    auto json = nlohmann::ordered_json::parse(text.constData(), text.constData() + text.size(), nullptr, false);
    if (json.is_discarded())
        throw std::runtime_error("demo data " + name.toStdString() + " is no JSON");
    return *cache.insert(name, std::move(json));
}

nlohmann::ordered_json sandboxFind(const nlohmann::ordered_json &list, const char *key,
                                   const nlohmann::ordered_json &value) {
    if (!list.is_array())
        return nullptr;
    for (const auto &item : list)
        if (item.is_object() && item.contains(key) && item[key] == value)
            return item;
    return nullptr;
}
