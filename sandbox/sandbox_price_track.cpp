/*
 * Tracks the price each partner last had for a goods and spec, taken from bill lines or from an
 * edit, whichever is newer. The queries go through index(), which compares revisions and lets
 * refresh() read just the lines, killed lines and edits that came since; redoGoods() then rebuilds
 * the records of the goods touched, and the sorted lists are merged or built anew. priceOf() may
 * scan the books instead. The lists hold pointers into the index, so a pointer handed out is good
 * only until the next refresh.
 */
#include "sandbox_price_track.h"
#include "clock/clock.h"

#include "sandbox_books.h"
#include "sandbox_world.h"

#include <QDateTime>
#include <algorithm>
#include <climits>
#include <cmath>

namespace sandbox_price_track {
namespace {

using Json = nlohmann::ordered_json;

constexpr int kPurchase = 1;
constexpr int kSale = 4;

// A missing key or a value that is no number reads as 0.
int intIn(const Json &j, const char *key) {
    const auto it = j.find(key);
    return it != j.end() && it->is_number() ? it->get<int>() : 0;
}

} // namespace
} // namespace sandbox_price_track

void SandboxPriceTrack::edit(int goodsId, int tpId, int levelId, const SpecPrice &price) {
    Edit e;
    e.levelId = levelId;
    e.price = price;
    // Stamped here, so any time the caller put into the price is replaced.
    e.price.time = SandboxBooks::timeOf(Clock::now());
    // Settles a tie in time: a line at this position or later was written after the edit.
    e.linesBefore = world_ ? world_->books().lines().size() : 0;
    // An earlier edit of the same goods, partner and spec is replaced.
    edits_.insert(Key{goodsId, tpId, price.specId}, e);
    // The log only grows; refresh() reads its tail to learn which goods to redo.
    editLog_.push_back(goodsId);
    ++editRevision_;
}

void SandboxPriceTrack::clear() {
    // Logged before the edits go, because afterwards nothing would tell refresh() which goods lost
    // one.
    for (auto it = edits_.cbegin(); it != edits_.cend(); ++it)
        editLog_.push_back(it.key().goodsId);
    edits_.clear();
    ++editRevision_;
}

namespace sandbox_price_track {
namespace {

using Record = SandboxPriceTrack::Record;
using Latest = SandboxPriceTrack::Latest;

// Newest first; goods, partner and level break ties, so that sorting and merging arrive at the
// same order.
bool newerRecord(const Record *a, const Record *b) {
    if (a->time != b->time)
        return a->time > b->time;
    if (a->goodsId != b->goodsId)
        return a->goodsId < b->goodsId;
    return a->tpId != b->tpId ? a->tpId < b->tpId : a->levelId < b->levelId;
}

double timeValue(const Latest &g) { return double(g.time); }
// A goods without a purchase price sorts as if it were 0.
double purValue(const Latest &g) { return g.purPrice.value_or(0); }
double saleValue(const Latest &g) { return g.salePrice.value_or(0); }
// Equal for all, which leaves latestBefore() to order by goods id alone.
double idValue(const Latest &) { return 0; }

// The value is a template argument, so each instance is a plain function that fits in one array of
// comparators. The goods id makes the order strict, which lets a binary search find one exact
// entry.
template <double (*value)(const Latest &)>
bool latestBefore(const Latest *a, const Latest *b) {
    const double va = value(*a), vb = value(*b);
    return va != vb ? va < vb : a->goodsId < b->goodsId;
}

// Those of `list` not of a changed goods, merged with the new ones (both newest first).
std::vector<const Record *> mergeIn(const std::vector<const Record *> &list, const std::vector<const Record *> &added,
                                    const QSet<int> &changed) {
    // The filter reads the goods id through the old pointers, so the old records must still exist
    // at this point. Dropping entries keeps the order, as the merge requires.
    std::vector<const Record *> kept;
    kept.reserve(list.size() + added.size());
    for (const Record *r : list)
        if (!changed.contains(r->goodsId))
            kept.push_back(r);
    std::vector<const Record *> out(kept.size() + added.size());
    std::merge(kept.begin(), kept.end(), added.begin(), added.end(), out.begin(), newerRecord);
    return out;
}

} // namespace
} // namespace sandbox_price_track

const SandboxPriceTrack::Index &SandboxPriceTrack::index() const {
    const quint64 books = world_ ? world_->books().revision() : 0;
    if (indexCurrent())
        return *slot_.index;
    const Index *ix = slot_.index.get();
    // Positions in the books stay meaningful only while the lists grow. After a clear, or when a
    // list is shorter than what was already read, the index starts from nothing.
    const bool fresh = !ix || !world_ || ix->clears != world_->books().clears() ||
                       world_->books().lines().size() < ix->linesSeen ||
                       world_->books().killedLines().size() < ix->killedSeen || editLog_.size() < ix->editsSeen;
    if (fresh)
        slot_.index = std::make_unique<Index>();
    refresh(*slot_.index, fresh);
    // Noted after the refresh, so the next call returns at once unless the books or the edits
    // moved on.
    indexedBooks_ = books;
    indexedEdits_ = editRevision_;
    return *slot_.index;
}

bool SandboxPriceTrack::indexCurrent() const {
    const quint64 books = world_ ? world_->books().revision() : 0;
    return slot_.index && indexedBooks_ == books && indexedEdits_ == editRevision_;
}

void SandboxPriceTrack::refresh(Index &ix, bool fresh) const {
    using namespace sandbox_price_track;
    if (!world_)
        return;
    const SandboxWorld &world = *world_;
    const SandboxBooks &books = world.books();
    const std::vector<SandboxBooks::Line> &lines = books.lines();
    const auto newer = [&lines](int a, int b) {
        return b < 0 || lines[size_t(a)].time > lines[size_t(b)].time ||
               (lines[size_t(a)].time == lines[size_t(b)].time && a > b);
    };
    // A partner of type 1 counts sale lines, other partners purchase lines. An unknown partner
    // gets side 0, which matches neither, so its lines set no partner price.
    const auto read = [&world](int tpId) {
        const Json *p = world.partners().partner(tpId);
        return Partner{!p ? 0 : intIn(*p, "type") == 1 ? kSale : kPurchase, p ? intIn(*p, "level_id") : 0};
    };
    QSet<int> changed; // goods whose records are worked out again

    // A partner that changed sides counts other lines: all anew. One of
    // another level moves its records to that level.
    if (!fresh)
        for (auto it = ix.partners.begin(); it != ix.partners.end(); ++it) {
            const Partner now = read(it.key());
            if (now.side != it->side) {
                // The loop has to stop here, since its iterator belonged to the index just
                // replaced.
                ix = Index();
                fresh = true;
                changed.clear();
                break;
            }
            if (now.levelId != it->levelId) {
                it->levelId = now.levelId;
                // The level is written into the records, so each goods this partner has a record
                // of must be redone.
                if (const auto of = ix.ofTp.constFind(it.key()); of != ix.ofTp.constEnd())
                    for (const Record *r : *of)
                        changed.insert(r->goodsId);
            }
        }
    ix.clears = books.clears();
    const auto partnerOf = [&](int tpId) -> const Partner & {
        auto it = ix.partners.find(tpId);
        if (it == ix.partners.end())
            it = ix.partners.insert(tpId, read(tpId));
        return *it;
    };

    // Kept apart from linesSeen, because the killed lines below are compared with where this pass
    // began.
    const size_t from = ix.linesSeen;
    for (size_t i = from; i < lines.size(); ++i) {
        const SandboxBooks::Line &l = lines[i];
        OfGoods &g = ix.goods[l.goodsId];
        // Entered before the checks, so linesOfGoods() also gives dead lines and those of other
        // types.
        g.lines.push_back(int(i));
        if (!l.alive || (l.typeId != kPurchase && l.typeId != kSale))
            continue;
        changed.insert(l.goodsId);
        int &latest = l.typeId == kPurchase ? g.pur : g.sale;
        if (newer(int(i), latest))
            latest = int(i);
        // Such a line still counts for the latest price of the goods, but not for a partner's
        // price.
        if (!l.tpId || partnerOf(l.tpId).side != l.typeId)
            continue;
        auto spec = g.specLine.find({l.tpId, l.specId});
        // The −1 lets newer() accept the first line of this partner and spec.
        if (spec == g.specLine.end())
            spec = g.specLine.insert({l.tpId, l.specId}, -1);
        if (newer(int(i), *spec))
            *spec = int(i);
    }
    // A killed line that was the latest of something gives way to the one before it.
    const std::vector<int> &killed = books.killedLines();
    for (size_t k = ix.killedSeen; k < killed.size(); ++k) {
        const int i = killed[k];
        if (size_t(i) >= from)
            continue; // read as dead above
        const SandboxBooks::Line &l = lines[size_t(i)];
        const auto at = ix.goods.find(l.goodsId);
        if (at == ix.goods.end() || (l.typeId != kPurchase && l.typeId != kSale))
            continue;
        OfGoods &g = at->second;
        // Searches only the lines of this goods and yields −1 when no live one matches.
        const auto latestWhere = [&](auto match) {
            int best = -1;
            for (const int j : g.lines)
                if (lines[size_t(j)].alive && match(lines[size_t(j)]) && newer(j, best))
                    best = j;
            return best;
        };
        const int type = l.typeId;
        if (g.pur == i || g.sale == i)
            (type == kPurchase ? g.pur : g.sale) = latestWhere([type](const auto &o) { return o.typeId == type; });
        const auto spec = g.specLine.find({l.tpId, l.specId});
        if (spec != g.specLine.end() && *spec == i) {
            const int before = latestWhere([&l](const auto &o) {
                return o.typeId == l.typeId && o.tpId == l.tpId && o.specId == l.specId;
            });
            // Erased and not set to −1, because redoGoods() uses each value as a position without
            // checking it.
            if (before < 0)
                g.specLine.erase(spec);
            else
                *spec = before;
        }
        changed.insert(l.goodsId);
    }
    // A fresh index takes the whole log, which also brings in goods that have edits but no lines.
    for (size_t k = fresh ? 0 : ix.editsSeen; k < editLog_.size(); ++k)
        changed.insert(editLog_[k]);
    if (fresh)
        for (const auto &[goodsId, g] : ix.goods)
            changed.insert(goodsId);
    // Set before the early return, so that lines which changed nothing are not read again next
    // time.
    ix.linesSeen = lines.size();
    ix.killedSeen = killed.size();
    ix.editsSeen = editLog_.size();
    if (changed.isEmpty())
        return;

    // Grouped by goods once, which spares redoGoods() a walk through all edits for each goods.
    QHash<int, std::vector<Key>> editsOf;
    for (auto it = edits_.cbegin(); it != edits_.cend(); ++it)
        if (changed.contains(it.key().goodsId))
            editsOf[it.key().goodsId].push_back(it.key());
    // The old records stay readable until the lists holding them are redone.
    std::vector<std::vector<Record>> retired;
    retired.reserve(size_t(changed.size()));
    QSet<int> tps;
    std::vector<const Record *> added;
    for (const int goodsId : changed) {
        OfGoods &g = ix.goods[goodsId];
        // Partners of the old records are gathered as well as those of the new, since a list may
        // only lose entries.
        for (const Record &r : g.records)
            tps.insert(r.tpId);
        // Moving a vector hands over its storage, so the records keep their addresses and the old
        // pointers can still be read.
        retired.push_back(std::move(g.records));
        g.records.clear();
        redoGoods(ix, goodsId, g, editsOf.value(goodsId));
        for (const Record &r : g.records) {
            tps.insert(r.tpId);
            // The address is taken only after redoGoods() is done, because that grows and sorts
            // the vector.
            added.push_back(&r);
        }
    }
    std::sort(added.begin(), added.end(), newerRecord);
    // Above an eighth of the goods everything is sorted anew: of 1000 goods, 125 changed are
    // merged in, 126 cause a rebuild.
    const bool many = fresh || size_t(changed.size()) * 8 > ix.goods.size();
    if (many) {
        ix.order.clear();
        for (const auto &[goodsId, g] : ix.goods)
            for (const Record &r : g.records)
                ix.order.push_back(&r);
        std::sort(ix.order.begin(), ix.order.end(), newerRecord);
        ix.ofTp.clear();
        // Walking the sorted list fills each partner's list in sorted order.
        for (const Record *r : ix.order)
            ix.ofTp[r->tpId].push_back(r);
    } else {
        ix.order = mergeIn(ix.order, added, changed);
        QHash<int, std::vector<const Record *>> addedOfTp;
        // These lists are in order for the same reason, as mergeIn() needs them.
        for (const Record *r : added)
            addedOfTp[r->tpId].push_back(r);
        for (const int tpId : tps) {
            std::vector<const Record *> list = mergeIn(ix.ofTp.value(tpId), addedOfTp.value(tpId), changed);
            if (list.empty())
                ix.ofTp.remove(tpId);
            else
                ix.ofTp.insert(tpId, std::move(list));
        }
    }
    // By now no list points at the old records any more.
    retired.clear();

    // The latest purchase and sale prices, kept in each order.
    std::vector<const Latest *> *orders[] = {&ix.byId, &ix.byTime, &ix.byPur, &ix.bySale};
    using Before = bool (*)(const Latest *, const Latest *);
    // Must stand in the same sequence as the lists in orders.
    const Before before[] = {latestBefore<idValue>, latestBefore<timeValue>, latestBefore<purValue>,
                             latestBefore<saleValue>};
    for (const int goodsId : changed) {
        const auto at = ix.latest.find(goodsId);
        if (at != ix.latest.end() && !many)
            for (int o = 0; o < 4; ++o) {
                std::vector<const Latest *> &v = *orders[o];
                // The entry is searched by its old values, so it has to leave the lists before
                // they are overwritten below; otherwise the search would look in the wrong place.
                const auto pos = std::lower_bound(v.begin(), v.end(), &at->second, before[o]);
                if (pos != v.end() && *pos == &at->second)
                    v.erase(pos);
            }
        const OfGoods &g = ix.goods[goodsId];
        // Goods without a live purchase or sale leave the table; the sorted lists let go of the
        // entry above, or are rebuilt below.
        if (g.pur < 0 && g.sale < 0) {
            if (at != ix.latest.end())
                ix.latest.erase(at);
            continue;
        }
        Latest &latest = ix.latest[goodsId];
        // Emptied first, so a price whose line is gone does not linger. The entry stays in place,
        // as the lists refer to it by address.
        latest = Latest{};
        latest.goodsId = goodsId;
        if (g.pur >= 0) {
            latest.purPrice = lines[size_t(g.pur)].price;
            latest.time = lines[size_t(g.pur)].time;
        }
        if (g.sale >= 0) {
            latest.salePrice = lines[size_t(g.sale)].price;
            // The time is that of the later of the two lines.
            latest.time = std::max(latest.time, lines[size_t(g.sale)].time);
        }
        if (!many)
            for (int o = 0; o < 4; ++o) {
                std::vector<const Latest *> &v = *orders[o];
                v.insert(std::lower_bound(v.begin(), v.end(), &latest, before[o]), &latest);
            }
    }
    if (many)
        for (int o = 0; o < 4; ++o) {
            std::vector<const Latest *> &v = *orders[o];
            // When much changed, the old pointers were left in the lists unread; they are thrown
            // away here.
            v.clear();
            v.reserve(ix.latest.size());
            for (const auto &[goodsId, latest] : ix.latest)
                v.push_back(&latest);
            std::sort(v.begin(), v.end(), before[o]);
        }
}

void SandboxPriceTrack::redoGoods(Index &ix, int goodsId, OfGoods &g, const std::vector<Key> &edits) const {
    using namespace sandbox_price_track;
    const SandboxWorld &world = *world_;
    const std::vector<SandboxBooks::Line> &lines = world.books().lines();
    // Decimal places come from the settings, 2 if not given, and are held between 0 and 6.
    const int places = std::clamp(world.systemConfig.value("decimal_price", 2), 0, 6);
    const double scale = std::pow(10.0, places);
    const auto finalOf = [scale](double price, double discount) {
        // The discount is a factor: 19.99 at 0.85 is 16.9915 and with two places becomes 16.99.
        return double(std::round((long double)(price) * discount * scale) / scale);
    };
    // At equal times the line wins only if it was written after the edit, which its position
    // tells.
    const auto lineNewer = [&lines](int line, const Edit &e) {
        const SandboxBooks::Line &l = lines[size_t(line)];
        return l.time > e.price.time || (l.time == e.price.time && size_t(line) >= e.linesBefore);
    };

    // Per partner × spec: the newer of the latest line and the edit.
    QHash<QPair<int, int>, int> recordAt; // partner × level → records
    const auto add = [&](int tpId, int levelId, const SpecPrice &price) {
        auto at = recordAt.constFind({tpId, levelId});
        if (at == recordAt.constEnd()) {
            Record r;
            r.goodsId = goodsId;
            r.tpId = tpId;
            r.levelId = levelId;
            g.records.push_back(std::move(r));
            // A position is kept, not a pointer, because adding a record can move the others.
            at = recordAt.insert({tpId, levelId}, int(g.records.size() - 1));
        }
        Record &r = g.records[size_t(*at)];
        r.specs.push_back(price);
        // A record is as new as its newest spec.
        r.time = std::max(r.time, price.time);
    };
    for (auto it = g.specLine.cbegin(); it != g.specLine.cend(); ++it) {
        const auto [tpId, specId] = it.key();
        const auto edited = edits_.constFind(Key{goodsId, tpId, specId});
        if (edited != edits_.constEnd() && !lineNewer(*it, *edited))
            continue; // the edit enters below
        const SandboxBooks::Line &l = lines[size_t(*it)];
        // A line is filed under the partner's present level, while an edit keeps the level it was
        // made with. One partner can therefore have two records of a goods.
        const auto level = ix.partners.constFind(tpId);
        add(tpId, level == ix.partners.constEnd() ? 0 : level->levelId,
            SpecPrice{specId, l.price, l.discount, finalOf(l.price, l.discount), l.time});
    }
    for (const Key &k : edits) {
        const Edit &e = edits_[k];
        // The third part of the key is the spec id, as edit() builds it.
        const auto line = g.specLine.constFind({k.tpId, k.other});
        // The mirror of the test above, so that of a line and an edit for one spec exactly one is
        // entered.
        if (line != g.specLine.constEnd() && lineNewer(*line, e))
            continue;
        add(k.tpId, e.levelId, e.price);
    }

    // Specs in the goods' order; records newest first.
    QHash<int, int> order;
    if (const Json *goods = world.goods().find(goodsId))
        if (const auto specs = goods->find("specs"); specs != goods->end() && specs->is_array())
            for (const auto &s : *specs)
                order.insert(intIn(s, "id"), int(order.size()));
    for (Record &r : g.records)
        std::sort(r.specs.begin(), r.specs.end(), [&order](const SpecPrice &a, const SpecPrice &b) {
            // Specs the goods does not list come last, by id.
            const int oa = order.value(a.specId, INT_MAX), ob = order.value(b.specId, INT_MAX);
            return oa != ob ? oa < ob : a.specId < b.specId;
        });
    std::sort(g.records.begin(), g.records.end(),
              [](const Record &a, const Record &b) { return newerRecord(&a, &b); });
    // of two levels holding one spec, the newer price is the one tracked
    g.specAt.clear();
    // Runs after both sorts, because specAt stores places in the records and in their specs. A
    // price of equal age does not displace the one already held.
    for (int i = 0; i < int(g.records.size()); ++i) {
        const Record &r = g.records[size_t(i)];
        for (int s = 0; s < int(r.specs.size()); ++s) {
            const QPair<int, int> k{r.tpId, r.specs[size_t(s)].specId};
            const auto held = g.specAt.constFind(k);
            if (held == g.specAt.constEnd() ||
                g.records[size_t(held->first)].specs[size_t(held->second)].time < r.specs[size_t(s)].time)
                g.specAt.insert(k, {i, s});
        }
    }
}

std::vector<const SandboxPriceTrack::Record *> SandboxPriceTrack::records(int goodsId, int tpId) const {
    using namespace sandbox_price_track;
    const Index &ix = index();
    // A 0 means no filter; with both 0 the full list is returned, newest first.
    if (!goodsId && !tpId)
        return ix.order;
    std::vector<const Record *> out;
    if (goodsId) {
        const auto at = ix.goods.find(goodsId);
        if (at != ix.goods.end())
            for (const Record &r : at->second.records)
                if (!tpId || r.tpId == tpId)
                    out.push_back(&r);
        return out;
    }
    const auto at = ix.ofTp.constFind(tpId);
    return at == ix.ofTp.constEnd() ? out : *at;
}

std::optional<SandboxPriceTrack::SpecPrice> SandboxPriceTrack::priceOf(int goodsId, int tpId, int specId) const {
    // Every line added to a bill asks this: with no index yet, or one the
    // books left behind, it reads the one key from the books instead of
    // building the whole index first.
    const Index *held = slot_.index.get();
    // An index that is merely behind is brought up to date instead, which reads only what was
    // added since.
    if (!indexCurrent() && (!held || !world_ || held->clears != world_->books().clears()))
        return scanPriceOf(goodsId, tpId, specId);
    const Index &ix = index();
    const auto at = ix.goods.find(goodsId);
    if (at == ix.goods.end())
        return std::nullopt;
    const OfGoods &g = at->second;
    const auto spec = g.specAt.constFind({tpId, specId});
    if (spec == g.specAt.constEnd())
        return std::nullopt;
    return g.records[size_t(spec->first)].specs[size_t(spec->second)];
}

std::vector<const SandboxPriceTrack::Latest *> SandboxPriceTrack::latest(ListSort sort, bool desc) const {
    using namespace sandbox_price_track;
    const Index &ix = index();
    // Without a sort the goods id decides, and desc has no effect.
    if (sort == ListSort::none)
        return ix.byId;
    const std::vector<const Latest *> &order = sort == ListSort::updateTime ? ix.byTime
                                               : sort == ListSort::purPrice ? ix.byPur
                                                                            : ix.bySale;
    if (!desc)
        return order;
    std::vector<const Latest *> out;
    out.reserve(order.size());
    // descending, and among equal values the lower goods id first as ascending has it
    const auto value = [sort, &order](size_t k) {
        const Latest &g = *order[k];
        return sort == ListSort::updateTime ? timeValue(g) : sort == ListSort::purPrice ? purValue(g) : saleValue(g);
    };
    // Takes groups of equal value from the end but copies each forwards. Goods 7, 3, 5 with the
    // values 1, 2, 2 come out as 3, 5, 7, where plain reversing would give 5, 3, 7.
    for (size_t end = order.size(); end > 0;) {
        size_t start = end - 1;
        while (start > 0 && value(start - 1) == value(end - 1))
            --start;
        for (size_t k = start; k < end; ++k)
            out.push_back(order[k]);
        end = start;
    }
    return out;
}

// The positions include dead lines and lines of any type, so the caller has to check each one. The
// reference holds until the index is refreshed.
const std::vector<int> &SandboxPriceTrack::linesOfGoods(int goodsId) const {
    static const std::vector<int> none;
    const Index &ix = index();
    const auto it = ix.goods.find(goodsId);
    return it == ix.goods.end() ? none : it->second.lines;
}

// Walks all lines for a single key. The tie rule and the rounding repeat those of redoGoods(), so
// a change to one belongs in the other as well.
std::optional<SandboxPriceTrack::SpecPrice> SandboxPriceTrack::scanPriceOf(int goodsId, int tpId, int specId) const {
    using namespace sandbox_price_track;
    if (!world_)
        return std::nullopt;
    const SandboxWorld &world = *world_;
    const Json *partner = world.partners().partner(tpId);
    if (!partner)
        return std::nullopt;
    const int side = intIn(*partner, "type") == 1 ? kSale : kPurchase;
    const std::vector<SandboxBooks::Line> &lines = world.books().lines();
    int latest = -1;
    for (int i = 0; i < int(lines.size()); ++i) {
        const SandboxBooks::Line &l = lines[size_t(i)];
        if (!l.alive || l.goodsId != goodsId || l.tpId != tpId || l.specId != specId || l.typeId != side)
            continue;
        // Lines are read in order, so among equal times the last one stays.
        if (latest < 0 || l.time > lines[size_t(latest)].time || (l.time == lines[size_t(latest)].time && i > latest))
            latest = i;
    }
    const auto edited = edits_.constFind(Key{goodsId, tpId, specId});
    if (edited != edits_.constEnd()) {
        const Edit &e = *edited;
        const bool lineNewer = latest >= 0 && (lines[size_t(latest)].time > e.price.time ||
                                               (lines[size_t(latest)].time == e.price.time && size_t(latest) >= e.linesBefore));
        // With no line at all the edit stands as well.
        if (!lineNewer)
            return e.price;
    }
    if (latest < 0)
        return std::nullopt;
    const SandboxBooks::Line &l = lines[size_t(latest)];
    const int places = std::clamp(world.systemConfig.value("decimal_price", 2), 0, 6);
    const double scale = std::pow(10.0, places);
    const double finalPrice = double(std::round((long double)(l.price) * l.discount * scale) / scale);
    return SpecPrice{specId, l.price, l.discount, finalPrice, l.time};
}
