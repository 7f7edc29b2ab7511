#pragma once

#include "entity/bill/bill_goods_entity.h"

#include <QHash>
#include <QList>
#include <QObject>
#include <memory>
#include <qcoro/qcorotask.h>

class BM;
class CartGoods;

// The goods gathered on the re-buy page, built as lines of the calling form's
// bill but kept out of it until saveToBill.
class CartModel : public QObject {
    Q_OBJECT
public:
    explicit CartModel(BM *bm);
    ~CartModel() override;

    BM *bm; // the bill it fills, not owned
    double qty = 0;
    double total = 0;
    double cartTotal = 0;
    QList<std::shared_ptr<CartGoods>> goodsList; // newest first

    // The three sums of the page's footer.
    void refreshTotal();
    // Every line holding a SKU goes into the bill (replacing a line of its id).
    void saveToBill();
    // The line of the goods, else a new one from its record; none when the
    // goods cannot be had.
    QCoro::Task<std::shared_ptr<CartGoods>> findAddCartGoods(int goodsId);
    // The line made for this line of an earlier bill, else a new one.
    std::shared_ptr<CartGoods> findAddCartGoodsByRowId(const BillGoodsData &goods, int rowId);
    double getCartQtyByRowId(int rowId) const;
    std::shared_ptr<CartGoods> findAddCartSingleGoods(const BillGoodsData &goods);
    // The goods' default-spec SKU takes this quantity.
    void updateSingleSkuQty(double qty, const BillGoodsData &goods);
    // The goods' default-spec SKU grows by the change (a negative one lowers it).
    void addSingleSkuQty(double change, const BillGoodsData &goods);
    void addSingleCartGoods(double change, CartGoods &line);

Q_SIGNALS:
    void changed();

private:
    std::shared_ptr<CartGoods> lineOfRow(int rowId) const;
    std::shared_ptr<CartGoods> putFirst(std::shared_ptr<CartGoods> line);

    // An earlier bill's line id → the cart line made for it. The line keeps an
    // id of this bill: the earlier bill's ids are the service's and would
    // replace or corrupt lines of this one.
    QHash<int, std::weak_ptr<CartGoods>> rowLines_;
};
