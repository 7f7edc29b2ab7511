#pragma once

#include "records_fixture.h"
#include "util/theme.h"
#include "widgets/dialog/modal_route.h"
#include "widgets/editor/text_editor.h"
#include "widgets/widget_helpers.h"

#include <QApplication>
#include <QDir>
#include <QLineEdit>
#include <QTest>

namespace recordstest {

// The shop signed in, with a shown window that dialogs and floating windows open over.
struct Screen : Shop {
    HostWindow host;
    Screen() { useLook(false); }
    ~Screen() {
        while (ModalRoute *top = ModalRoute::top())
            top->close();
        QTest::qWait(0);
    }
    static void useLook(bool dark) {
        ENV::isDark = dark;
        RGB::apply(0, dark);
    }
};

// The page of type P in the topmost dialog or floating window; none before it shows.
template <class P>
P *topPage() {
    ModalRoute *top = ModalRoute::top();
    return top ? top->findChild<P *>() : nullptr;
}

template <class P>
P *waitPage() {
    for (int i = 0; i < 300; ++i) {
        if (P *p = topPage<P>())
            if (!ModalRoute::top()->isFading()) {
                QTest::qWait(20);
                return p;
            }
        QTest::qWait(10);
    }
    return nullptr;
}

inline QLineEdit *lineOf(QWidget *root, const QString &name) {
    auto *e = root->findChild<TextEditor *>(name);
    return e ? e->field() : nullptr;
}

// Types into the named field of `root`, as a user does: focus, then the characters.
inline void typeInto(QWidget *root, const QString &name, const QString &text) {
    QLineEdit *line = lineOf(root, name);
    QVERIFY2(line, qPrintable(name));
    line->setFocus();
    QTest::qWait(0);
    line->selectAll();
    if (!line->text().isEmpty())
        QTest::keyClick(line, Qt::Key_Backspace);
    typeText(line, text);
}

// Alt+S where the user works: the focused field, else the page's first field after a click into it.
inline void altS(QWidget *page = nullptr) {
    QTest::qWait(0);
    if (!QApplication::focusWidget() && page)
        if (QLineEdit *first = page->findChild<QLineEdit *>()) {
            QTest::mouseClick(first, Qt::LeftButton);
            QTest::qWait(0);
        }
    QWidget *target = QApplication::focusWidget();
    QVERIFY2(target, "nothing has the focus");
    QTest::keyClick(target, Qt::Key_S, Qt::AltModifier);
}

inline QString shotPath(const QString &name) {
    const QString dir = QStringLiteral("/tmp/shots/goodsrec");
    QDir().mkpath(dir);
    return dir + QLatin1Char('/') + name + QStringLiteral(".png");
}

inline void shoot(QWidget *w, const QString &name) {
    QTest::qWait(60);
    const QImage img = w->grab().toImage();
    QVERIFY(!img.isNull());
    QVERIFY(img.save(shotPath(name)));
}

} // namespace recordstest
