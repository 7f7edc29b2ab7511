/*
 * Derives status captions, stamp glyphs and a bill number preview from one bill type's
 * configuration.
 */
#include "entity/bill/bill_config_entity.h"

#include "json/record_io.h"

#include <QDate>

KELVO_RECORD_IMPL(BillConfigEntity)
KELVO_RECORD_IMPL(BillConfigData)

QString BillConfigData::statusCaption(int status) const {
    if (!statusName || status < 0)
        return QString();
    // Empty items keep their place, so in "a,,b" status 2 still finds "b".
    const QStringList captions = statusName->split(u',');
    return status < captions.size() ? captions[status] : QString();
}

Opt<int> BillConfigData::statusIcon(int status) const {
    if (!icons || status < 0 || status >= icons->size())
        return std::nullopt;
    return icons->at(status);
}

QString BillConfigData::codePreview(const QDate &day) const {
    // Five digits is a minimum: 12 gives 00012, 123456 stays whole, an absent number gives 00000.
    return prefix.value_or(QString()) + day.toString(QStringLiteral("MMdd")) +
           QStringLiteral("%1").arg(maxNumber.value_or(0), 5, 10, QChar(u'0'));
}
