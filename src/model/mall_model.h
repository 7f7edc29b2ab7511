#pragma once

#include "entity/mall/coupon_list_entity.h"
#include "entity/mall/limit_list_entity.h"
#include "entity/mall/mall_home_entity.h"
#include "entity/mall/mall_swiper_entity.h"
#include "entity/mall/reach_list_entity.h"
#include "entity/mall/share_list_entity.h"
#include "entity/mall/special_list_entity.h"

#include <QList>
#include <optional>
#include <qcoro/qcorotask.h>

// The promotion lists and deletes of the mall. A failure is shown by the
// request layer's toast; a list then answers empty, a delete false.
class MallModel {
public:
    MallModel() = delete;

    // status: 0 expired coupons, 1 valid ones, 2 all.
    static QCoro::Task<QList<CouponListData>> getCouponList(int page, int pageSize, int status);
    static QCoro::Task<QList<LimitListData>> getLimitList(int page, int pageSize);
    static QCoro::Task<QList<ReachListData>> getReachList(int page, int pageSize);
    static QCoro::Task<QList<SpecialListData>> getSpecialList(int page, int pageSize);
    static QCoro::Task<QList<ShareListData>> getShareList(int page, int pageSize);

    // True when the service deleted it; without an id nothing is sent.
    static QCoro::Task<bool> deleteCoupon(std::optional<qint64> id);
    static QCoro::Task<bool> deleteLimit(std::optional<qint64> id);
    static QCoro::Task<bool> deleteReach(std::optional<qint64> id);
    static QCoro::Task<bool> deleteSpecial(std::optional<qint64> id);

    // The home page's blocks of a page (20 a page); none when the call failed.
    static QCoro::Task<std::optional<QList<MallHomeData>>> getWidgetList(int page, int pageSize = 20);
    // status 0 hide, 1 show, 2 delete, 3 to the top, 4 to the end. True when accepted.
    static QCoro::Task<bool> setWidgetStatus(int id, int status);
    // Adds a search bar or a shop introduction at the end of the page.
    static QCoro::Task<bool> addSearchWidget();
    static QCoro::Task<bool> addShopWidget();
    // Saves a carousel block: POST without a block id, else PUT. True when its "retCode" is 0.
    static QCoro::Task<bool> saveSwiper(std::optional<int> blockId, int status, MallSwiperEntity swiper);
};
