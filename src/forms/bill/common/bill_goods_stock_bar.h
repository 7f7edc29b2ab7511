#pragma once

#include "entity/report/goods_stock_distribute_entity.h"

#include <QList>
#include <QWidget>
#include <functional>
#include <optional>
#include <qcoro/qcorotask.h>

class CartGoods;
class ExIconButton;
class QHBoxLayout;

struct BillGoodsStockBarArgs {
    const CartGoods *goods = nullptr;
    int whseId = 0; // the warehouse marked at first; 0 none
    std::function<void(std::optional<int>)> onChanged; // the newly marked warehouse, none when unmarked
};

// The head of the line dialogs: the goods with its shelf life, and its stock
// in every warehouse as chips, one of which can be marked. The stock is read
// once, when the bar is made.
class BillGoodsStockBar : public QWidget {
    Q_OBJECT
public:
    explicit BillGoodsStockBar(BillGoodsStockBarArgs args, QWidget *parent = nullptr);

    const QList<GoodsStockDistributeData> &rows() const { return rows_; }
    std::optional<int> marked() const { return marked_; }
    bool isLoaded() const { return loaded_; }
    QList<ExIconButton *> chips() const { return chips_; }
    // A tap on the chip of a warehouse: marks it, or unmarks the marked one.
    void tapChip(int whseId);

private:
    QCoro::Task<> load();
    void rebuildChips();

    BillGoodsStockBarArgs args_; // its goods is read only while the bar is made
    std::optional<int> goodsId_;
    QString unitName_;
    QList<GoodsStockDistributeData> rows_;
    std::optional<int> marked_;
    QHBoxLayout *chipRow_ = nullptr;
    QList<ExIconButton *> chips_;
    bool loaded_ = false;
};
