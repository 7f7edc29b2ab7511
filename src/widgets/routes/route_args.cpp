/*
 * Reads typed values out of a route's JSON arguments and throws RouteArgumentError, naming the
 * key, when one doesn't fit. The lookup treats a missing map, a missing key and a null value
 * alike; the required readers then throw, while the optional ones return no value.
 */
#include "widgets/routes/route_args.h"

#include <limits>

namespace {
// The pointer leads into `args`, so it is valid only as long as `args` is left unchanged.
const nlohmann::ordered_json *find(const RouteArgs &args, const char *key) {
    if (!args || !args->is_object())
        return nullptr;
    auto it = args->find(key);
    return it == args->end() || it->is_null() ? nullptr : &*it;
}

[[noreturn]] void fail(const char *key, const char *kind) {
    throw RouteArgumentError(std::string("route argument \"") + key + "\" must be " + kind);
}

int asInt(const nlohmann::ordered_json &v, const char *key) {
    if (!v.is_number_integer())
        fail(key, "a whole number");
    // Read as 64 bits first, so 3000000000 is refused by the range check instead of being cut to
    // an int.
    const auto n = v.get<qint64>();
    if (n < std::numeric_limits<int>::min() || n > std::numeric_limits<int>::max())
        fail(key, "a whole number");
    return int(n);
}
} // namespace

namespace routeArg {
int reqInt(const RouteArgs &args, const char *key) {
    const auto *v = find(args, key);
    if (!v)
        fail(key, "a whole number");
    return asInt(*v, key);
}

std::optional<int> optInt(const RouteArgs &args, const char *key) {
    const auto *v = find(args, key);
    if (!v)
        return std::nullopt;
    return asInt(*v, key);
}

std::optional<QString> optText(const RouteArgs &args, const char *key) {
    const auto *v = find(args, key);
    if (!v)
        return std::nullopt;
    if (!v->is_string())
        fail(key, "a text");
    return QString::fromStdString(v->get<std::string>());
}

QString reqText(const RouteArgs &args, const char *key) {
    const auto *v = find(args, key);
    if (!v || !v->is_string())
        fail(key, "a text");
    return QString::fromStdString(v->get<std::string>());
}
} // namespace routeArg
