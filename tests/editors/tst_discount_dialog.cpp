/*
 * Opens the discount dialog over a made-up bill, types a rate and a reduction into it and checks
 * the live preview and what the awaited task returns. OpenDialog carries a test from start to end:
 * it starts the task, finds the dialog on the top route, and finish() waits for the result, a map
 * after saving and an empty optional after cancelling or a click outside. The preview is total ×
 * rate / 10 - reduction. useFirm runs before the dialog opens, as the decimal places shape its
 * first texts.
 */
#include "editor_helpers.h"
#include "support/drive.h"
#include "support/test_registry.h"
#include "model/bill/bill_model.h"
#include "widgets/button/ex_button.h"
#include "widgets/dialog/discount_dialog.h"
#include "widgets/editor/item_editor.h"
#include "widgets/text/super_rich_text.h"

#include <QLineEdit>
#include <QTest>

namespace {
using Result = std::optional<QMap<QString, double>>;

struct OpenDialog {
    HostWindow host;
    BM bill;
    // An optional, so that the task can start in the constructor body, once the bill is filled.
    // Members are destroyed in reverse order, so the task goes before the bill and the window.
    std::optional<QCoro::Task<Result>> task;
    DiscountDialog *view = nullptr;

    OpenDialog(double discount, double round, double total, double cartAmount) {
        bill.discount = discount;
        bill.round = round;
        bill.total = total;
        bill.cartAmount = cartAmount;
        task.emplace(showDiscountDialog(bill));
        // QCoro runs a task at once up to its first suspension, so the dialog is already on top
        // here.
        view = ModalRoute::top()->findChild<DiscountDialog *>();
    }
    QLineEdit *rate() const { return view->rateEditor()->editor()->field(); }
    QLineEdit *reduction() const { return view->reductionEditor()->editor()->field(); }
    QString preview() const { return view->previewText()->text(); }
    void retype(QLineEdit *f, const QString &text) const {
        f->setFocus();
        f->selectAll();
        // keyClicks with an empty text presses nothing and would leave the old figure, so clearing
        // takes a Backspace on the selection.
        if (text.isEmpty())
            QTest::keyClick(f, Qt::Key_Backspace);
        else
            QTest::keyClicks(f, text);
    }
    Result finish() {
        // QTRY_VERIFY leaves its function with a bare return, which one returning a Result cannot
        // have; the lambda gives it a void function.
        [&] { QTRY_VERIFY(task->isReady()); }();
        return QCoro::waitFor(*task);
    }
};
} // namespace

class TestDiscountDialog : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // Qt Test calls this after each test and each row, so the places set by useFirm do not reach
    // the next one.
    void cleanup() { Firm::config.reset(); }

    void openingTexts_data() {
        QTest::addColumn<int>("places"); // of prices and totals
        QTest::addColumn<double>("discount");
        QTest::addColumn<double>("round");
        QTest::addColumn<double>("total");
        QTest::addColumn<double>("cartAmount");
        QTest::addColumn<QString>("rate");
        QTest::addColumn<QString>("reduction");
        QTest::addColumn<QString>("before");
        QTest::addColumn<QString>("after");
        // A discount of 1.0 opens as an empty rate, not as 10.
        QTest::newRow("no discount") << 2 << 1.0 << 0.0 << 200.0 << 200.0 << "" << "0" << "200" << "200";
        QTest::newRow("eighty-five percent") << 2 << 0.85 << 0.0 << 200.0 << 170.0 << "8.5" << "0" << "170" << "170";
        QTest::newRow("rate rounded to price places") << 0 << 0.85 << 0.0 << 200.0 << 170.0 << "9" << "0" << "170" << "170";
        // 123.45 × 0.9 - 5.5 is 105.605, shown as 105.61; before is the cart amount, with no
        // reduction taken off.
        QTest::newRow("with a reduction") << 2 << 0.9 << 5.5 << 123.45 << 111.11 << "9" << "5.5" << "111.11" << "105.61";
        // Lines with discounts of their own: before is the discounted sum, the
        // preview starts from list prices.
        QTest::newRow("line discounts") << 2 << 1.0 << 0.0 << 300.0 << 250.0 << "" << "0" << "250" << "300";
        QTest::newRow("total places") << 1 << 1.0 << 0.0 << 10.26 << 10.26 << "" << "0" << "10.3" << "10.3";
    }
    void openingTexts() {
        QFETCH(int, places);
        QFETCH(double, discount);
        QFETCH(double, round);
        QFETCH(double, total);
        QFETCH(double, cartAmount);
        QFETCH(QString, rate);
        QFETCH(QString, reduction);
        QFETCH(QString, before);
        QFETCH(QString, after);
        useFirm(2, places, places, false);
        OpenDialog d(discount, round, total, cartAmount);
        QVERIFY(d.view);
        QCOMPARE(d.rate()->text(), rate);
        QCOMPARE(d.reduction()->text(), reduction);
        QCOMPARE(d.view->beforeText()->text(), before);
        QCOMPARE(d.preview(), after);
        QTRY_VERIFY(d.rate()->hasFocus()); // the rate is typed first
        QVERIFY(hasText(d.view, "整单打折优惠"));
        QVERIFY(hasText(d.view, "输入8代表打8折, 清空不打折"));
        QVERIFY(hasText(d.view, "优惠指在折扣基础上再优惠金额"));
        clickButton(d.view->buttons()->cancelButton());
        QCOMPARE(d.finish(), Result{});
        QCOMPARE(d.bill.discount, discount); // the dialog changes nothing in the bill
        QCOMPARE(d.bill.round, round);
    }

    // Typed as the user does: each step of the rate or the reduction redraws
    // the preview, and "保存" hands back what was typed.
    void typedFigures_data() {
        QTest::addColumn<QString>("rate");      // "": cleared
        QTest::addColumn<QString>("reduction"); // "=": left as opened
        QTest::addColumn<QString>("preview");
        QTest::addColumn<double>("discount");
        QTest::addColumn<double>("round");
        // The dialog opens with a total of 200, a rate of 9 and a reduction of 5, so this is 200 ×
        // 0.8 - 5 = 155.
        QTest::newRow("eight tenths less five") << "8" << "=" << "155" << 0.8 << 5.0;
        QTest::newRow("cleared rate is no discount") << "" << "=" << "195" << 1.0 << 5.0;
        QTest::newRow("tenths of a tenth") << "8.5" << "12.5" << "157.5" << 0.85 << 12.5;
        QTest::newRow("no bound on the rate") << "12" << "0" << "240" << 1.2 << 0.0;
        // The preview is not held at zero: 200 × 0.5 - 150 = -50.
        QTest::newRow("reduction beyond the amount") << "5" << "150" << "-50" << 0.5 << 150.0;
        QTest::newRow("reduction cleared") << "8" << "" << "160" << 0.8 << 0.0;
        // The fifth decimal is dropped, not rounded: 7.1234 stays, and 200 × 0.71234 = 142.468
        // shows as 142.47.
        QTest::newRow("filter keeps four places") << "7.12345" << "0" << "142.47" << 0.71234 << 0.0;
        // The point is refused as a first character, so only the 5 stays: 200 × 0.5 - 5 = 95.
        QTest::newRow("point first is refused") << ".5" << "=" << "95" << 0.5 << 5.0;
    }
    void typedFigures() {
        QFETCH(QString, rate);
        QFETCH(QString, reduction);
        QFETCH(QString, preview);
        QFETCH(double, discount);
        QFETCH(double, round);
        useFirm(2, 2, 2, false);
        OpenDialog d(0.9, 5, 200, 180);
        d.retype(d.rate(), rate);
        if (reduction != "=")
            d.retype(d.reduction(), reduction);
        QCOMPARE(d.preview(), preview);
        clickButton(d.view->buttons()->saveButton());
        const Result r = d.finish();
        QVERIFY(r);
        QCOMPARE(r->keys(), (QList<QString>{"discount", "round"}));
        QCOMPARE(r->value("discount"), discount);
        QCOMPARE(r->value("round"), round);
    }

    void untouchedSaveAndOtherCloses() {
        useFirm(2, 2, 2, false);
        {
            OpenDialog d(0.85, 3.3, 100, 85);
            clickButton(d.view->buttons()->saveButton());
            const Result r = d.finish();
            // Plain doubles get a tolerance from QCOMPARE, but the map is compared with ==, so
            // untouched figures have to come back exactly.
            QCOMPARE(r, (Result{QMap<QString, double>{{"discount", 0.85}, {"round", 3.3}}}));
        }
        {
            OpenDialog d(1, 0, 100, 100);
            d.retype(d.rate(), "8");
            // The corner of the route lies outside the dialog; a click there closes it and drops
            // the typed 8.
            drive::click(ModalRoute::top(), Qt::LeftButton, {}, QPoint(3, 3));
            QCOMPARE(d.finish(), Result{});
        }
    }

    void fieldLimits() {
        useFirm(2, 2, 2, false);
        OpenDialog d(1, 0, 100, 100);
        d.retype(d.rate(), "123456789");
        QCOMPARE(d.rate()->text(), QString("12345678"));
        // Enter moves on to the reduction, whose text is selected for typing over.
        QTest::keyClick(d.rate(), Qt::Key_Return);
        QVERIFY(d.reduction()->hasFocus());
        QTRY_COMPARE(d.reduction()->selectedText(), QString("0"));
        // The minus is refused and the 2 replaces the selected 0.
        QTest::keyClicks(d.reduction(), "-2");
        QCOMPARE(d.reduction()->text(), QString("2")); // no sign
        QVERIFY(!d.view->rateEditor()->editor()->clearButtonShown());
        QCOMPARE(d.view->width(), 500);
        clickButton(d.view->buttons()->cancelButton());
        QCOMPARE(d.finish(), Result{});
    }
};

KELVO_TEST_CLASS(TestDiscountDialog);
#include "tst_discount_dialog.moc"
