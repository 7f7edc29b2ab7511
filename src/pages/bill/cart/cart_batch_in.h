#pragma once

#include <QList>
#include <QPointer>
#include <QString>
#include <QWidget>
#include <memory>
#include <qcoro/qcorotask.h>

class CartBatchSpecHead;
class CartGoods;
class ExIconButton;
class GoodsBatch;
class GoodsSku;
class QVBoxLayout;
class QtyEditor;
class SuperRichText;

// The batch editor of a line on bills that bring stock in: the batches of the
// chosen spec one per row, typed on the batch entry page, stepped one at a time
// or all at once. On a stock check each row shows the warehouse's stock of the
// batch and the gain or loss. Every change goes straight into the line.
class CartBatchIn : public QWidget {
    Q_OBJECT
public:
    explicit CartBatchIn(CartGoods *line, QWidget *parent = nullptr);

    CartGoods *goods() const { return goods_; }
    int selectSpecId() const { return selectSpecId_; }
    QString selectSpecName() const { return selectSpecName_; }
    // The line's SKU of the chosen spec as last drawn.
    GoodsSku *selectSku() const { return selectSku_.get(); }
    // True once the stock check's batch stock has been asked for and answered.
    bool loaded() const { return loaded_; }

    CartBatchSpecHead *specHead() const { return head_; }
    SuperRichText *countText() const { return count_; }
    // The all-batches stepper; none while the SKU has no batch.
    QtyEditor *allStepper() const { return all_; }
    // One row per batch, in order; each holds "batchInfo", "batchPrice" and a QtyEditor.
    QList<QWidget *> batchRows() const { return rows_; }
    ExIconButton *moreButton() const { return more_; }

    // The batch entry page for new batches (none) or for this batch.
    QCoro::Task<> openGoodsBatchInput(std::shared_ptr<GoodsBatch> batch = nullptr);

protected:
    void changeEvent(QEvent *e) override;

private:
    QCoro::Task<> loadData();
    void redraw();
    QWidget *buildHeader();
    QWidget *buildRow(const std::shared_ptr<GoodsBatch> &batch);
    QWidget *takeStockWidget(const GoodsBatch &batch);
    bool pricesMasked() const;
    double rowHeight() const;

    void refreshSkuQty();
    void editBatchQty(const std::shared_ptr<GoodsBatch> &batch, double x);
    void addBatchQty(const std::shared_ptr<GoodsBatch> &batch, double x);
    QCoro::Task<> delBatchInfo(std::shared_ptr<GoodsBatch> batch);
    void addMultiItemQty(double x);
    void updateMultiItemQty(double x);
    void delMultiItemQty();
    QCoro::Task<> editPrice();
    void setCartGoodsPrice(int specId, const QString &text);

    QPointer<CartGoods> goods_;
    int selectSpecId_ = 0;
    QString selectSpecName_;
    std::shared_ptr<GoodsSku> selectSku_;
    double listHeight_ = 0;
    bool loaded_ = false;
    bool redrawQueued_ = false;

    CartBatchSpecHead *head_ = nullptr;
    QVBoxLayout *bodyLayout_ = nullptr;
    QWidget *body_ = nullptr;
    SuperRichText *count_ = nullptr;
    QtyEditor *all_ = nullptr;
    QList<QWidget *> rows_;
    ExIconButton *more_ = nullptr;
};
