/*
 * Supplies the record implementations for the help reply, groups and videos.
 */
#include "entity/other/help_entity.h"

#include "json/record_io.h"

KELVO_RECORD_IMPL(HelpEntity)
KELVO_RECORD_IMPL(HelpData)
KELVO_RECORD_IMPL(HelpDataItems)
