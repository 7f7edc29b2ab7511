/*
 * Starts the desktop program and reports a start that fails. main loads the configuration, then
 * lets startUp bring up the root view while the event loop runs. Both failure paths end in fail().
 */
#include "app/app_start.h"
#include "app/my_app.h"
#include "start/start_files.h"
#include "util/app_config.h"

#include <QApplication>
#include <QMessageBox>
#include <cstdio>
#include <exception>

namespace {

// The box is shown without blocking, so the caller must still enter the event loop; closing the
// box then ends that loop with exit code 1.
void fail(const QString &message) {
    std::fprintf(stderr, "%s\n", message.toLocal8Bit().constData());
    auto *box = new QMessageBox(QMessageBox::Critical, QString::fromUtf8(MyApp::kDisplayName), message);
    box->setAttribute(Qt::WA_DeleteOnClose);
    QObject::connect(box, &QMessageBox::finished, qApp, [] { QCoreApplication::exit(1); });
    box->show();
}

QCoro::Task<> startUp(bool phone) {
    try {
        co_await AppStart::showRoot(phone);
    } catch (const std::exception &e) {
        fail(QStringLiteral("启动失败：%1").arg(QString::fromUtf8(e.what())));
    }
}

} // namespace

int main(int argc, char **argv) {
    // Before anything else, so that the disk streams while the start computes.
    StartFiles::prefetchInProgram();
    QApplication app(argc, argv);
    AppStart::prepare(app);
    QApplication::setApplicationVersion(QStringLiteral(KELVO_VERSION));

    if (auto err = AppConfig::load(QApplication::arguments(), AppConfig::current())) {
        // No root view is built here: the loop runs only for the message box.
        fail(err->message);
        return QApplication::exec();
    }

    auto task = startUp(QApplication::arguments().contains(QStringLiteral("--phone")));
    return QApplication::exec();
}
