#pragma once

#include "forms/login/login_parts.h"
#include "support/drive.h"
#include "widgets/button/ex_icon_button.h"
#include "widgets/media/widget_ui_presenter.h"
#include "widgets/dialog/modal_route.h"
#include "widgets/editor/text_editor.h"
#include "widgets/text/super_rich_text.h"

#include <QApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QTest>

// Every text shown under `root` (labels and marked texts), visible ones only.
inline QStringList textsUnder(QWidget *root) {
    QStringList out;
    if (!root)
        return out;
    for (auto *t : root->findChildren<SuperRichText *>())
        if (t->isVisibleTo(root))
            out.append(t->text());
    for (auto *l : root->findChildren<QLabel *>())
        if (l->isVisibleTo(root))
            out.append(l->text());
    return out;
}

// The visible button under `root` whose label reads `text`.
inline ExIconButton *buttonNamed(QWidget *root, const QString &text) {
    if (!root)
        return nullptr;
    for (auto *b : root->findChildren<ExIconButton *>())
        if (b->isVisibleTo(root) && login_parts::buttonText(b) == text)
            return b;
    return nullptr;
}

using drive::press;

// Types into an editor as a user would: each character is an edit.
inline void typeInto(TextEditor *e, const QString &text) {
    QVERIFY(e);
    if (!e->field()->hasFocus()) {
        // The focus comes with the window's activation, on a later turn on a slow
        // run; its select-all comes a turn after that. Typing before them would
        // replace what is typed next. Asked again while waiting: a page still
        // opening may take the focus for a field of its own meanwhile.
        QVERIFY(QTest::qWaitFor(
            [e] {
                if (e->field()->hasFocus())
                    return true;
                QApplication::setActiveWindow(e->window());
                e->field()->setFocus();
                return false;
            },
            kelvo::test::kPatienceMs));
        QTest::qWait(0);
        e->field()->end(false); // go on after what is there, as a click at the end would
    }
    drive::typeText(e->field(), text);
}

inline void clearEditor(TextEditor *e) {
    e->field()->selectAll();
    QTest::keyClick(e->field(), Qt::Key_Backspace);
}

// The newest dialog whose texts include `text`; waits for it.
inline ModalRoute *dialogWith(const QString &text) {
    ModalRoute *found = nullptr;
    for (auto *r : ModalRoute::stack())
        if (!r->isClosed() && textsUnder(r).contains(text))
            found = r;
    return found;
}
inline ModalRoute *waitForDialogWith(const QString &text, int ms = kelvo::test::kPatienceMs) {
    for (int waited = 0; waited < ms; waited += 20) {
        if (auto *r = dialogWith(text))
            return r;
        QTest::qWait(20);
    }
    return dialogWith(text);
}

// The newest open dialog showing a widget of type T.
template <class T>
T *waitForForm(int ms = kelvo::test::kPatienceMs) {
    for (int waited = 0; waited <= ms; waited += 20) {
        const auto stack = ModalRoute::stack();
        for (auto it = stack.crbegin(); it != stack.crend(); ++it)
            if (!(*it)->isClosed())
                if (auto *f = (*it)->findChild<T *>())
                    return f;
        QTest::qWait(20);
    }
    return nullptr;
}

// Presses "确定" of the newest open dialog.
inline void answerTop(const QString &button = QStringLiteral("确定")) {
    QPointer<ModalRoute> top = ModalRoute::top();
    QVERIFY(top);
    press(buttonNamed(top, button));
    // The press answers on a later turn; the focus goes back where it was when
    // the dialog has closed.
    QTRY_VERIFY(!top || top->isClosed());
    QTest::qWait(0);
}
