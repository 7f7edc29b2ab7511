/*
 * Checks the dialog for choosing bill types: which chips it shows, how clicks change the choice
 * and what its task returns. The list in Firm that the chips come from is static, so it is
 * refilled before each test and emptied after the last. Each test opens the dialog on a list of
 * type ids, may click chips, which are found by object name, and then saves or gives up. A save
 * returns the list, even an empty one; giving up returns nullopt, so a caller can tell the two
 * apart.
 */
#include "support/drive.h"
#include "support/test_registry.h"
#include "support/toast_recorder.h"
#include "util/firm.h"
#include "widget_helpers.h"
#include "widgets/button/ex_button.h"
#include "widgets/dialog/bill_type_dialog.h"
#include "util/theme.h"

#include <QTest>

namespace {
void useBillTypes() {
    Firm::billConfigList.clear();
    const QList<QPair<int, QString>> types{{1, "进货单"}, {2, "进货退货单"}, {4, "销售单"}, {5, "销售退货单"}};
    for (const auto &[id, name] : types) {
        BillConfigData c;
        c.typeId = id;
        c.typeName = name;
        Firm::billConfigList.insert(id, c);
    }
}

// Needs an open dialog, as the top route is not tested. A type without a chip gives nullptr.
ExButton *chip(int type) { return ModalRoute::top()->findChild<ExButton *>(QString("billType%1").arg(type)); }
} // namespace

class TestBillTypeDialog : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void init() { useBillTypes(); }
    void cleanupTestCase() { Firm::billConfigList.clear(); }

    void chipsToggleInTheCallersOrder() {
        HostWindow host;
        ToastRecorder toasts;
        const QList<int> given{4, 1};
        auto task = showSelectBillTypeDialog(given);
        QCOMPARE(toasts.cancels, 1);
        QVERIFY(ModalRoute::top());
        QCOMPARE(ModalRoute::top()->page()->width(), 520);
        QCOMPARE(chip(4)->args().backgroundColor, std::optional<QColor>(KitColor::chosenChip()));
        QCOMPARE(chip(2)->args().backgroundColor, std::optional<QColor>(QColor(Qt::white)));
        QCOMPARE(chip(1)->caption()->text(), QString("进货单"));
        clickButton(chip(1));
        QTest::qWait(0);
        clickButton(chip(2));
        QTest::qWait(0);
        QCOMPARE(chip(2)->args().outlineColor, std::optional<QColor>(RGB::primary));
        clickButton(ModalRoute::top()->findChild<ExIconButton *>("saveButton"));
        QTRY_VERIFY(task.isReady());
        // From {4, 1}, the click on 1 removes it and the click on 2 appends it, giving {4, 2}; the
        // untouched 4 keeps its place.
        QCOMPARE(QCoro::waitFor(task), std::optional<QList<int>>(QList<int>{4, 2}));
        QCOMPARE(given, (QList<int>{4, 1})); // the caller's list is untouched
    }

    void everythingUnchosenSavesAnEmptyList() {
        HostWindow host;
        auto task = showSelectBillTypeDialog({5});
        QTRY_VERIFY(ModalRoute::top());
        clickButton(chip(5));
        QTest::qWait(0);
        clickButton(ModalRoute::top()->findChild<ExIconButton *>("saveButton"));
        QTRY_VERIFY(task.isReady());
        QCOMPARE(QCoro::waitFor(task), std::optional<QList<int>>(QList<int>{}));
    }

    void unknownTypesStayInTheList() {
        HostWindow host;
        auto task = showSelectBillTypeDialog({99, 4});
        QTRY_VERIFY(ModalRoute::top());
        // Type 99 is not in the firm's list and so has no chip, yet saving must not lose it.
        QVERIFY(!chip(99));
        clickButton(ModalRoute::top()->findChild<ExIconButton *>("saveButton"));
        QTRY_VERIFY(task.isReady());
        QCOMPARE(QCoro::waitFor(task), std::optional<QList<int>>(QList<int>{99, 4}));
    }

    void cancelOrOutsideGivesNothing_data() {
        QTest::addColumn<bool>("outside");
        QTest::newRow("放弃") << false;
        QTest::newRow("press outside") << true;
    }
    void cancelOrOutsideGivesNothing() {
        QFETCH(bool, outside);
        HostWindow host;
        auto task = showSelectBillTypeDialog({1});
        QTRY_VERIFY(ModalRoute::top());
        // The choice is changed first, so a result of {1, 2} would show that giving up had saved
        // it.
        clickButton(chip(2));
        QTest::qWait(0);
        if (outside)
            drive::click(ModalRoute::top(), Qt::LeftButton, {}, QPoint(3, 3));
        else
            clickButton(ModalRoute::top()->findChild<ExIconButton *>("cancelButton"));
        QTRY_VERIFY(task.isReady());
        QCOMPARE(QCoro::waitFor(task), std::nullopt);
    }
};

KELVO_TEST_CLASS(TestBillTypeDialog);
#include "tst_bill_type_dialog.moc"
