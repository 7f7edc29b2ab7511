/*
 * Shows stock batches with their expiry date and status, narrowed by batch text, goods text and
 * warehouse. The controls store their values in members, and loadPage sends them together, along
 * with the expiry state fixed at construction, so the conditions combine. The expiry date and
 * status are not read from the reply as such: the columns work them out from the production date
 * and the day counts in each row. Opening a row leads to the stock details of its goods in its
 * warehouse.
 */
#include "forms/report/stock/batch_exp_query_form.h"
#include "clock/clock.h"

#include "forms/report/stock/stock_columns.h"
#include "forms/report/stock/stock_query_info_form.h"
#include "forms/report/stock/stock_report_cells.h"
#include "model/stock_model.h"
#include "widgets/editor/search_editor.h"
#include "widgets/grid/mosra_grid/model/mosra_row.h"
#include "widgets/text/money_text.h"

#include <QHBoxLayout>
#include <QPointer>
#include <QVBoxLayout>

namespace batch_exp_form {
namespace {

FormGridColumns batchColumns() {
    namespace sc = stock_columns;
    namespace cells = stock_report_cells;
    auto cols = std::make_shared<QList<MosraColumnPtr>>();
    cols->append(sc::text("goods_code", "货号", 80));
    cols->append(sc::text("goods_name", "名称", 200));
    cols->append(MosraColumn::make({.title = QStringLiteral("保质期"), .field = QStringLiteral("exp_days"),
                                    .type = MosraColumnType::integer(), .width = 80, .minWidth = 60}));
    cols->append(sc::text("whse_name", "仓库", 120));
    cols->append(sc::text("batch_code", "批号", 120));
    cols->append(sc::text("prod_date", "生产日期", 90));
    // The cell is computed from prod_date and exp_days of the same row, so both have to stay in
    // the record even if their columns change. When no valid date comes out of them, the cell is
    // left blank.
    cols->append(cells::markColumn("exp_date", "到期日期", 90, [](const MosraRow &row) {
        const QDate d = cells::expiryOf(sc::textOf(row, "prod_date"), sc::intOf(row, "exp_days"));
        return cells::Mark{d.isValid() ? d.toString(QStringLiteral("yyyy-MM-dd")) : QString()};
    }));
    // Today is asked for each time the cell is worked out, not once when the columns are built, so
    // a form left open does not hold on to the day it was opened.
    cols->append(cells::markColumn("exp_status", "状态", 120, [](const MosraRow &row) {
        return cells::expiryStatus(sc::textOf(row, "prod_date"), sc::intOf(row, "exp_days"), sc::intOf(row, "warn_days"),
                                   Clock::today());
    }));
    cols->append(sc::figure("qty", "数量", 80, sc::Places::qty));
    // Price and total are built with costFigure and not figure, because they are cost values;
    // loadPage prepares the same two fields for users who may not see costs.
    cols->append(sc::costFigure("price", "单价", 80, sc::Places::price));
    cols->append(sc::costFigure("total", "金额", 80, sc::Places::total));
    return cols;
}

} // namespace
} // namespace batch_exp_form


// expState is kept in a const member and sent with each page request. Another state needs a new
// form.
BatchExpQueryForm::BatchExpQueryForm(int expState, QWidget *parent)
    : ReportFrame(QStringLiteral("批次保质期查询"), QStringLiteral("用于查询货品批次保质期及及过期相关预警提醒"), parent),
      expState_(expState) {
    batchSearch_ = new SearchEditor({.onSearch =
                                         [this](const QString &text) {
                                             // Stored first, then reloaded: loadPage reads the
                                             // member, not the editor. The goods search below
                                             // works the same way, and a search in one box keeps
                                             // the text last searched in the other.
                                             batchText_ = text;
                                             reload();
                                         },
                                     .width = 200,
                                     .hint = QStringLiteral("输入批号查")});
    batchSearch_->setObjectName(QStringLiteral("batchSearch"));
    addToHead(batchSearch_);
    goodsSearch_ = new SearchEditor({.onSearch =
                                         [this](const QString &text) {
                                             goodsText_ = text;
                                             reload();
                                         },
                                     .width = 200,
                                     .hint = QStringLiteral("输入货号名称等查")});
    goodsSearch_->setObjectName(QStringLiteral("goodsSearch"));
    addToHead(goodsSearch_);
    // The callback only records the choice. whseId_ is 0 until a warehouse is picked, and loadPage
    // passes it on as it is.
    whseMenu_ = addWarehouseMenu([this](int id) { whseId_ = id; });
    QPointer<BatchExpQueryForm> self(this);
    build({.columns = batch_exp_form::batchColumns(),
           .query = pagesOf(this, &BatchExpQueryForm::loadPage),
           .layoutKey = QStringLiteral("batch_exp_query_form"),
           .pageSize = 40,
           .wholeFields = {QStringLiteral("goods_code"), QStringLiteral("batch_code")},
           .onOpenRow = [self](const MosraRowPtr &row) {
               if (self)
                   self->openRow(row);
           }});
}

QCoro::Task<QList<FormRecord>> BatchExpQueryForm::loadPage(int page, int pageSize) {
    QPointer<BatchExpQueryForm> self(this);
    auto loading = StockModel::getBatchExpListPage(batchText_, expState_, goodsText_, page, pageSize, whseId_);
    const ReportPage<StockBatchExpData> reply = co_await loading;
    const QList<StockBatchExpData> &rows = reply.rows;
    // The whole result's count and sums are taken from page 1 only, and only if the reply has a
    // count. Later pages just add rows.
    if (self && page == 1 && reply.count)
        self->setWhole(reply.sums, *reply.count);
    QList<FormRecord> records;
    records.reserve(rows.size());
    const bool masked = !viewCostPrice();
    for (const StockBatchExpData &row : rows) {
        // For a user without the right to see costs, a price or total that is null or absent
        // becomes 0.0; operator[] adds an absent key as null, so one test covers both cases. A
        // value that did arrive is left as it is, and for other users nulls stay null.
        FormRecord record = row.toJson();
        // A cost the service leaves out still has its cell, which shows the mask (and exports it).
        if (masked)
            for (const char *key : {"price", "total"})
                if (record[key].is_null())
                    record[key] = 0.0;
        records.append(std::move(record));
    }
    co_return records;
}

void BatchExpQueryForm::openRow(const MosraRowPtr &row) {
    if (!row)
        return;
    // goods_id and whse_id have no columns of their own; they come from the record that loadPage
    // made from the reply. Dropping them there would break this even though the grid would look
    // the same.
    auto opening = StockQueryInfoForm::open(stock_columns::intOf(*row, "goods_id"), stock_columns::intOf(*row, "whse_id"),
                                            stock_columns::textOf(*row, "goods_name") + QStringLiteral("库存详情"));
    Q_UNUSED(opening);
}
