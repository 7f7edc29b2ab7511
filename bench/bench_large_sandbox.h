#pragma once

// The large firm's sandbox alone, made once outside every timing, and signed
// requests to it as its owner: what the sandbox report benchmarks dispatch.
#include "sandbox_server.h"
#include "sandbox_sign.h"
#include "sandbox_world.h"

#include <QDate>
#include <QDateTime>

inline SandboxServer &server() {
    static SandboxServer *made = [] {
        SandboxServer::Options o{QStringLiteral("benchSalt"), QStringLiteral("benchKey00000000"),
                                 QStringLiteral("benchIv000000000"), false, QStringLiteral("large")};
        auto *s = new SandboxServer(o);
        SandboxWorld::of(*s);
        return s;
    }();
    return *made;
}

inline const QString &token() {
    static const QString t = server().tokens().issue(QStringLiteral("13800138000")).accessToken;
    return t;
}

inline SandboxRequest get(const QString &path, QList<QPair<QString, QString>> query) {
    SandboxRequest r;
    r.method = QStringLiteral("GET");
    r.zone = QStringLiteral("globle_zone/");
    r.path = path;
    r.query = std::move(query);
    r.query.append({QStringLiteral("timestamp"), QString::number(QDateTime::currentMSecsSinceEpoch())});
    r.headers.insert(QStringLiteral("authorization"), QStringLiteral("Bearer ") + token());
    r.query.append({QStringLiteral("sign"), sandboxSignature(r, server().options().signSalt)});
    return r;
}

// The date `back` days before today, as the report queries take it.
inline QString day(int back) { return QDate::currentDate().addDays(-back).toString(Qt::ISODate); }
