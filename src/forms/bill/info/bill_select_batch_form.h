#pragma once

#include "model/bill/select_form_items.h"

#include <QWidget>
#include <optional>
#include <qcoro/qcorotask.h>

class BM;
class BillSelectHead;
class BillSelectRows;
class CartGoods;
class GoodsSku;
class QLabel;

// The stock batches of a goods in the bill's warehouse, of the edited SKU's
// spec only; a pick closes the dialog with that batch as a BillGoodsItem. It
// changes neither the line nor the SKU.
class BillSelectBatchForm : public QWidget {
    Q_OBJECT
public:
    BillSelectBatchForm(CartGoods &goods, GoodsSku &sku, BM &bm, QWidget *parent = nullptr);

    const QList<BillGoodsItem> &items() const { return itemList_; }
    BillSelectRows *rows() const { return rows_; }
    BillSelectHead *head() const { return head_; }
    bool isLoaded() const { return loaded_; }
    QWidget *emptyText() const { return empty_; }

    void pick(int index);
    // The production date plus the shelf life; "" without a readable date.
    static QString expiryOf(const QString &prodDate, int expDays);
    // A warehouse marked in the stock bar (none: unmarked).
    QCoro::Task<> changeStockWhse(std::optional<int> whseId);

    QSize sizeHint() const override;

private:
    QCoro::Task<> initList();
    QStringList rowTexts(const BillGoodsItem &item) const;
    void showRows();

    CartGoods &goods_;
    SkuIds ids_;
    SkuNames names_;
    QList<BillGoodsItem> itemList_;
    int currWhseId_ = 0;
    bool loaded_ = false;
    quint64 stockGeneration_ = 0; // the last warehouse pick wins
    BillSelectHead *head_ = nullptr;
    BillSelectRows *rows_ = nullptr;
    QWidget *empty_ = nullptr;
};
