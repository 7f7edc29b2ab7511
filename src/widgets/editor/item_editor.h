#pragma once

#include "widgets/paint/box_decoration.h"
#include "widgets/editor/text_editor.h"
#include "util/text_style.h"

#include <QWidget>
#include <functional>
#include <optional>

class QPainter;

// Lines on some of a row's four sides (most rows draw only the bottom one).
struct RowBorder {
    std::optional<BorderSide> left, top, right, bottom;

    static RowBorder all(BorderSide side) { return {side, side, side, side}; }
    static RowBorder below(BorderSide side) { return {{}, {}, {}, side}; }
    // The room the lines take inside the row.
    Insets insets() const;
    void paint(QPainter &p, const QRectF &rect) const;
};

struct ItemEditorArgs {
    QWidget *title = nullptr;
    QWidget *subtitle = nullptr;
    double titleWidth = 80;
    QString hintText = QStringLiteral("请输入");
    Qt::Alignment textAlign = Qt::AlignLeft;
    std::optional<KeyboardType> keyboardType;
    std::optional<QColor> fillColor;
    bool autofocus = false;
    std::optional<double> height; // of the field box; none: as tall as its text
    Insets padding = Insets::symmetric(10, 5);
    std::function<void(const QString &)> onChanged;
    std::optional<Insets> margin;
    TextInputAction textInputAction = TextInputAction::next;
    TextController *controller = nullptr;
    bool showClear = true;
    std::optional<int> maxLength;
    int maxLines = 1;
    std::optional<TextStyle> style; // its line height is always 1.5
    std::function<void(const QString &)> onSubmitted;
    QWidget *suffix = nullptr; // after the field ("折")
    std::optional<QString> iniValue;
    bool expands = false;
    std::optional<int> decimalPlaces; // of the numeric filter; none: 4
    std::optional<QColor> borderColor;
    std::function<void(const QString &)> onBlur;
};

// A label column and a text field taking the rest of the row.
class ItemEditor : public QWidget {
    Q_OBJECT
public:
    explicit ItemEditor(ItemEditorArgs args, QWidget *parent = nullptr);
    TextEditor *editor() const { return editor_; }
    QWidget *titleBox() const { return titleBox_; }

private:
    TextEditor *editor_;
    QWidget *titleBox_;
};

struct ItemTextArgs {
    QString title;
    Insets padding = Insets::symmetric(0, 2);
    QString value;
};

// A read-only label with a bold value.
class ItemText : public QWidget {
    Q_OBJECT
public:
    explicit ItemText(ItemTextArgs args, QWidget *parent = nullptr);
};
