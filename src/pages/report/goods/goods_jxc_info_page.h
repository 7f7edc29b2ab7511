#pragma once

#include "entity/report/goods_jxc_info_entity.h"
#include "entity/report/goods_jxc_list_entity.h"
#include "util/paged_query.h"

#include <QDateTime>
#include <QList>
#include <QStringList>
#include <QWidget>
#include <qcoro/qcorotask.h>

class LazyList;
class ListFooter;

// "进销存详情" in the phone layout: one goods over a period, its opening stock,
// purchases, sales, adjustments and closing stock, and below them its
// movements, 30 a page as the list is scrolled; a movement opens its bill.
class GoodsJxcInfoPage : public QWidget {
    Q_OBJECT
public:
    static constexpr int kPageSize = 30;

    GoodsJxcInfoPage(GoodsJxcListData jxcData, QDateTime startDate, QDateTime endDate, QWidget *parent = nullptr);

    const GoodsJxcListData &jxcData() const { return data_; }
    QDateTime startDate() const { return start_; }
    QDateTime endDate() const { return end_; }
    const QList<GoodsJxcInfoData> &history() const { return rows_; }
    bool isLoading() const { return paging_.loading; }
    bool lastPage() const { return paging_.noMore; }
    LazyList *listView() const { return list_; }
    ListFooter *footer() const { return footer_; }
    QWidget *figures() const { return figures_; }

    // The five lines of figures: label, quantity and amount as marked texts.
    static QList<QStringList> figureLines(const GoodsJxcListData &data);

    // The next page (or page 1 again with `reBuild`); nothing while one loads.
    QCoro::Task<> loadHistory(bool reBuild = true);

protected:
    void showEvent(QShowEvent *e) override;

private:
    void setUp();
    QWidget *buildHead();
    QWidget *buildFigures();
    QWidget *buildRow(int index);
    void listenScroll();
    void syncList();
    void openBill(const GoodsJxcInfoData &row);

    GoodsJxcListData data_;
    QDateTime start_, end_;
    QList<GoodsJxcInfoData> rows_;
    PagedQuery paging_;
    LazyList *list_ = nullptr;
    ListFooter *footer_ = nullptr;
    QWidget *figures_ = nullptr;
};
