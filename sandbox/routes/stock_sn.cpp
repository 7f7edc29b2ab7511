#include "sandbox_goods.h"
#include "sandbox_server.h"
#include "sandbox_stock.h"

// The serial numbers in stock of one SKU, from SandboxStock (which posted bills move):
//   GET report/stock/goods_sn  whse_id, goods_id, spec_id, color_id, size_id → the numbers, as texts
namespace {

int snQueryInt(const SandboxRequest &r, const char *key) { return r.queryValue(QString::fromLatin1(key)).toInt(); }

SandboxReply goodsSn(const SandboxRequest &r, const SandboxGoods &goods, const SandboxStock &stock) {
    const int goodsId = snQueryInt(r, "goods_id");
    if (!goods.find(goodsId))
        return SandboxReply::refusal(QStringLiteral("货品不存在：%1").arg(goodsId));
    const SandboxStock::Key key{snQueryInt(r, "whse_id"), goodsId, snQueryInt(r, "spec_id"), snQueryInt(r, "size_id"),
                                snQueryInt(r, "color_id")};
    nlohmann::ordered_json list = nlohmann::ordered_json::array();
    for (const QString &sn : stock.serials(key))
        list.push_back(sn.toStdString());
    return SandboxReply::ok(list);
}

} // namespace

void register_stock_sn(SandboxServer &server) {
    SandboxGoods *goods = &SandboxGoods::of(server);
    SandboxStock *stock = &SandboxStock::of(server);
    server.route(QStringLiteral("GET"), QStringLiteral("report/stock/goods_sn"),
                 [goods, stock](const SandboxRequest &r) { return goodsSn(r, *goods, *stock); });
}
