#pragma once

#include "entity/base/goods_list_entity.h"
#include "entity/base/price_level_entity.h"

#include <QList>
#include <QWidget>
#include <qcoro/qcorotask.h>

class ClickSelectItem;
class ExButton;
class GoodsListModel;
class ItemEditor;
class SuperRichText;
class TextController;

// Puts the goods chosen in a goods list on the mall's shelves, for every
// customer or those of chosen price levels, with an optional minimum order
// quantity; closes with the shelves edit's result, with nothing after "放弃".
class GoodsShelvesForm : public QWidget {
    Q_OBJECT
public:
    static constexpr int kMaxGoods = 5000;
    static inline const QString kAllCustomers = QStringLiteral("全部客户(不限制)");     // the row's value
    static inline const QString kAllCustomersItem = QStringLiteral("全部客户（不限制）"); // the list's entry
    static inline const QString kByLevel = QStringLiteral("按报价类型选择");

    // `model` holds the selection and the list's query and outlives the form.
    GoodsShelvesForm(QList<GoodsListData> goods, GoodsListModel *model, QWidget *parent = nullptr);

    // The number of goods the form stands for.
    int goodsCount() const;
    // The "限定客户：" row's value.
    QString customersText() const;
    const QList<PriceLevelData> &levels() const { return levels_; }
    void setLevels(QList<PriceLevelData> levels);
    // An entry of the "限定客户：" list: 0 every customer, 1 the price-level picker.
    QCoro::Task<> chooseCustomers(int index);
    QCoro::Task<> confirm();

    SuperRichText *question() const { return question_; }
    ClickSelectItem *customersRow() const { return customers_; }
    ItemEditor *moqEditor() const { return moqEditor_; }
    TextController *moq() const { return moq_; }
    ExButton *cancelButton() const { return cancel_; }
    ExButton *confirmButton() const { return confirm_; }

private:
    void rebuildCustomers();

    QList<GoodsListData> goods_;
    GoodsListModel *model_;
    TextController *moq_;
    QList<PriceLevelData> levels_;
    bool sending_ = false;
    QWidget *customersBox_ = nullptr;
    SuperRichText *question_ = nullptr;
    ClickSelectItem *customers_ = nullptr;
    ItemEditor *moqEditor_ = nullptr;
    ExButton *cancel_ = nullptr;
    ExButton *confirm_ = nullptr;
};
