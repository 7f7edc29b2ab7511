/*
 * Checks what the number editors accept, show and report. EditorHost builds a row around one text
 * field for the decimal filter, and the other tests press the buttons of QtyEditor and
 * ScopeIntEditor or type into the quantity dialog. The two steppers differ in who holds the
 * number: QtyEditor reports a press or an entry and leaves its value to the caller, while
 * ScopeIntEditor moves its own value and reports that. The firm settings are set before every run
 * and reset after it.
 */
#include "support/test_registry.h"
#include "support/toast_recorder.h"
#include "widgets/widget_helpers.h"
#include "widgets/editor/item_editor.h"
#include "widgets/editor/number_editor.h"
#include "widgets/text/super_rich_text.h"

#include <QLineEdit>
#include <QTest>

namespace {
// The field of each editor as a caller builds it, in a shown window.
struct EditorHost {
    QWidget box;
    // Stands for the caller's own controller. The filter test compares it with the field, so text
    // refused on screen must not reach it either.
    TextController ctrl;
    // Found inside the row and owned by it; null if the row has no such editor, which the test
    // checks before it types.
    TextEditor *editor = nullptr;

    // The kind has to be one of the four names tested below, the same ones the data rows use. For
    // any other the row stays null, and it is used right after the choice.
    explicit EditorHost(const QString &kind) {
        QWidget *row = nullptr;
        if (kind == "item") {
            row = new ItemEditor({.title = textView("单价"), .keyboardType = KeyboardType::decimal, .controller = &ctrl});
        } else if (kind == "item, 2 places") {
            row = new ItemEditor({.title = textView("单价"), .keyboardType = KeyboardType::decimal, .controller = &ctrl,
                                  .decimalPlaces = 2});
        } else if (kind == "scope") {
            // Only the lower field gets a controller, so the test works on that end of the range.
            row = new ScopeEditor({.title = textView("数量"), .minCtrl = &ctrl, .maxCtrl = nullptr});
        } else if (kind == "select, 0 places") {
            row = new SelectEditor({.keyboardType = KeyboardType::decimal, .title = textView("库存上限"),
                                    .controller = &ctrl, .decimalPlaces = 0});
        }
        row->setParent(&box);
        row->resize(400, 60);
        box.resize(400, 60);
        // For the range row, which has two fields, this has to yield the lower one, because the
        // test expects its text to show up in ctrl.
        editor = row->findChild<TextEditor *>();
        box.show();
        box.activateWindow();
    }
};
} // namespace

class TestNumberEditors : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // Runs before each test function and each data row, so no run depends on settings left by
    // another. The quantity dialog test relies on them for the number of decimals.
    void init() { useFirm(2, 2, 2, false); }
    void cleanup() { Firm::config.reset(); }

    // Typed key by key: a key the filter refuses changes nothing; pasted text
    // keeps its longest allowed start.
    void decimalFilterOfTheEditors_data() {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<bool>("pasted");
        QTest::addColumn<QString>("input");
        QTest::addColumn<QString>("kept");
        // Extra digits are cut and not rounded: 3.14159 ends as 3.1415, although the next digit is
        // a 9.
        QTest::newRow("row: four places by default") << "item" << false << "3.14159" << "3.1415";
        // The same input has two results. Typed, the a is refused and the 3 still goes in, giving
        // 123; pasted, everything from the a on is lost, giving 12.
        QTest::newRow("row: letters refused") << "item" << false << "12a3" << "123";
        QTest::newRow("row: pasted letters cut the rest") << "item" << true << "12a3" << "12";
        // A number may not begin with a point. Typed, the point is refused and the 5 is kept;
        // pasted, the longest allowed start of .5 is empty.
        QTest::newRow("row: point first refused") << "item" << false << ".5" << "5";
        QTest::newRow("row: pasted point first") << "item" << true << ".5" << "";
        QTest::newRow("row: no minus") << "item" << false << "-5" << "5"; // refused with a toast
        QTest::newRow("row: pasted negative") << "item" << true << "-5" << "";
        QTest::newRow("row: two places") << "item, 2 places" << false << "1.239" << "1.23";
        // The refused point leaves 1.2 standing, so the 3 becomes the second decimal.
        QTest::newRow("row: second point refused") << "item, 2 places" << false << "1.2.3" << "1.23";
        QTest::newRow("range field: four places") << "scope" << false << "0.123456" << "0.1234";
        QTest::newRow("range field: no minus") << "scope" << true << "-1.5" << "";
        // With 0 places the point itself still passes and only the digits after it are refused, so
        // a caller who reads the controller can meet 15. and has to cope with it.
        QTest::newRow("limit: point stays, no digit after it") << "select, 0 places" << false << "15.5" << "15.";
        QTest::newRow("limit: pasted") << "select, 0 places" << true << "12.7abc" << "12.";
        QTest::newRow("limit: leading zeros kept") << "select, 0 places" << false << "007" << "007";
    }
    void decimalFilterOfTheEditors() {
        QFETCH(QString, kind);
        QFETCH(bool, pasted);
        QFETCH(QString, input);
        QFETCH(QString, kept);
        EditorHost host(kind);
        QVERIFY(host.editor);
        if (pasted) {
            // Pasting hands over the whole text in one go, while keyClicks sends one key event per
            // character, so the filter is tried both ways.
            host.editor->pasteText(input);
        } else {
            host.editor->field()->setFocus();
            QTest::keyClicks(host.editor->field(), input);
        }
        QCOMPARE(host.editor->field()->text(), kept);
        QCOMPARE(host.ctrl.text(), kept); // the caller reads its own controller
    }

    void scopeFieldsAndHints() {
        TextController low, high;
        // Two separate controllers show that the ends of the range are independent: typing into
        // the upper field must leave the lower one empty.
        ScopeEditor scope({.title = textView("金额"), .minCtrl = &low, .maxCtrl = &high});
        scope.resize(440, 60);
        scope.show();
        QCOMPARE(scope.height(), 60);
        QCOMPARE(scope.minEditor()->field()->placeholderText(), QString("0"));
        QCOMPARE(scope.maxEditor()->field()->placeholderText(), QString("9999999"));
        QCOMPARE(scope.minEditor()->height(), 35);
        // Shares 4 : 3 : 1 : 3 of the room inside the row's padding.
        QCOMPARE(scope.minEditor()->width(), scope.maxEditor()->width());
        // The shares add up to 11 and the row's padding takes 25, so each field gets (440 - 25) ×
        // 3 / 11 = 113 after integer division. One pixel of difference is allowed for rounding.
        QVERIFY(std::abs(scope.minEditor()->width() - (440 - 25) * 3 / 11) <= 1);
        scope.maxEditor()->field()->setFocus();
        QTest::keyClicks(scope.maxEditor()->field(), "99.5");
        QCOMPARE(high.text(), QString("99.5"));
        QCOMPARE(low.text(), QString());
    }

    // The rows pin down when the minus appears. A plain editor shows it for any quantity other
    // than zero, negative ones included, and at zero only when asked; a spec editor shows it only
    // when asked, even at 3. The plus icon changes with spec mode and with nothing else.
    void qtyDisplay_data() {
        QTest::addColumn<double>("value");
        QTest::addColumn<bool>("isSpec");
        QTest::addColumn<bool>("showMinus");
        QTest::addColumn<bool>("showZero");
        QTest::addColumn<QString>("zeroText");
        QTest::addColumn<bool>("minusShown");
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("plusIcon");
        QTest::newRow("zero") << 0.0 << false << false << false << "" << false << "" << 59105;
        QTest::newRow("zero, minus asked") << 0.0 << false << true << false << "" << true << "" << 59105;
        QTest::newRow("zero with its text") << 0.0 << false << false << false << "录入" << false << "录入" << 59105;
        // Showing the zero wins over the text given for it, so 0 appears and not 录入.
        QTest::newRow("zero shown") << 0.0 << false << false << true << "录入" << false << "0" << 59105;
        QTest::newRow("a quantity") << 1.5 << false << false << false << "" << true << "1.5" << 59105;
        QTest::newRow("negative") << -2.0 << false << false << false << "" << true << "-2" << 59105;
        // In spec mode an empty quantity is replaced by the prompt to choose a spec, and a real
        // quantity is shown as usual.
        QTest::newRow("spec at zero") << 0.0 << true << false << false << "" << false << "选规格" << 59149;
        QTest::newRow("spec with a quantity") << 3.0 << true << false << false << "" << false << "3" << 59149;
        QTest::newRow("spec, minus asked") << 3.0 << true << true << false << "" << true << "3" << 59149;
    }
    void qtyDisplay() {
        QFETCH(double, value);
        QFETCH(bool, isSpec);
        QFETCH(bool, showMinus);
        QFETCH(bool, showZero);
        QFETCH(QString, zeroText);
        QFETCH(bool, minusShown);
        QFETCH(QString, text);
        QFETCH(int, plusIcon);
        // An empty string in the table means that no zero text is passed at all.
        QtyEditor qty({.value = value, .iconSize = 30, .isSpec = isSpec, .showMinus = showMinus, .showZero = showZero,
                       .zeroText = zeroText.isEmpty() ? std::nullopt : std::optional<QString>(zeroText)});
        qty.resize(160, 40);
        // isVisible() is false for every child of a window that is not shown, so the visibility
        // checks need this first.
        qty.show();
        QCOMPARE(qty.minusButton()->isVisible(), minusShown);
        // A hidden minus keeps its room, so the quantity does not jump.
        QCOMPARE(qty.findChild<QWidget *>("qtyMinusGap")->isVisible(), !minusShown);
        QCOMPARE(qty.findChild<QWidget *>("qtyMinusGap")->width(), 35);
        QCOMPARE(qty.shownText(), text);
        QCOMPARE(qty.plusButton()->args().icon, plusIcon);
    }

    void qtyButtons() {
        ToastRecorder toasts;
        QStringList log;
        // The minus is always shown here, so it can be pressed in every case; whether it may go
        // below zero is the separate third argument. The editors have no parent, so the returned
        // pointer owns them.
        auto make = [&](double value, bool spec, bool minus) {
            auto *q = new QtyEditor({.onAdd = [&] { log << "add"; }, .onMinus = [&] { log << "minus"; },
                                     .onSpec = [&] { log << "spec"; }, .onInput = [&](const QString &t) { log << t; },
                                     .value = value, .isSpec = spec, .showMinus = true, .enableMinus = minus});
            q->resize(160, 40);
            q->show();
            return std::unique_ptr<QtyEditor>(q);
        };
        // One less than 0.5 would be -0.5. With negatives not allowed the press gives a toast and
        // no callback, while the plus still works.
        auto half = make(0.5, false, false);
        clickButton(half->minusButton());
        QCOMPARE(toasts.texts(), QStringList{"不允许录入负数"});
        QVERIFY(log.isEmpty());
        clickButton(half->plusButton());
        // The limit is the result and not the press: 1 - 1 = 0 is not negative, so the minus is
        // reported.
        auto one = make(1, false, false);
        clickButton(one->minusButton()); // down to 0 is allowed
        // The same 0.5 as before, now with negatives allowed, so the press goes through to the
        // callback without a toast.
        auto negative = make(0.5, false, true);
        clickButton(negative->minusButton());
        QCOMPARE(log, (QStringList{"add", "minus", "minus"}));

        // In spec mode every press asks for the spec; no dialog opens.
        log.clear();
        // A host window is there for a dialog to open in, so finding no route afterwards says
        // something about spec mode.
        HostWindow host;
        auto spec = make(2, true, false);
        clickButton(spec->plusButton());
        clickButton(spec->minusButton());
        clickButton(spec->qtyButton());
        QCOMPARE(log, (QStringList{"spec", "spec", "spec"}));
        QVERIFY(!ModalRoute::top());
        // Still the single toast from the first press: neither the allowed steps nor spec mode
        // added one, although this editor too was built without negatives.
        QCOMPARE(toasts.texts().size(), 1);
    }

    void qtyTypedInTheDialog_data() {
        QTest::addColumn<double>("value");
        QTest::addColumn<bool>("minus");
        QTest::addColumn<QString>("initial");
        QTest::addColumn<QString>("keys"); // "<" moves the cursor to the start
        QTest::addColumn<QString>("entered");
        QTest::newRow("empty for zero") << 0.0 << false << "" << "3.5" << "3.5";
        QTest::newRow("the quantity as written") << 2.5 << false << "2.5" << "4" << "4";
        QTest::newRow("quantity decimals of the firm") << 1.0 << false << "1" << "1.239" << "1.23";
        QTest::newRow("minus typed first is kept") << 0.0 << true << "" << "-5" << "-5";
        // Read as three steps: type 5, go to the start, type the minus, which then stands in front
        // of the digit and gives -5.
        QTest::newRow("minus put before the digits") << 0.0 << true << "" << "5<-" << "-5";
        // Refused with a toast, the digits left as they were.
        QTest::newRow("minus put before the digits, not allowed") << 0.0 << false << "" << "5<-" << "5";
        // Only the minus is refused; the 5 after it is accepted, so a positive number is entered.
        QTest::newRow("minus typed first, not allowed") << 0.0 << false << "" << "-5" << "5";
    }
    void qtyTypedInTheDialog() {
        QFETCH(double, value);
        QFETCH(bool, minus);
        QFETCH(QString, initial);
        QFETCH(QString, keys);
        QFETCH(QString, entered);
        HostWindow host;
        QStringList inputs;
        auto *qty = new QtyEditor({.onInput = [&](const QString &t) { inputs << t; }, .value = value, .enableMinus = minus},
                                  host.win.get());
        qty->resize(160, 40);
        qty->show();
        clickButton(qty->qtyButton());
        QVERIFY(ModalRoute::top());
        auto *editor = ModalRoute::top()->findChild<TextEditor *>();
        // The dialog gives its field the focus by itself, possibly a little after it opens, and
        // the keys sent below need it.
        QTRY_VERIFY(editor->field()->hasFocus());
        QCOMPARE(editor->text(), initial);
        QStringList texts;
        for (auto *t : ModalRoute::top()->findChildren<SuperRichText *>())
            texts << t->text();
        QVERIFY(texts.contains("请输入数量："));
        // Selecting the old text makes the first key replace it: for 2.5 the key 4 gives 4 and not
        // 2.54.
        editor->field()->selectAll();
        for (QChar c : keys) {
            if (c == '<')
                QTest::keyClick(editor->field(), Qt::Key_Home);
            else
                QTest::keyClicks(editor->field(), QString(c));
        }
        // Return confirms the dialog. The report is polled afterwards because it may come only
        // once the dialog has closed.
        QTest::keyClick(editor->field(), Qt::Key_Return);
        QTRY_COMPARE(inputs, QStringList{entered});
        QCOMPARE(qty->value(), value); // the caller owns the quantity
    }

    void qtyDialogCancelled() {
        HostWindow host;
        int inputs = 0;
        auto *qty = new QtyEditor({.onInput = [&](const QString &) { ++inputs; }, .value = 2}, host.win.get());
        qty->show();
        clickButton(qty->qtyButton());
        clickButton(ModalRoute::top()->findChild<ExIconButton *>("cancelButton"));
        QTRY_VERIFY(!ModalRoute::top());
        // The count is 0 from the start, so the check proves something only after the event loop
        // has had time to deliver a report that should not come.
        QTest::qWait(10);
        QTRY_COMPARE(inputs, 0);
    }

    void intStepperBounds_data() {
        QTest::addColumn<int>("start"); // -1: none given
        QTest::addColumn<int>("min");
        QTest::addColumn<int>("max");
        QTest::addColumn<QString>("presses");
        QTest::addColumn<QList<int>>("reported");
        // Without a value the stepper stands at 0, under its minimum of 1. The minus does nothing
        // there, and the plus leads to 1, the only report.
        QTest::newRow("no value starts at 0, below the minimum") << -1 << 1 << 3 << "-+" << QList<int>{1};
        QTest::newRow("stops at the maximum") << 2 << 1 << 3 << "+++" << QList<int>{3};
        // 2 goes down to 1, the next two presses are ignored without a report, and the plus
        // returns to 2.
        QTest::newRow("stops at the minimum") << 2 << 1 << 6 << "---+" << QList<int>{1, 2};
        // A start outside the range is not pulled into it: at 8 the plus is ignored, and the minus
        // goes to 7, which is still above the maximum of 6.
        QTest::newRow("above the maximum only goes down") << 8 << 1 << 6 << "+-" << QList<int>{7};
    }
    void intStepperBounds() {
        QFETCH(int, start);
        QFETCH(int, min);
        QFETCH(int, max);
        QFETCH(QString, presses);
        QFETCH(QList<int>, reported);
        QList<int> got;
        ScopeIntEditor stepper({.onChanged = [&](int v) { got << v; },
                                .value = start < 0 ? std::nullopt : std::optional<int>(start), .max = max, .min = min});
        stepper.show();
        QCOMPARE(stepper.width(), 110);
        for (QChar c : presses)
            clickButton(c == '+' ? stepper.plusButton() : stepper.minusButton());
        QCOMPARE(got, reported);
        // The final value is the last one reported. With no report it is the start, where -1 for
        // none given counts as 0.
        const int last = reported.isEmpty() ? std::max(start, 0) : reported.last();
        // Nobody passes the new number back in, so this shows that the stepper keeps its own value
        // and updates its text with it.
        QCOMPARE(stepper.value(), last);
        QCOMPARE(stepper.valueText()->text(), QString::number(last));
    }
};

KELVO_TEST_CLASS(TestNumberEditors);
#include "tst_number_editors.moc"
