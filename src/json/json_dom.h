#pragma once

// A read-only view of a reply parsed by simdjson. Typed replies are read
// straight from it into records by the same conversions as the nlohmann tree
// (json_convert.h), which is several times faster than building the tree
// first; trees are made only for the values records hold raw.

#include "json/record.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace kelvo {

class JsonDocument;
class JsonDomIterator;

// The keys of a record's members, in declaration order, for reading an object
// in one pass.
class FieldTable {
public:
    explicit FieldTable(std::vector<std::string_view> keys);
    int size() const { return int(keys_.size()); }

private:
    friend class JsonDomValue;
    // The member reading `key`, or -1; `guess` is tried first (keys usually
    // arrive in declaration order).
    int indexOf(std::string_view key, int guess) const;

    std::vector<std::string_view> keys_;
    std::vector<std::pair<std::string_view, int>> sorted_;
    std::vector<int> sameKey_; // the next member reading the same key, or -1
};

// One value inside a JsonDocument; valid while the document lives. A
// default-made value is null (what a missing key reads as).
class JsonDomValue {
public:
    enum class Kind : std::uint8_t { null, boolean, integer, bigUnsigned, real, string, array, object };

    JsonDomValue() = default;

    Kind kind() const { return kind_; }
    bool isNull() const { return kind_ == Kind::null; }
    bool isBool() const { return kind_ == Kind::boolean; }
    // Integers: every value that fits 64 bits signed, and larger unsigned ones.
    bool isInteger() const { return kind_ == Kind::integer || kind_ == Kind::bigUnsigned; }
    bool isBigUnsigned() const { return kind_ == Kind::bigUnsigned; }
    bool isNumber() const { return isInteger() || kind_ == Kind::real; }
    bool isString() const { return kind_ == Kind::string; }
    bool isArray() const { return kind_ == Kind::array; }
    bool isObject() const { return kind_ == Kind::object; }

    bool boolean() const;
    long long integer() const;
    double real() const; // any number as a real
    std::string_view string() const;

    // The value as an nlohmann tree, exactly as nlohmann would have parsed it
    // (a repeated key keeps its first place and its last value).
    Json tree() const;
    // The text form of the conversions (textForm of the tree).
    std::string text() const;

    // The value of `key` in an object (the last one when repeated).
    bool find(std::string_view key, JsonDomValue &out) const;
    // Each field of an object into the slot of the member reading its key;
    // a repeated key leaves its last value. Slots of missing keys stay null.
    void fieldsInto(const FieldTable &table, JsonDomValue *into) const;
    // The keys of an object in their order, a repeated key once at its first
    // place (as the tree keeps them).
    std::vector<std::string_view> keys() const;
    // Every field of an object in its order (a repeated key each time), into
    // a list kept for the next object.
    void fieldsTo(std::vector<std::pair<std::string_view, JsonDomValue>> &out) const;

    // The number of items of an array or fields of an object (at least 2^24 - 1
    // when there are more), else 0.
    std::size_t size() const;
    // The items of an array (nothing for other values).
    JsonDomIterator begin() const;
    JsonDomIterator end() const;

private:
    friend class JsonDocument;
    friend class JsonDomIterator;
    JsonDomValue(const void *doc, std::size_t index);
    JsonDomValue next() const;

    const void *doc_ = nullptr;
    std::size_t index_ = 0;
    Kind kind_ = Kind::null;
};

class JsonDomIterator {
public:
    JsonDomValue operator*() const { return at_; }
    JsonDomIterator &operator++() {
        at_ = at_.next();
        return *this;
    }
    bool operator!=(const JsonDomIterator &other) const { return at_.index_ != other.at_.index_; }

private:
    friend class JsonDomValue;
    explicit JsonDomIterator(JsonDomValue at) : at_(at) {}
    JsonDomValue at_;
};

// A parsed reply; owns what its values point into. Parsing reuses this
// thread's parser and the documents this thread keeps (their buffers stay
// mapped) that no living reply holds; a thread keeps a few, bounded in size,
// until it ends.
class JsonDocument {
public:
    // Null when simdjson refuses the text (not JSON, nested deeper than
    // `maxDepth`, numbers beyond 64 bits, no memory): the caller decodes it
    // again with nlohmann, whose words describe the failure.
    // `room`: bytes allocated past the text; with kPadding of them the text
    // is read where it lies instead of first copied whole.
    static std::shared_ptr<const JsonDocument> parse(const char *data, std::size_t size, std::size_t maxDepth,
                                                     std::size_t room = 0);
    static constexpr std::size_t kPadding = 64;
    // Values separated by commas (a part of an array's items, without its
    // brackets), parsed as the array of those values; null as parse.
    static std::shared_ptr<const JsonDocument> parseItems(const char *data, std::size_t size, std::size_t maxDepth);
    ~JsonDocument();
    JsonDomValue root() const;

private:
    struct Impl;
    explicit JsonDocument(std::shared_ptr<Impl> impl);
    static std::shared_ptr<Impl> freeDocument(std::size_t size);
    std::shared_ptr<Impl> impl_;
};

} // namespace kelvo
