#include "sandbox_firm.h"

#include "sandbox_data.h"

#include <QStringList>

nlohmann::ordered_json sandboxFirmUser(const QString &account) {
    const auto &staff = sandboxData(QStringLiteral("firm/staff.json"));
    auto user = sandboxFind(staff.at("users"), "code", account.toStdString());
    if (user.is_null() && staff.contains("sister_users"))
        user = sandboxFind(staff.at("sister_users"), "code", account.toStdString());
    return user;
}

bool sandboxUserHasModule(const nlohmann::ordered_json &user, int id) {
    if (user.value("admin", false))
        return true;
    const QString list = QString::fromStdString(user.value("module_list", std::string()));
    if (list == QLatin1String("*"))
        return true;
    return list.split(QLatin1Char(',')).contains(QString::number(id));
}
