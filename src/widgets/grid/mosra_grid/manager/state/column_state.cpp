// Columns: display order, frozen parts, hiding, sorting, moving, sizing and groups.
#include "widgets/grid/mosra_grid/manager/mosra_grid_state_manager.h"

#include "widgets/grid/mosra_grid/helper/mosra_column_group_helper.h"
#include "widgets/grid/mosra_grid/helper/mosra_value.h"

#include <QDate>
#include <algorithm>
#include <bit>
#include <deque>
#include <memory>

namespace mosra_sort {

// A stable sort by a key of `words` 64-bit words (the first the most
// significant), at most `Bits` bits a digit: linear in the rows, where a
// comparison sort grows by n log n and its comparisons jump over the memory.
// A part larger than the caches is first split by its leading varying bits,
// as many as bring its parts to about the caches' size (a fixed wide digit
// left a million keys in thousands of tiny parts, each paying for the whole
// digit's counts on every pass), so the passes over the rest of the key run
// in the caches. Bits the same for every key of a part are skipped. Short
// lists go by a stable comparison sort of the same keys.
template <int Bits, class T, class KeyOf>
class RadixSorter {
public:
    RadixSorter(int words, KeyOf keyOf) : words_(words), keyOf_(keyOf), count_(size_t(1) << Bits) {}

    void sort(std::vector<T> &v) {
        if (v.size() < 2)
            return;
        if (v.size() < 2048) {
            std::stable_sort(v.begin(), v.end(), [&](const T &a, const T &b) { return less(a, b); });
            return;
        }
        // written before it is read: not cleared first
        const auto tmp = std::make_unique_for_overwrite<T[]>(v.size());
        sortPart(v.data(), tmp.get(), v.size(), 0);
    }

private:
    // elements whose passes (the part and its copy) stay in a core's cache
    static constexpr size_t kInCache = std::max<size_t>((size_t(1) << 19) / sizeof(T), 4096);
    static constexpr size_t kFew = 32; // placed one by one

    bool less(const T &a, const T &b) const {
        for (int w = 0; w < words_; ++w)
            if (const quint64 x = keyOf_(a, w), y = keyOf_(b, w); x != y)
                return x < y;
        return false;
    }
    // `width` (1..Bits) bits of the key from bit `from`, counted from the top of the first word.
    quint64 bitsOf(const T &e, int from, int width) const {
        const int w = from >> 6, at = from & 63;
        quint64 top = keyOf_(e, w) << at;
        if (at + width > 64)
            top |= keyOf_(e, w + 1) >> (64 - at);
        return top >> (64 - width);
    }
    // The first bit from `from` on in which the keys differ; the key's length when they are all equal.
    int firstVarying(const T *a, size_t n, int from) const {
        for (int w = from >> 6; w < words_; ++w) {
            quint64 all = ~quint64(0), any = 0;
            for (size_t i = 0; i < n; ++i) {
                const quint64 k = keyOf_(a[i], w);
                all &= k;
                any |= k;
            }
            quint64 differ = all ^ any;
            if (w == from >> 6)
                differ &= ~quint64(0) >> (from & 63);
            if (differ)
                return w * 64 + std::countl_zero(differ);
        }
        return words_ * 64;
    }
    // Counts the digit's values; false when they are all one.
    bool count(const T *a, size_t n, int from, int width) {
        std::fill_n(count_.begin(), size_t(1) << width, 0);
        for (size_t i = 0; i < n; ++i)
            ++count_[size_t(bitsOf(a[i], from, width))];
        return count_[size_t(bitsOf(a[0], from, width))] != n;
    }
    void offsets(int width) {
        quint32 sum = 0;
        for (size_t b = 0, m = size_t(1) << width; b < m; ++b) {
            const quint32 t = count_[b];
            count_[b] = sum;
            sum += t;
        }
    }
    void insertionSort(T *a, size_t n) const {
        for (size_t i = 1; i < n; ++i) {
            T e = a[i];
            size_t j = i;
            for (; j > 0 && less(e, a[j - 1]); --j)
                a[j] = a[j - 1];
            a[j] = e;
        }
    }
    void sortPart(T *a, T *tmp, size_t n, int from) {
        if (n <= kFew) {
            insertionSort(a, n);
            return;
        }
        const int bits = words_ * 64;
        from = firstVarying(a, n, from);
        if (from >= bits)
            return;
        if (n <= kInCache) {
            // the rest of the key, least significant digit first, between a and tmp
            T *src = a, *to = tmp;
            for (int end = bits; end > from; end -= Bits) {
                const int start = std::max(from, end - Bits), width = end - start;
                if (!count(src, n, start, width))
                    continue;
                offsets(width);
                for (size_t i = 0; i < n; ++i)
                    to[count_[size_t(bitsOf(src[i], start, width))]++] = src[i];
                std::swap(src, to);
            }
            if (src != a)
                std::copy(src, src + n, a);
            return;
        }
        // enough leading bits for parts of about half the cache's size, if the keys spread evenly
        const int width = std::min({Bits, bits - from, int(std::bit_width(n / (kInCache / 2)))});
        count(a, n, from, width);
        std::vector<quint32> sizes(count_.begin(), count_.begin() + (qsizetype(1) << width));
        offsets(width);
        for (size_t i = 0; i < n; ++i)
            tmp[count_[size_t(bitsOf(a[i], from, width))]++] = a[i];
        std::copy(tmp, tmp + n, a);
        size_t at = 0;
        for (const quint32 size : sizes) {
            if (size > 1)
                sortPart(a + at, tmp + at, size, from + width);
            at += size;
        }
    }

    int words_;
    KeyOf keyOf_;
    std::vector<quint32> count_;
};

template <int Bits, class T, class KeyOf>
void radixSort(std::vector<T> &v, int words, KeyOf keyOf) {
    RadixSorter<Bits, T, KeyOf>(words, keyOf).sort(v);
}

// A double as an unsigned number of the same order (-0 as 0).
inline quint64 orderBits(double d) {
    if (d == 0)
        d = 0;
    const quint64 b = std::bit_cast<quint64>(d);
    return b & (quint64(1) << 63) ? ~b : b | (quint64(1) << 63);
}

} // namespace mosra_sort

// ---- queries

QList<int> MosraGridStateManager::columnIndexes() const {
    QList<int> out;
    for (int i = 0, n = int(refColumns_.length()); i < n; ++i)
        out.append(i);
    return out;
}

QList<int> MosraGridStateManager::columnIndexesForShowFrozen() const {
    QList<int> start, body, end;
    int i = 0;
    for (const MosraColumnPtr &c : refColumns_) {
        (c->frozen == MosraColumnFrozen::start ? start : c->frozen == MosraColumnFrozen::end ? end : body).append(i);
        ++i;
    }
    return start + body + end;
}

QList<int> MosraGridStateManager::columnIndexesByShowFrozen() const {
    return showFrozenColumn_ ? columnIndexesForShowFrozen() : columnIndexes();
}

std::optional<int> MosraGridStateManager::columnIndex(const MosraColumn &column) const {
    const QList<int> indexes = columnIndexesByShowFrozen();
    for (int p = 0; p < indexes.size(); ++p)
        if (refColumns_[indexes[p]]->field == column.field)
            return p;
    return std::nullopt;
}

MosraColumnPtr MosraGridStateManager::columnAtPosition(int columnIdx) const {
    const QList<int> indexes = columnIndexesByShowFrozen();
    if (columnIdx < 0 || columnIdx >= indexes.size())
        return nullptr;
    return refColumns_[indexes[columnIdx]];
}

MosraColumnPtr MosraGridStateManager::currentColumn() const {
    if (!currentCell_ || !currentCell_->hasColumn())
        return nullptr;
    const MosraColumn *c = &currentCell_->column();
    for (const MosraColumnPtr &p : refColumns_.originalRef())
        if (p.get() == c)
            return p;
    return nullptr;
}

std::optional<QString> MosraGridStateManager::currentColumnField() const {
    const auto c = currentColumn();
    return c ? std::optional<QString>(c->field) : std::nullopt;
}

bool MosraGridStateManager::hasSortedColumn() const {
    for (const MosraColumnPtr &c : refColumns_)
        if (c->sort != MosraColumnSort::none)
            return true;
    return false;
}

namespace {
QList<MosraColumnPtr> withFrozen(const FilteredList<MosraColumnPtr> &columns, MosraColumnFrozen frozen) {
    QList<MosraColumnPtr> out;
    for (const MosraColumnPtr &c : columns)
        if (c->frozen == frozen)
            out.append(c);
    return out;
}
double widthOf(const FilteredList<MosraColumnPtr> &columns, MosraColumnFrozen frozen) {
    double w = 0;
    for (const MosraColumnPtr &c : columns)
        if (c->frozen == frozen)
            w += c->width;
    return w;
}
} // namespace

QList<MosraColumnPtr> MosraGridStateManager::leftFrozenColumns() const {
    return withFrozen(refColumns_, MosraColumnFrozen::start);
}
QList<MosraColumnPtr> MosraGridStateManager::rightFrozenColumns() const {
    return withFrozen(refColumns_, MosraColumnFrozen::end);
}
QList<MosraColumnPtr> MosraGridStateManager::bodyColumns() const {
    return showFrozenColumn_ ? withFrozen(refColumns_, MosraColumnFrozen::none) : refColumns_.toList();
}
double MosraGridStateManager::leftFrozenColumnsWidth() const { return widthOf(refColumns_, MosraColumnFrozen::start); }
double MosraGridStateManager::rightFrozenColumnsWidth() const { return widthOf(refColumns_, MosraColumnFrozen::end); }

// ---- limits (true: refuse). Before the first layout nothing is refused.

bool MosraGridStateManager::limitToggleFrozenColumn(const MosraColumn &column, MosraColumnFrozen frozen) const {
    if (column.frozen != MosraColumnFrozen::none)
        return false;
    return frozen != MosraColumnFrozen::none && maxWidth_ && !enoughFrozenColumnsWidth(*maxWidth_ - column.width);
}

bool MosraGridStateManager::limitHideColumn(const MosraColumn &column, bool hide, double accumulateWidth) const {
    if (hide)
        return false;
    return column.frozen != MosraColumnFrozen::none && maxWidth_ &&
           !enoughFrozenColumnsWidth(*maxWidth_ - (column.width + accumulateWidth));
}

bool MosraGridStateManager::limitMoveColumn(const MosraColumn &column, const MosraColumn &target) const {
    if (shownFrozen(column) != MosraColumnFrozen::none)
        return false;
    return shownFrozen(target) != MosraColumnFrozen::none && maxWidth_ &&
           !enoughFrozenColumnsWidth(*maxWidth_ - column.width);
}

bool MosraGridStateManager::limitResizeColumn(const MosraColumn &column, double offset) const {
    return offset > 0 && shownFrozen(column) != MosraColumnFrozen::none && maxWidth_ &&
           !enoughFrozenColumnsWidth(*maxWidth_ - offset);
}

// ---- changes

void MosraGridStateManager::hideColumn(const MosraColumnPtr &column, bool hide, bool notify) {
    if (column->hide == hide)
        return;
    if (!hide && limitHideColumn(*column, false))
        column->frozen = MosraColumnFrozen::none;
    column->hide = hide;
    refColumns_.update();
    resetCurrentState(false);
    resetShowFrozenColumn();
    updateVisibilityLayout();
    if (notify)
        notifyListeners();
}

void MosraGridStateManager::toggleFrozenColumn(const MosraColumnPtr &column, MosraColumnFrozen frozen) {
    if (limitToggleFrozenColumn(*column, frozen))
        return;
    column->frozen = column->frozen != MosraColumnFrozen::none ? MosraColumnFrozen::none : frozen;
    resetCurrentState(false);
    resetShowFrozenColumn();
    updateVisibilityLayout();
    notifyListeners();
}

void MosraGridStateManager::moveColumn(const MosraColumnPtr &column, const MosraColumnPtr &target) {
    if (limitMoveColumn(*column, *target))
        return;
    qsizetype from = -1, to = -1;
    for (qsizetype i = 0; i < refColumns_.length(); ++i) {
        if (refColumns_[i]->key == column->key)
            from = i;
        if (refColumns_[i]->key == target->key)
            to = i;
    }
    if (from < 0 || to < 0)
        return;
    using F = MosraColumnFrozen;
    const F fc = shownFrozen(*column), ft = shownFrozen(*target);
    qsizetype at = to;
    if (fc == ft)
        at = to;
    else if (ft == F::end && to < from)
        at = to + 1;
    else if (ft == F::start && from < to)
        at = to - 1;
    else if (fc == F::start && to < from)
        at = to + 1;
    else if (fc == F::end && from < to)
        at = to - 1;
    // While frozen parts are not shown the columns keep their frozen sides.
    if (showFrozenColumn_)
        column->frozen = target->frozen;
    const MosraColumnPtr moved = refColumns_.removeAt(from);
    refColumns_.insert(at, moved);
    updateCurrentCellPosition();
    resetShowFrozenColumn();
    updateVisibilityLayout();
    notifyListeners();
}

void MosraGridStateManager::toggleSortColumn(const MosraColumnPtr &column) {
    switch (column->sort) {
    case MosraColumnSort::none: sortAscending(column); break;
    case MosraColumnSort::ascending: sortDescending(column); break;
    case MosraColumnSort::descending: sortBySortIdx(); break;
    }
    updateCurrentCellPosition();
    notifyListeners();
}

void MosraGridStateManager::sortAscending(const MosraColumnPtr &column, bool notify) {
    for (const MosraColumnPtr &c : refColumns_.originalRef())
        c->sort = MosraColumnSort::none;
    column->sort = MosraColumnSort::ascending;
    sortRowsBy(column, false);
    if (notify)
        notifyListeners();
}

void MosraGridStateManager::sortDescending(const MosraColumnPtr &column, bool notify) {
    for (const MosraColumnPtr &c : refColumns_.originalRef())
        c->sort = MosraColumnSort::none;
    column->sort = MosraColumnSort::descending;
    sortRowsBy(column, true);
    if (notify)
        notifyListeners();
}

void MosraGridStateManager::sortBySortIdx(bool notify) {
    for (const MosraColumnPtr &c : refColumns_.originalRef())
        c->sort = MosraColumnSort::none;
    refRows_.sortBy([](const MosraRowPtr &r) { return r->sortIdx; },
                    [](const std::optional<int> &a, const std::optional<int> &b) {
                        if (a.has_value() != b.has_value())
                            return !a.has_value();
                        return a && *a < *b;
                    });
    if (notify)
        notifyListeners();
}

void MosraGridStateManager::sortRowsBy(const MosraColumnPtr &column, bool descending) {
    const MosraColumnType &type = *column->type;
    const QList<MosraRowPtr> &all = refRows_.originalRef();
    MosraFieldLookup lookup(column->field);
    // Each row's sort value, once; none is kept apart and sorts first. A
    // cell whose cached sort value is its compare value is read in place
    // where that value is the cell's own (or, in a decimal column, orders
    // as the cell's own value does).
    const MosraColumnTypeKind kind = type.kind();
    const auto valueIsCompareValue = [](const MosraColumnType &t) {
        const MosraColumnTypeKind k = t.kind();
        return k != MosraColumnTypeKind::integer && k != MosraColumnTypeKind::decimal && k != MosraColumnTypeKind::date;
    };
    const bool byNumber = type.ordersByNumber();
    std::vector<qsizetype> order, nones;
    order.reserve(size_t(all.size()));
    // Ordered by number: each number's order bits (flipped when descending) and its row.
    struct NumberKey {
        quint64 key;
        quint32 index;
    };
    const quint64 flip = descending ? ~quint64(0) : 0;
    const auto numberKey = [flip](double d, qsizetype i) { return NumberKey{mosra_sort::orderBits(d) ^ flip, quint32(i)}; };
    std::vector<NumberKey> numbers;
    std::vector<const QVariant *> values;              // otherwise
    std::deque<QVariant> made; // sort values that are not the cells' own
    if (byNumber)
        numbers.reserve(size_t(all.size()));
    else
        values.assign(size_t(all.size()), nullptr);
    bool allDays = kind == MosraColumnTypeKind::date;
    // Texts other than dates are keyed as they are read (below).
    const bool byText = !byNumber && kind != MosraColumnTypeKind::date;
    std::vector<char16_t> chars;
    struct TextKey {
        quint64 head[2];
        quint32 at;
        quint32 length;
        quint32 index;
    };
    std::vector<TextKey> keyed;
    QString own;
    // The texts are copied side by side and their first eight code units
    // packed into two numbers, which a radix sort orders in passes over the
    // keys alone (linear in the rows).
    const auto keyText = [&](const QVariant &v, qsizetype i) {
        const QString *s = MosraValue::stringIf(v);
        if (!s) {
            own = MosraValue::text(v);
            s = &own;
        }
        const auto *u = reinterpret_cast<const char16_t *>(s->utf16());
        const qsizetype n = s->size();
        quint64 head[2] = {0, 0};
        for (qsizetype k = 0; k < 8; ++k)
            head[k / 4] = (head[k / 4] << 16) | (k < n ? quint64(u[k]) : 0);
        keyed.push_back({{head[0] ^ flip, head[1] ^ flip}, quint32(chars.size()), quint32(n), quint32(i)});
        chars.insert(chars.end(), u, u + n);
    };
    if (byText) {
        keyed.reserve(size_t(all.size()));
        chars.reserve(size_t(all.size()) * 8);
        values.clear();
    }
    MosraCellsAhead ahead(column->field);
    for (qsizetype i = 0; i < all.size(); ++i) {
        ahead(all, i);
        MosraCell *cell = lookup(*all[i]);
        const MosraColumn *linked = cell ? all[i]->columnOfCell(all[i]->indexOfCell(cell)) : nullptr;
        if (!linked) {
            if (byNumber || byText)
                nones.push_back(i);
            continue;
        }
        const QVariant *v = nullptr;
        if (!cell->hasSortValue()) {
            v = &made.emplace_back(cell->valueForSorting());
        } else if (cell->sortsByCompareValue() && valueIsCompareValue(*linked->type)) {
            v = &cell->value();
        } else if (byNumber && cell->sortsByCompareValue() && linked->type.get() == &type &&
                   kind == MosraColumnTypeKind::decimal) {
            numbers.push_back(numberKey(type.orderNumber(cell->value()), i)); // a real's compare value orders as the value
            continue;
        } else {
            v = &made.emplace_back(cell->sortValue());
        }
        if (v->isNull()) {
            if (byNumber || byText)
                nones.push_back(i);
            continue;
        }
        if (byText) {
            keyText(*v, i);
            if (!made.empty() && v == &made.back())
                made.pop_back();
            continue;
        }
        if (byNumber) {
            numbers.push_back(numberKey(type.orderNumber(*v), i));
            if (!made.empty() && v == &made.back())
                made.pop_back(); // read: not needed any more
            continue;
        }
        values[size_t(i)] = v;
        allDays = allDays && MosraValue::typeIdOf(*v) == QMetaType::QDate;
    }
    // Keys are made once per row and compared plainly, so the order is a
    // strict weak one; stable, so equal values keep their order.
    // By the numbers' order bits, radix-sorted: stable, so equal values keep
    // their order either way.
    auto sortKeyed = [&](std::vector<NumberKey> &keyed) {
        mosra_sort::radixSort<11>(keyed, 1, [](const NumberKey &k, int) { return k.key; });
        for (const NumberKey &k : keyed)
            order.push_back(k.index);
    };
    if (byNumber) {
        sortKeyed(numbers);
    } else if (allDays) {
        // Dates order by their text, which is the order of the day numbers.
        std::vector<NumberKey> keyed;
        keyed.reserve(values.size());
        for (size_t i = 0; i < values.size(); ++i) {
            if (!values[i])
                nones.push_back(qsizetype(i));
            else
                keyed.push_back(numberKey(double(values[i]->toDate().toJulianDay()), qsizetype(i)));
        }
        sortKeyed(keyed);
    } else {
        // Stable, so equal texts keep their order; descending flips the
        // numbers, so there too equal texts keep theirs.
        // Within a run of equal keys the next eight code units become the
        // keys, and so on, so long common beginnings cost passes, not
        // comparisons; short runs compare their whole texts.
        const char16_t *base = chars.data();
        const auto textOf = [base](const TextKey &k) { return QStringView(base + k.at, qsizetype(k.length)); };
        const auto rekey = [&](TextKey &k, quint32 from) {
            quint64 head[2] = {0, 0};
            const char16_t *u = base + k.at;
            for (quint32 j = 0; j < 8; ++j)
                head[j / 4] = (head[j / 4] << 16) | (from + j < k.length ? quint64(u[from + j]) : 0);
            k.head[0] = head[0] ^ flip;
            k.head[1] = head[1] ^ flip;
        };
        const auto keyOf = [](const TextKey &k, int w) { return k.head[w]; };
        mosra_sort::radixSort<16>(keyed, 2, keyOf);
        struct Run {
            size_t a, b;
            quint32 from; // code units the run's texts agree in
        };
        std::vector<Run> runs{{0, keyed.size(), 0}};
        std::vector<TextKey> part;
        while (!runs.empty()) {
            const Run run = runs.back();
            runs.pop_back();
            for (size_t a = run.a; a < run.b;) {
                size_t b = a + 1;
                const quint32 end = run.from + 8;
                bool past = keyed[a].length > end; // a text goes on past the keys
                bool lengths = false;              // texts of other lengths (a zero unit pads as the keys do)
                while (b < run.b && keyed[b].head[0] == keyed[a].head[0] && keyed[b].head[1] == keyed[a].head[1]) {
                    past = past || keyed[b].length > end;
                    lengths = lengths || keyed[b].length != keyed[a].length;
                    ++b;
                }
                // equal keys of texts of one length that end within them are equal texts
                if (b - a > 1 && (past || lengths)) {
                    if (b - a <= 16 || !past) {
                        std::stable_sort(keyed.begin() + qsizetype(a), keyed.begin() + qsizetype(b),
                                         [&](const TextKey &x, const TextKey &y) {
                                             const int c = textOf(x).compare(textOf(y));
                                             return descending ? c > 0 : c < 0;
                                         });
                    } else {
                        const quint32 from = end;
                        part.assign(keyed.begin() + qsizetype(a), keyed.begin() + qsizetype(b));
                        for (TextKey &k : part)
                            rekey(k, from);
                        mosra_sort::radixSort<16>(part, 2, keyOf);
                        std::copy(part.begin(), part.end(), keyed.begin() + qsizetype(a));
                        runs.push_back({a, b, from});
                    }
                }
                a = b;
            }
        }
        for (const TextKey &k : keyed)
            order.push_back(k.index);
    }
    order.insert(descending ? order.end() : order.begin(), nones.begin(), nones.end());
    refRows_.reorder(order);
}

// ---- sizing

std::unique_ptr<MosraResize<MosraColumnPtr>>
MosraGridStateManager::getColumnsResizeHelper(const MosraColumn &column, const QList<MosraColumnPtr> &columns,
                                              double offset) const {
    const quint64 key = column.key;
    return MosraResizeHelper::items<MosraColumnPtr>(
        offset, columns,
        {.isMainItem = [key](const MosraColumnPtr &c) { return c->key == key; },
         .getItemSize = [](const MosraColumnPtr &c) { return c->width; },
         .getItemMinSize = [](const MosraColumnPtr &c) { return c->minWidth; },
         .setItemSize = [](const MosraColumnPtr &c, double s) { c->width = s; }},
        columnsResizeMode());
}

bool MosraGridStateManager::updateResizeColumns(const MosraColumn &column, double offset) {
    if (offset == 0 || columnsResizeMode() != MosraResizeMode::pushAndPull)
        return false;
    const QList<MosraColumnPtr> items =
        showFrozenColumn_ ? leftFrozenColumns() + bodyColumns() + rightFrozenColumns() : columns();
    return getColumnsResizeHelper(column, items, offset)->update();
}

void MosraGridStateManager::resizeColumn(const MosraColumnPtr &column, double offset) {
    if (columnsResizeMode() == MosraResizeMode::none || !column->enableDropToResize)
        return;
    if (limitResizeColumn(*column, offset))
        return;
    if (columnsResizeMode() == MosraResizeMode::normal) {
        const double width = std::max(column->minWidth, column->width + offset);
        const bool hitMinimum = width != column->width + offset;
        column->width = width;
        if (hitMinimum)
            return;
    } else if (!updateResizeColumns(*column, offset)) {
        return;
    }
    deactivateColumnsAutoSize();
    notifyResizingListeners();
    scrollByDirection(MosraMoveDirection::right, correctHorizontalOffset());
}

// ---- groups

void MosraGridStateManager::setRefColumnGroups(FilteredList<MosraColumnGroupPtr> groups) {
    if (!groups.isEmpty())
        showColumnGroups_ = true;
    refColumnGroups_ = std::move(groups);
    if (refColumnGroups_->isEmpty())
        return;
    const QList<MosraColumnGroupPtr> list = refColumnGroups_->toList();
    for (const MosraColumnPtr &c : refColumns_)
        c->group = MosraColumnGroupHelper::getParentGroupIfExistsFromList(list, c->field);
}

QList<MosraColumnGroupPtr> MosraGridStateManager::columnGroups() const {
    return refColumnGroups_ ? refColumnGroups_->toList() : QList<MosraColumnGroupPtr>();
}

bool MosraGridStateManager::hasColumnGroups() const { return refColumnGroups_ && !refColumnGroups_->isEmpty(); }

int MosraGridStateManager::columnGroupDepth(const QList<MosraColumnGroupPtr> &groups) const {
    return MosraColumnGroupHelper::maxDepth(groups);
}

QList<MosraColumnGroupPair> MosraGridStateManager::separateLinkedGroup(const QList<MosraColumnGroupPtr> &groups,
                                                                       const QList<MosraColumnPtr> &columns) const {
    return MosraColumnGroupHelper::separateLinkedGroup(groups, columns);
}
