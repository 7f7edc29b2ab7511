/*
 * Builds a grid of warehouses and runs its add, modify and delete as coroutines. The grid's
 * callbacks and the add button start them without waiting. Each opens a page or dialog, suspends
 * until it answers, and then changes just the affected row through gridCtrl_; the list is loaded
 * again only when an added record returns without an id. The form can be destroyed during a
 * suspension, so each coroutine takes a QPointer to the form first and tests it before touching
 * members.
 */
#include "forms/base/warehouse/warehouse_list_form.h"

#include "forms/base/master_list_parts.h"
#include "model/warehouse_model.h"
#include "pages/base/warehouse/warehouse_info_page.h"
#include "util/date_utils.h"
#include "util/firm.h"
#include "widgets/button/preset_buttons.h"
#include "widgets/dialog/dialog_function.h"
#include "widgets/grid/form_grid/form_grid.h"

#include <QPointer>
#include <QVBoxLayout>

WarehouseListForm::WarehouseListForm(QWidget *parent)
    : QWidget(parent), tabCols_(std::make_shared<QList<MosraColumnPtr>>()), gridCtrl_(new FormGridController(this)) {
    namespace ml = master_lists;
    setObjectName(QStringLiteral("WarehouseListForm"));
    ml::paintGround(this);
    tabCols_->append(ml::textColumn(QStringLiteral("仓库名称"), "name"));
    tabCols_->append(ml::textColumn(QStringLiteral("联系电话"), "tel"));
    auto created = ml::textColumn(QStringLiteral("创建时间"), "create_time", 130);
    created->formatter = [](const MosraCell &c) {
        const QString text = c.value().toString();
        return QVariant(readTimeStr(text.isEmpty() ? std::nullopt : std::optional(text), QStringLiteral("yyyy-MM-dd HH:mm")));
    };
    tabCols_->append(created);
    auto status = ml::textColumn(QStringLiteral("状态"), "status");
    status->formatter = [](const MosraCell &c) {
        // Just 1 counts as enabled; a null cell converts to 0 and shows as disabled.
        return QVariant(c.value().toInt() == 1 ? QStringLiteral("启用") : QStringLiteral("停用"));
    };
    tabCols_->append(status);
    // The column reads the id field, because the default is held in the firm's settings and not in
    // the row: with defaultWhseId 3, the row of id 3 gets the tick and the others stay blank.
    auto isDefault = ml::textColumn(QStringLiteral("系统默认仓库"), "id");
    isDefault->formatter = [](const MosraCell &c) {
        // Without the isValid test an invalid value would convert to 0 and could match a default
        // id of 0.
        const bool yes = Firm::config && Firm::config->defaultWhseId.isSet() && c.value().isValid()
                         && c.value().toInt() == Firm::config->defaultWhseId.get();
        return QVariant(yes ? QStringLiteral("√") : QString());
    };
    tabCols_->append(isDefault);

    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(10, 10, 10, 0);
    column->setSpacing(10);
    add_ = new AddBaseButton([this] { addWhse(); });
    column->addLayout(ml::head(QStringLiteral("仓库资料"),
                               QStringLiteral("用于维护你所有仓库的资料，右上角新增，双击可修改。"), {add_}));
    // The load callback ignores both of its arguments: each call asks for the list as a whole.
    grid_ = ml::listGrid({.columns = tabCols_,
                          .controller = gridCtrl_,
                          .load = [](int, int) { return ml::rowsOf(WarehouseModel::loadList()); },
                          .saveConfigKey = QStringLiteral("warehouse_list_form"),
                          .onModify = [this](const MosraRowPtr &row) { modifyWhse(row); },
                          .onDelete = [this](const MosraRowPtr &row) { deleteWhse(row); }},
                         this);
    column->addWidget(grid_, 1);
}

QCoro::Task<> WarehouseListForm::addWhse() {
    QPointer<WarehouseListForm> self(this);
    auto editing = WarehouseInfoPage::open(std::nullopt);
    const std::optional<WhseData> saved = co_await editing;
    if (!self || !saved)
        co_return;
    // Saved without the record coming back: its id is the service's to tell.
    if (!saved->id) {
        co_await gridCtrl_->buildGridData(true);
        co_return;
    }
    // Index 0 puts the new warehouse at the top of the grid.
    gridCtrl_->insertRows({saved->toJson()}, 0);
}

QCoro::Task<> WarehouseListForm::modifyWhse(MosraRowPtr row) {
    if (!row)
        co_return;
    QPointer<WarehouseListForm> self(this);
    auto editing = WarehouseInfoPage::open(WhseData::fromJson(gridRowMap(*row)));
    const std::optional<WhseData> saved = co_await editing;
    if (!self || !saved)
        co_return;
    gridCtrl_->updateRow(master_lists::merged(*row, saved->toJson()), row);
}

QCoro::Task<> WarehouseListForm::deleteWhse(MosraRowPtr row) {
    if (!row)
        co_return;
    QPointer<WarehouseListForm> self(this);
    const WhseData whse = WhseData::fromJson(gridRowMap(*row));
    auto asking = showConfirmDialog(QStringLiteral("确认删除仓库【") + whse.name.value_or(QString()) + QStringLiteral("】"));
    // The id is tested after the answer: a row without one still asks, then ends with nothing
    // deleted.
    if (!co_await asking || !self || !whse.id)
        co_return;
    auto deleting = WarehouseModel::deleteData(*whse.id);
    // A false result leaves the row in the grid.
    if (!co_await deleting || !self)
        co_return;
    gridCtrl_->deleteRow({row});
}
