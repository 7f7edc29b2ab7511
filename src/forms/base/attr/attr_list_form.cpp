/*
 * Shows attribute types in a paged grid and runs their add, edit and delete dialogs as coroutines.
 * The grid pulls its rows through loadTypes, which turns each model record into JSON, and a row is
 * turned back into an AttrTypeData when it is edited or deleted. Every change ends by rebuilding
 * the grid from the model, so no row is patched in place. Button and grid callbacks start the
 * coroutines without awaiting them.
 */
#include "forms/base/attr/attr_list_form.h"

#include "forms/base/list_form_parts.h"
#include "model/attr_model.h"
#include "pages/base/attribute/attr_info_page.h"
#include "util/theme.h"
#include "widgets/button/preset_buttons.h"
#include "widgets/dialog/dialog_function.h"
#include "widgets/grid/form_grid/form_grid.h"
#include "widgets/grid/mosra_grid/model/mosra_cell.h"
#include "widgets/text/super_rich_text.h"

#include <QHBoxLayout>
#include <QPointer>
#include <QVBoxLayout>

namespace attr_list_form {
namespace {

constexpr double kNewTypeWidth = 600;
// The result code of deleteAttrType on which deleteType asks a second time, because goods still
// use the type.
constexpr int kTypeUsed = -2;

// One page of attribute types as grid records. The record keys come from toJson(), and the column
// fields set in the constructor have to match them.
QCoro::Task<QList<FormRecord>> loadTypes(int page, int pageSize) {
    QList<FormRecord> rows;
    auto loading = AttrModel::loadAttrType(page, pageSize);
    const QList<AttrTypeData> types = co_await loading;
    for (const auto &t : types)
        rows.append(t.toJson());
    co_return rows;
}

} // namespace
} // namespace attr_list_form

AttrListForm::AttrListForm(QWidget *parent)
    : QWidget(parent), tabCols_(std::make_shared<QList<MosraColumnPtr>>()), gridCtrl_(new FormGridController(this)) {
    namespace alf = attr_list_form;
    namespace lfp = list_form_parts;
    tabCols_->append(lfp::column(QStringLiteral("类型名称"), QStringLiteral("name"), 200));
    auto multi = lfp::column(QStringLiteral("多选属性"), QStringLiteral("multi"), 100);
    // The cell keeps its raw value and only the shown text changes, so modifyType still reads the
    // original flag back from the row.
    multi->formatter = [](const MosraCell &cell) {
        return QVariant(cell.value().toBool() ? QStringLiteral("多选") : QStringLiteral("单选"));
    };
    tabCols_->append(multi);
    tabCols_->append(lfp::column(QStringLiteral("明细"), QStringLiteral("attr_names"), 600));
    // Hidden, but needed: edit and delete rebuild the type from the row's cells, and deleteType
    // stops when the id is missing.
    tabCols_->append(lfp::column(QString(), QStringLiteral("id"), 80, true));

    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(10, 10, 10, 0);
    column->setSpacing(10);
    add_ = new AddBaseButton([this] { (void)addType(); });
    column->addLayout(lfp::head(QStringLiteral("辅助属性管理"),
                                QStringLiteral("用于管理货品的辅助属性及其对应的明细。例如管理货品的品牌、产地、成分等，在数据统计及打印时常用"),
                                gridCtrl_, QStringLiteral("属性资料"), add_));

    grid_ = new FormGrid(
        {.columns = tabCols_,
         .mode = MosraGridMode::select,
         .controller = gridCtrl_,
         .loadData = [](int page, int pageSize) { return alf::loadTypes(page, pageSize); },
         .pageSize = 50,
         .actions = {ActionColumn::del, ActionColumn::modify},
         .saveConfigKey = QStringLiteral("att_list_form"),
         .onRowDoubleTap = [this](const MosraRowPtr &row, int, const MosraColumnPtr &) { (void)modifyType(row); },
         .onModify = [this](const MosraRowPtr &row, int) { (void)modifyType(row); },
         .onDelete = [this](const MosraRowPtr &row) { (void)deleteType(row); }},
        this);
    column->addWidget(grid_, 1);
}

QCoro::Task<> AttrListForm::addType() {
    auto editing = AttrInfoPage::open(InfoAction::ADD, AttrTypeData{}, attr_list_form::kNewTypeWidth);
    co_await list_form_parts::reloadIfSaved(this, gridCtrl_, std::move(editing));
}

// Edits a copy built from the row's cells; the grid is handed over for a reload rather than the
// row being updated.
QCoro::Task<> AttrListForm::modifyType(MosraRowPtr row) {
    if (!row)
        co_return;
    auto editing = AttrInfoPage::open(InfoAction::EDIT, AttrTypeData::fromJson(gridRowMap(*row)));
    co_await list_form_parts::reloadIfSaved(this, gridCtrl_, std::move(editing));
}

QCoro::Task<> AttrListForm::deleteType(MosraRowPtr row) {
    if (!row)
        co_return;
    // Copied out of the row before the first wait, so the name and id stay available whatever
    // happens to the grid meanwhile.
    const AttrTypeData type = AttrTypeData::fromJson(gridRowMap(*row));
    QPointer<AttrListForm> self(this);
    auto asking = showConfirmDialog(QStringLiteral("确认删除【") + type.name.value_or(QString())
                                    + QStringLiteral("】及其所有的明细"));
    // The form may be closed while the dialog is open, so self is tested after each wait and
    // before any member is used.
    if (!co_await asking || !self || !type.id)
        co_return;
    auto deleting = AttrModel::deleteAttrType(*type.id);
    const int code = co_await deleting;
    if (!self)
        co_return;
    // The first call was made without force. On this code the user is asked again, and agreeing
    // repeats the call with true; declining leaves the grid as it is.
    if (code == attr_list_form::kTypeUsed) {
        auto again = showConfirmDialog(QStringLiteral("有货品使用了此类属性，确认删除此类属性及所有货品涉及的属性?"));
        if (!co_await again || !self)
            co_return;
        auto forcing = AttrModel::deleteAttrType(*type.id, true);
        co_await forcing;
        if (!self)
            co_return;
    }
    // Reached after any other result code too, so the grid shows what the model now returns.
    auto reloading = gridCtrl_->buildGridData(true);
    co_await reloading;
}
