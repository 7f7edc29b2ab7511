/*
 * Implements the statement reply's four nested levels: reply, partner statement, bill or group,
 * and goods line.
 */
#include "entity/report/statement_detail_entity.h"

#include "json/record_io.h"

KELVO_RECORD_IMPL(StatementDetailEntity)
KELVO_RECORD_IMPL(StatementDetailDataBillListDetail)
KELVO_RECORD_IMPL(StatementDetailDataBillList)
KELVO_RECORD_IMPL(StatementDetailData)
