#pragma once

#include <QPointer>
#include <QWidget>
#include <qcoro/qcorotask.h>

#include "model/bill/cart_goods.h"
class ExIconButton;
class QScrollArea;
class SuperRichText;

// The bottom sheet of the phone layout in which one goods line is edited: the
// goods with its stock, the editor that suits it, the line's kinds, one
// discount for the line, a remark, and the line's figures. It edits the line
// in place and rebuilds its editor area and bottom bar on each notification.
class CartSheetPage : public QWidget {
    Q_OBJECT
public:
    enum class EditorKind { dress, normal, batchIn, batchOut };

    explicit CartSheetPage(CartGoods *goods, QWidget *parent = nullptr);

    // The editor a line gets on a bill type.
    static EditorKind editorKindFor(const CartGoods &goods, int typeId);
    // Shows the sheet for a line until it closes (CartGoods::showCartSheet).
    static QCoro::Task<> open(CartGoods &goods);
    // Makes every line's selectSku open this sheet (the phone layout).
    static void install();

    CartGoods *goods() const { return goods_.data(); }
    EditorKind editorKind() const { return kind_; }
    QWidget *editor() const { return editor_; }
    QList<ExIconButton *> kindButtons() const { return kindButtons_; }
    QWidget *remarkRow() const { return remark_; }
    QWidget *stockLink() const { return stockLink_; }
    QWidget *priceCell() const { return priceCell_; }
    QWidget *discountCell() const { return discountCell_; }
    ExIconButton *tickButton() const { return tick_; }
    // What the bottom bar shows: quantity, price, discount and amount.
    QString qtyText() const;
    QString priceText() const;
    QString discountText() const;
    QString amountText() const;

    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int w) const override;
    QSize sizeHint() const override;

private:
    QWidget *goCartGoodsPage(int type);
    void rebuild();
    QWidget *buildHead();
    void buildArea();
    void buildBar();
    bool masked() const;
    QCoro::Task<> askDiscount();
    QCoro::Task<> askRemark();
    void openPriceTrack();

    QPointer<CartGoods> goods_;
    EditorKind kind_ = EditorKind::normal;
    QWidget *editor_ = nullptr;
    QWidget *area_ = nullptr;     // the scrolled column
    QWidget *areaRest_ = nullptr; // kinds and remark, rebuilt with the editor
    QScrollArea *scroll_ = nullptr;
    QWidget *bar_ = nullptr;
    QWidget *head_ = nullptr;
    QWidget *stockLink_ = nullptr;
    QWidget *remark_ = nullptr;
    QWidget *priceCell_ = nullptr;
    QWidget *discountCell_ = nullptr;
    ExIconButton *tick_ = nullptr;
    QList<ExIconButton *> kindButtons_;
    SuperRichText *qty_ = nullptr;
    SuperRichText *price_ = nullptr;
    SuperRichText *discount_ = nullptr;
    SuperRichText *amount_ = nullptr;
};
