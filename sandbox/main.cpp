/*
 * Turns the command line into a running sandbox: a main server and an object store, both listening
 * on the loopback address. The settings are gathered in SandboxServer::Options, which has to be
 * complete before the server is constructed from it, and a fixed day is set before that too. The
 * object store is then obtained from the server and opened on its own port. Exit code 2 stands for
 * unusable options and 1 for a port that cannot be opened; otherwise the event loop's result is
 * returned.
 */
#include "clock/clock.h"
#include "sandbox_cos.h"
#include "sandbox_server.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QSettings>
#include <cstdio>

int main(int argc, char **argv) {
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("kelvo-sandbox"));

    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral("Kelvo 沙箱服务"));
    parser.addHelpOption();
    QCommandLineOption portOpt(QStringLiteral("port"), QStringLiteral("端口，0 为任选"), QStringLiteral("port"), QStringLiteral("0"));
    QCommandLineOption cosPortOpt(QStringLiteral("cos-port"), QStringLiteral("对象存储（上传与下载）的端口，0 为任选"),
                                  QStringLiteral("port"), QStringLiteral("0"));
    QCommandLineOption configOpt(QStringLiteral("config"), QStringLiteral("读取 security/ 设置的文件"), QStringLiteral("file"));
    QCommandLineOption hooksOpt(QStringLiteral("test-hooks"), QStringLiteral("开启测试钩子（sandbox/hooks/…）"));
    QCommandLineOption firmOpt(QStringLiteral("firm"),
                               QStringLiteral("演示商户：garment（默认）、food、electronics 或 large（十万货品的大商户）；也可用环境变量 KELVO_SANDBOX_FIRM"),
                               QStringLiteral("firm"));
    QCommandLineOption todayOpt(QStringLiteral("today"),
                                QStringLiteral("演示数据以这一天为今天（yyyy-MM-dd）；也可用环境变量 KELVO_TODAY"),
                                QStringLiteral("date"));
    parser.addOption(todayOpt);
    parser.addOption(portOpt);
    parser.addOption(cosPortOpt);
    parser.addOption(configOpt);
    parser.addOption(hooksOpt);
    parser.addOption(firmOpt);
    parser.process(app);

    SandboxServer::Options options;
    if (parser.isSet(configOpt)) {
        QSettings ini(parser.value(configOpt), QSettings::IniFormat);
        options.aesKey = ini.value(QStringLiteral("security/aes_key")).toString();
        options.aesIv = ini.value(QStringLiteral("security/aes_iv")).toString();
        options.signSalt = ini.value(QStringLiteral("security/sign_salt")).toString();
    }
    // Each of the three must be exactly 16 characters. A key absent from the file reads as an
    // empty string, so it is refused here as well.
    if (options.signSalt.size() != 16 || options.aesKey.size() != 16 || options.aesIv.size() != 16) {
        std::fprintf(stderr, "kelvo-sandbox: --config must name a file with security/aes_key, aes_iv and sign_salt\n");
        return 2;
    }

    if (parser.isSet(todayOpt)) {
        const QDate day = QDate::fromString(parser.value(todayOpt), Qt::ISODate);
        if (!day.isValid()) {
            std::fprintf(stderr, "kelvo-sandbox: --today must be a date yyyy-MM-dd\n");
            return 2;
        }
        // Held before the server is built, so that demo data dated from Clock::today() starts from
        // this day.
        Clock::holdDay(day);
    }
    options.testHooks = parser.isSet(hooksOpt);
    // The option wins over the environment variable. With neither, the name stays empty, which the
    // message below prints as garment.
    options.firm = parser.isSet(firmOpt) ? parser.value(firmOpt) : qEnvironmentVariable("KELVO_SANDBOX_FIRM");
    QElapsedTimer started;
    started.start();
    SandboxServer server(options);
    std::printf("kelvo-sandbox firm %s ready in %lld ms\n", qPrintable(options.firm.isEmpty() ? QStringLiteral("garment") : options.firm),
                started.elapsed());
    // Text that is not a number converts to 0, the value for any free port. The result is the
    // port, with 0 meaning failure.
    const quint16 port = server.listen(QHostAddress::LocalHost, quint16(parser.value(portOpt).toUInt()));
    if (!port) {
        std::fprintf(stderr, "kelvo-sandbox: cannot listen on port %s\n", qPrintable(parser.value(portOpt)));
        return 1;
    }
    SandboxCos &cos = SandboxCos::of(server);
    if (!cos.listen(QHostAddress::LocalHost, quint16(parser.value(cosPortOpt).toUInt()))) {
        std::fprintf(stderr, "kelvo-sandbox: cannot listen on port %s\n", qPrintable(parser.value(cosPortOpt)));
        return 1;
    }
    std::printf("kelvo-sandbox object store on %s\n", qPrintable(cos.hostUrl()));
    std::printf("kelvo-sandbox listening on %s\n", qPrintable(server.hostUrl()));
    // Output to a pipe is held in a buffer and exec() does not return while serving, so without
    // the flush a launcher could wait in vain for the addresses printed above.
    std::fflush(stdout);
    return QCoreApplication::exec();
}
