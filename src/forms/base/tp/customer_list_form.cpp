/*
 * Shows the customers page by page in a grid and keeps single rows up to date after an add, a
 * change or a delete. A search or a filter instead changes what the form holds, searchStr or
 * model.drawerData, and then calls reload, which makes the grid run its load callback again. Add
 * and modify open CustomerInfoPage and take the saved record from its result, while delete is
 * handed to the routine shared with the supplier list. Callbacks and coroutines go through a
 * QPointer, because the form may be gone by the time they run or resume.
 */
#include "forms/base/tp/customer_list_form.h"

#include "forms/base/base_list_head.h"
#include "forms/base/tp/tp_list_parts.h"

#include "pages/base/customer/customer_info_page.h"
#include "pages/base/customer/customer_list_filter.h"
#include "util/date_utils.h"
#include "util/firm.h"
#include "util/theme.h"
#include "widgets/button/ex_button.h"
#include "widgets/button/preset_buttons.h"
#include "widgets/dialog/custom_dialog.h"
#include "widgets/dialog/dialog_function.h"
#include "widgets/editor/search_editor.h"
#include "widgets/grid/mosra_grid/model/mosra_cell.h"
#include "widgets/grid/mosra_grid/model/mosra_row.h"
#include "widgets/grid/mosra_grid/helper/linked_scroll_controller.h"
#include "widgets/grid/mosra_grid/manager/mosra_grid_scroll_controller.h"
#include "widgets/grid/mosra_grid/manager/mosra_grid_state_manager.h"
#include "widgets/routes/form_routes.h"
#include "widgets/text/super_rich_text.h"

#include <QHBoxLayout>
#include <QVBoxLayout>

namespace customer_list_form {
namespace {
constexpr const char *kLayoutKey = "customer_list_form";
// A null cell becomes an empty string, which the birthday formatter then passes on to readTimeStr.
QString custCellText(const MosraCell &cell) { return cell.value().isNull() ? QString() : cell.value().toString(); }
} // namespace
} // namespace customer_list_form

// Returns a fresh list at each call and needs no form, being static. The fields named here are
// keys of the records that the load callback makes with CustomerData::toJson.
FormGridColumns CustomerListForm::buildColumns() {
    using tp_list::moneyColumn;
    using tp_list::textColumn;
    auto cols = std::make_shared<QList<MosraColumnPtr>>();
    cols->append(MosraColumn::make({.field = QStringLiteral("img"), .type = MosraColumnType::image(), .width = 30,
                                    .minWidth = 30, .print = false}));
    auto name = textColumn("name", "客户名称", 300);
    name->minWidth = 220;
    cols->append(name);
    cols->append(textColumn("tel", "联系电话", 120));
    cols->append(tp_list::createTimeColumn());
    cols->append(textColumn("level_name", "报价类型", 120));
    cols->append(moneyColumn("ini_debt", "期初应收", 100));
    cols->append(moneyColumn("debt", "累计应收", 100));
    auto birthday = textColumn("birthday", "生日", 80);
    // Drops the year from what is shown: a birthday of 1990-05-21 reads 05-21. The cell's value
    // itself stays as it was.
    birthday->formatter = [](const MosraCell &c) -> QVariant {
        return readTimeStr(customer_list_form::custCellText(c), QStringLiteral("MM-dd"));
    };
    cols->append(birthday);
    cols->append(textColumn("owner_name", "业务员", 150));
    cols->append(textColumn("comment", "备注", 120));
    cols->append(tp_list::statusColumn());
    // Neither shown nor printed; the column is there for the id by which a row's customer is
    // known.
    cols->append(MosraColumn::make({.field = QStringLiteral("id"), .hide = true, .print = false}));
    return cols;
}

CustomerListForm::CustomerListForm(QWidget *parent) : QWidget(parent), gridCtrl_(new FormGridController(this)) {
    setObjectName(QStringLiteral("CustomerListForm"));
    QVBoxLayout *root = baseListColumn(this);
    QHBoxLayout *head = baseListHead(QStringLiteral("客户资料"),
                                     QStringLiteral("用于维护你所有客户的资料，拖拽滚动，双击修改，列头排序。"));
    QPointer<CustomerListForm> self(this);
    search_ = new SearchEditor({.onSearch = [self](const QString &text) {
        if (!self)
            return;
        // Must be stored before the reload, since the load callback reads searchStr and is not
        // given the text.
        self->searchStr = text;
        self->reload();
    }});
    head->addWidget(search_);
    filter_ = new ExButton({.text = QStringLiteral("筛选"),
                            .textStyle = {.fontSize = 13.6, .color = RGB::primary},
                            .borderColor = RGB::primary,
                            .onPressed = [self] {
                                if (self)
                                    self->openFilter();
                            },
                            .width = 70,
                            .height = 32});
    head->addWidget(filter_);
    head->addWidget(new PrintReportButton({.controller = gridCtrl_, .title = QStringLiteral("客户资料")}));
    add_ = new AddBaseButton([self] {
        if (self)
            self->addCustomer();
    });
    head->addWidget(add_);
    root->addLayout(head);

    tabCols_ = buildColumns();
    FormGridArgs grid{
        .columns = tabCols_,
        .mode = MosraGridMode::select,
        .controller = gridCtrl_,
        .loadData = [self](int page, int pageSize) -> QCoro::Task<QList<FormRecord>> {
            QList<FormRecord> rows;
            if (!self)
                co_return rows;
            // searchStr is read afresh for each page, so pages loaded later while scrolling follow
            // the same search as the first one.
            const QList<CustomerData> list = co_await self->model.loadCustomerList(page, pageSize, self->searchStr);
            for (const auto &c : list)
                rows.append(c.toJson());
            co_return rows;
        },
        .pageSize = 40,
        .actions = {ActionColumn::number, ActionColumn::modify, ActionColumn::del},
        .saveConfigKey = QString::fromLatin1(customer_list_form::kLayoutKey)};
    // Has to run before grid is moved from in the next statement.
    setRowActions(grid, this, &CustomerListForm::modify, &CustomerListForm::remove);
    grid_ = new FormGrid(std::move(grid), this);
    root->addWidget(grid_, 1);
}

// The load is started but not awaited, so reload can return before the new rows are in the grid.
void CustomerListForm::reload() { gridCtrl_->buildGridData(true); }

QCoro::Task<> CustomerListForm::openFilter() {
    QPointer<CustomerListForm> self(this);
    // The filter gets a pointer to the form's own drawerData, so the dialog's result carries no
    // filter values and only decides whether to reload.
    auto *filter = new CustomerListFilter(&model.drawerData);
    ScaffoldDialogArgs frame{.height = 640, .width = 480};
    const auto result = co_await showScaffoldDialog<bool>(filter, std::move(frame));
    if (!self || !result)
        co_return;
    reload();
}

QCoro::Task<> CustomerListForm::addCustomer() {
    QPointer<CustomerListForm> self(this);
    const std::any result = co_await Routes::inst().to(new CustomerInfoPage(std::nullopt, true));
    if (!self)
        co_return;
    // Null when the page closed without handing back a customer; the grid then stays as it is.
    if (const auto *c = std::any_cast<CustomerData>(&result)) {
        gridCtrl_->insertRows({c->toJson()}, 0);
        // The new row goes in at index 0, so the grid is scrolled to the top to bring it into
        // view. The state manager may be null, in which case only the scrolling is skipped.
        if (MosraGridStateManager *sm = gridCtrl_->stateManager())
            sm->scroll()->vertical->jumpTo(0);
    }
}

QCoro::Task<> CustomerListForm::modify(MosraRowPtr row) {
    QPointer<CustomerListForm> self(this);
    if (!row)
        co_return;
    // The page edits a copy rebuilt from the row's map, so the row does not change until a saved
    // record comes back.
    const CustomerData data = CustomerData::fromJson(gridRowMap(*row));
    const std::any result = co_await Routes::inst().to(new CustomerInfoPage(data, true));
    if (!self)
        co_return;
    // The reply's record is passed on as it is, without merging in the row's old values.
    if (const auto *c = std::any_cast<CustomerData>(&result))
        gridCtrl_->updateRow(c->toJson(), row);
}

// Touches no member after the await, so it needs no guard of its own; removeRow receives the
// controller as a QPointer and checks it. The question ends in an open bracket because removeRow
// adds the name and the closing one.
QCoro::Task<> CustomerListForm::remove(MosraRowPtr row) {
    co_await tp_list::removeRow(gridCtrl_, std::move(row), QStringLiteral("确认删除客户【"));
}
