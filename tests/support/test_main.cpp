#include "support/test_registry.h"
#include "widgets/dialog/modal_route.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QTest>
#include <QWidget>
#include <cstdlib>
#include <cstring>
#include <cxxabi.h>
#include <dlfcn.h>
#include <memory>

std::vector<kelvo::test::Entry> &kelvo::test::registry() {
    static std::vector<Entry> entries;
    return entries;
}

namespace {
// Each run starts from empty preference, config and temporary folders.
void freshHome() {
    const QString home = qEnvironmentVariable("KELVO_TEST_HOME");
    if (home.isEmpty())
        return;
    QDir(home).removeRecursively();
    for (const char *sub : {"home", "config", "data", "cache", "runtime", "tmp"})
        QDir().mkpath(home + QLatin1Char('/') + QLatin1String(sub));
    QFile::setPermissions(home + QStringLiteral("/runtime"),
                          QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
}

// The binary this main is linked into: the project's code is linked in
// statically, Qt's lives in its shared libraries.
const void *ownBinary() {
    static const void *base = [] {
        Dl_info info{};
        dladdr(reinterpret_cast<const void *>(&freshHome), &info);
        return info.dli_fbase;
    }();
    return base;
}

// Whether a widget is of one of our classes: its most derived object's vtable
// is in this binary (a subclass without Q_OBJECT counts too).
bool isOurs(const QWidget *w) {
    const void *object = dynamic_cast<const void *>(w);
    const void *vtable = *static_cast<const void *const *>(object);
    Dl_info info{};
    return dladdr(vtable, &info) != 0 && info.dli_fbase == ownBinary();
}

QString typeName(const QWidget *w) {
    int status = 0;
    std::unique_ptr<char, decltype(&std::free)> name(abi::__cxa_demangle(typeid(*w).name(), nullptr, nullptr, &status),
                                                      &std::free);
    return QString::fromLatin1(status == 0 && name ? name.get() : typeid(*w).name());
}

// Widgets of ours still alive once every test object was deleted and the
// deletes it asked for ran. LeakSanitizer never names them: Qt keeps every
// widget reachable until the application goes. The product keeps no widget
// for the program's life (its singletons, the routes, the theme, the overlay
// holder, are plain objects), so any widget of ours left is a leak. Only the
// topmost widget of ours of each leaked tree is listed.
QStringList leftWidgets() {
    for (int round = 0; round < 5; ++round) {
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QCoreApplication::processEvents();
    }
    QStringList left;
    const QWidgetList all = QApplication::allWidgets();
    for (QWidget *w : all) {
        if (!isOurs(w))
            continue;
        bool underOurs = false;
        for (const QWidget *p = w->parentWidget(); p && !underOurs; p = p->parentWidget())
            underOurs = isOurs(p);
        if (underOurs)
            continue;
        QString line = typeName(w);
        if (!w->objectName().isEmpty())
            line += QStringLiteral(" \"") + w->objectName() + QLatin1Char('"');
        if (auto *route = qobject_cast<ModalRoute *>(w); route && route->page())
            line += QStringLiteral(" with ") + typeName(route->page());
        if (QWidget *p = w->parentWidget())
            line += QStringLiteral(" in ") + typeName(p);
        left << line;
    }
    left.sort();
    return left;
}
} // namespace

int main(int argc, char **argv) {
    freshHome();
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("kelvo-tests"));

    // argv: [class] [qtest options...]
    const char *only = (argc > 1 && argv[1][0] != '-') ? argv[1] : nullptr;
    std::vector<char *> rest{argv[0]};
    for (int i = only ? 2 : 1; i < argc; ++i)
        rest.push_back(argv[i]);

    int failures = 0;
    bool found = false;
    for (const auto &entry : kelvo::test::registry()) {
        if (only && std::strcmp(only, entry.name) != 0)
            continue;
        found = true;
        auto obj = entry.make();
        failures += QTest::qExec(obj.get(), int(rest.size()), rest.data());
    }
    if (only && !found) {
        qWarning("no test class named %s", only);
        return 2;
    }
    const QStringList left = leftWidgets();
    for (const QString &line : left)
        qWarning("widget left alive after the tests: %s", qPrintable(line));
    if (!left.isEmpty())
        ++failures;
    return failures == 0 ? 0 : 1;
}
