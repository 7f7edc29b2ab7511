/*
 * Captions an earlier bill's status and decides whether its line needs the SKU choice.
 */
#include "entity/bill/bill_rebuy_entity.h"

#include "json/record_io.h"

KELVO_RECORD_IMPL(BillRebuyEntity)
KELVO_RECORD_IMPL(BillRebuyData)
KELVO_RECORD_IMPL(BillRebuyDataDetails)
KELVO_RECORD_IMPL(BillRebuyDataDetailsBatchs)

QString BillRebuyData::statusText() const {
    switch (*status) {
    case 0:
        return QStringLiteral("草稿");
    case 1:
        return QStringLiteral(" 已下单");
    // Any code but 0 and 1 lands here, whereas BillListData::statusText gives "" outside 0 to 2.
    default:
        return QStringLiteral(" 已发货");
    }
}

bool BillRebuyData::needsSkuChoice(bool takesStockIn) const {
    // A batch-tracked goods with one spec and no colours, sizes or serial tracking needs the
    // choice only when stock comes in.
    return *specCount >= 2 || *colorCount >= 1 || *sizeCount >= 1 || *snState ||
           (takesStockIn && (*batchState || *expState));
}
