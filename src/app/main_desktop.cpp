#include "app/my_app.h"
#include "util/app_config.h"
#include "util/env.h"

#include <QApplication>
#include <QLibraryInfo>
#include <QLocale>
#include <QMessageBox>
#include <QTimer>
#include <QTranslator>
#include <cstdio>
#include <exception>

namespace {

void installChineseTexts(QApplication &app) {
    QLocale::setDefault(QLocale(QLocale::Chinese, QLocale::China));
    auto *tr = new QTranslator(&app);
    if (tr->load(QStringLiteral("qtbase_zh_CN"), QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
        QApplication::installTranslator(tr);
}

void fail(const QString &message) {
    std::fprintf(stderr, "%s\n", message.toLocal8Bit().constData());
    auto *box = new QMessageBox(QMessageBox::Critical, QString::fromUtf8(MyApp::kDisplayName), message);
    box->setAttribute(Qt::WA_DeleteOnClose);
    QObject::connect(box, &QMessageBox::finished, qApp, [] { QCoreApplication::exit(1); });
    box->show();
}

QCoro::Task<> startUp(QWidget **window, bool phone) {
    try {
        co_await ENV::initEnvironment();
    } catch (const std::exception &e) {
        fail(QStringLiteral("启动失败：%1").arg(QString::fromUtf8(e.what())));
        co_return;
    }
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
    *window = app;
}

} // namespace

int main(int argc, char **argv) {
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("kelvo"));
    QApplication::setApplicationVersion(QStringLiteral(KELVO_VERSION));
    // No application display name: X11 would append it to the window title,
    // which must read exactly as the product's name.
    installChineseTexts(app);

    if (auto err = AppConfig::load(QApplication::arguments(), AppConfig::current())) {
        fail(err->message);
        return QApplication::exec();
    }

    QWidget *window = nullptr;
    auto task = startUp(&window, QApplication::arguments().contains(QStringLiteral("--phone")));
    return QApplication::exec();
}
