/*
 * Keeps the KELVO_RECORD_IMPL lines for the delivery entries and their envelope.
 */
#include "entity/base/delivery_entity.h"

#include "json/record_io.h"

KELVO_RECORD_IMPL(DeliveryData)
KELVO_RECORD_IMPL(DeliveryEntity)
