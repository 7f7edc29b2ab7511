/*
 * Keeps the price levels in the firm store in step with the service. Loading replaces the list and
 * picks the default, a save puts one level into the list, and a deletion takes one out. The store
 * is changed only once a reply reports success, so a failed call leaves it as it was.
 */
#include "model/price_level_model.h"

#include "network/dio_utils.h"
#include "util/firm.h"
#include "util/toast.h"
#include "util/ui_service.h"

QCoro::Task<> PriceLevelModel::loadPriceLevel() {
    RequestArgs<PriceLevelEntity> args{
        .url = QStringLiteral("base/price/level"),
        .onSuccess =
            [](std::optional<PriceLevelEntity> entity, int) {
                // A success that brings no data empties the list.
                Firm::priceLevelList = entity ? entity->data.value_or(QList<PriceLevelData>()) : QList<PriceLevelData>();
                const auto wanted = Firm::config ? Firm::config->defaultPriceLevelId.raw() : std::nullopt;
                // Without a match no level of an earlier firm may stay the default.
                Firm::defaultPriceLevel.reset();
                // Without the test of `wanted`, a level with no id would match a missing default
                // id, since two empty optionals compare equal. The first match wins.
                for (const auto &level : Firm::priceLevelList)
                    if (wanted && level.id.raw() == wanted) {
                        Firm::defaultPriceLevel = level;
                        break;
                    }
            },
    };
    co_await DioUtils::instance().requestNetwork(std::move(args));
}

QCoro::Task<std::optional<PriceLevelData>> PriceLevelModel::postLevel(std::optional<PriceLevelData> level) {
    AskTextArgs ask{.title = QStringLiteral("请输入新的报价类型名称"),
                    .iniValue = level ? level->name.raw().value_or(QString()) : QString(),
                    .maxLength = 10};
    auto asking = UiService::askText(std::move(ask));
    const std::optional<QString> name = co_await asking;
    // Blanks alone are no name either.
    if (!name || name->trimmed().isEmpty())
        co_return std::nullopt;

    nlohmann::ordered_json body;
    // A level whose id is unset is sent with null, like a new one.
    body["id"] = level && level->id.isSet() ? nlohmann::ordered_json(*level->id) : nlohmann::ordered_json(nullptr);
    // Trimming served only the test above; the name goes out as typed.
    body["name"] = name->toStdString();
    body["type"] = level && level->type.isSet() ? level->type->toStdString() : std::string("S");
    // The client's own message is turned off because the failure is shown below, with a fallback
    // text.
    FetchArgs args{.method = Method::POST,
                   .url = QStringLiteral("base/price/level"),
                   .postParam = std::move(body),
                   .toastFailure = false};
    const auto reply = co_await DioUtils::instance().fetch<PriceLevelEntity>(std::move(args));
    if (reply.failure)
        Toast::show(reply.failure->msg.value_or(QStringLiteral("保存失败")));
    const auto list = reply.payload();
    std::optional<PriceLevelData> saved;
    if (list && !list->isEmpty())
        saved = list->first();
    if (!saved) {
        // A success without the saved level cannot be shown as saved.
        if (reply.ok())
            Toast::show(QStringLiteral("保存失败"));
        co_return std::nullopt;
    }
    // The list is searched by id only now, after the waits, as it may have changed meanwhile. A
    // renamed level keeps its place: with ids 1, 2, 3, saving 2 leaves the order. One no longer
    // listed is appended, like a new one.
    bool replaced = false;
    if (level)
        for (auto &l : Firm::priceLevelList)
            if (l.id.raw() == saved->id.raw()) {
                l = *saved;
                replaced = true;
                break;
            }
    if (!replaced)
        Firm::priceLevelList.append(*saved);
    co_return saved;
}

QCoro::Task<bool> PriceLevelModel::deleteLevel(int id) {
    nlohmann::ordered_json body;
    body["id"] = id;
    FetchArgs args{.method = Method::DELETE, .url = QStringLiteral("base/price/level"), .postParam = std::move(body)};
    const auto reply = co_await DioUtils::instance().fetch<PriceLevelEntity>(std::move(args));
    if (!reply.ok())
        co_return false;
    // An unset id equals no number, so such a level stays.
    Firm::priceLevelList.removeIf([id](const PriceLevelData &l) { return l.id.raw() == id; });
    // The default is a copy, not a reference into the list, so it has to be cleared separately.
    if (Firm::defaultPriceLevel && Firm::defaultPriceLevel->id.raw() == id)
        Firm::defaultPriceLevel.reset();
    co_return true;
}
