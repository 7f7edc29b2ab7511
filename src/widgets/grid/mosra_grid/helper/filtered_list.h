/*
 * Shows an original list through an optional filter and an optional range, and sends changes made
 * by view index back to that list. With a filter set, recompute() keeps a copy of the passing
 * elements and, in step with it, their original positions; without one, reads go straight to the
 * original. The range is applied afterwards, on each read. Index-based changes translate the view
 * index to an original position, change the original list, then rebuild the filtered copy where a
 * filter is set. Code that changes the shared original list directly must call update() before the
 * filtered view reflects it.
 */
#pragma once

#include <QList>
#include <algorithm>
#include <functional>
#include <memory>
#include <optional>
#include <stdexcept>
#include <vector>

// Elements held by pointer are fetched ahead while the filter runs over the
// list: on big lists each test otherwise waits for its element's memory.
template <class E>
inline void filteredListPrefetch(const E &) {}
// Overload resolution prefers this form for shared pointers, so other element types get the empty
// one. The prefetch is only a hint, so a null pointer does not fault here.
template <class T>
inline void filteredListPrefetch(const std::shared_ptr<T> &p) {
    __builtin_prefetch(p.get());
}

// Positions count in the filtered elements when a filter is set, otherwise in the original list.
// Bounds are stored as given and clamped when the view is read, so they may lie past the end.
struct FilteredListRange {
    int from = 0;
    int to = 0; // exclusive
    void setRange(int f, int t) {
        from = f;
        to = t;
    }
    bool operator==(const FilteredListRange &) const = default;
};

// An element of the view that is no longer in the original list.
class FilteredListError : public std::logic_error {
public:
    using std::logic_error::logic_error;
};

// A list whose reads and writes go to a view of an original list: the
// elements passing an optional filter, optionally cut to a range. Every index
// in and out is a view index. The original list may be shared with its holder.
template <class E>
class FilteredList {
public:
    using Filter = std::function<bool(const E &)>;
    // Fetches ahead what the filter reads of the elements after position i
    // (in place of fetching only the elements themselves).
    using Ahead = std::function<void(const QList<E> &, qsizetype i)>;

    FilteredList() : original_(std::make_shared<QList<E>>()) {}
    explicit FilteredList(QList<E> initial) : original_(std::make_shared<QList<E>>(std::move(initial))) {}
    // A null pointer is replaced by a fresh empty list, because the other methods dereference
    // original_ without a check.
    explicit FilteredList(std::shared_ptr<QList<E>> shared)
        : original_(shared ? std::move(shared) : std::make_shared<QList<E>>()) {}

    // ---- the view
    qsizetype length() const { return viewEnd() - viewStart(); }
    qsizetype size() const { return length(); }
    bool isEmpty() const { return length() == 0; }
    // The reference points into the filtered copy or the original list, so it must not be kept
    // across a change or a recompute.
    const E &at(qsizetype i) const {
        checkIndex(i, length());
        return source()[viewStart() + i];
    }
    const E &operator[](qsizetype i) const { return at(i); }
    const E &first() const { return at(0); }
    const E &last() const { return at(length() - 1); }
    qsizetype indexOf(const E &e) const {
        const auto &src = source();
        for (qsizetype i = viewStart(), end = viewEnd(); i < end; ++i)
            if (src[i] == e)
                return i - viewStart();
        return -1;
    }
    bool contains(const E &e) const { return indexOf(e) >= 0; }
    QList<E> toList() const { return source().mid(viewStart(), length()); }

    // Iterates by raw pointer over the list behind the view; a change to that list or a new filter
    // invalidates the iterators.
    class const_iterator {
    public:
        using iterator_category = std::random_access_iterator_tag;
        using value_type = E;
        using difference_type = qsizetype;
        using pointer = const E *;
        using reference = const E &;
        const_iterator() = default;
        const_iterator(const E *p) : p_(p) {}
        reference operator*() const { return *p_; }
        pointer operator->() const { return p_; }
        const_iterator &operator++() { ++p_; return *this; }
        const_iterator operator++(int) { auto t = *this; ++p_; return t; }
        const_iterator &operator--() { --p_; return *this; }
        const_iterator &operator+=(difference_type n) { p_ += n; return *this; }
        const_iterator operator+(difference_type n) const { return const_iterator(p_ + n); }
        const_iterator operator-(difference_type n) const { return const_iterator(p_ - n); }
        difference_type operator-(const const_iterator &o) const { return p_ - o.p_; }
        reference operator[](difference_type n) const { return p_[n]; }
        auto operator<=>(const const_iterator &) const = default;

    private:
        const E *p_ = nullptr;
    };
    const_iterator begin() const { return const_iterator(source().constData() + viewStart()); }
    const_iterator end() const { return const_iterator(source().constData() + viewEnd()); }

    // ---- other reads
    QList<E> originalList() const { return *original_; }
    const QList<E> &originalRef() const { return *original_; }
    std::shared_ptr<QList<E>> sharedOriginal() const { return original_; }
    QList<E> filteredList() const { return filtered_; }
    qsizetype originalLength() const { return original_->size(); }
    qsizetype filteredLength() const { return filtered_.size(); }
    bool hasFilter() const { return bool(filter_); }
    const std::optional<FilteredListRange> &range() const { return range_; }

    // ---- the view's shape
    void setFilter(Filter filter, Ahead ahead = {}) {
        filter_ = std::move(filter);
        // Without a filter recompute() returns before its loop, so a fetcher would have no use and
        // is dropped.
        ahead_ = filter_ ? std::move(ahead) : Ahead();
        recompute();
    }
    // Needs no recompute: the cached elements do not depend on the range, which viewStart() and
    // viewEnd() apply on each read.
    void setFilterRange(std::optional<FilteredListRange> range) { range_ = range; }
    void update() { recompute(); }

    // ---- changes
    void add(E e) {
        // With a filter set each call runs it over the whole list again, so many elements are
        // better added by one addAll().
        original_->append(std::move(e));
        recompute();
    }
    void addAll(const QList<E> &es) {
        original_->append(es);
        recompute();
    }
    // Into an empty list a whole list is taken as it is, not copied element by element.
    void addAll(QList<E> &&es) {
        if (original_->isEmpty())
            *original_ = std::move(es);
        else
            original_->append(std::move(es));
        recompute();
    }
    void insert(qsizetype i, E e) { insertAll(i, QList<E>{std::move(e)}); }
    void insertAll(qsizetype i, QList<E> &&es) {
        if (!original_->isEmpty())
            return insertAll(i, std::as_const(es));
        // The list is empty here, so 0 is the only index accepted when the view has no filter or
        // range.
        if (!filter_ && !range_)
            checkIndex(i, 1);
        *original_ = std::move(es);
        recompute();
    }
    void insertAll(qsizetype i, const QList<E> &es) {
        if (!filter_ && !range_) {
            // One more than the size is allowed, so that an index equal to the size appends.
            checkIndex(i, original_->size() + 1);
            original_->insert(i, es.size(), E());
            std::copy(es.begin(), es.end(), original_->begin() + i);
        } else {
            // An empty view yields the start of its range, which can lie past the end: range {5,
            // 8} over 3 elements gives 5, clamped to 3, and the elements are appended.
            const qsizetype pos = std::clamp<qsizetype>(toOriginalIndexForInsert(i), 0, original_->size());
            original_->insert(pos, es.size(), E());
            std::copy(es.begin(), es.end(), original_->begin() + pos);
        }
        recompute();
    }
    void set(qsizetype i, E e) {
        if (!filter_ && !range_) {
            checkIndex(i, original_->size());
            (*original_)[i] = std::move(e);
            // No recompute is needed, since without a filter the view reads the original list
            // itself.
            return;
        }
        (*original_)[toOriginalIndex(i)] = std::move(e);
        // The new value may fail the filter and leave the view, which shifts the view indexes
        // after it.
        if (filter_)
            recompute();
    }
    E removeAt(qsizetype i) {
        if (!filter_ && !range_)
            checkIndex(i, original_->size());
        const qsizetype pos = toOriginalIndex(i);
        E removed = original_->takeAt(pos);
        recompute();
        return removed;
    }
    E removeLast() { return removeAt(length() - 1); }
    bool remove(const E &e) {
        // A value the view does not show is left in place, even if the original list holds it.
        if (!contains(e))
            return false;
        const qsizetype pos = original_->indexOf(e);
        if (pos < 0)
            return false;
        original_->removeAt(pos);
        recompute();
        return true;
    }
    template <class Test>
    void removeWhere(Test test) {
        // Marks are taken before the loop, which shifts elements and would make positions read
        // later wrong. Hidden elements are kept without being passed to the test.
        const std::vector<bool> inView = viewMarks();
        qsizetype out = 0;
        auto &list = *original_;
        for (qsizetype i = 0; i < list.size(); ++i) {
            if (inView[size_t(i)] && test(list[i]))
                continue;
            // Kept elements close up towards the front. Removing b from [a, b, c, d] writes c to 1
            // and d to 2, and the list is cut to 3. The check avoids moving an element onto
            // itself.
            if (out != i)
                list[out] = std::move(list[i]);
            ++out;
        }
        list.resize(out);
        recompute();
    }
    void clear() {
        // Removes only what the view shows; clearFromOriginal() also drops the hidden elements.
        removeWhere([](const E &) { return true; });
    }
    template <class Test>
    void removeWhereFromOriginal(Test test) {
        original_->removeIf(test);
        recompute();
    }
    void clearFromOriginal() {
        original_->clear();
        recompute();
    }
    // Orders the whole original list (stably).
    template <class Less>
    void sort(Less less) {
        std::stable_sort(original_->begin(), original_->end(), less);
        recompute();
    }
    // Orders the whole original list by one key per element, computed once.
    template <class KeyFn, class Less>
    void sortBy(KeyFn keyOf, Less less) {
        using Key = decltype(keyOf(std::declval<const E &>()));
        auto &list = *original_;
        std::vector<std::pair<Key, qsizetype>> keyed;
        keyed.reserve(size_t(list.size()));
        for (qsizetype i = 0; i < list.size(); ++i)
            keyed.emplace_back(keyOf(list[i]), i);
        // Only keys are compared, so the stable sort leaves elements with equal keys in their
        // former order.
        std::stable_sort(keyed.begin(), keyed.end(),
                         [&](const auto &a, const auto &b) { return less(a.first, b.first); });
        QList<E> sorted;
        sorted.reserve(list.size());
        for (const auto &k : keyed)
            sorted.append(std::move(list[k.second]));
        list = std::move(sorted);
        recompute();
    }
    // Puts the original list in this order of its positions (a permutation).
    void reorder(const std::vector<qsizetype> &order) {
        // order[k] is the old position of the element that goes to k: {2, 0, 1} turns [a, b, c]
        // into [c, a, b]. Elements are moved out, so a repeated position would append a moved-from
        // element and an omitted one would lose its element.
        auto &list = *original_;
        QList<E> sorted;
        sorted.reserve(list.size());
        constexpr size_t ahead = 16; // the reads jump over the list: fetched first
        for (size_t k = 0, n = order.size(); k < n; ++k) {
            if (k + ahead < n)
                __builtin_prefetch(&list[order[k + ahead]]);
            sorted.append(std::move(list[order[k]]));
        }
        list = std::move(sorted);
        recompute();
    }
    void setLength(qsizetype n) { original_->resize(n); }
    [[noreturn]] void fillRange(qsizetype, qsizetype, const E &) { throw std::logic_error("fillRange"); }

    // Position in the original list of view index i.
    qsizetype toOriginalIndex(qsizetype i) const {
        if (!filter_ && !range_)
            return i;
        if (isEmpty())
            return i;
        const E &e = at(i);
        const qsizetype vi = viewStart() + i;
        // If the filter keeps positions 1, 3 and 4 and the range starts at 1, view index 1 is
        // filtered position 2, so original position 4.
        const qsizetype guess = filter_ ? filteredPos_[size_t(vi)] : vi;
        // The recorded position tells equal elements apart, which a search cannot. It is verified
        // because the shared list may have changed since the last recompute; only then does the
        // search for the first equal element run.
        if (guess < original_->size() && (*original_)[guess] == e)
            return guess;
        const qsizetype found = original_->indexOf(e);
        if (found < 0)
            throw FilteredListError("With the filter applied, the value cannot be found in the list by that index.");
        return found;
    }
    // Position in the original list where an insert at view index i goes.
    qsizetype toOriginalIndexForInsert(qsizetype i) const {
        if (isEmpty())
            return range_ ? range_->from : 0;
        const qsizetype last = length() - 1;
        // An index past the end goes directly after the last shown element, not at the end of the
        // original list: with positions 1 and 3 of five shown, inserting at 2 gives position 4.
        if (i > last)
            return toOriginalIndex(last) + 1;
        return toOriginalIndex(i);
    }

private:
    static void checkIndex(qsizetype i, qsizetype n) {
        if (i < 0 || i >= n)
            throw std::out_of_range("RangeError (index): Index out of range: " + std::to_string(i));
    }
    const QList<E> &source() const { return filter_ ? filtered_ : *original_; }
    qsizetype viewStart() const {
        if (!range_)
            return 0;
        const qsizetype n = source().size();
        // A start at or past the end becomes n, which leaves the view empty: with 5 elements, {3,
        // 9} shows two and {7, 9} none.
        return range_->from < 0 ? 0 : (range_->from > n - 1 ? n : range_->from);
    }
    qsizetype viewEnd() const {
        const qsizetype n = source().size();
        if (!range_)
            return n;
        const qsizetype end = range_->to < 0 ? 0 : (range_->to > n ? n : range_->to);
        // Keeps the length from going negative when the range ends before it starts: {4, 2} over 5
        // elements gives 4 for both ends.
        return std::max(end, viewStart());
    }
    // Which original positions the view shows.
    std::vector<bool> viewMarks() const {
        std::vector<bool> marks(size_t(original_->size()), !filter_ && !range_);
        if (!filter_ && !range_)
            return marks;
        for (qsizetype vi = viewStart(), end = viewEnd(); vi < end; ++vi) {
            const qsizetype pos = filter_ ? filteredPos_[size_t(vi)] : vi;
            // Recorded positions can lie past the end if the shared list shrank since the last
            // recompute.
            if (pos < original_->size())
                marks[size_t(pos)] = true;
        }
        return marks;
    }
    void recompute() {
        // Cleared before the filter check, so that removing the filter also releases the copied
        // elements.
        filtered_.clear();
        filteredPos_.clear();
        if (!filter_)
            return;
        const auto &list = *original_;
        constexpr qsizetype ahead = 16;
        for (qsizetype i = 0, n = list.size(); i < n; ++i) {
            if (ahead_)
                ahead_(list, i);
            else if (i + ahead < n)
                filteredListPrefetch(list[i + ahead]);
            if (filter_(list[i])) {
                filtered_.append(list[i]);
                // Appended together with the element, so filtered_[k] came from original position
                // filteredPos_[k].
                filteredPos_.push_back(i);
            }
        }
    }

    // Copying a FilteredList shares this list but not the cached view, so a change through one
    // copy needs update() on the other when that one has a filter.
    std::shared_ptr<QList<E>> original_;
    Filter filter_;
    Ahead ahead_;
    QList<E> filtered_;
    std::vector<qsizetype> filteredPos_;
    std::optional<FilteredListRange> range_;
};
