#pragma once

#include <QCoreApplication>
#include <QEvent>
#include <QPoint>
#include <QTest>
#include <QWidget>
#include <QWindow>

// Driving a screen as its user does. The kit's pressables deliver a click on
// the turn after the mouse event (it may delete what was clicked); these
// helpers return once that turn has run, so a test reads what the click did.
namespace drive {

// Runs the calls posted for the next turn (a pressable's click among them).
inline void settle() { QCoreApplication::sendPostedEvents(nullptr, QEvent::MetaCall); }

inline void click(QWidget *w, Qt::MouseButton b = Qt::LeftButton, Qt::KeyboardModifiers m = {}, QPoint at = QPoint(),
                  int delay = -1) {
    QTest::mouseClick(w, b, m, at, delay);
    settle();
}

inline void click(QWindow *w, Qt::MouseButton b = Qt::LeftButton, Qt::KeyboardModifiers m = {}, QPoint at = QPoint(),
                  int delay = -1) {
    QTest::mouseClick(w, b, m, at, delay);
    settle();
}

inline void release(QWidget *w, Qt::MouseButton b = Qt::LeftButton, Qt::KeyboardModifiers m = {},
                    QPoint at = QPoint(), int delay = -1) {
    QTest::mouseRelease(w, b, m, at, delay);
    settle();
}

inline void release(QWindow *w, Qt::MouseButton b = Qt::LeftButton, Qt::KeyboardModifiers m = {},
                    QPoint at = QPoint(), int delay = -1) {
    QTest::mouseRelease(w, b, m, at, delay);
    settle();
}

inline void doubleClick(QWidget *w, Qt::MouseButton b = Qt::LeftButton, Qt::KeyboardModifiers m = {},
                        QPoint at = QPoint(), int delay = -1) {
    QTest::mouseDClick(w, b, m, at, delay);
    settle();
}

} // namespace drive
