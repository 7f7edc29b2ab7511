#pragma once

#include "entity/report/performance_entity.h"
#include "entity/report/performance_info_entity.h"
#include "util/state_page/list_page_state.h"

#include <QDateTime>
#include <optional>

class ListFooter;
class QVBoxLayout;

// "<name>业绩": one staff member's figures of a period, the top goods and
// customers with rings of their shares of the member's sales, and the
// member's bills, paged as scrolled; a bill opens its bill.
class PerformanceInfoPage : public ListPageState<PerformanceInfoDataBillList> {
    Q_OBJECT
public:
    PerformanceInfoPage(PerformanceData data, std::optional<QDateTime> startTime, std::optional<QDateTime> endTime,
                        QWidget *parent = nullptr);

    const PerformanceData &member() const { return data_; }
    const PerformanceInfoData &detail() const { return detail_; }
    // "全部共N条数据" once the last bill is in.
    ListFooter *countFooter() const { return count_; }
    // Each entry's share of the member's sales (1 each when they are 0).
    static QList<double> shares(const QList<double> &totals, double saleTotal);

protected:
    QWidget *title() override;
    QWidget *buildListHead() override;
    QWidget *buildListLastWidget() override;
    QCoro::Task<std::optional<QList<PerformanceInfoDataBillList>>> loadPageData(int page) override;
    QWidget *buildListItem(int index, const PerformanceInfoDataBillList &row) override;
    void onPressedItem(const PerformanceInfoDataBillList &row) override;

private:
    void rebuildCards();

    PerformanceData data_;
    std::optional<QDateTime> start_, end_;
    PerformanceInfoData detail_;
    QWidget *cards_ = nullptr;
    QVBoxLayout *cardColumn_ = nullptr;
    ListFooter *count_ = nullptr;
};
