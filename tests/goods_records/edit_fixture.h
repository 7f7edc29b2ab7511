#pragma once

#include "screen_fixture.h"
#include "support/drive.h"
#include "widgets/button/ex_button.h"
#include "widgets/button/ex_icon_button.h"
#include "widgets/button/preset_buttons.h"
#include "widgets/dialog/modal_route.h"
#include "widgets/editor/text_editor.h"
#include "widgets/list/tag_board.h"
#include "widgets/widget_helpers.h"

#include <QLineEdit>
#include <QTest>

namespace edittest {

using Json = nlohmann::ordered_json;

// Screens rebuild on taps; a loaded machine may not have laid the new parts
// out yet. Presses once the target is laid out, and lets its click run.
inline void tapWhenReady(QWidget *w) {
    QVERIFY2(w, "nothing to press");
    QCoreApplication::sendPostedEvents();
    [&] { QTRY_VERIFY(w->isVisible() && !w->rect().isEmpty()); }();
    clickButton(w);
    QTest::qWait(10);
    QCoreApplication::sendPostedEvents();
}

// The input dialog on top once it shows: its editor.
inline TextEditor *inputDialog() {
    TextEditor *editor = nullptr;
    [&] {
        QTRY_VERIFY(ModalRoute::top() && ModalRoute::top()->findChild<ExIconButton *>(QStringLiteral("okButton"))
                    && (editor = ModalRoute::top()->findChild<TextEditor *>()));
    }();
    QTest::qWait(20);
    return editor;
}

// Types into the input dialog on top and confirms with its OK button.
inline void answerInput(const QString &text) {
    TextEditor *editor = inputDialog();
    QVERIFY(editor);
    editor->field()->setFocus();
    editor->field()->selectAll();
    if (!editor->field()->text().isEmpty())
        QTest::keyClick(editor->field(), Qt::Key_Backspace);
    typeText(editor->field(), text);
    tapWhenReady(ModalRoute::top()->findChild<ExIconButton *>(QStringLiteral("okButton")));
    QTest::qWait(10);
}

inline void closeInput() {
    inputDialog();
    tapWhenReady(ModalRoute::top()->findChild<ExIconButton *>(QStringLiteral("cancelButton")));
    QTest::qWait(30);
}

// The question on top, answered.
inline void answerQuestion(bool yes) {
    ExIconButton *b = nullptr;
    [&] { QTRY_VERIFY(ModalRoute::top() && (b = buttonWithText(ModalRoute::top(), yes ? "确定" : "放弃"))); }();
    tapWhenReady(b);
    QTest::qWait(30);
}

// The question on top, its text.
inline bool asks(const QString &text) {
    for (int i = 0; i < 100; ++i) {
        if (ModalRoute::top() && drive::shows(ModalRoute::top(), text))
            return true;
        QTest::qWait(10);
    }
    return false;
}

// A line of the item menu on top.
inline void chooseMenu(int line) {
    ExButton *b = nullptr;
    [&] { QTRY_VERIFY(ModalRoute::top() && (b = ModalRoute::top()->findChild<ExButton *>(QStringLiteral("menu%1").arg(line)))); }();
    tapWhenReady(b);
    QTest::qWait(30);
}

// A tap on a part of a tag board, where the user sees it.
inline void tap(TagBoard *board, TagBoard::Part part, int section, int index = -1) {
    QCoreApplication::sendPostedEvents();
    const QRectF r = board->rectOf({part, section, index});
    QVERIFY2(!r.isEmpty(), "no such part on the board");
    drive::click(board, Qt::LeftButton, {}, r.center().toPoint());
    QTest::qWait(10);
    QCoreApplication::sendPostedEvents();
}

inline QStringList marked(const TagBoard *board, int section) {
    QStringList out;
    const TagSection &s = board->sections().at(section);
    for (int i = 0; i < s.tags.size(); ++i)
        if (s.selected.value(i))
            out.append(s.tags[i]);
    return out;
}

// What a task ended with; none (and the test fails) while it runs.
template <class T>
std::optional<T> finished(QCoro::Task<T> &task) {
    [&] { QTRY_VERIFY(task.isReady()); }();
    if (!task.isReady())
        return std::nullopt;
    return QCoro::waitFor(task);
}

} // namespace edittest
