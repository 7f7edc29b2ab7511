/*
 * Tests the price level picker through its widgets, against a sandbox service that records the
 * requests it gets. selectPriceLevel() opens a sheet; the tests press its tiles and buttons, type
 * into the name question that comes up over it, and then check the returned task, the sheet and
 * the posted bodies. Firm::priceLevelList is global, so init() fills it from the service and
 * cleanup() empties it. The helpers look at the topmost route on each call, so the sheet can be
 * read only while no question covers it.
 */
#include "model/price_level_model.h"
#include "picker_fixture.h"
#include "support/test_registry.h"
#include "support/toast_recorder.h"
#include "util/firm.h"
#include "widgets/dialog/price_level_dialog.h"
#include "widgets/editor/text_editor.h"
#include "widgets/list/data_list_sheet.h"
#include "widgets/media/widget_ui_presenter.h"
#include "widgets/text/super_rich_text.h"

#include <QLineEdit>

using namespace pickers;

namespace {
const QString kPath = QStringLiteral("base/price/level");

// Null when no route is open or the top page holds no sheet; question() relies on the second case
// to tell the dialog from the sheet.
BottomDataSheet *levelSheet() {
    ModalRoute *top = ModalRoute::top();
    return top ? top->page()->findChild<BottomDataSheet *>() : nullptr;
}

QString shownName(int i) {
    QWidget *cell = levelSheet()->cellWidget(i);
    auto *name = cell ? cell->findChild<SuperRichText *>("levelName") : nullptr;
    return name ? name->text() : QStringLiteral("<none>");
}

bool ticked(int i) { return levelSheet()->cellWidget(i)->findChild<QWidget *>("levelChecked") != nullptr; }

QStringList names(const QList<PriceLevelData> &levels) {
    QStringList out;
    for (const auto &l : levels)
        out.append(*l.name);
    return out;
}

// The question of postLevel, answered by typing into its field.
TextEditor *question() {
    ModalRoute *top = ModalRoute::top();
    return top && !levelSheet() ? top->page()->findChild<TextEditor *>() : nullptr;
}

// Waits for the dialog first, since it may open only after the press. Select all and Backspace
// clear the old name, so an empty text leaves the field empty when OK is pressed.
void answer(const QString &text) {
    QTRY_VERIFY(question());
    QLineEdit *field = question()->field();
    field->setFocus();
    field->selectAll();
    QTest::keyClick(field, Qt::Key_Backspace);
    typeText(field, text);
    clickButton(ModalRoute::top()->page()->findChild<ExIconButton *>("okButton"));
}

void cancelQuestion() {
    QTRY_VERIFY(question());
    clickButton(ModalRoute::top()->page()->findChild<ExIconButton *>("cancelButton"));
}

// Bodies come in the order the server lists its requests, so last() is the newest; requests of
// another method or path are left out.
QList<nlohmann::ordered_json> postedBodies(TestSandbox &sb) {
    QList<nlohmann::ordered_json> out;
    for (const auto &r : sb.server().requests())
        if (r.path == kPath && r.method == "POST")
            out.append(r.jsonBody());
    return out;
}
} // namespace

class TestPriceLevelPicker : public QObject {
    Q_OBJECT

    std::unique_ptr<TestSandbox> sb_;

private Q_SLOTS:
    void initTestCase() { WidgetUiPresenter::install(); }
    // Loads the levels before clearing the requests, so a test sees only what the picker sends.
    // The size check guards the fixed indexes used below: 进货价 0, 零售价 1, 批发价 2, VIP价 3.
    void init() {
        sb_ = signedInSandbox();
        QCoro::waitFor(PriceLevelModel::loadPriceLevel());
        QCOMPARE(Firm::priceLevelList.size(), 4);
        sb_->server().clearRequests();
    }
    void cleanup() {
        sb_.reset();
        Firm::priceLevelList.clear();
    }

    // Cost levels are never offered; a level is added and another renamed
    // from the picker, and both stay with the service.
    void addAndRenameThroughTheService() {
        Screen screen;
        auto task = selectPriceLevel({Firm::priceLevelList[2]}); // 批发价
        QVERIFY(levelSheet());
        // The sheet leaves out the cost level 进货价 at list index 0, so four levels give three cells
        // and cell i is list index i + 1: the given 批发价, index 2, is the ticked cell 1.
        QCOMPARE(levelSheet()->loadedCount(), 3);
        QCOMPARE(shownName(0), QString("零售价"));
        QVERIFY(ticked(1));
        QVERIFY(!ticked(0));

        press(levelSheet()->cellWidget(3)); // the add tile after the levels
        answer(QStringLiteral("大客户价"));
        QTRY_COMPARE(levelSheet()->loadedCount(), 4);
        // A new level goes out with a null id, as the service assigns one; the level renamed below
        // keeps its id 2 and type R.
        QCOMPARE(postedBodies(*sb_), (QList<nlohmann::ordered_json>{{{"id", nullptr}, {"name", "大客户价"}, {"type", "S"}}}));
        QCOMPARE(shownName(3), QString("大客户价"));
        QVERIFY(ticked(3)); // a new level joins the choice
        QCOMPARE(Firm::priceLevelList.size(), 5);

        clickButton(levelSheet()->cellWidget(0)->findChild<ExIconButton *>("sheetEdit0"));
        QTRY_VERIFY(question());
        QCOMPARE(question()->text(), QString("零售价"));
        answer(QStringLiteral("门店零售价格（含税）超长"));
        QTRY_COMPARE(shownName(0), QString("门店零售价格（含税）")); // 10 characters at most
        QCOMPARE(postedBodies(*sb_).last().dump(),
                 (nlohmann::ordered_json{{"id", 2}, {"name", "门店零售价格（含税）"}, {"type", "R"}}).dump());
        QVERIFY(!ticked(0)); // renaming is no choice

        clickButton(levelSheet()->headerButton("sheetConfirm"));
        QTRY_VERIFY(task.isReady());
        const auto chosen = QCoro::waitFor(task);
        QVERIFY(chosen);
        QCOMPARE(names(*chosen), (QStringList{"批发价", "大客户价"}));
        QCOMPARE(*chosen->last().type, QString("S"));

        // The service keeps both: a fresh load shows them.
        Firm::priceLevelList.clear();
        QCoro::waitFor(PriceLevelModel::loadPriceLevel());
        // The reload brings the cost level back at index 0, so the list has five names though the
        // sheet showed four; the new level got id 5.
        QCOMPARE(names(Firm::priceLevelList), (QStringList{"进货价", "门店零售价格（含税）", "批发价", "VIP价", "大客户价"}));
        QCOMPARE(*Firm::priceLevelList[4].id, 5);
    }

    void dismissalIsNoChoice_data() {
        QTest::addColumn<bool>("multi");
        QTest::newRow("several") << true;
        QTest::newRow("one") << false;
    }
    void dismissalIsNoChoice() {
        QFETCH(bool, multi);
        Screen screen;
        auto task = selectPriceLevel({Firm::priceLevelList[3]}, {.multiSelect = multi});
        // With several allowed, this press leaves the sheet open and the task pending; with one
        // allowed, it ends the task.
        press(levelSheet()->cellWidget(0));
        if (!multi) {
            // One level: the press chose it.
            QTRY_VERIFY(task.isReady());
            QCOMPARE(names(*QCoro::waitFor(task)), QStringList{"零售价"});
            return;
        }
        pressOutside();
        QTRY_VERIFY(task.isReady());
        QCOMPARE(QCoro::waitFor(task), std::nullopt); // not an empty list, nor the levels given
    }

    void oneChoiceTakesANewLevelAtOnce() {
        Screen screen;
        auto task = selectPriceLevel({}, {.multiSelect = false});
        // Cell 3 is the add tile, after the three levels offered. No confirm follows: with one
        // choice the new name ends the task.
        press(levelSheet()->cellWidget(3));
        answer(QStringLiteral("团购价"));
        QTRY_VERIFY(task.isReady());
        const auto chosen = QCoro::waitFor(task);
        QCOMPARE(names(*chosen), QStringList{"团购价"});
        QCOMPARE(names(Firm::priceLevelList).last(), QString("团购价"));
    }

    void cancelledOrEmptyNameSendsNothing_data() {
        QTest::addColumn<bool>("cancel");
        QTest::newRow("cancelled") << true;
        QTest::newRow("left empty") << false;
    }
    void cancelledOrEmptyNameSendsNothing() {
        QFETCH(bool, cancel);
        Screen screen;
        auto task = selectPriceLevel({});
        clickButton(levelSheet()->cellWidget(2)->findChild<ExIconButton *>("sheetEdit2"));
        if (cancel)
            cancelQuestion();
        else
            answer(QString());
        QTRY_VERIFY(levelSheet());
        // Gives a request sent by mistake time to arrive; the check for no posts could otherwise
        // pass too early.
        QTest::qWait(50);
        QTRY_COMPARE(shownName(2), QString("VIP价")); // the level stays as it was
        QCOMPARE(levelSheet()->loadedCount(), 3);
        QVERIFY(postedBodies(*sb_).isEmpty());
        clickButton(levelSheet()->headerButton("sheetClose"));
        QTRY_VERIFY(task.isReady());
    }

    void refusedNameIsShownAndChangesNothing() {
        ToastRecorder toasts;
        Screen screen;
        auto task = selectPriceLevel({});
        press(levelSheet()->cellWidget(3));
        answer(QStringLiteral("VIP价"));
        QTRY_COMPARE(toasts.texts(), QStringList{"报价类型【VIP价】已存在"});
        QCOMPARE(toasts.shown.first().durationMs, 2500);
        QCOMPARE(levelSheet()->loadedCount(), 3);
        QCOMPARE(Firm::priceLevelList.size(), 4);
        clickButton(levelSheet()->headerButton("sheetClose"));
        QTRY_VERIFY(task.isReady());
    }

    void onlyCostLevelsLeaveTheAddTile() {
        // Cuts only the client's list; the sheet then has no level to offer, and the add tile
        // moves from cell 3 to cell 0.
        Firm::priceLevelList = {Firm::priceLevelList[0]};
        Screen screen;
        auto task = selectPriceLevel({});
        QCOMPARE(levelSheet()->loadedCount(), 0);
        QVERIFY(levelSheet()->cellWidget(0)); // the add tile
        press(levelSheet()->cellWidget(0));
        answer(QStringLiteral("会员价"));
        QTRY_COMPARE(levelSheet()->loadedCount(), 1);
        QCOMPARE(shownName(0), QString("会员价"));
        clickButton(levelSheet()->headerButton("sheetConfirm"));
        QTRY_VERIFY(task.isReady());
        QCOMPARE(names(*QCoro::waitFor(task)), QStringList{"会员价"});
    }
};

KELVO_TEST_CLASS(TestPriceLevelPicker);
#include "tst_price_level_picker.moc"
