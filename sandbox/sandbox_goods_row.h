#pragma once

#include <nlohmann/json.hpp>

class SandboxStock;

// A goods of the catalogue as base/goods/list shows it: its class's name from
// `classes` (the world's tree), stock of one warehouse, and with `withPrices`
// its default spec's price per level of `levels` (the world's price levels).
nlohmann::ordered_json sandboxGoodsListRow(const nlohmann::ordered_json &g, const nlohmann::ordered_json &classes,
                                           const SandboxStock &stock, int whseId, bool withPrices,
                                           const nlohmann::ordered_json &levels);
