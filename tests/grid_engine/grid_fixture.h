/*
 * Builds a complete grid without a view: a state manager, its event and key buses and its scroll
 * positions, with small fakes for focus, clipboard and editor. Tests make columns and rows with
 * the helpers, pass them to Grid, then either call the state manager directly or use key() and
 * tap(), which put an event on a bus and drain the event loop so that the result can be checked on
 * the next line. Column indexes are positions on screen, and row indexes count through refRows().
 * The decimal settings sit in the global Firm::config and outlast a single grid.
 */
#pragma once

#include "util/firm.h"
#include "widgets/grid/mosra_grid/helper/mosra_clipboard_transformation.h"
#include "widgets/grid/mosra_grid/helper/mosra_column_group_helper.h"
#include "widgets/grid/mosra_grid/helper/mosra_value.h"
#include "widgets/grid/mosra_grid/manager/event/mosra_grid_event_manager.h"
#include "widgets/grid/mosra_grid/manager/event/mosra_grid_key_manager.h"
#include "widgets/grid/mosra_grid/manager/mosra_grid_scroll_controller.h"
#include "widgets/grid/mosra_grid/manager/mosra_grid_state_manager.h"
#include "widgets/grid/mosra_grid/model/mosra_focus_node.h"

#include <QCoreApplication>
#include <QStringList>
#include <memory>

namespace gridtest {

// Replaces the whole global configuration, not just the four decimal settings, so any field set
// elsewhere falls back to the default of FirmDataConfig.
inline void useDecimals(int qty = 2, int price = 2, int total = 2, bool endZero = false) {
    FirmDataConfig config;
    config.decimalQty = qty;
    config.decimalPrice = price;
    config.decimalTotal = total;
    config.decimalEndZero = endZero;
    Firm::config = config;
}

class FakeFocusNode : public MosraFocusNode {
public:
    bool hasFocus() const override { return focused; }
    bool canRequestFocus() const override { return focusable; }
    // Grants the focus at once and counts the call, so a test can tell a new request from focus
    // that was already there.
    void requestFocus() override {
        focused = true;
        ++requests;
    }
    bool focused = false;
    bool focusable = true;
    int requests = 0;
};

class FakeClipboard : public MosraClipboard {
public:
    void setText(const QString &t) override { text = t; }
    // The callback runs inside the call, so a paste needs no further turn of the event loop for
    // the text to arrive.
    void readText(std::function<void(const QString &)> onText) override { onText(text); }
    QString text;
};

class FakeEditor : public MosraTextEditingController {
public:
    QString text() const override { return value; }
    void setText(const QString &t) override { value = t; }
    QString value;
};

// Title, field and type in extra are overwritten; other settings, such as frozen or hide, pass
// through.
inline MosraColumnPtr textColumn(const QString &field, MosraColumn extra = {}) {
    extra.title = field.toUpper();
    extra.field = field;
    extra.type = MosraColumnType::text();
    return MosraColumn::make(std::move(extra));
}

inline MosraColumnPtr column(const QString &field, MosraColumnTypePtr type, double width = 100) {
    return MosraColumn::make({.title = field.toUpper(), .field = field, .type = std::move(type), .width = width});
}

// Rows with the given fields and values, one list of values per row.
inline QList<MosraRowPtr> rowsOf(const QStringList &fields, const QList<QVariantList> &values) {
    // One field index serves all the rows, so the values in each list must follow the order of
    // fields.
    const auto f = MosraRowFields::of(fields);
    QList<MosraRowPtr> rows;
    for (const auto &v : values)
        rows.append(MosraRow::create(f, v));
    return rows;
}

inline QStringList fieldsOf(const QList<MosraColumnPtr> &columns) {
    QStringList out;
    for (const auto &c : columns)
        out.append(c->field);
    return out;
}

// Drains the queued work of the event and key buses.
inline void drain() {
    // Handling one event may queue the next, so a single pass could stop halfway through a chain.
    for (int i = 0; i < 5; ++i)
        QCoreApplication::processEvents();
}

// A grid with its buses, a focused grid focus node and a scroll controller
// whose body rows are laid out.
struct Grid {
    // The order matters: focus node and scroll controller go into args before the state manager is
    // built from them, and both buses need the finished state manager. Pointers to the focus and
    // clipboard members are handed out here, so a Grid must stay at the address where it was
    // built.
    explicit Grid(MosraGridStateManagerArgs args, QSizeF size = {800, 400}) {
        args.gridFocusNode = &focus;
        scroll = std::make_shared<MosraGridScrollController>();
        args.scroll = scroll;
        sm = std::make_unique<MosraGridStateManager>(std::move(args));
        sm->setClipboard(&clipboard);
        events = std::make_unique<MosraGridEventManager>(sm.get());
        events->init();
        sm->setEventManager(events.get());
        keys = std::make_unique<MosraGridKeyManager>(sm.get());
        keys->init();
        sm->setKeyManager(keys.get());
        bodyH = scroll->horizontal->addAndGet();
        bodyV = scroll->vertical->addAndGet();
        scroll->setBodyRowsHorizontal(bodyH);
        scroll->setBodyRowsVertical(bodyV);
        posH = bodyH->attach();
        posV = bodyV->attach();
        sm->setLayout(size);
        focus.focused = true;
        sm->setKeepFocus(true, false);
    }
    // Extents of the body rows as a view would measure them.
    void measure() {
        // Takes a snapshot, so it has to be called again after widths, rows or the layout change.
        // The scroll range is what overhangs the viewport: 1000 of content in a view of 800
        // scrolls by 200, while 300 of content gives 0 and not -500.
        double contentWidth = 0;
        for (const auto &c : sm->bodyColumns())
            contentWidth += c->width;
        const double viewportW = *sm->maxWidth() - sm->bodyLeftOffset() - sm->bodyRightOffset();
        posH->applyViewportDimension(viewportW);
        posH->applyContentDimensions(0, std::max(0.0, contentWidth - viewportW));
        const double viewportV = sm->rowContainerHeight();
        posV->applyViewportDimension(viewportV);
        posV->applyContentDimensions(0, std::max(0.0, sm->refRows().length() * sm->rowTotalHeight() - viewportV));
    }
    // Nothing lets the key go afterwards, so a Control or Shift sent here still applies to the
    // taps that follow.
    void key(int k, Qt::KeyboardModifiers m = {}, const QString &text = {}) {
        keys->addEvent({&focus, {k, m, text, false, 0}});
        drain();
        QTest::qWait(2); // past the one-millisecond key throttle
    }
    // Cell and column are looked up before the event is queued, so the indexes refer to the grid
    // as it stands before the tap.
    void tap(int columnIdx, int rowIdx, MosraGridGestureType g = MosraGridGestureType::onTapUp) {
        const auto col = sm->columnAtPosition(columnIdx);
        events->addEvent(std::make_shared<MosraGridCellGestureEvent>(g, QPointF(5, 5),
                                                                     sm->refRows()[rowIdx]->cell(col->field), col,
                                                                     rowIdx));
        drain();
    }
    MosraCell *cell(int columnIdx, int rowIdx) const {
        return sm->refRows()[rowIdx]->cell(sm->columnAtPosition(columnIdx)->field);
    }
    QVariant value(int columnIdx, int rowIdx) const { return cell(columnIdx, rowIdx)->value(); }
    // Goes straight to the state manager, past the buses, so nothing has to be drained.
    void setCurrent(int columnIdx, int rowIdx) { sm->setCurrentCell(cell(columnIdx, rowIdx), rowIdx); }
    std::optional<MosraGridCellPosition> pos() const { return sm->currentCellPosition(); }

    // Members are destroyed in reverse order: the buses go before the state manager they were
    // given, and the focus node and clipboard, whose addresses it received, go last.
    FakeFocusNode focus;
    FakeClipboard clipboard;
    std::shared_ptr<MosraGridScrollController> scroll;
    std::unique_ptr<MosraGridStateManager> sm;
    std::unique_ptr<MosraGridEventManager> events;
    std::unique_ptr<MosraGridKeyManager> keys;
    LinkedScrollController *bodyH = nullptr;
    LinkedScrollController *bodyV = nullptr;
    LinkedScrollPosition *posH = nullptr;
    LinkedScrollPosition *posV = nullptr;
};

inline MosraGridCellPosition at(int columnIdx, int rowIdx) { return {columnIdx, rowIdx}; }

} // namespace gridtest

// Lets the column type pointer travel through QVariant, as a QTest data column requires. The macro
// has to stand at global scope, after the namespace closes.
Q_DECLARE_METATYPE(MosraColumnTypePtr)
