/*
 * Lists the price levels held in the Firm cache and lets the user add, rename and delete them. The
 * grid's loader only reads that cache, while the coroutines wait for the model and then apply its
 * answer to the single row concerned, without loading the grid again. Each of them tests a guarded
 * pointer after waiting, since the form may be closed in the meantime.
 */
#include "forms/base/price_level_form.h"

#include "forms/base/base_list_head.h"
#include "model/price_level_model.h"
#include "util/firm.h"
#include "widgets/button/preset_buttons.h"
#include "widgets/dialog/dialog_function.h"
#include "widgets/grid/mosra_grid/model/mosra_cell.h"

#include <QHBoxLayout>
#include <QPointer>
#include <QVBoxLayout>

namespace price_level_form {
namespace {

// Titles are Chinese literals and need decoding as UTF-8; field names are plain ASCII keys, for
// which Latin-1 is enough.
MosraColumnPtr levelColumn(const char *field, const char *title) {
    return MosraColumn::make({.title = QString::fromUtf8(title), .field = QLatin1String(field)});
}

} // namespace
} // namespace price_level_form

QString PriceLevelForm::typeLabel(const QString &type) {
    if (type == QLatin1String("S"))
        return QStringLiteral("批发价");
    if (type == QLatin1String("R"))
        return QStringLiteral("零售价");
    // Catches every other value, not just one code: "R" has returned above, while "X" or an empty
    // type ends up here.
    return QStringLiteral("进货价");
}

PriceLevelForm::PriceLevelForm(QWidget *parent)
    : QWidget(parent), tabCols_(std::make_shared<QList<MosraColumnPtr>>()), gridCtrl_(new FormGridController(this)) {
    using price_level_form::levelColumn;
    setObjectName(QStringLiteral("PriceLevelForm"));
    setAutoFillBackground(true);
    tabCols_->append(levelColumn("name", "报价类型"));
    auto type = levelColumn("type", "类型");
    type->formatter = [](const MosraCell &c) -> QVariant {
        // A null cell becomes an empty string, which matches neither "S" nor "R", so it is shown
        // as "进货价".
        return typeLabel(c.value().isNull() ? QString() : c.value().toString());
    };
    tabCols_->append(type);
    auto sys = levelColumn("sys", "系统");
    sys->formatter = [](const MosraCell &c) -> QVariant { return c.value().toBool() ? QStringLiteral("√") : QString(); };
    tabCols_->append(sys);

    auto *root = new QVBoxLayout(this);
    root->setContentsMargins(10, 10, 10, 0);
    root->setSpacing(8);
    QHBoxLayout *head = baseListHead(
        QStringLiteral("报价类型"),
        QStringLiteral("主要用于给客户分级管理。当客户档案指定等级后，商品档案可以此设置不同等级客户的多种价格。"
                       "后做销售单时可自动带出对应价格，右上角新增，双击可修改。"));
    QPointer<PriceLevelForm> self(this);
    add_ = new AddBaseButton([self] {
        if (self)
            self->addLevel();
    });
    head->addWidget(add_);
    root->addLayout(head);

    FormGridArgs grid{
        .columns = tabCols_,
        .mode = MosraGridMode::select,
        .controller = gridCtrl_,
        // The cache is the list: asked for once, nothing is sent.
        .loadData = [](int, int) -> QCoro::Task<QList<FormRecord>> {
            // Built afresh at each load, so the rows mirror the cache as it is at that moment.
            QList<FormRecord> rows;
            for (const auto &level : Firm::priceLevelList)
                rows.append(level.toJson());
            co_return rows;
        },
        .pageSize = 0,
        .actions = {ActionColumn::del, ActionColumn::modify},
        .saveConfigKey = QStringLiteral("price_level_form")};
    // Has to come before the next statement, which moves the arguments into the grid and leaves
    // this variable spent.
    setRowActions(grid, this, &PriceLevelForm::renameLevel, &PriceLevelForm::removeLevel);
    grid_ = new FormGrid(std::move(grid), this);
    root->addWidget(grid_, 1);
}

QCoro::Task<> PriceLevelForm::addLevel() {
    QPointer<PriceLevelForm> self(this);
    // Called without a level, postLevel serves adding; renameLevel passes the existing one. An
    // empty result means nothing was saved, and the grid stays unchanged.
    const std::optional<PriceLevelData> saved = co_await PriceLevelModel::postLevel();
    if (self && saved)
        gridCtrl_->appendRows({saved->toJson()});
}

QCoro::Task<> PriceLevelForm::renameLevel(MosraRowPtr row) {
    QPointer<PriceLevelForm> self(this);
    if (!row)
        co_return;
    const PriceLevelData level = PriceLevelData::fromJson(gridRowMap(*row));
    auto posting = PriceLevelModel::postLevel(level);
    const std::optional<PriceLevelData> saved = co_await std::move(posting);
    // The row pointer was taken by value and lives in the coroutine, so the answer goes to the row
    // the user picked even if another is selected by now.
    if (self && saved)
        gridCtrl_->updateRow(saved->toJson(), row);
}

QCoro::Task<> PriceLevelForm::removeLevel(MosraRowPtr row) {
    QPointer<PriceLevelForm> self(this);
    if (!row)
        co_return;
    const PriceLevelData level = PriceLevelData::fromJson(gridRowMap(*row));
    const bool yes = co_await showConfirmDialog(QStringLiteral("确认删除【") + level.name.get() + QStringLiteral("】"));
    // The form is tested here and again after the deletion, because it can be closed during either
    // wait.
    if (!self || !yes)
        co_return;
    const bool removed = co_await PriceLevelModel::deleteLevel(level.id.get());
    // The row goes only when the model reports success; otherwise it stays listed.
    if (self && removed)
        gridCtrl_->deleteRow({row});
}
