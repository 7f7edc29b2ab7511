#pragma once

#include <QString>
#include <string_view>

// Many short texts made at once (a long list's cells) written one after
// another into shared blocks rather than a heap block each. Every text is a
// QString as any other to its readers: it holds its block through the
// block's count, a copy shares it, a change detaches (or, as the last holder,
// writes over the dead texts after it). A text kept alone keeps its block,
// so blocks are small. Not for use on two threads at once.
class TextBlocks {
public:
    TextBlocks() = default;
    // a copy starts blocks of its own: two writers never share one
    TextBlocks(const TextBlocks &) {}
    TextBlocks &operator=(const TextBlocks &other);
    ~TextBlocks();

    // The same text as QString::fromUtf8.
    QString fromUtf8(std::string_view utf8);

    static constexpr qsizetype kBlockUnits = 4096;

private:
    void letGo();

    QTypedArrayData<char16_t> *block_ = nullptr;
    char16_t *next_ = nullptr;
    char16_t *end_ = nullptr;
};
