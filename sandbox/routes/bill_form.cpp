#include "sandbox_bills.h"
#include "sandbox_data.h"
#include "sandbox_goods.h"
#include "sandbox_server.h"

#include <QSet>
#include <QStringList>

// What the goods bill form asks besides the bill document:
//   DELETE bill/info         id → deletes a draft (a posted bill is refused)
//   GET    base/goods/power  id_list ("1,2,3") → the ids among them the signed-in user may use
namespace {

using Json = nlohmann::ordered_json;

// The goods classes the account may not use (sandbox/data/firm/goods_scope.json).
QSet<int> deniedClasses(const QString &account) {
    QSet<int> out;
    const Json scope = sandboxFind(sandboxData(QStringLiteral("firm/goods_scope.json")).at("scopes"), "code",
                                   account.toStdString());
    if (scope.is_null() || !scope.contains("denied_class_ids"))
        return out;
    for (const auto &id : scope["denied_class_ids"])
        if (id.is_number_integer())
            out.insert(id.get<int>());
    return out;
}

SandboxReply goodsPower(const SandboxGoods &goods, const SandboxRequest &r) {
    const QSet<int> denied = deniedClasses(r.account);
    Json ids = Json::array();
    for (const QString &part : r.queryValue(QStringLiteral("id_list")).split(u',', Qt::SkipEmptyParts)) {
        bool ok = false;
        const int id = part.trimmed().toInt(&ok);
        const Json *g = ok ? goods.find(id) : nullptr;
        if (!g)
            continue;
        const int classId = g->contains("class_id") && (*g)["class_id"].is_number_integer() ? (*g)["class_id"].get<int>() : 0;
        if (!denied.contains(classId))
            ids.push_back(id);
    }
    return SandboxReply::ok(ids);
}

SandboxReply deleteBill(SandboxBills &bills, const SandboxRequest &r) {
    bool ok = false;
    const int id = r.queryValue(QStringLiteral("id")).toInt(&ok);
    const std::optional<QString> refusal = ok ? bills.remove(id) : std::nullopt;
    if (!refusal)
        return SandboxReply::refusal(QStringLiteral("单据不存在"));
    if (!refusal->isEmpty())
        return SandboxReply::refusal(*refusal);
    return SandboxReply::ok();
}

} // namespace

void register_bill_form(SandboxServer &server) {
    SandboxBills &bills = SandboxBills::of(server);
    const SandboxGoods &goods = SandboxGoods::of(server);
    server.route(QStringLiteral("DELETE"), QStringLiteral("bill/info"),
                 [&bills](const SandboxRequest &r) { return deleteBill(bills, r); });
    server.route(QStringLiteral("GET"), QStringLiteral("base/goods/power"),
                 [&goods](const SandboxRequest &r) { return goodsPower(goods, r); });
}
