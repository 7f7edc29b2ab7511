#pragma once

#include "network/dio_utils.h"
#include "support/test_sandbox.h"
#include "util/sp_util.h"

#include <QString>
#include <memory>
#include <nlohmann/json.hpp>
#include <optional>
#include <qcoro/qcorotask.h>

namespace nettest {

using Map = nlohmann::ordered_json;

// What the callbacks of one call saw.
struct CallRecord {
    int successes = 0;
    int errors = 0;
    std::optional<int> code;
    std::optional<QString> msg;
    std::optional<Map> data;
};

inline std::shared_ptr<CallRecord> record(RequestArgs<> &args, bool withOnErr = true) {
    auto rec = std::make_shared<CallRecord>();
    args.onSuccess = [rec](std::optional<Map> data, int code) {
        ++rec->successes;
        rec->data = std::move(data);
        rec->code = code;
    };
    if (withOnErr)
        args.onErr = [rec](std::optional<int> code, std::optional<QString> msg) {
            ++rec->errors;
            rec->code = code;
            rec->msg = msg;
        };
    return rec;
}

// Runs one call to its end.
inline CallRecord call(RequestArgs<> args, bool withOnErr = true) {
    auto rec = record(args, withOnErr);
    QCoro::waitFor(DioUtils::instance().requestNetwork(std::move(args)));
    return *rec;
}

// A signed-in user: a token pair issued by the sandbox and kept where the login keeps it.
inline SandboxTokens::Pair signIn(TestSandbox &sb, const QString &account = QStringLiteral("13800000000")) {
    QCoro::waitFor(SpUtil::getInstance());
    auto pair = sb.server().tokens().issue(account);
    SpUtil::putString(QStringLiteral("accessToken"), pair.accessToken);
    SpUtil::putString(QStringLiteral("refreshToken"), pair.refreshToken);
    return pair;
}

inline void signOut() {
    QCoro::waitFor(SpUtil::getInstance());
    SpUtil::remove(QStringLiteral("accessToken"));
    SpUtil::remove(QStringLiteral("refreshToken"));
}

// A route that answers who asked: {"retCode":0,"msg":"","data":{"account":…}}.
inline void addWhoRoute(TestSandbox &sb) {
    sb.server().route(QStringLiteral("GET"), QStringLiteral("test/who"), [](const SandboxRequest &r) {
        Map data;
        data["account"] = r.account.toStdString();
        return SandboxReply::ok(data);
    });
}

inline int countRequests(TestSandbox &sb, const QString &path) {
    int n = 0;
    for (const auto &r : sb.server().requests())
        n += r.path == path;
    return n;
}

} // namespace nettest
