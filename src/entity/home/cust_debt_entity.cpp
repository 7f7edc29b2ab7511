/*
 * Expands the record macro for the debt envelope and its rows.
 */
#include "entity/home/cust_debt_entity.h"

#include "json/record_io.h"

KELVO_RECORD_IMPL(CustDebtEntity)
KELVO_RECORD_IMPL(CustDebtData)
