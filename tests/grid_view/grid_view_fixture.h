/*
 * Builds a top-level grid from a few switches, drives it with mouse and keys, and records what it
 * reports. Spec holds the switches; ViewGrid's constructor turns them into columns, rows, groups
 * and callbacks, shows the grid and waits until its window is exposed. The input methods settle
 * after they act, which flushes the grid's pending changes, so a value read right afterwards shows
 * the result. The callbacks append to one Calls record, from which a test can tell what was
 * reported and in what order.
 */
#pragma once

#include "grid_engine/grid_fixture.h"
#include "support/drive.h"
#include "widgets/grid/mosra_grid/manager/mosra_grid_scroll_controller.h"
#include "widgets/grid/mosra_grid/manager/mosra_grid_state_manager.h"
#include "widgets/grid/mosra_grid/ui/mosra_grid.h"
#include "widgets/grid/mosra_grid/helper/mosra_number_text.h"

#include <QLineEdit>
#include <QTest>
#include <memory>

namespace gridview {

// What the grid reported to its callbacks.
struct Calls {
    // The lists grow in the order of the reports and the fixture does not empty them, so a test
    // that counts events has to allow for earlier ones.
    QList<MosraGridOnChangedEvent> changed;
    QList<MosraGridOnRowDoubleTapEvent> doubleTaps;
    QList<MosraGridOnRowSecondaryTapEvent> secondary;
    QList<MosraGridOnRowCheckedEvent> checked;
    QList<MosraGridOnCellTapEvent> taps;
};

// An aggregate, so a test can name just the fields it changes. Designated initialisers must follow
// the order of declaration, so moving a field can break callers.
struct Spec {
    int rows = 30;
    // With the default twelve, the columns take 580 + 12 * 150 = 2380 pixels, far more than the
    // 900 of the window, so there is something to scroll sideways.
    int extraColumns = 12;   // wide text columns after the named ones
    bool frozen = true;      // "code" frozen at the start
    bool showSum = true;
    bool groups = false;
    bool doubleTap = true;
    bool secondaryTap = true;
    QSize size{900, 420};
    MosraGridMode mode = MosraGridMode::normal;
    std::function<QWidget *(MosraGridStateManager &)> header{};
    bool addRow = false;
};

// A shown grid: code (text, frozen), name (text), qty (int, total),
// price (decimal 2), amount (decimal 2, total), then text columns c0…
struct ViewGrid {
    explicit ViewGrid(Spec spec = {}) {
        gridtest::useDecimals(2, 2, 2, false);
        columns = {
            MosraColumn::make({.title = "编号", .field = "code", .width = 100,
                               .frozen = spec.frozen ? MosraColumnFrozen::start : MosraColumnFrozen::none}),
            MosraColumn::make({.title = "名称", .field = "name", .width = 160}),
            MosraColumn::make({.title = "数量", .field = "qty", .type = MosraColumnType::integer(), .width = 100,
                               .textAlign = MosraColumnTextAlign::right, .showTotal = true}),
            MosraColumn::make({.title = "单价", .field = "price",
                               .type = MosraColumnType::decimal({.decimalPoint = 2}), .width = 100}),
            MosraColumn::make({.title = "金额", .field = "amount",
                               .type = MosraColumnType::decimal({.decimalPoint = 2, .emptyZero = false}),
                               .width = 120, .showTotal = true}),
        };
        // Field names, columns and row values are matched by position, so an extra column has to
        // be appended to all three in the same order.
        QStringList fields{"code", "name", "qty", "price", "amount"};
        for (int i = 0; i < spec.extraColumns; ++i) {
            columns.append(MosraColumn::make({.title = QStringLiteral("备注%1").arg(i), .field = QStringLiteral("c%1").arg(i), .width = 150}));
            fields.append(QStringLiteral("c%1").arg(i));
        }
        const auto f = MosraRowFields::of(fields);
        for (int r = 0; r < spec.rows; ++r) {
            // Row 3 gets G003, 商品3, a quantity of 4, a price of 13.5 and an amount of 4 * 13.5 =
            // 54. Quantities run from 1 to 7, so no amount is zero.
            QVariantList values{QStringLiteral("G%1").arg(r, 3, 10, QChar('0')), QStringLiteral("商品%1").arg(r),
                                (r % 7) + 1, 10.5 + r, (r % 7 + 1) * (10.5 + r)};
            for (int i = 0; i < spec.extraColumns; ++i)
                values.append(QStringLiteral("r%1c%2").arg(r).arg(i));
            rows.append(MosraRow::create(f, values));
        }
        QList<MosraColumnGroupPtr> groups;
        if (spec.groups)
            groups = {MosraColumnGroup::make({.title = "价格", .fields = {"price", "amount"}})};
        MosraGridConfiguration config;
        config.showSum = spec.showSum;
        MosraGridArgs args{.columns = columns, .rows = rows, .columnGroups = groups};
        args.configuration = config;
        args.mode = spec.mode;
        // The callbacks capture this object, so it has to stay where it was built as long as the
        // grid lives.
        args.onChanged = [this](const MosraGridOnChangedEvent &e) { calls.changed.append(e); };
        args.onRowChecked = [this](const MosraGridOnRowCheckedEvent &e) { calls.checked.append(e); };
        args.onCellTap = [this](const MosraGridOnCellTapEvent &e) { calls.taps.append(e); };
        // Left unset when switched off, so a test can see how the grid behaves without a
        // double-tap handler.
        if (spec.doubleTap)
            args.onRowDoubleTap = [this](const MosraGridOnRowDoubleTapEvent &e) { calls.doubleTaps.append(e); };
        if (spec.secondaryTap)
            args.onRowSecondaryTap = [this](const MosraGridOnRowSecondaryTapEvent &e) { calls.secondary.append(e); };
        if (spec.groups)
            args.columnGroups = groups;
        args.createHeader = spec.header;
        if (spec.addRow)
            args.onAddRow = [this] { ++addRows; };
        grid = std::make_unique<MosraGrid>(std::move(args));
        grid->resize(spec.size);
        grid->show();
        // A timeout gives just a warning, and the test carries on with the grid as it is.
        if (!QTest::qWaitForWindowExposed(grid.get(), kelvo::test::kPatienceMs))
            qWarning("grid not exposed");
        settle();
    }
    MosraGridStateManager &sm() const { return *grid->stateManager(); }
    // Flushes before each wait, so changes that come from timers or events during one wait are
    // flushed in the next round.
    void settle() const {
        for (int i = 0; i < 4; ++i) {
            grid->flushChanges();
            QTest::qWait(2);
        }
    }
    int pos(const QString &field) const {
        // Probes positions in the shown order up to 63 and passes over those without a column. The
        // default grid uses 17 of them; a field beyond the limit would give -1.
        for (int i = 0; i < 64; ++i)
            if (auto c = sm().columnAtPosition(i); c && c->field == field)
                return i;
        return -1;
    }
    // Searches the fixture's list in creation order, so it finds a column wherever it is shown.
    MosraColumnPtr column(const QString &field) const {
        for (const auto &c : columns)
            if (c->field == field)
                return c;
        return nullptr;
    }
    QPoint cellCenter(const QString &field, int row) const { return grid->cellRect(pos(field), row)->center().toPoint(); }
    QPoint titleCenter(const QString &field) const {
        const QRectF t = *grid->titleRect(*column(field));
        // The height comes from the column height and not from the rectangle's middle, so the
        // point stays in the top part even where the rectangle is taller than one title.
        return QPointF(t.center().x(), t.top() + sm().columnHeight() / 2).toPoint();
    }
    void click(const QString &field, int row, Qt::MouseButton b = Qt::LeftButton) const {
        drive::click(grid.get(), b, {}, cellCenter(field, row));
        settle();
    }
    void key(int k, Qt::KeyboardModifiers m = {}) const {
        // Falls back to the grid when nothing has the focus, where the pop-up fixture's key()
        // reports a failure instead.
        QWidget *target = QApplication::focusWidget() ? QApplication::focusWidget() : grid.get();
        QTest::keyClick(target, Qt::Key(k), m);
        settle();
    }
    void type(const QString &text) const {
        for (const QChar ch : text) {
            // The target is looked up again for each character, since the first one may open an
            // editor that takes the focus. The text has to be Latin-1: other characters turn into
            // 0 in toLatin1().
            QWidget *target = QApplication::focusWidget() ? QApplication::focusWidget() : grid.get();
            QTest::keyClick(target, ch.toLatin1());
            settle();
        }
    }
    // The row counts among the rows now shown, so sorting or filtering changes which one a number
    // means.
    QVariant value(const QString &field, int row) const { return sm().refRows()[row]->cell(field)->value(); }
    std::optional<MosraGridCellPosition> current() const { return sm().currentCellPosition(); }

    QList<MosraColumnPtr> columns;
    QList<MosraRowPtr> rows;
    Calls calls;
    int addRows = 0;
    // Declared last and so destroyed first, while the lists its callbacks write to still exist.
    std::unique_ptr<MosraGrid> grid;
};

} // namespace gridview
