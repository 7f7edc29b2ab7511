/*
 * Shows the goods classes as a tree flattened into grid rows, with cells that add, rename, delete
 * and move classes. The grid starts with the classes under parent 0; expanding a row loads its
 * direct children and inserts them below it, and collapsing takes the visible descendants out
 * again. The rows hold the state: `classOf` reads a class from a row and `rowOf` turns it back
 * into a record, so an edit reads, changes and writes back. New names pass through a queue in
 * `adding_` that `insert` sets up and `drainNames` empties one by one. Row numbers hold only until
 * a wait, after which code goes by row pointer or class id.
 */
#include "forms/base/goods_class/goods_class_list_form.h"

#include "forms/base/list_form_parts.h"
#include "model/goods_class_model.h"
#include "util/theme.h"
#include "util/toast.h"
#include "widgets/button/ex_button.h"
#include "widgets/button/preset_buttons.h"
#include "widgets/dialog/dialog_function.h"
#include "widgets/dialog/input_dialog.h"
#include "widgets/dialog/modal_route.h"
#include "widgets/ex_icon.h"
#include "widgets/grid/form_grid/form_grid.h"
#include "widgets/grid/mosra_grid/manager/mosra_grid_state_manager.h"
#include "widgets/grid/mosra_grid/model/mosra_cell.h"
#include "widgets/grid/mosra_grid/ui/mosra_grid.h"
#include "widgets/routes/form_routes.h"
#include "widgets/text/super_rich_text.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QPointer>
#include <QVBoxLayout>
#include <memory>

namespace goods_class_list_form {
namespace {

constexpr int kExpandedGlyph = 0xE603;
constexpr int kCollapsedGlyph = 0xE622;
const QString kName = QStringLiteral("name");
const QString kAddBrother = QStringLiteral("column_add_brother");
const QString kAddChild = QStringLiteral("column_add_child");
const QString kModify = QStringLiteral("column_modify");
const QString kDelete = QStringLiteral("column_delete");
const QString kTop = QStringLiteral("column_top");
const QString kNameTitle = QStringLiteral("请输入分类名称");

// Turns 13 pixels at 96 dpi into points: 13 * 72 / 96 = 9.75. Painting and hit-testing both take
// their font from here, so the measured indent stays the same for both.
QFont nameFont(const QFont &base) {
    QFont f = base;
    f.setPointSizeF(13 * 72.0 / 96);
    return f;
}

// The marker box of a class's name cell: after its indent, 25 wide.
QRectF markerBox(const QRectF &box, const QFont &font, const QString &space) {
    // With the box's left at 100 and an indent measuring 12, the marker runs from 118 to 143.
    return QRectF(box.left() + 6 + QFontMetricsF(font).horizontalAdvance(space), box.top(), 25, box.height());
}

// Works from the whole row and not from the cell's value, as the indent, the marker and the name
// come from different keys of the class.
void paintName(QPainter &p, const QRectF &box, const MosraColumnRendererContext &ctx) {
    if (!ctx.row)
        return;
    const GoodsClassData c = GoodsClassListForm::classOf(*ctx.row);
    const QFont f = nameFont(p.font());
    p.setFont(f);
    const QRectF marker = markerBox(box, f, c.space);
    double x = marker.left();
    if (c.sonCount > 0) {
        // The two glyphs are drawn at different sizes, 20 open and 16 closed, so both are centred
        // in the marker box instead of being placed at its corner.
        const double size = c.expand ? 20 : 16;
        ExIcon::paint(p, QRectF(marker.center().x() - size / 2, marker.center().y() - size / 2, size, size),
                      c.expand ? kExpandedGlyph : kCollapsedGlyph, RGB::primary, size);
    }
    // The marker's 25 are skipped even when none is drawn, so a class without sub-classes has its
    // name in line with its siblings'.
    x += 25;
    p.setPen(ThemeColor::text());
    p.drawText(QRectF(x, box.top(), box.right() - x, box.height()), Qt::AlignVCenter | Qt::AlignLeft, c.name);
}

void paintAction(QPainter &p, const QRectF &box, const MosraColumnRendererContext &ctx) {
    if (!ctx.column)
        return;
    QFont f = p.font();
    f.setPointSizeF(13 * 72.0 / 96);
    p.setFont(f);
    p.setPen(RGB::primary);
    p.drawText(box, Qt::AlignCenter, ctx.column->title);
}

// Makes a column whose cells act as text buttons. Its field is what `onCellTap` tells the actions
// apart by, so it must be one of the constants above.
MosraColumnPtr actionColumn(const QString &title, const QString &field, double width) {
    auto c = MosraColumn::make({.title = title, .field = field, .readOnly = true, .width = width, .minWidth = 40,
                                .titleTextAlign = MosraColumnTextAlign::center, .enableColumnDrag = false,
                                .enableSorting = false, .enableEditingMode = false, .print = false});
    // The cell reads as the action's title whatever the record holds, for these fields carry no
    // data of the class.
    c->formatter = [title](const MosraCell &) -> QVariant { return title; };
    c->cellPainter = paintAction;
    return c;
}

} // namespace
} // namespace goods_class_list_form

GoodsClassListForm::GoodsClassListForm(QWidget *parent)
    : QWidget(parent), tabCols_(std::make_shared<QList<MosraColumnPtr>>()), gridCtrl_(new FormGridController(this)) {
    namespace gclf = goods_class_list_form;
    namespace lfp = list_form_parts;
    setAutoFillBackground(true);
    QPalette ground = palette();
    ground.setColor(QPalette::Window, ThemeColor::scaffoldBackground());
    setPalette(ground);
    auto name = MosraColumn::make({.title = QStringLiteral("分类名称"), .field = gclf::kName, .readOnly = true,
                                   .width = 400, .enableColumnDrag = false, .enableSorting = false,
                                   .enableEditingMode = false});
    name->cellPainter = gclf::paintName;
    tabCols_->append(name);
    tabCols_->append(gclf::actionColumn(QStringLiteral("插入同级"), gclf::kAddBrother, 80));
    tabCols_->append(gclf::actionColumn(QStringLiteral("插入下级"), gclf::kAddChild, 80));
    tabCols_->append(gclf::actionColumn(QStringLiteral("修改"), gclf::kModify, 50));
    tabCols_->append(gclf::actionColumn(QStringLiteral("删除"), gclf::kDelete, 50));
    tabCols_->append(gclf::actionColumn(QStringLiteral("置顶"), gclf::kTop, 50));
    // Every key of the class rides in the rows from the start, also when the
    // firm had no class to learn them from.
    for (const char *key : {"id", "space", "expand", "isSelected", "par_id", "son_count", "sort_id", "std_id"})
        tabCols_->append(lfp::column(QString(), QString::fromLatin1(key), 0, true));

    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(10, 10, 10, 0);
    column->setSpacing(10);
    QPointer<GoodsClassListForm> self(this);
    // The header's button has no row to go by; `drainNames` picks the place when the first name
    // comes in.
    add_ = new AddBaseButton([self] {
        if (self)
            (void)self->insert(std::nullopt, false);
    });
    column->addLayout(lfp::head(QStringLiteral("货品分类"),
                                QStringLiteral("用于管理货品分类，进行分类的增删改和排序调整。双击展开带 + 号的子类。"),
                                gridCtrl_, QStringLiteral("货品分类"), add_));
    // The loader ignores page and page size and asks for the classes under parent 0; deeper levels
    // come in through `toggle`. The callbacks test the guarded pointer because they may be called
    // when the form is already going away.
    grid_ = new FormGrid(
        {.columns = tabCols_,
         .mode = MosraGridMode::select,
         .controller = gridCtrl_,
         .loadData = [](int, int) -> QCoro::Task<QList<FormRecord>> {
             QList<FormRecord> rows;
             auto loading = GoodsClassModel::loadItemList(0);
             for (const GoodsClassData &c : co_await loading)
                 rows.append(rowOf(c));
             co_return rows;
         },
         .pageSize = 0,
         .saveConfigKey = QStringLiteral("goods_class_list_form"),
         .onCellTap = [self](const MosraGridOnCellTapEvent &e) {
             if (self)
                 self->onCellTap(e);
         },
         .onRowDoubleTap = [self](const MosraRowPtr &row, int rowIdx, const MosraColumnPtr &) {
             if (!self || !row)
                 return;
             // A double tap on a class with sub-classes opens or closes it; one without has
             // nothing to open, so the tap renames it.
             if (classOf(*row).sonCount < 1)
                 (void)self->rename(rowIdx);
             else
                 (void)self->toggle(rowIdx);
         }},
        this);
    column->addWidget(grid_, 1);
}

// An id that is missing or not an integer becomes 0 before parsing, so such a row still yields a
// class, and callers get one whose id is 0.
GoodsClassData GoodsClassListForm::classOf(const MosraRow &row) {
    FormRecord map = gridRowMap(row);
    if (!map.contains("id") || !map["id"].is_number_integer())
        map["id"] = 0;
    return GoodsClassData::fromJson(map);
}

FormRecord GoodsClassListForm::rowOf(const GoodsClassData &c) { return c.toJson(); }

// Parses the rows in turn and stops at the first match; -1 tells that the class is not shown,
// which callers must test before using it as an index.
int GoodsClassListForm::indexOf(int classId) const {
    const QList<MosraRowPtr> rows = gridCtrl_->rows();
    for (int i = 0; i < rows.size(); ++i)
        if (classOf(*rows.at(i)).id.get() == classId)
            return i;
    return -1;
}

// Finds where a new sibling of `c` goes: before the next row with the same parent, which steps
// over the descendants between. With rows 1 (parent 0), 2 (parent 1) and 3 (parent 0), class 1
// gives index 2, just before 3. With no such row it is the index right after `c`. For a class not
// shown the search starts at row 0 and falls back to 0.
int GoodsClassListForm::findNearNodeIndex(const GoodsClassData &c) const {
    const QList<MosraRowPtr> rows = gridCtrl_->rows();
    const int k = indexOf(c.id.get());
    for (int i = k + 1; i < rows.size(); ++i)
        if (classOf(*rows.at(i)).parId.value_or(0) == c.parId.value_or(0))
            return i;
    return k + 1;
}

// The column's field selects the action. A tap on a name does something on its marker alone, which
// leaves the rest of the cell to selecting and double taps.
void GoodsClassListForm::onCellTap(const MosraGridOnCellTapEvent &e) {
    namespace gclf = goods_class_list_form;
    if (!e.cell)
        return;
    const QString field = e.cell->column().field;
    if (field == gclf::kAddBrother)
        (void)insert(e.rowIdx, false);
    else if (field == gclf::kAddChild)
        (void)insert(e.rowIdx, true);
    else if (field == gclf::kModify)
        (void)rename(e.rowIdx);
    else if (field == gclf::kDelete)
        (void)remove(e.rowIdx);
    else if (field == gclf::kTop)
        (void)top(e.rowIdx);
    else if (field == gclf::kName && onMarker(e))
        (void)toggle(e.rowIdx);
}

// Whether a tap on a name cell hit its marker (only classes with sub-classes have one).
bool GoodsClassListForm::onMarker(const MosraGridOnCellTapEvent &e) const {
    namespace gclf = goods_class_list_form;
    MosraGrid *view = grid_ ? grid_->grid() : nullptr;
    const auto rows = gridCtrl_->rows();
    // The grid's view or its state may not be there yet, and the tapped row may have gone; all of
    // these count as a miss.
    if (!view || !view->stateManager() || e.rowIdx < 0 || e.rowIdx >= rows.size())
        return false;
    const GoodsClassData c = classOf(*rows.at(e.rowIdx));
    const auto columnIdx = view->stateManager()->columnIndex(e.cell->column());
    const auto box = columnIdx ? view->cellRect(*columnIdx, e.rowIdx) : std::nullopt;
    if (c.sonCount <= 0 || !box)
        return false;
    // The tap comes in screen coordinates and the cell's box in the grid's, so the point is mapped
    // first. The box comes from the same helper as the painted marker; a change to one place would
    // otherwise make taps miss what is drawn.
    return gclf::markerBox(*box, gclf::nameFont(view->font()), c.space).contains(view->mapFromGlobal(e.globalPosition));
}

// Expects a valid row index, which `toggle` has checked. `c` is a copy, so the closed state
// reaches the grid through `updateRow`.
void GoodsClassListForm::collapse(int rowIdx, GoodsClassData c) {
    c.expand = false;
    QList<MosraRowPtr> rows = gridCtrl_->rows();
    gridCtrl_->updateRow(rowOf(c), rows.at(rowIdx));
    // every visible descendant goes, however deep
    QList<MosraRowPtr> gone;
    // Rows are in depth-first order, so descendants directly follow their class. Collapsing 1 in
    // the rows 1 (parent 0), 2 (parent 1), 3 (parent 2), 4 (parent 0) starts with {1}, takes 2 and
    // then 3 as the set grows, and stops at 4, whose parent 0 is not in it.
    QSet<int> parents{c.id.get()};
    for (int i = rowIdx + 1; i < rows.size(); ++i) {
        const GoodsClassData d = classOf(*rows.at(i));
        if (!parents.contains(d.parId.value_or(0)))
            break;
        parents.insert(d.id.get());
        gone.append(rows.at(i));
    }
    // Deleting waits until the scan is over and goes by row pointers, so removing rows cannot
    // shift the indexes being walked.
    if (!gone.isEmpty())
        gridCtrl_->deleteRow(gone);
}

// Closing is immediate, while opening has to load the children first. They are fetched anew on
// each opening, since collapsing drops their rows.
QCoro::Task<> GoodsClassListForm::toggle(int rowIdx) {
    const QList<MosraRowPtr> rows = gridCtrl_->rows();
    if (rowIdx < 0 || rowIdx >= rows.size())
        co_return;
    GoodsClassData c = classOf(*rows.at(rowIdx));
    currItem_ = c;
    if (c.expand) {
        collapse(rowIdx, c);
        co_return;
    }
    QPointer<GoodsClassListForm> self(this);
    // The row itself is kept over the load, because rows added or removed meanwhile would make the
    // index point at another class.
    const MosraRowPtr row = rows.at(rowIdx);
    auto loading = GoodsClassModel::loadItemList(c.id.get());
    QList<GoodsClassData> children = co_await loading;
    if (!self)
        co_return;
    c.expand = true;
    gridCtrl_->updateRow(rowOf(c), row);
    QList<FormRecord> records;
    for (GoodsClassData &child : children) {
        // The indent is built here from the parent's: a child has one step more than its parent, a
        // grandchild two.
        child.space = c.space + kIndent;
        records.append(rowOf(child));
    }
    // The position is looked up again after the load; -1 means the row has left the grid, and then
    // the children have no place to go.
    const int at = gridCtrl_->rows().indexOf(row);
    if (!records.isEmpty() && at >= 0)
        gridCtrl_->insertRows(records, at + 1);
}

// Asks for a new name, saves it, and touches the grid only once the save has succeeded, so a
// refused name leaves the row as it was.
QCoro::Task<> GoodsClassListForm::rename(int rowIdx) {
    const QList<MosraRowPtr> rows = gridCtrl_->rows();
    if (rowIdx < 0 || rowIdx >= rows.size())
        co_return;
    QPointer<GoodsClassListForm> self(this);
    const MosraRowPtr row = rows.at(rowIdx);
    GoodsClassData c = classOf(*row);
    auto asking = showInputDialog(textView(goods_class_list_form::kNameTitle, TST::primary()),
                                  {.autoSelection = false, .crossAxisAlignment = CrossAxisAlignment::start,
                                   .iniValue = c.name, .maxLength = 20, .textAlign = Qt::AlignLeft});
    const std::optional<QString> name = co_await asking;
    // An empty name is no name; a refused one is not shown.
    if (!self || !name || name->trimmed().isEmpty())
        co_return;
    gridCtrl_->setFocus();
    auto saving = GoodsClassModel::editClass(c.id.get(), *name);
    const bool saved = co_await saving;
    // The row may have been removed or reloaded away during the save; the name is stored then, but
    // there is no row to update.
    if (!self || !saved || !gridCtrl_->rows().contains(row))
        co_return;
    // Read afresh after the waits, so writing the name back does not undo a change of the class's
    // expanded state or sub-class count made in the meantime.
    c = classOf(*row);
    c.name = *name;
    gridCtrl_->updateRow(rowOf(c), row);
}

// Adds one class in one of three places: first among the top classes, as a child of `a`, or as a
// sibling of `a`. `atTop` wins over `child`, and `a` is not looked at in that case. The class is
// created through the model first, and the grid follows only when that gave a result.
QCoro::Task<> GoodsClassListForm::addOne(GoodsClassData a, bool child, bool atTop, QString name) {
    QPointer<GoodsClassListForm> self(this);
    std::optional<GoodsClassData> made;
    if (atTop) {
        auto adding = GoodsClassModel::addClass(0, name);
        made = co_await adding;
    } else if (child) {
        auto adding = GoodsClassModel::addClass(a.id.get(), name);
        made = co_await adding;
    } else {
        // A sibling goes under the parent of `a`, 0 when it has none, and the id of `a` goes along
        // as the reference.
        auto adding = GoodsClassModel::addClass(a.parId.value_or(0), name, a.id.get());
        made = co_await adding;
    }
    if (!self)
        co_return;
    if (!made) {
        Toast::show(QStringLiteral("分类添加失败！"));
        co_return;
    }
    // The row is put together from the typed name and the answer's id and sort keys; parent and
    // indent depend on the place and are filled in below.
    GoodsClassData n;
    n.id = made->id.get();
    n.name = name;
    n.sonCount = 0;
    n.expand = false;
    n.sortId = made->sortId;
    n.stdId = made->stdId;
    if (atTop) {
        n.parId = 0;
        gridCtrl_->insertRows({rowOf(n)}, 0);
        co_return;
    }
    if (!child) {
        n.parId = a.parId.value_or(0);
        // A sibling stands at the same depth, so it takes the indent of `a` unchanged.
        n.space = a.space;
        gridCtrl_->insertRows({rowOf(n)}, findNearNodeIndex(a));
        co_return;
    }
    n.parId = a.id.get();
    n.space = a.space + kIndent;
    // `a` is a copy from when the dialog opened, so the parent is looked up by id and its present
    // state read from the row. If it is no longer shown, the new class needs no row either.
    const int at = indexOf(a.id.get());
    if (at < 0)
        co_return;
    GoodsClassData current = classOf(*gridCtrl_->rows().at(at));
    if (!current.expand) {
        // A closed parent is opened by `toggle`, whose load brings in the new class with the
        // others, so inserting it here too would show it twice. The count is raised first so that
        // a former leaf, going from 0 to 1, gets its marker.
        current.sonCount += 1;
        gridCtrl_->updateRow(rowOf(current), gridCtrl_->rows().at(at));
        co_await toggle(at);
        co_return;
    }
    // An open parent already shows its children, so the new row is inserted directly, its place
    // found from the parent's next sibling.
    gridCtrl_->insertRows({rowOf(n)}, findNearNodeIndex(current));
}

// Empties the queue one name at a time, so the adds reach the model in the order typed. A call
// while another is at work returns at once, as the running loop will take the new name too.
QCoro::Task<> GoodsClassListForm::drainNames() {
    QPointer<GoodsClassListForm> self(this);
    if (adding_.running)
        co_return;
    adding_.running = true;
    // The guarded pointer is tested before the queue on each round, since the form may have gone
    // during the last add.
    while (self && !adding_.names.isEmpty()) {
        const QString name = adding_.names.takeFirst();
        // The header's anchor is the last row when the first name arrives, kept for the next ones.
        if (!adding_.anchor && !adding_.atTop) {
            const QList<MosraRowPtr> rows = gridCtrl_->rows();
            // With an empty grid there is no row to stand beside, and this stays so for the whole
            // dialog: X and then Y both go in at row 0, leaving Y above X.
            if (rows.isEmpty())
                adding_.atTop = true;
            else
                adding_.anchor = classOf(*rows.last());
        }
        // The blank class is passed only together with `atTop`, where `addOne` does not read it.
        co_await addOne(adding_.anchor.value_or(GoodsClassData{}), adding_.child, adding_.atTop, name);
    }
    if (self)
        adding_.running = false;
}

// Opens a dialog that can hand over several names and sets up where they go. While names from an
// earlier dialog are still being added the call does nothing, as resetting `adding_` would drop
// them.
QCoro::Task<> GoodsClassListForm::insert(std::optional<int> rowIdx, bool child) {
    QPointer<GoodsClassListForm> self(this);
    if (adding_.running)
        co_return;
    adding_ = {};
    adding_.child = child;
    if (rowIdx) {
        const QList<MosraRowPtr> rows = gridCtrl_->rows();
        if (*rowIdx < 0 || *rowIdx >= rows.size())
            co_return;
        // The anchor is copied once, so all names from this dialog are placed relative to the same
        // class, however the rows move.
        adding_.anchor = classOf(*rows.at(*rowIdx));
    }
    auto onInput = [self](const QString &name) {
        if (!self || name.trimmed().isEmpty())
            return;
        // Queue first, then drain: if a drain is running, this name is picked up by its loop. The
        // dialog is not held up by the add and can take the next name.
        self->adding_.names.append(name);
        auto draining = self->drainNames();
        Q_UNUSED(draining);
    };
    auto asking = showInputDialogContinue(onInput, textView(goods_class_list_form::kNameTitle, TST::primary()),
                                          {.maxLength = 100, .textAlign = Qt::AlignLeft});
    // "新增" hands its name to onInput too before closing with it.
    co_await asking;
}

// Asks twice for a class with sub-classes, once about them and once about the class itself; a no
// to either ends it with nothing deleted.
QCoro::Task<> GoodsClassListForm::remove(int rowIdx) {
    const QList<MosraRowPtr> rows = gridCtrl_->rows();
    if (rowIdx < 0 || rowIdx >= rows.size())
        co_return;
    QPointer<GoodsClassListForm> self(this);
    const GoodsClassData c = classOf(*rows.at(rowIdx));
    if (c.sonCount > 0) {
        auto first = showConfirmDialog(QStringLiteral("分类含有下级分类，是否一并删除？"));
        if (!co_await first || !self)
            co_return;
    }
    auto asking = showConfirmDialog(QStringLiteral("确认删除当前分类【") + c.name + QStringLiteral("】？"));
    if (!co_await asking || !self)
        co_return;
    auto deleting = GoodsClassModel::delClass(c.id.get());
    // The answer is the reason for a refusal, and an empty one means the delete went through.
    const QString refused = co_await deleting;
    if (!self)
        co_return;
    if (refused.isEmpty()) {
        // A reload is used because the delete may take sub-classes along and change the parent's
        // count, which removing one row would not show.
        reload();
        co_return;
    }
    // Refused: the reason, with a way to the settings that may allow it.
    auto *card = new QWidget;
    card->setObjectName(QStringLiteral("refusedDelete"));
    auto *col = new QVBoxLayout(card);
    col->setContentsMargins(30, 30, 30, 30);
    col->setSpacing(16);
    col->addWidget(textView(QStringLiteral("提示"), TST::title()), 0, Qt::AlignHCenter);
    col->addWidget(textView(refused, TST::content()), 0, Qt::AlignHCenter);
    auto *buttons = new QHBoxLayout;
    auto *settings = new ExButton({.text = QStringLiteral("去系统设置"),
                                   .textStyle = {.fontSize = 13.6, .color = RGB::primary},
                                   .borderColor = RGB::primary,
                                   .onPressed = [card] {
                                       if (ModalRoute *r = ModalRoute::of(card))
                                           r->close(true);
                                   },
                                   .width = 100,
                                   .height = 32});
    auto *ok = new ExButton({.text = QStringLiteral("晓得了"),
                             .textStyle = TST::onPrimary(),
                             .color = RGB::primary,
                             .onPressed = [card] {
                                 if (ModalRoute *r = ModalRoute::of(card))
                                     r->close(false);
                             },
                             .width = 100,
                             .height = 32});
    buttons->addWidget(settings);
    buttons->addWidget(ok);
    col->addLayout(buttons);
    auto tips = showTipsDialog<bool>({.textWidget = card});
    // The buttons close the dialog with true for the settings and false for the plain
    // acknowledgement; closing it without an answer counts as false.
    const std::optional<bool> goSettings = co_await tips;
    if (self && goSettings.value_or(false)) {
        auto opening = Routes::inst().toNamed(QStringLiteral("SysConfigPage"));
        co_await opening;
    }
}

// Moves a class to the front among those of its own parent, 0 standing for the top level, and
// reloads to take over the new order.
QCoro::Task<> GoodsClassListForm::top(int rowIdx) {
    const QList<MosraRowPtr> rows = gridCtrl_->rows();
    if (rowIdx < 0 || rowIdx >= rows.size())
        co_return;
    QPointer<GoodsClassListForm> self(this);
    const GoodsClassData c = classOf(*rows.at(rowIdx));
    auto moving = GoodsClassModel::topClass(c.id.get(), c.parId.value_or(0));
    co_await moving;
    if (self)
        reload();
}

// Starts the rebuild and returns without waiting, so callers must not count on the new rows being
// there, nor on row indexes taken before.
void GoodsClassListForm::reload() {
    auto reloading = gridCtrl_->buildGridData(true);
    Q_UNUSED(reloading);
}
