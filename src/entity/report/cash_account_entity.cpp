/*
 * Supplies the record implementations for the cash account report's reply.
 */
#include "entity/report/cash_account_entity.h"

#include "json/record_io.h"

KELVO_RECORD_IMPL(CashAccountEntity)
KELVO_RECORD_IMPL(CashAccountData)
