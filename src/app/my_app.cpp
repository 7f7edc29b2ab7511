#include "app/my_app.h"

#include "forms/login/login_form.h"
#include "util/env.h"
#include "util/sp_util.h"
#include "widgets/dialog/modal_route.h"
#include "widgets/keyboard_dismiss_tap.h"
#include "widgets/restart_widget.h"
#include "widgets/dialog/file_save_presenter.h"
#include "widgets/toast_host.h"

#include <QApplication>
#include <QPointer>
#include <QStackedWidget>
#include <QVBoxLayout>

namespace {
QPointer<AppShell> g_shell;
}

AppShell::AppShell(QWidget *parent) : QWidget(parent) {
    ENV::fontScaleFactor = SpUtil::getDouble(QStringLiteral("fontScaleFactor"), 1);
    QFont f = QApplication::font();
    f.setPointSizeF(f.pointSizeF() * ENV::fontScaleFactor);
    setFont(f);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    navigator_ = new QStackedWidget(this);
    navigator_->addWidget(new LoginForm(navigator_));
    layout->addWidget(navigator_);
    g_shell = this;
}

AppShell *AppShell::current() { return g_shell; }

MyApp::MyApp(QWidget *parent) : QWidget(parent) {
    setWindowTitle(QString::fromUtf8(kWindowTitle));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    restart_ = new RestartWidget([] { return new KeyboardDismissTap(new AppShell()); }, this);
    layout->addWidget(restart_);
    toastHost_ = new ToastHost(this);
    // Dialogs open over the root view, above every tab and floating window.
    DialogHost::setWindow(this);
    FileSavePresenter::install();
}

AppShell *MyApp::shell() const {
    auto *tap = qobject_cast<KeyboardDismissTap *>(restart_->child());
    return tap ? qobject_cast<AppShell *>(tap->child()) : nullptr;
}
