#pragma once

#include "app/my_app.h"
#include "form_helpers.h"
#include "forms/home/main_form.h"
#include "forms/login/login_form.h"
#include "login_fixture.h"
#include "widgets/routes/form_routes.h"
#include "widgets/routes/routes.h"

#include <QStackedWidget>
#include <QTest>
#include <memory>

// A test class whose every test starts in the main window, signed in on the
// login card as the user would be, against a fresh sandbox.
class SignedInWindow : public QObject {
protected:
    std::unique_ptr<TestSandbox> sb;
    std::unique_ptr<MyApp> app;

    static QWidget *screenShown() { return Routes::navigator() ? Routes::navigator()->currentWidget() : nullptr; }
    static MainForm *mainShown() { return qobject_cast<MainForm *>(screenShown()); }
    static LoginForm *loginShown() { return qobject_cast<LoginForm *>(screenShown()); }

    MainForm *signIn(const QString &account = demo::admin, const QString &password = demo::adminPassword) {
        LoginForm *login = loginShown();
        if (!login)
            return nullptr;
        clearEditor(login->accountEditor());
        typeInto(login->accountEditor(), account);
        QTest::qWaitFor([&] { return login->mode() == LoginForm::passwordLogin; }, kelvo::test::kPatienceMs);
        typeInto(login->passwordEditor(), password);
        QTest::keyClick(login->passwordEditor()->field(), Qt::Key_Return);
        QTest::qWaitFor([&] { return mainShown() != nullptr || ModalRoute::top() != nullptr; }, kelvo::test::kPatienceMs);
        if (auto *m = mainShown())
            m->ensureBuilt();
        return mainShown();
    }

    // A fresh sandbox and window, signed in as `account`.
    bool startSignedIn(const QString &account = demo::admin, const QString &password = demo::adminPassword) {
        forgetDevice();
        sb = std::make_unique<TestSandbox>();
        app = std::make_unique<MyApp>();
        app->resize(1280, 800);
        app->show();
        if (!QTest::qWaitForWindowExposed(app.get(), kelvo::test::kPatienceMs) || !QTest::qWaitFor([] { return loginShown() != nullptr; }, kelvo::test::kPatienceMs))
            return false;
        return signIn(account, password) != nullptr;
    }
    void stop() {
        app.reset();
        QTest::qWait(0);
        sb.reset();
    }

    // Opens a page as a floating window of the main window.
    template <class Page, class... Args>
    Page *open(bool barrier, Args &&...args) {
        auto *page = new Page(std::forward<Args>(args)...);
        auto opening = FormRoutes::inst().to(page, {.barrierDismissible = barrier});
        Q_UNUSED(opening);
        QTest::qWaitFor([page] { return page->isVisible(); }, kelvo::test::kPatienceMs);
        QTest::qWait(0);
        return page;
    }

    // The requests the sandbox received for `path` (with `method` when given), newest last.
    QList<SandboxRequest> sent(const QString &path, const QString &method = QString()) const {
        QList<SandboxRequest> out;
        for (const auto &r : requestsTo(*sb, path))
            if (method.isEmpty() || r.method == method)
                out.append(r);
        return out;
    }
    // The body of the newest POST to `path`.
    nlohmann::ordered_json lastBody(const QString &path) const {
        const auto all = sent(path, QStringLiteral("POST"));
        return all.isEmpty() ? nlohmann::ordered_json() : all.last().jsonBody();
    }
};
