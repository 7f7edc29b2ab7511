#include "model/home_model.h"

#include "network/dio_utils.h"

QCoro::Task<std::optional<DesktopTotalData>> HomeModel::desktopTotal() {
    FetchArgs args{.url = QStringLiteral("home/block/desktop_total")};
    const auto reply = co_await DioUtils::instance().fetch<DesktopTotalEntity>(std::move(args));
    if (!reply.ok())
        co_return std::nullopt;
    co_return reply.payload().value_or(DesktopTotalData());
}
