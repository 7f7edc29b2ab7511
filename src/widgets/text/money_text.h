#pragma once

#include "util/text_style.h"
#include "util/theme.h"

#include <QString>
#include <QWidget>
#include <functional>
#include <optional>

class ExIcon;
class SuperRichText;

// Whether a cost amount is masked ("***") for the signed-in user: only cost
// amounts of the bill types that carry cost prices (purchase, purchase
// return, transfer, stock gain, loss and check, assembly, stock without
// movement), and only for a user without the right to view cost prices. An
// amount whose bill type is not known is masked too.
bool hideCostAmount(bool isCost, std::optional<int> billTypeId);
bool viewCostPrice();
bool isCostBillType(int billTypeId);

// The type of the shared bill in memory, for labels whose caller names none.
// The bill engine installs it; empty, the type is unknown.
class SharedBillType {
public:
    SharedBillType() = delete;
    static void setProvider(std::function<std::optional<int>()> provider);
    static std::optional<int> current();
};

// An amount with a small "￥" before it.
class MoneyText : public QWidget {
    Q_OBJECT
public:
    MoneyText(QWidget *title, const QString &text, const TextStyle &style, QWidget *parent = nullptr);
};

struct QtyTextArgs {
    QString title;
    TextStyle titleStyle = TST::caption();
    std::optional<double> qty;
    TextStyle style;
    std::optional<Qt::Alignment> align;
    bool showSign = false;
    QWidget *trailing = nullptr;
};

struct PriceTextArgs {
    QString title;
    TextStyle titleStyle = TST::caption();
    std::optional<double> price;
    TextStyle style;
    std::optional<Qt::Alignment> align;
    bool hidden = false;
    QString emptyText = QStringLiteral("0.0");
    ExIcon *icon = nullptr;
};

struct TotalTextArgs {
    QString title;
    TextStyle titleStyle; // required
    std::optional<double> total;
    TextStyle style;
    std::optional<Qt::Alignment> align;
    bool showSign = false;
    bool hidden = false;
};

// A title and a number as one marked text, the number in its own style.
class NumberText : public QWidget {
    Q_OBJECT
public:
    SuperRichText *text() const { return text_; }

protected:
    NumberText(const QString &title, const QString &number, const TextStyle &titleStyle, const TextStyle &style,
               std::optional<Qt::Alignment> align, QWidget *trailing, QWidget *parent);

private:
    SuperRichText *text_;
};

class QtyText : public NumberText {
    Q_OBJECT
public:
    explicit QtyText(QtyTextArgs args, QWidget *parent = nullptr);
    // The number part: sign and rounded quantity.
    static QString number(const QtyTextArgs &args);
};

class PriceText : public NumberText {
    Q_OBJECT
public:
    explicit PriceText(PriceTextArgs args, QWidget *parent = nullptr);
    static QString number(const PriceTextArgs &args);
};

class TotalText : public NumberText {
    Q_OBJECT
public:
    explicit TotalText(TotalTextArgs args, QWidget *parent = nullptr);
    static QString number(const TotalTextArgs &args);
};

struct TotalLabelArgs {
    std::optional<double> total;
    TextStyle style; // required, with a font size
    int align = 0;   // 0 left, 1 centre, else right
    bool isCost = false;
    // The bill type of the row or of the caller; none: the shared bill's.
    std::optional<int> billTypeId;
};

// The one-line amount label of list items: a small spaced "￥", then the
// amount, masked for cost amounts the user may not see.
class TotalLabel : public QWidget {
    Q_OBJECT
public:
    explicit TotalLabel(TotalLabelArgs args, QWidget *parent = nullptr);
    SuperRichText *text() const { return text_; }
    static QString markedText(const TotalLabelArgs &args);

private:
    SuperRichText *text_;
};

// The one-line quantity label: the quantity mark and the quantity in bold.
class QtyLabel : public QWidget {
    Q_OBJECT
public:
    explicit QtyLabel(std::optional<double> qty, int align = 0, QWidget *parent = nullptr);
    SuperRichText *text() const { return text_; }

private:
    SuperRichText *text_;
};
