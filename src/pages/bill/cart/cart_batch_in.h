#pragma once

#include "pages/bill/cart/cart_batch_editor.h"

#include <QList>
#include <memory>
#include <qcoro/qcorotask.h>

class ExIconButton;
class QtyEditor;

// The batch editor of a line on bills that bring stock in: the batches of the
// chosen spec one per row, typed on the batch entry page, stepped one at a time
// or all at once. On a stock check each row shows the warehouse's stock of the
// batch and the gain or loss. Every change goes straight into the line.
class CartBatchIn : public CartBatchEditor {
    Q_OBJECT
public:
    explicit CartBatchIn(CartGoods *line, QWidget *parent = nullptr);

    // The all-batches stepper; none while the SKU has no batch.
    QtyEditor *allStepper() const { return all_; }
    // One row per batch, in order; each holds "batchInfo", "batchPrice" and a QtyEditor.
    QList<QWidget *> batchRows() const { return rows_; }
    ExIconButton *moreButton() const { return more_; }

    // The batch entry page for new batches (none) or for this batch.
    QCoro::Task<> openGoodsBatchInput(std::shared_ptr<GoodsBatch> batch = nullptr);

protected:
    void redraw() override;

private:
    QCoro::Task<> loadData();
    QWidget *buildHeader();
    QWidget *buildRow(const std::shared_ptr<GoodsBatch> &batch);
    QWidget *takeStockWidget(const GoodsBatch &batch);
    double rowHeight() const;

    void editBatchQty(const std::shared_ptr<GoodsBatch> &batch, double x);
    void addBatchQty(const std::shared_ptr<GoodsBatch> &batch, double x);
    QCoro::Task<> delBatchInfo(std::shared_ptr<GoodsBatch> batch);
    void addMultiItemQty(double x);
    void updateMultiItemQty(double x);
    void delMultiItemQty();
    QCoro::Task<> editPrice();
    void setCartGoodsPrice(int specId, const QString &text);

    QtyEditor *all_ = nullptr;
    QList<QWidget *> rows_;
    ExIconButton *more_ = nullptr;
};
