#pragma once

#include <QHash>
#include <QList>
#include <utility>

// A map that keeps its keys in the order they first arrived; putting a value
// under a known key replaces it in place.
template <class K, class V>
class LinkedMap {
public:
    using Entry = std::pair<K, V>;

    void insert(const K &key, V value) {
        if (const auto it = index_.constFind(key); it != index_.constEnd()) {
            entries_[*it].second = std::move(value);
            return;
        }
        index_.insert(key, entries_.size());
        entries_.append({key, std::move(value)});
    }
    bool contains(const K &key) const { return index_.contains(key); }
    // nullptr when the key is not there.
    const V *find(const K &key) const {
        const auto it = index_.constFind(key);
        return it == index_.constEnd() ? nullptr : &entries_[*it].second;
    }
    V *find(const K &key) {
        const auto it = index_.constFind(key);
        return it == index_.constEnd() ? nullptr : &entries_[*it].second;
    }
    // The value under `key`, a default one put at the end when the key is new.
    V &operator[](const K &key) {
        if (const auto it = index_.constFind(key); it != index_.constEnd())
            return entries_[*it].second;
        index_.insert(key, entries_.size());
        entries_.append({key, V{}});
        return entries_.last().second;
    }
    qsizetype size() const { return entries_.size(); }
    bool isEmpty() const { return entries_.isEmpty(); }
    void clear() {
        entries_.clear();
        index_.clear();
    }
    QList<K> keys() const {
        QList<K> out;
        out.reserve(entries_.size());
        for (const auto &e : entries_)
            out.append(e.first);
        return out;
    }
    QList<V> values() const {
        QList<V> out;
        out.reserve(entries_.size());
        for (const auto &e : entries_)
            out.append(e.second);
        return out;
    }
    auto begin() const { return entries_.cbegin(); }
    auto end() const { return entries_.cend(); }

    bool operator==(const LinkedMap &other) const { return entries_ == other.entries_; }

private:
    QList<Entry> entries_;
    QHash<K, qsizetype> index_;
};
