/*
 * Computes the signature the server compares with a request's "sign" entry. The JSON library only
 * validates the body and decodes its keys; the values are cut out of the raw bytes by a small
 * scanner, because parsing and writing them again could change spacing, escapes or number forms
 * and so the hash. The scanner relies on that validation and does not report errors itself.
 */
#include "sandbox_sign.h"

#include "sandbox_server.h"

#include <QCryptographicHash>
#include <QStringList>
#include <algorithm>

namespace {

qsizetype skipBlanks(const QByteArray &s, qsizetype i) {
    while (i < s.size() && (s[i] == ' ' || s[i] == '\t' || s[i] == '\r' || s[i] == '\n'))
        ++i;
    return i;
}

// Returns the position after the closing quote. A backslash skips the next character, so an
// escaped quote does not end the string.
qsizetype skipString(const QByteArray &s, qsizetype i) { // at the opening quote
    for (++i; i < s.size(); ++i) {
        if (s[i] == '\\')
            ++i;
        else if (s[i] == '"')
            return i + 1;
    }
    return i;
}

qsizetype skipValue(const QByteArray &s, qsizetype i) {
    if (s[i] == '"')
        return skipString(s, i);
    if (s[i] == '{' || s[i] == '[') {
        int depth = 0;
        while (i < s.size()) {
            const char c = s[i];
            // Strings are skipped whole, so brackets inside them do not change the depth.
            if (c == '"') {
                i = skipString(s, i);
                continue;
            }
            if (c == '{' || c == '[')
                ++depth;
            else if ((c == '}' || c == ']') && --depth == 0)
                return i + 1;
            ++i;
        }
        return i;
    }
    while (i < s.size() && !QByteArrayView(",}] \t\r\n").contains(s[i]))
        ++i;
    return i;
}

// The members of a JSON object body as key and the value's text exactly as sent.
QList<QPair<QString, QByteArray>> members(const QByteArray &body) {
    QList<QPair<QString, QByteArray>> out;
    const auto doc = nlohmann::ordered_json::parse(body.constData(), body.constData() + body.size(), nullptr, false);
    // Also covers a body that failed to parse; then only the query is signed.
    if (!doc.is_object())
        return out;
    qsizetype i = skipBlanks(body, 0) + 1; // past "{"
    while (true) {
        i = skipBlanks(body, i);
        if (i >= body.size() || body[i] != '"')
            break;
        const qsizetype keyEnd = skipString(body, i);
        const QByteArray keyText = body.mid(i, keyEnd - i);
        const auto key = nlohmann::ordered_json::parse(keyText.constData(), keyText.constData() + keyText.size());
        i = skipBlanks(body, skipBlanks(body, keyEnd) + 1); // past ":"
        const qsizetype valueEnd = skipValue(body, i);
        out.append({QString::fromStdString(key.get<std::string>()), body.mid(i, valueEnd - i)});
        i = skipBlanks(body, valueEnd);
        if (i >= body.size() || body[i] != ',')
            break;
        ++i;
    }
    return out;
}

} // namespace

QString sandboxSignature(const SandboxRequest &request, const QString &salt) {
    QStringList texts;
    for (const auto &[k, v] : request.query)
        if (k != QLatin1String("sign"))
            texts.append(k + v);
    // Strings keep their quotes: a query a=1 with the body {"b": "x"} gives a1 and b"x", joined as
    // a1b"x" before the salt.
    for (const auto &[k, raw] : members(request.body))
        texts.append(k + QString::fromUtf8(raw == "null" ? QByteArray("\"\"") : raw));
    // Sorting the joined texts makes the result independent of the order of query entries and
    // members.
    std::sort(texts.begin(), texts.end());
    const QByteArray text = (texts.join(QString()) + salt).toUtf8();
    return QString::fromLatin1(QCryptographicHash::hash(text, QCryptographicHash::Md5).toHex().toUpper());
}
