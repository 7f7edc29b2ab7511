#pragma once

#include <QString>
#include <QVariant>

// Cell values are QVariants: texts, numbers, flags, dates or records. These
// are the few facts about them the whole engine agrees on.
namespace MosraValue {

// The value's type id, read inline: QVariant::metaType() is a call into Qt,
// and filtering and sorting ask it of every cell.
inline int typeIdOf(const QVariant &v) { return v.data_ptr().typeId(); }

// No value: an invalid variant or a null pointer.
inline bool isNone(const QVariant &v) { return v.isNull(); }

// Integer kinds (not bool) and real kinds.
bool isWholeNumber(const QVariant &v);
bool isReal(const QVariant &v);
inline bool isNumber(const QVariant &v) { return isWholeNumber(v) || isReal(v); }

// The value's own text: none → "", texts as they are, whole numbers in
// digits, reals in the one real text form ("12.0"), flags "true"/"false",
// dates "yyyy-MM-dd", date-times "yyyy-MM-dd HH:mm:ss.zzz".
QString text(const QVariant &v);

// Equality of stored values: numbers by value (3 equals 3.0), texts and
// other kinds only with their own kind ("3" is not 3), none only with none.
bool equals(const QVariant &a, const QVariant &b);

// The real a number holds, read without a conversion for the common kinds.
inline double real(const QVariant &v) {
    switch (typeIdOf(v)) {
    case QMetaType::Double: return *static_cast<const double *>(v.constData());
    case QMetaType::Int: return *static_cast<const int *>(v.constData());
    case QMetaType::LongLong: return double(*static_cast<const qlonglong *>(v.constData()));
    default: return v.toDouble();
    }
}

// The QString held by a text value, without copying; nullptr for other kinds.
inline const QString *stringIf(const QVariant &v) {
    return typeIdOf(v) == QMetaType::QString ? static_cast<const QString *>(v.constData()) : nullptr;
}

} // namespace MosraValue
