#include "network/base_entity.h"

#include <QByteArray>
#include <limits>
#include <stdexcept>

namespace {

// Deeper replies are refused before parsing: every later walk of the value
// (text forms, writing) is recursive.
constexpr int kMaxDepth = 512;

bool tooDeep(const QByteArray &body) {
    int depth = 0;
    bool inString = false;
    const char *p = body.constData();
    const char *end = p + body.size();
    for (; p < end; ++p) {
        const char c = *p;
        if (inString) {
            if (c == '\\')
                ++p;
            else if (c == '"')
                inString = false;
        } else if (c == '"') {
            inString = true;
        } else if (c == '[' || c == '{') {
            if (++depth > kMaxDepth)
                return true;
        } else if (c == ']' || c == '}') {
            --depth;
        }
    }
    return false;
}

const char *typeName(const nlohmann::ordered_json &v) { return v.type_name(); }

} // namespace

EnvelopeHead EnvelopeHead::fromJson(const nlohmann::ordered_json &map) {
    EnvelopeHead h;
    const char *codeKey = map.contains("retCode") ? "retCode" : map.contains("code") ? "code" : nullptr;
    if (codeKey) {
        const auto &v = map[codeKey];
        if (v.is_number_integer()) {
            const bool fits = v.is_number_unsigned() ? v.get<std::uint64_t>() <= std::uint64_t(std::numeric_limits<int>::max())
                                                     : v.get<std::int64_t>() >= std::numeric_limits<int>::min()
                                                           && v.get<std::int64_t>() <= std::numeric_limits<int>::max();
            if (!fits)
                throw std::runtime_error(std::string("\"") + codeKey + "\" is out of the range of a result code");
            h.code = int(v.get<std::int64_t>());
        } else if (!v.is_null()) {
            throw std::runtime_error(std::string("\"") + codeKey + "\" must be an integer or null, not " + typeName(v));
        }
    }
    const char *msgKey = map.contains("msg") ? "msg" : map.contains("message") ? "message" : nullptr;
    if (msgKey) {
        const auto &v = map[msgKey];
        if (v.is_string())
            h.message = QString::fromStdString(v.get<std::string>());
        else if (!v.is_null())
            throw std::runtime_error(std::string("\"") + msgKey + "\" must be a text or null, not " + typeName(v));
    }
    return h;
}

std::optional<EnvelopeHead> EnvelopeHead::fromDocument(const kelvo::JsonDomValue &map) {
    EnvelopeHead h;
    kelvo::JsonDomValue v;
    if (map.find("retCode", v) || map.find("code", v)) {
        if (v.isInteger()) {
            if (v.isBigUnsigned() || v.integer() < std::numeric_limits<int>::min()
                || v.integer() > std::numeric_limits<int>::max())
                return std::nullopt;
            h.code = int(v.integer());
        } else if (!v.isNull()) {
            return std::nullopt;
        }
    }
    if (map.find("msg", v) || map.find("message", v)) {
        if (v.isString()) {
            const std::string_view s = v.string();
            h.message = QString::fromUtf8(s.data(), qsizetype(s.size()));
        } else if (!v.isNull()) {
            return std::nullopt;
        }
    }
    return h;
}

DecodedReply DecodedReply::decodeForRecords(const QByteArray &body) {
    try {
        // simdjson's depth limit counts as tooDeep does: 512 levels pass, 513 do not
        // a body received with room past its end (HttpClient leaves it) is read in place
        const std::size_t room = std::size_t(std::max<qsizetype>(const_cast<QByteArray &>(body).data_ptr().freeSpaceAtEnd(), 0));
        if (auto doc = kelvo::JsonDocument::parse(body.constData(), std::size_t(body.size()), kMaxDepth, room)) {
            const kelvo::JsonDomValue root = doc->root();
            if (root.isObject()) {
                if (auto head = EnvelopeHead::fromDocument(root)) {
                    DecodedReply r;
                    r.object = nullptr;
                    r.head = std::move(*head);
                    r.document = std::move(doc);
                    return r;
                }
            }
        }
    } catch (const std::exception &) {
        // decoded below, where the failure gets its words
    }
    return decode(body);
}

DecodedReply DecodedReply::decode(const QByteArray &body) {
    DecodedReply r;
    try {
        if (tooDeep(body))
            throw std::runtime_error("the reply nests deeper than " + std::to_string(kMaxDepth) + " levels");
        auto value = nlohmann::ordered_json::parse(body.constData(), body.constData() + body.size());
        if (!value.is_object())
            throw std::runtime_error(std::string("the reply is not a JSON object but ") + typeName(value));
        r.head = EnvelopeHead::fromJson(value);
        r.object = std::move(value);
    } catch (const std::exception &e) {
        r.object = nullptr;
        r.head = {};
        r.failure = QString::fromUtf8(e.what());
    }
    return r;
}
