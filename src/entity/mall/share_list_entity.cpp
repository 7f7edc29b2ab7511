/*
 * Supplies the share history's record code and names share types for display.
 */
#include "entity/mall/share_list_entity.h"

#include "json/record_io.h"

KELVO_RECORD_IMPL(ShareListEntity)
KELVO_RECORD_IMPL(ShareListData)

QString shareTypeText(std::optional<qint64> shareType) {
    static const char16_t *const texts[] = {u"整个商城", u"单个商品", u"多个商品", u"商品分类",
                                            u"商品属性", u"系统分类", u"促销活动"};
    // Checks absence before reading the value: 6 passes, 7 falls outside the seven names.
    if (!shareType || *shareType < 0 || *shareType >= qint64(std::size(texts)))
        return QStringLiteral("其他");
    return QString::fromUtf16(texts[*shareType]);
}
