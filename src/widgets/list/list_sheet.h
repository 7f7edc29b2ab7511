#pragma once

#include "util/pub_class.h"
#include "widgets/paint/box_decoration.h"

#include <QColor>
#include <QList>
#include <QWidget>
#include <functional>
#include <optional>
#include <qcoro/qcorotask.h>

class QScrollArea;

struct ListSheetArgs {
    std::optional<QColor> backColor; // none: the theme's card colour
    std::function<QWidget *(int index)> builder;
    std::optional<QList<QWidget *>> children; // given: `builder` and `itemCount` are not used
    bool clickRet = true;                     // a press on an entry closes with its index
    int itemCount = 0;
    std::optional<double> maxHeight; // none: the screen's height
    double offsetHeight = 0;         // phone layout: distance from the attached edge
    std::function<void()> onAdd;     // phone layout: the "+ 增加" row calls it
    Insets padding = Insets::symmetric(0, 10);
    SheetPosition position = SheetPosition::top;
    QWidget *titleWidget = nullptr; // beside the list, away from the attached edge
};

// The card of a list sheet: the entries in a list that scrolls beyond the
// height limit, with the title on the side away from the attached edge.
class ListSheet : public QWidget {
    Q_OBJECT
public:
    explicit ListSheet(ListSheetArgs args, QWidget *parent = nullptr);

    // The card's greatest height on a screen `screenHeight` high.
    static double heightLimit(double screenHeight, std::optional<double> maxHeight, double offsetHeight);
    // The card's height at a width: its content, cut at the limit.
    int heightFor(int width) const;

    QScrollArea *list() const { return scroll_; }
    QWidget *entries() const { return entries_; }
    QWidget *titleWidget() const { return args_.titleWidget; }
    const ListSheetArgs &args() const { return args_; }

protected:
    void paintEvent(QPaintEvent *) override;
    void resizeEvent(QResizeEvent *) override;

private:
    int titleHeight(int width) const;
    ListSheetArgs args_;
    QScrollArea *scroll_;
    QWidget *entries_;
};

// A short list of choices over the screen: the index of the entry pressed,
// none when the sheet is closed otherwise.
QCoro::Task<std::optional<int>> showListSheet(ListSheetArgs args);
