/*
 * Keeps the KELVO_RECORD_IMPL lines for a goods' colours, sizes, specs and attributes, with their
 * envelope.
 */
#include "entity/base/goods_sku_entity.h"

#include "json/record_io.h"

KELVO_RECORD_IMPL(GoodsSkuDataColor)
KELVO_RECORD_IMPL(GoodsSkuDataSize)
KELVO_RECORD_IMPL(GoodsSkuDataSpec)
KELVO_RECORD_IMPL(GoodsSkuDataAttrAttrList)
KELVO_RECORD_IMPL(GoodsSkuDataAttr)
KELVO_RECORD_IMPL(GoodsSkuData)
KELVO_RECORD_IMPL(GoodsSkuEntity)
