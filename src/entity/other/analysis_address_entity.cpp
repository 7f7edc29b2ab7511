/*
 * Supplies the record code for a recognised address and its envelope.
 */
#include "entity/other/analysis_address_entity.h"

#include "json/record_io.h"

KELVO_RECORD_IMPL(AnalysisAddressEntity)
KELVO_RECORD_IMPL(AnalysisAddressData)
