/*
 * Supplies the record code for login, token and firm settings records.
 */
#include "entity/other/firm_entity.h"

#include "json/record_io.h"

KELVO_RECORD_IMPL(FirmDataToken)
KELVO_RECORD_IMPL(FirmData)
KELVO_RECORD_IMPL(FirmEntity)
KELVO_RECORD_IMPL(FirmDataConfig)
KELVO_RECORD_IMPL(FirmDataMallConfig)
