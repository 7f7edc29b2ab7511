#pragma once

#include <QString>
#include <nlohmann/json.hpp>

// The folder of the demo data files (sandbox/data of the checkout that built it).
QString sandboxDataDir();

// A file of demo data under sandbox/data/ ("base/whse.json"), read once.
// Throws std::runtime_error when it is missing or holds no JSON (the server
// turns that into a refusal with HTTP 500).
const nlohmann::ordered_json &sandboxData(const QString &name);

// The first item of a list whose `key` equals `value`; null when none does.
nlohmann::ordered_json sandboxFind(const nlohmann::ordered_json &list, const char *key,
                                   const nlohmann::ordered_json &value);
