/*
 * Opens the class sheet over a signed-in sandbox and checks its size, its buttons and what its
 * caller gets. showClassSheet hands back a pending result; the tests act on the sheet found in the
 * top route, wait for isReady() and then read the value with QCoro::waitFor. That value is a class
 * after a choice, and an empty optional after cancelling or a press outside the card. The desktop
 * flag has to be set before the sheet is opened.
 */
#include "panel_helpers.h"
#include "support/drive.h"
#include "support/test_registry.h"
#include "widgets/list/goods_class_sheet.h"

#include <QTest>

using namespace classtest;

namespace {

// Gives null when no sheet appears in time. The wait for the panel matters because rows can't be
// tapped before the tree is loaded.
GoodsClassSheet *openSheet() {
    GoodsClassSheet *sheet = nullptr;
    [&] {
        QTRY_VERIFY(ModalRoute::top() && (sheet = ModalRoute::top()->findChild<GoodsClassSheet *>()));
        QTRY_VERIFY(sheet->panel()->isLoaded());
    }();
    return sheet;
}

bool showsHint(GoodsClassSheet *s) {
    for (auto *t : s->findChildren<SuperRichText *>())
        if (t->text() == "  提示:长按可修改、删除和调整位置")
            return true;
    return false;
}

} // namespace

class TestClassSheet : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // phoneLayout clears this global flag, and a failed check there would skip a reset placed at
    // its end.
    void cleanup() { ENV::isDesktopApp = true; }

    void desktopCardAndButtons() {
        SignedIn fx;
        ToastRecorder toasts;
        // The window is 1000 by 800 here, so the card starts at (1000 - 600) / 2 = 200 from the
        // left, is 90 % of 800 = 720 high and starts (800 - 720) / 2 = 40 from the top.
        HostWindow host;
        auto chosen = showClassSheet(std::nullopt, {});
        GoodsClassSheet *s = openSheet();
        // Centred, 600 wide at most, 90 % of the height.
        QCOMPARE(s->geometry(), QRect(200, 40, 600, 720));
        QVERIFY(!showsHint(s));
        QCOMPARE(s->okButton()->size(), QSize(70, 35));
        QCOMPARE(s->cancelButton()->size(), QSize(70, 35));
        clickButton(s->okButton());
        QCOMPARE(toasts.texts(), QStringList{"请先选择分类！"});
        QVERIFY(!chosen.isReady());
        // 下装 has children, so the tap makes it the choice but leaves the sheet open for the OK
        // button.
        tapRow(s->panel()->column(0), "下装");
        QTRY_VERIFY(s->choice() && s->choice()->name == "下装");
        clickButton(s->okButton());
        QTRY_VERIFY(chosen.isReady());
        const auto got = QCoro::waitFor(chosen);
        QCOMPARE(got->name, QString("下装"));
        QVERIFY(got->isSelected); // the panel's record, as it marked it

        // A complete choice closes the sheet by itself.
        auto done = showClassSheet(std::nullopt, {});
        s = openSheet();
        tapRow(s->panel()->column(0), "下装");
        tapRow(s->panel()->column(1), "短裤");
        QTRY_VERIFY(done.isReady());
        QCOMPARE(QCoro::waitFor(done)->name, QString("短裤"));

        auto cancelled = showClassSheet(classNamed(21, "牛仔裤"), {});
        s = openSheet();
        clickButton(s->cancelButton());
        QTRY_VERIFY(cancelled.isReady());
        // Cancelling yields no class even though one was given at opening.
        QVERIFY(!QCoro::waitFor(cancelled));

        // The class given at opening is the choice until a tap changes it.
        host->resize(500, 400);
        auto kept = showClassSheet(classNamed(21, "牛仔裤"), {});
        s = openSheet();
        // 90 % of 400 is 360, so 20 remain above and below; the width is 500 less 20 at either
        // side.
        QCOMPARE(s->geometry(), QRect(20, 20, 460, 360));
        clickButton(s->okButton());
        QTRY_VERIFY(kept.isReady());
        QCOMPARE(*QCoro::waitFor(kept)->id, 21);
    }

    void editModeWaitsForTheButton() {
        SignedIn fx;
        HostWindow host;
        auto chosen = showClassSheet(std::nullopt, {.canAdd = true, .editMode = true});
        GoodsClassSheet *s = openSheet();
        QVERIFY(showsHint(s));
        tapRow(s->panel()->column(0), "鞋靴");
        tapRow(s->panel()->column(1), "运动鞋");
        // The check below passes on its first try, so this pause is what gives a sheet that closes
        // by mistake the time to do so.
        QTest::qWait(20);
        QTRY_VERIFY(!chosen.isReady());
        clickButton(s->okButton());
        QTRY_VERIFY(chosen.isReady());
        QCOMPARE(QCoro::waitFor(chosen)->name, QString("运动鞋"));
    }

    void phoneLayout_data() {
        QTest::addColumn<bool>("top");
        QTest::addColumn<QPoint>("press"); // on the strip or the backdrop
        // The top card spans 50 to 610, so y = 700 is below it and 20 in the strip above. The
        // bottom card spans 190 to 750, so 100 is above it and 780 in the strip below.
        QTest::newRow("top, backdrop") << true << QPoint(500, 700);
        QTest::newRow("top, strip") << true << QPoint(500, 20);
        QTest::newRow("bottom, backdrop") << false << QPoint(500, 100);
        QTest::newRow("bottom, strip") << false << QPoint(500, 780);
    }
    void phoneLayout() {
        QFETCH(bool, top);
        QFETCH(QPoint, press);
        SignedIn fx;
        HostWindow host;
        ENV::isDesktopApp = false;
        auto chosen = showClassSheet(std::nullopt, {},
                                     {.offsetHeight = 50, .position = top ? SheetPosition::top : SheetPosition::bottom});
        GoodsClassSheet *s = openSheet();
        const QRect card(s->mapTo(host.win.get(), QPoint()), s->size());
        QCOMPARE(card, QRect(0, top ? 50 : 800 - 50 - 560, 1000, 560)); // 70 % of the height
        drive::click(s->parentWidget(), Qt::LeftButton, {}, press);
        QTRY_VERIFY(chosen.isReady());
        QVERIFY(!QCoro::waitFor(chosen));
        QVERIFY(!ModalRoute::top());
    }
};

KELVO_TEST_CLASS(TestClassSheet);

#include "tst_class_sheet.moc"
