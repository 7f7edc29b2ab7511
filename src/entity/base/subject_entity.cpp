/*
 * Applies KELVO_RECORD_IMPL to the subject reply, group and subject records.
 */
#include "entity/base/subject_entity.h"

#include "json/record_io.h"

KELVO_RECORD_IMPL(SubjectEntity)
KELVO_RECORD_IMPL(SubjectData)
KELVO_RECORD_IMPL(SubjectDataLs)
