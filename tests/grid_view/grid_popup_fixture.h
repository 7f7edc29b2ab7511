/*
 * Opens grids, a calendar and their pop-ups in shown windows, and lets a test act on them with
 * clicks and keys and read back the result. Calendar, EditGrid and FilterGrid build their widgets
 * in the constructor and settle the event loop, so a test can act as soon as one exists. Keys go
 * to the focused widget and clicks to a given point. Results are read from a grid's state manager,
 * or from what the callbacks of Calendar and EditGrid have collected. Pop-ups are found through
 * the top modal route, so the lookups for them refer to the pop-up opened last and have to be made
 * while it is open.
 */
#pragma once

#include "support/drive.h"
#include "widgets/dialog/modal_route.h"
#include "widgets/grid/form_grid/form_grid.h"
#include "widgets/grid/mosra_grid/helper/filter_helper.h"
#include "widgets/grid/mosra_grid/helper/mosra_value.h"
#include "widgets/grid/mosra_grid/manager/mosra_grid_state_manager.h"
#include "widgets/grid/mosra_grid/ui/mosra_grid.h"
#include "widgets/grid/mosra_grid/ui/mosra_dual_grid.h"
#include "widgets/grid/mosra_grid/ui/mosra_grid_date_picker.h"
#include "widgets/grid/mosra_grid/ui/mosra_grid_filter_popup.h"
#include "widgets/grid/mosra_grid/ui/mosra_grid_popup.h"
#include "widgets/grid/mosra_grid/ui/mosra_grid_glyphs.h"
#include "widgets/grid/mosra_grid/ui/mosra_popup_cell.h"
#include "widgets/grid/mosra_grid/ui/mosra_time_cell.h"
#include "widgets/widget_helpers.h"

#include <QApplication>
#include <QLineEdit>
#include <QTest>

namespace popuptest {

// Alternates handling events with a short wait, so that work posted or timed in one round is
// handled in the next. The default four rounds wait about 8 ms in all, too short for fades or the
// filter debounce, which tests wait out separately.
inline void settle(int rounds = 4) {
    for (int i = 0; i < rounds; ++i) {
        QCoreApplication::processEvents();
        QTest::qWait(2); // past the grid's one-millisecond key throttle
    }
}

// Clicks and keys go to what has the focus, as a user's do.
inline void key(int k, Qt::KeyboardModifiers m = {}) {
    // Looked up for each key, since the key before may have opened or closed a pop-up and moved
    // the focus. A failed check returns from this helper alone; the calling test is marked as
    // failed but runs on.
    QWidget *target = QApplication::focusWidget();
    QVERIFY2(target, "nothing has the focus");
    QTest::keyClick(target, Qt::Key(k), m);
    settle();
}

// Null when no pop-up is open, which the tests take as the sign that one has closed.
inline ModalRoute *topRoute() { return ModalRoute::top(); }
inline MosraGrid *popupGrid() { return MosraGridPopup::gridOf(topRoute()); }

// The text of a grid's current cell ("" for a blank slot), or "none".
inline QString currentText(const MosraGrid *grid) {
    // A missing grid and a grid without a current cell both give "none", which keeps them apart
    // from a blank slot's empty text.
    const MosraCell *c = grid ? grid->stateManager()->currentCell() : nullptr;
    return c ? MosraValue::text(c->value()) : QStringLiteral("none");
}

inline QPoint cellCenter(const MosraGrid *grid, int columnIdx, int rowIdx) {
    // The cell must have a rectangle, as the result is dereferenced unchecked. The column is a
    // position in the shown order, so a field name has to go through pos() first.
    return grid->cellRect(columnIdx, rowIdx)->center().toPoint();
}

// The point is in the widget's own coordinates. Settling afterwards lets a pop-up open or close
// before the test looks for it.
inline void click(QWidget *w, QPoint at) {
    drive::click(w, Qt::LeftButton, {}, at);
    settle();
}

// A calendar opened over a shown window with the form grids' configuration.
struct Calendar {
    // The callbacks capture this object, so it has to stay where it was built while the picker is
    // open.
    explicit Calendar(std::optional<QDate> initial) {
        picker = MosraGridDatePicker::open({.context = host.win.get(),
                                            .initialDate = initial,
                                            .onSelected = [this](const MosraGridOnSelectedEvent &e) {
                                                // An event without a cell is recorded as "no cell",
                                                // so it can't be mistaken for a chosen blank slot,
                                                // which is recorded as the empty text.
                                                chosen.append(e.cell ? MosraValue::text(e.cell->value()) : "no cell");
                                            },
                                            .rowExtent = 31,
                                            .configuration = FormGrid::configuration(false),
                                            .onClosed = [this] { ++closed; }});
        settle();
    }
    MosraGrid *grid() const { return picker ? MosraGridPopup::gridOf(picker->route()) : nullptr; }
    QString current() const { return currentText(grid()); }
    // Needs an open picker, unlike grid(). The month is padded to two digits, so May 2024 gives
    // "2024-05" and compares directly with the first seven characters of an ISO date.
    QString month() const {
        return QStringLiteral("%1-%2").arg(picker->currentYear()).arg(picker->currentMonth(), 2, 10, QChar('0'));
    }

    HostWindow host;
    // Becomes null by itself when the picker is deleted; grid() then returns null and current()
    // gives "none".
    QPointer<MosraGridDatePicker> picker;
    QStringList chosen;
    // A count and not a flag, so that closing twice would show up as 2.
    int closed = 0;
};

// An editing grid inside a shown window, with the form grids' look:
// name (text), level (select), day (date), time (time), then read-only
// copies of the three pop-up kinds.
struct EditGrid {
    EditGrid() {
        const auto col = [](QString title, QString field, MosraColumnTypePtr type, bool readOnly = false) {
            return MosraColumn::make({.title = std::move(title), .field = std::move(field), .type = std::move(type),
                                      .readOnly = readOnly, .width = 120});
        };
        columns = {col("名称", "name", MosraColumnType::text()),
                   col("等级", "level", MosraColumnType::select({"低", "中", "高"})),
                   col("日期", "day", MosraColumnType::date()),
                   col("时间", "time", MosraColumnType::time()),
                   col("只读等级", "roLevel", MosraColumnType::select({"低", "中", "高"}), true),
                   col("只读日期", "roDay", MosraColumnType::date(), true)};
        // The names stand in the order of the values below and match the columns' fields; a change
        // to one list has to be made in the others.
        const auto fields = MosraRowFields::of({"name", "level", "day", "time", "roLevel", "roDay"});
        // The rows hold the special cases too: the second has a level outside the select items, no
        // date and a one-digit hour, and the third has a leap day and no time.
        rows = {MosraRow::create(fields, {"甲", "中", "2024-05-15", "07:45", "低", "2024-01-01"}),
                MosraRow::create(fields, {"乙", "特", "", "7:05", "高", "2024-01-02"}),
                MosraRow::create(fields, {"丙", "低", "2024-02-29", "", "中", "2024-01-03"})};
        MosraGridArgs args{.columns = columns, .rows = rows};
        args.configuration = FormGrid::configuration(false);
        args.onChanged = [this](const MosraGridOnChangedEvent &e) { changed.append(e); };
        // The host window is passed as the parent and owns the grid, so there is no delete for
        // this raw pointer.
        grid = new MosraGrid(std::move(args), host.win.get());
        grid->setGeometry(20, 20, 760, 300);
        grid->show();
        settle();
    }
    MosraGridStateManager &sm() const { return *grid->stateManager(); }
    // Searches the shown order through the state manager, since clicks and current-cell positions
    // count in that order; -1 when no column has the field.
    int pos(const QString &field) const {
        for (int i = 0; i < columns.size(); ++i)
            if (sm().columnAtPosition(i)->field == field)
                return i;
        return -1;
    }
    void clickCell(const QString &field, int row) const { click(grid, cellCenter(grid, pos(field), row)); }
    // Taps the cell into editing: its pop-up cell editor.
    MosraPopupCell *edit(const QString &field, int row) const {
        // One click is enough for editing here, whereas a cell in the filter pop-up takes two. The
        // cast gives null when the grid has no editor, as for the read-only date.
        clickCell(field, row);
        return qobject_cast<MosraPopupCell *>(grid->cellEditor());
    }
    // Reads the fixture's own row, which shares its cells with the grid and so shows edits. The
    // row number counts in creation order.
    QString value(const QString &field, int row) const { return MosraValue::text(rows[row]->cell(field)->value()); }

    HostWindow host;
    QList<MosraColumnPtr> columns;
    QList<MosraRowPtr> rows;
    QList<MosraGridOnChangedEvent> changed;
    MosraGrid *grid = nullptr;
};

// A list grid inside a shown window with its column filter row shown:
// code, name (text) and qty (int), 30 rows.
struct FilterGrid {
    FilterGrid() {
        columns = {MosraColumn::make({.title = "编号", .field = "code", .width = 120}),
                   MosraColumn::make({.title = "名称", .field = "name", .width = 160}),
                   MosraColumn::make({.title = "数量", .field = "qty", .type = MosraColumnType::integer(), .width = 100})};
        const auto fields = MosraRowFields::of({"code", "name", "qty"});
        // Row 12 becomes G012, 商品12 and 12 % 7 = 5. The zero-padded codes make counts easy to work
        // out: "G01" is contained in G010 to G019, ten rows.
        for (int r = 0; r < 30; ++r)
            rows.append(MosraRow::create(fields, {QStringLiteral("G%1").arg(r, 3, 10, QChar('0')),
                                                  QStringLiteral("商品%1").arg(r), r % 7}));
        MosraGridArgs args{.columns = columns, .rows = rows};
        args.configuration = FormGrid::configuration(false);
        grid = new MosraGrid(std::move(args), host.win.get());
        grid->setGeometry(20, 20, 700, 500);
        grid->show();
        settle();
        // The filter row is switched on once the grid is laid out, then settled again so that its
        // fields have rectangles to click.
        sm().setShowColumnFilter(true);
        settle();
    }
    MosraGridStateManager &sm() const { return *grid->stateManager(); }
    // Counts the rows left by the filter; the fixture's own list keeps all 30.
    int shownRows() const { return int(sm().refRows().length()); }
    void focusField(int column) const { click(grid, grid->filterFieldRect(*columns[column])->center().toPoint()); }
    // Types into a column's filter field and waits out its debounce; the field keeps the focus.
    void filterBy(int column, const QString &text) const {
        // The click has to come first, as it puts the filter editor on this column; the typing
        // then goes to that editor.
        focusField(column);
        typeText(grid->filterEditor(), text);
        QTest::qWait(350);
        settle();
    }
    // Null when no pop-up is open, and also while another pop-up, such as the list of filter
    // types, lies on top.
    static MosraGridFilterPopup *popup() {
        return topRoute() ? topRoute()->page()->findChild<MosraGridFilterPopup *>() : nullptr;
    }
    static QWidget *headerButton(const char *name) { return topRoute()->page()->findChild<QWidget *>(name); }
    static void press(const char *name) {
        QWidget *b = headerButton(name);
        QVERIFY(b);
        click(b, b->rect().center());
    }
    // Taps a cell of the pop-up grid twice: current, then editing.
    static void editPopupCell(int column, int row) {
        // The columns are the pop-up's own: 1 is the filter type and 2 the value.
        MosraGrid *g = popupGrid();
        click(g, cellCenter(g, column, row));
        click(g, cellCenter(g, column, row));
    }

    HostWindow host;
    QList<MosraColumnPtr> columns;
    QList<MosraRowPtr> rows;
    MosraGrid *grid = nullptr;
};

} // namespace popuptest
