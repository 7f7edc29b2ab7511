#pragma once

#include "pages/bill/cart/cart_batch_editor.h"

#include <QList>
#include <qcoro/qcorotask.h>

class MenuButton;
class QtyEditor;

// The batch editor of a line on bills that take stock out: the warehouse's
// batches of the chosen spec one per row, with their stock, what the line takes
// from each and, with expiry tracking, their expiry and shelf life left. A
// quantity for the whole spec is spread over the rows in order.
class CartBatchOut : public CartBatchEditor {
    Q_OBJECT
public:
    explicit CartBatchOut(CartGoods *line, QWidget *parent = nullptr);

    // The rows shown: indices into the line's batch stock list.
    const QList<int> &batchList() const { return batchList_; }
    QtyEditor *skuStepper() const { return skuQty_; }
    MenuButton *levelMenu() const { return level_; } // none unless a sale offers levels
    // One per row; each holds "batchCode", "batchExpiry", "batchLife",
    // "batchPrice", "batchMinus", "batchTaken" and "batchPlus".
    QList<QWidget *> rows() const { return rows_; }

protected:
    void redraw() override;
    void specChosen() override;

private:
    QCoro::Task<> loadData();
    void setStockSpecBatchInfo();
    QWidget *buildHeader();
    QWidget *buildRow(int index);
    StockGoodsBatchData *row(int index) const;
    double rowHeight() const;

    void addBatchQty(int index, double x);
    void addAllBatchQty(double x);
    QCoro::Task<> editPrice();
    QCoro::Task<> choosePriceLevel(int levelId);

    QList<int> batchList_;
    QtyEditor *skuQty_ = nullptr;
    MenuButton *level_ = nullptr;
    QList<QWidget *> rows_;
};
