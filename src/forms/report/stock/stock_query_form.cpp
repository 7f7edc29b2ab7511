/*
 * Shows a paged goods list whose filters are kept in members: the check box, the warehouse menu
 * and the search field store their values, and loadPage() reads them all whenever a page is asked
 * for. The check box and the search field then reload the list themselves. Opening a row hands its
 * goods id and the chosen warehouse on to a detail tab.
 */
#include "forms/report/stock/stock_query_form.h"

#include "forms/report/stock/stock_columns.h"
#include "forms/report/stock/stock_query_info_form.h"
#include "model/stock_model.h"
#include "util/theme.h"
#include "widgets/button/switch_button.h"
#include "widgets/editor/search_editor.h"
#include "widgets/text/super_rich_text.h"

#include <QHBoxLayout>
#include <QPointer>

namespace {

FormGridColumns stockListColumns() {
    namespace sc = stock_columns;
    auto cols = std::make_shared<QList<MosraColumnPtr>>();
    cols->append(MosraColumn::make({.title = QStringLiteral("图"), .field = QStringLiteral("photo"),
                                    .type = MosraColumnType::image(), .width = 35, .minWidth = 35,
                                    .enableSorting = false, .enableDropToResize = false, .print = false}));
    cols->append(sc::text("code", "货号", 120));
    auto name = sc::text("name", "名称", 300);
    // text() caps the minimum width at 60, so the name's wider floor has to be set afterwards.
    name->minWidth = 220;
    cols->append(name);
    cols->append(sc::text("barcode", "条码", 120));
    cols->append(sc::text("unit_name", "单位", 80));
    auto qty = sc::figure("stock_qty", "库存", 80, sc::Places::qty);
    qty->showTotal = true;
    cols->append(qty);
    cols->append(sc::costFigure("stock_price", "均价", 80, sc::Places::price));
    auto total = sc::costFigure("stock_total", "金额", 80, sc::Places::total);
    // A sum below masked cells would give away the stock value, so it appears only with the cost
    // right.
    total->showTotal = viewCostPrice();
    cols->append(total);
    return cols;
}

} // namespace

StockQueryForm::StockQueryForm(QWidget *parent)
    : ReportFrame(QStringLiteral("库存查询"), QStringLiteral("用于查询货品库存及分布"), parent) {
    auto *filters = new QHBoxLayout;
    filters->setSpacing(20);
    zero_ = new ExCheckBox({.value = true,
                            .onChanged =
                                [this](bool on) {
                                    showZero_ = on;
                                    reload();
                                },
                            .title = textView(QStringLiteral("零库存"), TST::body())});
    zero_->setObjectName(QStringLiteral("zeroStock"));
    filters->addWidget(zero_);
    addToHead(filters);
    whseMenu_ = addWarehouseMenu([this](int id) { whseId_ = id; });
    search_ = new SearchEditor({.onSearch =
                                    [this](const QString &text) {
                                        searchText_ = text;
                                        reload();
                                    },
                                .width = 260,
                                .hint = QStringLiteral("输入货号，名称，条码等查找")});
    addToHead(search_);

    // The row callback holds a guarded pointer and does nothing once the form is gone.
    QPointer<StockQueryForm> self(this);
    build({.columns = stockListColumns(),
           .query = pagesOf(this, &StockQueryForm::loadPage),
           .layoutKey = QStringLiteral("stock_query_form"),
           .pageSize = kPageSize,
           .wholeFields = {QStringLiteral("code"), QStringLiteral("barcode")},
           .onOpenRow = [self](const MosraRowPtr &row) {
               if (self)
                   self->openRow(row);
           }});
}

// The filters are read before the await. After it only `self` and locals are used, since the form
// may have been closed meanwhile.
QCoro::Task<QList<FormRecord>> StockQueryForm::loadPage(int page, int pageSize) {
    QPointer<StockQueryForm> self(this);
    auto loading =
        StockModel::loadStockListPage(0, page, pageSize, searchText_, showZero_, QStringLiteral("id"), whseId_);
    const ReportPage<StockListData> reply = co_await loading;
    const QList<StockListData> &rows = reply.rows;
    // Sums and count describe the whole result, so page 1 sets them, and only when the reply
    // carries a count; later pages leave them alone.
    if (self && page == 1 && reply.count)
        self->setWhole(reply.sums, *reply.count);
    QList<FormRecord> records;
    records.reserve(rows.size());
    const bool masked = !viewCostPrice();
    for (const StockListData &row : rows) {
        FormRecord record = row.toJson();
        // A cost the service leaves out still has its cell, which shows the mask (and exports it).
        if (masked)
            for (const char *key : {"stock_price", "stock_total"})
                if (record[key].is_null())
                    record[key] = 0.0;
        records.append(std::move(record));
    }
    co_return records;
}

void StockQueryForm::openRow(const MosraRowPtr &row) {
    if (!row)
        return;
    const QString name = stock_columns::textOf(*row, "name");
    // The form's own warehouse goes along, 0 standing for all of them, so the detail opens with
    // the same choice. The task starts at once and runs on without its handle.
    auto opening = StockQueryInfoForm::open(stock_columns::intOf(*row, "id"), whseId_, name + QStringLiteral("库存详情"));
    Q_UNUSED(opening);
}
