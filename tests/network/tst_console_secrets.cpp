/*
 * Checks that an account name and a password sent in a login request stay out of the console while
 * the request fails in several ways. ConsoleCapture redirects both Qt's message handler and the
 * stderr descriptor, the test makes its calls, and text() puts both back and returns what was
 * collected. The test also requires some diagnostic output, since an empty capture would pass the
 * absence checks without proving anything.
 */
#include "net_fixture.h"
#include "support/test_registry.h"
#include "support/toast_recorder.h"

#include <QFile>
#include <QTemporaryFile>
#include <QTest>
#include <cstdio>
#include <unistd.h>

using namespace nettest;

namespace {
// Global because a Qt message handler is a plain function pointer and cannot carry the capture
// object with it.
QString g_messages;

void keep(QtMsgType, const QMessageLogContext &, const QString &msg) { g_messages += msg + QLatin1Char('\n'); }

// Everything written to the console meanwhile: Qt's messages and raw stderr.
class ConsoleCapture {
public:
    ConsoleCapture() {
        g_messages.clear();
        previous_ = qInstallMessageHandler(keep);
        file_.open();
        // Flushed before the switch, so text already buffered goes to the real console and not
        // into the capture file.
        std::fflush(stderr);
        saved_ = dup(STDERR_FILENO);
        dup2(file_.handle(), STDERR_FILENO);
    }
    ~ConsoleCapture() { restore(); }
    QString text() {
        // Restoring first flushes stderr into the file, and lets whatever is printed later, such
        // as a failed check, reach the real console.
        restore();
        QFile f(file_.fileName());
        f.open(QIODevice::ReadOnly);
        return g_messages + QString::fromUtf8(f.readAll());
    }

private:
    void restore() {
        // A negative descriptor means already restored, so the destructor does nothing after
        // text().
        if (saved_ < 0)
            return;
        std::fflush(stderr);
        dup2(saved_, STDERR_FILENO);
        close(saved_);
        saved_ = -1;
        qInstallMessageHandler(previous_);
    }
    QTemporaryFile file_;
    int saved_ = -1;
    QtMessageHandler previous_ = nullptr;
};
} // namespace

class TestConsoleSecrets : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void accountAndPasswordNeverReachTheConsole() {
        const QString account = "13912345678";
        const QString password = "Secret9pass";
        TestSandbox sb;
        ToastRecorder toasts;
        const auto pair = signIn(sb);
        DioUtils::setLimitTimeOutForTest(300);
        sb.server().route("POST", "test/login", [](const SandboxRequest &) { return SandboxReply::refusal("密码错误", -2); },
                          SandboxServer::Access::signature);
        SandboxReply html;
        html.status = 502;
        html.body = "<html>bad gateway</html>";

        ConsoleCapture console;
        // Both values go in the body and in the query, so a log line printing either one would be
        // caught.
        const auto login = [&] {
            Map body;
            body["account"] = account.toStdString();
            body["password"] = password.toStdString();
            return call({.method = Method::POST,
                         .url = "test/login",
                         .postParam = body,
                         .getParam = QueryParams{{"code", account}, {"pwd", password}}},
                        false);
        };
        sb.server().answerNext("POST", "test/login", html);
        login(); // 502 page: decoder failure printed
        sb.server().dropNext("POST", "test/login");
        login(); // dropped: transport failure printed
        sb.server().delayNext("POST", "test/login", 900);
        login(); // receive time-out
        login(); // refusal
        sb.server().tokens().expire(pair.accessToken);
        sb.server().refuseRefresh(true);
        sb.server().answerNext("POST", "test/login", SandboxReply::refusal("过期", -401).withStatus(401));
        login(); // 401 and a failed refresh
        const QString out = console.text();
        // Reset before the checks, because a failing QVERIFY2 returns from the function at once.
        DioUtils::setLimitTimeOutForTest(30000);

        QVERIFY2(out.contains("test/login"), qPrintable(out)); // the capture saw the diagnostic lines
        QVERIFY2(!out.contains(account), qPrintable(out));
        QVERIFY2(!out.contains(password), qPrintable(out));
        QCOMPARE(toasts.shown.size(), 4);
    }
};

KELVO_TEST_CLASS(TestConsoleSecrets);
#include "tst_console_secrets.moc"
