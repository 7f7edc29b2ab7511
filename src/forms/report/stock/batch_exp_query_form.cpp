#include "forms/report/stock/batch_exp_query_form.h"
#include "clock/clock.h"

#include "forms/base/base_list_head.h"
#include "forms/base/master_list_parts.h"
#include "forms/report/stock/stock_columns.h"
#include "forms/report/stock/stock_query_info_form.h"
#include "forms/report/stock/stock_report_cells.h"
#include "model/stock_model.h"
#include "model/warehouse_model.h"
#include "widgets/button/preset_buttons.h"
#include "widgets/button/select_stock_menu.h"
#include "widgets/editor/search_editor.h"
#include "widgets/grid/form_grid/form_grid.h"
#include "widgets/grid/mosra_grid/model/mosra_row.h"
#include "widgets/text/money_text.h"

#include <QHBoxLayout>
#include <QPointer>
#include <QVBoxLayout>

namespace batch_exp_form {
namespace {

WhseData allWarehouses() {
    WhseData all;
    all.id = 0;
    all.name = QStringLiteral("全部仓库");
    return all;
}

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
    cols->append(cells::markColumn("exp_date", "到期日期", 90, [](const MosraRow &row) {
        const QDate d = cells::expiryOf(sc::textOf(row, "prod_date"), sc::intOf(row, "exp_days"));
        return cells::Mark{d.isValid() ? d.toString(QStringLiteral("yyyy-MM-dd")) : QString()};
    }));
    cols->append(cells::markColumn("exp_status", "状态", 120, [](const MosraRow &row) {
        return cells::expiryStatus(sc::textOf(row, "prod_date"), sc::intOf(row, "exp_days"), sc::intOf(row, "warn_days"),
                                   Clock::today());
    }));
    cols->append(sc::figure("qty", "数量", 80, sc::Places::qty));
    cols->append(sc::costFigure("price", "单价", 80, sc::Places::price));
    cols->append(sc::costFigure("total", "金额", 80, sc::Places::total));
    return cols;
}

} // namespace
} // namespace batch_exp_form


BatchExpQueryForm::BatchExpQueryForm(int expState, QWidget *parent)
    : QWidget(parent), expState_(expState), tabCols_(batch_exp_form::batchColumns()), gridCtrl_(new FormGridController(this)),
      whseList_{batch_exp_form::allWarehouses()} {
    auto *root = baseListColumn(this);
    master_lists::paintGround(this);
    root->setSpacing(5);
    QHBoxLayout *head =
        baseListHead(QStringLiteral("批次保质期查询"), QStringLiteral("用于查询货品批次保质期及及过期相关预警提醒"));
    batchSearch_ = new SearchEditor({.onSearch =
                                         [this](const QString &text) {
                                             batchText_ = text;
                                             reload();
                                         },
                                     .width = 200,
                                     .hint = QStringLiteral("输入批号查")});
    batchSearch_->setObjectName(QStringLiteral("batchSearch"));
    head->addWidget(batchSearch_);
    goodsSearch_ = new SearchEditor({.onSearch =
                                         [this](const QString &text) {
                                             goodsText_ = text;
                                             reload();
                                         },
                                     .width = 200,
                                     .hint = QStringLiteral("输入货号名称等查")});
    goodsSearch_->setObjectName(QStringLiteral("goodsSearch"));
    head->addWidget(goodsSearch_);
    whseMenu_ = new SelectStockMenu(whseList_, [this](int id) {
        whseId_ = id;
        reload();
    });
    head->addWidget(whseMenu_);
    head->addWidget(new PrintReportButton({.controller = gridCtrl_, .title = QString()}));
    root->addLayout(head);

    QPointer<BatchExpQueryForm> self(this);
    grid_ = new FormGrid({.columns = tabCols_,
                          .mode = MosraGridMode::select,
                          .controller = gridCtrl_,
                          .loadData = [self](int page, int pageSize) -> QCoro::Task<QList<FormRecord>> {
                              if (!self)
                                  co_return QList<FormRecord>();
                              co_return co_await self->loadPage(page, pageSize);
                          },
                          .pageSize = kPageSize,
                          .actions = {ActionColumn::number},
                          .showSum = true,
                          .saveConfigKey = QStringLiteral("batch_exp_query_form"),
                          .onRowDoubleTap =
                              [self](const MosraRowPtr &row, int, const MosraColumnPtr &) {
                                  if (self)
                                      self->openRow(row);
                              }},
                         this);
    root->addWidget(grid_, 1);
    auto loading = loadWarehouses();
    Q_UNUSED(loading);
}

QCoro::Task<> BatchExpQueryForm::loadWarehouses() {
    QPointer<BatchExpQueryForm> self(this);
    const QList<WhseData> found = co_await WarehouseModel::loadList();
    if (!self || found.isEmpty())
        co_return;
    whseList_ = QList<WhseData>{batch_exp_form::allWarehouses()} + found;
    whseMenu_->setList(whseList_);
}

QCoro::Task<QList<FormRecord>> BatchExpQueryForm::loadPage(int page, int pageSize) {
    auto loading = StockModel::getBatchExpList(batchText_, expState_, goodsText_, page, pageSize, whseId_);
    const QList<StockBatchExpData> rows = co_await loading;
    QList<FormRecord> records;
    records.reserve(rows.size());
    const bool masked = !viewCostPrice();
    for (const StockBatchExpData &row : rows) {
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

void BatchExpQueryForm::reload() {
    auto reloading = gridCtrl_->buildGridData(true);
    Q_UNUSED(reloading);
}

void BatchExpQueryForm::openRow(const MosraRowPtr &row) {
    if (!row)
        return;
    auto opening = StockQueryInfoForm::open(stock_columns::intOf(*row, "goods_id"), stock_columns::intOf(*row, "whse_id"),
                                            stock_columns::textOf(*row, "goods_name") + QStringLiteral("库存详情"));
    Q_UNUSED(opening);
}
