#include "sandbox_goods.h"

#include "sandbox_data.h"
#include "sandbox_server.h"
#include "sandbox_values.h"

#include <QString>
#include <algorithm>
#include <optional>
#include <utility>

namespace {

using Json = nlohmann::ordered_json;

} // namespace

SandboxGoods::SandboxGoods(SandboxServer &server) : QObject(&server) {
    for (const auto &g : sandboxData(QStringLiteral("bill_goods/goods.json")).at("goods"))
        goods_.push_back(g);
    for (const auto &u : sandboxData(QStringLiteral("base/unit.json")).at("data"))
        units_.push_back(u);
    for (const auto &t : sandboxData(QStringLiteral("base/attr_type.json")).at("data"))
        attrTypes_.push_back(t);
    // Every value of every type, with the fuller records where the value list has one.
    const Json &known = sandboxData(QStringLiteral("base/attr.json")).at("data");
    for (const auto &type : sandboxData(QStringLiteral("base/attr_package.json")).at("data")) {
        int sort = 0;
        for (const auto &v : type.value("attr_list", Json::array())) {
            Json value = sandboxFind(known, "id", v.value("id", 0));
            if (value.is_null())
                value = Json{{"id", v.value("id", 0)}, {"name", v.value("name", std::string())}, {"sort_id", sort},
                             {"sys", false}, {"type_id", type.value("type_id", 0)}, {"std", false}};
            value.erase("select");
            value["sort_id"] = sort++;
            attrValues_.push_back(std::move(value));
        }
    }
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

SandboxGoods::Json *SandboxGoods::find(int id) {
    return const_cast<Json *>(std::as_const(*this).find(id));
}

void SandboxGoods::put(Json record) {
    if (Json *g = find(record.value("id", 0)))
        *g = std::move(record);
    else
        goods_.push_back(std::move(record));
}

bool SandboxGoods::remove(int id) {
    return std::erase_if(goods_, [id](const Json &g) { return g.value("id", 0) == id; }) > 0;
}

int SandboxGoods::newId() const {
    int last = 3000; // the generated goods pages stay below
    for (const auto &g : goods_)
        last = std::max(last, g.value("id", 0));
    return last + 1;
}

void SandboxGoods::addCreated(const Json &record) {
    const int unitId = record.value("unit_id", 0);
    Json unit = Json::object();
    for (const auto &u : units_)
        if (u.value("id", 0) == unitId)
            unit = u;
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
                if (const auto price = sandboxPrice(value))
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
