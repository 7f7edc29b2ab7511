/*
 * Turns the status, settlement and source codes of a bill row into the captions of the grid.
 */
#include "entity/bill/bill_list_entity.h"

#include "json/record_io.h"

KELVO_RECORD_IMPL(BillListEntity)
KELVO_RECORD_IMPL(BillListData)

namespace {

// The caption of a code 0, 1 or 2; "" for any other.
QString captionOf(int code, const char16_t *const (&texts)[3]) {
    // fromUtf16 copies the text, so the result outlives the caller's temporary array.
    return code >= 0 && code < 3 ? QString::fromUtf16(texts[code]) : QString();
}

} // namespace

QString BillListData::statusText() const { return captionOf(*status, {u"草稿", u"已下单", u"已发货"}); }
// Code 0 is known but has an empty caption, as in sourceText.
QString BillListData::settleText() const { return captionOf(*settle, {u"", u"部分付款", u"已结清"}); }
QString BillListData::sourceText() const { return captionOf(*source, {u"", u"线下", u"微商"}); }
