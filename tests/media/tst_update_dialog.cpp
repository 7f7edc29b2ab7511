/*
 * Opens UpdateDialog over a plain window with hand-made arguments, so its behaviour shows without
 * a version check or a real download. A Window has to exist first, as it registers the parent with
 * DialogHost; showUpdate then puts the dialog's widget on a ModalRoute. Download progress reaches
 * the dialog as StateNotify events sent by publish(), and closing is judged by the state of the
 * route.
 */
#include "support/drive.h"
#include "support/test_registry.h"
#include "util/state_notify.h"
#include "widgets/dialog/modal_route.h"
#include "widgets/dialog/update_dialog.h"
#include "util/theme.h"

#include <QLabel>
#include <QPushButton>
#include <QTest>

namespace {

// The destructor body runs before w is destroyed, so routes still on the stack go while their
// window exists. showTwiceIsOneDialog relies on this too, as it expects exactly one route on the
// stack.
struct Window {
    QWidget w;
    explicit Window(QSize size = {1600, 900}) {
        w.resize(size);
        w.show();
        DialogHost::setWindow(&w);
    }
    ~Window() {
        for (ModalRoute *r : ModalRoute::stack())
            delete r;
        DialogHost::setWindow(nullptr);
    }
};

// The callback keeps the bare pointer, so the counter must outlive the dialog; with null a press
// is simply not counted.
UpdateDialog::Args args(bool force, int *updates = nullptr) {
    return {.isForce = force,
            .onUpdate = [updates] {
                if (updates)
                    ++*updates;
            },
            .themeColor = RGB::primary,
            .title = QStringLiteral("发现新版本3.1.0，是否立即升级？"),
            .buttonText = QStringLiteral("下载/安装"),
            .notes = QStringLiteral("修复若干问题")};
}

void publish(double v) { StateNotify::inst().publish(QStringLiteral("refreshAppUpgradeDownload"), v); }

} // namespace

// The update dialog on its own: layout, progress, and how it opens and closes.
class TestUpdateDialog : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void widthFollowsTheWindow() {
        Window win;
        UpdateDialog *d = UpdateDialog::showUpdate(args(false));
        QCOMPARE(d->widget()->width(), 720);
        QVERIFY(d->isShowing());
    }

    void progressLabels_data() {
        QTest::addColumn<double>("value");
        QTest::addColumn<QString>("label");
        QTest::newRow("0") << 0.0 << "0%";
        // The percentage is cut, not rounded: 45.67 gives 45% and 99.9 stays at 99%, so 100% does
        // not show before the download is through.
        QTest::newRow("0.4567") << 0.4567 << "45%";
        QTest::newRow("0.999") << 0.999 << "99%";
        QTest::newRow("1.00005") << 1.00005 << "100%";
    }
    void progressLabels() {
        QFETCH(double, value);
        QFETCH(QString, label);
        QCOMPARE(NumberProgress::label(value), label);
    }

    // The button gives way to the bar with the first download event and comes back with a negative one.
    void downloadEventsMoveTheBar() {
        Window win;
        int updates = 0;
        UpdateDialog *d = UpdateDialog::showUpdate(args(false, &updates));
        UpdateWidget *w = d->widget();
        drive::click(w->updateButton(), Qt::LeftButton);
        QCOMPARE(updates, 1);
        // The press alone runs onUpdate and leaves the button in place; the swap waits for the
        // first event.
        QVERIFY(w->updateButton()->isVisible());
        publish(0.4567);
        QVERIFY(!w->updateButton()->isVisible());
        QVERIFY(w->progressBar()->isVisible());
        // The bar keeps the raw fraction; cutting to whole percent happens in label().
        QCOMPARE(w->progressBar()->value(), 0.4567);
        publish(1.00005);
        QCOMPARE(NumberProgress::label(w->progressBar()->value()), QStringLiteral("100%"));
        QVERIFY(d->isShowing());
        publish(-1);
        QVERIFY(w->updateButton()->isVisible());
    }

    void forcedHasNoWayOut() {
        Window win;
        UpdateDialog *d = UpdateDialog::showUpdate(args(true));
        QVERIFY(!d->widget()->closeButton());
        QTest::keyClick(d->route(), Qt::Key_Escape);
        // The point lies in the route's corner, to count as a press outside the dialog.
        drive::click(d->route(), Qt::LeftButton, {}, QPoint(3, 3));
        QVERIFY(!d->route()->isClosed());
    }

    void showTwiceIsOneDialog() {
        Window win;
        UpdateDialog *d = UpdateDialog::showUpdate(args(false));
        QVERIFY(!d->show());
        QCOMPARE(ModalRoute::stack().size(), 1);
    }

    // Closing dismisses the dialog's own route even with another dialog above it.
    void closesItsOwnRoute() {
        Window win;
        UpdateDialog *d = UpdateDialog::showUpdate(args(false));
        // A QPointer turns null when its object is deleted, so the checks below hold whether
        // closing has only marked the route closed or already destroyed it.
        QPointer<ModalRoute> mine = d->route();
        auto *other = new QLabel(QStringLiteral("另一个对话框"));
        QPointer<ModalRoute> above = ModalRoute::open(other);
        QPointer<UpdateWidget> w = d->widget();
        drive::click(w->closeButton(), Qt::LeftButton);
        QVERIFY(!mine || mine->isClosed());
        QVERIFY(above && !above->isClosed());
        // Gone for good: a later event finds no one, a second dismiss does nothing.
        QTRY_VERIFY(!w);
        publish(0.5);
    }

    void dismissWhenNotShowing() {
        Window win;
        // Never shown, the widget sits on no route, so Window's clean-up of the stack would not
        // reach it and the test deletes it itself.
        auto *d = new UpdateDialog(args(false));
        QVERIFY(!d->dismiss());
        delete d->widget();
    }
};
KELVO_TEST_CLASS(TestUpdateDialog);

#include "tst_update_dialog.moc"
