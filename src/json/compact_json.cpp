/*
 * Writes a JSON value as compact text by walking it depth first. Each nested value is appended to
 * the same string, so no partial texts are built and joined. Keys and string values share one
 * escaping routine, and the exact bytes matter because the same text is signed.
 */
#include "json/compact_json.h"

#include "json/number_text.h"

#include <cmath>

namespace {

void appendString(std::string &out, const std::string &s) {
    static const char hex[] = "0123456789abcdef";
    out += '"';
    for (const char ch : s) {
        // Without the cast, bytes of non-ASCII characters could be negative where char is signed,
        // and would pass the control character test below.
        const auto c = static_cast<unsigned char>(ch);
        switch (c) {
        case '"': out += "\\\""; break;
        case '\\': out += "\\\\"; break;
        case '\b': out += "\\b"; break;
        case '\f': out += "\\f"; break;
        case '\n': out += "\\n"; break;
        case '\r': out += "\\r"; break;
        case '\t': out += "\\t"; break;
        default:
            if (c < 0x20) {
                out += "\\u00";
                out += hex[c >> 4];
                out += hex[c & 0xf];
            } else {
                out += ch;
            }
        }
    }
    out += '"';
}

} // namespace

// Appends to whatever the string already holds and never clears it, which the recursion relies on.
// Its depth follows the nesting of the value.
void kelvo::appendCompactJson(std::string &out, const nlohmann::ordered_json &value) {
    using V = nlohmann::ordered_json::value_t;
    switch (value.type()) {
    case V::object: {
        out += '{';
        bool first = true;
        for (const auto &[k, v] : value.items()) {
            if (!first)
                out += ',';
            first = false;
            appendString(out, k);
            out += ':';
            appendCompactJson(out, v);
        }
        out += '}';
        break;
    }
    case V::array: {
        out += '[';
        bool first = true;
        for (const auto &v : value) {
            if (!first)
                out += ',';
            first = false;
            appendCompactJson(out, v);
        }
        out += ']';
        break;
    }
    case V::string: appendString(out, value.get_ref<const std::string &>()); break;
    case V::boolean: out += value.get<bool>() ? "true" : "false"; break;
    case V::number_integer: out += std::to_string(value.get<std::int64_t>()); break;
    // Unsigned values have their own case because those above the signed 64-bit maximum would turn
    // negative if read as signed.
    case V::number_unsigned: out += std::to_string(value.get<std::uint64_t>()); break;
    case V::number_float: {
        const double d = value.get<double>();
        out += std::isfinite(d) ? realText(d) : std::string("null");
        break;
    }
    default: out += "null"; break; // null, binary, discarded
    }
}

std::string kelvo::compactJson(const nlohmann::ordered_json &value) {
    std::string out;
    appendCompactJson(out, value);
    return out;
}
