#include "sandbox_price_track.h"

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

int intIn(const Json &j, const char *key) {
    const auto it = j.find(key);
    return it != j.end() && it->is_number() ? it->get<int>() : 0;
}

} // namespace
} // namespace sandbox_price_track

using namespace sandbox_price_track;

void SandboxPriceTrack::edit(int goodsId, int tpId, int levelId, const SpecPrice &price) {
    Edit e;
    e.levelId = levelId;
    e.price = price;
    e.price.time = SandboxBooks::timeOf(QDateTime::currentDateTime());
    e.linesBefore = world_ ? world_->books().lines().size() : 0;
    edits_.insert(Key{goodsId, tpId, price.specId}, e);
    ++editRevision_;
}

void SandboxPriceTrack::clear() {
    edits_.clear();
    ++editRevision_;
}

const SandboxPriceTrack::Index &SandboxPriceTrack::index() const {
    const quint64 books = world_ ? world_->books().revision() : 0;
    if (index_.booksRevision != books || index_.edits != editRevision_) {
        index_ = Index();
        build(index_);
        index_.booksRevision = books;
        index_.edits = editRevision_;
    }
    return index_;
}

void SandboxPriceTrack::build(Index &ix) const {
    if (!world_)
        return;
    const SandboxWorld &world = *world_;
    const std::vector<SandboxBooks::Line> &lines = world.books().lines();
    const auto newer = [&lines](int a, int b) {
        return b < 0 || lines[size_t(a)].time > lines[size_t(b)].time ||
               (lines[size_t(a)].time == lines[size_t(b)].time && a > b);
    };
    const int places = std::clamp(world.systemConfig.value("decimal_price", 2), 0, 6);
    const double scale = std::pow(10.0, places);
    const auto finalOf = [scale](double price, double discount) {
        return double(std::round((long double)(price) * discount * scale) / scale);
    };
    // The partner's side: a customer's sales, a supplier's purchases.
    QHash<int, int> sideOf;
    const auto side = [&](int tpId) {
        const auto it = sideOf.constFind(tpId);
        if (it != sideOf.constEnd())
            return *it;
        const Json *p = world.partners().partner(tpId);
        const int s = !p ? 0 : intIn(*p, "type") == 1 ? kSale : kPurchase;
        sideOf.insert(tpId, s);
        return s;
    };
    QHash<int, QPair<int, int>> goodsLines; // goods → latest purchase, sale line
    QHash<Key, int> specLines;              // goods × partner × spec → latest line
    for (int i = 0; i < int(lines.size()); ++i) {
        const SandboxBooks::Line &l = lines[size_t(i)];
        if (!l.alive)
            continue;
        ix.linesOfGoods[l.goodsId].push_back(i);
        if (l.typeId != kPurchase && l.typeId != kSale)
            continue;
        auto gi = goodsLines.find(l.goodsId);
        if (gi == goodsLines.end())
            gi = goodsLines.insert(l.goodsId, {-1, -1});
        auto &g = *gi;
        int &latest = l.typeId == kPurchase ? g.first : g.second;
        if (newer(i, latest))
            latest = i;
        if (!l.tpId || side(l.tpId) != l.typeId)
            continue;
        const Key key{l.goodsId, l.tpId, l.specId};
        auto si = specLines.find(key);
        if (si == specLines.end())
            si = specLines.insert(key, -1);
        int &spec = *si;
        if (newer(i, spec))
            spec = i;
    }

    // Per goods × partner × spec: the newer of the latest line and the edit.
    struct Tracked {
        Key record; // goods × partner × level
        SpecPrice price;
    };
    std::vector<Tracked> tracked;
    tracked.reserve(size_t(specLines.size() + edits_.size()));
    QHash<int, int> levelOf;
    const auto levelOfTp = [&](int tpId) {
        const auto it = levelOf.constFind(tpId);
        if (it != levelOf.constEnd())
            return *it;
        const Json *p = world.partners().partner(tpId);
        const int level = p ? intIn(*p, "level_id") : 0;
        levelOf.insert(tpId, level);
        return level;
    };
    for (auto it = specLines.cbegin(); it != specLines.cend(); ++it) {
        const Key k = it.key();
        const SandboxBooks::Line &l = lines[size_t(it.value())];
        const auto edited = edits_.constFind(k);
        if (edited != edits_.constEnd()) {
            const Edit &e = *edited;
            const bool lineNewer =
                l.time > e.price.time || (l.time == e.price.time && size_t(it.value()) >= e.linesBefore);
            if (!lineNewer)
                continue; // the edit enters below
        }
        tracked.push_back({Key{k.goodsId, k.tpId, levelOfTp(k.tpId)},
                           SpecPrice{k.other, l.price, l.discount, finalOf(l.price, l.discount), l.time}});
    }
    for (auto it = edits_.cbegin(); it != edits_.cend(); ++it) {
        const Key k = it.key();
        const auto line = specLines.constFind(k);
        if (line != specLines.constEnd()) {
            const SandboxBooks::Line &l = lines[size_t(*line)];
            if (l.time > it->price.time || (l.time == it->price.time && size_t(*line) >= it->linesBefore))
                continue;
        }
        tracked.push_back({Key{k.goodsId, k.tpId, it->levelId}, it->price});
    }

    for (const Tracked &t : tracked) {
        auto at = ix.recordAt.constFind(t.record);
        if (at == ix.recordAt.constEnd()) {
            Record r;
            r.goodsId = t.record.goodsId;
            r.tpId = t.record.tpId;
            r.levelId = t.record.other;
            ix.records.push_back(std::move(r));
            at = ix.recordAt.insert(t.record, int(ix.records.size() - 1));
        }
        Record &r = ix.records[size_t(*at)];
        r.specs.push_back(t.price);
        r.time = std::max(r.time, t.price.time);
    }
    // Specs in the goods' order; records newest first.
    for (Record &r : ix.records) {
        const Json *goods = world.goods().find(r.goodsId);
        QHash<int, int> order;
        if (goods)
            if (const auto specs = goods->find("specs"); specs != goods->end() && specs->is_array())
                for (const auto &s : *specs)
                    order.insert(intIn(s, "id"), int(order.size()));
        std::sort(r.specs.begin(), r.specs.end(), [&order](const SpecPrice &a, const SpecPrice &b) {
            const int oa = order.value(a.specId, INT_MAX), ob = order.value(b.specId, INT_MAX);
            return oa != ob ? oa < ob : a.specId < b.specId;
        });
    }
    std::sort(ix.records.begin(), ix.records.end(), [](const Record &a, const Record &b) {
        if (a.time != b.time)
            return a.time > b.time;
        if (a.goodsId != b.goodsId)
            return a.goodsId < b.goodsId;
        return a.tpId != b.tpId ? a.tpId < b.tpId : a.levelId < b.levelId;
    });
    ix.recordAt.clear();
    for (int i = 0; i < int(ix.records.size()); ++i) {
        const Record &r = ix.records[size_t(i)];
        ix.recordAt.insert(Key{r.goodsId, r.tpId, r.levelId}, i);
        ix.ofGoods[r.goodsId].push_back(i);
        ix.ofTp[r.tpId].push_back(i);
        for (int s = 0; s < int(r.specs.size()); ++s) {
            const Key k{r.goodsId, r.tpId, r.specs[size_t(s)].specId};
            // of two levels holding one spec, the newer price is the one tracked
            const auto held = ix.specAt.constFind(k);
            if (held == ix.specAt.constEnd() ||
                ix.records[size_t(held->first)].specs[size_t(held->second)].time < r.specs[size_t(s)].time)
                ix.specAt.insert(k, {i, s});
        }
    }

    for (auto it = goodsLines.cbegin(); it != goodsLines.cend(); ++it) {
        Latest g;
        g.goodsId = it.key();
        const auto [pur, sale] = it.value();
        if (pur >= 0) {
            g.purPrice = lines[size_t(pur)].price;
            g.time = lines[size_t(pur)].time;
        }
        if (sale >= 0) {
            g.salePrice = lines[size_t(sale)].price;
            g.time = std::max(g.time, lines[size_t(sale)].time);
        }
        ix.latest.push_back(g);
    }
    std::sort(ix.latest.begin(), ix.latest.end(), [](const Latest &a, const Latest &b) { return a.goodsId < b.goodsId; });
    const auto sortedBy = [&ix](auto value) {
        std::vector<int> order(ix.latest.size());
        for (size_t i = 0; i < order.size(); ++i)
            order[i] = int(i);
        std::stable_sort(order.begin(), order.end(),
                         [&](int a, int b) { return value(ix.latest[size_t(a)]) < value(ix.latest[size_t(b)]); });
        return order;
    };
    ix.byTime = sortedBy([](const Latest &g) { return double(g.time); });
    ix.byPur = sortedBy([](const Latest &g) { return g.purPrice.value_or(0); });
    ix.bySale = sortedBy([](const Latest &g) { return g.salePrice.value_or(0); });
}

std::vector<const SandboxPriceTrack::Record *> SandboxPriceTrack::records(int goodsId, int tpId) const {
    const Index &ix = index();
    std::vector<const Record *> out;
    if (!goodsId && !tpId) {
        out.reserve(ix.records.size());
        for (const Record &r : ix.records)
            out.push_back(&r);
        return out;
    }
    const auto &list = goodsId ? ix.ofGoods : ix.ofTp;
    const auto found = list.constFind(goodsId ? goodsId : tpId);
    if (found == list.constEnd())
        return out;
    for (const int i : *found) {
        const Record &r = ix.records[size_t(i)];
        if ((!goodsId || r.goodsId == goodsId) && (!tpId || r.tpId == tpId))
            out.push_back(&r);
    }
    return out;
}

std::optional<SandboxPriceTrack::SpecPrice> SandboxPriceTrack::priceOf(int goodsId, int tpId, int specId) const {
    // Every line added to a bill asks this: after a post it reads the one key
    // from the books instead of rebuilding the whole index.
    const quint64 books = world_ ? world_->books().revision() : 0;
    if (index_.booksRevision != books || index_.edits != editRevision_)
        return scanPriceOf(goodsId, tpId, specId);
    const Index &ix = index_;
    const auto at = ix.specAt.constFind(Key{goodsId, tpId, specId});
    if (at == ix.specAt.constEnd())
        return std::nullopt;
    return ix.records[size_t(at->first)].specs[size_t(at->second)];
}

std::vector<const SandboxPriceTrack::Latest *> SandboxPriceTrack::latest(ListSort sort, bool desc) const {
    const Index &ix = index();
    std::vector<const Latest *> out;
    out.reserve(ix.latest.size());
    if (sort == ListSort::none) {
        for (const Latest &g : ix.latest)
            out.push_back(&g);
        return out;
    }
    const std::vector<int> &order = sort == ListSort::updateTime ? ix.byTime
                                    : sort == ListSort::purPrice ? ix.byPur
                                                                 : ix.bySale;
    if (!desc) {
        for (const int i : order)
            out.push_back(&ix.latest[size_t(i)]);
        return out;
    }
    // descending, and among equal values the lower goods id first as ascending has it
    for (size_t end = order.size(); end > 0;) {
        size_t start = end - 1;
        const auto value = [&](size_t k) {
            const Latest &g = ix.latest[size_t(order[k])];
            return sort == ListSort::updateTime ? double(g.time)
                   : sort == ListSort::purPrice ? g.purPrice.value_or(0)
                                                : g.salePrice.value_or(0);
        };
        while (start > 0 && value(start - 1) == value(end - 1))
            --start;
        for (size_t k = start; k < end; ++k)
            out.push_back(&ix.latest[size_t(order[k])]);
        end = start;
    }
    return out;
}

const std::vector<int> &SandboxPriceTrack::linesOfGoods(int goodsId) const {
    static const std::vector<int> none;
    const Index &ix = index();
    const auto it = ix.linesOfGoods.constFind(goodsId);
    return it == ix.linesOfGoods.constEnd() ? none : *it;
}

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
        if (latest < 0 || l.time > lines[size_t(latest)].time || (l.time == lines[size_t(latest)].time && i > latest))
            latest = i;
    }
    const auto edited = edits_.constFind(Key{goodsId, tpId, specId});
    if (edited != edits_.constEnd()) {
        const Edit &e = *edited;
        const bool lineNewer = latest >= 0 && (lines[size_t(latest)].time > e.price.time ||
                                               (lines[size_t(latest)].time == e.price.time && size_t(latest) >= e.linesBefore));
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
