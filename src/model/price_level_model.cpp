#include "model/price_level_model.h"

#include "network/dio_utils.h"
#include "util/firm.h"

QCoro::Task<> PriceLevelModel::loadPriceLevel() {
    RequestArgs<PriceLevelEntity> args{
        .url = QStringLiteral("base/price/level"),
        .onSuccess =
            [](std::optional<PriceLevelEntity> entity, int) {
                Firm::priceLevelList = entity ? entity->data.value_or(QList<PriceLevelData>()) : QList<PriceLevelData>();
                const auto wanted = Firm::config ? Firm::config->defaultPriceLevelId.raw() : std::nullopt;
                // Without a match no level of an earlier firm may stay the default.
                Firm::defaultPriceLevel.reset();
                for (const auto &level : Firm::priceLevelList)
                    if (wanted && level.id.raw() == wanted) {
                        Firm::defaultPriceLevel = level;
                        break;
                    }
            },
    };
    co_await DioUtils::instance().requestNetwork(std::move(args));
}
