#pragma once

#include "widgets/dialog/modal_route.h"
#include "widgets/grid/form_grid/form_grid.h"
#include "widgets/grid/mosra_grid/helper/mosra_value.h"
#include "widgets/grid/mosra_grid/manager/mosra_grid_state_manager.h"
#include "widgets/grid/mosra_grid/ui/mosra_grid.h"
#include "widgets/grid/mosra_grid/ui/mosra_grid_date_picker.h"
#include "widgets/grid/mosra_grid/ui/mosra_grid_popup.h"
#include "widgets/widget_helpers.h"

#include <QApplication>
#include <QTest>

namespace popuptest {

inline void settle(int rounds = 4) {
    for (int i = 0; i < rounds; ++i) {
        QCoreApplication::processEvents();
        QTest::qWait(2); // past the grid's one-millisecond key throttle
    }
}

// Clicks and keys go to what has the focus, as a user's do.
inline void key(int k, Qt::KeyboardModifiers m = {}) {
    QWidget *target = QApplication::focusWidget();
    QVERIFY2(target, "nothing has the focus");
    QTest::keyClick(target, Qt::Key(k), m);
    settle();
}

inline ModalRoute *topRoute() { return ModalRoute::top(); }
inline MosraGrid *popupGrid() { return MosraGridPopup::gridOf(topRoute()); }

// The text of a grid's current cell ("" for a blank slot), or "none".
inline QString currentText(const MosraGrid *grid) {
    const MosraCell *c = grid ? grid->stateManager()->currentCell() : nullptr;
    return c ? MosraValue::text(c->value()) : QStringLiteral("none");
}

inline QPoint cellCenter(const MosraGrid *grid, int columnIdx, int rowIdx) {
    return grid->cellRect(columnIdx, rowIdx)->center().toPoint();
}

inline void click(QWidget *w, QPoint at) {
    QTest::mouseClick(w, Qt::LeftButton, {}, at);
    settle();
}

// A calendar opened over a shown window with the form grids' configuration.
struct Calendar {
    explicit Calendar(std::optional<QDate> initial) {
        picker = MosraGridDatePicker::open({.context = host.win.get(),
                                            .initialDate = initial,
                                            .onSelected = [this](const MosraGridOnSelectedEvent &e) {
                                                chosen.append(e.cell ? MosraValue::text(e.cell->value()) : "no cell");
                                            },
                                            .rowExtent = 31,
                                            .configuration = FormGrid::configuration(false),
                                            .onClosed = [this] { ++closed; }});
        settle();
    }
    MosraGrid *grid() const { return picker ? MosraGridPopup::gridOf(picker->route()) : nullptr; }
    QString current() const { return currentText(grid()); }
    QString month() const {
        return QStringLiteral("%1-%2").arg(picker->currentYear()).arg(picker->currentMonth(), 2, 10, QChar('0'));
    }

    HostWindow host;
    QPointer<MosraGridDatePicker> picker;
    QStringList chosen;
    int closed = 0;
};

} // namespace popuptest
