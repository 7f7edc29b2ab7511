/*
 * Implements the sales summary reply, its figures and the SKU line that the purchase summary
 * derives from.
 */
#include "entity/report/goods_sale_info_entity.h"

#include "json/record_io.h"

KELVO_RECORD_IMPL(GoodsSaleInfoEntity)
KELVO_RECORD_IMPL(GoodsSaleInfoDataDetail)
KELVO_RECORD_IMPL(GoodsSaleInfoData)
