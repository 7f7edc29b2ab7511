/*
 * Checks how AppConfig::load() reads an ini file named by --config, lets an environment variable
 * override it and reports bad settings, and which hosts isAcceptableHost() lets through. The file
 * tests write kGood or a broken variant into a temporary folder with writeIni() and pass its path
 * on a made-up command line. load() returns an empty optional on success and otherwise an error
 * with a key and a message.
 */
#include "support/test_registry.h"
#include "util/app_config.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTest>

namespace {
// The QFile closes and flushes when it goes out of scope, so the text is on disk before the caller
// hands the path to load(). The QTemporaryDir must outlive that call, as its destructor deletes
// the folder.
QString writeIni(const QTemporaryDir &dir, const QByteArray &text) {
    const QString path = dir.filePath("kelvo.ini");
    QFile f(path);
    f.open(QIODevice::WriteOnly | QIODevice::Truncate);
    f.write(text);
    return path;
}
const QByteArray kGood = "[api]\nhost=https://api.example.com/\n"
                         "[security]\naes_key=abcdEFGH12345678\naes_iv=12345678abcdEFGH\nsign_salt=salt-salt-salt!!\n";
} // namespace

class TestAppConfig : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void readsTheFile() {
        QTemporaryDir dir;
        AppConfig c;
        QVERIFY(!AppConfig::load({"kelvo", "--config", writeIni(dir, kGood)}, c));
        QCOMPARE(c.apiHost, QString("https://api.example.com/"));
        QCOMPARE(c.aesKey, QString("abcdEFGH12345678"));
        QCOMPARE(c.signSalt, QString("salt-salt-salt!!"));
    }

    void environmentWins() {
        QTemporaryDir dir;
        qputenv("KELVO_API_HOST", "http://127.0.0.1:9000/");
        AppConfig c;
        auto err = AppConfig::load({"kelvo", "--config", writeIni(dir, kGood)}, c);
        // Reset before the checks, because a failed QVERIFY returns at once and would leave the
        // test host set for later tests.
        qputenv("KELVO_API_HOST", "");
        QVERIFY(!err);
        QCOMPARE(c.apiHost, QString("http://127.0.0.1:9000/"));
    }

    void badSettingsNameTheFileAndKey_data() {
        QTest::addColumn<QByteArray>("text");
        QTest::addColumn<QString>("key");
        QTest::newRow("no host") << QByteArray(kGood).replace("host=https://api.example.com/\n", "") << "api/host";
        QTest::newRow("plain http remote") << QByteArray(kGood).replace("https://api.example.com/", "http://api.example.com/") << "api/host";
        QTest::newRow("no trailing slash") << QByteArray(kGood).replace("example.com/", "example.com") << "api/host";
        QTest::newRow("short key") << QByteArray(kGood).replace("abcdEFGH12345678", "short") << "security/aes_key";
        // The new value has 16 characters but 17 bytes in UTF-8, as the last letter takes two, so
        // a count of characters alone would let it pass.
        QTest::newRow("non-ascii iv") << QByteArray(kGood).replace("12345678abcdEFGH", "12345678abcdEFG\xc3\xa9") << "security/aes_iv";
        QTest::newRow("salt length") << QByteArray(kGood).replace("salt-salt-salt!!", "salt") << "security/sign_salt";
    }
    void badSettingsNameTheFileAndKey() {
        QFETCH(QByteArray, text);
        QFETCH(QString, key);
        QTemporaryDir dir;
        const QString path = writeIni(dir, text);
        AppConfig c;
        auto err = AppConfig::load({"kelvo", "--config", path}, c);
        QVERIFY(err.has_value());
        QCOMPARE(err->key, key);
        QVERIFY2(err->message.contains(key), qPrintable(err->message));
        QVERIFY2(err->message.contains(path), qPrintable(err->message));
    }

    void missingFileIsNamed() {
        AppConfig c;
        auto err = AppConfig::load({"kelvo", "--config", "/nonexistent/kelvo.ini"}, c);
        QVERIFY(err.has_value());
        QVERIFY(err->message.contains("/nonexistent/kelvo.ini"));
        // --config as the last argument has no path after it, which is an error as well.
        QVERIFY(AppConfig::load({"kelvo", "--config"}, c).has_value());
    }

    // Each url here ends in a slash, so the outcome rests on the rest of it: plain http passes for
    // the whole 127 range, localhost and the v6 loopback, but not for a private network, and
    // loopback does not excuse another scheme.
    void loopbackRule_data() {
        QTest::addColumn<QString>("url");
        QTest::addColumn<bool>("ok");
        QTest::newRow("https") << "https://x.example/" << true;
        QTest::newRow("http loopback v4") << "http://127.0.0.1:8080/" << true;
        QTest::newRow("http loopback range") << "http://127.5.0.1/" << true;
        QTest::newRow("http localhost") << "http://localhost:1/" << true;
        QTest::newRow("http v6 loopback") << "http://[::1]:80/" << true;
        QTest::newRow("http private") << "http://192.168.1.1/" << false;
        QTest::newRow("ftp") << "ftp://127.0.0.1/" << false;
        QTest::newRow("garbage") << "not a url/" << false;
    }
    void loopbackRule() {
        QFETCH(QString, url);
        QFETCH(bool, ok);
        QCOMPARE(AppConfig::isAcceptableHost(url), ok);
    }
};

KELVO_TEST_CLASS(TestAppConfig);
#include "tst_app_config.moc"
