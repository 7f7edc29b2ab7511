/*
 * Runs one report or list screen: a head row of filters and a print button above a grid fed by a
 * query given to build. Rows come page by page or, with no page size, from a loop that gathers the
 * whole result first. Totals sent with a first page wait in told_, move to whole_ when their load
 * is still current, and then reach the grid's footer. After each refresh the figure columns are
 * widened to their texts. Bill events and F5 lead to reload, which starts a new generation so that
 * late replies cannot set old totals.
 */
#include "forms/report/report_frame.h"

#include "forms/base/base_list_head.h"
#include "model/excel/excel_model.h"
#include "model/warehouse_model.h"
#include "util/toast.h"
#include "util/state_notify.h"
#include "widgets/button/preset_buttons.h"
#include "widgets/button/select_stock_menu.h"
#include "widgets/grid/mosra_grid/manager/mosra_grid_state_manager.h"
#include "widgets/grid/mosra_grid/ui/mosra_grid.h"
#include "widgets/grid/mosra_grid/ui/mosra_grid_glyphs.h"

#include <QFontMetricsF>
#include <QHBoxLayout>
#include <QPointer>
#include <QShortcut>
#include <QVBoxLayout>
#include <cmath>
#include <utility>

namespace report_frame {
namespace {

// The bill event heard once for every open frame: a subscription is kept per
// class of listener, so the frames cannot each hold their own.
class BillEvents : public QObject {
public:
    // Created and subscribed when the first frame asks for it, and not deleted afterwards, so the
    // listener's captured pointer stays valid for the life of the program.
    static BillEvents &inst() {
        static BillEvents *events = [] {
            auto *e = new BillEvents;
            StateNotify::inst().listen(kRefreshHomeBlock, e, [e](const QVariant &) { e->tell(); });
            return e;
        }();
        return *events;
    }
    void add(ReportFrame *frame, std::function<void()> onChanged) { frames_.append({frame, std::move(onChanged)}); }

private:
    void tell() {
        // Closed frames leave null pointers behind and are dropped here, at the next event, so a
        // frame needs no step to unsubscribe. The second test in the loop covers a frame destroyed
        // by an earlier callback of the same round.
        frames_.removeIf([](const auto &f) { return !f.first; });
        const auto frames = frames_; // a reload may open or close a frame
        for (const auto &[frame, onChanged] : frames)
            if (frame)
                onChanged();
    }
    QList<std::pair<QPointer<ReportFrame>, std::function<void()>>> frames_;
};

// Text columns do not count here, even when they hold digits; they are fitted only when named in
// wholeFields.
bool isFigure(const MosraColumn &c) {
    const auto k = c.type->kind();
    return k == MosraColumnTypeKind::integer || k == MosraColumnTypeKind::decimal;
}

} // namespace
} // namespace report_frame

ReportFrame::ReportFrame(const QString &title, const QString &description, QWidget *parent)
    : QWidget(parent), title_(title), ctrl_(new FormGridController(this)) {
    root_ = baseListColumn(this);
    head_ = baseListHead(title, description);
    root_->addLayout(head_);
    follow();
}

// Only an empty row is made, and the screen fills it. The title is still needed, since build takes
// it as the export name when none is given.
ReportFrame::ReportFrame(const QString &title, OwnHead, QWidget *parent)
    : QWidget(parent), title_(title), ctrl_(new FormGridController(this)) {
    root_ = baseListColumn(this);
    head_ = new QHBoxLayout;
    head_->setSpacing(10);
    root_->addLayout(head_);
    follow();
}

// Runs in the constructor, before build. An event or F5 that early is harmless, because reload
// stops while there is no grid.
void ReportFrame::follow() {
    QPointer<ReportFrame> self(this);
    report_frame::BillEvents::inst().add(this, [self] {
        if (!self)
            return;
        // A hidden frame only marks itself, so several bills posted meanwhile cost one reload when
        // it is shown again.
        if (self->isVisible())
            self->reload();
        else
            self->stale_ = true;
    });
    auto *f5 = new QShortcut(QKeySequence(Qt::Key_F5), this);
    f5->setContext(Qt::WindowShortcut); // a hidden tab's frame is not asked
    connect(f5, &QShortcut::activated, this, [this] { reload(); });
}

void ReportFrame::addToHead(QWidget *w, Qt::Alignment align) { head_->addWidget(w, 0, align); }
void ReportFrame::addToHead(QLayout *l) { head_->addLayout(l); }

namespace report_frame {
namespace {
// Used for the menu's first content and again when the loaded list replaces it, so the entry with
// id 0 stays at the top.
WhseData allWarehouses() {
    WhseData all;
    all.id = 0;
    all.name = QStringLiteral("全部仓库");
    return all;
}
} // namespace
} // namespace report_frame

SelectStockMenu *ReportFrame::addWarehouseMenu(std::function<void(int whseId)> chosen) {
    QPointer<ReportFrame> self(this);
    auto *menu = new SelectStockMenu({report_frame::allWarehouses()}, [self, chosen = std::move(chosen)](int id) {
        if (!self)
            return;
        // The choice is stored before the reload, so the query already reads the new id. The
        // function must not be empty, as it is called untested.
        chosen(id);
        self->reload();
    });
    head_->addWidget(menu);
    // Not awaited: the menu can be used at once with its single entry, and the warehouses follow
    // when their list arrives.
    auto loading = loadWarehouses(menu);
    Q_UNUSED(loading);
    return menu;
}

QCoro::Task<> ReportFrame::loadWarehouses(SelectStockMenu *menu) {
    QPointer<SelectStockMenu> guard(menu);
    const QList<WhseData> found = co_await WarehouseModel::loadList();
    // An empty list leaves the menu as it is, and a menu destroyed during the wait is not touched.
    if (!guard || found.isEmpty())
        co_return;
    guard->setList(QList<WhseData>{report_frame::allWarehouses()} + found);
}

// Call once, as each call adds another print button and another grid. The arguments are stored
// first because the grid's callbacks read them from args_ later, not from copies.
void ReportFrame::build(ReportFrameArgs args) {
    args_ = std::move(args);
    if (args_.exportName.isEmpty())
        args_.exportName = title_;
    ctrl_->setExportName(args_.exportName);
    // no heading cut either (科目编码 beside its sort mark)
    if (args_.columns)
        FormGrid::fitTitles(*args_.columns, font());
    head_->addWidget(new PrintReportButton(
        {.controller = ctrl_, .title = args_.exportName, .subtitlesBuilder = args_.subtitles, .rowsBuilder = args_.printRows}));
    QPointer<ReportFrame> self(this);
    grid_ = new FormGrid({.columns = args_.columns,
                          .columnGroups = args_.columnGroups,
                          .mode = MosraGridMode::select,
                          .controller = ctrl_,
                          .loadData = [self](int page, int size) -> QCoro::Task<QList<FormRecord>> {
                              // The loader must return a task even when the frame is gone, so a
                              // small coroutine without captures yields an empty list.
                              if (!self)
                                  return []() -> QCoro::Task<QList<FormRecord>> { co_return {}; }();
                              if (self->args_.pageSize > 0)
                                  return self->loadPaged(page, size);
                              return self->loadWhole();
                          },
                          .pageSize = args_.pageSize,
                          .actions = args_.actions,
                          .showSum = args_.totalRow,
                          .saveConfigKey = args_.layoutKey,
                          .onRowDoubleTap =
                              [self](const MosraRowPtr &row, int, const MosraColumnPtr &column) {
                                  if (!self || !row)
                                      return;
                                  if (self->args_.onOpenCell)
                                      self->args_.onOpenCell(row, column);
                                  else if (self->args_.onOpenRow)
                                      self->args_.onOpenRow(row);
                              },
                          .onRefreshed =
                              [self] {
                                  if (!self)
                                      return;
                                  // Totals go in before the fitting, because the footer's text
                                  // counts towards a column's width. Both calls accept a null
                                  // grid_, which it still is until the FormGrid constructor has
                                  // returned.
                                  self->showWhole();
                                  fitFigures(self->grid_, self->args_.wholeFields);
                              }},
                         this);
    (args_.place ? args_.place : root_)->addWidget(grid_, 1);
}

void ReportFrame::reload() {
    stale_ = false;
    if (!grid_)
        return;
    // the last result's totals are not the next one's
    ++generation_;
    // Both are cleared: whole_ is what the footer shows, told_ what a reply left but no page has
    // taken yet.
    whole_.reset();
    told_.reset();
    showWhole();
    auto reloading = ctrl_->buildGridData(true);
    Q_UNUSED(reloading);
}

QCoro::Task<> ReportFrame::exportExcel(QString fileName, QList<QVariantList> lead) {
    if (!grid_ || ctrl_->isLoading())
        co_return;
    if (ctrl_->rows().isEmpty()) {
        Toast::show(QStringLiteral("数据为空，无法导出"));
        co_return;
    }
    QList<QVariantList> rows = std::move(lead);
    rows.append(ctrl_->exportRows());
    // The rows are gathered before the wait and the frame is not used after it, so it may close
    // while the file is written.
    auto writing = ExcelModel::exportExcelFile(std::move(fileName), std::move(rows));
    co_await writing;
}

// Only parks the totals. The query must call this before its task ends, since loadPaged looks for
// them as soon as the rows arrive.
void ReportFrame::setWhole(QHash<QString, double> sums, qint64 count) { told_.emplace(std::move(sums), count); }

QCoro::Task<QList<FormRecord>> ReportFrame::loadPaged(int page, int size) {
    QPointer<ReportFrame> self(this);
    const int generation = generation_;
    auto loading = args_.query(page, size);
    QList<FormRecord> rows = co_await loading;
    if (!self)
        co_return rows;
    // What the screen was told as its page came; a page of an earlier load tells nothing now.
    auto told = std::exchange(self->told_, std::nullopt);
    // If reload raises the generation from 3 to 4 while a page is under way, that page still holds
    // 3 and its totals are dropped. Totals told with page 2 or later are dropped too.
    if (told && page == 1 && generation == self->generation_) {
        self->whole_ = std::move(told);
        self->showWhole();
    }
    co_return rows;
}

void ReportFrame::showWhole() {
    MosraGrid *view = grid_ ? grid_->grid() : nullptr;
    if (!view)
        return;
    if (whole_)
        view->setWholeResult(whole_->first, whole_->second);
    else
        view->clearWholeResult();
}

void ReportFrame::showEvent(QShowEvent *e) {
    QWidget::showEvent(e);
    if (stale_)
        reload();
}

QCoro::Task<QList<FormRecord>> ReportFrame::loadWhole() {
    QPointer<ReportFrame> self(this);
    // A copy held by the coroutine, so the callable outlives the frame if that is closed during a
    // wait.
    const FormGridLoader query = args_.query;
    const int size = 1000;
    QList<FormRecord> all;
    for (int page = 1;; ++page) {
        auto loading = query(page, size);
        QList<FormRecord> records = co_await loading;
        if (!self)
            co_return {};
        // The size is read before the records are moved away. 2500 rows take three queries (1000,
        // 1000, 500); exactly 2000 also take three, the last one coming back empty.
        const qsizetype got = records.size();
        all.append(std::move(records));
        if (got < size)
            break;
    }
    co_return all;
}

void ReportFrame::fitFigures(FormGrid *grid, const QStringList &wholeFields, FigureFit *since) {
    MosraGrid *view = grid ? grid->grid() : nullptr;
    MosraGridStateManager *sm = view ? view->stateManager() : nullptr;
    if (!sm)
        return;
    view->runPendingFrames(); // the footer's totals as they are now, the whole result's too
    const MosraGridStyleConfig &st = sm->style();
    const QFontMetricsF metrics(mosraTextFont(view->font(), st.cellTextStyle));
    QList<MosraColumn *> figures;
    for (const MosraColumnPtr &c : sm->refColumns())
        if (!c->hide && !c->sys && (report_frame::isFigure(*c) || wholeFields.contains(c->field)))
            figures.append(c.get());
    const auto &all = sm->refRows();
    // A column narrowed, reset or newly shown since the last fit: every row again.
    bool every = !since || since->rows.size() > 2 * all.size() + 64;
    // A column not fitted before reads as -1 and so differs from its width. Without since, every
    // is already true and the null pointer is not reached.
    for (const MosraColumn *c : std::as_const(figures))
        every = every || since->widths.value(c->field, -1) != c->width;
    // Keys of removed rows stay in the hash until this clearing, which the size limit above
    // forces: with 100 rows, once more than 264 are remembered.
    if (every && since)
        since->rows.clear();
    QList<const MosraRow *> look;
    // A row not yet remembered reads as ~0u, the mark for never measured.
    for (const MosraRowPtr &row : all)
        if (every || since->rows.value(row->key(), ~0u) != row->valueRevision())
            look.append(row.get());
    bool widened = false;
    for (MosraColumn *c : std::as_const(figures)) {
        // Only the longest texts can be the widest: a figure's digits are alike.
        QStringList longest{view->footerText(*c)};
        // The footer's text sets the first length to beat, so shorter cell texts are skipped
        // without being measured.
        qsizetype most = longest.first().size();
        for (const MosraRow *row : std::as_const(look)) {
            QString text = c->formattedValueForDisplay(row->cell(c->field));
            if (text.size() > most) {
                most = text.size();
                longest.removeIf([most](const QString &t) { return t.size() < most - 1; });
            }
            // One character less is still kept, since separators are often narrower than digits:
            // 123456 can be wider than 1,234.5. When an 8-character text follows a longest of 6,
            // those of 6 are dropped and later ones of 7 are kept.
            if (text.size() >= most - 1)
                longest.append(std::move(text));
        }
        longest.removeDuplicates();
        double need = 0;
        for (const QString &t : std::as_const(longest))
            need = std::max(need, metrics.horizontalAdvance(t));
        const QMarginsF pad = c->cellPadding.value_or(st.defaultCellPadding);
        // A text 61.3 wide with a left padding of 10 needs 61.3 + 20 + 2 = 83.3, rounded up to 84.
        // Columns already wider keep their width, as nothing here narrows them.
        need = std::ceil(need + 2 * pad.left() + 2);
        if (need > c->width) {
            c->width = need;
            widened = true;
        }
    }
    if (since) {
        for (const MosraRow *row : std::as_const(look))
            since->rows.insert(row->key(), row->valueRevision());
        // Stored after the widening, so the frame's own change does not look like a moved column
        // at the next fit.
        for (const MosraColumn *c : std::as_const(figures))
            since->widths.insert(c->field, c->width);
    }
    // Told once after all columns are set, and not at all when none grew.
    if (widened)
        sm->notifyResizingListeners();
}

// Keeps the address of text, not a copy, so it must be a member of the screen or live as long; the
// guard is tested before it is written.
std::function<void(const QString &)> ReportFrame::reloadOnSearch(QString &text) {
    QPointer<ReportFrame> self(this);
    return [self, t = &text](const QString &typed) {
        if (!self)
            return;
        *t = typed;
        self->reload();
    };
}
