#pragma once

#include <QHash>
#include <QString>
#include <nlohmann/json.hpp>
#include <memory>
#include <optional>
#include <unordered_map>
#include <vector>

class SandboxWorld;

// The tracked prices: per goods, partner and spec the price, discount and
// final price of the partner's latest posted sale line (a customer) or
// purchase line (a supplier), under the partner's price level, timed by that
// bill's account time; an edit overrides them until a newer line is posted.
// Read from the world's books, kept as an index that follows them: a post,
// a take-back or an edit works out again only the goods it touches. Part of the SandboxWorld (copied and swapped with it).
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
    // The lines of the books holding this goods, in posting order (dead ones too).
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
    using TpSpec = QPair<int, int>; // partner × spec
    // What one goods holds; its records are worked out again only when its
    // lines, its edits or the level of one of its partners change.
    struct OfGoods {
        std::vector<int> lines;      // into the books' lines, dead ones too, in posting order
        int pur = -1, sale = -1;     // its latest purchase and sale lines
        QHash<TpSpec, int> specLine; // latest line of the partner's side
        std::vector<Record> records; // newest first
        QHash<TpSpec, QPair<int, int>> specAt; // → record, spec
    };
    struct Partner {
        int side = 0, levelId = 0;
    };
    // Follows the books: new lines, killed lines and edits since the last look
    // touch only their goods; a clear of the books builds it anew.
    struct Index {
        quint64 clears = 0;
        size_t linesSeen = 0, killedSeen = 0, editsSeen = 0;
        std::unordered_map<int, OfGoods> goods; // node-based: records stay put while others change
        QHash<int, Partner> partners;           // as the records were worked out with
        std::vector<const Record *> order;      // every record, newest first
        QHash<int, std::vector<const Record *>> ofTp;
        std::unordered_map<int, Latest> latest;
        std::vector<const Latest *> byId, byTime, byPur, bySale; // ascending, then by goods
    };
    // A copied track starts without an index: the copy's pointers would be the original's.
    struct IndexSlot {
        std::unique_ptr<Index> index;
        IndexSlot() = default;
        IndexSlot(const IndexSlot &) {}
        IndexSlot &operator=(const IndexSlot &) {
            index.reset();
            return *this;
        }
        IndexSlot(IndexSlot &&) = default;
        IndexSlot &operator=(IndexSlot &&) = default;
    };
    const Index &index() const;
    bool indexCurrent() const;
    void refresh(Index &ix, bool fresh) const;
    void redoGoods(Index &ix, int goodsId, OfGoods &g, const std::vector<Key> &edits) const;
    std::optional<SpecPrice> scanPriceOf(int goodsId, int tpId, int specId) const;

    SandboxWorld *world_ = nullptr;
    QHash<Key, Edit> edits_;     // goods × partner × spec
    std::vector<int> editLog_;   // the goods of every edit and clear, in order
    quint64 editRevision_ = 0;
    mutable quint64 indexedBooks_ = ~quint64(0), indexedEdits_ = ~quint64(0);
    mutable IndexSlot slot_;
};

inline size_t qHash(const SandboxPriceTrack::Key &k, size_t seed = 0) {
    return qHashMulti(seed, k.goodsId, k.tpId, k.other);
}
