/*
 * Shows the staff list in a grid and runs adding, editing and deleting from it. The constructor
 * fills the shared column list and then hands it to the grid, whose callbacks lead to the
 * coroutines below. Each coroutine waits for a page or dialog, makes sure the form still exists,
 * and after a success has the controller load the list again instead of patching single rows.
 */
#include "forms/base/owner/owner_list_form.h"

#include "forms/base/master_list_parts.h"
#include "model/owner_model.h"
#include "pages/base/owner/owner_info_page.h"
#include "widgets/button/preset_buttons.h"
#include "widgets/dialog/dialog_function.h"
#include "widgets/grid/form_grid/form_grid.h"

#include <QPointer>
#include <QVBoxLayout>

OwnerListForm::OwnerListForm(QWidget *parent)
    : QWidget(parent), tabCols_(std::make_shared<QList<MosraColumnPtr>>()), gridCtrl_(new FormGridController(this)) {
    namespace ml = master_lists;
    setObjectName(QStringLiteral("OwnerListForm"));
    ml::paintGround(this);
    *tabCols_ = {ml::textColumn(QStringLiteral("账号"), "code", 100),
                 ml::textColumn(QStringLiteral("名称"), "name", 80),
                 ml::textColumn(QStringLiteral("所属店铺"), "shop_name", 100),
                 ml::textColumn(QStringLiteral("电话"), "tel", 100),
                 ml::checkColumn(QStringLiteral("管理员"), "admin", 100),
                 ml::checkColumn(QStringLiteral("登录系统"), "login", 80),
                 ml::checkColumn(QStringLiteral("改单据"), "modify_bill", 80),
                 ml::checkColumn(QStringLiteral("改价格"), "modify_sale_price", 80),
                 ml::checkColumn(QStringLiteral("查看成本"), "view_cost_price", 80),
                 ml::checkColumn(QStringLiteral("他人单据"), "view_other_bill", 80)};

    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(10, 10, 10, 0);
    column->setSpacing(10);
    // The returned task is dropped: a QCoro task starts at once and runs on without its handle, so
    // the click handler need not wait.
    add_ = new AddBaseButton([this] { addOwner(); });
    auto *print = new PrintReportButton({.controller = gridCtrl_, .title = QStringLiteral("员工资料")});
    column->addLayout(ml::head(QStringLiteral("员工资料"),
                               QStringLiteral("用于设定本系统的业务员、操作员及权限等, 双击修改和查看详情。"), {print, add_}));
    // The loader ignores both page arguments, because listGrid sets a page size of 0 and rowsOf
    // turns the whole list into rows.
    grid_ = ml::listGrid({.columns = tabCols_,
                          .controller = gridCtrl_,
                          .load = [](int, int) { return ml::rowsOf(OwnerModel::loadList()); },
                          .saveConfigKey = QStringLiteral("owner_list_form"),
                          .onModify = [this](const MosraRowPtr &row) { modifyOwner(row); },
                          .onDelete = [this](const MosraRowPtr &row) { deleteOwner(row); }},
                         this);
    column->addWidget(grid_, 1);
}

QCoro::Task<> OwnerListForm::addOwner() {
    QPointer<OwnerListForm> self(this);
    auto editing = OwnerInfoPage::open(std::nullopt);
    // The order matters: && awaits the page first and reads self afterwards, when the form may
    // already have been closed.
    if (co_await editing && self)
        co_await gridCtrl_->buildGridData(true);
}

QCoro::Task<> OwnerListForm::modifyOwner(MosraRowPtr row) {
    if (!row)
        co_return;
    QPointer<OwnerListForm> self(this);
    auto editing = OwnerInfoPage::open(OwnerData::fromJson(gridRowMap(*row)));
    if (co_await editing && self)
        co_await gridCtrl_->buildGridData(true);
}

QCoro::Task<> OwnerListForm::deleteOwner(MosraRowPtr row) {
    if (!row)
        co_return;
    QPointer<OwnerListForm> self(this);
    // Read before the dialog opens, so the name asked about and the id deleted come from the same
    // record, whatever happens to the grid meanwhile.
    const OwnerData owner = OwnerData::fromJson(gridRowMap(*row));
    auto asking = showConfirmDialog(QStringLiteral("确认删除员工【") + owner.name.value_or(QString()) + QStringLiteral("】"));
    // A record without an id ends here too, since the service call below needs one to dereference.
    if (!co_await asking || !self || !owner.id)
        co_return;
    auto deleting = OwnerModel::deleteData(*owner.id);
    // A deletion that reports failure leaves the grid as it is.
    if (co_await deleting && self)
        co_await gridCtrl_->buildGridData(true);
}
