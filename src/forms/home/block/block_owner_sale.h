#pragma once

#include "entity/report/performance_entity.h"
#include "forms/home/block/home_block_state.h"
#include "widgets/tabBar/text_tab_bar.h"

#include <QDateTime>
#include <QList>
#include <QString>

class QWidget;

// The staff rows' total of sales and each row's share of it: the ring's fill
// and the text in its middle ("0%" when the total is 0).
struct OwnerShares {
    double total = 0;
    QList<double> shares;
    QStringList texts;
};
// A row without its sales figure counts 0.
OwnerShares ownerShares(const QList<PerformanceData> &rows);

// "业绩统计": the five best-selling staff members of the year, quarter, month
// or day, each with a ring of their share.
class BlockOwnerSale : public HomeBlockState {
    Q_OBJECT
public:
    explicit BlockOwnerSale(QWidget *parent = nullptr);
    QCoro::Task<> loadData() override;
    // 0 "本年", 1 "本季", 2 "本月", 3 "今日": sets the period and reloads.
    void choose(int tab);
    QDateTime startTime() const { return startTime_; }
    QDateTime endTime() const { return endTime_; }
    const QList<PerformanceData> &rows() const { return rows_; }
    const OwnerShares &shares() const { return shares_; }
    TextTabBar *tabs() const { return tabs_; }
    void tapRow(int index);
    void tapMore();

protected:
    QWidget *buildBody() override;

private:
    int tab_ = 3;
    QDateTime startTime_;
    QDateTime endTime_;
    QList<PerformanceData> rows_;
    OwnerShares shares_;
    QPointer<TextTabBar> tabs_;
    int generation_ = 0;
};
