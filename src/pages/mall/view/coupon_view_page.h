#pragma once

#include "entity/mall/mall_coupon_entity.h"
#include "entity/mall/mall_home_entity.h"
#include "util/state_page/info_page_state.h"

#include <QColor>
#include <QList>
#include <optional>

class DecoratedBox;
class ItemSwitch;
class QVBoxLayout;

// "优惠券": the coupon block's colour and whether it shows every coupon or only
// the usable ones, with the strip as the shop draws it. Closes with true
// after a save.
class CouponViewPage : public InfoPageState {
    Q_OBJECT
public:
    CouponViewPage(MallCouponEntity settings, std::optional<MallHomeData> block, QWidget *parent = nullptr);

    // The swatches red, green and golden (colour styles 1 to 3) and their frames.
    static const QList<QColor> &swatchColors();
    static const QList<QColor> &frameColors();

    const MallCouponEntity &settings() const { return settings_; }
    // The framed swatch (0 to 2), none while the style is outside 1 to 3.
    std::optional<int> framed() const;
    bool saving() const { return saving_; }
    QWidget *swatch(int n) const { return swatches_.value(n); }
    ItemSwitch *showAllSwitch() const { return showAll_; }
    // The preview under "效果预览：", none without coupons.
    QWidget *preview() const { return preview_; }
    QWidget *saveButton() const { return save_; }

    void chooseSwatch(int n);
    QCoro::Task<> save();

protected:
    QString title() override { return QStringLiteral("优惠券"); }
    QWidget *buildBody() override;
    QList<QWidget *> buildHeaderActions() override;
    void onSaveInfo() override { (void)save(); }

private:
    void redraw();

    MallCouponEntity settings_;
    std::optional<MallHomeData> block_;
    bool saving_ = false;
    QList<QWidget *> swatches_;
    QList<DecoratedBox *> swatchBoxes_;
    ItemSwitch *showAll_ = nullptr;
    QVBoxLayout *previewBox_ = nullptr;
    QWidget *preview_ = nullptr;
    QWidget *save_ = nullptr;
};
