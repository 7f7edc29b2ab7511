#pragma once

#include "entity/base/role_entity.h"
#include "util/firm.h"

#include <QList>
#include <optional>
#include <qcoro/qcorotask.h>

// Server calls on the firm's modules.
class ModuleModel {
public:
    ModuleModel() = delete;

    // The firm's modules for its trade by id, in reply order (a later module of
    // the same id replaces the earlier one in its place); empty when the call fails.
    static QCoro::Task<ModuleMap> loadModuleList();
    // The same, but none when the call failed, so a sign-in can tell an empty
    // list from a failed one.
    static QCoro::Task<std::optional<ModuleMap>> fetchModuleList();
    static QCoro::Task<QList<RoleData>> loadRoleList();
    // Adds the module to the user's often-used modules (often true) or removes it.
    static QCoro::Task<bool> moveToOften(int moduleId, bool often);
    // The often-used modules in the order chosen.
    static QCoro::Task<bool> saveOftenModule(QList<int> moduleIds);
};
