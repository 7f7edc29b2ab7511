/*
 * Expands the record implementation macro for attribute packages, from value to reply.
 */
#include "entity/base/attr_package_entity.h"

#include "json/record_io.h"

KELVO_RECORD_IMPL(AttrPackageDataAttrList)
KELVO_RECORD_IMPL(AttrPackageData)
KELVO_RECORD_IMPL(AttrPackageEntity)
