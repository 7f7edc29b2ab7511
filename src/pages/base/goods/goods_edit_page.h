#pragma once

#include "entity/base/goods_list_entity.h"
#include "model/goods_info_model.h"
#include "util/state_page/info_page_state.h"
#include "widgets/grid/price_grid/price_grid_controller.h"

#include <QPointer>
#include <memory>
#include <optional>
#include <qcoro/qcorotask.h>

class TextController;
class QVBoxLayout;

struct GoodsEditArgs {
    std::optional<int> goodsId; // none: a new goods
    bool isCopy = false;        // save the loaded goods as a new one
    std::optional<int> classId; // preset for a new goods
    GoodsInfoModel *infoModel = nullptr; // the opener's loaded model; none: the page's own
};

// Adds, copies or edits one goods: its fields, unit and prices, colours and
// sizes, attribute values, switches, mall data, pictures and video. Alt+S
// saves; the page then closes with the saved goods.
class GoodsEditPage : public InfoPageState {
    Q_OBJECT
public:
    explicit GoodsEditPage(GoodsEditArgs args, QWidget *parent = nullptr);
    ~GoodsEditPage() override;

    // The page as a floating window; the saved goods, none when closed without.
    static QCoro::Task<std::optional<GoodsListData>> open(GoodsEditArgs args);

    GoodsInfoModel *model() const { return model_; }
    PriceGridController &priceCtrl() { return priceCtrl_; }
    std::optional<int> goodsId() const { return goodsId_; }
    bool loaded() const { return loaded_; }
    // The detail image shown selected, if any.
    int selectedPhoto() const { return selectedPhoto_; }

    QCoro::Task<bool> save();
    QCoro::Task<> addGoodsFromBarcode(QString code);
    QCoro::Task<> selectClass();
    QCoro::Task<> selectSku(int typeIndex);
    QCoro::Task<> selectAttr(int typeIndex);
    QCoro::Task<> addAttrType();
    QCoro::Task<> selectVideoMenu();
    QCoro::Task<> selectVideo(int source);
    QCoro::Task<> deleteVideo();
    void playVideo();
    QCoro::Task<> addPhotos();
    void tapPhoto(int index);
    void photoToTop();
    void photoToEnd();
    void removeSelectedPhoto();
    void setBatch(bool on);
    void setExp(bool on);
    bool videoExists() const;
    void redraw();

    QCoro::Task<bool> onWillPopScope() override;

protected:
    QCoro::Task<> loadData() override;
    QString title() override;
    QWidget *buildBody() override;
    void onSaveInfo() override;
    void onCancelInfo() override;

private:
    QCoro::Task<> cancel();
    void fillFields();
    void refreshTitle();
    QWidget *basicSection();
    QWidget *skuSection();
    QWidget *otherSection();
    QWidget *mallBlock();
    QWidget *videoArea();
    QWidget *photoArea();

    GoodsEditArgs args_;
    std::unique_ptr<GoodsInfoModel> own_;
    GoodsInfoModel *model_;
    PriceGridController priceCtrl_;
    std::optional<int> goodsId_;
    std::optional<GoodsListData> savedGoods_;
    bool loaded_ = false;
    bool saving_ = false;
    int selectedPhoto_ = -1;
    TextController *code_;
    TextController *name_;
    TextController *barcode_;
    TextController *comment_;
    TextController *upper_;
    TextController *lower_;
    TextController *expDays_;
    TextController *warnDays_;
    TextController *moq_;
    QPointer<QWidget> body_;
    QPointer<QWidget> content_;
};
