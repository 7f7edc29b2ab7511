/*
 * Finds a user by account code and answers what he may do. The world overload lays the owner
 * record's rights over the staff record; the cost check reads that merged user, while the module
 * check judges the object it is handed.
 */
#include "sandbox_firm.h"

#include "sandbox_data.h"
#include "sandbox_world.h"

#include <QStringList>

nlohmann::ordered_json sandboxFirmUser(const QString &account) {
    const auto &staff = sandboxData(QStringLiteral("firm/staff.json"));
    auto user = sandboxFind(staff.at("users"), "code", account.toStdString());
    if (user.is_null() && staff.contains("sister_users"))
        user = sandboxFind(staff.at("sister_users"), "code", account.toStdString());
    return user;
}

nlohmann::ordered_json sandboxFirmUser(const SandboxWorld &world, const QString &account) {
    nlohmann::ordered_json user = sandboxFind(world.staff, "code", account.toStdString());
    if (user.is_null())
        return user;
    const nlohmann::ordered_json owner = SandboxWorld::findIn(world.owners, user.value("owner_id", 0));
    if (owner.is_null())
        return user;
    // Keys the owner lacks keep their staff value; module_list differs, as a non-administrator's
    // missing one becomes empty and opens nothing.
    for (const char *key : {"user_id", "shop_id", "shop_name", "admin", "login", "view_cost_price", "modify_sale_price",
                            "modify_bill", "view_other_bill", "attr_list", "tp_label_list", "whse_list", "shop_list",
                            "block_list"})
        if (owner.contains(key))
            user[key] = owner[key];
    // An administrator opens everything whatever his list says.
    if (!owner.value("admin", false))
        user["module_list"] = owner.value("module_list", std::string());
    return user;
}

// Needs an object: value() throws on the null an unknown account yields.
bool sandboxUserHasModule(const nlohmann::ordered_json &user, int id) {
    if (user.value("admin", false))
        return true;
    const QString list = QString::fromStdString(user.value("module_list", std::string()));
    if (list == QLatin1String("*"))
        return true;
    // Whole entries are compared, so "12,30" opens 12 but not 1 or 3.
    return list.split(QLatin1Char(',')).contains(QString::number(id));
}

bool sandboxUserSeesCost(const SandboxWorld &world, const QString &account) {
    const nlohmann::ordered_json user = sandboxFirmUser(world, account);
    if (!user.is_object())
        return true;
    const auto it = user.find("view_cost_price");
    // Only a boolean false hides costs, and admin overrides even that; a missing or non-boolean
    // value allows them.
    return it == user.end() || !it->is_boolean() || it->get<bool>() || user.value("admin", false);
}
