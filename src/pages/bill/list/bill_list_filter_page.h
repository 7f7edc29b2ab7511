#pragma once

#include "model/bill_list_model.h"

#include <QPointer>
#include <QWidget>
#include <qcoro/qcorotask.h>

class ClickItem;
class ExButton;
class ExIconButton;
class QScrollArea;
class TextController;

// Edits the tabs and filter values of a bill list on a working copy; the
// model takes them only when applied ("清除筛选" clears the model's). Closes
// with true after either, with nothing after its close button.
class BillListFilterPage : public QWidget {
    Q_OBJECT
public:
    explicit BillListFilterPage(BillListModel *model, QWidget *parent = nullptr);

    ExIconButton *closeButton() const { return close_; }
    ExButton *clearButton() const { return clear_; }
    ExIconButton *applyButton() const { return apply_; }
    // The tag of a section ("状态", "结算", "来源", "单据类型") with that text.
    ExButton *tag(const QString &section, const QString &text) const;
    ClickItem *item(const QString &title) const;
    TextController *minTotal() const { return minTotal_; }
    TextController *maxTotal() const { return maxTotal_; }
    TextController *minQty() const { return minQty_; }
    TextController *maxQty() const { return maxQty_; }

    // The working copy as it stands (the tests read it).
    BillListDrawerData working;
    int statusIndex = 0;
    int settleIndex = 0;

    void apply();
    void clearAll();
    QCoro::Task<> pickGoods();
    QCoro::Task<> pickPartner();
    QCoro::Task<> pickOwner();
    QCoro::Task<> pickWarehouse(bool receiving);
    QCoro::Task<> pickShop();
    QCoro::Task<> editComment();

private:
    void rebuild();
    QWidget *buildBody();
    void close(bool withResult);

    QPointer<BillListModel> model_;
    TextController *minQty_;
    TextController *maxQty_;
    TextController *minTotal_;
    TextController *maxTotal_;
    ExIconButton *close_ = nullptr;
    ExButton *clear_ = nullptr;
    ExIconButton *apply_ = nullptr;
    QScrollArea *scroll_ = nullptr;
};
