#pragma once

#include "model/bill/bill_math.h"
#include "model/bill/cart_goods.h"

#include <QPointer>
#include <QWidget>
#include <initializer_list>
#include <memory>
#include <utility>

class CartBatchSpecHead;
class QVBoxLayout;
class SuperRichText;

// What the two batch editors do alike to a line's SKU and its batches.
namespace cart_batch {

// A batch's quantity with its difference to stock, both exact.
inline void setBatchQty(GoodsBatch &batch, double qty) {
    batch.setQty(qty);
    batch.diffQty = (BillMath::dec(qty) - BillMath::dec(batch.stockQty)).toDouble();
}

inline SkuIds specKey(int specId) { return {{SkuKey::spec, specId}}; }

inline double plus(double a, double b) { return (BillMath::dec(a) + BillMath::dec(b)).toDouble(); }

// The SKU's quantity is its batches' sum; the line's totals follow and its
// listeners hear of it. The SKU may have left the line (its last batch went):
// then only the line's sums change, and a line that left its bill is left alone.
inline void refreshSkuQty(GoodsSku &sku, CartGoods *line) {
    const double qty = sku.sumBatchQty();
    sku.setQty(qty);
    sku.diffQty = (BillMath::dec(qty) - BillMath::dec(sku.stockQty)).toDouble();
    if (!line)
        return;
    line->refreshTotal();
    Q_EMIT line->changed();
}

// The line's own pointer to a SKU it holds.
inline std::shared_ptr<GoodsSku> skuHeld(const CartGoods &line, const GoodsSku *sku) {
    for (const auto &s : line.skuList)
        if (s.get() == sku)
            return s;
    return nullptr;
}

} // namespace cart_batch

// What the two batch editors share: the line, the chosen spec and its SKU, the
// spec chips over a body that is made again whenever the line changes (or the
// look does: texts keep the colours they were made with).
class CartBatchEditor : public QWidget {
    Q_OBJECT
public:
    CartGoods *goods() const { return goods_; }
    int selectSpecId() const { return selectSpecId_; }
    QString selectSpecName() const { return selectSpecName_; }
    // The line's SKU of the chosen spec as last drawn.
    GoodsSku *selectSku() const { return selectSku_.get(); }
    // True once the batch stock the editor asks for has been answered (or refused).
    bool loaded() const { return loaded_; }
    CartBatchSpecHead *specHead() const { return head_; }
    SuperRichText *countText() const { return count_; }

protected:
    // Marks the line: what the editor leaves empty is dropped when the sheet closes.
    CartBatchEditor(CartGoods *line, QWidget *parent);

    virtual void redraw() = 0;
    // A chip was tapped; the spec is already chosen.
    virtual void specChosen() { redraw(); }
    void changeEvent(QEvent *e) override;

    // The first spec of the line; false when the goods offer none.
    bool chooseFirstSpec();
    // The chosen spec's SKU, added empty when the line has none.
    void findSelectSku();
    // A new, empty body in place of the old one, shown by showBody once filled.
    QVBoxLayout *newBody();
    void showBody();
    // The header of goods without a spec: no batch, nothing to edit.
    void drawNoSpec(const QString &countText);
    // A row of cells sharing its width by their factors.
    static QWidget *cells(std::initializer_list<std::pair<QWidget *, int>> parts, int height);

    QPointer<CartGoods> goods_;
    int selectSpecId_ = 0;
    QString selectSpecName_;
    std::shared_ptr<GoodsSku> selectSku_;
    double listHeight_ = 0;
    bool loaded_ = false;
    CartBatchSpecHead *head_ = nullptr;
    QWidget *body_ = nullptr;
    SuperRichText *count_ = nullptr;

private:
    QVBoxLayout *bodyLayout_ = nullptr;
    bool redrawQueued_ = false;
};
