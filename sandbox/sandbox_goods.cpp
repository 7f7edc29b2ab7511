/*
 * Keeps the goods records of a sandbox world in memory and answers lookups by id, sorted walks and
 * unit rates, while units, classes, price levels and sku groups stay in the world and are reached
 * through it. Records sit in goods_, and index_ maps an id to its position there. Adding and
 * removing update the index at once but only mark the two sorted lists as stale; byId() and
 * newestFirst() rebuild them on the next call. Both lists hold positions, not records, so they
 * must be fetched again after a change.
 */
#include "sandbox_goods.h"

#include "sandbox_data.h"
#include "sandbox_values.h"
#include "sandbox_world.h"

#include <QString>
#include <algorithm>
#include <optional>

namespace sandbox_goods {

using Json = nlohmann::ordered_json;

} // namespace sandbox_goods

SandboxGoods &SandboxGoods::of(SandboxServer &server) { return SandboxWorld::of(server).goods(); }

// These references lead straight into the world, so an edit through a non-const one changes the
// world itself; world_ must be set first.
SandboxGoods::Json &SandboxGoods::units() { return world_->units; }
const SandboxGoods::Json &SandboxGoods::classes() const { return world_->goodsClasses; }
const SandboxGoods::Json &SandboxGoods::priceLevels() const { return world_->priceLevels; }
SandboxGoods::Json &SandboxGoods::attrTypes() { return world_->attrTypes; }
SandboxGoods::Json &SandboxGoods::attrValues() { return world_->attrs; }
SandboxGoods::Json &SandboxGoods::skuGroups() { return world_->skuGroups; }
SandboxGoods::Json &SandboxGoods::stdSkuGroups() { return world_->stdSkuGroups; }

// Ids are unique across the groups of every type, not just within one. With no item above 100 the
// result is 101; with a highest id of 140 it is 141.
int SandboxGoods::newSkuItemId() {
    int last = 100; // above the items the generator gives goods
    for (const auto &g : world_->skuGroups)
        for (const auto &i : g.value("sku_list", Json::array()))
            last = std::max(last, i.value("id", 0));
    return last + 1;
}

std::string SandboxGoods::itemName(int typeId, int id) {
    for (const auto &g : world_->skuGroups)
        if (g.value("type_id", 0) == typeId)
            for (const auto &i : g.value("sku_list", Json::array()))
                if (i.value("id", 0) == id)
                    return i.value("name", std::string());
    return {};
}

// Finds the firm's own copy of a standard item, making one on first use. A repeated call finds the
// stored std_id and returns the same item instead of adding another. The result is a copy, so
// editing it does not alter the world.
SandboxGoods::Json SandboxGoods::ownItemOf(int typeId, int stdId) {
    for (const auto &g : world_->skuGroups)
        if (g.value("type_id", 0) == typeId)
            for (const auto &i : g.value("sku_list", Json::array()))
                if (i.value("std_id", 0) == stdId)
                    return i;
    std::string name;
    for (const auto &g : world_->stdSkuGroups)
        if (g.value("type_id", 0) == typeId)
            for (const auto &i : g.value("sku_list", Json::array()))
                if (i.value("std_id", 0) == stdId)
                    name = i.value("name", std::string());
    // A standard item that is unknown or has no name gives a null Json and leaves the world
    // unchanged.
    if (name.empty())
        return Json();
    // A pointer is needed because the new item must land in the stored group; value() above only
    // hands out copies of sku_list.
    Json *group = nullptr;
    for (auto &g : world_->skuGroups)
        if (g.value("type_id", 0) == typeId) {
            group = &g;
            break;
        }
    if (!group) {
        int lastGroup = 0;
        for (const auto &g : world_->skuGroups)
            lastGroup = std::max(lastGroup, g.value("group_id", 0));
        world_->skuGroups.push_back(
            {{"type_id", typeId}, {"group_id", lastGroup + 1}, {"group_name", "标准库"}, {"sku_list", Json::array()}});
        // Taken after push_back, since growing the array may move its elements.
        group = &world_->skuGroups.back();
    }
    Json item{{"id", newSkuItemId()}, {"std_id", stdId}, {"name", name}};
    (*group)["sku_list"].push_back(item);
    return item;
}

// Edits through this pointer do not mark the sorted lists stale, so a changed create_time alone
// does not reorder newestFirst(); put() does.
SandboxGoods::Json *SandboxGoods::find(int id) {
    const auto it = index_.constFind(id);
    return it == index_.constEnd() ? nullptr : &goods_[*it];
}

void SandboxGoods::put(Json record) { add(std::move(record)); }

bool SandboxGoods::remove(int id) {
    const auto it = index_.constFind(id);
    if (it == index_.constEnd())
        return false;
    // The position is read from the index before the index is cleared. Erasing position 2 of 5
    // moves records 3 and 4 to 2 and 3, which is why the whole index is rebuilt.
    goods_.erase(goods_.begin() + *it);
    byIdStale_ = newestStale_ = true;
    index_.clear();
    for (size_t i = 0; i < goods_.size(); ++i)
        index_.insert(goods_[i].value("id", 0), i);
    return true;
}

const std::vector<std::pair<int, size_t>> &SandboxGoods::byId() const {
    if (byIdStale_) {
        byId_.clear();
        byId_.reserve(goods_.size());
        for (size_t i = 0; i < goods_.size(); ++i)
            byId_.push_back({goods_[i].value("id", 0), i});
        std::stable_sort(byId_.begin(), byId_.end(), [](const auto &a, const auto &b) { return a.first < b.first; });
        byIdStale_ = false;
    }
    return byId_;
}

// Sorts by create_time descending, then by higher id, so records with equal times keep a fixed
// order.
const std::vector<size_t> &SandboxGoods::newestFirst() const {
    if (newestStale_) {
        struct Keyed {
            // Points into the record to avoid copying strings; this holds because goods_ is not
            // changed during the sort.
            const std::string *time;
            int id;
            size_t at;
        };
        // Stands in for a missing or non-string create_time; being empty, it sorts after every
        // real time.
        static const std::string kNoTime;
        std::vector<Keyed> keyed;
        keyed.reserve(goods_.size());
        for (size_t i = 0; i < goods_.size(); ++i) {
            const auto t = goods_[i].find("create_time");
            keyed.push_back({t != goods_[i].end() && t->is_string() ? t->get_ptr<const std::string *>() : &kNoTime,
                             goods_[i].value("id", 0), i});
        }
        std::sort(keyed.begin(), keyed.end(), [](const Keyed &a, const Keyed &b) {
            if (const int c = sandbox_json::utf16Compare(*a.time, *b.time); c != 0)
                return c > 0;
            return a.id > b.id;
        });
        newest_.clear();
        newest_.reserve(keyed.size());
        for (const Keyed &k : keyed)
            newest_.push_back(k.at);
        newestStale_ = false;
    }
    return newest_;
}

// Gives 3001 while no id is above 3000, otherwise the highest id plus one.
int SandboxGoods::newId() const {
    int last = 3000; // the generated goods pages stay below
    for (const auto &g : goods_)
        last = std::max(last, g.value("id", 0));
    return last + 1;
}

const SandboxGoods::Json *SandboxGoods::find(int id) const {
    const auto it = index_.constFind(id);
    return it == index_.constEnd() ? nullptr : &goods_[*it];
}

// A record with a known id is replaced whole at its old position, so the index stays right; fields
// absent from the new record are lost.
void SandboxGoods::add(Json goods) {
    byIdStale_ = newestStale_ = true;
    const int id = goods.value("id", 0);
    if (const auto it = index_.constFind(id); it != index_.constEnd()) {
        goods_[*it] = std::move(goods);
        return;
    }
    // The size before push_back is the position the new record will get.
    index_.insert(id, goods_.size());
    goods_.push_back(std::move(goods));
}

// Unknown goods or an unknown spec count as rate 1.0, but a stored record must have "specs", as
// at() throws without it.
double SandboxGoods::unitRate(int goodsId, int specId) const {
    const Json *g = find(goodsId);
    if (!g)
        return 1.0;
    for (const auto &s : g->at("specs"))
        if (s.value("id", 0) == specId)
            return s.value("unit_rate", 1.0);
    return 1.0;
}

// Turns a creation record into the stored goods shape, copying unit and spec details into it.
// Specs come from the unit, so prices for a spec the unit lacks are dropped.
void SandboxGoods::addCreated(const Json &record) {
    const int unitId = record.value("unit_id", 0);
    const Json unit = world_ ? sandboxFind(world_->units, "id", unitId) : Json();
    const Json priceList = record.value("price_list", Json::object());
    const int defaultSpecId = unit.value("default_spec_id", 0);
    Json specs = Json::array();
    std::string defaultSpecName;
    for (const auto &s : unit.value("spec_list", Json::array())) {
        const int specId = s.value("id", 0);
        Json prices = Json::object();
        // price_list is keyed by spec id as text, then by level: {"5": {"1": 12.5}} gives spec 5
        // the prices {"1": 12.5}. A value that sandboxPrice rejects leaves its level out, and a
        // spec without prices keeps an empty object.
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
    add({{"id", record.value("id", 0)},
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
