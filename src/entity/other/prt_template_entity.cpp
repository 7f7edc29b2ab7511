/*
 * Supplies the record implementations for print templates, from reply to cell.
 */
#include "entity/other/prt_template_entity.h"

#include "json/record_io.h"

KELVO_RECORD_IMPL(PrtTemplateEntity)
KELVO_RECORD_IMPL(PrtTemplateData)
KELVO_RECORD_IMPL(PrtTemplateDataRow)
KELVO_RECORD_IMPL(PrtTemplateDataRowField)
