/*
 * Drives the class panel with mouse and keyboard events, so the tests touch it as a user would. A
 * test builds PanelHost, which waits for the tree to load, then finds rows by name and clicks at
 * their place in the column's viewport. Menus and dialogs opened that way are reached through
 * ModalRoute::top(), so the one meant must be the topmost. What the panel reports back lands in
 * PanelHost's two lists.
 */
#pragma once

#include "class_fixture.h"
#include "support/drive.h"
#include "widgets/dialog/dialog_function.h"
#include "widgets/dialog/modal_route.h"
#include "widgets/editor/text_editor.h"
#include "widgets/list/goods_class_panel.h"
#include "widgets/widget_helpers.h"

#include <QLineEdit>
#include <QTest>

namespace classtest {

inline QStringList names(GoodsClassColumn *c) {
    QStringList out;
    for (const auto &r : c->rows())
        out.append(r.name);
    return out;
}

inline QStringList names(const QList<GoodsClassData> &list) {
    QStringList out;
    for (const auto &c : list)
        out.append(c.name);
    return out;
}

inline int rowOf(GoodsClassColumn *c, const QString &name) {
    for (int i = 0; i < c->rows().size(); ++i)
        if (c->rows()[i].name == name)
            return i;
    return -1;
}

// Null when no row has that name. The pointer leads into the column's rows, so read it at once and
// fetch it anew after a tap.
inline const GoodsClassColumn::Row *row(GoodsClassColumn *c, const QString &name) {
    const int i = rowOf(c, name);
    return i < 0 ? nullptr : &c->rows()[i];
}

// A left click on the row of that name, as the user does it.
inline void tapRow(GoodsClassColumn *c, const QString &name) {
    const int i = rowOf(c, name);
    // A failed check leaves just this helper; the calling test is marked as failed yet goes on
    // with its next line.
    QVERIFY2(i >= 0, qPrintable("no row " + name));
    drive::click(c->viewport(), Qt::LeftButton, {}, c->rowRect(i).center());
}

inline void rightClickRow(GoodsClassColumn *c, const QString &name) {
    const int i = rowOf(c, name);
    QVERIFY2(i >= 0, qPrintable("no row " + name));
    drive::click(c->viewport(), Qt::RightButton, {}, c->rowRect(i).center());
}

inline void longPressRow(GoodsClassColumn *c, const QString &name) {
    const int i = rowOf(c, name);
    QVERIFY2(i >= 0, qPrintable("no row " + name));
    const QPoint at = c->rowRect(i).center();
    // The button stays down until a route is on top, so the panel itself decides how long the
    // press has to last.
    QTest::mousePress(c->viewport(), Qt::LeftButton, {}, at);
    QTRY_VERIFY(ModalRoute::top());
    drive::release(c->viewport(), Qt::LeftButton, {}, at);
}

inline void tapAdd(GoodsClassColumn *c) {
    QVERIFY(c->showsAdd());
    drive::click(c->viewport(), Qt::LeftButton, {}, c->addRect().center());
}

// Clicks the entry of the open menu (or dialog) whose label reads `text`.
inline void choose(const QString &text) {
    QTRY_VERIFY(ModalRoute::top() && buttonWithText(ModalRoute::top(), text));
    clickButton(buttonWithText(ModalRoute::top(), text));
}

// Clicks the button of that object name in the route on top.
inline void clickNamed(const QString &objectName) {
    QTRY_VERIFY(ModalRoute::top() && ModalRoute::top()->findChild<QWidget *>(objectName));
    clickButton(ModalRoute::top()->findChild<QWidget *>(objectName));
}

// The field of the input dialog on top, once it has the focus.
inline QLineEdit *dialogField() {
    TextEditor *e = nullptr;
    // The macro returns without a value on failure, which a function returning a pointer can't do,
    // so it runs inside a void lambda.
    [&] { QTRY_VERIFY((e = ModalRoute::top() ? ModalRoute::top()->findChild<TextEditor *>() : nullptr)); }();
    if (!e)
        return nullptr;
    [&] { QTRY_VERIFY(e->field()->hasFocus()); }();
    return e->field();
}

inline void clearField(QLineEdit *f) {
    // Key input makes QLineEdit emit textEdited, which clear() or setText() would not.
    f->selectAll();
    QTest::keyClick(f, Qt::Key_Backspace);
}

using drive::dialogShows;

// The panel shown in a window, loaded from the sandbox.
struct PanelHost {
    HostWindow host;
    GoodsClassPanel *panel = nullptr;
    QStringList changed, done;

    explicit PanelHost(ClassSheetStyle style, std::optional<GoodsClassData> given = std::nullopt) {
        // The callbacks keep this object's address, so a PanelHost must stay where it was built.
        panel = new GoodsClassPanel({.goodsClass = given,
                                     .style = style,
                                     .onChanged = [this](const GoodsClassData &c) { changed << c.name; },
                                     .onDone = [this](const GoodsClassData &c) { done << c.name; }},
                                    host.win.get());
        panel->setGeometry(0, 0, 900, 600);
        panel->show();
        [&] { QTRY_VERIFY(panel->isLoaded()); }();
    }
    GoodsClassColumn *col(int level) const { return panel->column(level); }
};

inline GoodsClassData classNamed(int id, const QString &name) {
    // parId stays unset, so the panel has to find the ancestors of such a class in the loaded
    // tree.
    GoodsClassData c;
    c.id = id;
    c.name = name;
    return c;
}

} // namespace classtest
