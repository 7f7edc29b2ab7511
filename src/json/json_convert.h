#pragma once

// Turns decoded JSON values into typed values and records. Nothing here throws
// to its caller: what cannot be converted becomes absent (or an empty list)
// and one diagnostic line is printed.

#include "json/json_dom.h"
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
#include <string_view>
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
std::optional<long long> parseInteger(std::string_view text);
std::optional<double> parseReal(std::string_view text);
// One line on the diagnostic console: "asT<Type> what".
void printFailure(const std::string &typeName, const std::string &what);
void printLine(const std::string &line);
// The text of a parsed reply's string as a QString. Rows of a list repeat
// units, classes, colours, tags and dates: a short text read before on this
// thread is shared (one QString, no allocation) instead of made again.
QString replyText(std::string_view s);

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


// The nlohmann tree as the conversions see a value; JsonDomValue is the other
// view. Both answer the same questions, so one set of templates below does
// every coercion and prints every line for both.
class TreeView {
public:
    explicit TreeView(const Json &v) : v_(&v) {}
    bool isNull() const { return v_->is_null(); }
    bool isBool() const { return v_->is_boolean(); }
    bool isInteger() const { return v_->is_number_integer(); }
    bool isBigUnsigned() const {
        return v_->is_number_unsigned() && v_->get<unsigned long long>() > (unsigned long long)LLONG_MAX;
    }
    bool isNumber() const { return v_->is_number(); }
    bool isString() const { return v_->is_string(); }
    bool isArray() const { return v_->is_array(); }
    bool isObject() const { return v_->is_object(); }
    bool boolean() const { return v_->get<bool>(); }
    long long integer() const { return v_->get<long long>(); }
    double real() const { return v_->get<double>(); }
    std::string_view string() const { return v_->get_ref<const std::string &>(); }
    const Json &tree() const { return *v_; }
    std::string text() const { return textForm(*v_); }

    class Iterator {
    public:
        explicit Iterator(Json::const_iterator it) : it_(it) {}
        TreeView operator*() const { return TreeView(*it_); }
        Iterator &operator++() {
            ++it_;
            return *this;
        }
        bool operator!=(const Iterator &other) const { return it_ != other.it_; }

    private:
        Json::const_iterator it_;
    };
    // Only walked for arrays.
    Iterator begin() const { return Iterator(v_->cbegin()); }
    Iterator end() const { return Iterator(v_->cend()); }

private:
    const Json *v_;
};

template <class V>
std::size_t itemCount(const V &value) {
    if constexpr (std::same_as<V, TreeView>)
        return value.tree().size();
    else
        return value.size();
}

template <class T>
T readRecord(const TreeView &value) {
    return T::fromJson(value.tree());
}
template <class T>
T readRecord(const JsonDomValue &value) {
    if constexpr (requires { T::fromDom(value); })
        return T::fromDom(value);
    else
        return T::fromJson(value.tree());
}

template <class T, class V>
std::optional<QList<T>> listNotNull(const V &value);
template <class T, class V>
std::optional<QList<std::optional<T>>> listMaybe(const V &value);

template <class T, class V>
std::optional<T> asT(const V &value) {
    if constexpr (std::same_as<T, QString>) {
        if (value.isString()) {
            const std::string_view s = value.string();
            if constexpr (std::same_as<V, JsonDomValue>)
                return replyText(s);
            else
                return QString::fromUtf8(s.data(), qsizetype(s.size()));
        }
        return QString::fromStdString(value.text());
    } else if constexpr (std::same_as<T, bool>) {
        if (value.isBool())
            return value.boolean();
        std::string form;
        const std::string_view text = value.isString() ? value.string() : std::string_view(form = value.text());
        if (text == "1")
            return true;
        if (text == "0")
            return false;
        return text == "true";
    } else if constexpr (Integer<T>) {
        long long n;
        if (value.isInteger()) {
            if (value.isBigUnsigned()) {
                printFailure(typeName<T>(), "integer out of range: " + value.text());
                return std::nullopt;
            }
            n = value.integer();
        } else {
            std::string form;
            const std::string_view text = value.isString() ? value.string() : std::string_view(form = value.text());
            if (auto i = parseInteger(text)) {
                n = *i;
            } else if (auto d = parseReal(text)) {
                if (!std::isfinite(*d) || *d >= 9.2233720368547758e18 || *d <= -9.2233720368547758e18) {
                    printFailure(typeName<T>(), "Unsupported operation: " + std::string(text) + ".toInt()");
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
        if (value.isNumber())
            return T(value.real());
        std::string form;
        const std::string_view text = value.isString() ? value.string() : std::string_view(form = value.text());
        if (auto d = parseReal(text))
            return T(*d);
        printFailure(typeName<T>(), "FormatException: Invalid double " + std::string(text));
        return std::nullopt;
    } else if constexpr (std::same_as<T, Json>) {
        if (value.isObject())
            return value.tree();
        printFailure(typeName<T>(), "type '" + value.text() + "' is not a subtype of type 'Map<String, dynamic>'");
        return std::nullopt;
    } else if constexpr (RecordType<T>) {
        if (!value.isObject()) {
            printFailure(typeName<T>(), "type '" + value.text() + "' is not a subtype of type 'Map<String, dynamic>'");
            return std::nullopt;
        }
        try {
            return readRecord<T>(value);
        } catch (const std::exception &e) {
            printFailure(typeName<T>(), e.what());
            return std::nullopt;
        }
    } else if constexpr (ListOf<T>::value) {
        return listNotNull<typename ListOf<T>::Item>(value);
    } else {
        static_assert(sizeof(T) == 0, "no conversion for this type");
    }
}

template <class T, class V>
std::optional<T> convert(const V &value) {
    if (value.isNull())
        return std::nullopt;
    return asT<T>(value);
}

template <class T, class V>
std::optional<QList<T>> listNotNull(const V &value) {
    if (value.isNull())
        return std::nullopt;
    if (!value.isArray()) {
        printFailure(typeName<T>(), "type '" + value.text() + "' is not a subtype of type 'List<dynamic>'");
        return QList<T>();
    }
    QList<T> out;
    out.reserve(qsizetype(itemCount(value)));
    for (const auto item : value) {
        auto converted = asT<T>(item);
        if (!converted) {
            printFailure(typeName<T>(), "Null check operator used on a null value");
            return QList<T>();
        }
        out.append(std::move(*converted));
    }
    return out;
}

template <class T, class V>
std::optional<QList<std::optional<T>>> listMaybe(const V &value) {
    if (value.isNull())
        return std::nullopt;
    if (!value.isArray()) {
        printFailure(typeName<T>(), "type '" + value.text() + "' is not a subtype of type 'List<dynamic>'");
        return QList<std::optional<T>>();
    }
    QList<std::optional<T>> out;
    out.reserve(qsizetype(itemCount(value)));
    for (const auto item : value)
        out.append(asT<T>(item));
    return out;
}

template <class M, class V>
std::optional<M> fromJsonAsT(const V &value) {
    if constexpr (ListOf<M>::value) {
        using Item = typename ListOf<M>::Item;
        if (value.isArray()) {
            M out;
            out.reserve(qsizetype(itemCount(value)));
            for (const auto item : value) {
                if (!item.isObject()) {
                    printLine(typeName<M>() + " not found");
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

} // namespace detail

// Both JSON views (the nlohmann tree and a parsed reply's JsonDomValue) read
// through the same templates in detail, so they convert and complain alike.
class JsonConvert {
public:
    // The value as a T, or absent.
    template <class T>
    static std::optional<T> asT(const Json &value) {
        return detail::asT<T>(detail::TreeView(value));
    }
    template <class T>
    static std::optional<T> asT(const JsonDomValue &value) {
        return detail::asT<T>(value);
    }

    // Absent for null, else asT.
    template <class T>
    static std::optional<T> convert(const Json &value) {
        return detail::convert<T>(detail::TreeView(value));
    }
    template <class T>
    static std::optional<T> convert(const JsonDomValue &value) {
        return detail::convert<T>(value);
    }

    // Absent for null; every item must convert, else an empty list.
    template <class T>
    static std::optional<QList<T>> convertListNotNull(const Json &value) {
        return detail::listNotNull<T>(detail::TreeView(value));
    }
    template <class T>
    static std::optional<QList<T>> convertListNotNull(const JsonDomValue &value) {
        return detail::listNotNull<T>(value);
    }

    // Absent for null; items that do not convert stay as absent items.
    template <class T>
    static std::optional<QList<std::optional<T>>> convertList(const Json &value) {
        return detail::listMaybe<T>(detail::TreeView(value));
    }
    template <class T>
    static std::optional<QList<std::optional<T>>> convertList(const JsonDomValue &value) {
        return detail::listMaybe<T>(value);
    }

    // A whole reply (or part of one) as the requested type; a list value gives
    // a list of records.
    template <class M>
    static std::optional<M> fromJsonAsT(const Json &value) {
        return detail::fromJsonAsT<M>(detail::TreeView(value));
    }
    template <class M>
    static std::optional<M> fromJsonAsT(const JsonDomValue &value) {
        return detail::fromJsonAsT<M>(value);
    }

    // Records by class name, for code that names a class at run time.
    using Factory = std::function<std::any(const Json &)>;
    static void registerClass(const char *name, Factory factory);
    static bool isRegistered(const QString &name);
    static std::optional<std::any> fromJsonByName(const QString &name, const Json &value);
};

} // namespace kelvo

using kelvo::JsonConvert;
