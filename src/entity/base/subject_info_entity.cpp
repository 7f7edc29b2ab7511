/*
 * Applies KELVO_RECORD_IMPL to the single-subject reply and its subject record.
 */
#include "entity/base/subject_info_entity.h"

#include "json/record_io.h"

KELVO_RECORD_IMPL(SubjectInfoEntity)
KELVO_RECORD_IMPL(SubjectInfoData)
