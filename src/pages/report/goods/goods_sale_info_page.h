#pragma once

#include "entity/report/goods_sale_history_entity.h"
#include "entity/report/goods_sale_info_entity.h"
#include "model/goods_total_model.h"
#include "util/date_scope.h"
#include "util/paged_query.h"

#include <QDateTime>
#include <QList>
#include <QWidget>
#include <memory>
#include <optional>
#include <qcoro/qcorotask.h>

class DateScopePageSelector;
class ExIconButton;
class QHBoxLayout;
class LazyList;
class ListFooter;
class PullRefresh;
class PageController;
class SuperRichText;

struct GoodsSaleInfoPageArgs {
    int goodsId = 0;
    std::optional<QString> code;
    std::optional<QString> name;
    std::optional<QString> photo;
};

// "货品销售详情" in the phone layout: one goods' sales and sale returns over a
// period (all time at first), its sold quantities per SKU and the bills that
// sold it, 20 a page; a bill row opens the bill.
class GoodsSaleInfoPage : public QWidget {
    Q_OBJECT
public:
    static constexpr int kPageSize = 20;

    explicit GoodsSaleInfoPage(GoodsSaleInfoPageArgs args, QWidget *parent = nullptr);

    const GoodsSaleInfoPageArgs &args() const { return args_; }
    const std::optional<GoodsSaleInfoData> &summary() const { return summary_; }
    const QList<GoodsSaleHistoryData> &history() const { return rows_; }
    std::optional<QDateTime> startTime() const { return startTime_; }
    std::optional<QDateTime> endTime() const { return endTime_; }
    bool isLoading() const { return paging_.loading; }
    bool lastPage() const { return paging_.noMore; }
    bool showDetail() const { return showDetail_; }

    DateScopePageSelector *selector() const { return selector_; }
    LazyList *listView() const { return list_; }
    ListFooter *footer() const { return footer_; }
    ExIconButton *sortButton() const { return sort_; }
    ExIconButton *detailToggle() const { return toggle_; }
    // The detail card, none while the summary has no lines.
    QWidget *detailCard() const { return detailCard_; }
    SuperRichText *countText() const { return counts_; }

    // "销售 ┋12┋ 笔退 ‡1‡ 单" (the returns only when there are some).
    static QString countsText(const GoodsSaleInfoData &summary);
    // A detail line's first column: spec, "/" colour, "/" size.
    static QString skuText(const GoodsSaleInfoDataDetail &line);

    // The summary, then (or together with) the first history page; a newer call drops older replies.
    QCoro::Task<> loadData(bool withHistory = true);
    // The next history page, or page 1 again with `reBuild` (after a load that runs).
    QCoro::Task<> loadHistory(bool reBuild = true);
    // The same, both at once: a period change and a pull.
    void reloadAll();

protected:
    void showEvent(QShowEvent *e) override;

private:
    void setUp();
    QWidget *buildHead();
    QWidget *buildPeriodRow();
    QWidget *buildListHeader();
    void syncSummary();
    void syncDetail();
    void syncToggle();
    void syncList();
    QWidget *buildRow(int index);
    void listenScroll();
    void sortDetail();
    void choosePeriod(const QList<DatePeriod> &list, int index, TimeScopeType kind);
    void openBill(const GoodsSaleHistoryData &row);

    GoodsSaleInfoPageArgs args_;
    GoodsTotalModel model_;
    std::optional<GoodsSaleInfoData> summary_;
    QList<GoodsSaleHistoryData> rows_;
    PagedQuery paging_;
    bool showDetail_ = true;
    bool sortAscending_ = true;
    quint64 generation_ = 0;
    std::optional<QDateTime> startTime_, endTime_;
    std::shared_ptr<QList<DatePeriod>> periods_;
    int periodIndex_ = 0;
    TimeScopeType scopeType_ = TimeScopeType::all;

    PageController *pageCtrl_ = nullptr;
    DateScopePageSelector *selector_ = nullptr;
    LazyList *list_ = nullptr;
    PullRefresh *pull_ = nullptr;
    ListFooter *footer_ = nullptr;
    QWidget *header_ = nullptr;
    QWidget *detailSlot_ = nullptr;
    QWidget *detailCard_ = nullptr;
    ExIconButton *sort_ = nullptr;
    ExIconButton *toggle_ = nullptr;
    QHBoxLayout *buttons_ = nullptr;
    SuperRichText *figures_[6] = {};
    SuperRichText *counts_ = nullptr;
};
