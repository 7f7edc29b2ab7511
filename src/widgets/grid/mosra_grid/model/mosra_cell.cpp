/*
 * Stores grid rows with their cells close together: a row, its shared count and its cells share
 * one allocation, or a part of a larger block made for many rows. A cell holds only its value and
 * a pointer to its row, and finds its key, column and kept sort value through its place there. A
 * row from createFrom has its cells at once, while one from createUnread holds a source and an
 * item until make() lets a single thread build them. Creation passes the cell count and the cells'
 * address through thread-local variables, so these must be set right before the allocation.
 */
#include "widgets/grid/mosra_grid/model/mosra_cell.h"

#include "widgets/grid/mosra_grid/helper/mosra_value.h"
#include "widgets/grid/mosra_grid/model/mosra_column.h"
#include "widgets/grid/mosra_grid/model/mosra_key.h"
#include "widgets/grid/mosra_grid/model/mosra_row.h"

#include <QVarLengthArray>

#include <algorithm>
#include <atomic>
#include <cstring>
#include <stdexcept>

// An alignment of 4 leaves two zero bits in a row's address, enough for the three marks none,
// compareValue and kept.
static_assert(alignof(MosraRow) >= 4, "a cell keeps its sort cache in its row pointer's low bits");

// Takes the value by copying its bytes, without running QVariant's move constructor, which is
// allowed only for a relocatable type.
MosraCell::MosraCell(Taken, QVariant &from, MosraRow *row) noexcept : rowAndCache_(quintptr(row)) {
    static_assert(QTypeInfo<QVariant>::isRelocatable);
    static const QVariant empty;
    // value_ holds nothing yet: it is overwritten, not destroyed
    std::memcpy(static_cast<void *>(&value_), static_cast<const void *>(&from), sizeof(QVariant));
    // The source becomes an empty value; otherwise both would destroy the same data.
    std::memcpy(static_cast<void *>(&from), static_cast<const void *>(&empty), sizeof(QVariant));
}

quint64 MosraCell::key() const {
    const MosraRow *row = holder();
    // The row reserved one id for itself and one for each cell, so these keys do not collide: in a
    // row with key 100 the cell at index 2 has key 103. A cell outside a row has key 0.
    return row ? row->key() + 1 + quint64(row->indexOfCell(this)) : 0;
}

void MosraCell::setValue(const QVariant &value) {
    // An equal value keeps the cached sort value and leaves the row's revision alone.
    if (MosraValue::equals(value_, value))
        return;
    value_ = value;
    dropSortValue();
    if (MosraRow *row = holder())
        row->noteValueChange();
}

// Unlike setValue it does not compare, so even an equal value counts as a change.
void MosraCell::replaceValue(QVariant v) {
    value_ = std::move(v);
    dropSortValue();
    if (MosraRow *row = holder())
        row->noteValueChange();
}

// Needs a row and does not check for one; the callers here test holder() first.
int MosraCell::indexInRow() const { return holder()->indexOfCell(this); }

bool MosraCell::hasColumn() const { return holder() && holder()->columnOfCell(indexInRow()); }

MosraColumn &MosraCell::column() const {
    MosraColumn *c = holder() ? holder()->columnOfCell(indexInRow()) : nullptr;
    if (!c)
        throw std::logic_error("MosraCell: column read before the row was handed to a grid");
    return *c;
}

MosraRow &MosraCell::row() const {
    // Being in a row is not enough: the row must also know the cell's column.
    if (!hasColumn())
        throw std::logic_error("MosraCell: row read before the row was handed to a grid");
    return *holder();
}

QVariant MosraCell::sortValue() const {
    switch (SortCache(sortCacheBits())) {
    // Nothing is stored for this mark; the value is computed from value_ on each call. Only
    // formatted values are kept, in the row.
    case SortCache::compareValue: return column().type->makeCompareValue(value_);
    case SortCache::kept: {
        const QVariant *v = holder() ? holder()->keptSortValue(indexInRow()) : nullptr;
        return v ? *v : QVariant();
    }
    case SortCache::none: break;
    }
    return {};
}

void MosraCell::setSortValue(QVariant v) {
    if (!holder())
        throw std::logic_error("MosraCell: a sort value kept outside a row");
    holder()->keepSortValue(indexInRow(), std::move(v));
    setSortCache(SortCache::kept);
}

void MosraCell::dropSortValue() {
    // Only a kept value has an entry in the row; for the other marks clearing the bits is enough.
    if (sortCacheBits() == quintptr(SortCache::kept) && holder())
        holder()->dropKeptSortValue(indexInRow());
    setSortCache(SortCache::none);
}

QVariant MosraCell::valueForSorting() {
    if (hasSortValue())
        return sortValue();
    MosraColumn &col = column();
    // A formatter's result is kept so that sorting does not format the cell again for each
    // comparison. Null values skip the formatter.
    if (col.formatter && !value_.isNull()) {
        setSortValue(col.formatter(*this));
        return sortValue();
    }
    setSortValueToCompareValue();
    return col.type->makeCompareValue(value_);
}

// ---- row

std::shared_ptr<const MosraRowFields> MosraRowFields::of(const QStringList &names) {
    return std::make_shared<const MosraRowFields>(names);
}

MosraRowFields::MosraRowFields(const QStringList &names) : names_(names) {
    index_.reserve(names.size());
    // Runs backwards so that the first of several equal names wins: for a, b, a the entry for a is
    // set to 2 and then overwritten with 0.
    for (int i = int(names.size()) - 1; i >= 0; --i)
        index_.insert(names[i], i);
}

// Takes the address of the thread-local pointer, not its value: the arguments are evaluated before
// the allocation that sets it, and it is read only here, afterwards.
MosraRow::MosraRow(Made, MosraRowFieldsPtr fields, MosraCell *const *room)
    : key_(mosraNewIds(quint64(fields->count()) + 1)), fields_(std::move(fields)), cells_(*room) {}

MosraRow::~MosraRow() {
    MosraCell *const cells = cells_.load(std::memory_order_acquire);
    if (!cells) {
        unread()->~Unread(); // never read
        return;
    }
    for (int i = cellCount_ - 1; i >= 0; --i)
        cells[i].~MosraCell();
    // Cells made later by makeCells have their own allocation; those inside the row's block go
    // with it.
    if (cells != inBlock())
        ::operator delete(cells);
}

MosraCell *MosraRow::make() const {
    // The first thread to arrive gets false and makes the cells; others get true and wait below.
    if (!making_.exchange(true, std::memory_order_acquire)) {
        MosraCell *const made = const_cast<MosraRow *>(this)->makeCells();
        // Release pairs with the acquire loads, so a thread that sees the pointer also sees
        // finished cells.
        cells_.store(made, std::memory_order_release);
        cells_.notify_all();
        return made;
    }
    // another thread is making them
    MosraCell *made = cells_.load(std::memory_order_acquire);
    for (; !made; made = cells_.load(std::memory_order_acquire))
        cells_.wait(nullptr, std::memory_order_acquire);
    return made;
}

// The cells are let be seen only once whole: until then this thread alone
// touches them (the plan changes values and cache marks, never asks a cell's place).
MosraCell *MosraRow::makeCells() {
    const int n = cellCount_;
    Unread &from = *unread();
    // Without a source these stay empty values, and the cells are made all the same.
    QVarLengthArray<QVariant, 32> values(n);
    if (from.source)
        from.source->valuesOf(from.item, values.data(), n);
    auto *cells = static_cast<MosraCell *>(::operator new(size_t(std::max(n, 1)) * sizeof(MosraCell)));
    for (int i = 0; i < n; ++i)
        new (cells + i) MosraCell(MosraCell::Taken{}, values[i], this);
    // as the grid would have when it took the row: no value changed since
    const quint32 revision = valueRevision_;
    if (const MosraCellsPlan *plan = from.source ? from.source->cellsPlan().get() : nullptr) {
        for (const int i : plan->compareCells)
            cells[i].setSortValueToCompareValue();
        for (const auto &[i, column] : plan->formatCells)
            plan->format(*column, cells[i]);
    }
    valueRevision_ = revision;
    // Only now, since the source in it keeps the plan used above alive.
    from.~Unread();
    return cells;
}

void MosraRow::planCells(const MosraCellsPlanPtr &plan) {
    // A row that has its cells no longer needs a plan. The plan is stored in the source, so rows
    // sharing one set it once.
    if (cells_.load(std::memory_order_relaxed))
        return;
    const MosraRowSourcePtr &source = unread()->source;
    if (source && source->cellsPlan() != plan)
        source->planCells(plan);
}

namespace {

// Where the cells of the row being made go: set by its block's allocation,
// read by the row's constructor right after, on the same thread.
thread_local MosraCell *tRowRoom = nullptr;
// How many cells the next block needs room for; allocate() is told only the number of objects, not
// of cells.
thread_local int tRowCells = 0;

// A row block's bytes at the most beyond its cells: the shared count and
// the row, rounded up.
constexpr size_t kRowHeadRoom = (sizeof(MosraRow) + 64 + 15) / 16 * 16;

// One block for many rows (see MosraRowRoomScope): handed out in order,
// freed whole when its maker and every row in it have let go.
class alignas(16) MosraRowRoom {
public:
    static MosraRowRoom *make(size_t bytes) {
        void *p = ::operator new(sizeof(MosraRowRoom) + bytes);
        return new (p) MosraRowRoom(bytes);
    }
    bool fits(size_t bytes) const { return used_ + (bytes + 15) / 16 * 16 <= size_; }
    // The caller must have asked fits() first. Each piece adds a reference, which its row gives
    // back through release().
    void *take(size_t bytes) {
        void *p = reinterpret_cast<char *>(this + 1) + used_;
        used_ += (bytes + 15) / 16 * 16;
        refs_.fetch_add(1, std::memory_order_relaxed);
        return p;
    }
    void release() {
        if (refs_.fetch_sub(1, std::memory_order_acq_rel) == 1) {
            this->~MosraRowRoom();
            ::operator delete(this);
        }
    }

private:
    explicit MosraRowRoom(size_t size) : size_(size) {}
    std::atomic<qint64> refs_{1}; // the maker's
    // Not atomic, unlike refs_: pieces are taken only through the thread-local tRowsRoom, while
    // rows may be freed on other threads.
    size_t used_ = 0;
    size_t size_;
};
static_assert(sizeof(MosraRowRoom) % 16 == 0);

thread_local MosraRowRoom *tRowsRoom = nullptr;

// Gives the shared count and the row room for the cells after them, in one
// allocation, from the thread's room when the row was let in it.
template <class T>
struct MosraRowBlock {
    using value_type = T;
    MosraRowRoom *room = nullptr;
    MosraRowBlock() = default;
    explicit MosraRowBlock(MosraRowRoom *r) : room(r) {}
    // allocate_shared converts the allocator to its own block type; the room has to come along so
    // that deallocate knows where the memory came from.
    template <class U>
    MosraRowBlock(const MosraRowBlock<U> &o) : room(o.room) {}
    static size_t head(size_t n) {
        const size_t a = alignof(MosraCell);
        // Rounds up to the cells' alignment: with 8, a head of 100 bytes becomes 104.
        return (n * sizeof(T) + a - 1) / a * a;
    }
    T *allocate(size_t n) {
        static_assert(alignof(T) <= alignof(std::max_align_t));
        const size_t bytes = head(n) + size_t(tRowCells) * sizeof(MosraCell);
        char *p;
        // fits() was asked with the estimate from mosraRowBytes, so the real block must not be
        // larger.
        static_assert(sizeof(T) <= kRowHeadRoom);
        if (room) {
            Q_ASSERT(n == 1);
            p = static_cast<char *>(room->take(bytes));
        } else {
            p = static_cast<char *>(::operator new(bytes));
        }
        tRowRoom = reinterpret_cast<MosraCell *>(p + head(n));
        return reinterpret_cast<T *>(p);
    }
    void deallocate(T *p, size_t) {
        // Only the reference is given back; the piece is not used again while the room lives.
        if (room)
            room->release();
        else
            ::operator delete(p);
    }
    template <class U>
    bool operator==(const MosraRowBlock<U> &o) const { return room == o.room; }
};

size_t mosraRowBytes(int cells) { return kRowHeadRoom + size_t(cells) * sizeof(MosraCell); }

} // namespace

MosraRowRoomScope::MosraRowRoomScope(qsizetype rows, int cells)
    : room_(rows > 0 ? MosraRowRoom::make(size_t(rows) * ((mosraRowBytes(cells) + 15) / 16 * 16)) : nullptr),
      outer_(tRowsRoom) {
    if (room_)
        tRowsRoom = static_cast<MosraRowRoom *>(room_);
}

MosraRowRoomScope::~MosraRowRoomScope() {
    if (!room_)
        return;
    // Puts the enclosing scope's room back, so scopes must end in reverse order. Rows still alive
    // keep this room after the maker's reference is gone.
    tRowsRoom = static_cast<MosraRowRoom *>(outer_);
    static_cast<MosraRowRoom *>(room_)->release();
}

MosraRowPtr MosraRow::createFrom(MosraRowFieldsPtr fields, QVariant *values, qsizetype count) {
    const int n = fields->count();
    tRowCells = n;
    MosraRowRoom *shared = tRowsRoom && tRowsRoom->fits(mosraRowBytes(n)) ? tRowsRoom : nullptr;
    MosraRowPtr row = std::allocate_shared<MosraRow>(MosraRowBlock<MosraRow>(shared), Made{}, std::move(fields),
                                                      static_cast<MosraCell *const *>(&tRowRoom));
    MosraCell *room = row->cells_.load(std::memory_order_relaxed);
    Q_ASSERT(room == reinterpret_cast<MosraCell *>(row.get() + 1)); // where prefetchHead looks
    // Surplus values are left with the caller and missing ones become empty cells: of 5 values for
    // 3 fields, the first 3 are taken.
    const int taken = int(std::min<qsizetype>(count, n));
    for (int i = 0; i < taken; ++i)
        new (room + i) MosraCell(MosraCell::Taken{}, values[i], row.get());
    for (int i = taken; i < n; ++i)
        new (room + i) MosraCell(QVariant(), row.get());
    // Set once the cells exist, since the destructor destroys this many.
    row->cellCount_ = n;
    return row;
}

MosraRowPtr MosraRow::createUnread(MosraRowFieldsPtr fields, MosraRowSourcePtr source, qsizetype item) {
    const int n = fields->count();
    // Room for the source and item only; the cells get an allocation of their own when they are
    // made.
    tRowCells = kUnreadRoomCells;
    static_assert(sizeof(Unread) <= kUnreadRoomCells * sizeof(MosraCell) && alignof(Unread) <= alignof(MosraRow));
    MosraRowRoom *shared = tRowsRoom && tRowsRoom->fits(mosraRowBytes(kUnreadRoomCells)) ? tRowsRoom : nullptr;
    MosraRowPtr row = std::allocate_shared<MosraRow>(MosraRowBlock<MosraRow>(shared), Made{}, std::move(fields),
                                                      static_cast<MosraCell *const *>(&tRowRoom));
    new (row->unread()) Unread{std::move(source), item};
    row->cellCount_ = n;
    // The constructor pointed this at the room in the block; null is what marks the row as unread.
    row->cells_.store(nullptr, std::memory_order_relaxed);
    return row;
}

void MosraRow::unlink() {
    MosraCell *const cells = this->cells(); // as the grid made them, then no longer its
    links_.reset();
    // Drops the kept values in one go, so that the loop below only has to clear the marks.
    keptSortValues_.reset();
    for (int i = 0; i < cellCount_; ++i)
        cells[i].dropSortValue();
}

// The pointer holds only until the kept values next change, as they lie in a vector.
const QVariant *MosraRow::keptSortValue(int i) const {
    if (keptSortValues_)
        for (const auto &[at, v] : *keptSortValues_)
            if (at == i)
                return &v;
    return nullptr;
}

void MosraRow::keepSortValue(int i, QVariant v) {
    if (!keptSortValues_)
        keptSortValues_ = std::make_unique<std::vector<std::pair<int, QVariant>>>();
    // Replaces an earlier entry, so each cell has at most one.
    for (auto &[at, kept] : *keptSortValues_)
        if (at == i) {
            kept = std::move(v);
            return;
        }
    keptSortValues_->emplace_back(i, std::move(v));
}

void MosraRow::dropKeptSortValue(int i) {
    if (!keptSortValues_)
        return;
    auto &kept = *keptSortValues_;
    kept.erase(std::remove_if(kept.begin(), kept.end(), [i](const auto &e) { return e.first == i; }), kept.end());
    // An empty list is freed again, so a row without kept values holds just a null pointer.
    if (kept.empty())
        keptSortValues_.reset();
}

MosraRowPtr MosraRow::create(MosraRowFieldsPtr fields, QVariantList values) {
    // The values are taken out of this function's own list: data() detaches it, so a list shared
    // with the caller is not emptied.
    return createFrom(std::move(fields), values.data(), values.size());
}

MosraRowPtr MosraRow::create(const QList<std::pair<QString, QVariant>> &cells) {
    QStringList names;
    QVariantList values;
    // A repeated field gets a cell each time, but lookup by name finds the first one.
    for (const auto &[field, value] : cells) {
        names.append(field);
        values.append(value);
    }
    return create(MosraRowFields::of(names), std::move(values));
}

MosraRowPtr MosraRow::create(std::initializer_list<std::pair<QString, QVariant>> cells) {
    return create(QList<std::pair<QString, QVariant>>(cells));
}

MosraCell *MosraRow::cell(const QString &field) {
    // The name is looked up first, so an unknown field returns null without asking for the cells.
    const int i = fields_->indexOf(field);
    return i < 0 ? nullptr : &cells()[i];
}

// Even this const lookup may build an unread row's cells, which is why make() is const.
const MosraCell *MosraRow::cell(const QString &field) const {
    const int i = fields_->indexOf(field);
    return i < 0 ? nullptr : &cells()[i];
}
