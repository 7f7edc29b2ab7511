/*
 * Expands the record macro for the message envelope and its rows.
 */
#include "entity/home/message_entity.h"

#include "json/record_io.h"

KELVO_RECORD_IMPL(MessageEntity)
KELVO_RECORD_IMPL(MessageData)
