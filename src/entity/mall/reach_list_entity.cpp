/*
 * Supplies the record code for full-reduction list rows and their envelope.
 */
#include "entity/mall/reach_list_entity.h"

#include "json/record_io.h"

KELVO_RECORD_IMPL(ReachListEntity)
KELVO_RECORD_IMPL(ReachListData)
