#pragma once

#include "util/pub_class.h" // TimeScopeType

#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>
#include <optional>

// One period of a strip, as the selectors hand it to their callers: a short
// title, the first moment at 00:00:00 and the last at 23:59:59. An empty entry
// has neither.
struct DatePeriod {
    QString title;
    std::optional<QDateTime> start;
    std::optional<QDateTime> end;
    bool operator==(const DatePeriod &) const = default;
};

// The preset periods of the report selectors and the strips of neighbouring
// periods they step through.
class DateScopeMixin {
public:
    // "今天", "昨天", "本周", "上周", "本月", "上月", "本季", "上季", "今年", "去年".
    static const QStringList &presets();

    // Refills `list` with `count` periods of the preset's kind, oldest first,
    // the last one holding `now` (default: the current moment). Returns the
    // index of the period the preset names: the last for "今天", "本周", …, the
    // one before it for "昨天", "上周", …. An unknown preset leaves the list
    // empty and returns count − 1.
    static int getDateScope(const QString &preset, QList<DatePeriod> &list, int count,
                            std::optional<QDateTime> now = std::nullopt);
};
