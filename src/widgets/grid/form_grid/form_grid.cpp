/*
 * Wraps a MosraGrid for use in forms: it adds the action columns, applies the app's style and
 * Chinese texts, and passes grid events on to the caller's callbacks and the controller. The grid
 * is created in the constructor, but its state manager arrives only with the loaded event; that
 * step sets up the controller, listens to scrolling and fetches the first rows before the caller
 * hears that loading is done. Later, scrolling near the end asks the controller for more. The
 * column list is shared by pointer between the caller, this widget and the controller, so changes
 * to it are seen by all three.
 */
#include "widgets/grid/form_grid/form_grid.h"

#include "util/env.h"
#include "widgets/button/ex_icon_button.h"
#include "widgets/grid/mosra_grid/manager/mosra_grid_scroll_controller.h"
#include "widgets/grid/mosra_grid/manager/mosra_grid_state_manager.h"
#include "widgets/grid/mosra_grid/ui/mosra_grid.h"
#include "widgets/grid/mosra_grid/ui/mosra_grid_glyphs.h"
#include "util/theme.h"

#include <QFontMetricsF>
#include <QResizeEvent>
#include <cmath>

// The table is indexed by the enum's value, so the names must stand in the enum's order, and a new
// action needs a name here.
QString actionColumnText(ActionColumn action) {
    static const char *const names[] = {"number", "modify", "del", "top", "check"};
    return QStringLiteral("ActionColumn.") + QString::fromLatin1(names[int(action)]);
}

namespace {

// Matching by field lets a caller supply its own version of an action column, and makes a second
// pass over the same list add nothing.
bool hasField(const QList<MosraColumnPtr> &columns, const QString &field) {
    for (const MosraColumnPtr &c : columns)
        if (c->field == field)
            return true;
    return false;
}

// The renderer captures both icon values by copy, because it runs long after this function has
// returned. The button gets no press action: the delete and modify taps are recognised in
// handleCellTap() by the column's field.
MosraColumnPtr iconColumn(const QString &field, const QString &title, int icon, double iconSize) {
    return MosraColumn::make({.title = title,
                              .field = field,
                              .type = MosraColumnType::dynamic(),
                              .readOnly = true,
                              .width = 40,
                              .minWidth = 40,
                              .cellPadding = QMarginsF(0, 0, 0, 0),
                              .textAlign = MosraColumnTextAlign::center,
                              .titleTextAlign = MosraColumnTextAlign::center,
                              .frozen = MosraColumnFrozen::start,
                              .renderer =
                                  [icon, iconSize](const MosraColumnRendererContext &) -> QWidget * {
                                      return new ExIconButton({.icon = icon, .text = nullptr, .iconSize = iconSize});
                                  },
                              .enableColumnDrag = false,
                              .enableSorting = false,
                              .enableDropToResize = false,
                              .enableFilterMenuItem = false,
                              .enableEditingMode = false,
                              .sys = true,
                              .print = false});
}

} // namespace

// Each column goes in at the front, so the calls below run from right to left: asking for all five
// on a list holding "name" gives number, modify, del, top, check, name. The order within `actions`
// has no effect. Moving a call moves its column.
void FormGrid::insertActionColumns(QList<MosraColumnPtr> &columns, const QList<ActionColumn> &actions) {
    // Takes a function instead of a finished column, so one that is not wanted or already present
    // is never built.
    auto put = [&](ActionColumn a, const QString &field, auto make) {
        if (actions.contains(a) && !hasField(columns, field))
            columns.insert(0, make());
    };
    put(ActionColumn::check, kFormGridCheckField, [] {
        return MosraColumn::make({.title = QString(),
                                  .field = kFormGridCheckField,
                                  .type = MosraColumnType::dynamic(),
                                  .width = 35,
                                  .minWidth = 35,
                                  .titlePadding = QMarginsF(0, 0, 0, 0),
                                  .cellPadding = QMarginsF(0, 0, 0, 0),
                                  .frozen = MosraColumnFrozen::start,
                                  .enableRowChecked = true,
                                  .enableSorting = false,
                                  .enableDropToResize = false,
                                  .sys = true,
                                  .print = false});
    });
    // handleCellTap() has no case of its own for this field; the caller learns of the tap through
    // onCellTap.
    put(ActionColumn::top, kFormGridTopField, [] { return iconColumn(kFormGridTopField, QStringLiteral("顶"), 0xE6B9, 18); });
    put(ActionColumn::del, kFormGridDelField, [] { return iconColumn(kFormGridDelField, QStringLiteral("删"), 0xE6F3, 16); });
    put(ActionColumn::modify, kFormGridModifyField,
        [] { return iconColumn(kFormGridModifyField, QStringLiteral("改"), 0xE641, 16); });
    // Inserted last and so leftmost. The title is empty because the constructor puts the column
    // settings button there.
    put(ActionColumn::number, kFormGridRowNumberField, [] {
        return MosraColumn::make({.title = QString(),
                                  .field = kFormGridRowNumberField,
                                  .type = MosraColumnType::integer(),
                                  .readOnly = true,
                                  .width = 40,
                                  .minWidth = 40,
                                  .titlePadding = QMarginsF(2, 2, 2, 2),
                                  .cellPadding = QMarginsF(2, 2, 2, 2),
                                  .textAlign = MosraColumnTextAlign::center,
                                  .titleTextAlign = MosraColumnTextAlign::center,
                                  .frozen = MosraColumnFrozen::start,
                                  .enableColumnDrag = false,
                                  .enableSorting = false,
                                  .enableDropToResize = false,
                                  .enableFilterMenuItem = false,
                                  .enableEditingMode = false,
                                  .sys = true,
                                  .print = false});
    });
}

// Builds a fresh configuration from the current theme and font scale. updateArgs() calls it again,
// which brings later changes of either into a grid that already exists.
MosraGridConfiguration FormGrid::configuration(bool showSum) {
    const double s = ENV::fontScaleFactor;
    MosraGridConfiguration c;
    c.enterKeyAction = MosraGridEnterKeyAction::editingAndMoveRight;
    c.showSum = showSum;
    c.scrollbar.scrollbarThickness = 7;
    c.scrollbar.scrollbarThicknessWhileDragging = 7;
    c.scrollbar.scrollbarRadius = 10;
    c.scrollbar.scrollbarRadiusWhileDragging = 4;
    MosraGridStyleConfig &st = c.style;
    st.gridBackgroundColor = st.rowColor = ThemeColor::background();
    st.activatedColor = ThemeColor::gridActiveRow();
    st.checkedColor = ThemeColor::highlight();
    st.cellColorInEditState = ThemeColor::card();
    // Copies the colour set above, so it must stay after that assignment.
    st.cellColorInReadOnlyState = st.activatedColor;
    st.iconColor = ThemeColor::hint();
    st.gridBorderColor = RGB::lightPrimary;
    st.borderColor = ThemeColor::gridBorder();
    st.activatedBorderColor = RGB::deepPrimary;
    st.inactivatedBorderColor = RGB::primary;
    st.iconSize = 13 * s;
    // Only the icon and the three heights are scaled here: a factor of 1.2 gives rows of 36, while
    // the font sizes below stay at 13.
    st.rowHeight = st.columnHeight = st.columnFilterHeight = 30 * s;
    st.defaultCellPadding = QMarginsF(6, 0, 6, 0);
    st.columnTextStyle.fontSize = 13;
    st.cellTextStyle.fontSize = 13;
    // the look's text colour, dark looks too
    st.columnTextStyle.color = st.cellTextStyle.color = ThemeColor::text();
    st.gridBorderRadius = 5;
    st.columnTitleColor = ThemeColor::scaffoldBackground();
    MosraGridLocaleText &t = c.localeText;
    t.menuUnfreeze = QStringLiteral("解冻列");
    t.menuFreezeToStart = QStringLiteral("冻结列至起点");
    t.menuFreezeToEnd = QStringLiteral("冻结列至终点");
    t.menuAutoFit = QStringLiteral("自动列宽");
    t.menuHideColumn = QStringLiteral("隐藏列");
    t.menuSetColumns = QStringLiteral("设置列");
    t.menuSetFilter = QStringLiteral("设置过滤器");
    t.menuResetFilter = QStringLiteral("重置过滤器");
    t.menuColumnTitle = QStringLiteral("列标题");
    t.filterColumnTitle = QStringLiteral("列");
    t.filterTypeTitle = QStringLiteral("类型");
    t.filterValueTitle = QStringLiteral("值");
    t.filterAllColumns = QStringLiteral("全部列");
    t.filterContains = QStringLiteral("包含");
    t.filterEquals = QStringLiteral("等于");
    t.filterStartsWith = QStringLiteral("开始于");
    t.filterEndsWith = QStringLiteral("结束于");
    t.filterGreaterThan = QStringLiteral("大于");
    t.filterGreaterThanOrEqualTo = QStringLiteral("大于等于");
    t.filterLessThan = QStringLiteral("小于");
    t.filterLessThanOrEqualTo = QStringLiteral("小于等于");
    t.sunday = QStringLiteral("日");
    t.monday = QStringLiteral("一");
    t.tuesday = QStringLiteral("二");
    t.wednesday = QStringLiteral("三");
    t.thursday = QStringLiteral("四");
    t.friday = QStringLiteral("五");
    t.saturday = QStringLiteral("六");
    t.hour = QStringLiteral("时");
    t.minute = QStringLiteral("分");
    t.loadingText = QStringLiteral("加载中");
    return c;
}

FormGrid::FormGrid(FormGridArgs args, QWidget *parent) : QWidget(parent), args_(std::move(args)) {
    // The rest of the class dereferences the list without a test, so there must be one even when
    // the caller gave none.
    if (!args_.columns)
        args_.columns = std::make_shared<QList<MosraColumnPtr>>();
    // Changes the caller's own list, not a copy. A second form built on the same list finds the
    // fields present and adds no duplicates.
    insertActionColumns(*args_.columns, args_.actions);
    // the row-number title opens the column dialog
    for (const MosraColumnPtr &c : *args_.columns)
        if (c->field == kFormGridRowNumberField && !c->titleWidget) {
            // The title builder is stored in the column, which the caller shares and may keep
            // longer than the controller, so it holds a guarded pointer and the button does
            // nothing once the controller is gone. A title widget set by the caller is left as it
            // is.
            QPointer<FormGridController> controller(args_.controller);
            c->titleWidget = [controller](const MosraColumn &) -> QWidget * {
                return new ExIconButton({.icon = 0xE7AD,
                                         .text = nullptr,
                                         .onPressed =
                                             [controller] {
                                                 if (controller)
                                                     controller->configGridColumnData();
                                             },
                                         .padding = Insets::all(0),
                                         .iconSize = 18,
                                         .tooltip = QStringLiteral("列配置")});
            };
        }

    MosraGridArgs g;
    // Copies the list but not the columns: the grid works on the same column objects as
    // args_.columns.
    g.columns = *args_.columns;
    g.columnGroups = args_.columnGroups;
    g.mode = args_.mode;
    g.onChanged = args_.onChanged;
    g.onRowChecked = args_.onRowChecked;
    g.onAddRow = args_.onAddRow;
    g.onKeyPressed = args_.onKeyPressed;
    g.onCellSubmitted = args_.onCellSubmitted;
    g.onFocusedCell = args_.onFocusedCell;
    g.emptyView = args_.emptyView;
    g.sumLabel = args_.sumLabel.value_or(QStringLiteral("合计："));
    g.configuration = configuration(args_.showSum);
    // A guarded pointer, tested when the event arrives, so a load reported after this widget has
    // gone is ignored.
    QPointer<FormGrid> self(this);
    g.onLoaded = [self](const MosraGridOnLoadedEvent &e) {
        if (self)
            self->onGridLoaded(e);
    };
    // Both handlers read args_ at the time of the tap, so delete, modify and tap callbacks
    // replaced through updateArgs() count from the next tap on.
    g.onCellTap = [this](const MosraGridOnCellTapEvent &e) { handleCellTap(e); };
    g.onRowDoubleTap = [this](const MosraGridOnRowDoubleTapEvent &e) { handleDoubleTap(e); };
    QPointer<FormGridController> controller(args_.controller);
    g.onRowSecondaryTap = [controller](const MosraGridOnRowSecondaryTapEvent &e) {
        if (controller)
            controller->onRightClickGrid(e);
    };
    grid_ = new MosraGrid(std::move(g), this);
    // The overlay becomes a child, so this widget now owns and deletes it; raising it keeps it
    // above the grid.
    if (args_.overlay) {
        args_.overlay->setParent(this);
        args_.overlay->raise();
    }
}

FormGrid::~FormGrid() {
    // The connection is made only once the grid has loaded, so a form destroyed earlier has
    // nothing to cut.
    if (scrollListener_)
        QObject::disconnect(scrollListener_);
}

void FormGrid::resizeEvent(QResizeEvent *e) {
    QWidget::resizeEvent(e);
    grid_->setGeometry(rect());
    if (args_.overlay) {
        // The size must be settled before the move, which uses the height to set the overlay on
        // the bottom edge: 40 high in a form of 300, it lands at 260.
        args_.overlay->adjustSize();
        args_.overlay->move(0, height() - args_.overlay->height());
    }
}

void FormGrid::updateArgs(FormGridArgs args) {
    // Both values are read first because args is moved from below.
    const MosraGridMode mode = args.mode;
    const bool showSum = args.showSum;
    // the columns and what the controller took stay as they were
    args.columns = args_.columns;
    args.controller = args_.controller;
    args_ = std::move(args);
    // The state manager exists only after loading. Comparing first avoids a needless notification
    // when the mode is the same.
    if (loaded_ && sm_ && sm_->mode() != mode) {
        sm_->setGridMode(mode);
        sm_->notifyListeners();
    }
    grid_->setConfiguration(configuration(showSum));
    grid_->setSumLabel(args_.sumLabel.value_or(QStringLiteral("合计：")));
}

// The event is taken by value because the coroutine suspends below and a reference could dangle by
// the time it resumes. The widget may be destroyed during that wait, hence the guarded pointer.
QCoro::Task<> FormGrid::onGridLoaded(MosraGridOnLoadedEvent event) {
    QPointer<FormGrid> self(this);
    sm_ = event.stateManager;
    loaded_ = true;
    sm_->setKeepFocus(true);
    // The controller must have its columns, callbacks and state manager before buildGridData() is
    // called on it further down.
    if (args_.controller)
        args_.controller->init({.onRefreshed = args_.onRefreshed,
                                .onRefresh = args_.onRefresh,
                                .columns = args_.columns,
                                .context = this,
                                .isBillGrid = args_.isBillGrid,
                                .loadData = args_.loadData,
                                .loadReply = args_.loadReply,
                                .pageSize = args_.pageSize,
                                .rowMenuBuilder = args_.rowMenuBuilder,
                                .saveConfigKey = args_.saveConfigKey,
                                .stateManager = sm_});
    // Lets the controller get the footer text as the grid produces it; the guard gives an empty
    // text once the form is gone.
    if (args_.controller && args_.showSum)
        args_.controller->setFooterText([self](const MosraColumn &c) { return self ? self->grid_->footerText(c) : QString(); });
    if (sm_->scroll())
        scrollListener_ = sm_->scroll()->vertical->addOffsetChangedListener([self] {
            if (self)
                self->onScroll();
        });
    // The caller's onLoaded comes after the first build has finished, or at once without a
    // controller. After the wait no member may be touched before self is tested.
    if (args_.controller)
        co_await args_.controller->buildGridData(true);
    if (self && args_.onLoaded)
        args_.onLoaded(event);
}

void FormGrid::onScroll() {
    // A page size of 0 turns loading on scroll off.
    if (args_.pageSize == 0 || !sm_ || !sm_->scroll() || !args_.controller)
        return;
    MosraGridScrollController *scroll = sm_->scroll();
    // Asks for more a little before the end: with a column height of 30 and a maximum of 1000,
    // from offset 960 on. Each further offset change within that band asks again.
    if (scroll->verticalOffset() + sm_->style().columnHeight + 10 >= scroll->maxScrollVertical())
        args_.controller->buildGridData(false);
}

void FormGrid::handleCellTap(const MosraGridOnCellTapEvent &event) {
    if (event.cell && event.cell->hasColumn()) {
        const QString &field = event.cell->column().field;
        // the row of the tap itself, not the previous current row
        MosraRowPtr row = sm_ ? sm_->getRowByIdx(event.rowIdx) : nullptr;
        // A tap whose index yields no row is ignored by the delete and modify actions.
        if (field == kFormGridDelField) {
            if (args_.onDelete && row)
                args_.onDelete(row);
        } else if (field == kFormGridModifyField && row) {
            // The tapped row is the one to open, whether or not a row was current.
            if (args_.onModify)
                args_.onModify(row, event.rowIdx);
            else if (args_.onRowDoubleTap)
                args_.onRowDoubleTap(row, event.rowIdx, sm_->currentColumn());
        }
    }
    // Runs for action columns too, and after their own callback, so a handler here may get an
    // event for a row that onDelete has just removed.
    if (args_.onCellTap)
        args_.onCellTap(event);
}

void FormGrid::handleDoubleTap(const MosraGridOnRowDoubleTapEvent &event) {
    // The action columns are marked sys, so two quick taps on delete or modify do not also count
    // as a double tap on the row.
    if (!event.cell || !event.row || !event.cell->hasColumn() || event.cell->column().sys)
        return;
    if (!args_.onRowDoubleTap || !args_.controller)
        return;
    // Gives -1 when the controller's list does not hold the row.
    const int idx = int(args_.controller->rows().indexOf(event.row));
    MosraColumnPtr column;
    // The event offers the column only as a reference, while the callback takes the shared
    // pointer, so the entry for the same object is looked up. It stays null if the list has none.
    for (const MosraColumnPtr &c : *args_.columns)
        if (c.get() == &event.cell->column())
            column = c;
    args_.onRowDoubleTap(event.row, idx, column);
}

void FormGrid::fitTitles(const QList<MosraColumnPtr> &columns, const QFont &base) {
    // Only the style is used, so the showSum value passed makes no difference.
    const MosraGridStyleConfig st = configuration(true).style;
    const QFontMetricsF fm(mosraTextFont(base, st.columnTextStyle));
    for (const MosraColumnPtr &c : columns) {
        const QMarginsF pad = c->titlePadding.value_or(QMarginsF(6, 0, 6, 0));
        // Room for the mark at the right of the title: 10 at a font scale of 1, where the icon
        // size is 13.
        const double mark = c->isShowRightIcon() ? st.iconSize - 3 : 0;
        // Widens but never narrows. A title of 52.3 with padding 12 and mark 10 needs 74.3,
        // rounded up to 75 plus 1, so a width of 60 becomes 76 and one of 80 stays.
        c->width = std::max(c->width, std::ceil(fm.horizontalAdvance(c->title) + pad.left() + pad.right() + mark) + 1);
    }
}
