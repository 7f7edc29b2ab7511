#pragma once

// The views that columns build for the grid (a cell's `renderer`, a title's
// `titleWidget`), shown without a widget per cell: a view is built and drawn
// once into a picture kept per column, size, pixel ratio and value, and every
// cell showing it draws that picture. The one view under the pointer is a
// live instance of its own: it gets the pointer's events (enter, move, press,
// release, leave), so it shows its hover and press states and its buttons
// act, and it answers the tooltip.

#include "widgets/grid/mosra_grid/model/mosra_column.h"
#include "widgets/grid/mosra_grid/model/mosra_row.h"

#include <QHash>
#include <QPixmap>
#include <QPointer>
#include <QRectF>
#include <QSize>
#include <memory>
#include <optional>

class QMouseEvent;
class QWidget;

// A place that shows a column's own view: a cell of a renderer column or the
// title of a column with a title view.
struct MosraViewSpot {
    enum class Kind { cell, title };
    Kind kind = Kind::cell;
    MosraColumnPtr column;
    MosraRowPtr row; // cells only; kept alive while its view is live
    int rowIdx = 0;
    MosraCell *cell = nullptr;
    QRectF box; // the padded box the view is drawn in, grid coordinates

    bool samePlace(const MosraViewSpot &o) const {
        return kind == o.kind && column == o.column && (kind == Kind::title || row == o.row);
    }
};

class MosraPaintedViews {
public:
    MosraPaintedViews(QWidget &host, MosraGridStateManager &sm);
    ~MosraPaintedViews();

    // How a column's cell content is drawn: its own painter, else one that
    // draws its renderer's view; nullptr for the text.
    const MosraCellPainter *painterOf(const MosraColumn &column) const;
    void paintTitle(QPainter &p, const QRectF &box, const MosraColumnPtr &column);
    // The look changed (theme, fonts, configuration): every picture goes.
    void clear();

    // The pointer is at `pos` over `spot` (none: over no view).
    void hover(const std::optional<MosraViewSpot> &spot, const QPointF &pos);
    // Pointer buttons, handed to the live view when the pointer is on it.
    void press(const QMouseEvent &e);
    void move(const QMouseEvent &e);
    void release(const QMouseEvent &e);
    QString toolTip() const;
    QRectF liveRect() const; // of the live view in grid coordinates; empty when none

private:
    struct Live;
    void paintView(QPainter &p, const QRectF &box, const MosraColumnRendererContext *cell, const MosraColumnPtr &title);
    QWidget *build(const MosraColumnRendererContext *cell, const MosraColumn &title);
    QRectF viewRect(QWidget *view, const QRectF &box) const;
    QWidget *receiverAt(const QPointF &pos) const;
    // False when the grid went while the view handled the event.
    bool send(QWidget *receiver, const QMouseEvent &e, int type);
    void setInside(bool inside, const QPointF &pos);
    void dropLive();

    QWidget &host_;
    MosraGridStateManager &sm_;
    MosraCellPainter rendererPainter_;
    struct PictureKey {
        quint64 column = 0;
        bool title = false;
        QSize size;
        int dpr100 = 100;
        QString value;
        bool operator==(const PictureKey &) const = default;
        friend size_t qHash(const PictureKey &k, size_t seed = 0) {
            return qHashMulti(seed, k.column, k.title, k.size.width(), k.size.height(), k.dpr100, k.value);
        }
    };
    QHash<PictureKey, QPixmap> pictures_;
    std::unique_ptr<Live> live_;
};
