/*
 * Supplies the record implementations for the trade list's reply and entries.
 */
#include "entity/other/sys_trade_entity.h"

#include "json/record_io.h"

KELVO_RECORD_IMPL(SysTradeEntity)
KELVO_RECORD_IMPL(SysTradeData)
