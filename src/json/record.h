#pragma once

// Building blocks of server records. A record declares its members in the
// server's key order and lists them once with KELVO_FIELDS; generic code in
// record_io.h reads and writes every record from that one list.
//
//   struct UnitData {
//       KELVO_REQ(int, defaultSpecId);           // required: reading it unset throws
//       QString name;                            // defaulted
//       Opt<double> unitRate;                    // optional (null when absent)
//       QList<UnitDataSpecList> specList;        // defaulted list; one bad item empties it
//       QList<Opt<int>> picks;                   // list whose items may be absent
//       Opt<Json> arguments;                     // string-keyed map (an object or absent)
//       Json imageBytes;                         // any value, held unconverted
//       KELVO_FIELDS(UnitData, (defaultSpecId, "default_spec_id"), (name, "name"), ...)
//   };
//
// and in unit_entity.cpp: KELVO_RECORD_IMPL(UnitData)

#include "json/pp_foreach.h"

#include <QList>
#include <QString>
#include <nlohmann/json.hpp>
#include <optional>
#include <stdexcept>
#include <string>

namespace kelvo {

using Json = nlohmann::ordered_json;

template <class T>
using Opt = std::optional<T>;

class JsonDomValue; // a value of a reply parsed for records (json_dom.h)

// Reading a required member before it was set.
class UninitializedMember : public std::runtime_error {
public:
    explicit UninitializedMember(const char *member)
        : std::runtime_error(std::string("LateInitializationError: Field '") + member + "' has not been initialized.") {}
};

template <class T>
class Req {
public:
    explicit Req(const char *name) : name_(name) {}
    Req(const char *name, T value) : value_(std::move(value)), name_(name) {}

    const T &get() const {
        if (!value_)
            throw UninitializedMember(name_);
        return *value_;
    }
    T &get() {
        if (!value_)
            throw UninitializedMember(name_);
        return *value_;
    }
    const T &operator*() const { return get(); }
    T &operator*() { return get(); }
    const T *operator->() const { return &get(); }
    T *operator->() { return &get(); }

    Req &operator=(T value) {
        value_ = std::move(value);
        return *this;
    }
    bool isSet() const { return value_.has_value(); }
    void reset() { value_.reset(); }
    const std::optional<T> &raw() const { return value_; }
    const char *name() const { return name_; }

    bool operator==(const Req &other) const { return value_ == other.value_; }

private:
    std::optional<T> value_;
    const char *name_;
};

} // namespace kelvo

using kelvo::Json;
using kelvo::Opt;
using kelvo::Req;

#define KELVO_REQ(Type, member) ::kelvo::Req<Type> member{#member}

#define KELVO_FIELD_ONE_(T, member, key) visit(&T::member, key);
#define KELVO_FIELD_ENTRY_(T, pair) KELVO_PP_CALL(KELVO_FIELD_ONE_, T, KELVO_PP_STRIP pair)

// Declares the field table, the conversions and equality of a record.
#define KELVO_FIELDS(Type, ...)                                                   \
    template <class Visitor>                                                      \
    static void kelvoVisit(Visitor &&visit) {                                     \
        KELVO_FOREACH(KELVO_FIELD_ENTRY_, Type, __VA_ARGS__)                      \
    }                                                                             \
    static constexpr const char *kelvoName() { return #Type; }                    \
    static constexpr int kelvoFieldCount = KELVO_PP_NARG(__VA_ARGS__);            \
    static Type fromJson(const ::kelvo::Json &json);                              \
    static Type fromDom(const ::kelvo::JsonDomValue &json);                       \
    ::kelvo::Json toJson() const;                                                 \
    bool operator==(const Type &) const = default;
