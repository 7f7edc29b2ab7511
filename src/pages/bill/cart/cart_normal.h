#pragma once

#include "model/bill/cart_goods.h"

#include <QList>
#include <QPair>
#include <QPointer>
#include <QStringList>
#include <QWidget>
#include <qcoro/qcorotask.h>

class QtyEditor;

// One row of the plain editor: a spec, size or colour of the goods.
struct VSelectItem {
    int id = 0;
    QString name;
    double price = 0;
    double qty = 0;
    double unitRate = 1;
    double stockQty = 0;
    double diffQty = 0;
    bool hasSku = false;
    QStringList snList;
};

// A chip of a dimension above the rows, with its counter.
struct HSelectItem {
    int id = 0;
    QString name;
    double qty = 0;
};

// The line editor of goods without batches: the variants of one dimension as
// rows with stock, price and a stepper; the other dimensions as chips above.
// Every change goes into the line at once and the line notifies.
class CartNormal : public QWidget {
    Q_OBJECT
public:
    explicit CartNormal(CartGoods *goods, QWidget *parent = nullptr);

    // Rows and chip counters from the line, then the views (before every paint).
    void refresh();

    CartGoods *goods() const { return goods_.data(); }
    QList<VSelectItem> vList;
    // Chip groups by dimension key, in the order of insertion (colours first).
    QList<QPair<int, QList<HSelectItem>>> hList;
    GoodsItemType itemType = GoodsItemType::SPEC;
    SkuIds selectIds{{0, 0}, {1, 0}, {2, 0}};
    SkuNames selectNames{{0, QString()}, {1, QString()}, {2, QString()}};

    // The row steppers, the batch stepper (none while "数量" heads the column).
    QList<QtyEditor *> rowSteppers() const;
    QtyEditor *batchStepper() const { return batch_; }
    QList<QWidget *> rowViews() const { return rows_; }

    void updateItemQty(double qty, int row);
    void addItemQty(double step, int row);
    void delItemQty(int row);
    void updateMultiItemQty(double qty);
    void addMultiItemQty(double step);
    void delMultiItemQty();

private:
    void initList();
    void refreshVList();
    void build();
    int rowKey() const;
    void selectRow(int row);
    double getHListQty(const SkuIds &filter) const;
    bool isCheck() const;
    bool masked() const;
    void notify();
    void typed(const QString &text, int row); // row -1: all rows
    void stepped(double step, int row);       // row -1: all rows
    QWidget *buildSkuHead();
    QWidget *priceSelectBtn();
    QWidget *priceWidget(int row);
    QWidget *serialPanel(int row);
    QCoro::Task<> askPrice(int row);
    QCoro::Task<> choosePriceLevel(int levelId);
    QCoro::Task<> enterSerials(int row);

    QPointer<CartGoods> goods_;
    QWidget *content_ = nullptr;
    QtyEditor *batch_ = nullptr;
    QList<QWidget *> rows_;
};
