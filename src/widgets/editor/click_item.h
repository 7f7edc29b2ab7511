#pragma once

#include "widgets/paint/box_decoration.h"
#include "widgets/editor/item_editor.h"
#include "util/text_style.h"

#include <QList>
#include <QWidget>
#include <functional>
#include <optional>

class SuperRichText;

struct ClickItemArgs {
    std::function<void()> onTap;
    std::function<void()> onClear;
    QString title;
    std::optional<QString> value;
    QWidget *valueWidget = nullptr; // shown instead of `value`
    Qt::Alignment textAlign = Qt::AlignLeft;
    int maxLines = 1; // of the value and of the subtitle
    QString hint = QStringLiteral("请选择");
    QString subtitle;
    std::optional<RowBorder> border;
    Insets padding = Insets::symmetric(10, 5);
    std::optional<double> height;
    TextStyle titleStyle{.fontSize = 14.2};
    std::optional<TextStyle> valueStyle; // none: TST::smallPrimaryBold()
    QWidget *leading = nullptr;
    double titleWidth = 80;
    std::optional<TextStyle> subtitleStyle; // none: grey, size 12
    QWidget *trailing = nullptr; // replaces the arrow or the clear icon
    bool showClear = false;      // the clear icon instead of the arrow while a value is present
};

// A label and a tappable value area with an arrow (or a clear icon): the row
// of a form whose value a picker chooses.
class ClickItem : public QWidget {
    Q_OBJECT
public:
    explicit ClickItem(ClickItemArgs args, QWidget *parent = nullptr);

    QWidget *titleBox() const { return titleBox_; }
    QWidget *valueArea() const { return valueArea_; }
    // The value text, or the hint when there is no value (none with a value widget).
    SuperRichText *valueText() const { return valueText_; }
    QWidget *trailingView() const { return trailingView_; }
    // Width of the label column: the title width, at most the screen's width less 160.
    static double labelWidth(double titleWidth);

protected:
    void paintEvent(QPaintEvent *) override;

private:
    ClickItemArgs args_;
    QWidget *titleBox_ = nullptr;
    QWidget *valueArea_ = nullptr;
    SuperRichText *valueText_ = nullptr;
    QWidget *trailingView_ = nullptr;
};

template <class T>
struct ClickSelectItemArgs {
    std::function<void(int)> onSelected;
    QString title;
    Qt::Alignment textAlign = Qt::AlignLeft;
    int maxLines = 1;
    QString subtitle;
    Insets padding{};
    TextStyle titleStyle{.fontSize = 13.6};
    std::optional<TextStyle> valueStyle; // none: bold 13.6; always in the theme's indicator colour
    double titleWidth = 80;
    QList<T> items;
    double itemHeight = 60;
    std::optional<QString> value;
    std::function<QWidget *(const T &, int)> itemBuilder;
};

// A ClickItem whose tap lists the caller's items in a sheet and reports the
// index of the one picked; closing the sheet otherwise reports nothing.
class ClickSelectItem : public QWidget {
    Q_OBJECT
public:
    template <class T>
    explicit ClickSelectItem(ClickSelectItemArgs<T> args, QWidget *parent = nullptr)
        : ClickSelectItem(erase(std::move(args)), parent) {}

    ClickItem *item() const { return item_; }

private:
    struct Erased {
        std::function<void(int)> onSelected;
        ClickItemArgs row;
        int count = 0;
        double itemHeight = 60;
        std::function<QWidget *(int)> build;
    };
    template <class T>
    static Erased erase(ClickSelectItemArgs<T> a) {
        Erased e{.onSelected = std::move(a.onSelected), .row = rowArgs(a.title, a.value, a.textAlign, a.maxLines,
                                                                       a.subtitle, a.padding, a.titleStyle,
                                                                       a.valueStyle, a.titleWidth),
                 .count = int(a.items.size()), .itemHeight = a.itemHeight};
        e.build = [items = std::move(a.items), b = std::move(a.itemBuilder)](int i) -> QWidget * {
            return b ? b(items[i], i) : nullptr;
        };
        return e;
    }
    static ClickItemArgs rowArgs(const QString &title, const std::optional<QString> &value, Qt::Alignment align,
                                 int maxLines, const QString &subtitle, Insets padding, const TextStyle &titleStyle,
                                 const std::optional<TextStyle> &valueStyle, double titleWidth);
    ClickSelectItem(Erased e, QWidget *parent);
    void pick();

    Erased args_;
    ClickItem *item_;
};
