#pragma once

#include "forms/home/right_block_widget.h"
#include "home_fixture.h"
#include "widgets/paint/decorated_box.h"
#include "widgets/routes/form_tab_host.h"

#include <QMouseEvent>
#include <QScrollArea>
#include <QWheelEvent>

namespace hometest {

// The home tab of a signed-in program against its own sandbox, as the block
// tests drive it: choose the blocks, find one, pull to refresh.
class BlockHarness : public QObject {
protected:
    std::unique_ptr<TestSandbox> sb;
    std::unique_ptr<SignedInApp> app;

    MainForm *main() const { return app ? app->main() : nullptr; }
    FormTabHost *tabs() const { return main()->tabHost(); }
    QList<SandboxRequest> seen(const QString &path) const { return requestsTo(*sb, path); }

    // A fresh sandbox and its administrator signed in, the column 300 wide.
    void startSignedIn() {
        sb = std::make_unique<TestSandbox>();
        SpUtil::putDouble(QStringLiteral("mainFormRightWidth"), 300);
        app = std::make_unique<SignedInApp>();
        QVERIFY(app->signIn());
    }
    void stop() {
        app.reset();
        sb.reset();
    }
    // Signed in again in a larger window with the column `width` wide, for screenshots.
    bool restartAt(int width) {
        app.reset();
        SpUtil::putDouble(QStringLiteral("mainFormRightWidth"), width);
        app = std::make_unique<SignedInApp>(QSize(1440, 1000));
        return app->signIn();
    }
    // The staff account through the login card (it takes over the session).
    void signInStaff() {
        app.reset();
        app = std::make_unique<SignedInApp>();
        LoginForm *login = app->login();
        QVERIFY(login);
        clearEditor(login->accountEditor());
        typeInto(login->accountEditor(), demo::staff);
        QTRY_COMPARE(login->mode(), int(LoginForm::passwordLogin));
        typeInto(login->passwordEditor(), demo::staffPassword);
        QTest::keyClick(login->passwordEditor()->field(), Qt::Key_Return);
        QVERIFY(waitForDialogWith("有他人正在用您的账号\n强制登录吗？"));
        answerTop("确定");
        QTRY_VERIFY(main());
        main()->ensureBuilt();
    }

    void useBlocks(const QList<int> &ids) {
        sb->server().clearRequests();
        QVERIFY(QCoro::waitFor(Firm::saveBlockList(ids)));
        QCoro::waitFor(main()->rightBlocks()->loadHomeBlock());
    }
    template <class T>
    T *block() const {
        for (const BlockItem &i : main()->rightBlocks()->items())
            if (auto *b = qobject_cast<T *>(i.view))
                return b;
        return nullptr;
    }
    // Whether a press on the face of a card (the decoration inside its tap)
    // goes on to the tap, as a user's click on the card must.
    static bool facePassesPresses(QWidget *tap) {
        auto *face = tap->findChild<DecoratedBox *>(QString(), Qt::FindDirectChildrenOnly);
        if (!face)
            return false;
        const QPointF at = QRectF(face->rect()).center();
        QMouseEvent e(QEvent::MouseButtonPress, at, face->mapToGlobal(at), Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
        // To the face alone: the application would hand an ignored press on to the tap.
        static_cast<QObject *>(face)->event(&e);
        return !e.isAccepted();
    }
    // Two wheel steps down at the top of the column: the pull that reloads it.
    void pull() {
        QWidget *viewport = main()->rightBlocks()->list()->viewport();
        for (int i = 0; i < 2; ++i) {
            QWheelEvent e(QPointF(20, 20), viewport->mapToGlobal(QPointF(20, 20)), QPoint(), QPoint(0, 120),
                          Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
            QCoreApplication::sendEvent(viewport, &e);
        }
    }
};

} // namespace hometest
