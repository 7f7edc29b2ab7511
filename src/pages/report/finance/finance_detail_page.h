#pragma once

#include "entity/report/finance_detail_entity.h"
#include "entity/report/finance_total_entity.h"
#include "util/state_page/list_page_state.h"

#include <QDateTime>
#include <optional>

// The ledger of one account subject in the phone layout: its bookings in a
// period (none: no bound) and shop (none or 0: all), 30 a page; an entry opens
// its bill. A subject without a code closes the page at once.
class FinanceDetailPage : public ListPageState<FinanceDetailData> {
    Q_OBJECT
public:
    static constexpr int kPageSize = 30;

    FinanceDetailPage(FinanceTotalData data, std::optional<QDateTime> startTime, std::optional<QDateTime> endTime,
                      std::optional<int> shopId, QWidget *parent = nullptr);

    const FinanceTotalData &subject() const { return data_; }
    const std::optional<QDateTime> &startTime() const { return startTime_; }
    const std::optional<QDateTime> &endTime() const { return endTime_; }
    std::optional<int> shopId() const { return shopId_; }

protected:
    QWidget *title() override;
    QWidget *buildListHead() override;
    QCoro::Task<> initialData() override;
    QCoro::Task<std::optional<QList<FinanceDetailData>>> loadPageData(int page) override;
    QWidget *buildListItem(int index, const FinanceDetailData &row) override;
    void onPressedItem(const FinanceDetailData &row) override;

private:
    FinanceTotalData data_;
    std::optional<QDateTime> startTime_, endTime_;
    std::optional<int> shopId_;
};
