/*
 * Supplies the record implementations for the update check's reply and version.
 */
#include "entity/other/version_entity.h"

#include "json/record_io.h"

KELVO_RECORD_IMPL(VersionEntity)
KELVO_RECORD_IMPL(VersionData)
