#pragma once

#include <QList>
#include <nlohmann/json.hpp>
#include <optional>

class SandboxWorld;

// One goods in one warehouse whose stock stands outside the goods' limits.
struct SandboxStockWarning {
    const nlohmann::ordered_json *goods = nullptr;
    int whseId = 0;
    double qty = 0; // in base units
    bool upper = false; // above the upper limit; else below the lower one
    int limit = 0;
};

// The limits of a goods with its stock warning on ("stock_warn", "upper_limit",
// "lower_limit"); none for a limit that is not set.
struct SandboxStockLimits {
    std::optional<int> lower;
    std::optional<int> upper;
};
SandboxStockLimits sandboxStockLimits(const nlohmann::ordered_json &goods);

// Every warning of the firm's stock: each goods with its warning on, in each
// warehouse that holds or held it, the worst first (the farthest past its limit).
QList<SandboxStockWarning> sandboxStockWarnings(const SandboxWorld &world);
