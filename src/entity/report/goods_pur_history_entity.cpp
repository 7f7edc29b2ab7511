/*
 * Supplies the record implementation of the purchase history reply and its bill row.
 */
#include "entity/report/goods_pur_history_entity.h"

#include "json/record_io.h"

KELVO_RECORD_IMPL(GoodsPurHistoryEntity)
KELVO_RECORD_IMPL(GoodsPurHistoryData)
