#pragma once

#include "entity/mall/mall_home_entity.h"
#include "entity/mall/mall_shop_entity.h"
#include "util/media.h"
#include "util/state_page/info_page_state.h"

#include <optional>

class SelectFullWidthImage;
class TextController;

// "店铺商城展示信息": the shop's name, telephone, picture, introduction and
// address that the mall shows. From the menu it is a tab that stays open after
// a save; for a shop block of the home page it closes with true. A new picture
// is stored before the save names it, the one it replaces deleted after.
class MallShopInfoPage : public InfoPageState {
    Q_OBJECT
public:
    explicit MallShopInfoPage(std::optional<MallHomeData> block = std::nullopt, QWidget *parent = nullptr);

    const MallShopData &shop() const { return shop_; }
    const ImgData &picture() const { return image_; }
    bool loaded() const { return loaded_; }
    bool saving() const { return saving_; }
    TextController *nameController() const { return name_; }
    TextController *telController() const { return tel_; }
    TextController *profileController() const { return profile_; }
    TextController *addressController() const { return address_; }
    SelectFullWidthImage *pictureView() const { return pictureView_; }
    QWidget *saveButton() const { return save_; }

    QCoro::Task<> save();

protected:
    QString title() override { return QStringLiteral("店铺商城展示信息"); }
    QCoro::Task<> loadData() override;
    QWidget *buildBody() override;
    QList<QWidget *> buildHeaderActions() override;
    void onSaveInfo() override { (void)save(); }

private:
    std::optional<MallHomeData> block_;
    MallShopData shop_;
    ImgData image_;
    bool loaded_ = false;
    bool saving_ = false;
    TextController *name_;
    TextController *tel_;
    TextController *profile_;
    TextController *address_;
    SelectFullWidthImage *pictureView_ = nullptr;
    QWidget *save_ = nullptr;
};
