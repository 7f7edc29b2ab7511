#include "app/app_start.h"

#include "app/my_app.h"
#include "start/start_files.h"
#include "util/env.h"

#include <QApplication>
#include <QLibraryInfo>
#include <QLocale>
#include <QPointer>
#include <QTimer>
#include <QTranslator>

namespace AppStart {

void prepare(QApplication &app) {
    QApplication::setApplicationName(QStringLiteral("kelvo"));
    // No application display name: X11 would append it to the window title,
    // which must read exactly as the product's name.
    QLocale::setDefault(QLocale(QLocale::Chinese, QLocale::China));
    auto *tr = new QTranslator(&app);
    if (tr->load(QStringLiteral("qtbase_zh_CN"), QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
        QApplication::installTranslator(tr);
}

QCoro::Task<QWidget *> showRoot(bool phone) {
    co_await ENV::initEnvironment();
    // --phone: the phone layout in a phone-sized window.
    if (phone)
        ENV::isDesktopApp = false;
    auto *app = new MyApp();
    app->setAttribute(Qt::WA_DeleteOnClose);
    if (phone)
        app->resize(390, 844);
    else
        app->resize(1280, 800);
    app->show();
    app->raise();
    app->activateWindow();
    // Long after the first frame: what it needed is in the page table by then.
    QTimer::singleShot(2000, app, [] { StartFiles::remember(); });
    co_return app;
}

} // namespace AppStart
