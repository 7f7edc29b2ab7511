/*
 * Reads the mall's promotion lists and home page blocks page by page, and deletes, adds or changes
 * their entries. The five promotion lists run through listPage and the four deletes through
 * deleteAt, so a change in either helper reaches its whole group. No state is kept here: after a
 * change, a caller sees the new list by loading it again.
 */
#include "model/mall_model.h"

#include "network/dio_utils.h"

namespace {

// The return type is taken from the entity itself: for CouponListEntity, whose data is an optional
// list, it works out as QList<CouponListData>. decltype does not evaluate its operand, so no
// entity is built for this. An empty list can mean a failed call as well as a page without
// entries.
template <class Entity>
auto listPage(QString url, QueryParams query) -> QCoro::Task<std::remove_cvref_t<decltype(*Entity().data)>> {
    FetchArgs args{.url = std::move(url), .getParam = std::move(query)};
    const auto reply = co_await DioUtils::instance().fetch<Entity>(std::move(args));
    co_return reply.payload().value_or(std::remove_cvref_t<decltype(*Entity().data)>());
}

QueryParams pageQuery(int page, int pageSize) {
    return QueryParams{{QStringLiteral("page"), page}, {QStringLiteral("page_size"), pageSize}};
}

// The id is tested before the request is built, so an entry that was never saved causes no call.
// It travels in the query, not in a body.
QCoro::Task<bool> deleteAt(QString url, std::optional<qint64> id) {
    if (!id)
        co_return false;
    FetchArgs args{.method = Method::DELETE, .url = std::move(url),
                   .getParam = QueryParams{{QStringLiteral("id"), *id}}};
    const auto reply = co_await DioUtils::instance().fetch<>(std::move(args));
    co_return reply.ok();
}

} // namespace

QCoro::Task<QList<CouponListData>> MallModel::getCouponList(int page, int pageSize, int status) {
    QueryParams query = pageQuery(page, pageSize);
    query.set(QStringLiteral("status"), status);
    // The task is handed on without being awaited here, so the query is moved into listPage, which
    // owns it for as long as the call runs.
    return listPage<CouponListEntity>(QStringLiteral("mall/coupon/list"), std::move(query));
}

QCoro::Task<QList<LimitListData>> MallModel::getLimitList(int page, int pageSize) {
    return listPage<LimitListEntity>(QStringLiteral("mall/limit/list"), pageQuery(page, pageSize));
}

QCoro::Task<QList<ReachListData>> MallModel::getReachList(int page, int pageSize) {
    return listPage<ReachListEntity>(QStringLiteral("mall/reach/list"), pageQuery(page, pageSize));
}

QCoro::Task<QList<SpecialListData>> MallModel::getSpecialList(int page, int pageSize) {
    return listPage<SpecialListEntity>(QStringLiteral("mall/special/list"), pageQuery(page, pageSize));
}

QCoro::Task<QList<ShareListData>> MallModel::getShareList(int page, int pageSize) {
    return listPage<ShareListEntity>(QStringLiteral("mina/share/scene"), pageQuery(page, pageSize));
}

QCoro::Task<bool> MallModel::deleteCoupon(std::optional<qint64> id) {
    return deleteAt(QStringLiteral("mall/coupon/info"), id);
}

QCoro::Task<bool> MallModel::deleteLimit(std::optional<qint64> id) {
    return deleteAt(QStringLiteral("mall/limit/info"), id);
}

QCoro::Task<bool> MallModel::deleteReach(std::optional<qint64> id) {
    return deleteAt(QStringLiteral("mall/reach/info"), id);
}

QCoro::Task<bool> MallModel::deleteSpecial(std::optional<qint64> id) {
    return deleteAt(QStringLiteral("mall/special/info"), id);
}

// Does not use listPage, because that would turn a failed call into an empty page; here the caller
// can tell the end of the blocks from an error.
QCoro::Task<std::optional<QList<MallHomeData>>> MallModel::getWidgetList(int page, int pageSize) {
    FetchArgs args{.url = QStringLiteral("mall/widget/list"), .getParam = pageQuery(page, pageSize)};
    const auto reply = co_await DioUtils::instance().fetch<MallHomeEntity>(std::move(args));
    if (!reply.ok())
        co_return std::nullopt;
    co_return reply.payload().value_or(QList<MallHomeData>());
}

QCoro::Task<bool> MallModel::setWidgetStatus(int id, int status) {
    FetchArgs args{.method = Method::PUT, .url = QStringLiteral("mall/widget/status"),
                   .postParam = nlohmann::ordered_json{{"id", id}, {"status", status}}, .getParam = QueryParams{}};
    const auto reply = co_await DioUtils::instance().fetch<>(std::move(args));
    // ok() alone decides here, whereas saveSwiper also asks for code 0.
    co_return reply.ok();
}

QCoro::Task<bool> MallModel::addSearchWidget() {
    FetchArgs args{.method = Method::POST, .url = QStringLiteral("mall/search/info")};
    const auto reply = co_await DioUtils::instance().fetch<>(std::move(args));
    co_return reply.ok();
}

QCoro::Task<bool> MallModel::addShopWidget() {
    FetchArgs args{.method = Method::POST, .url = QStringLiteral("mall/shop/add_widget")};
    const auto reply = co_await DioUtils::instance().fetch<>(std::move(args));
    co_return reply.ok();
}

// The presence of blockId, not its value, picks the method: absent sends id 0 with POST, 12 sends
// id 12 with PUT. The id is in the body both ways, so the two must be kept in step.
QCoro::Task<bool> MallModel::saveSwiper(std::optional<int> blockId, int status, MallSwiperEntity swiper) {
    nlohmann::ordered_json body{{"id", blockId.value_or(0)}, {"status", status},
                                {"swiper", swiper.toJson()}};
    FetchArgs args{.method = blockId ? Method::PUT : Method::POST, .url = QStringLiteral("mall/swiper"),
                   .postParam = std::move(body), .getParam = QueryParams{}};
    const auto reply = co_await DioUtils::instance().fetch<>(std::move(args));
    co_return reply.ok() && reply.code == 0;
}
