#pragma once

#include "support/drive.h"
#include "widgets/widget_helpers.h"
#include "widgets/button/ex_button.h"
#include "widgets/editor/date_picker.h"

#include <QTest>

// The calendar of the picker on top, none when no picker is open.
inline CalendarView *openCalendar() {
    ModalRoute *top = ModalRoute::top();
    return top ? top->findChild<CalendarView *>() : nullptr;
}

// Steps the calendar to the month of `day` with its own buttons; false when
// a button refused (the month lies beyond the bounds).
inline bool goToMonth(CalendarView *c, QDate day) {
    for (int guard = 0; guard < 2400; ++guard) {
        const QDate shown = c->shownMonth();
        if (shown.year() == day.year() && shown.month() == day.month())
            return true;
        ExIconButton *b = QDate(day.year(), day.month(), 1) < shown ? c->prevButton() : c->nextButton();
        if (!b->isEnabled())
            return false;
        clickButton(b);
    }
    return false;
}

// Clicks a day of the open picker, moving to its month first.
inline void clickDay(QDate day) {
    CalendarView *c = openCalendar();
    QVERIFY(c);
    QVERIFY(goToMonth(c, day));
    const QRect r = c->grid()->dayRect(day);
    QVERIFY(!r.isEmpty());
    drive::click(c->grid(), Qt::LeftButton, {}, r.center());
}

// The text button of the open route labelled `text`.
inline void clickInRoute(const QString &text) {
    ModalRoute *top = ModalRoute::top();
    QVERIFY(top);
    ExIconButton *b = buttonWithText(top, text);
    for (auto *e : top->findChildren<ExButton *>())
        if (!b && e->caption()->text() == text)
            b = e;
    QVERIFY2(b, qPrintable(text));
    clickButton(b);
}

// Whether a text view under `root` reads `text`.
inline bool hasText(QWidget *root, const QString &text) {
    for (auto *t : root->findChildren<SuperRichText *>())
        if (t->text() == text)
            return true;
    return false;
}

#include "util/date_scope.h"

#include <QDebug>

inline QDebug operator<<(QDebug d, const DatePeriod &p) {
    QDebugStateSaver keep(d);
    d.nospace() << "DatePeriod(" << p.title << ", " << (p.start ? *p.start : QDateTime()) << ", "
                << (p.end ? *p.end : QDateTime()) << ")";
    return d;
}
