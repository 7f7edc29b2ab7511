#include "util/lazy_module.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QHash>
#include <QLibrary>
#include <QMutex>
#include <QSet>

#include "util/toast.h"

namespace LazyModule {

QString path(const QString &name) {
    const QString file = QStringLiteral("libkelvo_%1.so").arg(name);
    // Never a folder relative to the working one: a program whose own file is
    // gone (replaced by an update while it runs) finds no module.
    const QString dir = QCoreApplication::applicationDirPath();
    if (dir.isEmpty() || QDir::isRelativePath(dir))
        return QString();
    const QDir here(dir);
    const QString beside = here.absoluteFilePath(file);
    if (QFileInfo::exists(beside))
        return beside;
    // tests/ and bench/ of a build tree: the program's modules are in bin/
    const QString built = QDir::cleanPath(here.absoluteFilePath(QStringLiteral("../bin/") + file));
    return QFileInfo::exists(built) ? built : beside;
}

void *engine(const QString &name, const char *entry, QString *error) {
    struct Loaded {
        void *engine = nullptr;
        QString error;
    };
    // Kept for the run: its objects live as long as the program. Label codes
    // are encoded on worker threads.
    static QHash<QString, Loaded> loaded;
    static QMutex lock;
    QMutexLocker hold(&lock);
    auto it = loaded.find(name);
    if (it == loaded.end()) {
        Loaded l;
        const QString file = path(name);
        auto *lib = new QLibrary(file);
        using Make = void *(*)();
        if (file.isEmpty() || !QFileInfo::exists(file))
            l.error = QStringLiteral("缺少组件文件 libkelvo_%1.so").arg(name);
        else if (!lib->load())
            l.error = QStringLiteral("组件 %1 无法加载：%2").arg(QFileInfo(file).fileName(), lib->errorString());
        else if (auto make = reinterpret_cast<Make>(lib->resolve(entry)); !make)
            l.error = QStringLiteral("组件 %1 不完整").arg(QFileInfo(file).fileName());
        else
            l.engine = make();
        if (!l.engine) {
            qWarning("%s", qPrintable(l.error));
            delete lib;
        }
        it = loaded.insert(name, l);
    }
    if (error)
        *error = it->error;
    return it->engine;
}

void *engineOrTell(const QString &name, const char *entry) {
    QString error;
    void *found = engine(name, entry, &error);
    if (found)
        return found;
    static QSet<QString> told;
    static QMutex lock;
    QMutexLocker hold(&lock);
    if (QCoreApplication *app = QCoreApplication::instance(); app && !told.contains(name)) {
        told.insert(name);
        QMetaObject::invokeMethod(app, [error] { Toast::show(error); }, Qt::QueuedConnection);
    }
    return nullptr;
}

} // namespace LazyModule
