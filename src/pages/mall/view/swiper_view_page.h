#pragma once

#include "entity/mall/mall_home_entity.h"
#include "entity/mall/mall_swiper_entity.h"
#include "util/media.h"
#include "util/state_page/info_page_state.h"

#include <optional>

class CheckBoxList;
class ExIconButton;
class MallSwiperWidget;
class QGridLayout;

// "轮播图设置": the pictures (one to six), look and ratio of a carousel block
// with its preview. New pictures are stored before the save names them;
// removed saved ones are deleted after it. Closes with true after a save or a delete.
class SwiperViewPage : public InfoPageState {
    Q_OBJECT
public:
    SwiperViewPage(MallSwiperEntity settings, std::optional<MallHomeData> block, QWidget *parent = nullptr);

    // The ratio choices "1:3" … "1:1" and the stored value of each.
    static const QList<std::pair<QString, double>> &ratios();
    static int ratioIndex(std::optional<double> ratio);

    const MallSwiperEntity &settings() const { return settings_; }
    const QList<ImgData> &images() const { return images_; }
    const QStringList &removedNames() const { return removed_; }
    MallSwiperWidget *preview() const { return preview_; }
    CheckBoxList *ratioList() const { return ratioList_; }
    ExIconButton *styleButton(int style) const { return style == 0 ? style0_ : style1_; }
    QWidget *addTile() const { return addTile_; }
    QList<QWidget *> pictureTiles() const { return tiles_; }
    QWidget *deleteButton() const { return delete_; }
    QWidget *saveButton() const { return save_; }
    bool saving() const { return saving_; }

    QCoro::Task<> save();
    QCoro::Task<> deleteWhole();
    void setStyle(int style);
    void setRatio(int index);

protected:
    QString title() override { return QStringLiteral("轮播图设置"); }
    QWidget *buildBody() override;
    QList<QWidget *> buildHeaderActions() override;
    void onSaveInfo() override { (void)save(); }

private:
    void redraw();
    void removeAt(int index);

    MallSwiperEntity settings_;
    const MallSwiperEntity loaded_;
    std::optional<MallHomeData> block_;
    QList<ImgData> images_;
    QStringList removed_;
    ImgData adding_;
    MallSwiperWidget *preview_ = nullptr;
    CheckBoxList *ratioList_ = nullptr;
    ExIconButton *style0_ = nullptr;
    ExIconButton *style1_ = nullptr;
    QWidget *styleBox_ = nullptr;
    QGridLayout *tileRow_ = nullptr;
    QList<QWidget *> tiles_;
    QWidget *addTile_ = nullptr;
    QWidget *delete_ = nullptr;
    QWidget *save_ = nullptr;
    bool saving_ = false;
};
