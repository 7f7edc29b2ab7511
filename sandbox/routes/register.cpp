/*
 * Answers a registered firm's calls out of the firm's own record and lets two POST calls change
 * it. register_register hangs each answer on the server as an overlay: the handler finds the firm
 * by the request's account, returns nothing when there is none, and otherwise builds the reply
 * from the record. The updates write into the record that the GET answers read, so a new name or
 * trade shows in the next call. Modules and trades come from the sandbox data instead.
 */
#include "sandbox_values.h"
#include "sandbox_accounts.h"
#include "sandbox_cos.h"
#include "sandbox_data.h"
#include "sandbox_server.h"

#include <algorithm>

// What a firm registered in this run answers to the calls of a sign-in: its
// information, settings, modules (every one open to its administrator) and
// bill defaults, its starter warehouse and partners, and changes to its own
// information. Every other call of such an account is answered by its area's
// route from a world of its own (SandboxWorld::ofRegistered).
namespace register_routes {

using Json = nlohmann::ordered_json;
using Firm = SandboxNewFirms::Firm;


Json moduleList() {
    Json list = Json::array();
    for (Json m : sandboxData(QStringLiteral("base/module.json")).at("data")) {
        // m is a copy, so switching power on changes the answer and not the data it was read from.
        m["power"] = true;
        list.push_back(std::move(m));
    }
    return list;
}

Json defaultBillInfo(const Firm &f, const SandboxRequest &r) {
    Json data = Json::object();
    // Leaves the key out when nothing was found, so a caller sees no warehouse rather than a null
    // one.
    const auto put = [&data](const char *key, const Json &record) {
        if (!record.is_null())
            data[key] = record;
    };
    put("customer", sandboxFind(f.partners, "sys", true));
    const Json supplier = sandboxFind(f.partners, "id", sandbox_query::intOf(r, "default_spl_id").value_or(0));
    if (supplier.value("type", -1) == 0)
        put("supplier", supplier);
    put("warehouse", sandboxFind(f.warehouses, "id", sandbox_query::intOf(r, "default_whse_id").value_or(0)));
    put("owner", sandboxFind(f.owners, "id", sandbox_query::intOf(r, "default_owner_id").value_or(0)));
    return data;
}

// base/tp/list: filtered by id, kinds and a text, one page.
Json partnerPage(const Firm &f, const SandboxRequest &r) {
    const int page = std::max(1, sandbox_query::intOf(r, "page").value_or(0));
    // Without page_size a page holds 20 rows; a given one is held to 1 to 200, so 500 becomes 200
    // and an unreadable one, read as 0, becomes 1.
    const int pageSize = std::clamp(r.hasQuery(QStringLiteral("page_size")) ? sandbox_query::intOf(r, "page_size").value_or(0) : 20, 1, 200);
    QList<int> kinds;
    for (const QString &k : r.queryValue(QStringLiteral("type_list")).split(u',', Qt::SkipEmptyParts))
        kinds << k.toInt();
    const std::string q = r.queryValue(QStringLiteral("q")).trimmed().toStdString();
    Json found = Json::array();
    // A partner must pass each filter that was given. One without a type reads as -1, so kinds
    // such as "0,1" leave it out.
    for (const auto &p : f.partners) {
        if (r.hasQuery(QStringLiteral("id")) && p.value("id", 0) != sandbox_query::intOf(r, "id").value_or(0))
            continue;
        if (!kinds.isEmpty() && !kinds.contains(p.value("type", -1)))
            continue;
        if (!q.empty() && p.value("name", std::string()).find(q) == std::string::npos
            && p.value("tel", std::string()).find(q) == std::string::npos)
            continue;
        found.push_back(p);
    }
    Json rows = Json::array();
    // Page 3 of 20 rows runs from index 40 to 59 or to the last match; a page past the end comes
    // back empty. The factors are widened before multiplying, so a very large page number does not
    // overflow int.
    for (size_t i = size_t(page - 1) * size_t(pageSize); i < found.size() && rows.size() < size_t(pageSize); ++i)
        rows.push_back(found[i]);
    return rows;
}

Json warehouses(const Firm &f, const SandboxRequest &r) {
    if (!r.hasQuery(QStringLiteral("id")))
        return f.warehouses;
    // With an id the answer is still a list, of one warehouse or none, so an unknown id is no
    // refusal.
    Json one = Json::array();
    if (auto w = sandboxFind(f.warehouses, "id", sandbox_query::intOf(r, "id").value_or(0)); !w.is_null())
        one.push_back(std::move(w));
    return one;
}

} // namespace register_routes

void register_register(SandboxServer &server) {
    using namespace register_routes;
    SandboxNewFirms *firms = &SandboxNewFirms::of(server);
    // Answers only for the accounts of registered firms.
    const auto serve = [&server, firms](const char *method, const char *path,
                                        std::function<SandboxReply(const Firm &, const SandboxRequest &)> answer) {
        // The handler keeps its own copy of answer, as it outlives this call of serve.
        server.overlay(QString::fromLatin1(method), QString::fromLatin1(path),
                       [firms, answer](const SandboxRequest &r) -> std::optional<SandboxReply> {
                           const Firm *f = firms->firmOf(r.account);
                           if (!f)
                               return std::nullopt;
                           return answer(*f, r);
                       });
    };
    serve("GET", "sys/firm/info", [](const Firm &f, const SandboxRequest &) { return SandboxReply::ok(f.info); });
    serve("GET", "other/config/system", [](const Firm &f, const SandboxRequest &) { return SandboxReply::ok(f.config); });
    serve("GET", "sys/module/list", [](const Firm &f, const SandboxRequest &r) {
        // The trade is compared as text with the firm's present one: for trade 5, "5" passes while
        // "05" or a missing trade_id is refused. After a change of trade the caller must send the
        // new id.
        if (r.queryValue(QStringLiteral("trade_id")) != QString::number(f.info.value("trade_id", 0)))
            return SandboxReply::refusal(QStringLiteral("行业不存在"));
        return SandboxReply::ok(moduleList());
    });
    serve("GET", "other/config/default_bill_info",
          [](const Firm &f, const SandboxRequest &r) { return SandboxReply::ok(defaultBillInfo(f, r)); });
    serve("GET", "base/tp/list", [](const Firm &f, const SandboxRequest &r) { return SandboxReply::ok(partnerPage(f, r)); });
    serve("GET", "base/warehouse/list",
          [](const Firm &f, const SandboxRequest &r) { return SandboxReply::ok(warehouses(f, r)); });
    // Its own name, telephone and user name change, never the demo firm's.
    server.overlay(QStringLiteral("POST"), QStringLiteral("sys/firm/update"),
                   [firms, cos = &SandboxCos::of(server)](const SandboxRequest &r) -> std::optional<SandboxReply> {
                       Firm *f = firms->firmOf(r.account);
                       if (!f)
                           return std::nullopt;
                       const Json body = r.jsonBody();
                       if (!body.is_object())
                           return SandboxReply::refusal(QStringLiteral("需要 JSON 对象"));
                       if (body.contains("logo")) {
                           // A logo names a picture already stored in the firm's folder ("" takes it away).
                           const QString name = QString::fromStdString(body.value("logo", std::string()));
                           // The closing slash matters: firm 1 asks for "firm/1/", which a picture
                           // under "firm/12/" does not match.
                           const QString folder = QStringLiteral("firm/%1/").arg(f->info.value("firm_id", 0));
                           if (!name.isEmpty() && (!name.startsWith(folder) || !cos->contains(name)))
                               return SandboxReply::refusal(QStringLiteral("logo图片不存在，请先上传图片"));
                           f->info["logo"] = name.toStdString();
                       }
                       if (body.contains("name")) {
                           if (body.value("name", std::string()).empty())
                               return SandboxReply::refusal(QStringLiteral("企业名称不能为空"));
                           f->info["firm_name"] = body.value("name", std::string());
                           // The name is kept in info and in login, and both copies must change
                           // together.
                           f->login["firm_name"] = f->info["firm_name"];
                       }
                       // Unlike the name, these two may be set to an empty text; a key that is not
                       // sent keeps its value.
                       for (const char *key : {"tel", "user_name"})
                           if (body.contains(key))
                               f->info[key] = body.value(key, std::string());
                       return SandboxReply::ok();
                   });
    server.overlay(QStringLiteral("POST"), QStringLiteral("sys/firm/trade"),
                   [firms](const SandboxRequest &r) -> std::optional<SandboxReply> {
                       Firm *f = firms->firmOf(r.account);
                       if (!f)
                           return std::nullopt;
                       const Json body = r.jsonBody();
                       // Bad input ends as a null trade, refused by one check below: a body that
                       // is no object, a missing trade_id, one sent as text such as "5", or an id
                       // that is not in the list.
                       const Json id = body.is_object() ? body.value("trade_id", Json()) : Json();
                       const Json trade = id.is_number_integer()
                                              ? sandboxFind(sandboxData(QStringLiteral("other/sys_trade.json")).at("data"), "id", id)
                                              : Json();
                       if (trade.is_null())
                           return SandboxReply::refusal(QStringLiteral("行业不存在"));
                       // Id and name are taken from the trade found, not from the request, and go
                       // into both records so that they agree.
                       for (Json *record : {&f->info, &f->login}) {
                           (*record)["trade_id"] = trade.value("id", 0);
                           (*record)["trade_name"] = trade.value("name", std::string());
                       }
                       return SandboxReply::ok();
                   });
}
