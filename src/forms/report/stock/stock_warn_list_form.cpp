/*
 * Lists stock warnings page by page and opens the stock details of a chosen row. The constructor
 * hands the grid its columns, a page loader and a row handler; the loader asks the model for rows
 * of the form's warning type and the warehouse last picked, then turns them into records. The
 * warning text is not taken from the reply but worked out per row from the quantity and limits.
 */
#include "forms/report/stock/stock_warn_list_form.h"

#include "forms/report/stock/stock_columns.h"
#include "forms/report/stock/stock_query_info_form.h"
#include "forms/report/stock/stock_report_cells.h"
#include "model/stock_model.h"
#include "widgets/grid/mosra_grid/model/mosra_cell.h"
#include "widgets/grid/mosra_grid/model/mosra_row.h"

#include <QHBoxLayout>
#include <QPointer>
#include <QVBoxLayout>

namespace stock_warn_form {
namespace {

// A missing cell or a null value gives none, which warnInfo reads as no upper limit, or as a lower
// limit of 0.
std::optional<double> limitOf(const MosraRow &row, const char *field) {
    const MosraCell *c = row.cell(QLatin1String(field));
    return c && !c->value().isNull() ? std::optional<double>(c->value().toDouble()) : std::nullopt;
}

FormGridColumns warnColumns() {
    namespace sc = stock_columns;
    auto cols = std::make_shared<QList<MosraColumnPtr>>();
    cols->append(MosraColumn::make({.title = QStringLiteral("图"), .field = QStringLiteral("photo"),
                                    .type = MosraColumnType::image(), .width = 35, .minWidth = 35,
                                    .enableSorting = false, .enableDropToResize = false, .print = false}));
    cols->append(sc::text("code", "货号", 80));
    cols->append(sc::text("name", "名称", 200));
    cols->append(sc::text("whse_name", "仓库", 120));
    cols->append(sc::figure("lower_limit", "设定下限", 80, sc::Places::qty));
    cols->append(sc::figure("upper_limit", "设定上限", 80, sc::Places::qty));
    cols->append(sc::figure("qty", "当前数量", 120, sc::Places::qty));
    // The text draws on four values of the row, among them unit_name, which has no column here but
    // must stay in the record. A quantity of 3 against a lower limit of 10 reports a gap of 7.
    cols->append(stock_report_cells::markColumn(
        "warn_info", "预警信息", 200,
        [](const MosraRow &row) {
            return stock_report_cells::warnInfo(stock_columns::numOf(row, "qty"), limitOf(row, "lower_limit"),
                                                limitOf(row, "upper_limit"), stock_columns::textOf(row, "unit_name"));
        },
        13.6));
    return cols;
}

} // namespace
} // namespace stock_warn_form


StockWarnListForm::StockWarnListForm(const QString &warnType, QWidget *parent)
    : ReportFrame(QStringLiteral("库存预警"), QStringLiteral("用于查询库存超过设定上下限的货品"), parent), warnType_(warnType) {
    // The menu's id 0 means all warehouses and is stored as no value, the form in which loadPage
    // passes it to the model.
    whseMenu_ = addWarehouseMenu([this](int id) { whseId_ = id == 0 ? std::nullopt : std::optional<int>(id); });
    // The row handler holds a guarded pointer, which turns null if the form is destroyed first.
    QPointer<StockWarnListForm> self(this);
    build({.columns = stock_warn_form::warnColumns(),
           .query = pagesOf(this, &StockWarnListForm::loadPage),
           .layoutKey = QStringLiteral("stock_warn_list_form"),
           .pageSize = 40,
           .wholeFields = {QStringLiteral("code")},
           .onOpenRow = [self](const MosraRowPtr &row) {
               if (self)
                   self->openRow(row);
           }});
}

QCoro::Task<QList<FormRecord>> StockWarnListForm::loadPage(int page, int pageSize) {
    // The form may be closed while the reply is awaited, so its members are read before the wait,
    // and afterwards it is reached only through this pointer.
    QPointer<StockWarnListForm> self(this);
    auto loading = StockModel::getWarnListPage(page, pageSize, warnType_, whseId_);
    const ReportPage<StockWarnListData> reply = co_await loading;
    const QList<StockWarnListData> &rows = reply.rows;
    // Totals cover the whole result, so they are set from the first page only, and only if the
    // reply carries a count.
    if (self && page == 1 && reply.count)
        self->setWhole(reply.sums, *reply.count);
    QList<FormRecord> records;
    records.reserve(rows.size());
    for (const StockWarnListData &row : rows)
        records.append(row.toJson());
    co_return records;
}

void StockWarnListForm::openRow(const MosraRowPtr &row) {
    if (!row)
        return;
    // The task is not awaited: a QCoro coroutine starts at once and runs on after its Task object
    // is dropped.
    auto opening = StockQueryInfoForm::open(stock_columns::intOf(*row, "id"), stock_columns::intOf(*row, "whse_id"),
                                            stock_columns::textOf(*row, "name") + QStringLiteral("库存详情"));
    Q_UNUSED(opening);
}
