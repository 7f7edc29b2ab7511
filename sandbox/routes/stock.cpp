#include "sandbox_server.h"
#include "sandbox_stock.h"

#include <cmath>

// Stock look-ups of one goods, answered from SandboxStock.
//   GET report/stock/goods_batch  goods_id, whse_id (every warehouse without) → the batches with stock left
void register_stock(SandboxServer &server) {
    SandboxStock *stock = &SandboxStock::of(server);
    server.route(QStringLiteral("GET"), QStringLiteral("report/stock/goods_batch"), [stock](const SandboxRequest &r) {
        bool digits = false;
        const int goodsId = r.queryValue(QStringLiteral("goods_id")).toInt(&digits);
        if (!digits)
            return SandboxReply::refusal(QStringLiteral("货品编号无效"));
        const int whseId = r.queryValue(QStringLiteral("whse_id")).toInt();
        nlohmann::ordered_json list = nlohmann::ordered_json::array();
        for (const SandboxStock::Batch &b : stock->batches(whseId, goodsId)) {
            list.push_back({{"code", b.code.toStdString()},
                            {"id", b.id},
                            {"input_qty", 0.0},
                            {"price", b.price},
                            {"prod_date", b.prodDate.toStdString()},
                            {"qty", b.qty},
                            {"spec_id", b.key.specId},
                            {"total", std::round(b.qty * b.price * 100) / 100}});
        }
        return SandboxReply::ok(list);
    });
}
