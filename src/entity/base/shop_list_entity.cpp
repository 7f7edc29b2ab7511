/*
 * Keeps the KELVO_RECORD_IMPL lines for the firm's shops and their envelope.
 */
#include "entity/base/shop_list_entity.h"

#include "json/record_io.h"

KELVO_RECORD_IMPL(ShopListData)
KELVO_RECORD_IMPL(ShopListEntity)
