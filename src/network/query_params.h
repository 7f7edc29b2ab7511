#pragma once

#include <QList>
#include <QString>
#include <concepts>
#include <initializer_list>
#include <nlohmann/json_fwd.hpp>
#include <optional>
#include <utility>

class QDateTime;

// One query value in its text form. Absent (key alone, "page") and the empty
// text ("page=") stay distinct.
class QueryValue {
public:
    QueryValue(std::nullopt_t) {}
    QueryValue(const QString &text) : text_(text) {}
    QueryValue(const char *text) : text_(QString::fromUtf8(text)) {}
    QueryValue(bool value) : text_(value ? QStringLiteral("true") : QStringLiteral("false")) {}
    template <std::integral I>
        requires(!std::same_as<I, bool>)
    QueryValue(I value) : text_(QString::number(value)) {}
    QueryValue(double value);
    // Local date-time text with milliseconds: 2024-03-15 23:59:59.000.
    QueryValue(const QDateTime &value);
    template <class T>
    QueryValue(const std::optional<T> &value) {
        if (value)
            *this = QueryValue(*value);
    }

    const std::optional<QString> &text() const { return text_; }

private:
    std::optional<QString> text_;
};

// The query of a request: an ordered list of pairs, as the caller gave them.
class QueryParams {
public:
    struct Item {
        QString key;
        std::optional<QString> value;
        bool operator==(const Item &) const = default;
    };

    QueryParams() = default;
    QueryParams(std::initializer_list<std::pair<QString, QueryValue>> items);
    // From a JSON object: texts as they are, numbers and booleans in their text
    // form, null as absent, lists and maps as compact JSON.
    static QueryParams fromJson(const nlohmann::ordered_json &map);

    // Replaces the value of the first entry with that key in place, else appends.
    void set(const QString &key, const QueryValue &value);
    std::optional<QString> value(const QString &key) const;
    bool contains(const QString &key) const;

    const QList<Item> &items() const { return items_; }
    bool isEmpty() const { return items_.isEmpty(); }

    // "a=1&b&c=" with keys and values percent-encoded (only unreserved
    // characters are left as they are, so "+" travels as %2B).
    QByteArray encoded() const;

    bool operator==(const QueryParams &) const = default;

private:
    QList<Item> items_;
};
