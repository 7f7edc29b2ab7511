/*
 * Keeps the KELVO_RECORD_IMPL lines for a customer's labels and their envelope.
 */
#include "entity/base/customer_label_entity.h"

#include "json/record_io.h"

KELVO_RECORD_IMPL(CustomerLabelData)
KELVO_RECORD_IMPL(CustomerLabelEntity)
