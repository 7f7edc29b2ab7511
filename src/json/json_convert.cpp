#include "json/json_convert.h"

#include "json/number_text.h"

#include <QHash>
#include <QtGlobal>
#include <cctype>
#include <cstdlib>
#include <cstring>
#include <memory>

namespace kelvo::detail {

static void appendText(std::string &out, const Json &v) {
    switch (v.type()) {
    case Json::value_t::null:
        out += "null";
        break;
    case Json::value_t::boolean:
        out += v.get<bool>() ? "true" : "false";
        break;
    case Json::value_t::number_integer:
        out += std::to_string(v.get<long long>());
        break;
    case Json::value_t::number_unsigned:
        out += std::to_string(v.get<unsigned long long>());
        break;
    case Json::value_t::number_float:
        out += realText(v.get<double>());
        break;
    case Json::value_t::string:
        out += v.get_ref<const std::string &>();
        break;
    case Json::value_t::array: {
        out += '[';
        bool first = true;
        for (const auto &item : v) {
            if (!first)
                out += ", ";
            first = false;
            appendText(out, item);
        }
        out += ']';
        break;
    }
    case Json::value_t::object: {
        out += '{';
        bool first = true;
        for (auto it = v.begin(); it != v.end(); ++it) {
            if (!first)
                out += ", ";
            first = false;
            out += it.key();
            out += ": ";
            appendText(out, it.value());
        }
        out += '}';
        break;
    }
    default:
        out += "Instance of 'Object'";
    }
}

std::string textForm(const Json &value) {
    std::string out;
    appendText(out, value);
    return out;
}

static std::string trimmed(std::string_view text) {
    size_t b = 0, e = text.size();
    while (b < e && std::isspace((unsigned char)text[b]))
        ++b;
    while (e > b && std::isspace((unsigned char)text[e - 1]))
        --e;
    return std::string(text.substr(b, e - b));
}

std::optional<long long> parseInteger(std::string_view raw) {
    const std::string t = trimmed(raw);
    size_t i = 0;
    bool negative = false;
    if (i < t.size() && (t[i] == '+' || t[i] == '-'))
        negative = t[i++] == '-';
    int base = 10;
    if (i + 1 < t.size() && t[i] == '0' && (t[i + 1] == 'x' || t[i + 1] == 'X')) {
        base = 16;
        i += 2;
    }
    if (i >= t.size())
        return std::nullopt;
    unsigned long long acc = 0;
    for (; i < t.size(); ++i) {
        const char c = t[i];
        int d;
        if (c >= '0' && c <= '9')
            d = c - '0';
        else if (base == 16 && c >= 'a' && c <= 'f')
            d = c - 'a' + 10;
        else if (base == 16 && c >= 'A' && c <= 'F')
            d = c - 'A' + 10;
        else
            return std::nullopt;
        if (acc > (ULLONG_MAX - unsigned(d)) / unsigned(base))
            return std::nullopt;
        acc = acc * unsigned(base) + unsigned(d);
    }
    const unsigned long long limit = negative ? (unsigned long long)LLONG_MAX + 1 : (unsigned long long)LLONG_MAX;
    if (acc > limit)
        return std::nullopt;
    return negative ? (long long)(0 - acc) : (long long)acc;
}

std::optional<double> parseReal(std::string_view raw) {
    const std::string t = trimmed(raw);
    if (t == "NaN")
        return std::numeric_limits<double>::quiet_NaN();
    if (t == "Infinity" || t == "+Infinity")
        return std::numeric_limits<double>::infinity();
    if (t == "-Infinity")
        return -std::numeric_limits<double>::infinity();
    // [+-] (digits [. digits] | . digits) [e [+-] digits]
    size_t i = 0;
    if (i < t.size() && (t[i] == '+' || t[i] == '-'))
        ++i;
    size_t digits = 0;
    while (i < t.size() && std::isdigit((unsigned char)t[i]))
        ++i, ++digits;
    if (i < t.size() && t[i] == '.') {
        ++i;
        while (i < t.size() && std::isdigit((unsigned char)t[i]))
            ++i, ++digits;
    }
    if (digits == 0)
        return std::nullopt;
    if (i < t.size() && (t[i] == 'e' || t[i] == 'E')) {
        ++i;
        if (i < t.size() && (t[i] == '+' || t[i] == '-'))
            ++i;
        size_t expDigits = 0;
        while (i < t.size() && std::isdigit((unsigned char)t[i]))
            ++i, ++expDigits;
        if (expDigits == 0)
            return std::nullopt;
    }
    if (i != t.size())
        return std::nullopt;
    return std::strtod(t.c_str(), nullptr);
}

namespace {

// One slot of the text cache: the bytes are kept, not a view, as the
// document may be gone by the next reply.
struct CachedText {
    char bytes[32];
    std::uint8_t size = 0; // 0: empty slot
    QString text;
};

// Direct-mapped by a hash of the bytes: a text that repeats every few rows
// keeps its slot while the unique ones (codes, names) pass through others.
// A slot per member of each record type kept only the last text, so
// alternating values (colours, sizes, tags) were converted every time.
constexpr std::size_t kTextSlots = 4096;

std::size_t textSlot(std::string_view s) {
    std::uint64_t h = 0x9E3779B97F4A7C15ull ^ s.size();
    std::size_t i = 0;
    for (; i + 8 <= s.size(); i += 8) {
        std::uint64_t w;
        std::memcpy(&w, s.data() + i, 8);
        h = (h ^ w) * 0xFF51AFD7ED558CCDull;
    }
    std::uint64_t tail = 0;
    std::memcpy(&tail, s.data() + i, s.size() - i);
    h = (h ^ tail) * 0xC4CEB9FE1A85EC53ull;
    return std::size_t(h >> 52) & (kTextSlots - 1);
}

} // namespace

QString replyText(std::string_view s) {
    if (s.empty() || s.size() > sizeof(CachedText::bytes))
        return QString::fromUtf8(s.data(), qsizetype(s.size()));
    // on the heap: a thread that never reads a reply pays nothing
    thread_local std::unique_ptr<CachedText[]> cache;
    if (!cache)
        cache.reset(new CachedText[kTextSlots]);
    CachedText &slot = cache[textSlot(s)];
    if (slot.size == s.size() && std::memcmp(slot.bytes, s.data(), s.size()) == 0)
        return slot.text;
    slot.text = QString::fromUtf8(s.data(), qsizetype(s.size()));
    std::memcpy(slot.bytes, s.data(), s.size());
    slot.size = std::uint8_t(s.size());
    return slot.text;
}

void printLine(const std::string &line) { qWarning("%s", line.c_str()); }

void printFailure(const std::string &typeName, const std::string &what) {
    printLine("asT<" + typeName + "> " + what);
}

} // namespace kelvo::detail

namespace {
QHash<QString, JsonConvert::Factory> &registry() {
    static QHash<QString, JsonConvert::Factory> map;
    return map;
}
} // namespace

void kelvo::JsonConvert::registerClass(const char *name, Factory factory) {
    registry().insert(QString::fromLatin1(name), std::move(factory));
}

bool kelvo::JsonConvert::isRegistered(const QString &name) { return registry().contains(name); }

std::optional<std::any> kelvo::JsonConvert::fromJsonByName(const QString &name, const Json &value) {
    auto it = registry().constFind(name);
    if (it == registry().constEnd()) {
        detail::printFailure(name.toStdString(), name.toStdString() + " unimplemented");
        return std::nullopt;
    }
    if (!value.is_object()) {
        detail::printFailure(name.toStdString(), "type '" + detail::textForm(value) + "' is not a subtype of type 'Map<String, dynamic>'");
        return std::nullopt;
    }
    try {
        return (*it)(value);
    } catch (const std::exception &e) {
        detail::printFailure(name.toStdString(), e.what());
        return std::nullopt;
    }
}
