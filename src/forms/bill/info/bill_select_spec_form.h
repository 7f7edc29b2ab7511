#pragma once

#include "model/bill/select_form_items.h"

#include <QWidget>
#include <optional>
#include <qcoro/qcorotask.h>

class BM;
class BillSelectHead;
class BillSelectRows;
class CartGoods;

// The quantities of one goods line as a keyboard-driven list, one row per
// spec × colour × size. Edits copies of the line's SKUs; the line changes only
// on save, when the dialog closes with true.
class BillSelectSpecForm : public QWidget {
    Q_OBJECT
public:
    BillSelectSpecForm(CartGoods &goods, BM &bm, QWidget *parent = nullptr);

    const QList<BillGoodsItem> &items() const { return itemList_; }
    BillSelectRows *rows() const { return rows_; }
    BillSelectHead *head() const { return head_; }
    int currWhseId() const { return currWhseId_; }

    void addItemQty(double value, int index);
    void saveData();
    // A warehouse marked in the stock bar (none: unmarked).
    QCoro::Task<> changeStockWhse(std::optional<int> whseId);

    QSize sizeHint() const override;

private:
    QStringList rowTexts(const BillGoodsItem &item) const;
    QCoro::Task<> askQty(int index);

    CartGoods &goods_;
    BM &bm_;
    QList<BillGoodsItem> itemList_;
    int currWhseId_ = 0;
    bool colors_ = false;
    bool sizes_ = false;
    bool masked_ = false;
    quint64 stockGeneration_ = 0; // the last warehouse pick wins
    BillSelectHead *head_ = nullptr;
    BillSelectRows *rows_ = nullptr;
};
