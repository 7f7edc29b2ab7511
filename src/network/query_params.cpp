/*
 * Keeps a request's query as an ordered list of keys with optional texts, and encodes it for the
 * URL. The list constructor, fromJson and later changes go through set, so a key appears once at
 * most. Order counts both in the encoded text and in comparison.
 */
#include "network/query_params.h"

#include "json/compact_json.h"
#include "json/number_text.h"
#include "util/date_utils.h"

#include <QDateTime>
#include <QUrl>
#include <nlohmann/json.hpp>

QueryValue::QueryValue(double value) : text_(kelvo::realQText(value)) {}

QueryValue::QueryValue(const QDateTime &value) : text_(timeToStr(value, QStringLiteral("yyyy-MM-dd HH:mm:ss.zzz"))) {}

QueryParams::QueryParams(std::initializer_list<std::pair<QString, QueryValue>> items) {
    // A repeated key keeps its first place and takes the last value: a=1, b=2, a=3 becomes a=3,
    // b=2.
    for (const auto &[k, v] : items)
        set(k, v);
}

QueryParams QueryParams::fromJson(const nlohmann::ordered_json &map) {
    QueryParams out;
    if (!map.is_object())
        return out;
    for (const auto &[k, v] : map.items()) {
        const QString key = QString::fromStdString(k);
        // Strings are taken unquoted, as their JSON form would bring quotes and escapes into the
        // query.
        if (v.is_null())
            out.set(key, std::nullopt);
        else if (v.is_string())
            out.set(key, QString::fromStdString(v.get<std::string>()));
        else
            out.set(key, QString::fromStdString(kelvo::compactJson(v)));
    }
    return out;
}

void QueryParams::set(const QString &key, const QueryValue &value) {
    for (auto &item : items_) {
        if (item.key == key) {
            item.value = value.text();
            return;
        }
    }
    items_.append({key, value.text()});
}

// A key stored without a value gives the same result as a missing key; contains tells the two
// apart.
std::optional<QString> QueryParams::value(const QString &key) const {
    for (const auto &item : items_)
        if (item.key == key)
            return item.value;
    return std::nullopt;
}

bool QueryParams::contains(const QString &key) const {
    for (const auto &item : items_)
        if (item.key == key)
            return true;
    return false;
}

QByteArray QueryParams::encoded() const {
    QByteArray out;
    for (const auto &item : items_) {
        if (!out.isEmpty())
            out += '&';
        // The key "a b" with the value "1+1" gives a%20b=1%2B1.
        out += QUrl::toPercentEncoding(item.key);
        if (item.value) {
            out += '=';
            out += QUrl::toPercentEncoding(*item.value);
        }
    }
    return out;
}
