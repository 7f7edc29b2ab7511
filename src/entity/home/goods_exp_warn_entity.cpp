/*
 * Expands the record macro for the expiry warnings and turns a batch's raw fields into display
 * text. The date text is computed from production date and shelf life, whereas the days-left text
 * relies on the delivered expireDays alone, so the two need not agree.
 */
#include "entity/home/goods_exp_warn_entity.h"

#include "json/record_io.h"

#include <QDate>
#include <cstdlib>

KELVO_RECORD_IMPL(GoodsExpWarnEntity)
KELVO_RECORD_IMPL(GoodsExpWarnData)

QDate GoodsExpWarnData::expiryDate() const {
    if (!prodDate || !expDays)
        return QDate();
    // Only this exact pattern parses; other text gives an invalid date, which the next line passes
    // on as a null QDate.
    const QDate produced = QDate::fromString(*prodDate, QStringLiteral("yyyy-MM-dd"));
    return produced.isValid() ? produced.addDays(*expDays) : QDate();
}

QString GoodsExpWarnData::expiryText() const {
    const QDate expiry = expiryDate();
    // Year and leading zeros are dropped: 2024-01-30 plus 2 days gives "2-1到期".
    return expiry.isValid() ? expiry.toString(QStringLiteral("M-d")) + QStringLiteral("到期") : QString();
}

QString GoodsExpWarnData::expireText() const {
    // An unset count becomes 0 and so takes the last return.
    const int days = expireDays.value_or(0);
    if (days > 0)
        return QStringLiteral("剩余%1天").arg(days);
    // Widening to qint64 before abs keeps the smallest int from overflowing; -3 gives "过期3天".
    if (days < 0)
        return QStringLiteral("过期%1天").arg(std::abs(qint64(days)));
    return QStringLiteral("已到期");
}
