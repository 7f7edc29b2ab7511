#include "sandbox_stock.h"

#include "sandbox_data.h"
#include "sandbox_goods.h"
#include "sandbox_server.h"

#include <cmath>

namespace {

using Json = nlohmann::ordered_json;

SandboxStock::Key keyOf(const Json &row) {
    return {row.value("whse_id", 0), row.value("goods_id", 0), row.value("spec_id", 0), row.value("size_id", 0),
            row.value("color_id", 0)};
}

QString text(const Json &row, const char *key) { return QString::fromStdString(row.value(key, std::string())); }

// Quantities as people count them: no binary dust after many movements.
double tidy(double qty) { return std::round(qty * 1e6) / 1e6; }

bool heldIn(int whseId, int goodsId, const SandboxStock::Key &key) {
    return key.goodsId == goodsId && (whseId == 0 || key.whseId == whseId);
}

} // namespace

SandboxStock::SandboxStock(SandboxServer &server) : QObject(&server) {
    const Json &data = sandboxData(QStringLiteral("stock/stock.json"));
    for (const auto &row : data.at("skus"))
        skus_.append({nextSkuId_++, keyOf(row), row.value("qty", 0.0)});
    for (const auto &row : data.at("batches")) {
        const int id = row.value("id", 0);
        batches_.append({id, keyOf(row), text(row, "code"), text(row, "prod_date"), row.value("qty", 0.0),
                         row.value("price", 0.0)});
        nextBatchId_ = std::max(nextBatchId_, id + 1);
    }
    for (const auto &row : data.at("serials")) {
        QStringList sns;
        for (const auto &sn : row.at("sn"))
            sns.append(QString::fromStdString(sn.get<std::string>()));
        serials_.append({keyOf(row), sns});
    }
}

SandboxStock::~SandboxStock() = default;

SandboxStock &SandboxStock::of(SandboxServer &server) {
    auto *stock = server.findChild<SandboxStock *>(QString(), Qt::FindDirectChildrenOnly);
    return stock ? *stock : *new SandboxStock(server);
}

double SandboxStock::qty(const Key &key) const {
    for (const Sku &s : skus_)
        if (s.key == key)
            return s.qty;
    return 0;
}

QList<SandboxStock::Sku> SandboxStock::skus(int whseId, int goodsId) const {
    QList<Sku> out;
    for (const Sku &s : skus_)
        if (heldIn(whseId, goodsId, s.key) && s.qty != 0)
            out.append(s);
    return out;
}

void SandboxStock::add(const Key &key, double qty) {
    for (Sku &s : skus_) {
        if (s.key == key) {
            s.qty = tidy(s.qty + qty);
            return;
        }
    }
    skus_.append({nextSkuId_++, key, tidy(qty)});
}

QList<SandboxStock::Batch> SandboxStock::batches(int whseId, int goodsId) const {
    QList<Batch> out;
    for (const Batch &b : batches_)
        if (heldIn(whseId, goodsId, b.key) && b.qty != 0)
            out.append(b);
    return out;
}

void SandboxStock::addBatch(const Key &key, const QString &code, const QString &prodDate, double qty, double price) {
    const Key batchKey{key.whseId, key.goodsId, key.specId, 0, 0};
    for (Batch &b : batches_) {
        if (b.key == batchKey && b.code == code && b.prodDate == prodDate) {
            b.qty = tidy(b.qty + qty);
            return;
        }
    }
    batches_.append({nextBatchId_++, batchKey, code, prodDate, tidy(qty), price});
}

void SandboxStock::moveBase(const Key &key, double baseQty, const QString &batchCode, const QString &prodDate) {
    const Json *goods = SandboxGoods::of(*static_cast<SandboxServer *>(parent())).find(key.goodsId);
    const Json spec = goods ? sandboxFind(goods->at("specs"), "id", key.specId) : Json();
    const double rate = spec.is_null() ? 1.0 : spec.value("unit_rate", 1.0);
    if (rate == 0)
        return; // a spec outside the base unit moves no stock
    const double qty = tidy(baseQty / rate);
    add(key, qty);
    if (!batchCode.isEmpty())
        addBatch(key, batchCode, prodDate, qty);
}

QStringList SandboxStock::serials(const Key &key) const {
    for (const auto &[k, sns] : serials_)
        if (k == key)
            return sns;
    return {};
}

void SandboxStock::addSerials(const Key &key, const QStringList &sns) {
    for (auto &[k, held] : serials_) {
        if (k == key) {
            for (const QString &sn : sns)
                if (!held.contains(sn))
                    held.append(sn);
            return;
        }
    }
    serials_.append({key, sns});
}

void SandboxStock::removeSerials(const Key &key, const QStringList &sns) {
    for (auto &[k, held] : serials_)
        if (k == key)
            held.removeIf([&](const QString &sn) { return sns.contains(sn); });
}
