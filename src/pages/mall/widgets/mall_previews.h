#pragma once

#include "entity/mall/mall_album_entity.h"
#include "entity/mall/mall_category_entity.h"
#include "entity/mall/mall_coupon_entity.h"
#include "entity/mall/mall_shop_entity.h"
#include "entity/mall/mall_swiper_entity.h"
#include "util/media.h"

#include <QHash>
#include <QImage>
#include <QWidget>
#include <optional>

class QTimer;
class QVariantAnimation;

// The storefront's blocks drawn as the shop shows them, for the home-page
// designer and the block editors. They make no calls and keep no data.

// Width of each of n goods cards sharing `available` with 10 px between them.
double mallCardWidth(double available, int columns);
// Name size of a goods card: 15 for one column, 13.6 for two, 11 otherwise.
double mallCardNameSize(int columns);

// The search bar: a rounded box with "搜索  " and a search icon.
class MallSearchWidget : public QWidget {
    Q_OBJECT
public:
    explicit MallSearchWidget(QWidget *parent = nullptr);
    QSize sizeHint() const override { return {200, 34}; }

protected:
    void paintEvent(QPaintEvent *) override;
};

// The carousel: one painted widget over the picture cache, looping, 300 ms per
// change, changing by itself every 3 s with two or more pictures while shown.
class MallSwiperWidget : public QWidget {
    Q_OBJECT
public:
    MallSwiperWidget(MallSwiperEntity settings, QList<ImgData> images, bool draggable = false, QWidget *parent = nullptr);

    void setData(MallSwiperEntity settings, QList<ImgData> images);
    int pageCount() const { return int(images_.size()); }
    int currentPage() const { return current_; }
    bool autoPlays() const;
    bool showsMarkers() const { return settings_.id.has_value() && !images_.isEmpty(); }
    double ratio() const { return settings_.ratio.value_or(1.0); }
    // The next page, animated (what the timer does).
    void next();

    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int w) const override;
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *) override;
    void showEvent(QShowEvent *) override;
    void hideEvent(QHideEvent *) override;
    void mousePressEvent(QMouseEvent *) override;
    void mouseMoveEvent(QMouseEvent *) override;
    void mouseReleaseEvent(QMouseEvent *) override;

private:
    QImage pictureOf(int index);
    void syncTimer();
    void goTo(double target);

    MallSwiperEntity settings_;
    QList<ImgData> images_;
    bool draggable_;
    int current_ = 0;
    double pos_ = 0; // page position, fractional while moving
    QTimer *timer_;
    QVariantAnimation *move_;
    QHash<QString, QImage> local_; // files and bytes, read once
    std::optional<double> dragFrom_;
    double dragPos_ = 0;
};

// The brochure: grid (style 0), mosaic (1) or banner (2) of width `width`.
class MallAlbumWidget : public QWidget {
    Q_OBJECT
public:
    MallAlbumWidget(const MallAlbumEntity &album, int columns, double width, QWidget *parent = nullptr);
};

// The category bar: its name with "更多" and its goods grid.
class MallCategoryWidget : public QWidget {
    Q_OBJECT
public:
    MallCategoryWidget(const MallCategoryEntity &category, int columns, double width, QWidget *parent = nullptr);
};

struct MallPromoteArgs {
    QString beginDate;
    QString endDate;
    int status = 0;
    QString name;
    QList<nlohmann::ordered_json> goods; // maps with "name", "photo", "def_price"
    int columns = 2;
    int rows = 1;
    std::optional<double> width;
    bool placeholders = false;
};

// A promotion: its name, state or count-down, and its goods.
class MallPromoteWidget : public QWidget {
    Q_OBJECT
public:
    explicit MallPromoteWidget(MallPromoteArgs args, QWidget *parent = nullptr);
    QString stateText() const { return state_; }
    // The count-down when there is one.
    QWidget *countdown() const { return countdown_; }

    // The state text for these dates at `now`; `target` gets the instant counted to.
    static QString stateOf(const MallPromoteArgs &args, const QDateTime &now, QDateTime *target = nullptr);

private:
    QString state_;
    QWidget *countdown_ = nullptr;
};

// One coupon ticket, 113 × 58.
class CouponSmallWidget : public QWidget {
    Q_OBJECT
public:
    CouponSmallWidget(const MallCouponData &coupon, int colorStyle, QWidget *parent = nullptr);
    // The background picture's asset name.
    QString pictureName() const { return picture_; }
    QColor textColor() const { return color_; }
    QString sideText() const { return side_; }
    QSize sizeHint() const override { return {113, 58}; }

protected:
    void paintEvent(QPaintEvent *) override;

private:
    QString picture_;
    QColor color_;
    QString side_;
};

// The coupons of a block in a strip; no room without coupons.
class CouponListWidget : public QWidget {
    Q_OBJECT
public:
    explicit CouponListWidget(const MallCouponEntity &coupons, QWidget *parent = nullptr);
};

// A goods card standing for goods not chosen yet.
class EmptyColumnGoodsWidget : public QWidget {
    Q_OBJECT
public:
    // The icon shows when `width` is a third of `available` or more.
    EmptyColumnGoodsWidget(double width, double available, QWidget *parent = nullptr);
};

// The shop introduction card.
class MallShopWidget : public QWidget {
    Q_OBJECT
public:
    explicit MallShopWidget(const MallShopData &shop, QWidget *parent = nullptr);
};
