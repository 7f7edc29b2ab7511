#pragma once

#include "entity/base/block_entity.h"
#include "entity/report/cash_total_entity.h"
#include "forms/home/block/home_block_state.h"

#include <QList>
#include <QPointer>
#include <QWidget>
#include <optional>
#include <qcoro/qcorotask.h>

class ExIconButton;
class QScrollArea;
class QVBoxLayout;

// The dashboard of the phone home page: the chosen blocks in a list, then
// "+ 调整首页栏目" to choose them (at most 10).
class TopPageView : public QWidget {
    Q_OBJECT
public:
    explicit TopPageView(QWidget *parent = nullptr);
    ~TopPageView() override;

    const QList<BlockData> &shownBlocks() const { return shown_; }
    const QList<BlockItem> &items() const { return items_; }
    QScrollArea *scrollArea() const { return scroll_; }
    ExIconButton *chooserButton() const { return chooser_; }

    QCoro::Task<> loadHomeBlock();
    // Back to the top, and every built block loads again.
    void refreshBlock();
    QCoro::Task<> chooseBlocks();
    // Pull to refresh: the firm's configuration again, then the blocks.
    QCoro::Task<> pulled();

    static constexpr int kMaxBlocks = 10;
    static constexpr const char *kTooMany = "首页最多设置10个栏目，可剔除不需要的栏目再添加。";

protected:

private:
    void showBlocks();

    QScrollArea *scroll_;
    QVBoxLayout *list_;
    ExIconButton *chooser_;
    QList<BlockData> shown_;
    QList<BlockItem> items_;
    int generation_ = 0;
};

// Today's money in, out and left, over the finance modules.
class FinancePageView : public QWidget {
    Q_OBJECT
public:
    explicit FinancePageView(QWidget *parent = nullptr);
    const std::optional<CashTotalData> &totals() const { return totals_; }
    QCoro::Task<> loadData();
    // The three amounts as shown.
    QStringList amountTexts() const;

private:
    void showTotals();
    std::optional<CashTotalData> totals_;
    QList<QWidget *> tiles_;
    QWidget *tileRow_ = nullptr;
};

// The master-data, purchase, stock and sale module pages: a card with a
// picture and an action button, a note and the area's module chart.
class GoodsPageView : public QWidget {
    Q_OBJECT
public:
    explicit GoodsPageView(QWidget *parent = nullptr);
};
class PurchasePageView : public QWidget {
    Q_OBJECT
public:
    explicit PurchasePageView(QWidget *parent = nullptr);
};
class StockPageView : public QWidget {
    Q_OBJECT
public:
    explicit StockPageView(QWidget *parent = nullptr);
};
class SalePageView : public QWidget {
    Q_OBJECT
public:
    explicit SalePageView(QWidget *parent = nullptr);
};
