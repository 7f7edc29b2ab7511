/*
 * Adds spec captions and price lookup to the goods record.
 */
#include "entity/base/goods_info_entity.h"

#include "json/record_io.h"

#include <cmath>

QString GoodsInfoDataSpec::caption(const QString &baseUnitName) const {
    // An absent rate, or one of 1 or less, gives the bare name.
    if (!unitRate || !(*unitRate > 1))
        return name;
    // The fraction is cut, not rounded: 1.5 shows as 1.
    return name + '(' + QString::number(std::trunc(*unitRate), 'f', 0) + baseUnitName + ')';
}

Opt<double> GoodsInfoData::priceOf(int priceLevelId, int specId) const {
    // An entry lacking either id never matches; the first match wins.
    for (const GoodsInfoDataPrice &p : price)
        if (p.priceLevelId == priceLevelId && p.specId == specId)
            return p.price;
    return std::nullopt;
}

KELVO_RECORD_IMPL(GoodsInfoDataAttrAttrList)
KELVO_RECORD_IMPL(GoodsInfoDataAttr)
KELVO_RECORD_IMPL(GoodsInfoDataColor)
KELVO_RECORD_IMPL(GoodsInfoDataPrice)
KELVO_RECORD_IMPL(GoodsInfoDataSize)
KELVO_RECORD_IMPL(GoodsInfoDataSpec)
KELVO_RECORD_IMPL(GoodsInfoData)
KELVO_RECORD_IMPL(GoodsInfoEntity)
