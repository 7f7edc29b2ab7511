/*
 * Keeps the KELVO_RECORD_IMPL lines for the single-id record and its envelope.
 */
#include "entity/base/id_entity.h"

#include "json/record_io.h"

KELVO_RECORD_IMPL(IdData)
KELVO_RECORD_IMPL(IdEntity)
