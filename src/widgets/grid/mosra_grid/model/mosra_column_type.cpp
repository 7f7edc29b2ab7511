/*
 * Implements how each column type turns a value into text, a compare value and an ordering number.
 * Comparison settles missing values first, then orders by number for the kinds that have one and
 * by text for the rest. The number kinds reduce unparsable or non-finite input to 0, while dates
 * become an empty text or a null variant. Types hold no changing state, so columns can share them.
 */
#include "widgets/grid/mosra_grid/model/mosra_column_type.h"

#include "widgets/grid/mosra_grid/helper/mosra_date_time_helper.h"
#include "widgets/grid/mosra_grid/helper/mosra_number_text.h"
#include "widgets/grid/mosra_grid/helper/mosra_value.h"

#include <cmath>

namespace {

template <class T>
const T &typedView(const MosraColumnType &type, MosraColumnTypeKind kind, const char *name) {
    // The kind tag set by each subclass constructor is what makes the static_cast valid; a
    // mismatch throws instead of reading the object as another class.
    if (type.kind() != kind)
        throw MosraTypeError(std::string("column type is not ") + name);
    return static_cast<const T &>(type);
}

// NaN is neither less nor greater than any number, so it would compare equal to everything and
// break the sort order; NaN and infinities count as 0.
double finiteOrZero(double v) { return std::isfinite(v) ? v : 0.0; }

// A real from a value: numbers as they are, texts parsed, the rest 0.
double realOf(const QVariant &value) {
    if (MosraValue::isNumber(value))
        return finiteOrZero(MosraValue::real(value));
    return MosraNumberText::strToDouble(MosraValue::text(value)).value_or(0.0);
}

} // namespace

int MosraColumnType::compare(const QVariant &a, const QVariant &b) const {
    return compareWithNull(a, b, [&] {
        // A select type orders by item position: with items "low", "high" the numbers are 0 and 1,
        // so "low" comes first although "high" precedes it as text. A value that is no item has -1
        // and sorts ahead of both.
        if (ordersByNumber()) {
            const double x = orderNumber(a), y = orderNumber(b);
            return x < y ? -1 : (x > y ? 1 : 0);
        }
        // Case-sensitive comparison by character code, so "B" sorts before "a". Dates also take
        // this path, and yyyy-MM-dd texts order chronologically because the year leads.
        const int c = MosraValue::text(a).compare(MosraValue::text(b));
        return c < 0 ? -1 : (c > 0 ? 1 : 0);
    });
}

const MosraColumnTypeInt &MosraColumnType::asInteger() const {
    return typedView<MosraColumnTypeInt>(*this, MosraColumnTypeKind::integer, "int");
}
const MosraColumnTypeDouble &MosraColumnType::asDouble() const {
    return typedView<MosraColumnTypeDouble>(*this, MosraColumnTypeKind::decimal, "double");
}
const MosraColumnTypeDate &MosraColumnType::asDate() const {
    return typedView<MosraColumnTypeDate>(*this, MosraColumnTypeKind::date, "date");
}
const MosraColumnTypeTime &MosraColumnType::asTime() const {
    return typedView<MosraColumnTypeTime>(*this, MosraColumnTypeKind::time, "time");
}
const MosraColumnTypeSelect &MosraColumnType::asSelect() const {
    return typedView<MosraColumnTypeSelect>(*this, MosraColumnTypeKind::select, "select");
}

MosraColumnTypePtr MosraColumnType::text() { return std::make_shared<MosraColumnTypeText>(); }
MosraColumnTypePtr MosraColumnType::integer() { return std::make_shared<MosraColumnTypeInt>(); }
MosraColumnTypePtr MosraColumnType::decimal(MosraDecimalTypeArgs args) {
    return std::make_shared<MosraColumnTypeDouble>(args);
}
MosraColumnTypePtr MosraColumnType::date() { return std::make_shared<MosraColumnTypeDate>(); }
MosraColumnTypePtr MosraColumnType::time() { return std::make_shared<MosraColumnTypeTime>(); }
MosraColumnTypePtr MosraColumnType::select(QVariantList items) {
    return std::make_shared<MosraColumnTypeSelect>(std::move(items));
}
MosraColumnTypePtr MosraColumnType::image() { return std::make_shared<MosraColumnTypeImage>(); }
MosraColumnTypePtr MosraColumnType::dynamic() { return std::make_shared<MosraColumnTypeDynamic>(); }

// ---- int

QString MosraColumnTypeInt::toStr(const QVariant &value) const {
    // Texts return untouched even when they are not numbers, so applying the format to an already
    // formatted value changes nothing.
    if (const QString *s = MosraValue::stringIf(value))
        return *s;
    if (MosraValue::isNone(value))
        return {};
    // Whole numbers skip the double branch below, which could not hold every integer above 2^53:
    // 9007199254740993 would become 9007199254740992.
    if (MosraValue::isWholeNumber(value))
        return MosraNumberText::intToStr(value.toLongLong());
    if (MosraValue::isReal(value))
        return MosraNumberText::intToStr(finiteOrZero(value.toDouble()));
    return MosraValue::text(value);
}

std::optional<qint64> MosraColumnTypeInt::toInt(const QString &text) const {
    return MosraNumberText::strToInt(text);
}

QVariant MosraColumnTypeInt::makeCompareValue(const QVariant &value) const {
    if (MosraValue::isWholeNumber(value))
        return value;
    if (MosraValue::isReal(value)) {
        const double d = value.toDouble();
        // Only a real without a fraction converts directly, so 5.0 gives 5 while 5.5 goes on to
        // the text parse. The bound lies just under 2^63 (about 9.223e18), beyond which the cast
        // to qint64 would be undefined.
        if (std::isfinite(d) && d == std::trunc(d) && std::abs(d) < 9.2e18)
            return qint64(d);
    }
    return MosraNumberText::strToInt(MosraValue::text(value)).value_or(0);
}

double MosraColumnTypeInt::orderNumber(const QVariant &value) const {
    if (MosraValue::isNumber(value))
        return std::trunc(finiteOrZero(value.toDouble()));
    return double(MosraNumberText::strToInt(MosraValue::text(value)).value_or(0));
}

// ---- double

double MosraColumnTypeDouble::toRounded(const QVariant &value) const {
    // Starts from the same realOf and decimalPoint as toStr, so the number and the shown text
    // agree.
    return MosraNumberText::roundTo(realOf(value), decimalPoint);
}

QString MosraColumnTypeDouble::toStr(const QVariant &value) const {
    return MosraNumberText::roundToStr(realOf(value), decimalPoint, showSign, emptyZero);
}

std::optional<double> MosraColumnTypeDouble::toDouble(const QString &text) const {
    return MosraNumberText::strToDouble(text);
}

// Sorting uses the unrounded number: with decimalPoint 2, 1.001 and 1.004 both round to 1.00 but
// still order apart.
QVariant MosraColumnTypeDouble::makeCompareValue(const QVariant &value) const { return realOf(value); }

double MosraColumnTypeDouble::orderNumber(const QVariant &value) const { return realOf(value); }

// ---- date

QVariant MosraColumnTypeDate::applyFormat(const QVariant &value) const {
    std::optional<QDate> d;
    const int id = value.metaType().id();
    if (id == QMetaType::QDate)
        d = value.toDate();
    else if (id == QMetaType::QDateTime)
        d = value.toDateTime().date();
    else if (const QString *s = MosraValue::stringIf(value)) {
        // The strict format is tried first and its text handed back as is; only other texts go
        // through the wider date-time parse, which keeps just the date.
        if (MosraDateTimeHelper::parseOrNullWithFormat(*s))
            return value; // already in shape
        d = MosraDateTimeHelper::parseDateOfDateTime(*s);
    } else if (!MosraValue::isNone(value))
        d = MosraDateTimeHelper::parseDateOfDateTime(MosraValue::text(value));
    // A missing value reaches this point with no date set, and so ends as an empty text like one
    // that failed to parse.
    if (!d || !d->isValid())
        return QString();
    return d->toString(dateFormat);
}

QVariant MosraColumnTypeDate::makeCompareValue(const QVariant &value) const {
    if (value.metaType().id() == QMetaType::QDate)
        return value;
    if (const QString *s = MosraValue::stringIf(value)) {
        if (auto d = MosraDateTimeHelper::parseOrNullWithFormat(*s))
            return *d;
        return {};
    }
    // Other types must also read as a strict date through their text. Failure gives a null
    // variant, which compareWithNull places before every date.
    if (auto d = MosraDateTimeHelper::parseOrNullWithFormat(MosraValue::text(value)))
        return *d;
    return {};
}

// ---- select

MosraColumnTypeSelect::MosraColumnTypeSelect(QVariantList items_)
    : MosraColumnType(MosraColumnTypeKind::select), items(std::move(items_)) {
    // The first of equal items gives the position.
    for (int i = int(items.size()) - 1; i >= 0; --i)
        index_[MosraValue::text(items[i])] = i;
}

int MosraColumnTypeSelect::position(const QVariant &value) const {
    // Tested before the lookup, so a missing value is never an item, whatever text it would give.
    if (MosraValue::isNone(value))
        return -1;
    // Matching is by text, not by variant type. For items "a", "b", "a" the index was filled from
    // the back, so "a" ends at 0 rather than 2.
    return index_.value(MosraValue::text(value), -1);
}
