#include "widgets/grid/form_grid/form_grid_controller.h"

#include <QCoreApplication>
#include <QHash>
#include <QThreadPool>
#include <array>
#include <cstring>
#include <mutex>
#include <string_view>
#include <optional>
#include <unordered_map>

#include "model/excel/excel_model.h"
#include "util/sp_util.h"
#include "util/text_blocks.h"
#include "util/toast.h"
#include "widgets/button/ex_icon_button.h"
#include "widgets/dialog/custom_dialog.h"
#include "widgets/grid/form_grid/form_grid_config_dialog.h"
#include "widgets/grid/mosra_grid/manager/mosra_grid_scroll_controller.h"
#include "widgets/grid/mosra_grid/helper/mosra_slices.h"
#include "widgets/grid/mosra_grid/manager/mosra_grid_state_manager.h"
#include "widgets/grid/mosra_grid/model/mosra_focus_node.h"
#include "widgets/overlay/overlay_entry_sheet.h"

#include <QFrame>
#include <QLabel>
#include <QVBoxLayout>

namespace {

// Rows a thread makes at the least before a list is split over threads.
constexpr qsizetype kRecordsPerSlice = 8192;
// Records of a reply at the least that are let go on another thread.
constexpr qsizetype kRecordsOffThread = 16384;
// Records of a reply at the least whose rows wait to be read before their
// cells are made (most of a long list is never shown, sorted or summed).
qsizetype gRowsUnreadFrom = 4096;

// A records loader as a page loader. The frame holds the loader: a closed
// screen's controller goes while its page loads.
QCoro::Task<ReplyList> recordsPage(FormGridLoader load, int page, int pageSize) {
    auto loading = load(page, pageSize);
    co_return ReplyList(co_await loading);
}

FormGridReplyLoader pagesOf(FormGridLoader load) {
    if (!load)
        return {};
    return [load = std::move(load)](int page, int pageSize) { return recordsPage(load, page, pageSize); };
}

const QList<MosraColumnPtr> &noColumns() {
    static const QList<MosraColumnPtr> none;
    return none;
}

bool isNumberType(const MosraColumn &c) {
    const auto k = c.type->kind();
    return k == MosraColumnTypeKind::integer || k == MosraColumnTypeKind::decimal;
}

// The column's heading as the dialog and the export write it: the first
// group listing its field, directly followed by its own title.
QString headingOf(const MosraColumn &column, MosraGridStateManager *sm) {
    if (sm)
        for (const MosraColumnGroupPtr &g : sm->columnGroups())
            if (g->fields.contains(column.field))
                return g->title + column.title;
    return column.title;
}

} // namespace

QVariant formRecordValue(const FormRecord &v) {
    if (v.is_boolean())
        return v.get<bool>();
    if (v.is_number_integer())
        return QVariant::fromValue<qlonglong>(v.get<qint64>());
    if (v.is_number_float())
        return v.get<double>();
    if (v.is_string()) {
        const std::string &s = v.get_ref<const std::string &>();
        return QString::fromUtf8(s.data(), qsizetype(s.size()));
    }
    if (v.is_null())
        return {};
    return QString::fromStdString(v.dump()); // lists and maps travel as their JSON text
}

QVariant formRecordValue(const kelvo::JsonDomValue &v) {
    using Kind = kelvo::JsonDomValue::Kind;
    switch (v.kind()) {
    case Kind::boolean: return v.boolean();
    case Kind::integer:
    case Kind::bigUnsigned: return QVariant::fromValue<qlonglong>(v.integer());
    case Kind::real: return v.real();
    case Kind::string: {
        const std::string_view s = v.string();
        return QString::fromUtf8(s.data(), qsizetype(s.size()));
    }
    case Kind::null: return {};
    default: return QString::fromStdString(v.tree().dump()); // as the record's own text
    }
}

FormRecord formCellJson(const QVariant &v) {
    if (v.isNull())
        return nullptr;
    switch (v.typeId()) {
    case QMetaType::Bool:
        return v.toBool();
    case QMetaType::Int:
    case QMetaType::LongLong:
    case QMetaType::UInt:
    case QMetaType::ULongLong:
        return v.toLongLong();
    case QMetaType::Double:
    case QMetaType::Float:
        return v.toDouble();
    default:
        return v.toString().toStdString();
    }
}

FormRecord gridRowMap(const MosraRow &row) {
    FormRecord out = FormRecord::object();
    for (int i = 0; i < row.cellCount(); ++i)
        out[row.fieldAt(i).toStdString()] = formCellJson(row.cellAt(i).value());
    return out;
}

FormGridController::FormGridController(QObject *parent) : QObject(parent), menuSheet_(new OverlayEntrySheet(this)) {}
FormGridController::~FormGridController() = default;

const QList<MosraColumnPtr> &FormGridController::columns() const { return columns_ ? *columns_ : noColumns(); }

void FormGridController::init(FormGridControllerInit a) {
    onRefreshed_ = std::move(a.onRefreshed);
    onRefresh_ = std::move(a.onRefresh);
    columns_ = std::move(a.columns);
    context_ = a.context;
    isBillGrid_ = a.isBillGrid;
    loadGridData_ = a.loadReply ? std::move(a.loadReply) : pagesOf(std::move(a.loadData));
    pageSize_ = a.pageSize;
    rowMenuBuilder_ = std::move(a.rowMenuBuilder);
    saveConfigKey_ = std::move(a.saveConfigKey);
    stateManager_ = a.stateManager;
    isInited_ = true;
    columnConfig_ = FormRecord::object();
    if (!saveConfigKey_.isEmpty())
        if (auto stored = SpUtil::getObject(saveConfigKey_); stored && stored->is_object())
            columnConfig_ = std::move(*stored);
    applyColumnConfig();
}

void FormGridController::applyColumnConfig() {
    if (!columns_)
        return;
    bool any = false;
    for (const MosraColumnPtr &c : *columns_) {
        const auto it = columnConfig_.find(c->field.toStdString());
        if (it == columnConfig_.end() || !it->is_object())
            continue;
        const FormRecord &e = *it;
        // Each member is taken only with its own type; a damaged one keeps the declared value.
        if (auto t = e.find("title"); t != e.end() && t->is_string())
            c->title = QString::fromStdString(t->get<std::string>());
        if (auto al = e.find("align"); al != e.end() && al->is_number_integer() && *al >= 0 && *al <= 4)
            c->textAlign = MosraColumnTextAlign(al->get<int>());
        if (auto h = e.find("hide"); h != e.end() && h->is_boolean())
            c->hide = h->get<bool>();
        if (auto p = e.find("print"); p != e.end() && p->is_boolean())
            c->print = p->get<bool>();
        if (auto w = e.find("width"); w != e.end() && w->is_number() && w->get<double>() > 0)
            c->width = w->get<double>();
        if (auto f = e.find("frozen"); f != e.end() && f->is_number_integer() && *f >= 0 && *f <= 2)
            c->frozen = MosraColumnFrozen(f->get<int>());
        any = true;
    }
    for (const MosraColumnPtr &c : *columns_)
        if (pinnedHidden_.contains(c->field))
            c->hide = true, c->print = false;
    if (any && stateManager_) {
        stateManager_->refColumns().update();
        stateManager_->resetCurrentState(false);
        stateManager_->resetShowFrozenColumn();
        stateManager_->updateVisibilityLayout();
        stateManager_->notifyListeners();
    }
}

void FormGridController::addRecordColumns(const ReplyList &records) {
    if (sysColumnsAdded_ || records.isEmpty())
        return;
    QStringList keys;
    if (records.isParsed()) {
        if (!records.items()[0].isObject())
            return;
        for (const std::string_view key : records.items()[0].keys())
            keys.append(QString::fromUtf8(key.data(), qsizetype(key.size())));
    } else {
        const FormRecord &first = records.trees().constFirst();
        if (!first.is_object())
            return;
        for (auto it = first.begin(); it != first.end(); ++it)
            keys.append(QString::fromStdString(it.key()));
    }
    sysColumnsAdded_ = true;
    for (const QString &field : std::as_const(keys)) {
        bool known = false;
        for (const MosraColumnPtr &c : *columns_)
            known = known || c->field == field;
        if (known)
            continue;
        auto column = MosraColumn::make({.title = QString(), .field = field, .type = MosraColumnType::dynamic(),
                                         .readOnly = true, .width = 0, .minWidth = 0, .enableColumnDrag = false,
                                         .enableRowChecked = false, .enableSorting = false,
                                         .enableDropToResize = false, .enableFilterMenuItem = false,
                                         .hide = true, .sys = true, .print = false});
        columns_->append(column);
        if (stateManager_)
            stateManager_->refColumns().add(column);
    }
}

namespace form_grid_load {

// A reload's long list of old rows is let go off the GUI thread once the new
// rows are in and shown, not while they are made and painted: the load has
// the threads to itself.
struct LetGoAfter {
    QList<MosraRowPtr> rows; // only long lists come here
    ~LetGoAfter() {
        if (rows.isEmpty())
            return;
        auto letGo = [spent = std::move(rows)]() mutable {
            QThreadPool::globalInstance()->start([spent = std::move(spent)]() mutable { spent = {}; });
        };
        if (QCoreApplication *app = QCoreApplication::instance())
            QMetaObject::invokeMethod(app, std::move(letGo), Qt::QueuedConnection);
        else
            letGo();
    }
};

} // namespace form_grid_load

QCoro::Task<> FormGridController::buildGridData(bool refresh) {
    if (!isInited_ || !stateManager_)
        co_return;
    if (isLoading_) {
        // A reload asked during a load runs when it ends; the page then loading is dropped.
        refreshPending_ = refreshPending_ || refresh;
        co_return;
    }
    if (isLastPage_ && !refresh)
        co_return;
    QPointer<FormGridController> self(this);
    form_grid_load::LetGoAfter spent;
again:
    if (refresh) {
        if (onRefresh_)
            onRefresh_();
        // every row goes, also those a filter hides, or they come back twice
        QList<MosraRowPtr> old = stateManager_->refRows().originalRef();
        stateManager_->removeAllRows();
        stateManager_->clearRows();
        if (old.size() >= kRecordsOffThread) {
            // rows never read go now (they are light): the reply they would
            // be read from goes with them, and its parser's room serves the next
            for (MosraRowPtr &row : old)
                if (!row->isUnread())
                    spent.rows.append(std::move(row));
            old = {};
        }
        page_ = 1;
        isLastPage_ = false;
    }
    isLoading_ = true;
    stateManager_->setShowLoading(true);
    ReplyList records;
    pageRecords_.reset();
    try {
        // A loader that is a capturing coroutine lambda reads its captures from
        // the closure: a copy kept here outlives this controller (a closed screen).
        const FormGridReplyLoader load = loadGridData_;
        records = co_await load(page_, pageSize_);
    } catch (...) {
        if (self) {
            isLoading_ = false;
            if (stateManager_)
                stateManager_->setShowLoading(false);
        }
        throw;
    }
    if (!self || !stateManager_)
        co_return;
    isLoading_ = false;
    stateManager_->setShowLoading(false);
    if (refreshPending_) {
        refreshPending_ = false;
        refresh = true;
        goto again;
    }
    // Without paging the one load is the whole list.
    if (pageSize_ <= 0) {
        isLastPage_ = true;
        stateManager_->setLastPage(true);
    }
    const qsizetype served = pageRecords_.value_or(records.size());
    pageRecords_.reset();
    if (!records.isEmpty()) {
        addRecordColumns(records);
        page_ += 1;
        // each row is prepared for the grid in its slice as soon as it is made
        const qsizetype count = records.size();
        auto held = std::make_shared<const ReplyList>(std::move(records));
        if (refresh)
            stateManager_->prependRows(count, rowMaker(held));
        else
            stateManager_->appendRows(count, rowMaker(held));
        // a long reply's records (or its parsed text) are let go off this thread
        // (100,000 records take ~100 ms), unless rows not read yet hold them;
        // one thread, as their memory is one heap's
        if (count >= kRecordsOffThread)
            QThreadPool::globalInstance()->start([spent = std::move(held)]() mutable { spent.reset(); });
        isLastPage_ = pageSize_ <= 0 || served < pageSize_;
        stateManager_->setLastPage(isLastPage_);
    } else if (pageSize_ > 0 && served >= pageSize_) {
        page_ += 1; // a full page of records that gave no rows: the next page may
    }
    if (refresh && onRefreshed_)
        onRefreshed_();
}

namespace {

// A reply's records lie far apart in memory and out of the cache: each one's
// member list and the texts it points to are asked for a few records before
// they are read, so that the waits of several records overlap.
// A slot of the values buffer is empty between rows (the cells took its
// value): a value is made in it directly.
template <class T>
void putValue(QVariant &slot, T &&value) {
    if (slot.isValid())
        slot = QVariant(std::forward<T>(value));
    else
        new (&slot) QVariant(std::forward<T>(value));
}

void prefetchRecords(const FormRecord *from, qsizetype i, qsizetype end) {
    constexpr qsizetype kList = 8, kMembers = 4, kTexts = 2;
    if (i + kList < end)
        if (const auto *o = from[i + kList].get_ptr<const FormRecord::object_t *>())
            __builtin_prefetch(o);
    if (i + kMembers < end)
        if (const auto *o = from[i + kMembers].get_ptr<const FormRecord::object_t *>(); o && !o->empty()) {
            const char *p = reinterpret_cast<const char *>(o->data());
            const char *const last = p + o->size() * sizeof(*o->data()) - 1;
            for (; p <= last; p += 64)
                __builtin_prefetch(p);
            __builtin_prefetch(last);
        }
    if (i + kTexts < end)
        if (const auto *o = from[i + kTexts].get_ptr<const FormRecord::object_t *>())
            for (const auto &member : *o)
                if (const auto *text = member.second.get_ptr<const std::string *>())
                    __builtin_prefetch(text);
}

} // namespace

// The columns' fields once for many rows: the rows share one field index, and
// a record's values are placed by its own keys (one pass over the record).
struct FormGridController::RowShape {
    MosraRowFieldsPtr fields;
    int cellCount = 0; // the fields' count, kept apart from the list the rows share
    std::unordered_map<std::string, QList<int>> cellsOf; // record key → its cells
    int numberSlot = -1;
    // The records of one reply mostly list their keys in one order: each
    // key's cells by its place in the last record, so a key is compared, not
    // hashed and looked up.
    struct Seen {
        std::string key;
        const QList<int> *cells = nullptr; // nullptr: no column's
    };
    mutable std::vector<Seen> seen;
    mutable QVariantList values; // a row's values on their way into its cells
    // The last few texts of each key's place, shared by the rows that repeat
    // them (units, stores, states, days) instead of each row's text being a
    // block of its own; a place whose texts rarely repeat stops looking.
    struct Texts {
        std::array<std::pair<std::string_view, QString>, 4> last{};
        quint8 next = 0;
        bool off = false;
        quint16 looks = 0;
        quint32 hits = 0;
    };
    mutable std::vector<Texts> texts;
    mutable TextBlocks blocks; // a slice's texts, a copy of the shape starts its own
    // an item of a parsed reply's fields, on their way into the cells
    mutable std::vector<std::pair<std::string_view, kelvo::JsonDomValue>> itemFields;
    QString textAt(size_t place, std::string_view s) const {
        if (place >= texts.size())
            texts.resize(place + 1);
        Texts &t = texts[place];
        if (t.off)
            return blocks.fromUtf8(s);
        for (const auto &[seenText, text] : t.last)
            if (seenText.size() == s.size() && !text.isNull() && std::memcmp(seenText.data(), s.data(), s.size()) == 0) {
                ++t.hits;
                return text;
            }
        QString text = blocks.fromUtf8(s);
        t.last[t.next++ % t.last.size()] = {std::string_view(s), text};
        if (t.looks < 256 && ++t.looks == 256 && t.hits < 64)
            t.off = true, t.last = {};
        return text;
    }
    static bool sameKey(const std::string &a, std::string_view b) {
        // keys are short: compared in place rather than through a call
        if (a.size() != b.size())
            return false;
        const char *x = a.data(), *y = b.data();
        for (size_t i = 0; i < a.size(); ++i)
            if (x[i] != y[i])
                return false;
        return true;
    }
    const QList<int> *cellsOfKey(size_t place, std::string_view key) const {
        if (place < seen.size() && sameKey(seen[place].key, key))
            return seen[place].cells;
        const auto it = cellsOf.find(std::string(key));
        const QList<int> *cells = it == cellsOf.end() ? nullptr : &it->second;
        if (place >= seen.size())
            seen.resize(place + 1);
        seen[place] = {std::string(key), cells};
        return cells;
    }
};

FormGridController::RowShape FormGridController::rowShape() const {
    RowShape shape;
    QStringList fields;
    for (const MosraColumnPtr &c : columns()) {
        const int at = int(fields.size());
        fields.append(c->field);
        if (c->field == kFormGridRowNumberField)
            shape.numberSlot = at;
        else
            shape.cellsOf[c->field.toStdString()].append(at);
    }
    shape.fields = MosraRowFields::of(fields);
    shape.cellCount = shape.fields->count();
    return shape;
}

namespace {

// A row from a record, whichever form it came in: each field into the cells
// that read it.
// `out`: the shape's cells' count of slots, each empty or null.
template <class Shape, class Record>
void fillValues(const Shape &shape, const Record &record, int number, QVariant *const out) {
    if (shape.numberSlot >= 0)
        out[shape.numberSlot] = number;
    // each field in the record's order; a repeated key ends with its last value
    const auto place = [&](size_t at, std::string_view key, auto &&put) {
        const QList<int> *cells = shape.cellsOfKey(at, key);
        if (!cells || cells->isEmpty())
            return;
        QVariant &last = out[cells->last()];
        put(last);
        for (qsizetype k = 0; k + 1 < cells->size(); ++k)
            out[(*cells)[k]] = last;
    };
    if constexpr (std::is_same_v<Record, FormRecord>) {
        if (record.is_object()) {
            size_t at = 0;
            for (auto it = record.begin(); it != record.end(); ++it, ++at)
                place(at, it.key(), [&](QVariant &last) {
                    const FormRecord &v = it.value();
                    switch (v.type()) {
                    case nlohmann::json::value_t::string: putValue(last, shape.textAt(at, v.get_ref<const std::string &>())); break;
                    case nlohmann::json::value_t::number_float: putValue(last, v.get<double>()); break;
                    case nlohmann::json::value_t::number_integer: putValue(last, qlonglong(v.get<qint64>())); break;
                    default: last = formRecordValue(v); break;
                    }
                });
        }
    } else {
        using Kind = kelvo::JsonDomValue::Kind;
        record.fieldsTo(shape.itemFields);
        size_t at = 0;
        for (const auto &[key, v] : shape.itemFields) {
            place(at, key, [&](QVariant &last) {
                switch (v.kind()) {
                case Kind::string: putValue(last, shape.textAt(at, v.string())); break;
                case Kind::real: putValue(last, v.real()); break;
                case Kind::integer: putValue(last, qlonglong(v.integer())); break;
                default: last = formRecordValue(v); break;
                }
            });
            ++at;
        }
    }
}

template <class Shape, class Record>
MosraRowPtr makeRow(const Shape &shape, const Record &record, int number) {
    // the cells take the values out; the emptied list serves the next row
    QVariantList &values = shape.values;
    if (values.size() != shape.cellCount)
        values.resize(shape.cellCount);
    fillValues(shape, record, number, values.data());
    return MosraRow::createFrom(shape.fields, values.data(), shape.cellCount);
}

} // namespace

MosraRowPtr FormGridController::buildRow(const RowShape &shape, const FormRecord &record, int number) {
    return makeRow(shape, record, number);
}

MosraRowPtr FormGridController::buildRow(const RowShape &shape, const kelvo::JsonDomValue &record, int number) {
    return makeRow(shape, record, number);
}

// The values of a slice's rows made unread, from the records when a row is
// first read: the slice's own copy of the shape, one reader at a time (it
// keeps buffers and texts' blocks). It holds the records while a row may ask.
class FormGridController::SliceSource : public MosraRowSource {
public:
    SliceSource(RowShape shape, std::shared_ptr<const ReplyList> records, int first)
        : shape_(std::move(shape)), records_(std::move(records)), first_(first) {}
    void valuesOf(qsizetype item, QVariant *out, int count) const override {
        if (count != shape_.cellCount)
            return;
        const std::lock_guard<std::mutex> hold(lock_);
        if (records_->isParsed())
            fillValues(shape_, records_->items()[item], int(item) + first_, out);
        else
            fillValues(shape_, records_->trees()[item], int(item) + first_, out);
    }

private:
    RowShape shape_;
    std::shared_ptr<const ReplyList> records_;
    int first_;
    mutable std::mutex lock_;
};

void FormGridController::setRowsUnreadFromForTest(qsizetype records) { gRowsUnreadFrom = records; }

MosraRowSliceMaker FormGridController::rowMaker(std::shared_ptr<const ReplyList> held) const {
    auto shape = std::make_shared<const RowShape>(rowShape());
    const int first = (page_ - 2) * pageSize_ + 1;
    const ReplyList &records = *held;
    // The records outlive the maker: it serves one call that makes their rows.
    const kelvo::JsonDomValue *const items = records.isParsed() ? records.items() : nullptr;
    const FormRecord *const trees = records.trees().constData();
    // rows made unread hold the records; a list held by none is made read
    if (held.use_count() == 0 || records.size() < gRowsUnreadFrom)
        held.reset();
    // each slice its own copy of the shape and its buffers, and one room for its rows
    return [shape, items, trees, first, held](qsizetype begin, qsizetype end,
                                              bool unread) -> std::function<MosraRowPtr(qsizetype)> {
        RowShape own = *shape;
        own.fields = mosraSliceShared(own.fields);
        if (unread && held) {
            auto room = std::make_shared<MosraRowRoomScope>(end - begin, MosraRow::kUnreadRoomCells);
            const MosraRowFieldsPtr fields = own.fields;
            auto source = std::make_shared<const SliceSource>(std::move(own), held, first);
            return [fields, source, room](qsizetype i) { return MosraRow::createUnread(fields, source, i); };
        }
        auto room = std::make_shared<MosraRowRoomScope>(end - begin, shape->cellCount);
        if (items)
            return [own = std::move(own), from = items, first, room](qsizetype i) {
                return buildRow(own, from[i], int(i) + first);
            };
        return [own = std::move(own), from = trees, first, room, end](qsizetype i) {
            prefetchRecords(from, i, end);
            return buildRow(own, from[i], int(i) + first);
        };
    };
}

QList<MosraRowPtr> FormGridController::buildRows(const ReplyList &records) const {
    // the records, not held: the rows are made read
    const MosraRowSliceMaker slice = rowMaker(std::shared_ptr<const ReplyList>(std::shared_ptr<void>(), &records));
    QList<MosraRowPtr> out(records.size());
    MosraRowPtr *to = out.data();
    // a long list is made on several threads
    mosraForSlices(records.size(), kRecordsPerSlice, [&](qsizetype begin, qsizetype end) {
        const auto make = slice(begin, end, false);
        for (qsizetype i = begin; i < end; ++i)
            to[i] = make(i);
    });
    return out;
}

MosraRowPtr FormGridController::buildRow(const FormRecord &record, int number) const {
    return buildRow(rowShape(), record, number);
}

QList<MosraRowPtr> FormGridController::rows() const {
    if (!stateManager_ || columns().isEmpty())
        return {};
    return stateManager_->rows();
}

bool FormGridController::hasRowNumberColumn() const {
    for (const MosraColumnPtr &c : columns())
        if (c->field == kFormGridRowNumberField)
            return true;
    return false;
}

void FormGridController::renumberFrom(int position) {
    const QList<MosraRowPtr> all = stateManager_->rows();
    for (int i = qMax(0, position); i < all.size(); ++i)
        if (MosraCell *cell = all[i]->cell(kFormGridRowNumberField); cell && cell->value() != QVariant(i + 1))
            cell->setValue(i + 1);
}

void FormGridController::appendRows(const QList<FormRecord> &records) { insertRows(records, int(rows().size())); }

void FormGridController::insertRows(const QList<FormRecord> &records, int index) {
    if (!stateManager_)
        return;
    stateManager_->insertRows(index, buildRows(records));
    renumberFrom(index);
    stateManager_->notifyListeners();
}

void FormGridController::updateRow(const FormRecord &record, MosraRowPtr row) {
    if (!stateManager_)
        return;
    if (!row)
        row = stateManager_->currentRow();
    if (!row)
        return;
    updateRows({{record, row}});
}

void FormGridController::updateRows(const QList<std::pair<FormRecord, MosraRowPtr>> &updates) {
    if (!stateManager_ || updates.isEmpty())
        return;
    // The positions of the row-number cells: looked up for one row, indexed for many.
    QHash<const MosraRow *, int> positions;
    std::optional<QList<MosraRowPtr>> all;
    if (hasRowNumberColumn()) {
        all = stateManager_->rows();
        if (updates.size() > 1) {
            positions.reserve(all->size());
            for (int i = 0; i < all->size(); ++i)
                positions.insert((*all)[i].get(), i);
        }
    }
    // Rows of one build share their fields: the record keys are matched to cells once for them.
    const MosraRowFields *indexed = nullptr;
    std::unordered_map<std::string, int> cellOf;
    for (const auto &[record, row] : updates) {
        if (!row)
            continue;
        if (MosraCell *number = row->cell(kFormGridRowNumberField)) {
            const int at = !all ? -1 : updates.size() > 1 ? positions.value(row.get(), -1) : int(all->indexOf(row));
            const QVariant position(at + 1);
            if (number->value() != position)
                number->setValue(position);
        }
        if (!record.is_object())
            continue;
        if (row->fields().get() != indexed) {
            indexed = row->fields().get();
            cellOf.clear();
            for (int i = indexed->count() - 1; i >= 0; --i)
                if (indexed->names()[i] != kFormGridRowNumberField)
                    cellOf[indexed->names()[i].toStdString()] = i; // the first cell of a field
        }
        // Only the fields the record holds; a field the row has no cell for is left out.
        for (auto it = record.begin(); it != record.end(); ++it)
            if (const auto found = cellOf.find(it.key()); found != cellOf.end())
                row->cellAt(found->second).setValue(formRecordValue(it.value()));
    }
    stateManager_->notifyListeners();
}

void FormGridController::deleteRow(const QList<MosraRowPtr> &list) {
    if (!stateManager_)
        return;
    stateManager_->removeRows(list);
    if (hasRowNumberColumn())
        renumberFrom(0);
    stateManager_->notifyListeners();
}

MosraRowPtr FormGridController::buildEmptyRow(const FormRecord &values) const {
    const int number = columns().isEmpty() ? 1 : int(rows().size()) + 1;
    return buildRow(values, number);
}

void FormGridController::showOrHideColumn(const QString &field, bool show) {
    for (const MosraColumnPtr &c : columns())
        if (c->field == field) {
            c->print = show;
            if (stateManager_)
                stateManager_->hideColumn(c, !show);
            return;
        }
}

void FormGridController::pinHidden(const QString &field) {
    if (!pinnedHidden_.contains(field))
        pinnedHidden_.append(field);
    if (isInited_) {
        showOrHideColumn(field, false);
        return;
    }
    for (const MosraColumnPtr &c : columns())
        if (c->field == field)
            c->hide = true, c->print = false;
}

void FormGridController::clearSelected() {
    for (const MosraRowPtr &r : rows())
        r->checked = false;
}

void FormGridController::setFocus(std::optional<int> columnIndex) {
    if (!isInited_ || !stateManager_)
        return;
    MosraGridStateManager &sm = *stateManager_;
    if (!columnIndex) {
        if (sm.currentCell() && sm.currentCellPosition())
            sm.setCurrentCell(sm.currentCell(), sm.currentCellPosition()->rowIdx);
        else if (MosraCell *first = sm.firstCell())
            sm.setCurrentCell(first, 0);
    } else {
        const QList<MosraRowPtr> all = sm.rows();
        if (all.isEmpty() || *columnIndex < 0 || *columnIndex >= columns().size())
            return;
        if (MosraCell *cell = all.first()->cell(columns()[*columnIndex]->field))
            sm.setCurrentCell(cell, 0);
    }
    if (sm.gridFocusNode())
        sm.gridFocusNode()->requestFocus();
}

void FormGridController::moveToCell(MosraCell *cell, int rowIdx) {
    if (!stateManager_ || !cell)
        return;
    MosraGridStateManager &sm = *stateManager_;
    if (sm.gridFocusNode())
        sm.gridFocusNode()->requestFocus();
    const int current = sm.currentRowIdx().value_or(0);
    sm.moveSelectingCellByRowIdx(rowIdx, rowIdx < current ? MosraMoveDirection::up : MosraMoveDirection::down);
    sm.setCurrentCell(cell, rowIdx);
}

void FormGridController::setFocusCell(const QString &field, const MosraRowPtr &row) {
    if (!isInited_ || !stateManager_ || !row)
        return;
    const int idx = int(stateManager_->rows().indexOf(row));
    if (idx < 0)
        return;
    moveToCell(row->cell(field), idx);
}

void FormGridController::saveColumnConfig(const QList<MosraColumnPtr> &changed) {
    for (const MosraColumnPtr &c : changed) {
        if (pinnedHidden_.contains(c->field))
            continue;
        FormRecord entry = FormRecord::object();
        entry["align"] = int(c->textAlign);
        entry["width"] = double(c->width);
        entry["hide"] = c->hide;
        entry["print"] = c->print;
        entry["frozen"] = int(c->frozen);
        entry["title"] = c->title.toStdString();
        columnConfig_[c->field.toStdString()] = std::move(entry);
    }
    if (!saveConfigKey_.isEmpty())
        SpUtil::putObject(saveConfigKey_, columnConfig_);
    for (const QString &field : std::as_const(pinnedHidden_))
        showOrHideColumn(field, false);
    if (stateManager_ && stateManager_->refreshGrid())
        stateManager_->refreshGrid()();
}

QCoro::Task<bool> FormGridController::configGridColumnData(bool onlyPrintConfig) {
    if (!stateManager_)
        co_return false;
    QPointer<FormGridController> self(this);
    auto *dialog = new FormGridConfigDialog(columns(), stateManager_, onlyPrintConfig, isBillGrid_);
    ScaffoldDialogArgs args{.title = QStringLiteral("网格列配置"), .width = 700};
    const std::optional<QList<MosraColumnPtr>> result =
        co_await showScaffoldDialog<QList<MosraColumnPtr>>(dialog, std::move(args));
    if (!self || !result || result->isEmpty())
        co_return false;
    saveColumnConfig(*result);
    co_return true;
}

QWidget *FormGridController::menuEntry(const QString &text, std::function<void()> action) {
    auto *label = new QLabel(text);
    QFont f = label->font();
    f.setPixelSize(13);
    label->setFont(f);
    auto *button = new ExIconButton({.text = label, .onPressed = std::move(action), .height = 35});
    button->setObjectName(text);
    return button;
}

QWidget *FormGridController::buildMenu(const QList<QWidget *> &extra) {
    auto *menu = new QFrame();
    menu->setObjectName(QStringLiteral("formGridMenu"));
    menu->setFixedWidth(200);
    auto *layout = new QVBoxLayout(menu);
    layout->setContentsMargins(0, 5, 0, 5);
    layout->setSpacing(0);
    auto entry = [&](const QString &text, std::function<void()> action) {
        layout->addWidget(menuEntry(text, std::move(action)));
    };
    // Closing the menu destroys the pressed button and its handler, so every
    // entry copies what it needs before closing.
    QPointer<FormGridController> self(this);
    if (stateManager_->mode() == MosraGridMode::select)
        entry(QStringLiteral("刷新数据"), [self] {
            const QPointer<FormGridController> c = self;
            if (!c)
                return;
            c->menuSheet_->close();
            [](QPointer<FormGridController> c) -> QCoro::Task<> {
                co_await c->buildGridData(true);
                if (!c || !c->stateManager_)
                    co_return;
                if (c->stateManager_->scroll())
                    c->stateManager_->scroll()->vertical->jumpTo(0);
                c->setFocus();
            }(c);
        });
    entry(QStringLiteral("列配置"), [self] {
        const QPointer<FormGridController> c = self;
        if (!c)
            return;
        c->menuSheet_->close();
        c->configGridColumnData();
    });
    entry(QStringLiteral("导出excel"), [self] {
        const QPointer<FormGridController> c = self;
        if (!c)
            return;
        c->menuSheet_->close();
        c->exportExcel();
    });
    const bool filterShown = stateManager_->showColumnFilter();
    entry(filterShown ? QStringLiteral("关闭筛选") : QStringLiteral("复合筛选"), [self, filterShown] {
        const QPointer<FormGridController> c = self;
        const bool shown = filterShown;
        if (!c || !c->stateManager_)
            return;
        c->menuSheet_->close();
        c->stateManager_->setShowColumnFilter(!shown);
        c->stateManager_->removeColumnsInFilterRows(c->columns());
    });
    auto *divider = new QFrame();
    divider->setFixedHeight(1);
    divider->setStyleSheet(QStringLiteral("background:%1").arg(ThemeColor::outline().name()));
    layout->addWidget(divider);
    for (QWidget *w : extra)
        layout->addWidget(w);
    return menu;
}

void FormGridController::onRightClickGrid(const MosraGridOnRowSecondaryTapEvent &event) {
    if (!stateManager_)
        return;
    QList<QWidget *> extra;
    if (event.row) {
        const int idx = int(rows().indexOf(event.row));
        if (event.cell && idx >= 0)
            stateManager_->setCurrentCell(event.cell, idx);
        stateManager_->setRowChecked(event.row, true);
        if (rowMenuBuilder_)
            extra = rowMenuBuilder_(event.row);
    }
    QWidget *menu = buildMenu(extra);
    OverlayShowArgs args;
    args.borderRadius = 10;
    args.width = 200;
    args.height = double(extra.size() + 3) * 40;
    menuSheet_->show(menu, context_, event.offset.toPoint(), args);
}

QList<MosraColumnPtr> FormGridController::exportColumns() const {
    QList<MosraColumnPtr> shown;
    for (const MosraColumnPtr &c : columns())
        if (!c->hide && !c->sys && c->type->kind() != MosraColumnTypeKind::image)
            shown.append(c);
    return shown;
}

namespace {

// A shown text as the sheet keeps it: a number stays a number, "***" a text.
QVariant sheetValue(const MosraColumn &c, const QString &text) {
    bool ok = false;
    const double number = isNumberType(c) ? QString(text).remove(QLatin1Char(',')).toDouble(&ok) : 0;
    if (ok && c.type->kind() == MosraColumnTypeKind::integer && number == qint64(number))
        return QVariant::fromValue<qlonglong>(qint64(number));
    if (ok)
        return number;
    return text;
}

} // namespace

QList<QVariantList> FormGridController::exportRows() const {
    const QList<MosraColumnPtr> shown = exportColumns();
    QList<QVariantList> out;
    out.append(QVariantList{QString()});
    QVariantList header;
    for (const MosraColumnPtr &c : shown)
        header.append(headingOf(*c, stateManager_));
    out.append(header);
    for (const MosraRowPtr &r : rows()) {
        QVariantList line;
        for (const MosraColumnPtr &c : shown) {
            const MosraCell *cell = r->cell(c->field);
            if (!cell || cell->value().isNull()) {
                line.append(QVariant());
                continue;
            }
            // What the cell shows: a masked "***" stays "***"; a shown number stays a number.
            line.append(sheetValue(*c, c->formattedValueForDisplay(cell)));
        }
        out.append(line);
    }
    // The footer's sums end the sheet as they end the grid.
    if (footerText_ && std::any_of(shown.begin(), shown.end(), [](const MosraColumnPtr &c) { return c->showTotal; })) {
        QVariantList total;
        for (const MosraColumnPtr &c : shown) {
            const QString text = c->showTotal ? footerText_(*c) : QString();
            total.append(text.isEmpty() ? QVariant() : sheetValue(*c, text));
        }
        if (!shown.isEmpty() && !shown.first()->showTotal)
            total[0] = QStringLiteral("合计");
        out.append(total);
    } else {
        out.append(QVariantList{QString()});
    }
    return out;
}

void FormGridController::exportExcel() {
    if (rows().isEmpty()) {
        Toast::show(QStringLiteral("数据为空，无法导出"));
        return;
    }
    ExcelModel::exportExcelFile(exportName_ + QStringLiteral(".xlsx"), exportRows());
}
