/*
 * Lists the shops in a grid and adds, renames and deletes them through ShopModel. Adding and
 * renaming share postShopInfo, which asks for the name and saves it; the caller then puts the
 * returned record into the grid. Deleting asks first and removes the row only after the model
 * reports success. The three row coroutines hold a QPointer and check it after waiting, since the
 * form may be destroyed while a dialog or a request is pending.
 */
#include "forms/base/warehouse/shop_list_form.h"

#include "forms/base/master_list_parts.h"
#include "model/shop_model.h"
#include "widgets/button/preset_buttons.h"
#include "widgets/dialog/dialog_function.h"
#include "widgets/dialog/input_dialog.h"
#include "widgets/grid/form_grid/form_grid.h"

#include <QPointer>
#include <QVBoxLayout>

ShopListForm::ShopListForm(QWidget *parent)
    : QWidget(parent), tabCols_(std::make_shared<QList<MosraColumnPtr>>()), gridCtrl_(new FormGridController(this)) {
    namespace ml = master_lists;
    setObjectName(QStringLiteral("ShopListForm"));
    ml::paintGround(this);
    tabCols_->append(ml::textColumn(QStringLiteral("店铺名称"), "name", 200));
    auto sys = ml::textColumn(QStringLiteral("系统"), "sys");
    sys->formatter = [](const MosraCell &c) { return QVariant(c.value().toBool() ? QStringLiteral("√") : QString()); };
    tabCols_->append(sys);

    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(10, 10, 10, 0);
    column->setSpacing(10);
    add_ = new AddBaseButton([this] { addShop(); });
    column->addLayout(ml::head(QStringLiteral("店铺资料"),
                               QStringLiteral("店铺资料用于划分你企业不同的资金核算机构，系统的业务数据将按照【员工】所属店铺进行划分，"
                                              "产生不同的财务核算报表。"),
                               {add_}));
    grid_ = ml::listGrid({.columns = tabCols_,
                          .controller = gridCtrl_,
                          .load = [](int, int) { return ml::rowsOf(ShopModel::loadList()); },
                          .saveConfigKey = QStringLiteral("shop_list_form"),
                          .onModify = [this](const MosraRowPtr &row) { modifyShop(row); },
                          .onDelete = [this](const MosraRowPtr &row) { deleteShop(row); }},
                         this);
    column->addWidget(grid_, 1);
}

// Gives nullopt when the dialog is cancelled, otherwise whatever the save returns, so callers
// cannot tell a cancel from a save without a result. The shop is taken by value and lives on in
// the coroutine while the dialog is open.
QCoro::Task<std::optional<ShopListData>> ShopListForm::postShopInfo(ShopListData shop) {
    auto *title = textView(QStringLiteral("请输入店铺名称"), {.fontSize = 14.2, .color = ThemeColor::text()});
    InputDialogArgs args{.autoSelection = false,
                         .crossAxisAlignment = CrossAxisAlignment::start,
                         .iniValue = shop.name.value_or(QString()),
                         .maxLength = kNameMax,
                         .textAlign = Qt::AlignLeft};
    auto asking = showInputDialog(title, std::move(args));
    const std::optional<QString> name = co_await asking;
    if (!name)
        co_return std::nullopt;
    shop.name = *name;
    // The id tells a new shop from an existing one: addShop passes an empty record, so it is
    // unset, while modifyShop passes the id from the row.
    auto saving = ShopModel::saveInfo(*name, {.id = shop.id});
    co_return co_await saving;
}

QCoro::Task<> ShopListForm::addShop() {
    QPointer<ShopListForm> self(this);
    auto posting = postShopInfo(ShopListData());
    const std::optional<ShopListData> saved = co_await posting;
    if (!self || !saved)
        co_return;
    // Saved without the record coming back: its id is the service's to tell.
    if (!saved->id) {
        // The load puts the new shop into the grid with its id, without which deleteShop could do
        // nothing for that row.
        co_await gridCtrl_->buildGridData(true);
        co_return;
    }
    gridCtrl_->appendRows({saved->toJson()});
}

QCoro::Task<> ShopListForm::modifyShop(MosraRowPtr row) {
    if (!row)
        co_return;
    QPointer<ShopListForm> self(this);
    auto posting = postShopInfo(ShopListData::fromJson(gridRowMap(*row)));
    const std::optional<ShopListData> saved = co_await posting;
    if (!self || !saved)
        co_return;
    // The saved record is combined with the row's present values before the row is updated.
    gridCtrl_->updateRow(master_lists::merged(*row, saved->toJson()), row);
}

QCoro::Task<> ShopListForm::deleteShop(MosraRowPtr row) {
    if (!row)
        co_return;
    QPointer<ShopListForm> self(this);
    const ShopListData shop = ShopListData::fromJson(gridRowMap(*row));
    auto asking = showConfirmDialog(QStringLiteral("确认删除【") + shop.name.value_or(QString()) + QStringLiteral("】"));
    // The order matters: the answer is awaited first, and only then is self tested, because the
    // form can vanish while the dialog is open. A shop without an id is not sent to the service.
    if (!co_await asking || !self || !shop.id)
        co_return;
    auto deleting = ShopModel::deleteData(*shop.id);
    // self is tested after the request for the same reason, as gridCtrl_ belongs to the form.
    if (!co_await deleting || !self)
        co_return;
    gridCtrl_->deleteRow({row});
}
