#pragma once

#include <QString>
#include <nlohmann/json.hpp>

// The garment firm's users (data/firm/staff.json), and the sister firms'
// administrators, by account code: their
// rights, data scopes (ids joined by ",") and the modules they may open.
// Null for an account that is no user of the firm.
nlohmann::ordered_json sandboxFirmUser(const QString &account);
// May the user open module `id`?
bool sandboxUserHasModule(const nlohmann::ordered_json &user, int id);
