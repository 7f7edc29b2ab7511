/*
 * Expands the record macro for the money account envelope and its rows.
 */
#include "entity/home/money_account_entity.h"

#include "json/record_io.h"

KELVO_RECORD_IMPL(MoneyAccountEntity)
KELVO_RECORD_IMPL(MoneyAccountData)
