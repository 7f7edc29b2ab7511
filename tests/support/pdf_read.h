#pragma once

#include <QString>

#include <utility>

// A PDF's text as a reader compares it: NFKC (full-width colons read back as
// ":"), and the characters the CJK print font draws with one shared glyph read
// as the common one (the glyph reads back as the rarer code point).
inline QString pdfReadable(QString s) {
    s = s.normalized(QString::NormalizationForm_KC);
    static const std::pair<char16_t, char16_t> kShared[] = {{u'戶', u'户'}, {u'⻓', u'长'}, {u'⻚', u'页'}, {u'⻘', u'青'}};
    for (const auto &[from, to] : kShared)
        s.replace(QChar(from), QChar(to));
    return s;
}
