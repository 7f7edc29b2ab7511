/*
 * Implements the statement list reply and its partner row.
 */
#include "entity/report/statement_list_entity.h"

#include "json/record_io.h"

KELVO_RECORD_IMPL(StatementListEntity)
KELVO_RECORD_IMPL(StatementListData)
