#pragma once

#include "network/dio_utils.h"
#include "sandbox_world.h"
#include "support/test_sandbox.h"
#include "util/env.h"
#include "util/sp_util.h"

#include <QDate>
#include <QTest>
#include <cmath>
#include <qcoro/qcorotask.h>

// The client's own HTTP calls against a sandbox, signed in as one account,
// for the tests of the books: bills posted and taken back, replies read.
namespace books_http {

using Json = nlohmann::ordered_json;

inline double cents(double v) { return std::round(v * 100) / 100; }
// A figure as reports order it: on the six-decimal grid.
inline qint64 onGrid(double v) { return std::llround(v * 1e6); }

struct Reply {
    bool ok = false;
    Json data;
    QString msg;
};

inline void signIn(TestSandbox &sb, const QString &account) {
    QCoro::waitFor(ENV::initEnvironment());
    ENV::isDesktopApp = true;
    QCoro::waitFor(SpUtil::getInstance());
    const auto pair = sb.server().tokens().issue(account);
    SpUtil::putString(QStringLiteral("accessToken"), pair.accessToken);
    SpUtil::putString(QStringLiteral("refreshToken"), pair.refreshToken);
}

inline Reply call(Method method, const QString &path, const Json &body = Json(), QueryParams query = {}) {
    FetchArgs args{.method = method, .url = path, .toastFailure = false};
    if (method == Method::GET)
        args.getParam = std::move(query);
    else
        args.postParam = body;
    const auto fetched = QCoro::waitFor(DioUtils::instance().fetch<>(std::move(args)));
    Reply r;
    r.ok = fetched.ok();
    r.msg = fetched.failureText();
    if (const Json *d = replyData(fetched))
        r.data = *d;
    return r;
}

inline Reply get(const QString &path, QueryParams query) { return call(Method::GET, path, Json(), std::move(query)); }
inline Reply post(const QString &path, const Json &body) { return call(Method::POST, path, body); }

// One SKU of a goods, as a bill line names it.
struct Sku {
    int goodsId = 0, specId = 0, sizeId = 0, colorId = 0;
};

// A plain goods of the world: no batches, no serial numbers, its default spec of one base unit.
inline Sku plainSku(const SandboxWorld &w) {
    for (const Json &g : w.goods().all()) {
        if (g.value("batch_state", false) || g.value("sn_state", false))
            continue;
        const int spec = g.value("default_spec_id", 0);
        if (w.goods().unitRate(g.value("id", 0), spec) != 1.0)
            continue;
        const Json &sizes = g.value("size", Json::array()), &colours = g.value("color", Json::array());
        const auto firstId = [](const Json &list) { return list.is_array() && !list.empty() ? list[0].value("id", 0) : 0; };
        return {g.value("id", 0), spec, firstId(sizes), firstId(colours)};
    }
    return {};
}

// The body bill/info takes for a bill of one line of `qty` at `price`.
inline Json billBody(int typeId, const Sku &sku, double qty, double price, const QDate &day, int whse = 1,
                     int whseEx = 0, int srcBill = 0) {
    const int tp = typeId == 1 || typeId == 2 ? 301 : typeId == 4 || typeId == 5 ? 2 : 0;
    const double total = cents(qty * price);
    Json line{{"id", sku.goodsId}, {"name", "goods"}, {"qty", qty}, {"total", total},
              {"item_list", Json::array({{{"spec_id", sku.specId}, {"size_id", sku.sizeId}, {"color_id", sku.colorId},
                                          {"qty", qty}, {"price", price}, {"total", total}, {"unit_rate", 1.0}}})}};
    if (srcBill)
        line["src_bill_id"] = srcBill;
    Json body{{"type_id", typeId}, {"status", 1}, {"date", day.toString(Qt::ISODate).toStdString()},
              {"whse_id", whse}, {"owner_id", 2}, {"shop_id", 1}, {"final_total", total}, {"cash_money", 0.0},
              {"total", total}, {"qty", qty}, {"goods", Json::array({line})}};
    if (tp)
        body["tp_id"] = tp;
    if (whseEx)
        body["whse_ex_id"] = whseEx;
    return body;
}

} // namespace books_http
