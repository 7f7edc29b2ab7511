#pragma once

#include <QHash>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <memory>
#include <optional>
#include <stdexcept>

class MosraColumnTypeInt;
class MosraColumnTypeDouble;
class MosraColumnTypeDate;
class MosraColumnTypeTime;
class MosraColumnTypeSelect;
class MosraColumnType;
using MosraColumnTypePtr = std::shared_ptr<const MosraColumnType>;

enum class MosraColumnTypeKind { text, integer, decimal, date, time, select, image, dynamic };

// Asking a type for a view of another kind.
class MosraTypeError : public std::logic_error {
public:
    using std::logic_error::logic_error;
};

struct MosraDecimalTypeArgs {
    int decimalPoint = 0;
    bool emptyZero = true;
    bool showSign = false;
};

// How a column's values are shown, parsed and ordered. Immutable; columns
// share them.
class MosraColumnType {
public:
    virtual ~MosraColumnType() = default;

    MosraColumnTypeKind kind() const { return kind_; }
    virtual QVariant defaultValue() const { return QString(); }

    // int, double and date kinds normalise values when rows are handed over.
    virtual bool hasFormat() const { return false; }
    bool applyFormatOnInit() const { return hasFormat(); }
    // The kind's format when it has one, else the value unchanged.
    virtual QVariant applyFormat(const QVariant &value) const { return value; }

    virtual QVariant makeCompareValue(const QVariant &value) const { return value; }

    // Negative, 0 or positive; none sorts before any value.
    int compare(const QVariant &a, const QVariant &b) const;
    template <class F>
    static int compareWithNull(const QVariant &a, const QVariant &b, F whenBothPresent) {
        const bool an = a.isNull(), bn = b.isNull();
        if (an || bn)
            return an && bn ? 0 : (an ? -1 : 1);
        return whenBothPresent();
    }

    // Kinds that order by a number (int, double, select) rather than by text.
    virtual bool ordersByNumber() const { return false; }
    // The number a present value orders by; 0 for what does not parse.
    virtual double orderNumber(const QVariant &) const { return 0; }

    const MosraColumnTypeInt &asInteger() const;
    const MosraColumnTypeDouble &asDouble() const;
    const MosraColumnTypeDate &asDate() const;
    const MosraColumnTypeTime &asTime() const;
    const MosraColumnTypeSelect &asSelect() const;

    static MosraColumnTypePtr text();
    static MosraColumnTypePtr integer();
    static MosraColumnTypePtr decimal(MosraDecimalTypeArgs args = {});
    static MosraColumnTypePtr date();
    static MosraColumnTypePtr time();
    static MosraColumnTypePtr select(QVariantList items);
    static MosraColumnTypePtr image();
    static MosraColumnTypePtr dynamic();

protected:
    explicit MosraColumnType(MosraColumnTypeKind kind) : kind_(kind) {}

private:
    MosraColumnTypeKind kind_;
};

class MosraColumnTypeText : public MosraColumnType {
public:
    MosraColumnTypeText() : MosraColumnType(MosraColumnTypeKind::text) {}
};

class MosraColumnTypeInt : public MosraColumnType {
public:
    MosraColumnTypeInt() : MosraColumnType(MosraColumnTypeKind::integer) {}
    QVariant defaultValue() const override { return 0; }
    bool hasFormat() const override { return true; }
    QVariant applyFormat(const QVariant &value) const override { return toStr(value); }
    QVariant makeCompareValue(const QVariant &value) const override;
    bool ordersByNumber() const override { return true; }
    double orderNumber(const QVariant &value) const override;

    // Texts stay as they are, none is "", numbers are cut toward zero.
    QString toStr(const QVariant &value) const;
    // nullopt when the text is not a whole number.
    std::optional<qint64> toInt(const QString &text) const;
};

class MosraColumnTypeDouble : public MosraColumnType {
public:
    explicit MosraColumnTypeDouble(MosraDecimalTypeArgs args)
        : MosraColumnType(MosraColumnTypeKind::decimal), decimalPoint(args.decimalPoint),
          emptyZero(args.emptyZero), showSign(args.showSign) {}
    QVariant defaultValue() const override { return 0; }
    bool hasFormat() const override { return true; }
    QVariant applyFormat(const QVariant &value) const override { return toStr(value); }
    QVariant makeCompareValue(const QVariant &value) const override;
    bool ordersByNumber() const override { return true; }
    double orderNumber(const QVariant &value) const override;

    QString toStr(const QVariant &value) const;
    // The rounded number toStr shows (0 for what does not parse).
    double toRounded(const QVariant &value) const;
    // nullopt when the text is not a number.
    std::optional<double> toDouble(const QString &text) const;

    const int decimalPoint;
    const bool emptyZero;
    const bool showSign;
};

class MosraColumnTypeDate : public MosraColumnType {
public:
    MosraColumnTypeDate() : MosraColumnType(MosraColumnTypeKind::date) {}
    bool hasFormat() const override { return true; }
    // "" for what is no date-time; else its date as "yyyy-MM-dd".
    QVariant applyFormat(const QVariant &value) const override;
    // The date of a strict "yyyy-MM-dd" text, none otherwise.
    QVariant makeCompareValue(const QVariant &value) const override;

    const QString dateFormat = QStringLiteral("yyyy-MM-dd");
    const QString headerDateFormat = QStringLiteral("yyyy-MM");
};

class MosraColumnTypeTime : public MosraColumnType {
public:
    MosraColumnTypeTime() : MosraColumnType(MosraColumnTypeKind::time) {}
    QVariant defaultValue() const override { return QStringLiteral("00:00"); }
};

class MosraColumnTypeSelect : public MosraColumnType {
public:
    explicit MosraColumnTypeSelect(QVariantList items);
    bool ordersByNumber() const override { return true; }
    double orderNumber(const QVariant &value) const override { return position(value); }

    // Index of the value in items, -1 when it is not one of them.
    int position(const QVariant &value) const;
    bool isItem(const QVariant &value) const { return position(value) >= 0; }

    const QVariantList items;

private:
    QHash<QString, int> index_;
};

class MosraColumnTypeImage : public MosraColumnType {
public:
    MosraColumnTypeImage() : MosraColumnType(MosraColumnTypeKind::image) {}
};

class MosraColumnTypeDynamic : public MosraColumnType {
public:
    MosraColumnTypeDynamic() : MosraColumnType(MosraColumnTypeKind::dynamic) {}
    QVariant defaultValue() const override { return {}; }
};
