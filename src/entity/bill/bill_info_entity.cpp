/*
 * Applies KELVO_RECORD_IMPL to each record of the saved bill tree, from the envelope down to
 * batches.
 */
#include "entity/bill/bill_info_entity.h"

#include "json/record_io.h"

KELVO_RECORD_IMPL(BillInfoEntity)
KELVO_RECORD_IMPL(BillInfoData)
KELVO_RECORD_IMPL(BillInfoDataRows)
KELVO_RECORD_IMPL(BillInfoDataRowsDetails)
KELVO_RECORD_IMPL(BillInfoDataRowsDetailsBatchs)
KELVO_RECORD_IMPL(BillInfoDataSubject)
KELVO_RECORD_IMPL(BillInfoDataWriteOff)
