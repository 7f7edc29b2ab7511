#pragma once

#include <QList>
#include <QString>
#include <nlohmann/json.hpp>
#include <optional>

// Values of request bodies as the client sends them.

// A price: a number or its text; none for anything else.
inline std::optional<double> sandboxPrice(const nlohmann::ordered_json &v) {
    if (v.is_number())
        return v.get<double>();
    if (v.is_string()) {
        bool digits = false;
        const double d = QString::fromStdString(v.get<std::string>()).toDouble(&digits);
        if (digits)
            return d;
    }
    return std::nullopt;
}

// The whole numbers of a list key: empty when the key is missing or null, none
// when it holds anything but a list of whole numbers.
inline std::optional<QList<int>> sandboxIdList(const nlohmann::ordered_json &body, const char *key) {
    QList<int> ids;
    const auto it = body.is_object() ? body.find(key) : body.end();
    if (!body.is_object() || it == body.end() || it->is_null())
        return ids;
    if (!it->is_array())
        return std::nullopt;
    for (const auto &v : *it) {
        if (!v.is_number_integer())
            return std::nullopt;
        ids.append(v.get<int>());
    }
    return ids;
}
