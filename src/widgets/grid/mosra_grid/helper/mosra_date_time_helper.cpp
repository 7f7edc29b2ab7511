/*
 * Lists the days between two moments and reads dates out of text. The strict parser takes digits
 * at fixed places, and the lenient one tries it first and then falls back to a pattern with
 * optional time and zone. Both end in ymd, which refuses dates the calendar lacks.
 */
#include "widgets/grid/mosra_grid/helper/mosra_date_time_helper.h"

#include <QRegularExpression>

namespace {

// Answers -1 at the first non-digit, which ymd then refuses. The caller must make sure that the
// range lies inside s.
int digits(QStringView s, qsizetype from, qsizetype n) {
    int v = 0;
    for (qsizetype i = from; i < from + n; ++i) {
        const char16_t c = s[i].unicode();
        if (c < u'0' || c > u'9')
            return -1;
        v = v * 10 + (c - u'0');
    }
    return v;
}

std::optional<QDate> ymd(int y, int m, int d) {
    if (y < 0 || m < 0 || d < 0 || !QDate::isValid(y, m, d))
        return std::nullopt;
    return QDate(y, m, d);
}

} // namespace

QList<QDateTime> MosraDateTimeHelper::getDaysInBetween(const QDateTime &first, const QDateTime &second) {
    QList<QDateTime> out{first};
    if (second < first)
        return out;
    qint64 n = first.daysTo(second);
    // daysTo compares dates and ignores the time. From the 1st at 18:00 to the 3rd at 06:00 it
    // gives 2, but the 3rd at 18:00 is too late, so n drops to 1.
    if (first.addDays(n) > second)
        --n;
    for (qint64 i = 1; i <= n; ++i)
        out.append(first.addDays(i));
    return out;
}

std::optional<QDate> MosraDateTimeHelper::parseOrNullWithFormat(QStringView text) {
    if (text.size() != 10 || text[4] != u'-' || text[7] != u'-')
        return std::nullopt;
    return ymd(digits(text, 0, 4), digits(text, 5, 2), digits(text, 8, 2));
}

std::optional<QDate> MosraDateTimeHelper::parseDateOfDateTime(QStringView text) {
    text = text.trimmed();
    if (auto d = parseOrNullWithFormat(text))
        return d;
    static const QRegularExpression re(QStringLiteral(
        "^(\\d{4})-?(\\d{2})-?(\\d{2})"
        "(?:[T ](\\d{2})(?::?(\\d{2})(?::?(\\d{2})(?:[.,]\\d+)?)?)?)?"
        "\\s*(?:Z|[+-]\\d{2}(?::?\\d{2})?)?$"),
        QRegularExpression::CaseInsensitiveOption);
    const auto m = re.match(text.toString());
    if (!m.hasMatch())
        return std::nullopt;
    if (m.hasCaptured(4)) {
        if (m.capturedView(4).toInt() > 23)
            return std::nullopt;
        if (m.hasCaptured(5) && m.capturedView(5).toInt() > 59)
            return std::nullopt;
        if (m.hasCaptured(6) && m.capturedView(6).toInt() > 59)
            return std::nullopt;
    }
    // The zone is matched but not applied: "2024-03-01T23:30:00-05:00" gives March 1 as written.
    return ymd(m.capturedView(1).toInt(), m.capturedView(2).toInt(), m.capturedView(3).toInt());
}
