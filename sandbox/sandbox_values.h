#pragma once

#include "sandbox_server.h"

#include <QDateTime>
#include <QList>
#include <algorithm>
#include <cmath>
#include <QString>
#include <nlohmann/json.hpp>
#include <optional>
#include <vector>

// The one set of readers of requests, their bodies and stored records: each
// name has one meaning in every route.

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

// Removes the items of a JSON list for which `drop` holds; how many went.
template <class Pred>
inline size_t sandboxEraseIf(nlohmann::ordered_json &list, Pred drop) {
    if (!list.is_array())
        return 0;
    const auto end = std::remove_if(list.begin(), list.end(), drop);
    const auto gone = static_cast<size_t>(std::distance(end, list.end()));
    list.erase(end, list.end());
    return gone;
}

// Members of stored records and request bodies. intOf, numOf and textOf read
// leniently: 0 or "" where the member is missing or of another kind.
namespace sandbox_json {
// Two UTF-8 texts in the order of their UTF-16 forms (QString::compare's),
// without making them: bytes order as code points do, except that a character
// beyond U+FFFF (a four-byte one, led by F0–F4) comes before U+E000–U+FFFF
// (led by EE or EF) in UTF-16.
inline int utf16Compare(const std::string &a, const std::string &b) {
    const std::size_t n = std::min(a.size(), b.size());
    std::size_t i = 0;
    while (i < n && a[i] == b[i])
        ++i;
    if (i == n)
        return a.size() < b.size() ? -1 : a.size() > b.size();
    const auto x = static_cast<unsigned char>(a[i]), y = static_cast<unsigned char>(b[i]);
    const auto beyond = [](unsigned char c) { return c >= 0xF0; };
    const auto high = [](unsigned char c) { return c == 0xEE || c == 0xEF; };
    if ((beyond(x) && high(y)) || (high(x) && beyond(y)))
        return beyond(x) ? -1 : 1;
    return x < y ? -1 : 1;
}

inline int intOf(const nlohmann::ordered_json &j, const char *key) {
    const auto it = j.find(key);
    return it != j.end() && it->is_number() ? it->get<int>() : 0;
}
inline double numOf(const nlohmann::ordered_json &j, const char *key) {
    const auto it = j.find(key);
    return it != j.end() && it->is_number() ? it->get<double>() : 0.0;
}
inline QString textOf(const nlohmann::ordered_json &j, const char *key) {
    const auto it = j.find(key);
    return it != j.end() && it->is_string() ? QString::fromStdString(it->get<std::string>()) : QString();
}
// The text without the blanks at its ends ("" as textOf).
inline QString trimmedOf(const nlohmann::ordered_json &j, const char *key) { return textOf(j, key).trimmed(); }
// The text as the JSON holds it ("" as textOf).
inline std::string stdTextOf(const nlohmann::ordered_json &j, const char *key) {
    const auto it = j.find(key);
    return it != j.end() && it->is_string() ? it->get<std::string>() : std::string();
}
// A whole number member; none when it is missing or anything else (1.5, "1", null).
inline std::optional<int> wholeOf(const nlohmann::ordered_json &j, const char *key) {
    const auto it = j.find(key);
    return it != j.end() && it->is_number_integer() ? std::optional<int>(it->get<int>()) : std::nullopt;
}
// An id as the service stores it: the whole number, or null for none or 0.
inline nlohmann::ordered_json idOf(const nlohmann::ordered_json &j, const char *key) {
    const int id = wholeOf(j, key).value_or(0);
    return id ? nlohmann::ordered_json(id) : nlohmann::ordered_json();
}
// A list member, copied; empty when it is no list.
inline nlohmann::ordered_json listOf(const nlohmann::ordered_json &j, const char *key) {
    const auto it = j.find(key);
    return it != j.end() && it->is_array() ? *it : nlohmann::ordered_json::array();
}
// Money to the cent, quantities to the sixth decimal (without binary noise).
inline double cents(double v) { return std::round(v * 100) / 100; }
inline double tidy(double qty) { return std::round(qty * 1e6) / 1e6; }
// "2025-06-10 09:00:00" (or a day alone) moved by `days`; a text that is no date stays.
inline void moveDate(nlohmann::ordered_json &value, qint64 days) {
    if (!value.is_string())
        return;
    const QString text = QString::fromStdString(value.get<std::string>());
    const QDate day = QDate::fromString(text.left(10), Qt::ISODate);
    if (day.isValid())
        value = (day.addDays(days).toString(Qt::ISODate) + text.mid(10)).toStdString();
}
} // namespace sandbox_json

// Query values of a request.
namespace sandbox_query {
// A whole number; none when the key is missing or holds anything else.
inline std::optional<int> intOf(const SandboxRequest &r, const char *key) {
    bool digits = false;
    const int v = r.queryValue(QString::fromLatin1(key)).toInt(&digits);
    return digits ? std::optional<int>(v) : std::nullopt;
}
// A time "yyyy-MM-dd HH:mm:ss.zzz" or "yyyy-MM-dd HH:mm:ss"; none for anything else.
inline std::optional<QDateTime> timeOf(const SandboxRequest &r, const char *key) {
    const QString text = r.queryValue(QString::fromLatin1(key));
    for (const QString &f : {QStringLiteral("yyyy-MM-dd HH:mm:ss.zzz"), QStringLiteral("yyyy-MM-dd HH:mm:ss")}) {
        const QDateTime t = QDateTime::fromString(text, f);
        if (t.isValid())
            return t;
    }
    return std::nullopt;
}
} // namespace sandbox_query

// Listed partners and records: newest first (by creation time, then by id),
// and one page (from 1) of them, each written by `row`.
inline bool sandboxNewerFirst(const nlohmann::ordered_json &a, const nlohmann::ordered_json &b) {
    const QString ca = sandbox_json::textOf(a, "create_time"), cb = sandbox_json::textOf(b, "create_time");
    return ca != cb ? ca > cb : a.value("id", 0) > b.value("id", 0);
}

template <class Row>
nlohmann::ordered_json sandboxPage(const std::vector<const nlohmann::ordered_json *> &found, int page, int pageSize,
                                   Row row) {
    nlohmann::ordered_json rows = nlohmann::ordered_json::array();
    for (size_t i = size_t(std::max(page - 1, 0)) * size_t(std::max(pageSize, 0));
         i < found.size() && rows.size() < size_t(pageSize); ++i)
        rows.push_back(row(*found[i]));
    return rows;
}

// The record of a JSON list with this "id", to change in place; none when absent.
inline nlohmann::ordered_json *sandboxAt(nlohmann::ordered_json &list, int id) {
    for (auto &record : list)
        if (sandbox_json::intOf(record, "id") == id)
            return &record;
    return nullptr;
}
