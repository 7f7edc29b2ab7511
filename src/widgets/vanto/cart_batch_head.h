#pragma once

#include "entity/bill/bill_goods_entity.h"

#include <QPointer>
#include <QRect>
#include <QWidget>
#include <functional>

class CartGoods;

// The spec chips over a batch editor: one chip per spec of the line, the chosen
// one filled, each with a badge of what the line holds of that spec. Nothing
// with fewer than two specs. Painted, and read at paint time, so the badges
// and a theme switch show without a rebuild.
class CartBatchSpecHead : public QWidget {
    Q_OBJECT
public:
    CartBatchSpecHead(int selectSpecId, CartGoods *goods, std::function<void(const BillGoodsDataSpec &)> onSelect,
                      QWidget *parent = nullptr);

    void setSelectSpecId(int id);
    int selectSpecId() const { return selectSpecId_; }
    // Where the chip of the n-th spec stands, and its badge text ("" none).
    QRect chipRect(int index) const;
    QString badgeText(int index) const;
    int chipCount() const;

    QSize sizeHint() const override;
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;

protected:
    void paintEvent(QPaintEvent *) override;
    void mousePressEvent(QMouseEvent *e) override;
    void mouseReleaseEvent(QMouseEvent *e) override;

private:
    QList<QRect> layoutChips(int width) const;

    int selectSpecId_;
    QPointer<CartGoods> goods_;
    std::function<void(const BillGoodsDataSpec &)> onSelect_;
    int pressed_ = -1;
};
