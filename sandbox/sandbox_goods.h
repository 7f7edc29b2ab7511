#pragma once

#include <QObject>
#include <nlohmann/json.hpp>
#include <vector>

class SandboxServer;

// The goods bills can take, in the shape of sandbox/data/bill_goods/goods.json
// (specs with their unit rates and prices per level, colours, sizes, tracking):
// the demo catalogue, then the goods the client created, so that a goods made
// from an unknown barcode can go on a bill at once. It lives as long as its
// SandboxServer.
class SandboxGoods : public QObject {
    Q_OBJECT
public:
    using Json = nlohmann::ordered_json;

    explicit SandboxGoods(SandboxServer &server);
    ~SandboxGoods() override;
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

    // The firm's units (base/unit/list records), attribute types and attribute
    // values (base/attr/type and base/attr/list records), changed in place.
    std::vector<Json> &units() { return units_; }
    std::vector<Json> &attrTypes() { return attrTypes_; }
    std::vector<Json> &attrValues() { return attrValues_; }
    // A goods created through base/goods/info (its record as that route keeps it),
    // in the catalogue's shape: the specs of its unit, no colours or sizes.
    void addCreated(const Json &record);

private:
    std::vector<Json> goods_;
    std::vector<Json> units_;
    std::vector<Json> attrTypes_;
    std::vector<Json> attrValues_;
};
