/*
 * Holds stock per SKU key, with batches and serial numbers beside it, in lists that hash indexes
 * point into by position. Entries stay in the lists when their quantity falls to zero, which keeps
 * those positions valid, and the readers skip them. add() also keeps a running total per goods,
 * warehouse and spec, from which baseQty() and holdsAny() answer without visiting each SKU.
 * moveBase() converts a base quantity and feeds both add() and addBatch().
 */
#include "sandbox_stock.h"

#include "sandbox_goods.h"
#include "sandbox_values.h"
#include "sandbox_world.h"

#include <algorithm>
#include <cmath>

namespace sandbox_stock {

// Warehouse 0 stands for any warehouse.
bool heldIn(int whseId, const SandboxStock::Key &key) { return whseId == 0 || key.whseId == whseId; }

} // namespace sandbox_stock

SandboxStock &SandboxStock::of(SandboxServer &server) { return SandboxWorld::of(server).stock(); }

qsizetype SandboxStock::skuAt(const Key &key) const { return skuIndex_.value(key, -1); }

double SandboxStock::qty(const Key &key) const {
    const qsizetype at = skuAt(key);
    return at < 0 ? 0 : skus_[at].qty;
}

QList<SandboxStock::Sku> SandboxStock::skus(int whseId, int goodsId) const {
    QList<Sku> out;
    for (const qsizetype at : skusOfGoods_.value(goodsId))
        if (sandbox_stock::heldIn(whseId, skus_[at].key) && skus_[at].qty != 0)
            out.append(skus_[at]);
    return out;
}

// Takes a change, not a new total, and nothing here stops the quantity from going below zero.
void SandboxStock::add(const Key &key, double qty) {
    double before = 0, after = 0;
    if (const qsizetype at = skuAt(key); at >= 0) {
        before = skus_[at].qty;
        after = skus_[at].qty = sandbox_json::tidy(skus_[at].qty + qty);
    } else {
        // The size before the append is the position the new entry will have, so both indexes must
        // be filled first.
        skuIndex_.insert(key, skus_.size());
        skusOfGoods_[key.goodsId].append(skus_.size());
        after = sandbox_json::tidy(qty);
        skus_.append({nextSkuId_++, key, after});
    }
    std::vector<Held> &held = heldOfGoods_[key.goodsId];
    auto it = std::find_if(held.begin(), held.end(),
                           [&](const Held &h) { return h.whseId == key.whseId && h.specId == key.specId; });
    if (it == held.end())
        it = held.insert(held.end(), Held{key.whseId, key.specId, 0, 0});
    // Applies the tidied difference, so the total follows what the SKU really holds. nonZero
    // counts the SKUs with stock: going from 5 to 0 takes one off, from 0 to 3 adds one, from 3 to
    // 4 leaves it.
    it->qty += after - before;
    it->nonZero += (after != 0) - (before != 0);
}

void SandboxStock::reserve(qsizetype skus, qsizetype goods) {
    skus_.reserve(skus);
    skuIndex_.reserve(skus);
    skusOfGoods_.reserve(goods);
    heldOfGoods_.reserve(goods);
}

double SandboxStock::baseQty(int whseId, int goodsId) const {
    const auto found = heldOfGoods_.constFind(goodsId);
    if (found == heldOfGoods_.constEnd())
        return 0;
    double qty = 0;
    // Rows whose SKUs are all at zero are left out, so a rounding remainder in their sum does not
    // show. With unit rates 12 and 1, rows of 2 and 3 give 27.
    for (const Held &h : *found)
        if (h.nonZero && sandbox_stock::heldIn(whseId, {h.whseId, goodsId}))
            qty += h.qty * (world_ ? world_->goods().unitRate(goodsId, h.specId) : 1.0);
    return std::round(qty * 1e6) / 1e6;
}

// SKUs of +2 and -2 still count as held, although their sum is zero.
bool SandboxStock::holdsAny(int whseId, int goodsId) const {
    const auto found = heldOfGoods_.constFind(goodsId);
    if (found == heldOfGoods_.constEnd())
        return false;
    return std::any_of(found->begin(), found->end(),
                       [&](const Held &h) { return h.nonZero && (whseId == 0 || h.whseId == whseId); });
}

QList<SandboxStock::Batch> SandboxStock::batches(int whseId, int goodsId) const {
    QList<Batch> out;
    for (const qsizetype at : batchesOfGoods_.value(goodsId))
        if (sandbox_stock::heldIn(whseId, batches_[at].key) && batches_[at].qty != 0)
            out.append(batches_[at]);
    return out;
}

void SandboxStock::addBatch(const Key &key, const QString &code, const QString &prodDate, double qty, double price) {
    // Batches are kept per warehouse, goods and spec; the last two key fields are zeroed, so SKUs
    // that differ only there share a batch.
    const Key batchKey{key.whseId, key.goodsId, key.specId, 0, 0};
    QList<qsizetype> &ofGoods = batchesOfGoods_[key.goodsId];
    for (const qsizetype at : ofGoods) {
        Batch &b = batches_[at];
        // Code and production date must both match to merge; the merged batch keeps its first
        // price.
        if (b.key == batchKey && b.code == code && b.prodDate == prodDate) {
            b.qty = sandbox_json::tidy(b.qty + qty);
            return;
        }
    }
    ofGoods.append(batches_.size());
    batches_.append({nextBatchId_++, batchKey, code, prodDate, sandbox_json::tidy(qty), price});
}

void SandboxStock::moveBase(const Key &key, double baseQty, const QString &batchCode, const QString &prodDate) {
    const double rate = world_ ? world_->goods().unitRate(key.goodsId, key.specId) : 1.0;
    if (rate == 0)
        return; // a spec outside the base unit moves no stock
    // A base quantity of 24 at a rate of 12 moves 2 of the spec.
    const double qty = sandbox_json::tidy(baseQty / rate);
    add(key, qty);
    if (!batchCode.isEmpty())
        addBatch(key, batchCode, prodDate, qty);
}

QStringList SandboxStock::serials(const Key &key) const {
    const qsizetype at = serialIndex_.value(key, -1);
    return at < 0 ? QStringList() : serials_[at].second;
}

void SandboxStock::addSerials(const Key &key, const QStringList &sns) {
    qsizetype at = serialIndex_.value(key, -1);
    if (at < 0) {
        at = serials_.size();
        serialIndex_.insert(key, at);
        serials_.append({key, {}});
    }
    QStringList &held = serials_[at].second;
    // Serials already held under this key are skipped, so adding them again changes nothing.
    for (const QString &sn : sns)
        if (!held.contains(sn))
            held.append(sn);
}

void SandboxStock::removeSerials(const Key &key, const QStringList &sns) {
    const qsizetype at = serialIndex_.value(key, -1);
    // An emptied list keeps its place, since serialIndex_ stores positions.
    if (at >= 0)
        serials_[at].second.removeIf([&](const QString &sn) { return sns.contains(sn); });
}

// Searches all keys in the order they first received serials; if two keys of the goods hold the
// same serial, the earlier one is returned.
std::optional<SandboxStock::Key> SandboxStock::serialAt(int goodsId, const QString &sn) const {
    for (const auto &[key, held] : serials_)
        if (key.goodsId == goodsId && held.contains(sn))
            return key;
    return std::nullopt;
}
