/*
 * Reads and saves the settings and bill types that SandboxWorld holds, so a saved value shows in
 * the next read. Both save functions check the whole body before they write the first field, which
 * means a refusal leaves the world as it was. Two settings are stored under other keys than the
 * client sends: minus_stock becomes permit_minus_stock and price_level_id becomes
 * default_price_level_id. The handlers refer to the world itself, which must outlive the routes.
 */
#include "sandbox_data.h"
#include "sandbox_server.h"
#include "sandbox_values.h"
#include "sandbox_world.h"

#include <cmath>

// The firm's settings:
//   GET  other/config/system             the settings, under the keys the service reads them
//   POST other/config/system             {"price_level_id", "minus_stock", "default_whse_id", "default_spl_id",
//                                         "default_unit_id", "default_class_id", "decimal_qty", "decimal_total",
//                                         "decimal_price", "batch_goods_flow", "spec_type_name",
//                                         "color_type_name", "size_type_name"}
//   GET  other/config/default_goods_info the default unit and class of new goods
//   GET  other/config/bill               every bill type's name, prefix and running number
//   POST other/config/bill               {"type_id", "max_number", "prefix", "type_name"}
namespace {

using Json = nlohmann::ordered_json;

// A whole number of 0..4 (the client sends 2.0), or none.
std::optional<int> decimals(const Json &body, const char *key) {
    const auto it = body.find(key);
    if (it == body.end() || !it->is_number())
        return std::nullopt;
    const double v = it->get<double>();
    // 2 and 2.0 both pass as 2, while 2.5, -1 and 5 give none.
    if (v != std::floor(v) || v < 0 || v > 4)
        return std::nullopt;
    return int(v);
}

// Stricter than decimals: only a JSON integer counts, so 2.0, "2", null and an absent key all give
// none.
std::optional<int> wholeNumber(const Json &body, const char *key) {
    const auto it = body.find(key);
    if (it == body.end() || !it->is_number_integer())
        return std::nullopt;
    return it->get<int>();
}

// Checks the rule, the decimals, the names and then the references, and answers with the first
// that fails. Only after the last check does it write.
SandboxReply saveSystem(SandboxWorld &world, const SandboxRequest &r) {
    const Json body = r.jsonBody();
    if (!body.is_object())
        return SandboxReply::refusal(QStringLiteral("需要 JSON 对象"));
    // The rule must be given and be 0, 1 or 2; there is no default for it.
    const auto rule = wholeNumber(body, "minus_stock");
    if (!rule || *rule < 0 || *rule > 2)
        return SandboxReply::refusal(QStringLiteral("负库存规则不正确"));
    for (const char *key : {"decimal_qty", "decimal_total", "decimal_price"})
        if (!decimals(body, key))
            return SandboxReply::refusal(QStringLiteral("小数位须为0到4的整数：") + QLatin1String(key));
    // A name of blanks counts as empty, because the names are stored trimmed as well.
    for (const char *key : {"spec_type_name", "color_type_name", "size_type_name"})
        if (sandbox_json::textOf(body, key).trimmed().isEmpty())
            return SandboxReply::refusal(QStringLiteral("SKU命名不能为空"));
    // Ties a key of the body to the list its id must be found in and to the word the refusal uses.
    // The lists are pointed at, not copied, and are only read here.
    struct Ref {
        const char *key;
        const Json *list;
        const char *what;
    };
    const Ref refs[] = {{"price_level_id", &world.priceLevels, "报价类型"},
                        {"default_whse_id", &world.warehouses, "仓库"},
                        {"default_unit_id", &world.units, "单位"},
                        {"default_class_id", &world.goodsClasses, "货品分类"}};
    for (const Ref &ref : refs) {
        const auto id = wholeNumber(body, ref.key);
        // An absent id is refused like an unknown one, and the message then names it as 0.
        if (!id || SandboxWorld::findIn(*ref.list, *id).is_null())
            return SandboxReply::refusal(QStringLiteral("%1不存在：%2").arg(QString::fromUtf8(ref.what)).arg(id.value_or(0)));
    }
    // The supplier stands apart from the table above because it is looked up in the partner store
    // and must also be of type 0. The fallback -1 keeps a partner without a type from passing as a
    // supplier.
    const auto supplier = wholeNumber(body, "default_spl_id");
    const Json *partner = supplier ? world.partners().partner(*supplier) : nullptr;
    if (!partner || partner->value("type", -1) != 0)
        return SandboxReply::refusal(QStringLiteral("供应商不存在：%1").arg(supplier.value_or(0)));

    // Nothing below can refuse. Each optional taken with * was tested above, so a new setting
    // needs its check there before it is written here.
    Json &s = world.systemConfig;
    s["permit_minus_stock"] = *rule;
    s["default_price_level_id"] = *wholeNumber(body, "price_level_id");
    for (const char *key : {"default_whse_id", "default_spl_id", "default_unit_id", "default_class_id"})
        s[key] = *wholeNumber(body, key);
    for (const char *key : {"decimal_qty", "decimal_total", "decimal_price"})
        s[key] = *decimals(body, key);
    // The one number that may be left out; it is then stored as 0 and does not keep its former
    // value.
    s["batch_goods_flow"] = wholeNumber(body, "batch_goods_flow").value_or(0);
    for (const char *key : {"spec_type_name", "color_type_name", "size_type_name"})
        s[key] = sandbox_json::textOf(body, key).trimmed().toStdString();
    return SandboxReply::ok();
}

// Changes the number, prefix and name of an existing bill type; it cannot add one, as an unknown
// type_id is refused.
SandboxReply saveBillType(SandboxWorld &world, const SandboxRequest &r) {
    const Json body = r.jsonBody();
    if (!body.is_object())
        return SandboxReply::refusal(QStringLiteral("需要 JSON 对象"));
    const auto typeId = wholeNumber(body, "type_id");
    const auto number = wholeNumber(body, "max_number");
    if (!typeId || world.billType(*typeId).is_null())
        return SandboxReply::refusal(QStringLiteral("单据类型不存在：%1").arg(typeId.value_or(0)));
    if (!number || *number < 0)
        return SandboxReply::refusal(QStringLiteral("流水号须为0或以上的整数"));
    const QString prefix = sandbox_json::textOf(body, "prefix");
    const QString name = sandbox_json::textOf(body, "type_name");
    // 20 characters pass and 21 are refused, for the name and the prefix alike.
    if (prefix.size() > 20 || name.size() > 20)
        return SandboxReply::refusal(QStringLiteral("名称和前缀不能超过20个字"));
    // The fallback -1 keeps an entry without a type_id from matching type 0.
    for (auto &t : world.billTypes)
        if (t.value("type_id", -1) == *typeId) {
            t["max_number"] = *number;
            t["prefix"] = prefix.toStdString();
            t["type_name"] = name.toStdString();
        }
    return SandboxReply::ok();
}

} // namespace

void register_config(SandboxServer &server) {
    SandboxWorld &world = SandboxWorld::of(server);
    const QString GET = QStringLiteral("GET"), POST = QStringLiteral("POST");
    // The food and household shops keep batches, the electronics shop serial numbers.
    server.route(GET, QStringLiteral("other/config/system"), [&world](const SandboxRequest &) {
        // A copy, so the flags and firm_id added for the reply do not enter the stored settings.
        Json config = world.systemConfig;
        if (world.firm() == SandboxWorld::Firm::food || world.firm() == SandboxWorld::Firm::household)
            config["open_batch"] = true;
        if (world.firm() == SandboxWorld::Firm::electronics)
            config["open_sn"] = true;
        config["firm_id"] = world.firmId;
        return SandboxReply::ok(config);
    });
    server.route(POST, QStringLiteral("other/config/system"),
                 [&world](const SandboxRequest &r) { return saveSystem(world, r); });
    // New goods take the unit and class the settings name.
    server.route(GET, QStringLiteral("other/config/default_goods_info"), [&world](const SandboxRequest &) {
        // Starts as an object, so the reply is {} and not null when neither the unit nor the class
        // is found. Each one found is added on its own.
        Json data = Json::object();
        const Json unit = SandboxWorld::findIn(world.units, world.systemConfig.value("default_unit_id", 0));
        const Json goodsClass = SandboxWorld::findIn(world.goodsClasses, world.systemConfig.value("default_class_id", 0));
        if (!unit.is_null())
            data["unit"] = unit;
        if (!goodsClass.is_null())
            data["goods_class"] = goodsClass;
        return SandboxReply::ok(data);
    });
    server.route(GET, QStringLiteral("other/config/bill"),
                 [&world](const SandboxRequest &) { return SandboxReply::ok(world.billTypes); });
    server.route(POST, QStringLiteral("other/config/bill"),
                 [&world](const SandboxRequest &r) { return saveBillType(world, r); });
}
