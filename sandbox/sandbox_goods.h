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
    // A goods created through base/goods/info (its record as that route keeps it),
    // in the catalogue's shape: the specs of its unit, no colours or sizes.
    void addCreated(const Json &record);

private:
    std::vector<Json> goods_;
};
