#pragma once

#include "widgets/button/ex_icon_button.h"
#include "util/text_style.h"

#include <QString>
#include <functional>
#include <optional>

class SuperRichText;

struct ExButtonArgs {
    QString text;
    double radius = 6;
    TextStyle textStyle;
    std::optional<QColor> color;       // fill; none: no fill
    QColor borderColor = Qt::transparent; // 1-pixel border on every side
    std::function<void()> onPressed;   // none: the button does not react
    std::function<void()> onLongPress;
    Insets padding;
    std::optional<double> width;
    std::optional<double> height;
    Qt::Alignment alignment = Qt::AlignCenter;
};

// A flat text button drawn as a rounded, bordered box around its caption.
class ExButton : public ExIconButton {
    Q_OBJECT
public:
    explicit ExButton(ExButtonArgs args, QWidget *parent = nullptr);
    SuperRichText *caption() const { return caption_; }

private:
    SuperRichText *caption_;
};

struct SaveAndCancelArgs {
    std::function<void()> onCancel;
    std::function<void()> onSave;
    Insets padding{10, 0, 10, 0};
    bool skipTraversal = true; // false: Tab reaches both buttons
};

// The "放弃" / "保存" footer of desktop dialogs: two equal shares, 20 apart.
class SaveAndCancel : public QWidget {
    Q_OBJECT
public:
    explicit SaveAndCancel(SaveAndCancelArgs args, QWidget *parent = nullptr);
    ExIconButton *cancelButton() const { return cancel_; }
    ExIconButton *saveButton() const { return save_; }

private:
    ExIconButton *cancel_;
    ExIconButton *save_;
};

struct BillBarArgs {
    int typeId = 0;
    int billId = 0;
    QString typeName;
    std::optional<QString> billCode;
    QString billDate;
    std::optional<double> qty;
    std::optional<double> total;
    QString summary;
    QString comment;
};

// One row of a goods' stock history: bill type, number, date, quantity,
// amount and remarks; a press opens the bill.
class BillBar : public ExIconButton {
    Q_OBJECT
public:
    explicit BillBar(BillBarArgs args, QWidget *parent = nullptr);
    // Orange for a value above 0; the primary style for zero, below or none.
    static TextStyle numberStyle(std::optional<double> value);
    // Whether the amount is shown as "***": a cost bill type (purchase or stock
    // bills) of the row itself, for a user without the cost right.
    static bool amountHidden(int typeId);

private:
    void open() const;
    BillBarArgs args_;
};
