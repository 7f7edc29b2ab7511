#pragma once

#include <QDate>
#include <QDateTime>
#include <QList>
#include <QString>
#include <optional>

class MosraDateTimeHelper {
public:
    MosraDateTimeHelper() = delete;

    // first, first + 1 day, … up to the whole days between the two; first
    // alone when second lies before it. Each keeps first's time of day.
    static QList<QDateTime> getDaysInBetween(const QDateTime &first, const QDateTime &second);

    // The date of a strict "yyyy-MM-dd" text.
    static std::optional<QDate> parseOrNullWithFormat(QStringView text);

    // The date part of a date or date-time text ("2024-03-01",
    // "2024-03-01 08:30:00", "2024-03-01T08:30:00.000Z", "20240301").
    static std::optional<QDate> parseDateOfDateTime(QStringView text);
};
