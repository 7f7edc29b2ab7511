#pragma once

#include "widgets/button/ex_icon_button.h"
#include "widgets/button/pressable.h"
#include "widgets/dialog/modal_route.h"
#include "widgets/text/super_rich_text.h"

#include <QCoreApplication>
#include <QEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QPoint>
#include <QPointer>
#include <QTest>
#include <QWidget>
#include <QWindow>
#include <algorithm>
#include <optional>

// Driving a screen as its user does. The kit's pressables deliver a click on
// the turn after the mouse event (it may delete what was clicked); these
// helpers return once that turn has run, so a test reads what the click did.
namespace drive {

// Runs the calls posted for the next turn (a pressable's click among them).
// With KELVO_EAGER_DELETE set, what that turn closed is deleted at once too, as
// it is whenever a test waits afterwards: a test that still reads a closed
// dialog or page then crashes every time (best with MALLOC_PERTURB_ or the
// sanitizer), not only when a loaded machine makes it wait.
inline void settle() {
    QCoreApplication::sendPostedEvents(nullptr, QEvent::MetaCall);
    if (qEnvironmentVariableIsSet("KELVO_EAGER_DELETE"))
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

// A click, release or double click on a widget or a window, as QTest makes it.
template <class Target>
void click(Target *w, Qt::MouseButton b = Qt::LeftButton, Qt::KeyboardModifiers m = {}, QPoint at = QPoint(),
           int delay = -1) {
    QTest::mouseClick(w, b, m, at, delay);
    settle();
}

template <class Target>
void release(Target *w, Qt::MouseButton b = Qt::LeftButton, Qt::KeyboardModifiers m = {}, QPoint at = QPoint(),
             int delay = -1) {
    QTest::mouseRelease(w, b, m, at, delay);
    settle();
}

template <class Target>
void doubleClick(Target *w, Qt::MouseButton b = Qt::LeftButton, Qt::KeyboardModifiers m = {}, QPoint at = QPoint(),
                 int delay = -1) {
    QTest::mouseDClick(w, b, m, at, delay);
    settle();
}

// A left click where the user would press: at `at`, else on the button
// itself for the kit's buttons (inside their margin), else the centre.
inline void press(QWidget *w, std::optional<QPoint> at = std::nullopt) {
    QVERIFY2(w, "nothing to press");
    auto *button = qobject_cast<ExIconButton *>(w);
    click(w, Qt::LeftButton, Qt::NoModifier, at.value_or(button ? button->buttonRect().center() : w->rect().center()));
}

// A left press held on `w` (at `at`, else its centre) until the long-press
// clock it started has run out, however late that timer comes on a loaded
// machine; false when the press started none or it never fired. A release
// before then would be a plain tap.
inline bool holdForLongPress(QWidget *w, std::optional<QPoint> at = std::nullopt) {
    if (!w)
        return false;
    QPointer<QWidget> target(w);
    QTest::mousePress(w, Qt::LeftButton, Qt::NoModifier, at.value_or(w->rect().center()));
    // The clock belongs to the pressable: `w`, one inside it or one around it.
    QList<QObject *> near = w->findChildren<QObject *>();
    for (QObject *p = w; p; p = p->parent())
        near += p->children();
    QList<QPointer<QObject>> clocks;
    for (QObject *o : std::as_const(near))
        if (auto *clock = dynamic_cast<LongPress *>(o); clock && clock->isActive())
            clocks.append(o);
    if (clocks.isEmpty())
        return false;
    return QTest::qWaitFor([&] {
        return !target || std::any_of(clocks.cbegin(), clocks.cend(), [](const QPointer<QObject> &c) {
                   auto *clock = dynamic_cast<LongPress *>(c.data());
                   return clock && clock->fired();
               });
    }, kelvo::test::kPatienceMs) && target;
}

// A long press: held until it fires, then released.
inline void longPress(QWidget *w, std::optional<QPoint> at = std::nullopt) {
    QVERIFY2(w, "nothing to press");
    QPointer<QWidget> target(w);
    QVERIFY2(holdForLongPress(w, at), "the long press did not fire");
    QVERIFY2(target, "the pressed widget went away");
    release(w, Qt::LeftButton, Qt::NoModifier, at.value_or(w->rect().center()));
}

// Types any text, Chinese included (QTest::keyClicks knows only ASCII): each
// character is a key press and release carrying it.
inline void typeText(QWidget *w, const QString &text) {
    for (QChar c : text) {
        QKeyEvent down(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, QString(c));
        QCoreApplication::sendEvent(w, &down);
        QKeyEvent up(QEvent::KeyRelease, Qt::Key_unknown, Qt::NoModifier, QString(c));
        QCoreApplication::sendEvent(w, &up);
    }
}

// Whether a visible text under `root` (a text view or a label) contains `text`:
// what the user reads there.
inline bool shows(QWidget *root, const QString &text) {
    if (!root)
        return false;
    for (auto *t : root->findChildren<SuperRichText *>())
        if (t->isVisibleTo(root) && t->text().contains(text))
            return true;
    for (auto *l : root->findChildren<QLabel *>())
        if (l->isVisibleTo(root) && l->text().contains(text))
            return true;
    return false;
}

// Whether the route on top (a dialog, a sheet) has a text that reads exactly `text`.
inline bool dialogShows(const QString &text) {
    if (!ModalRoute::top())
        return false;
    for (auto *t : ModalRoute::top()->findChildren<SuperRichText *>())
        if (t->text() == text)
            return true;
    return false;
}

} // namespace drive
