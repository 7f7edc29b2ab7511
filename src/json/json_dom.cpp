#include "json/json_dom.h"

#include "json/json_convert.h"

#include <algorithm>
#include <climits>
#include <cstdint>
#include <cstring>
#include <simdjson.h>
#include <vector>

namespace kelvo {

namespace {

using simdjson::internal::tape_ref;
using simdjson::internal::tape_type;

const simdjson::dom::document *docOf(const void *doc) { return static_cast<const simdjson::dom::document *>(doc); }

// The closing bracket of the array or object at `t`.
std::size_t closingOf(const tape_ref &t) { return t.matching_brace_index() - 1; }

// A key's length and first bytes: most keys of an object differ in them, so a
// repeated key is looked for without comparing texts.
std::uint64_t keyTag(std::string_view key) {
    std::uint64_t tag = std::uint64_t(std::min<std::size_t>(key.size(), 255)) << 56;
    for (std::size_t i = 0; i < std::min<std::size_t>(key.size(), 7); ++i)
        tag |= std::uint64_t(static_cast<unsigned char>(key[i])) << (8 * i);
    return tag;
}

Json treeOf(const simdjson::dom::document *doc, std::size_t index) {
    const tape_ref t(doc, index);
    switch (t.tape_ref_type()) {
    case tape_type::START_ARRAY: {
        Json out = Json::array();
        auto &items = out.get_ref<Json::array_t &>();
        items.reserve(t.scope_count()); // saturates on a long array: a hint only
        const std::size_t end = closingOf(t);
        for (std::size_t i = index + 1; i < end; i = tape_ref(doc, i).after_element())
            items.push_back(treeOf(doc, i));
        return out;
    }
    case tape_type::START_OBJECT: {
        Json out = Json::object();
        auto &members = out.get_ref<Json::object_t &>();
        const std::size_t count = t.scope_count();
        // as nlohmann's operator[]: a repeated key keeps its first place and takes the last value
        constexpr std::size_t kTagged = 64;
        if (count > kTagged) {
            const std::size_t end = closingOf(t);
            for (std::size_t i = index + 1; i < end; i = tape_ref(doc, i + 1).after_element())
                out[std::string(tape_ref(doc, i).get_string_view())] = treeOf(doc, i + 1);
            return out;
        }
        members.reserve(count);
        std::uint64_t tags[kTagged];
        const std::size_t end = closingOf(t);
        for (std::size_t i = index + 1; i < end; i = tape_ref(doc, i + 1).after_element()) {
            const std::string_view key = tape_ref(doc, i).get_string_view();
            const std::uint64_t tag = keyTag(key);
            std::size_t at = 0;
            while (at < members.size() && ((at < kTagged && tags[at] != tag) || members.begin()[std::ptrdiff_t(at)].first != key))
                ++at;
            if (at < members.size()) {
                members.begin()[std::ptrdiff_t(at)].second = treeOf(doc, i + 1);
            } else {
                if (members.size() < kTagged)
                    tags[members.size()] = tag;
                members.emplace_back(std::string(key), treeOf(doc, i + 1));
            }
        }
        return out;
    }
    case tape_type::STRING: return Json(std::string(t.get_string_view()));
    case tape_type::INT64: {
        // nlohmann keeps non-negative integers unsigned
        const std::int64_t v = t.next_tape_value<std::int64_t>();
        return v >= 0 ? Json(std::uint64_t(v)) : Json(v);
    }
    case tape_type::UINT64: return Json(t.next_tape_value<std::uint64_t>());
    case tape_type::DOUBLE: return Json(t.next_tape_value<double>());
    case tape_type::TRUE_VALUE: return Json(true);
    case tape_type::FALSE_VALUE: return Json(false);
    default: return Json();
    }
}

} // namespace

FieldTable::FieldTable(std::vector<std::string_view> keys) : keys_(std::move(keys)), sameKey_(keys_.size(), -1) {
    for (int i = 0; i < int(keys_.size()); ++i) {
        auto first = std::find(keys_.begin(), keys_.begin() + i, keys_[i]);
        if (first != keys_.begin() + i) {
            int at = int(first - keys_.begin());
            while (sameKey_[at] >= 0)
                at = sameKey_[at];
            sameKey_[at] = i;
        } else {
            sorted_.emplace_back(keys_[i], i);
        }
    }
    std::sort(sorted_.begin(), sorted_.end());
}

int FieldTable::indexOf(std::string_view key, int guess) const {
    if (guess < int(keys_.size()) && keys_[guess] == key)
        return guess;
    auto it = std::lower_bound(sorted_.begin(), sorted_.end(), key,
                               [](const std::pair<std::string_view, int> &e, std::string_view k) { return e.first < k; });
    return it != sorted_.end() && it->first == key ? it->second : -1;
}

JsonDomValue::JsonDomValue(const void *doc, std::size_t index) : doc_(doc), index_(index) {
    const tape_ref t(docOf(doc), index);
    switch (t.tape_ref_type()) {
    case tape_type::START_ARRAY: kind_ = Kind::array; break;
    case tape_type::START_OBJECT: kind_ = Kind::object; break;
    case tape_type::STRING: kind_ = Kind::string; break;
    case tape_type::INT64: kind_ = Kind::integer; break;
    case tape_type::UINT64:
        kind_ = t.next_tape_value<std::uint64_t>() > std::uint64_t(LLONG_MAX) ? Kind::bigUnsigned : Kind::integer;
        break;
    case tape_type::DOUBLE: kind_ = Kind::real; break;
    case tape_type::TRUE_VALUE:
    case tape_type::FALSE_VALUE: kind_ = Kind::boolean; break;
    default: kind_ = Kind::null; break;
    }
}

bool JsonDomValue::boolean() const { return doc_ && tape_ref(docOf(doc_), index_).is_true(); }

long long JsonDomValue::integer() const {
    if (!doc_)
        return 0;
    const tape_ref t(docOf(doc_), index_);
    if (t.is_int64())
        return t.next_tape_value<std::int64_t>();
    if (t.is_uint64())
        return (long long)t.next_tape_value<std::uint64_t>();
    return 0;
}

double JsonDomValue::real() const {
    if (!doc_)
        return 0;
    const tape_ref t(docOf(doc_), index_);
    switch (t.tape_ref_type()) {
    case tape_type::DOUBLE: return t.next_tape_value<double>();
    case tape_type::INT64: return double(t.next_tape_value<std::int64_t>());
    case tape_type::UINT64: return double(t.next_tape_value<std::uint64_t>());
    default: return 0;
    }
}

std::string_view JsonDomValue::string() const {
    if (kind_ != Kind::string)
        return {};
    return tape_ref(docOf(doc_), index_).get_string_view();
}

Json JsonDomValue::tree() const { return doc_ ? treeOf(docOf(doc_), index_) : Json(); }

std::string JsonDomValue::text() const {
    switch (kind_) {
    case Kind::string: return std::string(string());
    case Kind::null: return "null";
    case Kind::array:
    case Kind::object: return detail::textForm(tree()); // repeated keys as nlohmann keeps them
    default: return detail::textForm(tree());
    }
}

bool JsonDomValue::find(std::string_view key, JsonDomValue &out) const {
    if (kind_ != Kind::object)
        return false;
    const auto *doc = docOf(doc_);
    const std::size_t end = closingOf(tape_ref(doc, index_));
    bool found = false;
    for (std::size_t i = index_ + 1; i < end; i = tape_ref(doc, i + 1).after_element()) {
        if (tape_ref(doc, i).get_string_view() == key) {
            out = JsonDomValue(doc_, i + 1);
            found = true;
        }
    }
    return found;
}

void JsonDomValue::fieldsInto(const FieldTable &table, JsonDomValue *into) const {
    if (kind_ != Kind::object)
        return;
    const auto *doc = docOf(doc_);
    const std::size_t end = closingOf(tape_ref(doc, index_));
    int guess = 0;
    for (std::size_t i = index_ + 1; i < end; i = tape_ref(doc, i + 1).after_element()) {
        int at = table.indexOf(tape_ref(doc, i).get_string_view(), guess);
        if (at < 0)
            continue;
        guess = at + 1;
        const JsonDomValue value(doc_, i + 1);
        for (; at >= 0; at = table.sameKey_[at])
            into[at] = value;
    }
}

std::vector<std::string_view> JsonDomValue::keys() const {
    std::vector<std::string_view> out;
    if (kind_ != Kind::object)
        return out;
    const auto *doc = docOf(doc_);
    const std::size_t end = closingOf(tape_ref(doc, index_));
    for (std::size_t i = index_ + 1; i < end; i = tape_ref(doc, i + 1).after_element()) {
        const std::string_view key = tape_ref(doc, i).get_string_view();
        if (std::find(out.begin(), out.end(), key) == out.end())
            out.push_back(key);
    }
    return out;
}

void JsonDomValue::fieldsTo(std::vector<std::pair<std::string_view, JsonDomValue>> &out) const {
    out.clear();
    if (kind_ != Kind::object)
        return;
    const auto *doc = docOf(doc_);
    const std::size_t end = closingOf(tape_ref(doc, index_));
    for (std::size_t i = index_ + 1; i < end; i = tape_ref(doc, i + 1).after_element())
        out.emplace_back(tape_ref(doc, i).get_string_view(), JsonDomValue(doc_, i + 1));
}

std::size_t JsonDomValue::size() const {
    if (kind_ != Kind::array && kind_ != Kind::object)
        return 0;
    return tape_ref(docOf(doc_), index_).scope_count();
}

JsonDomIterator JsonDomValue::begin() const {
    if (kind_ != Kind::array)
        return JsonDomIterator(*this);
    const auto *doc = docOf(doc_);
    const std::size_t first = index_ + 1;
    if (first == closingOf(tape_ref(doc, index_)))
        return end();
    return JsonDomIterator(JsonDomValue(doc_, first));
}

JsonDomIterator JsonDomValue::end() const {
    if (kind_ != Kind::array)
        return JsonDomIterator(*this);
    JsonDomValue closing;
    closing.doc_ = doc_;
    closing.index_ = closingOf(tape_ref(docOf(doc_), index_));
    return JsonDomIterator(closing);
}

JsonDomValue JsonDomValue::next() const {
    const auto *doc = docOf(doc_);
    const std::size_t after = tape_ref(doc, index_).after_element();
    if (tape_ref(doc, after).tape_ref_type() == tape_type::END_ARRAY) {
        JsonDomValue closing;
        closing.doc_ = doc_;
        closing.index_ = after;
        return closing;
    }
    return JsonDomValue(doc_, after);
}

struct JsonDocument::Impl {
    simdjson::dom::document doc;
};

namespace {

// A fresh parser per reply cost more than the parsing itself: its buffers
// (about 15 bytes per input byte) were faulted in anew every time. The
// structural work of a parse needs a parser's buffers only while it runs: a
// thread keeps one parser for every parse it makes. What a parse leaves
// behind is a document (its tape and texts); a thread keeps its documents,
// free again once nothing holds them: the first at any size (replies too big
// to decode within a frame are decoded on the reply thread, whose documents
// go with that thread when it idles), more up to 16 MB of text in all (the
// slices of one long reply parsed on the helper threads; a document's room
// is about 10 bytes per byte of text, mostly never touched).
constexpr std::size_t kKeptDocuments = 16;
constexpr std::size_t kKeptCapacity = std::size_t(16) << 20;

} // namespace

std::shared_ptr<JsonDocument::Impl> JsonDocument::freeDocument(std::size_t size) {
    thread_local std::vector<std::shared_ptr<Impl>> kept;
    std::shared_ptr<Impl> *fit = nullptr, *any = nullptr;
    std::size_t capacity = 0;
    for (auto &p : kept) {
        capacity += p->doc.capacity();
        if (p.use_count() != 1)
            continue;
        if (!any)
            any = &p;
        if (!fit && p->doc.capacity() >= size)
            fit = &p;
    }
    if (fit || any)
        return *(fit ? fit : any);
    auto fresh = std::make_shared<Impl>();
    if (kept.empty() || (kept.size() < kKeptDocuments && capacity + size <= kKeptCapacity))
        kept.push_back(fresh);
    return fresh;
}

JsonDocument::JsonDocument(std::shared_ptr<Impl> impl) : impl_(std::move(impl)) {}
JsonDocument::~JsonDocument() = default;

static_assert(JsonDocument::kPadding >= simdjson::SIMDJSON_PADDING);

std::shared_ptr<const JsonDocument> JsonDocument::parse(const char *data, std::size_t size, std::size_t maxDepth,
                                                        std::size_t room) {
    std::shared_ptr<Impl> impl = freeDocument(size);
    thread_local simdjson::dom::parser parser;
    if (parser.capacity() < size || parser.max_depth() != maxDepth) {
        if (parser.allocate(std::max<std::size_t>({size, parser.capacity(), 64}), maxDepth) != simdjson::SUCCESS)
            return nullptr;
    }
    simdjson::dom::element root;
    // the document keeps its own copy of the strings: the text is not needed after this
    if (parser.parse_into_document(impl->doc, data, size, room < kPadding).get(root) != simdjson::SUCCESS)
        return nullptr;
    return std::shared_ptr<const JsonDocument>(new JsonDocument(std::move(impl)));
}

std::shared_ptr<const JsonDocument> JsonDocument::parseItems(const char *data, std::size_t size,
                                                             std::size_t maxDepth) {
    // the items in brackets, with the room the parser reads past the end
    thread_local std::vector<char> text;
    if (text.size() < size + 2 + kPadding)
        text.resize(size + 2 + kPadding);
    text[0] = '[';
    std::memcpy(text.data() + 1, data, size);
    text[size + 1] = ']';
    return parse(text.data(), size + 2, maxDepth, kPadding);
}

JsonDomValue JsonDocument::root() const {
    // the document's root value follows its root word on the tape
    return JsonDomValue(&impl_->doc, 1);
}

} // namespace kelvo
