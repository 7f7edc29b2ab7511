#pragma once

#include <QString>
#include <nlohmann/json.hpp>

// One demo data file under sandbox/data/ ("partner/customers.json"). A missing or
// broken file is a fault of the sandbox itself and stops it with its name.
nlohmann::ordered_json loadSandboxData(const QString &relativePath);
