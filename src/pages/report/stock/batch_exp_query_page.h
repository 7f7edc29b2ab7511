#pragma once

#include "entity/report/stock_batch_exp_entity.h"
#include "util/state_page/group_list_page_state.h"

#include <QDate>
#include <QString>
#include <optional>

class ExIconButton;
class TapBox;

// "批次保质期查询" in the phone layout: the batches in stock grouped by goods
// (as the service orders them) with their dates and the days left, narrowed
// by goods and by batch number, typed or scanned; a header or a batch opens
// the goods' stock in its warehouse.
class BatchExpQueryPage : public GroupListPageState<StockBatchExpData, int> {
    Q_OBJECT
public:
    static constexpr int kPageSize = 20;

    // 1: only batches within their warning days or past; 0: every batch.
    explicit BatchExpQueryPage(int expState = 0, QWidget *parent = nullptr);

    int expState() const { return expState_; }
    const QString &goodsFilter() const { return goodsStr_; }
    const QString &batchFilter() const { return batchStr_; }
    TapBox *goodsFilterButton() const { return goodsButton_; }
    TapBox *batchFilterButton() const { return batchButton_; }
    ExIconButton *goodsScanButton() const { return goodsScan_; }
    ExIconButton *batchScanButton() const { return batchScan_; }

    // The batch's expiry: the date and the days left from `today`; none
    // without a production date or a shelf life.
    struct Expiry {
        QDate date;
        int daysLeft = 0;
    };
    static std::optional<Expiry> expiryOf(const StockBatchExpData &row, const QDate &today);
    // "（剩余N天）", "（过期N天）", "（已到期）".
    static QString noteOf(int daysLeft);
    // The note's colour: orange when due or within the warning days, purple
    // when past, none beyond the warning days.
    static std::optional<QColor> noteColor(int daysLeft, int warnDays);

protected:
    QWidget *title() override;
    QCoro::Task<std::optional<QList<StockBatchExpData>>> loadPageData(int page) override;
    QWidget *listContainer(QWidget *list) override;
    int groupByValue(const StockBatchExpData &row) override { return row.goodsId.value_or(0); }
    QWidget *buildGroupItem(const StockBatchExpData &row) override;
    QWidget *buildListItem(const StockBatchExpData &row, GroupPosition position) override;

private:
    QCoro::Task<> scan(QString kind);
    QCoro::Task<> pressFilter(bool goods);
    void fillFilters();
    void reload();
    void openStock(const StockBatchExpData &row);

    int expState_;
    QString goodsStr_;
    QString batchStr_;
    QWidget *filterCard_ = nullptr;
    TapBox *goodsButton_ = nullptr;
    TapBox *batchButton_ = nullptr;
    ExIconButton *goodsScan_ = nullptr;
    ExIconButton *batchScan_ = nullptr;
};
