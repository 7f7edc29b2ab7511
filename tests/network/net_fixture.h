#pragma once

#include "network/dio_utils.h"
#include "support/test_sandbox.h"
#include "util/sp_util.h"

#include <QString>
#include <memory>
#include <nlohmann/json.hpp>
#include <optional>
#include <qcoro/qcorotask.h>
#include <random>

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

// A full login reply, the seed of the damaged-reply tests.
inline Map loginReply() {
    return Map::parse(R"({"retCode":0,"msg":"","data":{"avatar":null,"code":"13800000000","create_time":"2024-01-02",
        "firm_id":7,"logo":"a.png","firm_name":"衣橱","tel":"0571","owner_id":3,"reg_type":1,"shop_id":2,
        "shop_name":"一店","token":{"refresh_token":"r","token":"t"},"trade_id":1,"trade_name":"服装","admin":true,
        "login":true,"user_id":9,"modify_bill":false,"modify_sale_price":true,"user_name":"李娜",
        "view_cost_price":true,"view_other_bill":false,"set_password":true,"attrIdList":[1,2],
        "tpLabelIdList":[],"whseIdList":[3],"shopIdList":[2,4]}})");
}

// `count` damaged copies of `seed` from a fixed random seed: each cut off,
// given stray bytes, inserted tokens or spliced pieces of itself, 1 to 4 times.
template <class F>
void forEachMutant(const QByteArray &seed, const QList<QByteArray> &tokens, unsigned rngSeed, int count, F &&f) {
    std::mt19937 rng(rngSeed);
    for (int i = 0; i < count; ++i) {
        QByteArray b = seed;
        for (int edits = 1 + int(rng() % 4); edits > 0; --edits) {
            const qsizetype at = qsizetype(rng() % quint32(b.size() + 1));
            switch (rng() % 4) {
            case 0: b.truncate(at); break;
            case 1: if (at < b.size()) b[at] = char(rng()); break;
            case 2: b.insert(at, tokens[qsizetype(rng() % quint32(tokens.size()))]); break;
            case 3: b.insert(at, b.mid(qsizetype(rng() % quint32(b.size() + 1)), 40)); break;
            }
        }
        f(b);
    }
}

inline int countRequests(TestSandbox &sb, const QString &path) {
    int n = 0;
    for (const auto &r : sb.server().requests())
        n += r.path == path;
    return n;
}

} // namespace nettest
