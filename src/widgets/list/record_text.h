#pragma once

#include <QString>
#include <nlohmann/json.hpp>

// The text of a record map's value under `key`: texts as they are, numbers
// and the rest in their JSON form, the empty text when absent or null.
inline QString recordText(const nlohmann::ordered_json &record, const QString &key) {
    const auto it = record.find(key.toStdString());
    if (it == record.end() || it->is_null())
        return {};
    if (it->is_string())
        return QString::fromStdString(it->get<std::string>());
    return QString::fromStdString(it->dump());
}
