/*
 * Implements one staff member's detail reply, with a record for each of its three lists: bills,
 * goods and partners.
 */
#include "entity/report/performance_info_entity.h"

#include "json/record_io.h"

KELVO_RECORD_IMPL(PerformanceInfoEntity)
KELVO_RECORD_IMPL(PerformanceInfoDataBillList)
KELVO_RECORD_IMPL(PerformanceInfoDataGoodsList)
KELVO_RECORD_IMPL(PerformanceInfoDataTpList)
KELVO_RECORD_IMPL(PerformanceInfoData)
