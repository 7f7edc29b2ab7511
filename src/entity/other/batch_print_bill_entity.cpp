/*
 * Supplies the record code for batch print bills and their envelope.
 */
#include "entity/other/batch_print_bill_entity.h"

#include "json/record_io.h"

KELVO_RECORD_IMPL(BatchPrintBillEntity)
KELVO_RECORD_IMPL(BatchPrintBillData)
