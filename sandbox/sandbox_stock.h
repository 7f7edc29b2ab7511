#pragma once

#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>
#include <optional>
#include <vector>

class SandboxServer;
class SandboxWorld;

// The firm's stock, in one place: the goods look-ups answer from it and the
// bill store moves it when a bill is posted. Part of the SandboxWorld: it holds
// the opening stock and what the world's bills moved since.
//
// Three kinds of holdings, each moved on its own: SKU quantities (in the
// spec's units), batches (of batch goods; their SKU quantity is moved apart,
// with add) and serial numbers (of serial goods; likewise).
class SandboxStock {
public:
    struct Key {
        int whseId = 0;
        int goodsId = 0;
        int specId = 0;
        int sizeId = 0;  // 0: the goods has no sizes
        int colorId = 0; // 0: the goods has no colours
        bool operator==(const Key &) const = default;
    };
    struct Sku {
        int id = 0; // the stock row's own id
        Key key;
        double qty = 0;
    };
    struct Batch {
        int id = 0;
        Key key; // size and colour 0
        QString code;
        QString prodDate; // "yyyy-MM-dd"
        double qty = 0;
        double price = 0;
    };

    // The stock of a sandbox (every sandbox has one).
    static SandboxStock &of(SandboxServer &server);

    double qty(const Key &key) const;
    // The SKUs of a goods held in one warehouse (0: every warehouse), in the
    // order they were first stocked; those at 0 are left out.
    QList<Sku> skus(int whseId, int goodsId) const;
    // Puts `qty` of a SKU into its warehouse; a negative quantity takes out
    // (stock may go below 0, as the firm permits).
    void add(const Key &key, double qty);
    // Room for this many SKU rows of as many goods, before a firm's opening stock goes in.
    void reserve(qsizetype skus, qsizetype goods);
    // A goods' stock in base units in one warehouse (0: every warehouse), from
    // the sums kept per warehouse and spec as stock moves (no walk over SKUs).
    double baseQty(int whseId, int goodsId) const;
    // Whether a goods has any SKU off zero in one warehouse (0: every warehouse).
    bool holdsAny(int whseId, int goodsId) const;

    // The batches of a goods in one warehouse (0: every warehouse) with stock left.
    QList<Batch> batches(int whseId, int goodsId) const;
    // Puts `qty` into the batch of this code and date (a new one when there is
    // none); the price is kept from the batch's first arrival.
    void addBatch(const Key &key, const QString &code, const QString &prodDate, double qty, double price = 0);

    // One movement of a posted bill: `baseQty` base units of the SKU, and of its
    // batch when a code is given, into (+) or out of (−) the warehouse; kept in
    // the spec's units by the goods' unit rates.
    void moveBase(const Key &key, double baseQty, const QString &batchCode = QString(),
                  const QString &prodDate = QString());

    // The serial numbers held of a SKU in its warehouse, in the order they came in.
    QStringList serials(const Key &key) const;
    void addSerials(const Key &key, const QStringList &sns);
    void removeSerials(const Key &key, const QStringList &sns);
    // Where a serial number is held now; none when no warehouse holds it.
    std::optional<Key> serialAt(int goodsId, const QString &sn) const;

    // Every SKU row and batch held, zero or not, in the order first stocked.
    const QList<Sku> &allSkus() const { return skus_; }
    const QList<Batch> &allBatches() const { return batches_; }
    // Every SKU that holds or held serial numbers, with those it holds now.
    const QList<QPair<Key, QStringList>> &allSerials() const { return serials_; }

private:
    friend class SandboxWorld;
    qsizetype skuAt(const Key &key) const;
    SandboxWorld *world_ = nullptr;
    QList<Sku> skus_;
    QHash<Key, qsizetype> skuIndex_;
    QHash<int, QList<qsizetype>> skusOfGoods_;
    // Per goods: the quantity of each warehouse and spec (spec units), and how
    // many of its SKUs there are off zero.
    struct Held {
        int whseId = 0;
        int specId = 0;
        double qty = 0;
        int nonZero = 0;
    };
    QHash<int, std::vector<Held>> heldOfGoods_;
    QList<Batch> batches_;
    QHash<int, QList<qsizetype>> batchesOfGoods_;
    QList<QPair<Key, QStringList>> serials_;
    QHash<Key, qsizetype> serialIndex_;
    int nextSkuId_ = 120001;
    int nextBatchId_ = 7001;
};

inline size_t qHash(const SandboxStock::Key &k, size_t seed = 0) {
    return qHashMulti(seed, k.whseId, k.goodsId, k.specId, k.sizeId, k.colorId);
}
