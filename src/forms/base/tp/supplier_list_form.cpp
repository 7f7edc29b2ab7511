/*
 * Shows the suppliers page by page in a grid, with search, print, add, modify and delete. The
 * search box stores its text in searchStr and reloads; the load callback passes that text and the
 * page to the model and turns the suppliers into rows. Add and modify open SupplierInfoPage and
 * handle a reply that may lack part of the record: an add without an id reloads the grid, and a
 * modify merges the reply into the row. Delete goes through the routine shared with the customer
 * list.
 */
#include "forms/base/tp/supplier_list_form.h"

#include "forms/base/base_list_head.h"
#include "forms/base/tp/tp_list_parts.h"
#include "pages/base/supplier/supplier_info_page.h"
#include "util/firm.h"
#include "widgets/button/preset_buttons.h"
#include "widgets/editor/search_editor.h"
#include "widgets/grid/mosra_grid/helper/linked_scroll_controller.h"
#include "widgets/grid/mosra_grid/manager/mosra_grid_scroll_controller.h"
#include "widgets/grid/mosra_grid/manager/mosra_grid_state_manager.h"
#include "widgets/grid/mosra_grid/model/mosra_cell.h"
#include "widgets/routes/form_routes.h"

#include <QHBoxLayout>
#include <QVBoxLayout>

FormGridColumns SupplierListForm::buildColumns() {
    using tp_list::moneyColumn;
    using tp_list::textColumn;
    auto cols = std::make_shared<QList<MosraColumnPtr>>();
    auto name = textColumn("name", "供应商名称", 300);
    name->minWidth = 220;
    cols->append(name);
    cols->append(textColumn("tel", "联系电话", 120));
    cols->append(textColumn("comment", "备注", 120));
    cols->append(tp_list::createTimeColumn());
    cols->append(moneyColumn("ini_debt", "期初应付", 120));
    cols->append(moneyColumn("debt", "累计应付", 120));
    cols->append(tp_list::statusColumn());
    // Uses the "id" field, but the formatter shows a mark in place of the number.
    auto defaultMark = textColumn("id", "系统默认供应商", 140);
    defaultMark->print = false;
    defaultMark->formatter = [](const MosraCell &c) -> QVariant {
        // With a default supplier id of 7, the row with id 7 shows the mark and the row with id 8
        // stays blank. Without a loaded Firm::config, or with a null id, the cell is blank too.
        const bool isDefault = Firm::config && !c.value().isNull() && c.value().toInt() == *Firm::config->defaultSplId;
        return isDefault ? QStringLiteral("√") : QString();
    };
    cols->append(defaultMark);
    return cols;
}

SupplierListForm::SupplierListForm(QWidget *parent) : QWidget(parent), gridCtrl_(new FormGridController(this)) {
    setObjectName(QStringLiteral("SupplierListForm"));
    QVBoxLayout *root = baseListColumn(this);
    QHBoxLayout *head = baseListHead(QStringLiteral("供应商资料"),
                                     QStringLiteral("用于维护你所有供应商的资料，拖拽滚动，双击修改，列头排序。"));
    // The callbacks below capture this guarded pointer and do nothing once the form is destroyed.
    QPointer<SupplierListForm> self(this);
    search_ = new SearchEditor({.onSearch =
                                    [self](const QString &text) {
                                        if (!self)
                                            return;
                                        // Stored first, because the load that reload starts takes
                                        // the search text from this member.
                                        self->searchStr = text;
                                        self->reload();
                                    },
                                .width = 260});
    head->addWidget(search_);
    head->addWidget(new PrintReportButton({.controller = gridCtrl_, .title = QStringLiteral("供应商资料")}));
    add_ = new AddBaseButton([self] {
        if (self)
            self->addSupplier();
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
            SupplierLoadArgs args{.pageSize = pageSize, .searchStr = self->searchStr};
            const QList<SupplierData> list = co_await self->model.loadList(page, std::move(args));
            for (const auto &s : list)
                rows.append(s.toJson());
            co_return rows;
        },
        .pageSize = kPageSize,
        .actions = {ActionColumn::number, ActionColumn::del, ActionColumn::modify},
        .saveConfigKey = QStringLiteral("supplier_list_form")};
    // Must come before the move below, which leaves grid spent.
    setRowActions(grid, this, &SupplierListForm::modify, &SupplierListForm::remove);
    grid_ = new FormGrid(std::move(grid), this);
    root->addWidget(grid_, 1);
}

// Does not wait for the load, so the grid may still hold its old rows when this returns.
void SupplierListForm::reload() { gridCtrl_->buildGridData(true); }

QCoro::Task<> SupplierListForm::addSupplier() {
    QPointer<SupplierListForm> self(this);
    const std::any result = co_await Routes::inst().to(new SupplierInfoPage(std::nullopt, true));
    if (!self)
        co_return;
    const auto *s = std::any_cast<SupplierData>(&result);
    // The page was closed without a supplier to show.
    if (!s)
        co_return;
    // Saved without the record coming back: only a reload shows it as the service keeps it.
    if (!s->id) {
        reload();
        co_return;
    }
    // A record with an id can be shown directly: it becomes the first row, and the scroll to 0
    // makes it visible.
    gridCtrl_->insertRows({s->toJson()}, 0);
    if (MosraGridStateManager *sm = gridCtrl_->stateManager())
        sm->scroll()->vertical->jumpTo(0);
}

QCoro::Task<> SupplierListForm::modify(MosraRowPtr row) {
    QPointer<SupplierListForm> self(this);
    if (!row)
        co_return;
    const SupplierData data = SupplierData::fromJson(gridRowMap(*row));
    const std::any result = co_await Routes::inst().to(new SupplierInfoPage(data, true));
    if (!self)
        co_return;
    if (const auto *s = std::any_cast<SupplierData>(&result)) {
        // A reply without the record carries only what was sent: keep the row's other values.
        FormRecord merged = gridRowMap(*row);
        // Kept in a named variable because items() only refers to the record it is called on,
        // which has to live as long as the loop.
        const FormRecord saved = s->toJson();
        // Null values are skipped: with a debt of 100 in the row and null in the reply, 100 stays,
        // while a new name replaces the old one. A null in the reply therefore never clears a
        // value in the row.
        for (const auto &[key, value] : saved.items())
            if (!value.is_null())
                merged[key] = value;
        gridCtrl_->updateRow(merged, row);
    }
}

// The open bracket at the end of the question is closed by removeRow after the supplier's name.
QCoro::Task<> SupplierListForm::remove(MosraRowPtr row) {
    co_await tp_list::removeRow(gridCtrl_, std::move(row), QStringLiteral("确认删除供应商【"));
}
