/*
 * Turns a record's one member list into reading and writing code. Both readers refuse a value that
 * is not an object, then hand each member and its value to readMember, which picks the conversion
 * by the member's type at compile time. A missing key reads as null in both. Writing goes through
 * writeValue, which calls itself for optionals, required members and list items.
 */
#pragma once

// The generic reading and writing of records; included only by the records'
// .cpp files, each of which instantiates its classes with KELVO_RECORD_IMPL.

#include "json/json_convert.h"

#include <algorithm>
#include <stdexcept>
#include <string_view>
#include <vector>

namespace kelvo::detail {

template <class T>
struct OptOf : std::false_type {};
template <class U>
struct OptOf<std::optional<U>> : std::true_type {
    using Inner = U;
};
template <class T>
struct ReqOf : std::false_type {};
template <class U>
struct ReqOf<Req<U>> : std::true_type {
    using Inner = U;
};

// One converted value of type T from v (either JSON view), or absent.
template <class T, class V>
std::optional<T> readValue(const V &v, const char *key) {
    if constexpr (ListOf<T>::value) {
        using Item = typename ListOf<T>::Item;
        if constexpr (OptOf<Item>::value) {
            // Null passes and is left to listMaybe; a value of another kind, such as a string,
            // throws and so stops the reading of the whole record.
            if (!v.isNull() && !v.isArray())
                throw std::runtime_error(std::string("type '") + v.text() + "' is not a subtype of type 'List<dynamic>?' of '" + key + "'");
            return listMaybe<typename OptOf<Item>::Inner>(v);
        } else {
            return listNotNull<Item>(v);
        }
    } else {
        return convert<T>(v);
    }
}

// An absent result leaves the member as its constructor made it: an optional stays empty, a
// defaulted member keeps its default, and a required one stays unset, to throw only when it is
// read.
template <class M, class V>
void readMember(M &member, const V &v, const char *key) {
    if constexpr (OptOf<M>::value) {
        if (auto x = readValue<typename OptOf<M>::Inner>(v, key))
            member = std::move(*x);
    } else if constexpr (ReqOf<M>::value) {
        if (auto x = readValue<typename ReqOf<M>::Inner>(v, key))
            member = std::move(*x);
    } else if constexpr (std::same_as<M, Json>) {
        member = v.tree(); // any value, held as it came
    } else {
        if (auto x = readValue<M>(v, key))
            member = std::move(*x);
    }
}

// An empty optional writes null instead of dropping its key. A required member that was never set
// throws from get(), so the whole record fails rather than being written in part.
template <class T>
Json writeValue(const T &value) {
    if constexpr (std::same_as<T, QString>)
        return value.toStdString();
    else if constexpr (std::same_as<T, bool> || Integer<T> || std::floating_point<T> || std::same_as<T, Json>)
        return value;
    else if constexpr (RecordType<T>)
        return value.toJson();
    else if constexpr (OptOf<T>::value)
        return value ? writeValue(*value) : Json();
    else if constexpr (ReqOf<T>::value)
        return writeValue(value.get());
    else if constexpr (ListOf<T>::value) {
        Json arr = Json::array();
        for (const auto &item : value)
            arr.push_back(writeValue(item));
        return arr;
    } else
        static_assert(sizeof(T) == 0, "no JSON form for this type");
}

template <class R>
R recordFromJson(const Json &json) {
    if (!json.is_object())
        throw std::runtime_error("type '" + textForm(json) + "' is not a subtype of type 'Map<String, dynamic>'");
    R record;
    // Stands in for missing keys. Being const like the found node, it lets the conditional below
    // pick either one by reference, without copying a subtree.
    static const Json null;
    R::kelvoVisit([&](auto ptr, const char *key) {
        auto it = json.find(key);
        readMember(record.*ptr, TreeView(it == json.end() ? null : *it), key);
    });
    return record;
}

template <class R>
FieldTable fieldTableOf() {
    std::vector<std::string_view> keys;
    R::kelvoVisit([&](auto, const char *key) { keys.emplace_back(key); });
    return FieldTable(std::move(keys));
}

// As recordFromJson, from a parsed reply: one pass over the object's fields,
// then the members in declaration order.
template <class R>
R recordFromDom(const JsonDomValue &json) {
    if (!json.isObject())
        throw std::runtime_error("type '" + json.text() + "' is not a subtype of type 'Map<String, dynamic>'");
    // Built once for each record class, on its first read. The views in it point at the key
    // literals of KELVO_FIELDS, which last as long as the program.
    static const FieldTable table = fieldTableOf<R>();
    JsonDomValue values[R::kelvoFieldCount];
    json.fieldsInto(table, values);
    R record;
    // Slot i belongs to member i because fieldTableOf walked the same kelvoVisit; a different
    // order in either walk would put values into the wrong members.
    int i = 0;
    R::kelvoVisit([&](auto ptr, const char *key) { readMember(record.*ptr, values[i++], key); });
    return record;
}

template <class R>
bool keysDistinct() {
    std::vector<std::string_view> keys;
    R::kelvoVisit([&](auto, const char *key) { keys.emplace_back(key); });
    // Sorting makes equal keys neighbours, the only pairs adjacent_find compares.
    std::sort(keys.begin(), keys.end());
    return std::adjacent_find(keys.begin(), keys.end()) == keys.end();
}

template <class R>
Json recordToJson(const R &record) {
    Json out = Json::object();
    // Distinct keys are appended without a lookup each (which made writing rows
    // of thirty keys and more far slower); a key listed twice keeps its last value.
    static const bool distinct = keysDistinct<R>();
    if (!distinct) {
        R::kelvoVisit([&](auto ptr, const char *key) { out[key] = writeValue(record.*ptr); });
        return out;
    }
    // ordered_map's own emplace searches for the key first; through its vector base, emplace_back
    // just appends.
    auto &fields = static_cast<Json::object_t::Container &>(out.get_ref<Json::object_t &>());
    fields.reserve(R::kelvoFieldCount);
    R::kelvoVisit([&](auto ptr, const char *key) { fields.emplace_back(key, writeValue(record.*ptr)); });
    return out;
}

struct ClassRegistrar {
    ClassRegistrar(const char *name, JsonConvert::Factory factory) { JsonConvert::registerClass(name, std::move(factory)); }
};

} // namespace kelvo::detail

// The registrar is a static object, so a class enters JsonConvert by name while its .cpp is being
// initialized. Type is pasted into the registrar's name, so it must be a plain identifier without
// a namespace prefix.
#define KELVO_RECORD_IMPL(Type)                                                                          \
    Type Type::fromJson(const ::kelvo::Json &json) { return ::kelvo::detail::recordFromJson<Type>(json); } \
    Type Type::fromDom(const ::kelvo::JsonDomValue &json) { return ::kelvo::detail::recordFromDom<Type>(json); } \
    ::kelvo::Json Type::toJson() const { return ::kelvo::detail::recordToJson(*this); }                  \
    static const ::kelvo::detail::ClassRegistrar kelvo_registrar_##Type(                                 \
        #Type, [](const ::kelvo::Json &json) { return std::any(Type::fromJson(json)); });
