#pragma once

#include "widgets/grid/mosra_grid/model/mosra_grid_configuration.h"
#include "widgets/grid/mosra_grid/model/mosra_grid_types.h"

#include <QColor>
#include <QPointer>
#include <QRectF>
#include <QWidget>
#include <functional>
#include <memory>
#include <optional>

class ModalRoute;
class MosraGrid;
class MosraGridStateManager;

// One side of a dual grid.
struct MosraDualGridProps {
    QList<MosraColumnPtr> columns{};
    QList<MosraRowPtr> rows{};
    std::function<void(const MosraGridOnLoadedEvent &)> onLoaded{};
    std::optional<MosraGridConfiguration> configuration{};

    MosraDualGridProps copyWith(const MosraGridConfiguration &c) const {
        MosraDualGridProps p = *this;
        p.configuration = c;
        return p;
    }
};

// How the width is shared: the left part's share, or where the divider was
// dragged to (from the dual grid's left edge).
struct MosraDualGridDisplayRatio {
    double ratio = 0.5;
    std::optional<double> dragOffset{};
};

struct MosraDualGridDivider {
    bool visible = true;
    QColor barColor = GridColor::background();
    QColor handleColor = GridColor::gridBorder();
    QColor dragColor = GridColor::activated();
};

// A choice in either grid carries the current row and cell of both.
struct MosraDualOnSelectedEvent {
    std::optional<MosraGridOnSelectedEvent> gridA{};
    std::optional<MosraGridOnSelectedEvent> gridB{};
};

struct MosraDualGridArgs {
    MosraDualGridProps propsA{};
    MosraDualGridProps propsB{};
    MosraGridMode mode = MosraGridMode::select;
    std::function<void(const MosraDualOnSelectedEvent &)> onSelected{};
    std::shared_ptr<MosraDualGridDisplayRatio> display = std::make_shared<MosraDualGridDisplayRatio>();
    MosraDualGridDivider divider{};
};

// Where the two grids and the divider stand in a dual grid of `size`.
struct MosraDualGridLayout {
    QRectF gridA;
    QRectF divider; // empty without a divider
    QRectF gridB;
};

// Two grids side by side sharing the width, optionally with a draggable
// divider; the keyboard passes from one to the other at their common edge.
class MosraDualGrid : public QWidget {
    Q_OBJECT
public:
    explicit MosraDualGrid(MosraDualGridArgs args, QWidget *parent = nullptr);

    MosraGrid *gridA() const { return gridA_; }
    MosraGrid *gridB() const { return gridB_; }
    QWidget *divider() const { return divider_; }
    MosraGridStateManager *managerA() const { return managerA_; }
    MosraGridStateManager *managerB() const { return managerB_; }
    const MosraDualGridDisplayRatio &display() const { return *display_; }

    static MosraDualGridLayout performLayout(QSizeF size, const MosraDualGridDisplayRatio &display, bool showDivider,
                                             bool leftToRight);

protected:
    void resizeEvent(QResizeEvent *) override { relayout(); }
    void changeEvent(QEvent *e) override;

private:
    MosraGrid *buildGrid(bool isGridA, MosraDualGridProps props);
    void onGridLoaded(bool isGridA, const MosraGridOnLoadedEvent &event);
    void onGridSelected(const MosraGridOnSelectedEvent &event);
    void relayout();

    MosraDualGridArgs args_;
    std::shared_ptr<MosraDualGridDisplayRatio> display_;
    MosraGrid *gridA_ = nullptr;
    MosraGrid *gridB_ = nullptr;
    QWidget *divider_ = nullptr;
    QPointer<MosraGridStateManager> managerA_;
    QPointer<MosraGridStateManager> managerB_;
};

// The bar between the grids; dragging it moves it, drawn in `dragColor`
// while dragged.
class MosraDualGridDividerWidget : public QWidget {
    Q_OBJECT
public:
    MosraDualGridDividerWidget(MosraDualGridDivider colors, std::function<void(const QPointF &)> onDrag,
                               QWidget *parent = nullptr);
    bool dragging() const { return dragging_; }

protected:
    void paintEvent(QPaintEvent *) override;
    void mousePressEvent(QMouseEvent *e) override;
    void mouseMoveEvent(QMouseEvent *e) override;
    void mouseReleaseEvent(QMouseEvent *e) override;

private:
    void setDragging(bool flag);

    MosraDualGridDivider colors_;
    std::function<void(const QPointF &)> onDrag_;
    bool dragging_ = false;
};

struct MosraDualGridPopupArgs {
    QWidget *context = nullptr;
    MosraDualGridProps propsA{};
    MosraDualGridProps propsB{};
    std::function<void(const MosraDualOnSelectedEvent &)> onSelected{};
    // Runs when the pop-up closes, chosen or not (before onSelected).
    std::function<void()> onClosed{};
    double width = 276;
    double height = 300;
    MosraDualGridDivider divider{.visible = false};
};

// A dual grid in a modal dialog that hands back the choice of both grids.
class MosraDualGridPopup {
public:
    MosraDualGridPopup() = delete;
    static ModalRoute *open(MosraDualGridPopupArgs args);
    static MosraDualGrid *dualGridOf(const ModalRoute *route);
};
