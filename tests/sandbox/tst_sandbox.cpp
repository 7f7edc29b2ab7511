/*
 * Starts a TestSandbox and talks to its server over real HTTP, running the event loop until each
 * reply has finished. The tests cover the refusal and the request log for an unknown path, a route
 * that is there without the test adding it, and a reply held back by delayMs.
 */
#include "support/test_registry.h"
#include "support/test_sandbox.h"

#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QTest>
#include <QElapsedTimer>
#include <qcoro/qcoronetworkreply.h>

class TestSandbox_ : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void unknownPathIsRefusedByName() {
        TestSandbox sandbox;
        QVERIFY(sandbox.server().port() != 0);
        QNetworkAccessManager nam;
        QNetworkRequest req(QUrl(sandbox.hostUrl() + "globle_zone/v1/no/such/thing?page=1"));
        QNetworkReply *reply = nam.get(req);
        QTRY_VERIFY(reply->isFinished());
        const auto body = nlohmann::ordered_json::parse(reply->readAll().toStdString());
        // Even an unknown path answers a JSON envelope, so the client can show msg, which names
        // the path.
        QCOMPARE(body["retCode"].get<int>(), -1);
        QVERIFY(QString::fromStdString(body["msg"].get<std::string>()).contains("no/such/thing"));
        QCOMPARE(sandbox.server().requests().size(), 1);
        QCOMPARE(sandbox.server().requests()[0].zone, QString("globle_zone/"));
        QCOMPARE(sandbox.server().requests()[0].queryValue("page"), QString("1"));
        reply->deleteLater();
    }

    void areaRoutesAreRegistered() {
        TestSandbox sandbox;
        QNetworkAccessManager nam;
        QNetworkReply *reply = nam.get(QNetworkRequest(QUrl(sandbox.hostUrl() + "globle_zone/v1/sandbox/health")));
        QTRY_VERIFY(reply->isFinished());
        QVERIFY(reply->readAll().contains("\"retCode\":0"));
        reply->deleteLater();
    }

    void delayedReplyArrivesLater() {
        TestSandbox sandbox;
        // Zone and version are not part of a route's path, so z/v1/slow reaches "slow". Open
        // access lets the unsigned request below through.
        sandbox.server().route("GET", "slow", [](const SandboxRequest &) {
            SandboxReply r = SandboxReply::ok("late");
            r.delayMs = 150;
            return r;
        }, SandboxServer::Access::open);
        QNetworkAccessManager nam;
        QElapsedTimer t;
        t.start();
        QNetworkReply *reply = nam.get(QNetworkRequest(QUrl(sandbox.hostUrl() + "z/v1/slow")));
        QTRY_VERIFY(reply->isFinished());
        // 10 ms below the delay asked for, which leaves room for timer tolerance.
        QVERIFY(t.elapsed() >= 140);
        QVERIFY(reply->readAll().contains("late"));
        reply->deleteLater();
    }
};

KELVO_TEST_CLASS(TestSandbox_);
#include "tst_sandbox.moc"
