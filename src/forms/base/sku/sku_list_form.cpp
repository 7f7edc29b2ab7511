/*
 * Shows the groups of one kind, chosen by a type id, in a paged grid with adding, editing and
 * deleting. The id and its name are set at construction: the name goes into the titles, the id
 * into the load, edit and delete calls. Edit and delete rebuild the group from the grid row, and
 * the grid is loaded again afterwards instead of being patched.
 */
#include "forms/base/sku/sku_list_form.h"

#include "forms/base/list_form_parts.h"
#include "model/sku_model.h"
#include "pages/base/sku/sku_info_page.h"
#include "util/theme.h"
#include "widgets/button/preset_buttons.h"
#include "widgets/dialog/dialog_function.h"
#include "widgets/grid/form_grid/form_grid.h"
#include "widgets/text/super_rich_text.h"

#include <QHBoxLayout>
#include <QPointer>
#include <QVBoxLayout>

namespace sku_list_form {
namespace {

// Passed only when editing; adding leaves the page's height at its default.
constexpr double kEditorHeight = 640;

// Takes plain numbers and nothing of the form, so a load still running when the form closes
// touches none of its members. Note that the service wants the type id last.
QCoro::Task<QList<FormRecord>> loadGroups(int typeId, int page, int pageSize) {
    QList<FormRecord> rows;
    auto loading = SkuModel::loadGroupList(page, pageSize, typeId);
    const QList<SkuGroupData> groups = co_await loading;
    for (const auto &g : groups)
        rows.append(g.toJson());
    co_return rows;
}

} // namespace
} // namespace sku_list_form

SkuListForm::SkuListForm(int typeId, QWidget *parent)
    : QWidget(parent), typeId_(typeId), typeName_(SkuType::nameOf(typeId)),
      tabCols_(std::make_shared<QList<MosraColumnPtr>>()), gridCtrl_(new FormGridController(this)) {
    namespace slf = sku_list_form;
    namespace lfp = list_form_parts;
    tabCols_->append(lfp::column(typeName_ + QStringLiteral("组名称"), QStringLiteral("group_name"), 200));
    tabCols_->append(lfp::column(QStringLiteral("明细"), QStringLiteral("sku_str"), 600));
    // These columns have no title to show, but the rows must carry their values: modifyGroup and
    // deleteGroup have nothing but the row to rebuild a group from.
    for (const char *hidden : {"group_id", "sku_list"})
        tabCols_->append(lfp::column(QString(), QString::fromLatin1(hidden), 80, true));

    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(10, 10, 10, 0);
    column->setSpacing(10);
    add_ = new AddBaseButton([this] { (void)addGroup(); });
    column->addLayout(lfp::head(typeName_ + QStringLiteral("管理"),
                                QStringLiteral("用于管理货品的") + typeName_ + QStringLiteral("及其对应的明细。"), gridCtrl_,
                                typeName_ + QStringLiteral("资料"), add_));

    // With 50 groups to a page, 120 groups would take three loads: 50, 50 and 20. The loader
    // copies the type id instead of capturing the form, unlike the action callbacks, which need
    // the form's methods.
    grid_ = new FormGrid(
        {.columns = tabCols_,
         .mode = MosraGridMode::select,
         .controller = gridCtrl_,
         .loadData = [typeId](int page, int pageSize) { return slf::loadGroups(typeId, page, pageSize); },
         .pageSize = 50,
         .actions = {ActionColumn::del, ActionColumn::modify},
         .saveConfigKey = QStringLiteral("sku_list_form"),
         .onRowDoubleTap = [this](const MosraRowPtr &row, int, const MosraColumnPtr &) { (void)modifyGroup(row); },
         .onModify = [this](const MosraRowPtr &row, int) { (void)modifyGroup(row); },
         .onDelete = [this](const MosraRowPtr &row) { (void)deleteGroup(row); }},
        this);
    column->addWidget(grid_, 1);
}

QCoro::Task<> SkuListForm::addGroup() {
    SkuGroupData group;
    // A new group starts with a placeholder name, so the editor does not open on a blank one.
    group.groupName = QStringLiteral("未命名");
    auto editing = SkuInfoPage::open(std::move(group), InfoAction::ADD, typeId_, typeName_);
    // The form is turned into a guarded pointer and the controller is read before the wait begins,
    // so the helper never has to reach through a form that was closed. The task is moved because
    // it cannot be copied.
    co_await list_form_parts::reloadIfSaved(this, gridCtrl_, std::move(editing));
}

QCoro::Task<> SkuListForm::modifyGroup(MosraRowPtr row) {
    if (!row)
        co_return;
    auto editing = SkuInfoPage::open(SkuGroupData::fromJson(gridRowMap(*row)), InfoAction::EDIT, typeId_, typeName_,
                                     sku_list_form::kEditorHeight);
    co_await list_form_parts::reloadIfSaved(this, gridCtrl_, std::move(editing));
}

QCoro::Task<> SkuListForm::deleteGroup(MosraRowPtr row) {
    if (!row)
        co_return;
    // Taken before the question is asked, so the confirmed name and the deleted id belong
    // together.
    const SkuGroupData group = SkuGroupData::fromJson(gridRowMap(*row));
    QPointer<SkuListForm> self(this);
    auto asking = showConfirmDialog(QStringLiteral("确认删除【") + group.groupName.value_or(QString())
                                    + QStringLiteral("】及其所有的明细"));
    if (!co_await asking || !self)
        co_return;
    // A group without an id has nothing to delete at the service, yet the grid is still reloaded
    // below.
    if (group.groupId) {
        auto deleting = SkuModel::deleteSkuGroup(typeId_, *group.groupId);
        co_await deleting;
        // The deletion is a second wait in which the form can close, and gridCtrl_ below is read
        // through the form.
        if (!self)
            co_return;
    }
    // Reloaded whatever the service answered.
    auto reloading = gridCtrl_->buildGridData(true);
    co_await reloading;
}
