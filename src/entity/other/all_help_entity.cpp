/*
 * Supplies the record code for help videos and their list envelope.
 */
#include "entity/other/all_help_entity.h"

#include "json/record_io.h"

KELVO_RECORD_IMPL(AllHelpEntity)
KELVO_RECORD_IMPL(AllHelpData)
