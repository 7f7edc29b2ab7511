#pragma once

#include "entity/base/goods_info_entity.h"
#include "entity/base/tp_entity.h"
#include "entity/report/price_track_detail_entity.h"
#include "entity/report/price_track_list_entity.h"

#include <QList>
#include <QPointer>
#include <QWidget>
#include <functional>
#include <optional>
#include <qcoro/qcorotask.h>

class ExIconButton;
class LazyList;
class ListFooter;
class PriceTrackEditPage;
class QVBoxLayout;
class TapBox;

// "价格跟踪" in the phone layout: each goods' latest prices, the tracked
// records of a goods or a partner, or, with both chosen, the tracked-price
// editor of the first record. Each list pages on its own.
class PriceTrackPage : public QWidget {
    Q_OBJECT
public:
    static constexpr int kPageSize = 20;
    enum class Mode { goodsList, records, editor };

    // The paging of one list: a reload asked for during a load runs after it;
    // a reply to an older query (older generation) is dropped.
    struct Paging {
        int page = 1;
        bool noMore = false;
        bool loading = false;
        bool reloadAsked = false;
        quint64 generation = 0;
    };

    // Without a goods (a module icon) it asks for one first and closes when none is picked.
    explicit PriceTrackPage(std::optional<int> goodsId, std::optional<int> tpId = std::nullopt,
                            QWidget *parent = nullptr);

    Mode mode() const;
    const std::optional<GoodsInfoData> &goods() const { return goods_; }
    const std::optional<TpData> &tp() const { return tp_; }
    const QList<PriceTrackListData> &goodsRows() const { return goodsRows_; }
    const QList<PriceTrackDetailData> &records() const { return records_; }
    const Paging &goodsPaging() const { return goodsPaging_; }
    const Paging &recordPaging() const { return recordPaging_; }
    int sortIndex() const { return sortIndex_; }
    bool ascending() const { return ascending_; }
    bool started() const { return started_; }
    // Whether the list shown is loading.
    bool isLoading() const;

    TapBox *tpButton() const { return tpButton_; }
    TapBox *goodsButton() const { return goodsButton_; }
    ExIconButton *sortButton() const { return sort_; }
    LazyList *listView() const { return list_; }
    ListFooter *footer() const { return footer_; }
    PriceTrackEditPage *editor() const;
    // The cards of the list shown (those built).
    QList<QWidget *> cards() const;

    QCoro::Task<> loadDetailData(bool refresh);
    QCoro::Task<> loadListData(bool refresh, std::optional<int> sortIndex = std::nullopt);

protected:
    void showEvent(QShowEvent *e) override;

private:
    void setUp();
    QCoro::Task<> loadInitData();
    void rebuild();
    void rebuildChoices();
    void rebuildTitleAction();
    void syncList();
    QWidget *buildCard(int index);
    QWidget *goodsCard(int index);
    QWidget *recordCard(int index);
    void chooseGoodsRow(const PriceTrackListData &row);
    void chooseRecord(const PriceTrackDetailData &record);
    // A new goods or partner: the goods list's replies are dropped, the records reload.
    void choiceChanged();
    QCoro::Task<> goSelectTp();
    QCoro::Task<> goSelectGoods();
    QCoro::Task<> openSort();
    void listenScroll();
    // One page of a list under its own paging: `fetch` asks for a page of the query as it stands.
    template <class T>
    QCoro::Task<> loadPage(Paging PriceTrackPage::*paging, QList<T> PriceTrackPage::*rows, bool refresh,
                           std::function<QCoro::Task<QList<T>>(int page)> fetch, std::function<void()> onRefresh);

    std::optional<int> initGoodsId_;
    std::optional<int> initTpId_;
    bool setUp_ = false;
    bool started_ = false;
    std::optional<GoodsInfoData> goods_;
    std::optional<TpData> tp_;
    QList<PriceTrackListData> goodsRows_;
    QList<PriceTrackDetailData> records_;
    Paging goodsPaging_;
    Paging recordPaging_;
    int sortIndex_ = 0;
    bool ascending_ = false;

    QWidget *actionSlot_ = nullptr;
    ExIconButton *sort_ = nullptr;
    QWidget *choices_ = nullptr;
    TapBox *tpButton_ = nullptr;
    TapBox *goodsButton_ = nullptr;
    QVBoxLayout *body_ = nullptr;
    LazyList *list_ = nullptr;
    ListFooter *footer_ = nullptr;
    QWidget *emptyText_ = nullptr;
    QPointer<PriceTrackEditPage> editor_;
};
