/*
 * Supplies the record code for the firm information and its envelope.
 */
#include "entity/other/firm_info_entity.h"

#include "json/record_io.h"

KELVO_RECORD_IMPL(FirmInfoEntity)
KELVO_RECORD_IMPL(FirmInfoData)
