#pragma once

#include "entity/base/goods_list_entity.h"
#include "entity/base/price_level_entity.h"
#include "entity/report/goods_jxc_list_entity.h"
#include "entity/base/price_level_entity.h"
#include "model/goods_info_model.h"

#include <QDateTime>
#include <QList>
#include <QPointer>
#include <QWidget>
#include <memory>
#include <optional>
#include <qcoro/qcorotask.h>

class QScrollArea;
class QVBoxLayout;

struct GoodsInfoArgs {
    int id = 0;
    std::optional<double> stockQty; // what the opener shows for `id`
    std::optional<QList<int>> idList; // the opener's goods, for previous and next
};

// The read-only card of one goods: picture and codes, prices per spec and
// level, stock, the last 30 days' movements, sizes, colours, attributes,
// switches and mall data. It edits, copies, deletes and prints the goods,
// opens its stock and history, and steps through the opener's list.
class GoodsInfoPage : public QWidget {
    Q_OBJECT
public:
    explicit GoodsInfoPage(GoodsInfoArgs args, QWidget *parent = nullptr);
    ~GoodsInfoPage() override;

    // The card as a floating window: the goods the editor saved (id −1 after a
    // delete, another id for a copy), none when nothing changed.
    static QCoro::Task<std::optional<GoodsListData>> open(GoodsInfoArgs args, bool barrierDismissible = true);

    int goodsId() const { return goodsId_; }
    GoodsInfoModel *model() const { return model_.get(); }
    const std::optional<GoodsJxcListData> &summary() const { return summary_; }
    const std::optional<GoodsListData> &editorResult() const { return editorResult_; }
    QDateTime begin() const { return begin_; }
    QDateTime end() const { return end_; }
    bool loaded() const { return loaded_; }
    // Loads started and not ended (the goods and its movements).
    int pending() const { return pending_; }
    QScrollArea *scroller() const { return scroll_; }
    double dragOffset() const { return dragOffset_; }
    // The price cell's text of a spec at a level, as shown.
    QString priceText(int specId, const PriceLevelData &level) const;

    QCoro::Task<> loadData();
    void loadPrevGoods();
    void loadNextGoods();
    QCoro::Task<> edit();
    QCoro::Task<> copyGoods();
    QCoro::Task<> deleteGoods();
    void openStock();
    void openJxc();
    void share();
    void printLabel();
    void playVideo();
    // Leaves the card handing the editor's result (or none) to the opener.
    void leave();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void showEvent(QShowEvent *e) override;
    void resizeEvent(QResizeEvent *e) override;

private:
    QCoro::Task<> loadSummary(int goodsId, int generation);
    void redraw();
    void placeContent();
    void closeWith(std::optional<GoodsListData> result);
    QWidget *basicBlock();
    QWidget *priceBlock();
    QWidget *skuBlock();
    QWidget *otherBlock();
    QWidget *mallBlock();

    GoodsInfoArgs args_;
    int goodsId_;
    std::unique_ptr<GoodsInfoModel> model_;
    std::optional<GoodsJxcListData> summary_;
    QDateTime begin_, end_;
    std::optional<GoodsListData> editorResult_;
    int generation_ = 0; // of the goods shown: replies for an older one are dropped
    int pending_ = 0;
    bool loaded_ = false;
    bool closing_ = false;
    double dragOffset_ = 0;
    std::optional<QPointF> dragFrom_;
    QWidget *holder_ = nullptr;
    QScrollArea *scroll_ = nullptr;
    QPointer<QWidget> content_;
};
