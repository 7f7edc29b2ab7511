#pragma once

#include "entity/base/goods_list_price_entity.h"
#include "entity/base/price_level_entity.h"

#include <QByteArray>
#include <QList>
#include <QPointer>
#include <QString>
#include <QWidget>
#include <optional>
#include <qcoro/qcorotask.h>

class QVBoxLayout;

struct GoodsShareArgs {
    QList<int> idList;                // the goods to share, in order
    std::optional<int> sceneId;       // an earlier share's scene (share history)
    std::optional<QString> codeImage; // that scene's code picture in object storage
};

// Shares goods with the firm's customers through its mini-program shop: a
// price level and edited share prices, a greeting, the order of the goods;
// then a mini-program card or a picture of the share with its code.
class GoodsSharePage : public QWidget {
    Q_OBJECT
public:
    explicit GoodsSharePage(GoodsShareArgs args, QWidget *parent = nullptr);
    ~GoodsSharePage() override;

    static constexpr const char *kNoCode = "分享场景码还未生成或生成失败！暂无法进行分享";
    static constexpr const char *kNoLevel = "没有可用于分享的价格等级";

    const GoodsShareArgs &args() const { return args_; }
    const QList<PriceLevelData> &levelList() const { return levelList_; }
    const std::optional<PriceLevelData> &priceLevel() const { return priceLevel_; }
    const QList<GoodsListPriceData> &goods() const { return goods_; }
    std::optional<int> sceneId() const { return sceneId_; }
    std::optional<int> unsavedCode() const { return unsavedCode_; }
    std::optional<QString> codeImage() const { return codeImage_; }
    const std::optional<QByteArray> &codeBytes() const { return codeBytes_; }
    const QString &greeting() const { return greeting_; }
    QWidget *captureArea() const { return card_; }
    // Loads and the code request started and not ended.
    int pending() const { return pending_; }

    void selectLevel(int index);
    QCoro::Task<> editGreeting();
    QCoro::Task<> editPrice(int index);
    // The goods' sheet: 置顶, 置尾, 删除.
    QCoro::Task<> goodsMenu(int index);
    void moveToTop(int index);
    void moveToEnd(int index);
    void removeGoods(int index);
    QCoro::Task<bool> saveSharePrice();
    QCoro::Task<> saveAndClose();
    QCoro::Task<> shareTo(QString kind); // "miniProg" or "image"
    void leave();

private:
    QCoro::Task<> loadGoodsSharePrice(std::optional<int> chosenLevel);
    QCoro::Task<> buildACode();
    QCoro::Task<> editSpecPrices(int index);
    void redraw();
    QWidget *goodsTile(int index);

    GoodsShareArgs args_;
    QList<PriceLevelData> levelList_;
    std::optional<PriceLevelData> priceLevel_;
    std::optional<int> sceneId_;
    std::optional<int> unsavedCode_;
    std::optional<QString> codeImage_;
    std::optional<QByteArray> codeBytes_;
    QString greeting_;
    QList<GoodsListPriceData> goods_;
    int priceGeneration_ = 0; // the last level chosen wins
    int pending_ = 0;
    QWidget *card_ = nullptr;
    QVBoxLayout *cardColumn_ = nullptr;
    QWidget *levelMenu_ = nullptr;
};
