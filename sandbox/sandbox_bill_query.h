#pragma once

#include <QList>
#include <nlohmann/json.hpp>

class SandboxBills;
struct SandboxRequest;

// The stored bills that the bill list's query (page aside) names, as bill/list filters them.
QList<nlohmann::ordered_json> sandboxListedBills(const SandboxBills &bills, const SandboxRequest &r);
