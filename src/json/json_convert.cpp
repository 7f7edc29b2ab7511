#include "json/json_convert.h"

#include "json/number_text.h"

#include <QHash>
#include <QtGlobal>
#include <cctype>
#include <cstdlib>
#include <cstring>
#include <algorithm>
#include <map>
#include <memory>
#include <mutex>
#include <vector>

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

// Texts that repeat across replies (units, classes, colours, tags, dates),
// kept once for the whole run. A QString of this pool is raw data without a
// count: copying and dropping it costs no atomic operation, where a shared
// counted QString cost two per row (a third of the mapping of a long list).
// The pool only grows, up to its bound; past it texts are shared by count.
class TextPool {
public:
    static TextPool &instance() {
        static TextPool *pool = new TextPool; // never freed: its texts are in records of every thread
        return *pool;
    }
    // The text of these bytes kept for good (the same one each time), or a
    // null QString when the pool is full.
    QString keep(std::string_view bytes, const QString &text) {
        const qsizetype n = text.size();
        std::lock_guard<std::mutex> lock(lock_);
        const auto known = kept_.find(bytes);
        if (known != kept_.end())
            return known->second;
        if (used_ + n + 1 > kBound || qsizetype(kept_.size()) >= kMaxTexts)
            return QString();
        // each text ends in a zero, as a counted QString's does
        if (chunk_.empty() || chunkUsed_ + n + 1 > kChunk) {
            chunk_.emplace_back(new QChar[kChunk]);
            chunkUsed_ = 0;
        }
        QChar *at = chunk_.back().get() + chunkUsed_;
        std::copy_n(text.constData(), n, at);
        at[n] = QChar(0);
        chunkUsed_ += n + 1;
        used_ += n + 1;
        QString kept = QString::fromRawData(at, n);
        kept_.emplace(std::string(bytes), kept);
        return kept;
    }

private:
    static constexpr qsizetype kChunk = 16384;   // characters
    static constexpr qsizetype kBound = 1 << 18; // characters: 512 KB
    static constexpr qsizetype kMaxTexts = 16384; // with their index, about 2 MB in all
    std::mutex lock_;
    std::vector<std::unique_ptr<QChar[]>> chunk_;
    std::map<std::string, QString, std::less<>> kept_; // a text evicted from a thread's cache comes back to its copy
    qsizetype chunkUsed_ = 0;
    qsizetype used_ = 0;
};

// One slot of a thread's text cache. The bytes are kept, not a view, as the
// document may be gone by the next reply.
struct CachedText {
    char bytes[32];
    std::uint8_t size = 0; // 0: empty slot
    QString text;          // once seen twice: the pool's copy, or a counted one when the pool is full
};

// Direct-mapped by a hash of the bytes: a text that repeats every few rows
// keeps its slot while the unique ones (codes, names) pass through others.
// A slot per member of each record type kept only the last text, so
// alternating values (colours, sizes, tags) were converted every time.
constexpr std::size_t kTextSlots = 1024;

std::size_t textSlot(std::string_view s) {
    std::uint64_t h = 0x9E3779B97F4A7C15ull ^ s.size();
    std::size_t i = 0;
    for (; i + 8 <= s.size(); i += 8) {
        std::uint64_t w;
        std::memcpy(&w, s.data() + i, 8);
        h = (h ^ w) * 0xFF51AFD7ED558CCDull;
    }
    std::uint64_t tail = 0;
    for (; i < s.size(); ++i)
        tail = (tail << 8) | std::uint8_t(s[i]);
    h = (h ^ tail) * 0xC4CEB9FE1A85EC53ull;
    return std::size_t(h >> 54) & (kTextSlots - 1);
}

// Valid UTF-8 (a parsed reply's texts are checked by the parser) into UTF-16
// at `out`, as QString::fromUtf8 reads it (a leading byte order mark
// dropped); returns the end.
char16_t *widenUtf8(std::string_view s, char16_t *out) {
    const auto *p = reinterpret_cast<const unsigned char *>(s.data());
    const auto *end = p + s.size();
    if (s.size() >= 3 && p[0] == 0xEF && p[1] == 0xBB && p[2] == 0xBF)
        p += 3;
    while (p < end) {
        const unsigned c = *p;
        if (c < 0x80) {
            *out++ = char16_t(c);
            ++p;
        } else if (c < 0xE0) {
            *out++ = char16_t(((c & 0x1F) << 6) | (p[1] & 0x3F));
            p += 2;
        } else if (c < 0xF0) {
            *out++ = char16_t(((c & 0x0F) << 12) | ((p[1] & 0x3F) << 6) | (p[2] & 0x3F));
            p += 3;
        } else {
            const unsigned u = (((c & 0x07) << 18) | ((p[1] & 0x3F) << 12) | ((p[2] & 0x3F) << 6) | (p[3] & 0x3F)) - 0x10000;
            *out++ = char16_t(0xD800 + (u >> 10));
            *out++ = char16_t(0xDC00 + (u & 0x3FF));
            p += 4;
        }
    }
    return out;
}

// Texts seen once (codes, names, barcodes) share blocks of one allocation:
// each is an ordinary counted QString whose data lies inside a block made
// for many, so a long list costs one allocation per block instead of one per
// text. Every text in a block holds a count on it; the block goes with the
// last. While this thread still fills a block it holds a count too, so a
// text never grows in place over a neighbour (Qt copies a shared text
// before changing it; a text alone in its block may use the dead room).
class TextBlocks {
public:
    ~TextBlocks() { release(); }
    // Null when the text is too long to share a block.
    QString make(std::string_view s) {
        const qsizetype need = qsizetype(s.size()) + 1; // UTF-16 units never exceed UTF-8 bytes
        if (need > kLongest)
            return QString();
        if (left_ < need) {
            release();
            auto [d, at] = QTypedArrayData<char16_t>::allocate(kBlock);
            if (!d)
                return QString();
            block_ = d;
            at_ = at;
            left_ = kBlock;
        }
        char16_t *start = at_;
        char16_t *end = widenUtf8(s, start);
        *end = 0; // the terminator of a counted QString
        at_ = end + 1;
        left_ -= at_ - start;
        block_->ref();
        return QString(QStringPrivate(block_, start, end - start));
    }

private:
    void release() {
        if (block_ && !block_->deref())
            QTypedArrayData<char16_t>::deallocate(block_);
        block_ = nullptr;
        left_ = 0;
    }
    static constexpr qsizetype kBlock = 2040; // units: a block of 4 KB with its header
    static constexpr qsizetype kLongest = 128;
    QTypedArrayData<char16_t> *block_ = nullptr;
    char16_t *at_ = nullptr;
    qsizetype left_ = 0;
};

QString uniqueText(std::string_view s) {
    thread_local TextBlocks blocks;
    QString text = blocks.make(s);
    if (text.isNull())
        return QString::fromUtf8(s.data(), qsizetype(s.size()));
    return text;
}

} // namespace

QString replyText(std::string_view s) {
    if (s.empty())
        return QString::fromUtf8(s.data(), qsizetype(s.size()));
    if (s.size() > sizeof(CachedText::bytes))
        return uniqueText(s);
    // on the heap: a thread that never reads a reply pays nothing
    thread_local std::unique_ptr<CachedText[]> cache;
    if (!cache)
        cache.reset(new CachedText[kTextSlots]);
    CachedText &slot = cache[textSlot(s)];
    if (slot.size == s.size() && std::memcmp(slot.bytes, s.data(), s.size()) == 0) {
        if (slot.text.isNull()) {
            // seen twice: kept for good
            const QString text = QString::fromUtf8(s.data(), qsizetype(s.size()));
            slot.text = TextPool::instance().keep(s, text);
            if (slot.text.isNull())
                slot.text = text;
        }
        return slot.text;
    }
    // seen once: only its bytes are noted, so a unique text costs no count
    std::memcpy(slot.bytes, s.data(), s.size());
    slot.size = std::uint8_t(s.size());
    slot.text = QString();
    return uniqueText(s);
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
