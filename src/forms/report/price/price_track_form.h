#pragma once

#include "entity/base/goods_info_entity.h"
#include "entity/base/tp_entity.h"
#include "forms/report/report_frame.h"

#include <QWidget>
#include <nlohmann/json.hpp>
#include <optional>
#include <qcoro/qcorotask.h>

namespace price_track_form {
// The partner ("tel" lead) or goods ("code") picker of price tracking; the
// picked row's map, or none when closed without a pick.
QCoro::Task<std::optional<nlohmann::ordered_json>> pickRecord(QString title, QString storageKey, QString url,
                                                              const char *lead);
} // namespace price_track_form

class ClickItem;
class MenuButton;
class QHBoxLayout;
class QStackedLayout;

// "价格跟踪": each goods' latest purchase and sale price, and per goods and
// partner the tracked prices of every spec, from which the editor opens.
// Both grids exist from the start; the goods list shows while neither a
// partner nor a goods is chosen and the form was opened without a goods.
class PriceTrackForm : public ReportFrame {
    Q_OBJECT
public:
    explicit PriceTrackForm(std::optional<int> goodsId = std::nullopt, QWidget *parent = nullptr);

    static constexpr const char *kLayoutKey = "price_track_form";
    static constexpr const char *kDetailLayoutKey = "price_track_form_detail";
    static constexpr int kPageSize = 40;

    struct SortOption {
        QString title, tips, key;
    };
    static const QList<SortOption> &sortOptions();

    FormGridController *gridController() const { return controller(); }
    FormGridController *detailController() const { return detailCtrl_; }
    FormGrid *detailGrid() const { return detail_; }
    MenuButton *sortMenu() const { return sortMenu_; }
    ClickItem *partnerItem() const { return partnerItem_; }
    ClickItem *goodsItem() const { return goodsItem_; }
    bool showsGoodsList() const;
    const std::optional<TpData> &partner() const { return tp_; }
    const std::optional<GoodsInfoData> &goods() const { return goods_; }
    int sortIndex() const { return sortIndex_; }
    bool ascending() const { return asc_; }

    void chooseSort(int index);
    QCoro::Task<> goSelectTp();
    QCoro::Task<> goSelectGoods();
    void clearTp();
    void clearGoods();
    QCoro::Task<> openGoodsRow(MosraRowPtr row);
    QCoro::Task<> editTrackPrice(MosraRowPtr row);
    // Both grids, the one not shown too.
    void reload() override;

private:
    QCoro::Task<QList<FormRecord>> loadList(int page, int pageSize);
    QCoro::Task<QList<FormRecord>> loadDetail(int page, int pageSize);
    void rebuild();
    void rebuildPickers();
    void reloadDetail();

    std::optional<int> goodsId_;
    std::optional<TpData> tp_;
    std::optional<GoodsInfoData> goods_;
    int sortIndex_ = 0;
    bool asc_ = false;
    FormGridController *detailCtrl_;
    FormGrid *detail_ = nullptr;
    MenuButton *sortMenu_ = nullptr;
    QHBoxLayout *pickers_ = nullptr;
    ClickItem *partnerItem_ = nullptr;
    ClickItem *goodsItem_ = nullptr;
    QStackedLayout *stack_ = nullptr;
};
