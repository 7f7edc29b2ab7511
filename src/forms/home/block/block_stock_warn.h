#pragma once

#include "entity/home/goods_exp_warn_entity.h"
#include "entity/home/goods_stock_warn_entity.h"
#include "forms/home/block/home_block_state.h"

#include <QColor>
#include <QList>
#include <QString>

class QWidget;

// "库存预警": the goods above their upper stock limit ("积压") and below their
// lower one ("缺货"), each in one warehouse.
class BlockGoodsStockWarn : public HomeBlockState {
    Q_OBJECT
public:
    explicit BlockGoodsStockWarn(QWidget *parent = nullptr);
    QCoro::Task<> loadData() override;
    const QList<GoodsStockWarnItem> &upperRows() const { return upper_; }
    const QList<GoodsStockWarnItem> &lowerRows() const { return lower_; }
    // A row above the upper limit opens the goods' stock as a tab; one below
    // the lower limit the stock page of its warehouse.
    void tapUpper(int index);
    void tapLower(int index);
    void tapMore(bool upper);

protected:
    QWidget *buildBody() override;

private:
    QWidget *rowView(const GoodsStockWarnItem &item, bool upper);
    QList<GoodsStockWarnItem> upper_;
    QList<GoodsStockWarnItem> lower_;
    int generation_ = 0;
};

// What an expiry row shows on its right: the expiry date ("M-d到期", empty
// without a production date or shelf life) and the day text in its colour.
struct ExpiryLook {
    QString date;
    QString days;
    QColor colour;
};
ExpiryLook expiryLook(const GoodsExpWarnData &row);

// "保质期预警": the batches whose shelf life ends soon or has ended.
class BlockGoodsExpWarn : public HomeBlockState {
    Q_OBJECT
public:
    explicit BlockGoodsExpWarn(QWidget *parent = nullptr);
    QCoro::Task<> loadData() override;
    const QList<GoodsExpWarnData> &rows() const { return rows_; }
    void tapRow(int index);
    void tapMore();

protected:
    QWidget *buildBody() override;

private:
    QList<GoodsExpWarnData> rows_;
    int generation_ = 0;
};
