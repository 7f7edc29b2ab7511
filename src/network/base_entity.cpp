#include "network/base_entity.h"

#include "util/work_slices.h"

#include <QByteArray>
#include <algorithm>
#include <cstring>
#include <string>
#include <string_view>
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

// Where the list whose item starts at `from` ends: its closing ']' (strings
// skipped), -1 when there is none. From a true item start this is exact.
qsizetype listEndAfter(const char *p, qsizetype from, qsizetype n) {
    int depth = 0;
    for (qsizetype i = from; i < n; ++i) {
        const char c = p[i];
        if (c == '"') {
            for (++i; i < n && p[i] != '"'; ++i)
                if (p[i] == '\\')
                    ++i;
        } else if (c == '[' || c == '{') {
            ++depth;
        } else if (c == ']' || c == '}') {
            if (depth == 0)
                return c == ']' ? i : -1;
            --depth;
        }
    }
    return -1;
}

// Lists shorter than this parse whole: their parts would not repay the threads.
constexpr qsizetype kListSlicesFrom = qsizetype(2) << 20;
constexpr qsizetype kMinSliceBytes = qsizetype(256) << 10, kMaxSliceBytes = qsizetype(8) << 20;
std::optional<qsizetype> g_sliceBytes; // tests

bool isSpace(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }

// The place of the '[' that opens the root's "data" value, walking the text
// before it (strings skipped by their quotes and escapes); -1 when the reply
// is no object whose "data" is so found (absent, no array, an escaped key):
// such a reply parses whole.
qsizetype dataArrayAt(const char *p, qsizetype n) {
    qsizetype i = 0;
    const auto skipSpace = [&] {
        while (i < n && isSpace(p[i]))
            ++i;
    };
    skipSpace();
    if (i >= n || p[i] != '{')
        return -1;
    ++i;
    int depth = 1;
    bool atKey = true; // the next text at depth 1 is a key
    while (i < n) {
        const char c = p[i];
        if (c == '"') {
            const qsizetype start = ++i;
            bool escaped = false;
            for (; i < n && p[i] != '"'; ++i)
                if (p[i] == '\\')
                    escaped = true, ++i;
            if (i >= n)
                return -1;
            const qsizetype end = i++;
            if (depth == 1 && atKey) {
                skipSpace();
                if (i >= n || p[i] != ':')
                    return -1;
                ++i;
                skipSpace();
                if (!escaped && end - start == 4 && std::memcmp(p + start, "data", 4) == 0)
                    return i < n && p[i] == '[' ? i : -1;
                atKey = false;
            }
            continue;
        }
        if (c == '{' || c == '[') {
            ++depth;
        } else if (c == '}' || c == ']') {
            if (--depth == 0)
                return -1;
        } else if (c == ',' && depth == 1) {
            atKey = true;
        }
        ++i;
    }
    return -1;
}

// The start of the first item at or after `from` that follows "}," (spaces
// around the comma), before `end`; -1 when there is none. Such a place may lie
// inside a text: a part cut there fails to parse, as does the one before it.
qsizetype itemStartAfter(const char *p, qsizetype from, qsizetype end) {
    for (qsizetype i = from; i < end; ++i) {
        const void *comma = std::memchr(p + i, ',', size_t(end - i));
        if (!comma)
            return -1;
        i = static_cast<const char *>(comma) - p;
        qsizetype l = i - 1, r = i + 1;
        while (l > from && isSpace(p[l]))
            --l;
        while (r < end && isSpace(p[r]))
            ++r;
        if (l >= from && p[l] == '}' && r < end && p[r] == '{')
            return r;
    }
    return -1;
}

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

void DecodedReply::setListSliceBytesForTest(std::optional<qsizetype> bytes) { g_sliceBytes = bytes; }

DecodedReply DecodedReply::decodeAs(const QByteArray &body, ReplyForm form) {
    switch (form) {
    case ReplyForm::tree: return decode(body);
    case ReplyForm::records: return decodeForRecords(body);
    case ReplyForm::list: return decodeForList(body);
    }
    return decode(body);
}

// The reply is cut at the items of "data": the text around that array (with
// the array empty) is parsed for the head and checked, and the array's items
// in parts, each on the helper threads as they come free. A part is cut
// before an item that follows "},"; if that place was inside a text the part
// before it does not parse (it ends inside a text or a nesting), and the reply
// parses whole. So every part parses only from a true item start, and all
// parts parsing means the whole reply did.
DecodedReply DecodedReply::decodeForList(const QByteArray &body) {
    const char *const p = body.constData();
    const qsizetype n = body.size();
    if (n < kListSlicesFrom && !g_sliceBytes)
        return decodeForRecords(body);
    const qsizetype open = dataArrayAt(p, n);
    if (open < 0)
        return decodeForRecords(body);
    qsizetype from = open + 1;
    while (from < n && isSpace(p[from]))
        ++from;
    if (from >= n)
        return decodeForRecords(body); // cut short after the bracket
    // parts of a few per thread, that a busy core holds up less
    const qsizetype threads = slicePool().maxThreadCount() + 1;
    const qsizetype sliceBytes =
        g_sliceBytes ? std::max<qsizetype>(*g_sliceBytes, 1) : std::clamp((n - from) / (threads * 4), kMinSliceBytes, kMaxSliceBytes);
    std::vector<qsizetype> starts;
    if (p[from] != ']')
        for (qsizetype start = from; start >= 0; start = itemStartAfter(p, start + sliceBytes, n))
            starts.push_back(start);
    qsizetype close = starts.empty() ? from : -1;
    // a part's text ends before the comma and spaces ahead of the next
    const auto endOf = [&](size_t k) {
        const bool last = k + 1 == starts.size();
        qsizetype end = last ? close : starts[k + 1];
        while (end > starts[k] && (isSpace(p[end - 1]) || (!last && p[end - 1] == ',')))
            --end;
        return end;
    };
    try {
        std::vector<ListSlice> parts(starts.size());
        // one level less deep than in the reply: the part's own array stands for root and "data"
        runSlices(qsizetype(parts.size()), qsizetype(parts.size()), qsizetype(parts.size()) - 1, [&](qsizetype b, qsizetype e) {
            for (qsizetype k = b; k < e; ++k) {
                ListSlice &part = parts[size_t(k)];
                try {
                    // the list ends where the last part's items do
                    if (size_t(k) + 1 == starts.size() && (close = listEndAfter(p, starts.back(), n)) < 0)
                        continue;
                    const qsizetype s = starts[size_t(k)];
                    part.document = kelvo::JsonDocument::parseItems(p + s, size_t(endOf(size_t(k)) - s), kMaxDepth - 1);
                    if (!part.document)
                        continue;
                    part.items.reserve(part.document->root().size());
                    for (const kelvo::JsonDomValue item : part.document->root())
                        part.items.push_back(item);
                } catch (...) {
                    part = {}; // no memory: parsed whole, or refused there
                }
            }
        });
        const auto failed = [](const ListSlice &part) { return !part.document; };
        std::shared_ptr<const kelvo::JsonDocument> head;
        std::optional<EnvelopeHead> envelope;
        if (close >= 0 && std::none_of(parts.begin(), parts.end(), failed)) {
            std::string around;
            around.reserve(size_t(open + 2 + (n - close - 1)) + kelvo::JsonDocument::kPadding);
            around.append(p, size_t(open)).append("[]").append(p + close + 1, size_t(n - close - 1));
            head = kelvo::JsonDocument::parse(around.data(), around.size(), kMaxDepth, around.capacity() - around.size());
        }
        if (head && head->root().isObject()) {
            std::vector<std::pair<std::string_view, kelvo::JsonDomValue>> fields;
            head->root().fieldsTo(fields);
            int lists = 0;
            for (const auto &[key, value] : fields)
                lists += key == "data" ? 1 : 0;
            kelvo::JsonDomValue data;
            if (lists == 1 && head->root().find("data", data) && data.isArray() && data.size() == 0)
                envelope = EnvelopeHead::fromDocument(head->root());
        }
        if (!envelope) {
            parts.clear(); // their parsers serve the whole
            head.reset();
            return decodeForRecords(body);
        }
        DecodedReply r;
        r.object = nullptr;
        r.head = std::move(*envelope);
        r.document = std::move(head);
        r.listSlices = std::move(parts);
        return r;
    } catch (const std::exception &) {
        return decodeForRecords(body);
    }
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
