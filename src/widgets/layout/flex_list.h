#pragma once

#include "widgets/paint/box_decoration.h"
#include "widgets/layout/flex_layout.h"

#include <QWidget>

class QLayout;
#include <functional>
#include <limits>
#include <optional>


struct FlexListArgs {
    FlexAxis axis = FlexAxis::row;
    MainAxisAlignment mainAlignment = MainAxisAlignment::start;
    MainAxisSize mainSize = MainAxisSize::max;
    CrossAxisAlignment crossAlignment = CrossAxisAlignment::center;
    std::optional<Insets> padding;
    std::optional<Insets> margin;
    std::optional<double> width; // infinity fills the parent
    std::optional<double> height;
    std::optional<QColor> color;
    std::optional<BorderSide> border;
    std::optional<Radii> borderRadius;
    QList<BoxShadow> shadows;
    QList<int> flexes;     // cycled over the children
    QList<int> alignments; // cycled: 0 centre-left, 1 centre, else centre-right
    // Makes the view put between two flexed children (one per gap).
    std::function<QWidget *()> separator;
};

// A padded, optionally sized and decorated box around a row or column of
// children, which may get flex factors, alignment boxes and separators.
class FlexList : public QWidget {
    Q_OBJECT
public:
    static constexpr double infinity = std::numeric_limits<double>::infinity();

    FlexList(const QList<QWidget *> &children, FlexListArgs args, QWidget *parent = nullptr);

    // One entry of what the flex shows: a child (with its flex factor and
    // alignment code when flexed) or a separator.
    struct Slot {
        int child = -1; // -1: a separator
        std::optional<int> flex;
        std::optional<int> alignment;
        bool operator==(const Slot &) const = default;
    };
    static QList<Slot> childList(int childCount, const QList<int> &flexes, const QList<int> &alignments,
                                 bool withSeparator);

    const FlexListArgs &args() const { return args_; }
    FlexLayout *flexLayout() const { return layout_; }
    const QList<QWidget *> &views() const { return children_; }

protected:
    void paintEvent(QPaintEvent *) override;

private:
    FlexListArgs args_;
    BoxDecoration decoration_;
    FlexLayout *layout_;
    QList<QWidget *> children_;
};

struct CardContainerArgs {
    Insets margin{10, 0, 10, 10};
    Insets padding = Insets::all(10);
    std::optional<Radii> borderRadius; // none: 9 on every corner
    QList<int> flexes;
    FlexAxis axis = FlexAxis::column;
    CrossAxisAlignment crossAlignment = CrossAxisAlignment::center;
    MainAxisSize mainSize = MainAxisSize::min;
    std::optional<double> width;
    std::optional<double> height;
};

// A raised card in the theme's card colour.
class CardContainer : public FlexList {
    Q_OBJECT
public:
    explicit CardContainer(const QList<QWidget *> &children, CardContainerArgs args = {}, QWidget *parent = nullptr);
};

struct CardPanelArgs {
    std::optional<Insets> margin;
    std::optional<Insets> padding;
    std::optional<Radii> borderRadius; // none: square corners
    QList<int> flexes;
    FlexAxis axis = FlexAxis::column;
    MainAxisAlignment mainAlignment = MainAxisAlignment::spaceBetween;
    CrossAxisAlignment crossAlignment = CrossAxisAlignment::center;
    std::optional<QColor> color; // none: the theme's card colour
    std::optional<double> width;
    std::optional<double> height;
};

// A flat panel, by default in the theme's card colour.
class CardPanel : public FlexList {
    Q_OBJECT
public:
    explicit CardPanel(const QList<QWidget *> &children, CardPanelArgs args = {}, QWidget *parent = nullptr);
};

// An empty box of a fixed size (the gaps between views).
QWidget *sizedBox(double width, double height, QWidget *parent = nullptr);
// Takes every item out of a layout, deleting the items and their widgets, nested layouts' too.
void clearLayout(QLayout *layout);
// A thin line across (horizontal) or down (vertical) its parent.
QWidget *lineBox(Qt::Orientation orientation, const QColor &color, int thickness = 1);
