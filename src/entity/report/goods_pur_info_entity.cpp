/*
 * Implements the purchase summary's records; the SKU line needs its own entry although it derives
 * from the sales one.
 */
#include "entity/report/goods_pur_info_entity.h"

#include "json/record_io.h"

KELVO_RECORD_IMPL(GoodsPurInfoEntity)
KELVO_RECORD_IMPL(GoodsPurInfoDataDetail)
KELVO_RECORD_IMPL(GoodsPurInfoData)
