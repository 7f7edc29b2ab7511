#pragma once

#include "widgets/grid/mosra_grid/model/mosra_cell.h"

#include <QHash>
#include <QString>
#include <QStringList>
#include <QVariantList>
#include <atomic>
#include <initializer_list>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

class MosraRow;
using MosraRowPtr = std::shared_ptr<MosraRow>;

enum class MosraRowState { none, added, updated };

// The field names of rows, in cell order. Rows built from one column list
// share one of these, so a field is looked up once for all of them.
class MosraRowFields {
public:
    static std::shared_ptr<const MosraRowFields> of(const QStringList &names);
    explicit MosraRowFields(const QStringList &names);

    const QStringList &names() const { return names_; }
    int count() const { return int(names_.size()); }
    int indexOf(const QString &field) const { return index_.value(field, -1); }

private:
    QStringList names_;
    QHash<QString, int> index_;
};
using MosraRowFieldsPtr = std::shared_ptr<const MosraRowFields>;

// The column each cell of a row is linked to, by cell index (nullptr: none).
// Rows handed to a grid together share one of these.
using MosraCellLinks = std::vector<MosraColumn *>;
using MosraCellLinksPtr = std::shared_ptr<const MosraCellLinks>;

// While one lives, the rows its thread makes (createFrom) take their blocks
// from one room sized for `rows` rows of `cells` cells instead of one
// allocation each; a row that does not fit is allocated alone. The room goes
// with the last of its rows, on whichever thread lets it go.
class MosraRowRoomScope {
public:
    MosraRowRoomScope(qsizetype rows, int cells);
    ~MosraRowRoomScope();
    MosraRowRoomScope(const MosraRowRoomScope &) = delete;
    MosraRowRoomScope &operator=(const MosraRowRoomScope &) = delete;

private:
    void *room_;
    void *outer_;
};

// What a grid does to a row's cells when it takes the row, kept for rows
// whose cells are made when read: the cells whose sort value is their
// compare value, and the cells a column normalises (by `format`).
struct MosraCellsPlan {
    std::vector<int> compareCells;
    std::vector<std::pair<int, std::shared_ptr<MosraColumn>>> formatCells;
    void (*format)(const MosraColumn &, MosraCell &) = nullptr;
};
using MosraCellsPlanPtr = std::shared_ptr<const MosraCellsPlan>;

// Where the values of rows made before they are read come from (a long
// reply's items): asked once per row, the first time one of its cells is
// read, on whichever thread reads it; several threads may ask at once.
class MosraRowSource {
public:
    virtual ~MosraRowSource() = default;
    // Row `item`'s values in field order into `out`, `count` empty slots.
    virtual void valuesOf(qsizetype item, QVariant *out, int count) const = 0;

    // The plan for the cells of this source's rows (one grid takes them all
    // at once): set as the grid takes them, before any is read.
    void planCells(MosraCellsPlanPtr plan) const { plan_ = std::move(plan); }
    const MosraCellsPlanPtr &cellsPlan() const { return plan_; }

private:
    mutable MosraCellsPlanPtr plan_;
};
using MosraRowSourcePtr = std::shared_ptr<const MosraRowSource>;

// One row: a cell per field, in field order. Rows are shared by the form and
// the grid and never copied: cells point back to their row. A row and its
// cells are one block of memory (the shared count, the row, then the cells):
// one allocation per row, and a cell read right after its row's fields. A
// row made unread (createUnread) makes its cells, in a block of their own,
// the first time any is read.
class MosraRow {
    struct Made {}; // only the create functions make rows

public:
    // The cells' room is read once the block is allocated.
    MosraRow(Made, MosraRowFieldsPtr fields, MosraCell *const *room);
    ~MosraRow();
    MosraRow(const MosraRow &) = delete;
    MosraRow &operator=(const MosraRow &) = delete;

    static MosraRowPtr create(MosraRowFieldsPtr fields, QVariantList values = {});
    // The values are moved out of the caller's buffer, which stays for the next row.
    static MosraRowPtr createFrom(MosraRowFieldsPtr fields, QVariant *values, qsizetype count);
    static MosraRowPtr create(std::initializer_list<std::pair<QString, QVariant>> cells);
    static MosraRowPtr create(const QList<std::pair<QString, QVariant>> &cells);
    // A row whose cells are made from `source`'s item the first time any is
    // read: a long list's rows cost their values only once shown, sorted,
    // filtered or summed. Its cells then lie in a block of their own.
    static MosraRowPtr createUnread(MosraRowFieldsPtr fields, MosraRowSourcePtr source, qsizetype item);

    quint64 key() const { return key_; }

    // The cell of a field; nullptr when the row has none.
    MosraCell *cell(const QString &field);
    const MosraCell *cell(const QString &field) const;
    int cellCount() const { return cellCount_; }
    MosraCell &cellAt(int i) { return cells()[i]; }
    const MosraCell &cellAt(int i) const { return cells()[i]; }
    // The cells are not made yet (nothing has read them).
    bool isUnread() const { return !cells_.load(std::memory_order_acquire); }
    // For a row not read yet: what the grid does to the cells once they are
    // made (the same for every row of its source).
    void planCells(const MosraCellsPlanPtr &plan);
    const QString &fieldAt(int i) const { return fields_->names()[i]; }
    const MosraRowFieldsPtr &fields() const { return fields_; }

    // Engine internals: the cells' columns, and the sort values kept for
    // cells whose cache is not their compare value (a formatter's result).
    const MosraCellLinksPtr &links() const { return links_; }
    void setLinks(MosraCellLinksPtr links) { links_ = std::move(links); }
    // No cell is linked any more, nor keeps a sort value.
    void unlink();
    MosraColumn *columnOfCell(int i) const {
        return links_ && size_t(i) < links_->size() ? (*links_)[size_t(i)] : nullptr;
    }
    int indexOfCell(const MosraCell *cell) const { return int(cell - cells_.load(std::memory_order_relaxed)); }
    const QVariant *keptSortValue(int i) const;
    void keepSortValue(int i, QVariant v);
    void dropKeptSortValue(int i);

    // Counts the changes of its cells' values, so that what was worked out
    // from them (the footer's sums) knows when to look again.
    quint32 valueRevision() const { return valueRevision_; }
    void noteValueChange() { ++valueRevision_; }

    // Asks the memory for what finding a cell reads (the field list, the
    // cells' place) and for the cell at `index`, without reading the row
    // itself (the cells follow the row): for walks over many rows, some rows ahead.
    // (A row made unread has its cells elsewhere: the guess only misses.)
    static void prefetchHead(const MosraRow *row, int index) {
        const char *cell = reinterpret_cast<const char *>(row + 1) + qsizetype(index) * qsizetype(sizeof(MosraCell));
        __builtin_prefetch(&row->fields_);
        __builtin_prefetch(cell);
        __builtin_prefetch(cell + sizeof(MosraCell) - 1);
    }

    std::optional<int> sortIdx;
    bool checked = false;

private:
    // a row made unread: set by the thread that makes its cells (in the
    // row's padding: only making them reads it)
    mutable std::atomic<bool> making_{false};

public:
    MosraRowState state = MosraRowState::none;
    // The room, in cells, that a row made unread takes after it in its block.
    static constexpr int kUnreadRoomCells = 1;

private:
    // What the cells of a row made unread are made from: in the row's block
    // after it, where a row made read has its cells.
    struct Unread {
        MosraRowSourcePtr source;
        qsizetype item;
    };
    Unread *unread() const { return reinterpret_cast<Unread *>(const_cast<MosraRow *>(this) + 1); }
    MosraCell *inBlock() const { return reinterpret_cast<MosraCell *>(const_cast<MosraRow *>(this) + 1); }
    // No cells yet: the row was made unread and nothing has read it.
    MosraCell *cells() const {
        MosraCell *c = cells_.load(std::memory_order_acquire);
        if (!c) [[unlikely]]
            c = make();
        return c;
    }
    MosraCell *make() const;
    MosraCell *makeCells();

    MosraCellLinksPtr links_;
    std::unique_ptr<std::vector<std::pair<int, QVariant>>> keptSortValues_;
    quint64 key_;
    int cellCount_ = 0;
    // What a walk over one field of many rows reads last, next to the first cells.
    quint32 valueRevision_ = 0;
    MosraRowFieldsPtr fields_;
    // right after the row, in the row's own block; a row made unread has
    // none until read, then a block of their own
    mutable std::atomic<MosraCell *> cells_;
};

// Looks up one field in many rows, once per field list.
class MosraFieldLookup {
public:
    explicit MosraFieldLookup(QString field) : field_(std::move(field)) {}
    MosraCell *operator()(MosraRow &row) {
        if (row.fields().get() != fields_) {
            fields_ = row.fields().get();
            index_ = fields_->indexOf(field_);
        }
        return index_ < 0 ? nullptr : &row.cellAt(index_);
    }
    const QString &field() const { return field_; }
    // The cell's place in the rows last looked at (-1: none).
    int index() const { return index_; }

private:
    QString field_;
    const MosraRowFields *fields_ = nullptr;
    int index_ = -1;
};

// Fetches ahead what a walk over one field's cells in many rows reads next:
// the row a few steps on, then its cell, then the cell's text. Rows, their
// cells and texts lie scattered over the heap; fetched so, the reads of
// several rows overlap instead of waiting one after another.
class MosraCellsAhead {
public:
    explicit MosraCellsAhead(const QString &field) : cell_(field), text_(field) {}
    void operator()(const QList<MosraRowPtr> &rows, qsizetype i) {
        const qsizetype n = rows.size();
        if (i + kRow < n) {
            const char *r = reinterpret_cast<const char *>(rows[i + kRow].get());
            __builtin_prefetch(r);
            __builtin_prefetch(r + 64);
        }
        if (i + kCell < n)
            if (const MosraCell *c = cell_(*rows[i + kCell]))
                __builtin_prefetch(c);
        if (i + kText < n)
            if (const MosraCell *c = text_(*rows[i + kText]); c && c->value().typeId() == QMetaType::QString)
                __builtin_prefetch(static_cast<const QString *>(c->value().constData())->constData());
    }

private:
    static constexpr qsizetype kRow = 16, kCell = 8, kText = 3;
    MosraFieldLookup cell_, text_;
};
