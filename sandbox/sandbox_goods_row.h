#pragma once

#include <nlohmann/json.hpp>

class SandboxStock;

// A goods of the catalogue as base/goods/list shows it: stock of one warehouse,
// and with `withPrices` its default spec's price per level.
nlohmann::ordered_json sandboxGoodsListRow(const nlohmann::ordered_json &g, const SandboxStock &stock, int whseId,
                                           bool withPrices);
