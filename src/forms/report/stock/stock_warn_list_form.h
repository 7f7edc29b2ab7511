#pragma once

#include "entity/base/whse_entity.h"
#include "widgets/grid/form_grid/form_grid_controller.h"

#include <QList>
#include <QString>
#include <QWidget>
#include <optional>
#include <qcoro/qcorotask.h>

class FormGrid;
class SelectStockMenu;

// "库存预警": the goods whose stock in a warehouse lies above its upper or
// below its lower limit, with the gap spelt out; of one kind ("upper",
// "lower") or both (""), for all warehouses or one. A row opens the stock of
// that goods in that warehouse.
class StockWarnListForm : public QWidget {
    Q_OBJECT
public:
    static constexpr int kPageSize = 40;

    explicit StockWarnListForm(const QString &warnType = QString(), QWidget *parent = nullptr);

    FormGrid *grid() const { return grid_; }
    FormGridController *controller() const { return gridCtrl_; }
    SelectStockMenu *whseMenu() const { return whseMenu_; }
    const QString &warnType() const { return warnType_; }

private:
    QCoro::Task<> loadWarehouses();
    QCoro::Task<QList<FormRecord>> loadPage(int page, int pageSize);
    void openRow(const MosraRowPtr &row);

    const QString warnType_;
    FormGridColumns tabCols_;
    FormGridController *gridCtrl_;
    FormGrid *grid_ = nullptr;
    SelectStockMenu *whseMenu_ = nullptr;
    std::optional<int> whseId_;
    QList<WhseData> whseList_;
};
