#pragma once

#include <QString>
#include <nlohmann/json.hpp>
#include <optional>
#include <stdexcept>

// The arguments of a named route: a string-keyed map (a JSON object) or none.
using RouteArgs = std::optional<nlohmann::ordered_json>;

// A builder met a missing required key or a value of another type.
class RouteArgumentError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// Reading route arguments the way builders do: a required key must hold a
// value of its type (else RouteArgumentError), an optional key may be missing
// (or null) and then gives no value; a value of another type is an error too.
namespace routeArg {
int reqInt(const RouteArgs &args, const char *key);
std::optional<int> optInt(const RouteArgs &args, const char *key);
QString reqText(const RouteArgs &args, const char *key);
std::optional<QString> optText(const RouteArgs &args, const char *key);
} // namespace routeArg
