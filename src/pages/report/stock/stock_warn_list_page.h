#pragma once

#include "entity/base/whse_entity.h"
#include "entity/report/stock_warn_list_entity.h"
#include "util/state_page/list_page_state.h"

#include <QList>
#include <QString>
#include <optional>

class MenuButton;
class TextTabBar;

// "库存预警查询" in the phone layout: the goods above their upper stock limit
// ("积压") or below their lower one ("缺货"), of every warehouse or one; a row
// opens the goods' stock in its warehouse.
class StockWarnListPage : public ListPageState<StockWarnListData> {
    Q_OBJECT
public:
    static constexpr int kPageSize = 20;

    // "upper", "lower", or "" for every warning (no tab chosen yet).
    explicit StockWarnListPage(QString warnType = QString(), QWidget *parent = nullptr);

    const QString &warnType() const { return warnType_; }
    std::optional<int> whseId() const { return whseId_; }
    const QList<WhseData> &warehouses() const { return whseList_; }
    TextTabBar *tabBar() const { return tabs_; }
    MenuButton *whseMenu() const { return menu_; }

    // The right column of a row: the limit over the gap, marked "‡"; the
    // warn type of the list, or for every warning the limit the row breaks.
    static QString limitText(const StockWarnListData &row, const QString &warnType);
    // The warehouse line: "总仓：┋105.0┋".
    static QString stockText(const StockWarnListData &row);

protected:
    QWidget *title() override;
    QCoro::Task<> initialData() override;
    QCoro::Task<std::optional<QList<StockWarnListData>>> loadPageData(int page) override;
    QWidget *buildListHead() override;
    QWidget *buildListItem(int index, const StockWarnListData &row) override;
    void onPressedItem(const StockWarnListData &row) override;

private:
    QCoro::Task<> loadWarehouse();
    void fillHead();
    void chooseTab(int index);
    void chooseWarehouse(int index);

    QString warnType_;
    std::optional<int> whseId_;
    int whseIndex_ = 0;
    QList<WhseData> whseList_;
    QWidget *headBox_ = nullptr;
    TextTabBar *tabs_ = nullptr;
    MenuButton *menu_ = nullptr;
};
