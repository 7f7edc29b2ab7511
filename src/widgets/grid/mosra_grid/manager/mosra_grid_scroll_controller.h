#pragma once

#include "widgets/grid/mosra_grid/helper/linked_scroll_controller.h"

#include <QObject>
#include <QPointer>

// The scroll positions of one grid: every vertical scroller of its views
// joins `vertical`, every horizontal one `horizontal`. The body rows'
// controllers are stored here by the body when it is made.
class MosraGridScrollController : public QObject {
    Q_OBJECT
public:
    explicit MosraGridScrollController(QObject *parent = nullptr)
        : QObject(parent), vertical(new LinkedScrollControllerGroup(this)),
          horizontal(new LinkedScrollControllerGroup(this)) {}

    LinkedScrollControllerGroup *const vertical;
    LinkedScrollControllerGroup *const horizontal;
    QPointer<LinkedScrollController> bodyRowsHorizontal;
    QPointer<LinkedScrollController> bodyRowsVertical;

    void setBodyRowsHorizontal(LinkedScrollController *c) { bodyRowsHorizontal = c; }
    void setBodyRowsVertical(LinkedScrollController *c) { bodyRowsVertical = c; }

    double verticalOffset() const { return vertical->offset(); }
    double horizontalOffset() const { return horizontal->offset(); }
    double maxScrollHorizontal() const { return maxOf(bodyRowsHorizontal); }
    double maxScrollVertical() const { return maxOf(bodyRowsVertical); }

private:
    static double maxOf(const QPointer<LinkedScrollController> &c) {
        return c && c->position() ? c->position()->maxScrollExtent() : 0;
    }
};
