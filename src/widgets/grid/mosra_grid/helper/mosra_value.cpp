/*
 * Sorts cell values by their QVariant type id, then prints and compares them accordingly.
 */
#include "widgets/grid/mosra_grid/helper/mosra_value.h"

#include "json/number_text.h"

#include <QDate>
#include <QDateTime>

// Bool is left out, so a flag never passes as a number: equals() finds true and 1 different
// because their types differ.
bool MosraValue::isWholeNumber(const QVariant &v) {
    switch (typeIdOf(v)) {
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Long:
    case QMetaType::ULong:
    case QMetaType::Short:
    case QMetaType::UShort:
        return true;
    default:
        return false;
    }
}

bool MosraValue::isReal(const QVariant &v) {
    const int id = typeIdOf(v);
    return id == QMetaType::Double || id == QMetaType::Float;
}

QString MosraValue::text(const QVariant &v) {
    if (isNone(v))
        return {};
    if (const QString *s = stringIf(v))
        return *s;
    // Reals are taken before the switch, as its default, QVariant's toString(), would print 12.0
    // as "12".
    if (isReal(v))
        return kelvo::realQText(v.toDouble());
    switch (typeIdOf(v)) {
    case QMetaType::Bool:
        return v.toBool() ? QStringLiteral("true") : QStringLiteral("false");
    case QMetaType::QDate:
        return v.toDate().toString(QStringLiteral("yyyy-MM-dd"));
    case QMetaType::QDateTime:
        return v.toDateTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss.zzz"));
    default:
        return v.toString();
    }
}

bool MosraValue::equals(const QVariant &a, const QVariant &b) {
    const bool an = isNone(a), bn = isNone(b);
    if (an || bn)
        return an && bn;
    if (isNumber(a) && isNumber(b)) {
        // Compared as 64-bit integers because doubles lose digits above 2^53: 9007199254740993
        // would equal 9007199254740992. A mixed pair such as 3 and 3.0 goes through double below.
        if (isWholeNumber(a) && isWholeNumber(b))
            return a.toLongLong() == b.toLongLong();
        return a.toDouble() == b.toDouble();
    }
    if (a.metaType() != b.metaType())
        return false;
    return a == b;
}
