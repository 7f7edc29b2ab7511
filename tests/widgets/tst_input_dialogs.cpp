/*
 * Drives the text editor and the input dialogs with real key presses, clicks and clipboard
 * contents, and checks what text stays and what answer comes back. The first class covers the
 * editor: filtering, length limit, focus, callbacks and the multi-line form. The second covers the
 * dialogs, which start at once and hand back a task; a test finds the editor in the top route,
 * waits until it has the focus, types, and then looks at whether the task is ready. The focus must
 * come first, because focusing selects the existing text and typing then replaces it.
 */
#include "support/drive.h"
#include "support/test_registry.h"
#include "support/toast_recorder.h"
#include "widget_helpers.h"
#include "widgets/dialog/input_dialog.h"
#include "widgets/editor/text_editor.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTest>

namespace {
// For single-line editors: field() is null on a multi-line one. The keys go in one by one, so each
// passes the filters separately.
void typeInto(TextEditor *e, const QString &text) {
    e->field()->setFocus();
    QTest::keyClicks(e->field(), text);
}

// The text is taken by value because a coroutine keeps its own copy of such parameters, while a
// reference could outlive its source. The added mark lets a test tell this answer from the typed
// text.
QCoro::Task<std::any> answerAfter(QString text) { co_return std::any(text + "!"); }
} // namespace

class TestTextEditor : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void decimalFilter_data() {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<int>("places"); // -1: none
        QTest::addColumn<bool>("minus");
        QTest::addColumn<QString>("kept");
        QTest::newRow("whole") << "12" << -1 << false << "12";
        QTest::newRow("leading zeros") << "0005" << -1 << false << "0005";
        QTest::newRow("trailing point") << "1." << -1 << false << "1.";
        // Extra places are cut, not rounded: 3.14159 stays 3.1415, not 3.1416.
        QTest::newRow("four places by default") << "3.14159" << -1 << false << "3.1415";
        // The text is kept up to the first character that does not fit, so the 3 after the letter
        // is lost too.
        QTest::newRow("letters cut the rest") << "12a3" << -1 << false << "12";
        // A number has to begin with a digit, so nothing is left here.
        QTest::newRow("point first") << ".5" << -1 << false << "";
        QTest::newRow("lone minus, the first key of a negative") << "-" << -1 << true << "-";
        // The minus fits, but a point needs a digit before it, so the text is cut after the minus.
        QTest::newRow("minus then point") << "-.5" << -1 << true << "-";
        QTest::newRow("negative with places") << "-3.14159" << -1 << true << "-3.1415";
        QTest::newRow("pasted negative") << "-1.25" << -1 << true << "-1.25";
        QTest::newRow("negative without the switch") << "-5" << -1 << false << "";
        QTest::newRow("two places") << "1.239" << 2 << false << "1.23";
        // With 0 places the digits after the point go, but the point itself remains.
        QTest::newRow("no places, point stays") << "1.5" << 0 << false << "1.";
        QTest::newRow("minus after digits") << "5-" << -1 << true << "5";
    }
    void decimalFilter() {
        QFETCH(QString, typed);
        QFETCH(int, places);
        QFETCH(bool, minus);
        QFETCH(QString, kept);
        // A negative count in the table becomes no setting at all, which leaves the editor with
        // its four places.
        TextEditor e({.decimalPlaces = places < 0 ? std::nullopt : std::optional<int>(places), .enableMinus = minus,
                      .keyboardType = KeyboardType::decimal});
        // The filter is asked directly, as if the text went into an empty field, and then again by
        // way of a paste. Both must keep the same text.
        QCOMPARE(e.filtered(QString(), typed), kept);
        e.pasteText(typed);
        QCOMPARE(e.field()->text(), kept);
    }

    // Typed key by key, each keystroke is filtered: a refused key changes nothing.
    void typingIsFilteredPerKey() {
        TextEditor e({.keyboardType = KeyboardType::decimal});
        e.show();
        // The letter is refused and typing goes on after it: 3, 4 and 5 fill the four places, and
        // the 6 is refused as well.
        typeInto(&e, "1.2a3456");
        QCOMPARE(e.text(), QString("1.2345"));
    }

    // Key by key: a minus first stays where negatives are allowed; where they are not
    // it is refused with the toast, the text left as it was.
    void minusTypedFirst() {
        // The recorder has to exist before the first key, or a toast could be missed.
        ToastRecorder toasts;
        TextEditor allowed({.enableMinus = true, .keyboardType = KeyboardType::decimal});
        allowed.show();
        typeInto(&allowed, "-3");
        QCOMPARE(allowed.text(), QString("-3"));
        QVERIFY(toasts.texts().isEmpty());
        TextEditor refused({.keyboardType = KeyboardType::decimal});
        refused.show();
        typeInto(&refused, "12");
        // With the cursor at the start, the key would make "-12". The old text is kept as a whole,
        // not filtered down to an empty one as in the table above.
        refused.field()->setCursorPosition(0);
        QTest::keyClicks(refused.field(), "-");
        QCOMPARE(refused.text(), QString("12"));
        QCOMPARE(toasts.texts(), QStringList{"不允许输入负数!"});
    }

    void minusTypedBeforeTheDigits() {
        TextEditor e({.enableMinus = true, .keyboardType = KeyboardType::decimal});
        e.show();
        typeInto(&e, "5");
        // The filter judges the whole resulting text, not the key alone: "-5" is a number, while a
        // minus typed after the 5 would be dropped.
        e.field()->setCursorPosition(0);
        QTest::keyClicks(e.field(), "-");
        QCOMPARE(e.text(), QString("-5"));
    }

    void otherKeyboardsAndGivenFiltersSkipTheDecimalFilter() {
        TextEditor number({.keyboardType = KeyboardType::number});
        number.show();
        typeInto(&number, "12ab");
        QCOMPARE(number.text(), QString("12ab"));
        // A given list of formatters takes the place of the decimal filter: the letters pass, and
        // the digits and the point are refused.
        TextEditor given({.keyboardType = KeyboardType::decimal,
                          .inputFormatters = QList<InputFormatter>{allowFormatter(QRegularExpression("[a-z]+"))}});
        given.show();
        typeInto(&given, "ab1.5cd");
        QCOMPARE(given.text(), QString("abcd"));
    }

    void lengthLimitAndPaste() {
        TextEditor e({.keyboardType = KeyboardType::decimal, .maxLength = 5});
        e.show();
        typeInto(&e, "1234567");
        QCOMPARE(e.text(), QString("12345"));
        // Pasted text goes through the same filters and limit.
        e.pasteText("98.7654321xyz");
        QCOMPARE(e.text(), QString("98.76"));
        TextEditor wide({.maxLength = 3});
        // The limit counts characters, not UTF-16 units: each face takes two units, so three of
        // them are six units and still fit a limit of 3.
        wide.pasteText("😀😀😀😀"); // never cut inside a surrogate pair
        QCOMPARE(wide.text(), QString("😀😀😀"));
    }

    void callbacksAndClearButton() {
        QStringList log;
        QWidget box;
        auto *e = new TextEditor({.onFocus = [&] { log << "focus"; }, .onBlur = [&](const QString &t) { log << "blur:" + t; },
                                  .showClear = true, .onClear = [&] { log << "clear"; },
                                  .onChanged = [&](const QString &t) { log << "changed:" + t; }},
                                 &box);
        // A second field is needed to take the focus away, which is what sets off the blur
        // callback.
        auto *other = new QLineEdit(&box);
        other->move(0, 50);
        box.show();
        QVERIFY(QTest::qWaitForWindowExposed(&box, kelvo::test::kPatienceMs));
        box.activateWindow();
        QVERIFY(!e->clearButtonShown());
        typeInto(e, "a");
        QVERIFY(e->clearButtonShown());
        QTest::keyClick(e->field(), Qt::Key_Backspace);
        QTest::keyClicks(e->field(), " ");
        QVERIFY(!e->clearButtonShown()); // a single space is nothing to clear
        QTest::keyClicks(e->field(), "b");
        QVERIFY(e->clearButtonShown());
        // Pressing the button must not take the focus from the field: the log below has no blur
        // until the other field gets it.
        clickButton(e->clearButton());
        QCOMPARE(e->text(), QString());
        other->setFocus();
        QVERIFY(!e->clearButtonShown());
        // The order matters: focus comes before the first change, and clearing reports the emptied
        // text before its own callback. The blur passes on the text as it stands, here empty.
        QCOMPARE(log, (QStringList{"focus", "changed:a", "changed:", "changed: ", "changed: b", "changed:", "clear", "blur:"}));
    }

    void enterMovesOnOrSubmits() {
        QWidget box;
        QStringList submitted;
        auto *first = new TextEditor({.onSubmitted = [&](const QString &t) { submitted << t; }}, &box);
        auto *second = new TextEditor({.onSubmitted = [&](const QString &t) { submitted << t; },
                                       .textInputAction = TextInputAction::done},
                                      &box);
        second->move(0, 50);
        box.show();
        QVERIFY(QTest::qWaitForWindowExposed(&box, kelvo::test::kPatienceMs));
        box.activateWindow();
        typeInto(first, "x");
        // Without an action of its own, the first editor submits and passes the focus to the next.
        // The second one, set to done, submits and gives the focus up.
        QTest::keyClick(first->field(), Qt::Key_Return);
        QVERIFY(second->field()->hasFocus());
        QTest::keyClicks(second->field(), "y");
        QTest::keyClick(second->field(), Qt::Key_Return);
        QCOMPARE(submitted, (QStringList{"x", "y"}));
        QVERIFY(!second->field()->hasFocus());
    }

    void focusSelectsTheWholeText() {
        TextEditor e({.iniValue = "商品名"});
        e.show();
        QVERIFY(QTest::qWaitForWindowExposed(&e, kelvo::test::kPatienceMs));
        e.field()->setFocus();
        // Waited for, as the selection need not be there the moment the focus is set.
        QTRY_COMPARE(e.field()->selectedText(), QString("商品名"));
        // With all of the text selected, the first typed character replaces it.
        typeText(e.field(), "新");
        QCOMPARE(e.text(), QString("新"));
    }

    // A centred search field keeps its hint while it has the focus, until typed in.
    void centredHintStaysWhileFocused() {
        QWidget win;
        win.resize(300, 60);
        auto *e = new TextEditor({.hintText = "输入编号、名称等查找", .textAlign = Qt::AlignHCenter}, &win);
        e->setGeometry(0, 0, 300, 40);
        auto *other = new QLineEdit(&win);
        other->setGeometry(0, 45, 10, 10);
        win.show();
        QVERIFY(QTest::qWaitForWindowExposed(&win, kelvo::test::kPatienceMs));
        other->setFocus();
        QTRY_VERIFY(other->hasFocus());
        const QImage unfocused = e->field()->grab().toImage();
        e->field()->setFocus();
        QTRY_VERIFY(e->field()->hasFocus());
        const QImage focused = e->field()->grab().toImage();
        // Counts the pixels that differ from the top left one, which stands for the background.
        // Only the middle half of the width is looked at, x from 75 to 224 in an image 300 wide,
        // so a frame at the sides does not count.
        auto inkOf = [](const QImage &img) {
            int n = 0;
            const QRgb bg = img.pixel(0, 0);
            for (int y = 0; y < img.height(); ++y)
                for (int x = img.width() / 4; x < img.width() * 3 / 4; ++x)
                    n += img.pixel(x, y) != bg;
            return n;
        };
        // Makes sure that the hint is drawn at all; without it the comparisons below would mean
        // nothing.
        QVERIFY(inkOf(unfocused) > 50);
        // Half is enough, which leaves room for differences that the focus itself makes.
        QVERIFY(inkOf(focused) > inkOf(unfocused) / 2);
        typeText(e->field(), "A");
        QCOMPARE(e->text(), QString("A"));
        // A single letter covers far less than the hint did, so the hint must be gone.
        QVERIFY(inkOf(e->field()->grab().toImage()) < inkOf(unfocused) / 2);
    }

    // More than one line: a real multi-line field under the same rules.
    void multiLineTakesLineBreaksAndKeepsTheRules() {
        QStringList submitted;
        TextEditor e({.onSubmitted = [&](const QString &t) { submitted << t; }, .maxLines = 3, .maxLength = 8});
        e.show();
        QVERIFY(e.isMultiline());
        // The two accessors exclude each other: a multi-line editor has an area() and no field().
        QVERIFY(!e.field());
        e.area()->setFocus();
        QTest::keyClicks(e.area(), "ab");
        QTest::keyClick(e.area(), Qt::Key_Return);
        // "ab" and the line break use 3 of the 8 characters, so five more fit and h, i and j are
        // refused.
        QTest::keyClicks(e.area(), "cdefghij");
        QCOMPARE(e.text(), QString("ab\ncdefg")); // the line break counts as one character
        QVERIFY(submitted.isEmpty());
        // Frees one place, so that just the first character of the pasted text fits.
        QTest::keyClick(e.area(), Qt::Key_Backspace);
        QGuiApplication::clipboard()->setText("xy\nz12345");
        QTest::keyClick(e.area(), Qt::Key_V, Qt::ControlModifier);
        QCOMPARE(e.text(), QString("ab\ncdefx")); // pasted text is cut at the limit too
        QCOMPARE(e.area()->toPlainText(), e.text());
        e.area()->selectAll();
        // Now the paste replaces everything and has all 8 characters to itself; its ninth, the 5,
        // is cut.
        QTest::keyClick(e.area(), Qt::Key_V, Qt::ControlModifier);
        QCOMPARE(e.text(), QString("xy\nz1234"));
        // Text set through the controller must reach the visible area as well.
        e.controller()->setText("一\n二");
        QCOMPARE(e.area()->toPlainText(), QString("一\n二"));
    }

    void multiLineDecimalFieldFiltersAndSubmits() {
        QStringList submitted;
        TextEditor e({.onSubmitted = [&](const QString &t) { submitted << t; }, .keyboardType = KeyboardType::decimal,
                      .maxLines = 2});
        e.show();
        e.area()->setFocus();
        QTest::keyClicks(e.area(), "3.14159x");
        QCOMPARE(e.text(), QString("3.1415"));
        QGuiApplication::clipboard()->setText("98.7654321xyz");
        e.area()->selectAll();
        // The paste replaces the selection and is filtered as a whole: the places after the fourth
        // and the letters are dropped.
        QTest::keyClick(e.area(), Qt::Key_V, Qt::ControlModifier);
        QCOMPARE(e.text(), QString("98.7654"));
        // A number keyboard has no line break: Enter submits.
        QTest::keyClick(e.area(), Qt::Key_Return);
        QCOMPARE(submitted, QStringList{"98.7654"});
        QCOMPARE(e.text(), QString("98.7654"));
    }

    void boxHeightIsTheGivenOneOrTheLines() {
        TextEditor given({.height = 40, .maxLines = 3});
        // A given height wins over the number of lines.
        QCOMPARE(given.sizeHint().height(), 40);
        TextEditor lines({.height = std::nullopt, .maxLines = 3});
        TextEditor one({.height = std::nullopt, .maxLines = 1});
        // A lower bound is enough here, since the exact height depends on the font.
        QVERIFY(lines.sizeHint().height() > 2 * one.sizeHint().height());
    }

    void inputDialogWithSeveralLines() {
        HostWindow host;
        auto task = showInputDialog(textView("备注"), {.maxLines = 3});
        // Lets pending events run first, so that the dialog is laid out before the height is
        // checked.
        QTest::qWait(0);
        auto *editor = ModalRoute::top()->findChild<TextEditor *>();
        QVERIFY(editor && editor->isMultiline());
        QCOMPARE(editor->height(), 120);
        QTRY_VERIFY(editor->area()->hasFocus());
        QTest::keyClicks(editor->area(), "a");
        // Enter makes a line break here, so the text has to be confirmed with the button.
        QTest::keyClick(editor->area(), Qt::Key_Return);
        QTest::keyClicks(editor->area(), "b");
        clickButton(ModalRoute::top()->findChild<QWidget *>("okButton"));
        QTRY_VERIFY(task.isReady());
        QCOMPARE(QCoro::waitFor(task), std::optional<QString>("a\nb"));
    }

    void tileWithoutValueShowsOnlyTheAddIcon() {
        TextInputTile empty({.title = "标题", .subTitle = "（选填）"});
        // Without a value the tile has no editor at all, so editor() must be checked for null
        // before use.
        QVERIFY(!empty.editor());
        QVERIFY(buttonWithIcon(&empty, 58914));
        TextInputTile filled({.title = "标题", .subTitle = "（选填）", .value = "春装"});
        QCOMPARE(filled.editor()->text(), QString("春装"));
    }
};

class TestInputDialogs : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void okEnterAndCancel() {
        HostWindow host;
        // The dialog opens during this call, so its editor can be looked up on the next line
        // without waiting.
        auto task = showInputDialog(textView("请输入模板名称"));
        auto *editor = ModalRoute::top()->findChild<TextEditor *>();
        // Keys sent before the field has the focus would not reach it, so each dialog is waited
        // for like this.
        QTRY_VERIFY(editor->field()->hasFocus());
        // Neither the barrier nor Esc closes it.
        drive::click(ModalRoute::top(), Qt::LeftButton, {}, QPoint(3, 3));
        QTest::keyClick(editor->field(), Qt::Key_Escape);
        QVERIFY(!task.isReady());
        clickButton(ModalRoute::top()->findChild<ExIconButton *>("okButton"));
        QTRY_VERIFY(task.isReady());
        QCOMPARE(QCoro::waitFor(task), std::optional<QString>("")); // an empty text, not none

        auto entered = showInputDialog(textView("输入快递单号"), {.iniValue = "SF"});
        editor = ModalRoute::top()->findChild<TextEditor *>();
        QTRY_VERIFY(editor->field()->hasFocus());
        // The given "SF" was selected when the field got the focus, so the digits replace it and
        // the answer is not "SF123".
        QTest::keyClicks(editor->field(), "123");
        QTest::keyClick(editor->field(), Qt::Key_Return);
        QTRY_VERIFY(entered.isReady());
        QCOMPARE(QCoro::waitFor(entered), std::optional<QString>("123"));

        auto cancelled = showInputDialog(textView("x"), {.iniValue = "abc"});
        clickButton(ModalRoute::top()->findChild<ExIconButton *>("cancelButton"));
        QTRY_VERIFY(cancelled.isReady());
        // Cancelling gives no value, even though the field still holds a text. That is how callers
        // tell it from an empty text that was confirmed.
        QCOMPARE(QCoro::waitFor(cancelled), std::nullopt);
    }

    void decimalsLimitAndPaste() {
        HostWindow host;
        auto task = showInputDialog(textView("输入数量"), {.decimalPlaces = 2, .keyboardType = KeyboardType::decimal});
        auto *editor = ModalRoute::top()->findChild<TextEditor *>();
        QTRY_VERIFY(editor->field()->hasFocus());
        // Negatives are not allowed here, so the minus is refused and the rest is typed as usual,
        // up to two places.
        QTest::keyClicks(editor->field(), "-3.14159");
        QCOMPARE(editor->text(), QString("3.14"));
        // The paste button replaces the text instead of adding to it, and the same filter applies.
        QGuiApplication::clipboard()->setText("12.3456abc");
        clickButton(ModalRoute::top()->findChild<ExIconButton *>("pasteButton"));
        QCOMPARE(editor->text(), QString("12.34"));
        // Pasting from an empty clipboard must leave the text alone, not clear it.
        QGuiApplication::clipboard()->setText(QString());
        clickButton(ModalRoute::top()->findChild<ExIconButton *>("pasteButton"));
        QCOMPARE(editor->text(), QString("12.34"));
        // Has to be closed before the next dialog, since the top route is where the editor is
        // looked up.
        ModalRoute::top()->close();

        auto named = showInputDialog(textView("名称"));
        editor = ModalRoute::top()->findChild<TextEditor *>();
        QTRY_VERIFY(editor->field()->hasFocus());
        // No limit was given, so the dialog's own of 20 holds, for typed and for pasted text.
        QTest::keyClicks(editor->field(), QString(21, QChar('a')));
        QCOMPARE(editor->text().size(), 20);
        QGuiApplication::clipboard()->setText(QString(25, QChar('b')));
        clickButton(ModalRoute::top()->findChild<ExIconButton *>("pasteButton"));
        QCOMPARE(editor->text(), QString(20, QChar('b')));
        ModalRoute::top()->close();
        // Closing the route from outside finishes the task too, so a waiting caller is not left
        // hanging.
        QTRY_VERIFY(named.isReady());
    }

    void continueInputStaysOpen() {
        HostWindow host;
        QStringList entries;
        // In this mode each confirmed text goes to the callback, the field is emptied and the
        // dialog stays open. The task ends only with the dialog, so the entries have to be
        // collected through the callback.
        auto task = showInputDialog(textView("连续"), {.continueInput = true, .onOk = [&](const QString &t) { entries << t; }});
        auto *editor = ModalRoute::top()->findChild<TextEditor *>();
        QTRY_VERIFY(editor->field()->hasFocus());
        QTest::keyClicks(editor->field(), "a");
        QTest::keyClick(editor->field(), Qt::Key_Return);
        QCOMPARE(editor->text(), QString());
        QTRY_VERIFY(editor->field()->hasFocus()); // taken again after 200 ms
        QTest::keyClicks(editor->field(), "b");
        clickButton(ModalRoute::top()->findChild<ExIconButton *>("okButton"));
        QVERIFY(!task.isReady());
        clickButton(ModalRoute::top()->findChild<ExIconButton *>("cancelButton"));
        QTRY_VERIFY(task.isReady());
        // Cancelling answers with none, although two entries were already passed on.
        QCOMPARE(QCoro::waitFor(task), std::nullopt);
        QCOMPARE(entries, (QStringList{"a", "b"}));
    }

    void continueDialog() {
        HostWindow host;
        QStringList got;
        auto task = showInputDialogContinue([&](const QString &t) { got << t; }, textView("请输入分类名称"));
        auto *editor = ModalRoute::top()->findChild<TextEditor *>();
        QTRY_VERIFY(editor->field()->hasFocus());
        typeText(editor->field(), "上衣");
        // This button and Enter pass the text on and keep the dialog open. The "addButton" below
        // passes it on as well, but then closes the dialog.
        clickButton(ModalRoute::top()->findChild<ExIconButton *>("addMoreButton"));
        typeText(editor->field(), "裤子");
        QTest::keyClick(editor->field(), Qt::Key_Return);
        QVERIFY(editor->field()->hasFocus()); // the buttons take no part in traversal
        typeText(editor->field(), "鞋");
        clickButton(ModalRoute::top()->findChild<ExIconButton *>("addButton"));
        QTRY_VERIFY(task.isReady());
        // The answer is the last text alone; the earlier ones reach the caller through the
        // callback.
        QCOMPARE(QCoro::waitFor(task), std::optional<QString>("鞋"));
        QCOMPARE(got, (QStringList{"上衣", "裤子", "鞋"}));

        auto dismissed = showInputDialogContinue([&](const QString &t) { got << t; }, textView("x"));
        // Unlike showInputDialog(), this dialog closes on a click beside it, and answers with
        // none.
        drive::click(ModalRoute::top(), Qt::LeftButton, {}, QPoint(3, 3));
        QTRY_VERIFY(dismissed.isReady());
        QCOMPARE(QCoro::waitFor(dismissed), std::nullopt);
    }

    void inputDialogViewAnswersWithTheCallback() {
        HostWindow host;
        auto *view = new InputDialog({.title = "请输入分类名称", .onOk = answerAfter});
        ModalRoute *route = ModalRoute::open(view, {.barrierColor = QColor(Qt::transparent)});
        // Taken before the button is pressed, so that nothing has to ask the route once it has
        // closed.
        auto result = route->result();
        QTRY_VERIFY(view->editor()->field()->hasFocus());
        typeText(view->editor()->field(), "上衣");
        clickButton(view->okButton());
        QTRY_VERIFY(result.isReady());
        // The added mark shows that the route's result is what the callback's task returned, not
        // the text as typed.
        QCOMPARE(anyAs<QString>(QCoro::waitFor(result)), std::optional<QString>("上衣!"));
    }
};

KELVO_TEST_CLASS(TestTextEditor);
KELVO_TEST_CLASS(TestInputDialogs);
#include "tst_input_dialogs.moc"
