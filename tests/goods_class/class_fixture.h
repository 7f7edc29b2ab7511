#pragma once

#include "network/net_fixture.h"
#include "support/test_sandbox.h"
#include "support/toast_recorder.h"
#include "util/ui_service.h"

#include <QStringList>

namespace classtest {

using Query = QList<QPair<QString, QString>>;

// The garment shop signed in against a fresh sandbox, with what each request sent.
struct SignedIn {
    TestSandbox sandbox;
    SignedIn() { nettest::signIn(sandbox); }

    // The requests of one method and path, oldest first.
    QList<SandboxRequest> sent(const QString &method, const QString &path) const {
        QList<SandboxRequest> out;
        for (const auto &r : const_cast<TestSandbox &>(sandbox).server().requests())
            if (r.method == method && r.path == path)
                out.append(r);
        return out;
    }
    // The bodies of those requests as sent.
    QStringList bodies(const QString &method, const QString &path) const {
        QStringList out;
        for (const auto &r : sent(method, path))
            out.append(QString::fromUtf8(r.body));
        return out;
    }
    // The last request's query without the signature the client adds.
    Query lastQuery() {
        Query q = sandbox.server().requests().last().query;
        q.removeIf([](const auto &p) { return p.first == "timestamp" || p.first == "sign"; });
        return q;
    }
    void refuseNext(const QString &method, const QString &path, const QString &msg) {
        sandbox.server().answerNext(method, path, SandboxReply::refusal(msg));
    }
};

} // namespace classtest
