#pragma once

// Turns decoded JSON values into typed values and records. Nothing here throws
// to its caller: what cannot be converted becomes absent (or an empty list)
// and one diagnostic line is printed.

#include "json/record.h"

#include <QList>
#include <QString>
#include <any>
#include <climits>
#include <cmath>
#include <limits>
#include <concepts>
#include <functional>
#include <optional>
#include <string>
#include <type_traits>

namespace kelvo {

template <class T>
concept RecordType = requires { T::kelvoName(); };

namespace detail {

template <class T>
struct ListOf : std::false_type {};
template <class U>
struct ListOf<QList<U>> : std::true_type {
    using Item = U;
};

template <class T>
concept Integer = std::integral<T> && !std::same_as<T, bool>;

// The platform's text of a value: digits, shortest reals with ".0", true/false,
// "null", "[a, b]" and "{k: v}".
std::string textForm(const Json &value);
// Integer and real parsing as the service's own client read numbers' texts.
std::optional<long long> parseInteger(const std::string &text);
std::optional<double> parseReal(const std::string &text);
// One line on the diagnostic console: "asT<Type> what".
void printFailure(const std::string &typeName, const std::string &what);
void printLine(const std::string &line);

template <class T>
std::string typeName() {
    if constexpr (std::same_as<T, QString>)
        return "String";
    else if constexpr (std::same_as<T, bool>)
        return "bool";
    else if constexpr (Integer<T>)
        return "int";
    else if constexpr (std::floating_point<T>)
        return "double";
    else if constexpr (std::same_as<T, Json>)
        return "Map<String, dynamic>";
    else if constexpr (RecordType<T>)
        return T::kelvoName();
    else if constexpr (ListOf<T>::value)
        return "List<" + typeName<typename ListOf<T>::Item>() + ">";
    else
        return typeid(T).name();
}

} // namespace detail

class JsonConvert {
public:
    // The value as a T, or absent.
    template <class T>
    static std::optional<T> asT(const Json &value);

    // Absent for null, else asT.
    template <class T>
    static std::optional<T> convert(const Json &value) {
        if (value.is_null())
            return std::nullopt;
        return asT<T>(value);
    }

    // Absent for null; every item must convert, else an empty list.
    template <class T>
    static std::optional<QList<T>> convertListNotNull(const Json &value);

    // Absent for null; items that do not convert stay as absent items.
    template <class T>
    static std::optional<QList<std::optional<T>>> convertList(const Json &value);

    // A whole reply (or part of one) as the requested type; a list value gives
    // a list of records.
    template <class M>
    static std::optional<M> fromJsonAsT(const Json &value);

    // Records by class name, for code that names a class at run time.
    using Factory = std::function<std::any(const Json &)>;
    static void registerClass(const char *name, Factory factory);
    static bool isRegistered(const QString &name);
    static std::optional<std::any> fromJsonByName(const QString &name, const Json &value);
};

template <class T>
std::optional<T> JsonConvert::asT(const Json &value) {
    using namespace detail;
    if constexpr (std::same_as<T, QString>) {
        if (value.is_string())
            return QString::fromStdString(value.get_ref<const std::string &>());
        return QString::fromStdString(textForm(value));
    } else if constexpr (std::same_as<T, bool>) {
        if (value.is_boolean())
            return value.get<bool>();
        const std::string text = value.is_string() ? value.get_ref<const std::string &>() : textForm(value);
        if (text == "1")
            return true;
        if (text == "0")
            return false;
        return text == "true";
    } else if constexpr (Integer<T>) {
        long long n;
        if (value.is_number_integer()) {
            if (value.is_number_unsigned() && value.get<unsigned long long>() > (unsigned long long)LLONG_MAX) {
                printFailure(typeName<T>(), "integer out of range: " + textForm(value));
                return std::nullopt;
            }
            n = value.get<long long>();
        } else {
            const std::string text = value.is_string() ? value.get_ref<const std::string &>() : textForm(value);
            if (auto i = parseInteger(text)) {
                n = *i;
            } else if (auto d = parseReal(text)) {
                if (!std::isfinite(*d) || *d >= 9.2233720368547758e18 || *d <= -9.2233720368547758e18) {
                    printFailure(typeName<T>(), "Unsupported operation: " + text + ".toInt()");
                    return std::nullopt;
                }
                n = (long long)std::trunc(*d);
            } else {
                return std::nullopt; // not a number: absent without a line
            }
        }
        if (n < (long long)std::numeric_limits<T>::min() || n > (long long)std::numeric_limits<T>::max()) {
            printFailure(typeName<T>(), "integer out of range: " + std::to_string(n));
            return std::nullopt;
        }
        return T(n);
    } else if constexpr (std::floating_point<T>) {
        if (value.is_number())
            return T(value.get<double>());
        const std::string text = value.is_string() ? value.get_ref<const std::string &>() : textForm(value);
        if (auto d = parseReal(text))
            return T(*d);
        printFailure(typeName<T>(), "FormatException: Invalid double " + text);
        return std::nullopt;
    } else if constexpr (std::same_as<T, Json>) {
        if (value.is_object())
            return value;
        printFailure(typeName<T>(), "type '" + textForm(value) + "' is not a subtype of type 'Map<String, dynamic>'");
        return std::nullopt;
    } else if constexpr (RecordType<T>) {
        if (!value.is_object()) {
            printFailure(typeName<T>(), "type '" + textForm(value) + "' is not a subtype of type 'Map<String, dynamic>'");
            return std::nullopt;
        }
        try {
            return T::fromJson(value);
        } catch (const std::exception &e) {
            printFailure(typeName<T>(), e.what());
            return std::nullopt;
        }
    } else if constexpr (ListOf<T>::value) {
        return convertListNotNull<typename ListOf<T>::Item>(value);
    } else {
        static_assert(sizeof(T) == 0, "no conversion for this type");
    }
}

template <class T>
std::optional<QList<T>> JsonConvert::convertListNotNull(const Json &value) {
    if (value.is_null())
        return std::nullopt;
    if (!value.is_array()) {
        detail::printFailure(detail::typeName<T>(), "type '" + detail::textForm(value) + "' is not a subtype of type 'List<dynamic>'");
        return QList<T>();
    }
    QList<T> out;
    out.reserve(qsizetype(value.size()));
    for (const auto &item : value) {
        auto converted = asT<T>(item);
        if (!converted) {
            detail::printFailure(detail::typeName<T>(), "Null check operator used on a null value");
            return QList<T>();
        }
        out.append(std::move(*converted));
    }
    return out;
}

template <class T>
std::optional<QList<std::optional<T>>> JsonConvert::convertList(const Json &value) {
    if (value.is_null())
        return std::nullopt;
    if (!value.is_array()) {
        detail::printFailure(detail::typeName<T>(), "type '" + detail::textForm(value) + "' is not a subtype of type 'List<dynamic>'");
        return QList<std::optional<T>>();
    }
    QList<std::optional<T>> out;
    out.reserve(qsizetype(value.size()));
    for (const auto &item : value)
        out.append(asT<T>(item));
    return out;
}

template <class M>
std::optional<M> JsonConvert::fromJsonAsT(const Json &value) {
    if constexpr (detail::ListOf<M>::value) {
        using Item = typename detail::ListOf<M>::Item;
        if (value.is_array()) {
            M out;
            out.reserve(qsizetype(value.size()));
            for (const auto &item : value) {
                if (!item.is_object()) {
                    detail::printLine(detail::typeName<M>() + " not found");
                    return std::nullopt;
                }
                auto converted = asT<Item>(item);
                if (!converted)
                    return std::nullopt;
                out.append(std::move(*converted));
            }
            return out;
        }
        return asT<M>(value);
    } else {
        return asT<M>(value);
    }
}

} // namespace kelvo

using kelvo::JsonConvert;
