#include "support/test_registry.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QTest>
#include <cstring>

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
    return failures == 0 ? 0 : 1;
}
