/*
 * Supplies the record implementations for the print template list's reply.
 */
#include "entity/other/template_list_entity.h"

#include "json/record_io.h"

KELVO_RECORD_IMPL(TemplateListEntity)
KELVO_RECORD_IMPL(TemplateListData)
