/*
 * Keeps the KELVO_RECORD_IMPL lines for application modules and their envelope.
 */
#include "entity/base/module_entity.h"

#include "json/record_io.h"

KELVO_RECORD_IMPL(ModuleData)
KELVO_RECORD_IMPL(ModuleEntity)
