/*
 * Opens dialogs, drawers, spinners and toasts over a host window of 1000 by 800 and checks their
 * geometry, dragging and ways of closing. A show function returns a task that becomes ready once
 * its route is closed, with the value given to close or with nothing when the user just leaves.
 * ModalRoute keeps the open dialogs in a stack shared by the process, so tests reach the newest
 * through top() and close what they opened. Toasts live outside that stack and are cleared by some
 * dialogs but not by others.
 */
#include "support/drive.h"
#include "support/test_registry.h"
#include "support/toast_recorder.h"
#include "util/provider/window_provider.h"
#include "widget_helpers.h"
#include "widgets/dialog/custom_dialog.h"
#include "widgets/dialog/dialog_function.h"
#include "widgets/dialog/loading_dialog.h"
#include "widgets/dialog/progress_dialog.h"
#include "widgets/shell/toast_host.h"

#include <QLayout>
#include <QTest>

class TestDialogFrames : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void customDialogKeepsItsInsetsAndClearsToasts() {
        HostWindow host;
        ToastRecorder toasts;
        auto *child = new QWidget;
        child->setMinimumSize(2000, 2000); // wants more than the window
        auto task = showCustomDialog<int>(child);
        // Opening this kind of dialog cancels toasts exactly once; the scaffold dialog below
        // leaves them alone.
        QCOMPARE(toasts.cancels, 1);
        QWidget *card = ModalRoute::top()->page();
        // Insets of 30 at the sides and 20 above and below leave 940 by 760. The child's minimum
        // of 2000 must not push the card beyond that.
        QCOMPARE(card->geometry(), QRect(30, 20, 1000 - 60, 800 - 40));
        // The route is looked up from a widget inside it, as dialog content would do to close
        // itself. The 7 becomes the result of the task.
        ModalRoute::of(child)->close(7);
        QTRY_VERIFY(task.isReady());
        QCOMPARE(QCoro::waitFor(task), std::optional<int>(7));
    }

    void scaffoldTitleBarDragsAndCloses() {
        HostWindow host;
        ToastRecorder toasts;
        auto task = showScaffoldDialog<bool>(new QWidget, {.title = "网格列配置"});
        QCOMPARE(toasts.cancels, 0); // toasts stay
        ModalRoute *route = ModalRoute::top();
        auto *title = route->findChild<MouseMovedTitle *>("scaffoldTitle");
        QVERIFY(title && title->draggable());
        WindowProvider *win = MouseMovedTitle::providerOf(title);
        QVERIFY(win);
        // The default floating window: 40 % by 90 % of the area, centred.
        QCOMPARE(win->windWidth, 400.0);
        QCOMPARE(win->windHeight, 720.0);
        // The offsets come from centring: (1000 - 400) / 2 = 300 and (800 - 720) / 2 = 40.
        QCOMPARE(route->page()->geometry(), QRect(300, 40, 400, 720));
        auto *close = route->findChild<ExIconButton *>("scaffoldClose");
        QCOMPARE(close->size(), QSize(45, 45));

        const QPoint grab = title->rect().center();
        QTest::mousePress(title, Qt::LeftButton, {}, grab);
        // The move is built by hand so that it reports the left button as held while naming no
        // button as changed, as a real drag does.
        QMouseEvent move(QEvent::MouseMove, QPointF(grab + QPoint(30, 20)), title->mapToGlobal(QPointF(grab + QPoint(30, 20))),
                         Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(title, &move);
        drive::release(title, Qt::LeftButton, {}, grab + QPoint(30, 20));
        // The page follows the pointer by the same distance: 300 + 30 and 40 + 20.
        QCOMPARE(route->page()->geometry().topLeft(), QPoint(330, 60));

        clickButton(close);
        QTRY_VERIFY(task.isReady());
        // The close button gives no value, so even a dialog typed as bool ends with nullopt and
        // not with false.
        QCOMPARE(QCoro::waitFor(task), std::nullopt);
    }

    // The frame is never taller than 80 % of the window in logical pixels.
    void scaffoldFrameHeightLimit() {
        HostWindow host;
        auto *tall = new QWidget;
        // The content must want all the height it can get, or the frame could stay below the limit
        // for lack of content.
        tall->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
        auto task = showScaffoldDialog(tall, {.height = 790, .title = "价格跟踪"});
        QWidget *page = ModalRoute::top()->page();
        QWidget *frame = tall;
        // Climbs from the content until the grandparent is the page. That ancestor is the frame
        // whose height is limited.
        while (frame->parentWidget() && frame->parentWidget()->parentWidget() != page)
            frame = frame->parentWidget();
        QTest::qWait(0);
        QCOMPARE(page->height(), 790);
        // The page keeps the requested 790, while the frame inside stops at 0.8 * 800 = 640.
        QCOMPARE(frame->height(), 640);
        ModalRoute::top()->dismiss();
        QTRY_VERIFY(task.isReady());
    }

    void windowDragBounds_data() {
        QTest::addColumn<QPointF>("delta");
        QTest::addColumn<QPointF>("at");
        // A 400 x 720 window at (300, 40) in an area of 1000 x 800.
        QTest::newRow("free move") << QPointF(-50, 10) << QPointF(250, 50);
        // 300 - 900 would be -600, but left stops at minus half the width of 400. The right and
        // bottom rows stop where 100 is still inside: 1000 - 100 = 900 and 800 - 100 = 700.
        QTest::newRow("half out on the left at most") << QPointF(-900, 0) << QPointF(-200, 40);
        QTest::newRow("never above the top") << QPointF(0, -100) << QPointF(300, 0);
        QTest::newRow("100 left inside on the right") << QPointF(900, 0) << QPointF(900, 40);
        QTest::newRow("100 left inside at the bottom") << QPointF(0, 900) << QPointF(300, 700);
    }
    void windowDragBounds() {
        QFETCH(QPointF, delta);
        QFETCH(QPointF, at);
        // No size or position is given, so the provider starts with its default window, the one
        // the rows above assume.
        WindowProvider win(std::nullopt, false, QSizeF(1000, 800), std::nullopt);
        int refreshed = 0;
        QObject::connect(&win, &WindowProvider::changed, [&] { ++refreshed; });
        MouseMovedTitle::moveWindow(win, delta);
        QCOMPARE(QPointF(win.left, win.top), at);
        // A move notifies once, including the moves that are cut short at a bound.
        QCOMPARE(refreshed, 1);
    }

    void titleOutsideTheDesktopLayoutDoesNotDrag() {
        // The flag is global and is switched before the title is built. It is set back at the end
        // for the tests that follow.
        ENV::isDesktopApp = false;
        MouseMovedTitle title(new QWidget);
        QVERIFY(!title.draggable());
        QCOMPARE(title.layout()->contentsMargins(), QMargins());
        ENV::isDesktopApp = true;
    }

    void drawerStripCloses() {
        HostWindow host;
        auto task = showDrawerDialog(new QWidget);
        auto *strip = ModalRoute::top()->findChild<QWidget *>("drawerStrip");
        QCOMPARE(strip->width(), 60);
        // A press that ends beside the strip is no tap.
        QTest::mousePress(strip, Qt::LeftButton, {}, QPoint(10, 10));
        drive::release(strip, Qt::LeftButton, {}, QPoint(100, 10));
        QVERIFY(!task.isReady());
        // The same strip is still there, so the drawer was neither closed nor rebuilt by the press
        // that ended outside.
        QCOMPARE(ModalRoute::top()->findChild<QWidget *>("drawerStrip"), strip);
        drive::click(strip, Qt::LeftButton, {}, QPoint(10, 10));
        QTRY_VERIFY(task.isReady());
        QCOMPARE(QCoro::waitFor(task), std::nullopt);
    }
};

class TestProgressAndLoading : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // The spinner is opened over a dialog the user is already on, to show that removing it never
    // takes that dialog along.
    void oneSpinnerAndItRemovesOnlyItself() {
        HostWindow host;
        auto tips = showTipsDialog({.content = "别关我"});
        ModalRoute *tipsRoute = ModalRoute::top();
        ProgressDialog::showProgress();
        ProgressDialog::showProgress();
        // Two calls add one route: the stack holds the tips dialog and a single spinner.
        QCOMPARE(ModalRoute::stack().size(), 2);
        QVERIFY(ProgressDialog::isShowing());
        QCOMPARE(ModalRoute::top()->accessibleName(), QString("加载中..."));
        ProgressDialog::dismiss();
        QVERIFY(!ProgressDialog::isShowing());
        QCOMPARE(ModalRoute::top(), tipsRoute);
        // Without a spinner, dismiss leaves the dialog the user is on.
        ProgressDialog::dismiss();
        QCOMPARE(ModalRoute::top(), tipsRoute);
        QVERIFY(!tips.isReady());
        tipsRoute->close();
        QTRY_VERIFY(tips.isReady());
    }

    // Closing the route directly bypasses dismiss, so the showing state must follow the route and
    // not just the pair of showProgress and dismiss calls.
    void spinnerClosedAnotherWayIsNoLongerShowing() {
        HostWindow host;
        ProgressDialog::showProgress();
        ModalRoute::top()->close();
        QVERIFY(!ProgressDialog::isShowing());
    }

    void loadingToastEndsWithCancelAndWithConfirm() {
        HostWindow host;
        ToastHost toastHost(host.win.get());
        LoadingDialog *loading = LoadingDialog::showToast("正在加载单据信息...");
        QVERIFY(loading);
        // The host must exist before the toast is shown, since it is the place that collects
        // toasts and knows their positions.
        QCOMPARE(toastHost.toasts(), QList<QWidget *>{loading});
        QCOMPARE(toastHost.positionOf(loading), ToastPosition::center());
        // The toast lets the mouse through, so what lies under it stays usable while loading.
        QVERIFY(loading->testAttribute(Qt::WA_TransparentForMouseEvents));
        Toast::cancelToast();
        QVERIFY(toastHost.toasts().isEmpty());

        LoadingDialog::showToast("请稍后...");
        auto certain = showCertainDialog("不清除");
        QCOMPARE(toastHost.toasts().size(), 1);
        // This dialog is closed first, so that top() later means the confirm dialog. Showing it
        // left the toast in place; showing the confirm dialog clears it.
        ModalRoute::top()->close();
        auto confirm = showConfirmDialog("清除");
        QVERIFY(toastHost.toasts().isEmpty());
        ModalRoute::top()->close();
        QTRY_VERIFY(confirm.isReady() && certain.isReady());
    }

    void loadingProviderNotifies() {
        LoadingProvider provider;
        provider.refresh(); // nobody listens: nothing happens
        int heard = 0;
        QObject::connect(&provider, &LoadingProvider::changed, [&] { ++heard; });
        provider.refresh();
        // The refresh before the connection is not made up for later, so one call is heard, not
        // two.
        QCOMPARE(heard, 1);
    }
};

KELVO_TEST_CLASS(TestDialogFrames);
KELVO_TEST_CLASS(TestProgressAndLoading);
#include "tst_dialog_frames.moc"
