/*
 * Creates a goods in one request, taking its unit, class and default spec from the firm's defaults
 * and the rest from the arguments. The defaults are checked first, then the body is built, and the
 * reply's id is the result.
 */
#include "model/goods_info_model.h"

#include "entity/base/id_entity.h"
#include "network/dio_utils.h"
#include "util/firm.h"

namespace {
using Map = nlohmann::ordered_json;

std::string textInGoodsInfoModel(const QString &s) { return s.toStdString(); }
} // namespace

QCoro::Task<std::optional<int>> GoodsInfoModel::saveBarcodeGoods(QString barcode, QString code, double price,
                                                                 QString name, QString photo, LevelPrices prices) {
    const auto &unit = Firm::defaultUnit;
    const auto &goodsClass = Firm::defaultGoodsClass;
    // The body below dereferences each of these values, so one missing default ends the call
    // before anything is sent.
    if (!unit || !unit->id || !unit->defaultSpecId.isSet() || !goodsClass || !goodsClass->id.isSet())
        co_return std::nullopt;
    // Starting from an empty object makes a goods without level prices send {} instead of null.
    // With default spec 15 and level "1" at "9.90", price_list becomes {"15":{"1":"9.90"}}.
    Map levels = Map::object();
    for (const auto &[level, value] : prices)
        levels[textInGoodsInfoModel(level)] = textInGoodsInfoModel(value);
    Map priceList = Map::object();
    priceList[std::to_string(unit->defaultSpecId.get())] = std::move(levels);

    Map body = Map::object();
    body["name"] = textInGoodsInfoModel(name);
    body["code"] = textInGoodsInfoModel(code);
    body["unit_id"] = *unit->id;
    body["class_id"] = goodsClass->id.get();
    body["class_par_id"] = 0;
    body["price"] = price;
    body["barcode"] = textInGoodsInfoModel(barcode);
    body["photo"] = textInGoodsInfoModel(photo);
    body["price_list"] = std::move(priceList);

    // Stays none unless the callback finds an id, which covers a refusal, a non-zero code and a
    // reply without data.
    std::optional<int> id;
    RequestArgs<IdEntity> args{
        .method = Method::POST,
        .url = QStringLiteral("base/goods/info"),
        .postParam = std::move(body),
        .onSuccess =
            [&id](std::optional<IdEntity> reply, int code) {
                // Only a plain success carries the new goods.
                if (code == 0 && reply && reply->data)
                    id = reply->data->id;
            },
    };
    co_await DioUtils::instance().requestNetwork<IdEntity>(std::move(args));
    co_return id;
}
