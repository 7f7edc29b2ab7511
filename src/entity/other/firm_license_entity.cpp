/*
 * Expands the record implementation macro for the license reply and its payload.
 */
#include "entity/other/firm_license_entity.h"

#include "json/record_io.h"

KELVO_RECORD_IMPL(FirmLicenseEntity)
KELVO_RECORD_IMPL(FirmLicenseData)
