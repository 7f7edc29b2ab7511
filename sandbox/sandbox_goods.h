#pragma once

#include <QHash>
#include <nlohmann/json.hpp>
#include <vector>

class SandboxServer;
class SandboxWorld;

// The goods bills can take, in the shape of sandbox/data/bill_goods/goods.json
// (specs with their unit rates and prices per level, colours, sizes, tracking):
// the firm's catalogue, then the goods the client created, so that a goods made
// from an unknown barcode can go on a bill at once. Part of the SandboxWorld.
class SandboxGoods {
public:
    using Json = nlohmann::ordered_json;

    // The goods of a sandbox (every sandbox has them).
    static SandboxGoods &of(SandboxServer &server);

    const std::vector<Json> &all() const { return goods_; }
    // The goods of this id; null when there is none.
    const Json *find(int id) const;
    Json *find(int id);
    // Keeps `record` under its "id": replaces the goods of that id, else appends it.
    void put(Json record);
    // False when there is no goods of this id.
    bool remove(int id);
    // An id no goods has yet.
    int newId() const;
    // Every goods as (id, place in all()), by ascending id: made once after
    // the catalogue changed, so a page in id order needs no sort per request.
    const std::vector<std::pair<int, size_t>> &byId() const;
    // Every goods' place in all(), newest first (by "create_time", highest id
    // first among equal times): made once after the catalogue changed, so the
    // goods list's first pages in its default order need no pass over them all.
    const std::vector<size_t> &newestFirst() const;

    // The firm's units (base/unit/list records), attribute types and attribute
    // values (base/attr/type and base/attr/list records), changed in place: the
    // lists of the world this store belongs to.
    Json &units();
    Json &attrTypes();
    Json &attrValues();
    // Colour and size groups, each with its "type_id" (2 colour, 1 size): the
    // firm's own and the standard library's.
    Json &skuGroups();
    Json &stdSkuGroups();
    // The firm's goods class tree (base/goods_class/list records, flat, parents first).
    const Json &classes() const;
    // The firm's price levels (base/price_level/list), which 报价类型 changes.
    const Json &priceLevels() const;
    // The firm's own item of a kind taken from this standard item, made (in
    // the kind's first group) when the firm has none yet: {"id", "std_id", "name"};
    // null for an unknown standard item.
    Json ownItemOf(int typeId, int stdId);
    // The name of an own item of a kind; empty when none has the id.
    std::string itemName(int typeId, int id);
    int newSkuItemId();
    // A goods created through base/goods/info (its record as that route keeps it),
    // in the catalogue's shape: the specs of its unit, no colours or sizes.
    void addCreated(const Json &record);
    // A goods of the catalogue as the generator makes it.
    void add(Json goods);
    // The unit rate of a spec of a goods; 1 when the goods or spec is unknown.
    double unitRate(int goodsId, int specId) const;

private:
    friend class SandboxWorld;
    SandboxWorld *world_ = nullptr;
    std::vector<Json> goods_;
    QHash<int, size_t> index_; // id → place in goods_
    mutable std::vector<std::pair<int, size_t>> byId_;
    mutable bool byIdStale_ = true;
    mutable std::vector<size_t> newest_;
    mutable bool newestStale_ = true;
};
