#include "util/text_blocks.h"

#include <cstring>

namespace {

// UTF-8 to UTF-16 into `out` (room for as many units as bytes); the units
// written, or -1 where the text is not valid UTF-8 (QString::fromUtf8 then
// says how it reads it).
qsizetype decodeUtf8(const unsigned char *s, qsizetype n, char16_t *out) {
    char16_t *const start = out;
    qsizetype i = 0;
    while (i < n) {
        // eight ASCII bytes at a time
        while (i + 8 <= n) {
            quint64 w;
            std::memcpy(&w, s + i, 8);
            if (w & 0x8080808080808080ULL)
                break;
            for (int k = 0; k < 8; ++k)
                out[k] = char16_t(s[i + k]);
            out += 8;
            i += 8;
        }
        if (i >= n)
            break;
        const unsigned c = s[i];
        if (c < 0x80) {
            *out++ = char16_t(c);
            i += 1;
        } else if (c >= 0xC2 && c < 0xE0) {
            if (i + 1 >= n || (s[i + 1] & 0xC0) != 0x80)
                return -1;
            *out++ = char16_t(((c & 0x1F) << 6) | (s[i + 1] & 0x3F));
            i += 2;
        } else if (c >= 0xE0 && c < 0xF0) {
            if (i + 2 >= n || (s[i + 1] & 0xC0) != 0x80 || (s[i + 2] & 0xC0) != 0x80)
                return -1;
            const unsigned u = ((c & 0x0F) << 12) | ((s[i + 1] & 0x3F) << 6) | (s[i + 2] & 0x3F);
            // overlong forms and surrogates are not UTF-8
            if (u < 0x800 || (u >= 0xD800 && u < 0xE000))
                return -1;
            *out++ = char16_t(u);
            i += 3;
        } else if (c >= 0xF0 && c < 0xF5) {
            if (i + 3 >= n || (s[i + 1] & 0xC0) != 0x80 || (s[i + 2] & 0xC0) != 0x80 || (s[i + 3] & 0xC0) != 0x80)
                return -1;
            const unsigned u =
                ((c & 0x07) << 18) | ((s[i + 1] & 0x3F) << 12) | ((s[i + 2] & 0x3F) << 6) | (s[i + 3] & 0x3F);
            if (u < 0x10000 || u > 0x10FFFF)
                return -1;
            *out++ = char16_t(0xD800 + ((u - 0x10000) >> 10));
            *out++ = char16_t(0xDC00 + ((u - 0x10000) & 0x3FF));
            i += 4;
        } else {
            return -1;
        }
    }
    return out - start;
}

} // namespace

TextBlocks &TextBlocks::operator=(const TextBlocks &other) {
    if (this != &other)
        letGo();
    return *this;
}

TextBlocks::~TextBlocks() { letGo(); }

void TextBlocks::letGo() {
    if (block_ && !block_->deref())
        QTypedArrayData<char16_t>::deallocate(block_);
    block_ = nullptr;
    next_ = end_ = nullptr;
}

QString TextBlocks::fromUtf8(std::string_view utf8) {
    const auto n = qsizetype(utf8.size());
    // an empty text as fromUtf8 makes it; a long one its own block
    if (n == 0 || n > kBlockUnits / 8)
        return QString::fromUtf8(utf8.data(), n);
    // no more units than bytes, and the ending zero readers may rely on
    if (end_ - next_ < n + 1) {
        letGo();
        auto [block, units] = QTypedArrayData<char16_t>::allocate(kBlockUnits);
        if (!block)
            return QString::fromUtf8(utf8.data(), n);
        block_ = block;
        next_ = units;
        end_ = units + block->allocatedCapacity();
    }
    const qsizetype made = decodeUtf8(reinterpret_cast<const unsigned char *>(utf8.data()), n, next_);
    if (made < 0)
        return QString::fromUtf8(utf8.data(), n);
    next_[made] = u'\0';
    block_->ref();
    QString text(QString::DataPointer(block_, next_, made));
    next_ += made + 1;
    return text;
}
