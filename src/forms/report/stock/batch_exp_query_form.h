#pragma once

#include "entity/base/whse_entity.h"
#include "widgets/grid/form_grid/form_grid_controller.h"

#include <QList>
#include <QString>
#include <QWidget>
#include <qcoro/qcorotask.h>

class FormGrid;
class SearchEditor;
class SelectStockMenu;

// "批次保质期查询": the stock batches with production date, shelf life,
// expiry date and status against the goods' warning days, searched by batch
// and by goods, for all warehouses or one. A row opens the stock of that goods
// in that warehouse.
class BatchExpQueryForm : public QWidget {
    Q_OBJECT
public:
    static constexpr int kPageSize = 40;

    explicit BatchExpQueryForm(int expState = 0, QWidget *parent = nullptr);

    FormGrid *grid() const { return grid_; }
    FormGridController *controller() const { return gridCtrl_; }
    SelectStockMenu *whseMenu() const { return whseMenu_; }
    SearchEditor *batchSearch() const { return batchSearch_; }
    SearchEditor *goodsSearch() const { return goodsSearch_; }
    int expState() const { return expState_; }

private:
    QCoro::Task<> loadWarehouses();
    QCoro::Task<QList<FormRecord>> loadPage(int page, int pageSize);
    void reload();
    void openRow(const MosraRowPtr &row);

    const int expState_;
    FormGridColumns tabCols_;
    FormGridController *gridCtrl_;
    FormGrid *grid_ = nullptr;
    SelectStockMenu *whseMenu_ = nullptr;
    SearchEditor *batchSearch_ = nullptr;
    SearchEditor *goodsSearch_ = nullptr;
    int whseId_ = 0;
    QString goodsText_, batchText_;
    QList<WhseData> whseList_;
};
