#pragma once

#include <QList>
#include <QPointer>
#include <QString>
#include <QWidget>
#include <memory>
#include <qcoro/qcorotask.h>

class CartBatchSpecHead;
class CartGoods;
class GoodsSku;
class MenuButton;
class QVBoxLayout;
class QtyEditor;
class SuperRichText;
struct StockGoodsBatchData;

// The batch editor of a line on bills that take stock out: the warehouse's
// batches of the chosen spec one per row, with their stock, what the line takes
// from each and, with expiry tracking, their expiry and shelf life left. A
// quantity for the whole spec is spread over the rows in order.
class CartBatchOut : public QWidget {
    Q_OBJECT
public:
    explicit CartBatchOut(CartGoods *line, QWidget *parent = nullptr);

    CartGoods *goods() const { return goods_; }
    int selectSpecId() const { return selectSpecId_; }
    QString selectSpecName() const { return selectSpecName_; }
    GoodsSku *selectSku() const { return selectSku_.get(); }
    // True once the warehouse's batch stock has been answered (or refused).
    bool loaded() const { return loaded_; }
    // The rows shown: indices into the line's batch stock list.
    const QList<int> &batchList() const { return batchList_; }

    CartBatchSpecHead *specHead() const { return head_; }
    SuperRichText *countText() const { return count_; }
    QtyEditor *skuStepper() const { return skuQty_; }
    MenuButton *levelMenu() const { return level_; } // none unless a sale offers levels
    // One per row; each holds "batchCode", "batchExpiry", "batchLife",
    // "batchPrice", "batchMinus", "batchTaken" and "batchPlus".
    QList<QWidget *> rows() const { return rows_; }

protected:
    void changeEvent(QEvent *e) override;

private:
    QCoro::Task<> loadData();
    void setStockSpecBatchInfo();
    void redraw();
    QWidget *buildHeader();
    QWidget *buildRow(int index);
    StockGoodsBatchData *row(int index) const;
    double rowHeight() const;
    bool pricesMasked() const;

    void addBatchQty(int index, double x);
    void addAllBatchQty(double x);
    QCoro::Task<> editPrice();
    QCoro::Task<> choosePriceLevel(int levelId);

    QPointer<CartGoods> goods_;
    int selectSpecId_ = 0;
    QString selectSpecName_;
    std::shared_ptr<GoodsSku> selectSku_;
    QList<int> batchList_;
    double listHeight_ = 0;
    bool loaded_ = false;
    bool redrawQueued_ = false;

    CartBatchSpecHead *head_ = nullptr;
    QVBoxLayout *bodyLayout_ = nullptr;
    QWidget *body_ = nullptr;
    SuperRichText *count_ = nullptr;
    QtyEditor *skuQty_ = nullptr;
    MenuButton *level_ = nullptr;
    QList<QWidget *> rows_;
};
