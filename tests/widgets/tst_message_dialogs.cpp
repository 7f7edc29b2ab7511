/*
 * Opens the confirm, tips and certain dialogs and answers them by button, key, barrier or code. A
 * show function returns its task with the ModalRoute already on top; the case answers, polls until
 * the task is ready and then takes the result. Closing without an answer gives false from the
 * confirm and certain dialogs but nullopt from tips. The later cases look at the route itself:
 * that it blocks the window below, fades in, and ends the wait when the window is destroyed. Each
 * case creates its HostWindow before it opens anything.
 */
#include "support/drive.h"
#include "support/test_registry.h"
#include "support/toast_recorder.h"
#include "widget_helpers.h"
#include "widgets/dialog/dialog_function.h"
#include "widgets/paint/fade.h"

#include <QPointer>
#include <QTest>

namespace {
ModalRoute *openRoute() { return ModalRoute::top(); }

// Clicks close to the route's corner, away from the dialog's page.
void tapBarrier(ModalRoute *r) { drive::click(r, Qt::LeftButton, {}, QPoint(3, 3)); }
} // namespace

class TestMessageDialogs : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void confirmAnswers_data() {
        QTest::addColumn<QString>("how");
        QTest::addColumn<bool>("result");
        // How often onConfirm runs: once for a yes, whether by button or by Enter, and not at all
        // for the other ways out.
        QTest::addColumn<int>("confirms");
        QTest::newRow("确定") << "confirm" << true << 1;
        QTest::newRow("放弃") << "cancel" << false << 0;
        QTest::newRow("barrier") << "barrier" << false << 0;
        QTest::newRow("Enter") << "enter" << true << 1;
        QTest::newRow("Esc") << "esc" << false << 0;
    }
    void confirmAnswers() {
        QFETCH(QString, how);
        QFETCH(bool, result);
        QFETCH(int, confirms);
        HostWindow host;
        ToastRecorder toasts;
        int confirmed = 0;
        auto task = showConfirmDialog("确认退出系统吗？", {.cancelTitle = "不", .confirmTitle = "好",
                                                         .onConfirm = [&] { ++confirmed; }});
        // Opening this dialog cancels the toasts once; the certain dialog further down leaves them
        // alone.
        QCOMPARE(toasts.cancels, 1);
        ModalRoute *route = openRoute();
        QVERIFY(route);
        // The desktop bar reads 放弃 and 确定 whatever the phone captions.
        auto *ok = buttonWithText(route, "确定");
        auto *no = buttonWithText(route, "放弃");
        QVERIFY(ok && no);
        QVERIFY(!buttonWithText(route, "好"));
        // Without keyboard focus the button cannot catch Return or Esc itself, so the dialog
        // answers the keys.
        QCOMPARE(ok->focusPolicy(), Qt::NoFocus);
        if (how == "confirm")
            clickButton(ok);
        else if (how == "cancel")
            clickButton(no);
        else if (how == "barrier")
            tapBarrier(route);
        else if (how == "enter")
            pressKey(Qt::Key_Return);
        else
            pressKey(Qt::Key_Escape);
        // Polling first turns a dialog that never answers into a failed check; waitFor on an
        // unfinished task would go on waiting.
        QTRY_VERIFY(task.isReady());
        QCOMPARE(QCoro::waitFor(task), result);
        QCOMPARE(confirmed, confirms);
        QVERIFY(!ModalRoute::top());
    }

    void confirmMessageMarksRuns() {
        HostWindow host;
        auto task = showConfirmDialog("删除┋3┋条记录？");
        auto *title = ModalRoute::top()->findChild<SuperRichText *>();
        QVERIFY(title);
        const auto spans = title->spans();
        // The ┋ marks cut the message into three runs and are not shown: the text before, the
        // marked 3 at size 12, and the text after at 14.2.
        QCOMPARE(spans.size(), 3);
        QCOMPARE(spans[1].text, QString("3"));
        QCOMPARE(*spans[1].style.fontSize, 12.0);
        QCOMPARE(*spans[0].style.fontSize, 14.2);
        QVERIFY(title->width() <= 300);
        ModalRoute::top()->dismiss();
        QCOMPARE(QCoro::waitFor(task), false);
    }

    // Esc tells the dialog's own listener false twice, but the answer stays false.
    void confirmDialogViewTellsEveryClose() {
        HostWindow host;
        QList<bool> told;
        auto *dialog = new ConfirmDialog({.title = textView("改名"), .onResult = [&](bool v) { told << v; }});
        // The route may be deleted once it has closed. QPointer then turns null, so the check
        // below accepts either state without touching a dead object.
        QPointer<ModalRoute> route = ModalRoute::open(dialog);
        pressKey(Qt::Key_Escape);
        QTRY_VERIFY(!route || route->isClosed());
        QCOMPARE(told, (QList<bool>{false, false}));
    }

    void tips() {
        HostWindow host;
        ToastRecorder toasts;
        auto task = showTipsDialog({.content = "已保存"});
        QCOMPARE(toasts.cancels, 1);
        ModalRoute *route = ModalRoute::top();
        QVERIFY(route->findChild<SuperRichText *>());
        QStringList texts;
        for (auto *t : route->findChildren<SuperRichText *>())
            texts << t->text();
        // No title was passed, so this is the default one.
        QVERIFY(texts.contains("提示"));
        QVERIFY(texts.contains("已保存"));
        clickButton(buttonWithText(route, "确定"));
        QTRY_VERIFY(task.isReady());
        QCOMPARE(QCoro::waitFor(task), std::optional<bool>(true));

        // Enter answers "确定", whether the barrier closes the dialog or not.
        auto entered = showTipsDialog({.barrierDismissible = false, .content = "密码不能为空！"});
        pressKey(Qt::Key_Return);
        QTRY_VERIFY(entered.isReady());
        QCOMPARE(QCoro::waitFor(entered), std::optional<bool>(true));
        QVERIFY(!ModalRoute::top());

        auto dismissed = showTipsDialog({.title = "注意"});
        tapBarrier(ModalRoute::top());
        QTRY_VERIFY(dismissed.isReady());
        // Nullopt tells a dismissed dialog apart from one answered with the button, which gives
        // true.
        QCOMPARE(QCoro::waitFor(dismissed), std::nullopt);
    }

    void tipsWithOwnViewAndNoBarrier() {
        HostWindow host;
        auto *view = textView("自定义");
        // The template argument sets the type of the answer. With a view of the caller's own the
        // dialog has no buttons, so the answer has to come from code.
        auto task = showTipsDialog<QString>({.barrierDismissible = false, .textWidget = view});
        ModalRoute *route = ModalRoute::top();
        QVERIFY(route->findChildren<ExIconButton *>().isEmpty());
        tapBarrier(route);
        pressKey(Qt::Key_Escape);
        // The task is unfinished already, so the next check would pass at once; the pause gives a
        // wrong close time to take effect.
        QTest::qWait(10);
        QTRY_VERIFY(!task.isReady());
        // Finds the route through the view inside it. The value is a QString to match the type the
        // task was opened with.
        ModalRoute::of(view)->close(QString("完成"));
        QTRY_VERIFY(task.isReady());
        QCOMPARE(QCoro::waitFor(task), std::optional<QString>("完成"));
    }

    void certain() {
        HostWindow host;
        ToastRecorder toasts;
        auto task = showCertainDialog("已复制");
        QCOMPARE(toasts.cancels, 0); // toasts stay
        clickButton(buttonWithText(ModalRoute::top(), "确定"));
        QTRY_VERIFY(task.isReady());
        QCOMPARE(QCoro::waitFor(task), true);

        auto closed = showCertainDialog("已复制");
        pressKey(Qt::Key_Escape);
        QTRY_VERIFY(closed.isReady());
        QCOMPARE(QCoro::waitFor(closed), false);
    }

    // A route stands over the window: presses on the screen below never reach it.
    void routeIsModal() {
        HostWindow host;
        int pressed = 0;
        auto *below = new ExIconButton({.onPressed = [&] { ++pressed; }}, host.win.get());
        // Covers x from 10 to 109 and y from 10 to 49, so a press at (50, 30) would hit the button
        // if the route let it through.
        below->setGeometry(10, 10, 100, 40);
        below->show();
        auto task = showTipsDialog({.barrierDismissible = false, .content = "x"});
        drive::click(host.win.get(), Qt::LeftButton, {}, QPoint(50, 30));
        drive::click(ModalRoute::top(), Qt::LeftButton, {}, QPoint(50, 30));
        QCOMPARE(pressed, 0);
        ModalRoute::top()->close();
        QTRY_VERIFY(task.isReady());
    }

    // Barrier and page fade in; once shown the page has no cover left over it,
    // and a dialog answered while still fading closes as usual.
    void routesFadeIn() {
        HostWindow host;
        auto tips = showTipsDialog({.content = "x"});
        ModalRoute *route = ModalRoute::top();
        // Checked straight after opening, before events run again; later the fade would have moved
        // on or be over.
        QVERIFY(route->isFading());
        QVERIFY(route->opacity() < 1);
        QVERIFY(Fade::opacityOf(route->page()) < 1);
        QTRY_VERIFY(!route->isFading());
        QCOMPARE(route->opacity(), 1.0);
        QCOMPARE(Fade::opacityOf(route->page()), 1.0);
        // The cover remains a child of the page after the fade and is only hidden, so the check is
        // for visibility and not for its absence.
        QVERIFY(!route->page()->findChild<QWidget *>(QStringLiteral("fadeCover"))->isVisible());
        route->close();
        QTRY_VERIFY(tips.isReady());

        auto early = showConfirmDialog("y");
        QVERIFY(ModalRoute::top()->isFading());
        pressKey(Qt::Key_Escape);
        QTRY_VERIFY(early.isReady());
        QCOMPARE(QCoro::waitFor(early), false);

        ModalRoute *instant = ModalRoute::open(textView("z"), {.fadeInMs = 0});
        // A fade time of 0 skips the fade: the route has full opacity as soon as open() returns.
        QVERIFY(!instant->isFading());
        QCOMPARE(instant->opacity(), 1.0);
        instant->close();
    }

    // An awaiting caller is resumed even when the window goes away with the dialog.
    void windowGoneEndsTheWait() {
        // Held by pointer, so that the window can be destroyed in the middle of the case while the
        // task is still waiting.
        auto host = std::make_unique<HostWindow>();
        auto task = showConfirmDialog("x");
        host.reset();
        QTRY_VERIFY(task.isReady());
        QCOMPARE(QCoro::waitFor(task), false);
    }
};

KELVO_TEST_CLASS(TestMessageDialogs);
#include "tst_message_dialogs.moc"
