#pragma once

#include "model/login_model.h"
#include "network/dio_utils.h"
#include "support/test_sandbox.h"
#include "util/ui_service.h"
#include "util/env.h"
#include "util/sp_util.h"

#include <QStringList>
#include <nlohmann/json.hpp>

// The sandbox's demo accounts (README: 沙箱账号).
namespace demo {
inline const QString admin = QStringLiteral("13800138000");
inline const QString adminPassword = QStringLiteral("kelvo2024");
inline const QString staff = QStringLiteral("13800138001"); // signed in on another device
inline const QString staffPassword = QStringLiteral("sales666");
inline const QString noPassword = QStringLiteral("13800138002");
inline const QString adminEmail = QStringLiteral("boss@kelvo-demo.cn");
inline const QString unregistered = QStringLiteral("13900139000");
inline const QString code = QStringLiteral("1234");
} // namespace demo

// The requests the sandbox received for one path.
inline QList<SandboxRequest> requestsTo(TestSandbox &sb, const QString &path) {
    QList<SandboxRequest> out;
    for (const auto &r : sb.server().requests())
        if (r.path == path)
            out.append(r);
    return out;
}

inline QStringList savedAccounts() {
    QStringList out;
    for (const auto &m : SpUtil::getObjectList(QStringLiteral("accountList")).value_or(QList<nlohmann::ordered_json>()))
        out.append(QString::fromStdString(m.value("code", std::string())));
    return out;
}

// A fresh device state: no saved accounts, tokens or code blocks.
inline void forgetDevice() {
    QCoro::waitFor(SpUtil::getInstance());
    for (const char *k : {"accountList", "rememberState", "accessToken", "refreshToken", "device"})
        SpUtil::remove(QString::fromLatin1(k));
    LoginModel::clearCodeSentForTest();
}
