#include "sandbox_goods.h"

#include "sandbox_data.h"
#include "sandbox_server.h"

#include <QString>
#include <optional>

namespace {

using Json = nlohmann::ordered_json;

// A price as the client sends it: a number or its text; none for anything else.
std::optional<double> priceOf(const Json &v) {
    if (v.is_number())
        return v.get<double>();
    if (v.is_string()) {
        bool digits = false;
        const double d = QString::fromStdString(v.get<std::string>()).toDouble(&digits);
        if (digits)
            return d;
    }
    return std::nullopt;
}

} // namespace

SandboxGoods::SandboxGoods(SandboxServer &server) : QObject(&server) {
    for (const auto &g : sandboxData(QStringLiteral("bill_goods/goods.json")).at("goods"))
        goods_.push_back(g);
}

SandboxGoods::~SandboxGoods() = default;

SandboxGoods &SandboxGoods::of(SandboxServer &server) {
    auto *goods = server.findChild<SandboxGoods *>(QString(), Qt::FindDirectChildrenOnly);
    return goods ? *goods : *new SandboxGoods(server);
}

const SandboxGoods::Json *SandboxGoods::find(int id) const {
    for (const auto &g : goods_)
        if (g.value("id", 0) == id)
            return &g;
    return nullptr;
}

void SandboxGoods::addCreated(const Json &record) {
    const int unitId = record.value("unit_id", 0);
    const Json unit = sandboxFind(sandboxData(QStringLiteral("base/unit.json")).at("data"), "id", unitId);
    const Json priceList = record.value("price_list", Json::object());
    const int defaultSpecId = unit.value("default_spec_id", 0);
    Json specs = Json::array();
    std::string defaultSpecName;
    for (const auto &s : unit.value("spec_list", Json::array())) {
        const int specId = s.value("id", 0);
        Json prices = Json::object();
        const auto levels = priceList.find(std::to_string(specId));
        if (levels != priceList.end() && levels->is_object())
            for (const auto &[level, value] : levels->items())
                if (const auto price = priceOf(value))
                    prices[level] = *price;
        if (specId == defaultSpecId)
            defaultSpecName = s.value("name", std::string());
        specs.push_back({{"id", specId},
                         {"name", s.value("name", std::string())},
                         {"unit_rate", s.value("unit_rate", 1.0)},
                         {"prices", std::move(prices)}});
    }
    goods_.push_back({{"id", record.value("id", 0)},
                      {"code", record.value("code", std::string())},
                      {"name", record.value("name", std::string())},
                      {"barcode", record.value("barcode", std::string())},
                      {"photo", record.value("photo", std::string())},
                      {"class_id", record.value("class_id", 0)},
                      {"unit_id", unitId},
                      {"unit_name", unit.value("name", std::string())},
                      {"unit_type", unit.value("unit_type", 0)},
                      {"def_price", record.value("def_price", 0.0)},
                      {"default_spec_id", defaultSpecId},
                      {"default_spec_name", defaultSpecName},
                      {"specs", std::move(specs)},
                      {"color", Json::array()},
                      {"size", Json::array()},
                      {"batch_state", false},
                      {"exp_state", false},
                      {"sn_state", false},
                      {"exp_days", 0},
                      {"warn_days", 0},
                      {"on_shelves", true},
                      {"comment", ""}});
}
