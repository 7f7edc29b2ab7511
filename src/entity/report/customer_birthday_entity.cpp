/*
 * Supplies the record implementations for the birthday reply and its customers.
 */
#include "entity/report/customer_birthday_entity.h"

#include "json/record_io.h"

KELVO_RECORD_IMPL(CustomerBirthdayEntity)
KELVO_RECORD_IMPL(CustomerBirthdayData)
