#include "model/goods_info_model.h"

#include "entity/base/id_entity.h"
#include "network/dio_utils.h"
#include "util/firm.h"

namespace {
using Map = nlohmann::ordered_json;

std::string text(const QString &s) { return s.toStdString(); }
} // namespace

QCoro::Task<std::optional<int>> GoodsInfoModel::saveBarcodeGoods(QString barcode, QString code, double price,
                                                                 QString name, QString photo, LevelPrices prices) {
    const auto &unit = Firm::defaultUnit;
    const auto &goodsClass = Firm::defaultGoodsClass;
    if (!unit || !unit->id || !unit->defaultSpecId.isSet() || !goodsClass || !goodsClass->id.isSet())
        co_return std::nullopt;
    Map levels = Map::object();
    for (const auto &[level, value] : prices)
        levels[text(level)] = text(value);
    Map priceList = Map::object();
    priceList[std::to_string(unit->defaultSpecId.get())] = std::move(levels);

    Map body = Map::object();
    body["name"] = text(name);
    body["code"] = text(code);
    body["unit_id"] = *unit->id;
    body["class_id"] = goodsClass->id.get();
    body["class_par_id"] = 0;
    body["price"] = price;
    body["barcode"] = text(barcode);
    body["photo"] = text(photo);
    body["price_list"] = std::move(priceList);

    FetchArgs args{.method = Method::POST, .url = QStringLiteral("base/goods/info"), .postParam = std::move(body)};
    const auto reply = co_await DioUtils::instance().fetch<IdEntity>(std::move(args));
    // Only a plain success carries the new goods.
    const auto data = reply.payload();
    if (reply.ok() && reply.code == 0 && data)
        co_return data->id;
    co_return std::nullopt;
}
