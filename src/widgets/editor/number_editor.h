#pragma once

#include "widgets/paint/box_decoration.h"
#include "widgets/editor/item_editor.h"
#include "widgets/editor/text_editor.h"
#include "util/text_style.h"

#include <QWidget>
#include <functional>
#include <optional>

class ExIconButton;
class SuperRichText;

struct QtyEditorArgs {
    std::function<void()> onAdd;
    std::function<void()> onMinus;
    std::function<void()> onSpec; // any press in spec mode
    std::function<void(const QString &)> onInput;
    std::optional<double> width; // of the quantity text; none: the free width
    double value = 0;
    double iconSize = 30;
    bool isSpec = false;
    bool showMinus = false; // the minus button even at 0 or in spec mode
    bool showZero = false;
    std::optional<QColor> iconColor; // none: grey minus
    std::optional<TextStyle> style;  // none: TST::normalPrimaryBold()
    std::optional<Insets> padding;
    Insets iconPadding{};
    std::optional<QString> zeroText;
    bool enableMinus = false;
};

// The quantity stepper of goods lines: minus, the quantity (a tap types it in
// a dialog) and plus; in spec mode every press asks for the spec instead. The
// caller owns the quantity and sets the new one.
class QtyEditor : public QWidget {
    Q_OBJECT
public:
    explicit QtyEditor(QtyEditorArgs args, QWidget *parent = nullptr);

    // Shows another quantity (the caller's redraw).
    void setValue(double value);
    double value() const { return args_.value; }

    ExIconButton *minusButton() const { return minus_; } // none while hidden
    ExIconButton *plusButton() const { return plus_; }
    ExIconButton *qtyButton() const { return qty_; }
    // What the quantity box shows.
    QString shownText() const;

private:
    void rebuild();
    void pressMinus();
    void pressQty();

    QtyEditorArgs args_;
    ExIconButton *minus_ = nullptr;
    ExIconButton *plus_ = nullptr;
    ExIconButton *qty_ = nullptr;
};

struct ScopeEditorArgs {
    QWidget *title = nullptr;
    TextController *minCtrl = nullptr;
    TextController *maxCtrl = nullptr;
};

// A from–to range of two decimal fields (report filters); the caller reads the
// two controllers.
class ScopeEditor : public QWidget {
    Q_OBJECT
public:
    explicit ScopeEditor(ScopeEditorArgs args, QWidget *parent = nullptr);
    TextEditor *minEditor() const { return min_; }
    TextEditor *maxEditor() const { return max_; }

private:
    TextEditor *min_;
    TextEditor *max_;
};

struct ScopeIntEditorArgs {
    std::function<void(int)> onChanged;
    double width = 110;
    std::optional<int> value; // the start; none: 0
    double iconSize = 20;
    std::optional<QColor> color;
    int max = 6;
    int min = 1;
    std::optional<TextStyle> style;
    Insets padding = Insets::all(5);
};

// An integer stepper between two bounds; it keeps its value and reports each step.
class ScopeIntEditor : public QWidget {
    Q_OBJECT
public:
    explicit ScopeIntEditor(ScopeIntEditorArgs args, QWidget *parent = nullptr);
    int value() const { return value_; }
    ExIconButton *minusButton() const { return minus_; }
    ExIconButton *plusButton() const { return plus_; }
    SuperRichText *valueText() const { return text_; }

private:
    void step(int delta);

    ScopeIntEditorArgs args_;
    int value_;
    ExIconButton *minus_;
    ExIconButton *plus_;
    SuperRichText *text_;
};

struct SelectEditorArgs {
    QString hintText = QStringLiteral("请输入");
    Qt::Alignment textAlign = Qt::AlignRight;
    std::optional<KeyboardType> keyboardType;
    double height = 56;
    QWidget *title = nullptr;
    double titleWidth = 160;
    TextInputAction textInputAction = TextInputAction::next;
    TextController *controller = nullptr;
    std::optional<RowBorder> border;
    std::optional<int> decimalPlaces;
};

// A labelled row with a right-aligned number field (stock limits); the caller
// reads the controller.
class SelectEditor : public QWidget {
    Q_OBJECT
public:
    explicit SelectEditor(SelectEditorArgs args, QWidget *parent = nullptr);
    TextEditor *editor() const { return editor_; }

protected:
    void paintEvent(QPaintEvent *) override;

private:
    std::optional<RowBorder> border_;
    TextEditor *editor_;
};
