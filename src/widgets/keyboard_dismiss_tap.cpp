/*
 * Wraps one child widget and watches mouse presses across the application. On a pad, a press
 * inside the wrapper that no input control or button claims takes the focus from the focused
 * widget inside it. The event then goes on to its receiver as usual.
 */
#include "widgets/keyboard_dismiss_tap.h"

#include "util/device_utils.h"
#include "util/env.h"

#include <QAbstractButton>
#include <QAbstractSpinBox>
#include <QApplication>
#include <QComboBox>
#include <QEvent>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTextEdit>
#include <QVBoxLayout>

namespace {
// A press on one of these is taken by the control itself.
bool takesPress(QWidget *w, QWidget *stop) {
    // Climbs the parents because a press often lands on an inner part, such as the viewport of a
    // text edit. `stop` itself is not tested.
    for (; w && w != stop; w = w->parentWidget()) {
        if (qobject_cast<QLineEdit *>(w) || qobject_cast<QTextEdit *>(w) || qobject_cast<QPlainTextEdit *>(w)
            || qobject_cast<QAbstractSpinBox *>(w) || qobject_cast<QAbstractButton *>(w) || qobject_cast<QComboBox *>(w))
            return true;
    }
    return false;
}
} // namespace

KeyboardDismissTap::KeyboardDismissTap(QWidget *child, QWidget *parent) : QWidget(parent), child_(child) {
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    if (child_)
        layout->addWidget(child_);
    qApp->installEventFilter(this);
}

bool KeyboardDismissTap::eventFilter(QObject *watched, QEvent *event) {
    if (event->type() == QEvent::MouseButtonPress && DeviceUtils::isPad()) {
        auto *w = qobject_cast<QWidget *>(watched);
        // Receivers that are no widgets give null here. isAncestorOf is false for the wrapper
        // itself, so a press delivered straight to it changes nothing.
        if (w && isAncestorOf(w) && !takesPress(w, this))
            hideKeyboard_();
    }
    return QWidget::eventFilter(watched, event);
}

void KeyboardDismissTap::hideKeyboard_() {
    QWidget *focused = QApplication::focusWidget();
    // Nothing inside has focus, or the scope itself holds it: leave it.
    if (!focused || focused == this || !isAncestorOf(focused))
        return;
    focused->clearFocus();
}
