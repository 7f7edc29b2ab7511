#pragma once

#include <nlohmann/json.hpp>
#include <string>

namespace kelvo {

// The one JSON text the client sends and signs: no blanks, keys in insertion
// order, integers as digits, reals in their one text form (5.0 stays "5.0"),
// texts with Chinese and other non-ASCII characters written as they are.
// Non-finite reals, which JSON cannot hold, are written as null.
std::string compactJson(const nlohmann::ordered_json &value);
void appendCompactJson(std::string &out, const nlohmann::ordered_json &value);

} // namespace kelvo
