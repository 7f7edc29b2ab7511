/*
 * Builds strips of consecutive days, weeks, months, quarters or years that end with the period
 * holding today. getDateScope() looks the preset up in kPresets, lets periodOf() work out each
 * period by its distance from today, and widens the calendar days to date-times. The table also
 * tells which of the two newest periods the preset means.
 */
#include "util/date_scope.h"

#include "util/date_utils.h"

namespace {
enum class Kind { day, week, month, quarter, year };

struct Preset {
    const char16_t *name;
    Kind kind;
    bool last; // names the newest period, else the one before it
};

constexpr Preset kPresets[] = {
    {u"今天", Kind::day, true},      {u"昨天", Kind::day, false},    {u"本周", Kind::week, true},
    {u"上周", Kind::week, false},    {u"本月", Kind::month, true},   {u"上月", Kind::month, false},
    {u"本季", Kind::quarter, true},  {u"上季", Kind::quarter, false}, {u"今年", Kind::year, true},
    {u"去年", Kind::year, false},
};

// The first day of the month `back` months before `today`'s (rolling into
// earlier years).
QDate monthBack(QDate today, int back) { return QDate(today.year(), today.month(), 1).addMonths(-back); }

QDate lastDayOf(int year, int month) {
    const QDate first(year, month, 1);
    return QDate(year, month, first.daysInMonth());
}

struct Span {
    QString title;
    QDate first;
    QDate last;
};

// The period `i` steps before the one holding `today`; 0 is the current one.
Span periodOf(Kind kind, QDate today, int i) {
    switch (kind) {
    case Kind::year: {
        const int y = today.year() - i;
        return {QString::number(y), QDate(y, 1, 1), QDate(y, 12, 31)};
    }
    case Kind::quarter: {
        // Stepping by whole months crosses years by itself. From 10 February 2024 with i = 1, t is
        // 1 November 2023, q is 10, and the result is Q4, 1 October to 31 December 2023.
        const QDate t = monthBack(today, 3 * i);
        const int q = (t.month() - 1) / 3 * 3 + 1;
        return {QStringLiteral("Q%1").arg((q - 1) / 3 + 1), QDate(t.year(), q, 1), lastDayOf(t.year(), q + 2)};
    }
    case Kind::month: {
        const QDate t = monthBack(today, i);
        return {QStringLiteral("%1月").arg(t.month()), t, lastDayOf(t.year(), t.month())};
    }
    case Kind::week: {
        const QDate t = today.addDays(-7 * i);
        // Counted from the year's first day, whatever weekday it is.
        const qint64 n = QDate(t.year(), 1, 1).daysTo(t) / 7 + 1;
        const QString title = n == 1 ? QStringLiteral("本周(1周)") : QStringLiteral("%1周").arg(n);
        // Weeks run Monday to Sunday, with dayOfWeek() counting from 1 to 7: a Wednesday (3) goes
        // back 2 days and forward 4.
        return {title, t.addDays(1 - t.dayOfWeek()), t.addDays(7 - t.dayOfWeek())};
    }
    case Kind::day: {
        const QDate t = today.addDays(-i);
        return {QStringLiteral("%1日").arg(t.day()), t, t};
    }
    }
    return {};
}
} // namespace

const QStringList &DateScopeMixin::presets() {
    static const QStringList names = [] {
        QStringList out;
        for (const Preset &p : kPresets)
            out.append(QString::fromUtf16(p.name));
        return out;
    }();
    return names;
}

int DateScopeMixin::getDateScope(const QString &preset, QList<DatePeriod> &list, int count,
                                 std::optional<QDateTime> now) {
    list.clear();
    const Preset *found = nullptr;
    for (const Preset &p : kPresets)
        if (preset == QString::fromUtf16(p.name))
            found = &p;
    if (!found)
        return count - 1;
    // Read once, so the whole strip is measured from the same day even if midnight passes
    // meanwhile.
    const QDate today = now.value_or(Clock::now()).date();
    for (int i = count - 1; i >= 0; --i) {
        const Span s = periodOf(found->kind, today, i);
        list.append({s.title, s.first.startOfDay(), TimeUtils::dayEnd(s.last.startOfDay())});
    }
    // With five periods "今天" gives 4 and "昨天" gives 3. A preset for the earlier period needs a
    // count of at least 2, or the index falls to -1.
    return int(list.size()) - (found->last ? 1 : 2);
}
