/*
 * Delivers change notifications, reaches the system clipboard, takes over the constructor
 * arguments of a grid's state, and prepares rows before the grid uses them. Existing rows and rows
 * made on the spot take the same path: a list is cut into slices, and a slice links its rows to
 * their columns, numbers them when asked, then either normalises their cells at once or leaves a
 * plan with a row whose cells are still unread. Slices share one table of links, guarded by a
 * mutex. Columns must be in place before the configuration, which applies column filters to them.
 */
#include "widgets/grid/mosra_grid/manager/mosra_grid_state_manager.h"
#include "widgets/grid/mosra_grid/helper/mosra_slices.h"

#include "widgets/grid/mosra_grid/helper/mosra_date_time_helper.h"
#include "widgets/grid/mosra_grid/helper/mosra_number_text.h"
#include "widgets/grid/mosra_grid/helper/mosra_value.h"
#include "widgets/grid/mosra_grid/manager/mosra_grid_scroll_controller.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QPointer>
#include <QTimer>
#include <cmath>
#include <mutex>
#include <vector>

// ---- notifier

void MosraChangeNotifier::notifyListeners() {
    if (disposed_)
        return;
    Q_EMIT changed();
    // Queued, so stream listeners run after the caller has finished its own changes, on a later
    // turn of the event loop.
    QMetaObject::invokeMethod(
        this,
        [this] {
            // Checked again because dispose() may have run between the queueing and this call.
            if (!disposed_)
                Q_EMIT streamNotified();
        },
        Qt::QueuedConnection);
}

void MosraChangeNotifier::notifyListenersOnPostFrame() {
    postFrame([this] { notifyListeners(); });
}

// The scheduler may keep the work longer than this object lives, so the guard tests both the
// pointer and the disposed flag when the work runs, not when it is handed over.
void MosraChangeNotifier::postFrame(std::function<void()> work) {
    QPointer<MosraChangeNotifier> self(this);
    auto guarded = [self, work = std::move(work)] {
        if (self && !self->disposed_)
            work();
    };
    if (postFrameScheduler_)
        postFrameScheduler_(std::move(guarded));
    else
        QTimer::singleShot(0, this, std::move(guarded));
}

// The flag is set first and nothing resets it: listeners connected later hear nothing from
// notifyListeners() either, and work still waiting in postFrame is dropped.
void MosraChangeNotifier::dispose() {
    disposed_ = true;
    disconnect(this, &MosraChangeNotifier::changed, nullptr, nullptr);
    disconnect(this, &MosraChangeNotifier::streamNotified, nullptr, nullptr);
}

// ---- clipboard

namespace {
class SystemClipboard : public MosraClipboard {
public:
    void setText(const QString &text) override {
        // Without a GUI application there is no clipboard to ask for, so the text is dropped.
        if (qGuiApp)
            QGuiApplication::clipboard()->setText(text);
    }
    // The text could be had at once, but it is answered from the event loop to keep the
    // interface's promise of a later reply; without a GUI application the answer is an empty
    // string.
    void readText(std::function<void(const QString &)> onText) override {
        QTimer::singleShot(0, qApp, [onText = std::move(onText)] {
            onText(qGuiApp ? QGuiApplication::clipboard()->text() : QString());
        });
    }
};
} // namespace

MosraClipboard &MosraClipboard::system() {
    // Made on first use and shared by every caller, so the reference stays valid after the call.
    static SystemClipboard clipboard;
    return clipboard;
}

// ---- construction and GridState

MosraGridStateManager::MosraGridStateManager(MosraGridStateManagerArgs args, QObject *parent)
    : MosraChangeNotifier(parent) {
    refColumns_ = FilteredList<MosraColumnPtr>(std::move(args.columns));
    refColumns_.setFilter([](const MosraColumnPtr &c) { return !c->hide; });
    setRefColumnGroups(FilteredList<MosraColumnGroupPtr>(std::move(args.columnGroups)));
    setRefRows(FilteredList<MosraRowPtr>(std::move(args.rows)));
    gridFocusNode_ = args.gridFocusNode;

    setScroll(std::move(args.scroll));
    setGridMode(args.mode);
    onChanged = std::move(args.onChanged);
    onSelected = std::move(args.onSelected);
    onRowChecked = std::move(args.onRowChecked);
    onRowDoubleTap = std::move(args.onRowDoubleTap);
    // Copied, not moved: the same callback is moved into onLongPressTap below, and an earlier move
    // would leave that one empty.
    onRowSecondaryTap = args.onRowSecondaryTap;
    setCreateHeader(std::move(args.createHeader));
    // Has to follow the filling of refColumns_, since column filters are applied just to columns
    // already there.
    setConfiguration(std::move(args.configuration));
    setGridKey(std::make_shared<MosraGridKey>());
    setRefreshGrid(std::move(args.refreshGrid));
    onKeyPressed = std::move(args.onKeyPressed);
    onCellSubmitted = std::move(args.onCellSubmitted);
    onCellTap = std::move(args.onCellTap);
    onLongPressTap = std::move(args.onRowSecondaryTap); // a long press is a right click
    onAddRow = std::move(args.onAddRow);
    onFocusedCell = std::move(args.onFocusedCell);
}

MosraGridStateManager::~MosraGridStateManager() = default;

// No configuration means the default one. The filter titles are set on MosraFilterType itself, not
// on this grid, and the locale must supply one for each kind below count.
void MosraGridStateManager::setConfiguration(std::optional<MosraGridConfiguration> configuration) {
    configuration_ = configuration ? std::move(*configuration) : MosraGridConfiguration();
    const auto titles = configuration_.localeText.filterTitles();
    for (int i = 0; i < MosraFilterType::count; ++i)
        MosraFilterType::setTitle(MosraFilterType::Kind(i), titles[size_t(i)]);
    if (!refColumns_.isEmpty())
        MosraGridConfiguration::applyColumnFilter(refColumns_.toList());
}

// Unlike setConfiguration, this leaves filter titles and column filters as they are, but it does
// notify.
void MosraGridStateManager::applyConfiguration(const MosraGridConfiguration &configuration) {
    configuration_ = configuration;
    notifyListeners();
}

void MosraGridStateManager::handleOnSelected() {
    if (isSelectMode() && onSelected)
        onSelected({currentRow(), currentCell_});
}

// Cell and selection are both cleared before the notification, so listeners never see one without
// the other.
void MosraGridStateManager::resetCurrentState(bool notify) {
    clearCurrentCell();
    clearCurrentSelecting();
    if (notify)
        notifyListeners();
}

// ---- preparing rows

namespace {

// Rows a thread prepares at the least before a list is split over threads.
constexpr qsizetype kRowsPerSlice = 8192;

// Rewrites an int, double or date cell to its normalised value; a changed
// value drops the cached sort value.
void formatCell(const MosraColumn &column, MosraCell &cell) {
    const QVariant &old = cell.value();
    const int id = MosraValue::typeIdOf(old);
    QVariant now;
    switch (column.type->kind()) {
    case MosraColumnTypeKind::integer:
        if (id == QMetaType::LongLong || id == QMetaType::Int || MosraValue::isWholeNumber(old))
            return;
        // A value that yields no integer becomes 0.
        now = MosraNumberText::strToInt(column.type->asInteger().toStr(old)).value_or(0);
        break;
    case MosraColumnTypeKind::decimal:
        // a finite double is compared as a double, without a variant
        if (id == QMetaType::Double) {
            const double v = *static_cast<const double *>(old.constData());
            // NaN and infinities skip this shortcut and take the general path below.
            if (std::isfinite(v)) {
                const double r = column.type->asDouble().toRounded(old);
                // If rounding turns 1.239 into 1.24 the cell is rewritten; 1.5 that rounds to
                // itself is not, and keeps its cached sort value.
                if (r != v)
                    cell.replaceValue(QVariant(r));
                return;
            }
        }
        now = column.type->asDouble().toRounded(old);
        break;
    case MosraColumnTypeKind::date:
        // a text already in the date format stays as it is
        if (id == QMetaType::QString && MosraDateTimeHelper::parseOrNullWithFormat(*MosraValue::stringIf(old)))
            return;
        now = column.type->applyFormat(old);
        break;
    default:
        return;
    }
    if (!MosraValue::equals(old, now))
        cell.replaceValue(std::move(now));
}

} // namespace

namespace {

// Prepares rows [0, count) in slices: rowsOf(begin, end) answers, on the
// slice's thread, a callable giving that slice's row i.
template <class RowsOf>
void mosraPrepareInSlices(const QList<MosraColumnPtr> &columns, qsizetype count, InitializeRowsArgs args,
                          bool numberRows, RowsOf &&rowsOf) {
    std::vector<MosraColumnPtr> formatted;
    for (const auto &c : columns)
        if (c->type->applyFormatOnInit())
            formatted.push_back(c);

    // The rows' new links, once per field list and earlier links (cells no
    // column covers keep theirs; of two columns of one field the later wins),
    // shared by every slice.
    struct Links {
        const MosraRowFields *fields;
        MosraCellLinksPtr before; // held, so that no later links take its address
        MosraCellLinksPtr after;
    };
    std::vector<Links> made;
    std::mutex madeLock;
    // The lock covers both search and insertion, so two slices meeting the same pair of field list
    // and earlier links get one shared result.
    const auto linksFor = [&](const MosraRowFields *fields, const MosraCellLinksPtr &before, int cellCount,
                              const std::vector<int> &cellOf) {
        const std::lock_guard<std::mutex> hold(madeLock);
        for (const Links &l : made)
            if (l.fields == fields && l.before == before)
                return l.after;
        // Works on a copy, because rows outside this call may still share the earlier links.
        auto links = before ? std::make_shared<MosraCellLinks>(*before) : std::make_shared<MosraCellLinks>();
        links->resize(size_t(cellCount), nullptr);
        // With cellOf {2, 0, -1}, cell 2 links to column 0, cell 0 to column 1, and column 2 is
        // skipped because the row lacks its field. The links are plain pointers and do not keep
        // columns alive.
        for (qsizetype j = 0; j < columns.size(); ++j)
            if (cellOf[size_t(j)] >= 0)
                (*links)[size_t(cellOf[size_t(j)])] = columns[j].get();
        made.push_back({fields, before, links});
        return MosraCellLinksPtr(std::move(links));
    };

    // On several threads for a long list: each slice finds the cells of its
    // own rows' field lists and asks for shared links only where they change.
    mosraForSlices(count, kRowsPerSlice, [&](qsizetype begin, qsizetype end) {
        auto rowAt = rowsOf(begin, end);
        const MosraRowFields *fields = nullptr;
        std::vector<int> cellOf(size_t(columns.size()));
        std::vector<int> formattedCellOf(formatted.size());
        const MosraRowFields *linkedFields = nullptr;
        const MosraCellLinks *linkedBefore = nullptr;
        MosraCellLinksPtr linked;
        MosraCellsPlanPtr plan; // for the rows made unread, of these fields
        for (qsizetype i = begin; i < end; ++i) {
            MosraRow &row = rowAt(i);
            // Field lists are compared by address, so a run of rows sharing one list pays for the
            // name lookups once.
            if (row.fields().get() != fields) {
                fields = row.fields().get();
                for (qsizetype j = 0; j < columns.size(); ++j)
                    cellOf[size_t(j)] = fields->indexOf(columns[j]->field);
                for (size_t j = 0; j < formatted.size(); ++j)
                    formattedCellOf[j] = fields->indexOf(formatted[j]->field);
                // The plan holds cell indexes of the previous field list, which would point at
                // wrong cells here.
                plan.reset();
            }
            const MosraCellLinksPtr &before = row.links();
            if (!linked || linkedFields != fields || linkedBefore != before.get()) {
                linkedFields = fields;
                linkedBefore = before.get();
                linked = mosraSliceShared(linksFor(fields, before, row.cellCount(), cellOf));
            }
            row.setLinks(linked);
            // i counts from the start of the whole list, not of the slice: with start 100, row
            // 8192 gets 8292 whichever thread handles it.
            if (numberRows)
                row.sortIdx = args.start + int(i);
            // The cells are left alone here; following unread rows with the same field list share
            // the plan.
            if (row.isUnread()) {
                if (!plan) {
                    auto made = std::make_shared<MosraCellsPlan>();
                    for (const int ci : cellOf)
                        if (ci >= 0)
                            made->compareCells.push_back(ci);
                    for (size_t j = 0; j < formatted.size(); ++j)
                        if (formattedCellOf[j] >= 0)
                            made->formatCells.emplace_back(formattedCellOf[j], formatted[j]);
                    made->format = formatCell;
                    plan = std::move(made);
                }
                row.planCells(plan);
                continue;
            }
            // Comes before the formatting: a cell that formatCell rewrites loses the sort value
            // set here, the others keep it.
            for (const int ci : cellOf)
                if (ci >= 0)
                    row.cellAt(ci).setSortValueToCompareValue();
            for (size_t j = 0; j < formatted.size(); ++j)
                if (formattedCellOf[j] >= 0)
                    formatCell(*formatted[j], row.cellAt(formattedCellOf[j]));
        }
    });
}

} // namespace

// With no columns or no rows nothing is linked or numbered. The answer is the very reference
// passed in, so the caller's list must outlive its use.
const QList<MosraRowPtr> &MosraGridStateManager::initializeRows(const QList<MosraColumnPtr> &columns,
                                                                const QList<MosraRowPtr> &rows,
                                                                InitializeRowsArgs args) {
    if (columns.isEmpty() || rows.isEmpty())
        return rows;
    // The first row decides for all: if it has a sortIdx, none is numbered unless forced; if it
    // has none, even rows that carry one are renumbered.
    const bool numberRows = args.forceApplySortIdx || !rows.first()->sortIdx.has_value();
    const MosraRowPtr *all = rows.constData();
    mosraPrepareInSlices(columns, rows.size(), args, numberRows, [all](qsizetype, qsizetype) {
        return [all](qsizetype i) -> MosraRow & { return *all[i]; };
    });
    return rows;
}

QList<MosraRowPtr> MosraGridStateManager::makeRows(const QList<MosraColumnPtr> &columns, qsizetype count,
                                                   InitializeRowsArgs args, const MosraRowSliceMaker &slice) {
    QList<MosraRowPtr> rows(count);
    // Taken once before the slices start, so threads write to separate elements without touching
    // the list object itself.
    MosraRowPtr *to = rows.data();
    // Without columns the rows are just made: no links, no sortIdx, whatever args says.
    if (columns.isEmpty()) {
        mosraForSlices(count, kRowsPerSlice, [&](qsizetype begin, qsizetype end) {
            const auto make = slice(begin, end, args.unread);
            for (qsizetype i = begin; i < end; ++i)
                to[i] = make(i);
        });
        return rows;
    }
    // new rows have no order yet: every one is numbered
    mosraPrepareInSlices(columns, count, args, true, [&](qsizetype begin, qsizetype end) {
        // The new row is stored in the list before its reference is handed on, so the list already
        // owns it while it is prepared.
        return [to, make = slice(begin, end, args.unread)](qsizetype i) -> MosraRow & { return *(to[i] = make(i)); };
    });
    return rows;
}
