#pragma once

#include <QHash>
#include <QString>
#include <nlohmann/json.hpp>
#include <optional>
#include <vector>

class SandboxWorld;

// The tracked prices: per goods, partner and spec the price, discount and
// final price of the partner's latest posted sale line (a customer) or
// purchase line (a supplier), under the partner's price level, timed by that
// bill's account time; an edit overrides them until a newer line is posted.
// Read from the world's books, kept as an index that is built again when the
// books or the edits change. Part of the SandboxWorld (copied and swapped with it).
class SandboxPriceTrack {
public:
    using Json = nlohmann::ordered_json;

    struct SpecPrice {
        int specId = 0;
        double price = 0, discount = 1, finalPrice = 0;
        int time = 0; // seconds since 2000-01-01
    };
    // One record: a goods and a partner under one price level.
    struct Record {
        int goodsId = 0, tpId = 0, levelId = 0;
        int time = 0; // of its newest spec price
        std::vector<SpecPrice> specs; // in the goods' spec order
    };
    // A goods' latest posted purchase and sale lines.
    struct Latest {
        int goodsId = 0;
        int time = 0; // the newer of the two
        std::optional<double> purPrice, salePrice;
    };
    enum class ListSort { none, updateTime, purPrice, salePrice };

    // Overrides what the books give for one goods, partner and spec (stamped now).
    void edit(int goodsId, int tpId, int levelId, const SpecPrice &price);
    // Every record, newest first (then by goods and partner id); of one goods
    // or one partner when asked (0: any).
    std::vector<const Record *> records(int goodsId = 0, int tpId = 0) const;
    // The tracked price a new line of this partner's is offered; none when none is tracked.
    std::optional<SpecPrice> priceOf(int goodsId, int tpId, int specId) const;
    // Every goods traded by a posted purchase or sale, in the order asked.
    std::vector<const Latest *> latest(ListSort sort, bool desc) const;
    // The lines of the books holding this goods, in posting order.
    const std::vector<int> &linesOfGoods(int goodsId) const;
    // Forgets the edits.
    void clear();

    // goods × partner × (spec or level)
    struct Key {
        int goodsId = 0, tpId = 0, other = 0;
        bool operator==(const Key &) const = default;
    };

private:
    friend class SandboxWorld;
    struct Edit {
        int levelId = 0;
        SpecPrice price;
        size_t linesBefore = 0; // a line at the same second posted after the edit is newer
    };
    struct Index {
        quint64 booksRevision = ~quint64(0);
        quint64 edits = ~quint64(0);
        std::vector<Record> records; // newest first
        QHash<int, std::vector<int>> ofGoods, ofTp; // into records, in their order
        QHash<Key, int> recordAt; // goods × partner × level → records
        QHash<Key, QPair<int, int>> specAt; // goods × partner × spec → record, spec
        std::vector<Latest> latest;
        std::vector<int> byTime, byPur, bySale; // into latest, ascending
        QHash<int, std::vector<int>> linesOfGoods;
    };
    const Index &index() const;
    void build(Index &ix) const;
    std::optional<SpecPrice> scanPriceOf(int goodsId, int tpId, int specId) const;

    SandboxWorld *world_ = nullptr;
    QHash<Key, Edit> edits_; // goods × partner × spec
    quint64 editRevision_ = 0;
    mutable Index index_;
};

inline size_t qHash(const SandboxPriceTrack::Key &k, size_t seed = 0) {
    return qHashMulti(seed, k.goodsId, k.tpId, k.other);
}
