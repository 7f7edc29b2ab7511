#pragma once

#include "model/bill/cart_goods.h"

#include <QList>
#include <QPointer>
#include <QWidget>

class QtyEditor;
class ExIconButton;
class QVariantAnimation;

// A spec chip of the colour × size editor and its counter.
struct GoodsSpec {
    int id = 0;
    QString name;
    double qty = 0;
};

// One size of one colour.
struct GoodsSizeItem {
    int id = 0;
    QString name;
    double qty = 0;
    double stockQty = 0;
    double diffQty = 0;
};

// A colour block: sums over its sizes and whether its size list is open.
struct VColorItem {
    int id = 0;
    QString name;
    double qty = 0;
    double stockQty = 0;
    double diffQty = 0;
    bool expanded = false;
    QList<GoodsSizeItem> sizeItems;
};

class CartDress;

// One colour block: its head with the colour stepper, and its sizes.
class SizeListWidget : public QWidget {
    Q_OBJECT
public:
    SizeListWidget(CartDress *editor, int colorIndex, QWidget *parent = nullptr);

    VColorItem &colorItem() const;
    ExIconButton *arrow() const { return arrow_; }
    QtyEditor *colorStepper() const { return colorStepper_; }
    QList<QtyEditor *> sizeSteppers() const { return sizeSteppers_; }
    // The size list's box, animated open and closed.
    QWidget *sizeBox() const { return box_; }
    int openHeight() const;

    void updateSizeQty(int sizeIndex);
    void updateColorQty();

private:
    void toggle();
    void makeArrow();
    void openAll();
    void colorStep(double step, bool typed, const QString &text);

    CartDress *editor_;
    int index_;
    QWidget *arrowHolder_ = nullptr;
    ExIconButton *arrow_ = nullptr;
    QtyEditor *colorStepper_ = nullptr;
    QList<QtyEditor *> sizeSteppers_;
    QWidget *box_ = nullptr;
    QWidget *list_ = nullptr;
    QVariantAnimation *anim_ = nullptr;
};

// The line editor of goods kept by colour and size: a block per colour with a
// stepper for the whole colour and one per size, for one spec at a time.
class CartDress : public QWidget {
    Q_OBJECT
public:
    explicit CartDress(CartGoods *goods, QWidget *parent = nullptr);

    // The blocks from the line's SKUs, then the views (before every paint).
    void refresh();

    CartGoods *goods() const { return goods_.data(); }
    QList<GoodsSpec> specItems;
    int selectSpec = 0; // index in specItems
    SkuIds selectIds{{0, 0}, {1, 0}, {2, 0}};
    SkuNames selectNames{{0, QString()}, {1, QString()}, {2, QString()}};
    QList<VColorItem> colorItems;
    double sizeListHeight = 10;
    int lastCartState = 0;

    QList<SizeListWidget *> blocks() const { return blocks_; }
    QList<QWidget *> specChips() const { return chips_; }

    double getHListQty(int specId) const;
    void notify();

private:
    friend class SizeListWidget;
    void initData();
    void refreshListData();
    void refreshSizeList(VColorItem &colour);
    void build();

    QPointer<CartGoods> goods_;
    QWidget *content_ = nullptr;
    QList<SizeListWidget *> blocks_;
    QList<QWidget *> chips_;
};
