/*
 * Implements the sales history reply and its bill row, whose members are mostly required.
 */
#include "entity/report/goods_sale_history_entity.h"

#include "json/record_io.h"

KELVO_RECORD_IMPL(GoodsSaleHistoryEntity)
KELVO_RECORD_IMPL(GoodsSaleHistoryData)
