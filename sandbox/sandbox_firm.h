#pragma once

#include <QString>
#include <nlohmann/json.hpp>

class SandboxWorld;

// The garment firm's users (data/firm/staff.json), and the sister firms'
// administrators, by account code: their
// rights, data scopes (ids joined by ",") and the modules they may open.
// Null for an account that is no user of the firm.
nlohmann::ordered_json sandboxFirmUser(const QString &account);
// The same user with the rights, scopes, shop and modules of his staff record
// in the world (base/owner/list), which the staff editor changes.
nlohmann::ordered_json sandboxFirmUser(const SandboxWorld &world, const QString &account);
// May the user open module `id`?
bool sandboxUserHasModule(const nlohmann::ordered_json &user, int id);
// May the user see cost prices and amounts ("view_cost_price")? An account
// that is no user of the firm (a firm registered in the run) is its owner.
bool sandboxUserSeesCost(const SandboxWorld &world, const QString &account);
