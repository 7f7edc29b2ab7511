#include "sandbox_bills.h"
#include "sandbox_server.h"

// What the goods bill form asks besides the bill document:
//   DELETE bill/info  {id} → deletes a draft (a posted bill is refused)
namespace {

SandboxReply deleteBill(SandboxBills &bills, const SandboxRequest &r) {
    const nlohmann::ordered_json body = r.jsonBody();
    const auto id = body.is_object() ? body.find("id") : body.end();
    const bool ok = body.is_object() && id != body.end() && id->is_number_integer();
    const std::optional<QString> refusal = ok ? bills.remove(id->get<int>()) : std::nullopt;
    if (!refusal)
        return SandboxReply::refusal(QStringLiteral("单据不存在"));
    if (!refusal->isEmpty())
        return SandboxReply::refusal(*refusal);
    return SandboxReply::ok();
}

} // namespace

void register_bill_form(SandboxServer &server) {
    SandboxBills &bills = SandboxBills::of(server);
    server.route(QStringLiteral("DELETE"), QStringLiteral("bill/info"),
                 [&bills](const SandboxRequest &r) { return deleteBill(bills, r); });
}
