/*
 * Edits income and expense amounts in two grids side by side, each fed from its own working model.
 * Typing and clearing touch only the grid rows; save moves the amounts into the models, recomputes
 * their sums, calls onSave_ and closes with true. The rows and the model items are tied together
 * by subject code, not by position.
 */
#include "forms/bill/info/expense_info_form.h"

#include "model/bill/bill_groups.h"
#include "util/theme.h"
#include "widgets/button/ex_button.h"
#include "widgets/button/ex_icon_button.h"
#include "widgets/dialog/input_dialog.h"
#include "widgets/dialog/modal_route.h"
#include "widgets/grid/form_grid/form_grid.h"
#include "widgets/grid/mosra_grid/manager/mosra_grid_state_manager.h"
#include "widgets/grid/mosra_grid/model/mosra_cell.h"
#include "widgets/text/super_rich_text.h"

#include <QHBoxLayout>
#include <QVBoxLayout>

namespace expense_info_form {
namespace {

// Called once per panel, so the two grids never share column objects. Only the money column can be
// edited.
FormGridColumns subjectColumns() {
    auto cols = std::make_shared<QList<MosraColumnPtr>>();
    cols->append(MosraColumn::make({.title = QStringLiteral("科目代码"), .field = QStringLiteral("code"),
                                    .type = MosraColumnType::text(), .readOnly = true, .width = 80}));
    cols->append(MosraColumn::make({.title = QStringLiteral("科目名称"), .field = QStringLiteral("name"),
                                    .type = MosraColumnType::text(), .readOnly = true, .width = 120}));
    cols->append(MosraColumn::make({.title = QStringLiteral("金额"), .field = QStringLiteral("money"),
                                    .type = MosraColumnType::decimal({.decimalPoint = BillDecimals::total(), .emptyZero = true}),
                                    .width = 100, .textAlign = MosraColumnTextAlign::right}));
    return cols;
}

// A row without the cell reads as 0, and codeOf likewise gives an empty text.
double moneyOf(const MosraRow &row) {
    const MosraCell *c = row.cell(QStringLiteral("money"));
    return c ? c->value().toDouble() : 0;
}
QString codeOf(const MosraRow &row) {
    const MosraCell *c = row.cell(QStringLiteral("code"));
    return c ? c->value().toString() : QString();
}

// The grid's amounts into the working items of the same code.
void takeAmounts(FormGridController *grid, SubjectModel &model) {
    // Matching by code keeps the amounts right whatever order the rows stand in. An item with no
    // row of its code keeps its amount.
    for (const MosraRowPtr &row : grid->rows())
        for (const auto &item : model.items)
            if (item->code.value_or(QString()) == codeOf(*row))
                item->money = moneyOf(*row);
}

} // namespace
} // namespace expense_info_form

ExpensesInfoForm::ExpensesInfoForm(const SubjectModel &expense, const SubjectModel &income, OnSave onSave, QWidget *parent)
    : QWidget(parent), onSave_(std::move(onSave)), expCtrl_(new FormGridController(this)), incCtrl_(new FormGridController(this)) {
    setObjectName(QStringLiteral("ExpensesInfoForm"));
    // The models must be filled before the panels are built, since each panel's loader reads from
    // them.
    expenseModel.copyFrom(expense);
    incomeModel.copyFrom(income);
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(10, 10, 10, 10);
    column->setSpacing(10);
    auto *panels = new QHBoxLayout;
    panels->setSpacing(20);
    panels->addWidget(panel(true), 1);
    panels->addWidget(panel(false), 1);
    column->addLayout(panels, 1);
    auto *buttons = new SaveAndCancel({.onCancel = [this] { discard(); }, .onSave = [this] { save(); }}, this);
    column->addWidget(buttons);
    setMinimumHeight(420);
}

QWidget *ExpensesInfoForm::panel(bool income) {
    auto *box = new QWidget(this);
    auto *l = new QVBoxLayout(box);
    l->setContentsMargins(0, 0, 0, 0);
    l->setSpacing(10);
    auto *titleRow = new QHBoxLayout;
    titleRow->addWidget(textView(income ? QStringLiteral("  业务收入") : QStringLiteral("  费用支出"), TST::title()), 1);
    auto *clear = new ExIconButton({.text = textView(QStringLiteral("清空"), {.fontSize = 13, .color = RGB::primary}),
                                    .onPressed = [this, income] { clearPanel(income); }});
    clear->setObjectName(QStringLiteral("清空"));
    titleRow->addWidget(clear);
    l->addLayout(titleRow);
    // The loader below keeps this pointer to a member of the form, so it is good only while the
    // form lives.
    SubjectModel *model = income ? &incomeModel : &expenseModel;
    FormGridArgs a;
    a.columns = expense_info_form::subjectColumns();
    a.mode = MosraGridMode::normal;
    a.controller = income ? incCtrl_ : expCtrl_;
    // The loader takes no notice of the page it is asked for and returns all items.
    a.pageSize = 0;
    a.actions = {ActionColumn::number};
    // A key per panel keeps the saved settings of the two grids apart.
    a.saveConfigKey = income ? QStringLiteral("expense_info_form_in") : QStringLiteral("expense_info_form_out");
    a.loadData = [model](int, int) -> QCoro::Task<QList<FormRecord>> {
        QList<FormRecord> rows;
        for (const auto &item : model->items)
            rows.append(item->toJson());
        co_return rows;
    };
    a.onAddRow = [this, income] { (void)addSubject(income); };
    auto *grid = new FormGrid(std::move(a), box);
    grid->setObjectName(income ? QStringLiteral("incomeGrid") : QStringLiteral("expenseGrid"));
    l->addWidget(grid, 1);
    return box;
}

QCoro::Task<> ExpensesInfoForm::addSubject(bool income) {
    QPointer<ExpensesInfoForm> self(this);
    auto asking = showInputDialog(textView(QStringLiteral("输入项目名称"), TST::label()), {.textAlign = Qt::AlignLeft});
    const std::optional<QString> name = co_await asking;
    // A cancelled dialog and a name of blanks both end here, before anything is sent.
    if (!self || !name || name->trimmed().isEmpty())
        co_return;
    SubjectModel &model = income ? incomeModel : expenseModel;
    auto posting = model.postSubject(*name, model.parCode);
    const std::optional<SubjectItem> item = co_await posting;
    // The form may have been closed during either wait, so self is tested after each one before
    // members are used.
    if (!self || !item)
        co_return;
    FormGridController *grid = income ? incCtrl_ : expCtrl_;
    // The row is appended rather than the grid loaded again, so amounts typed but not yet saved
    // stay in the other rows.
    grid->appendRows({item->toJson()});
    const QList<MosraRowPtr> rows = grid->rows();
    // Puts the cursor on the amount of the new last row, ready for typing. The state manager is
    // null-checked, as the grid may not have one.
    if (MosraGridStateManager *sm = grid->stateManager(); sm && !rows.isEmpty())
        if (MosraCell *cell = rows.last()->cell(QStringLiteral("money")))
            sm->setCurrentCell(cell, int(rows.size() - 1));
}

// Zeroes the cells only; the working model keeps its old amounts until save, so leaving with
// discard drops the clearing as well.
void ExpensesInfoForm::clearPanel(bool income) {
    FormGridController *grid = income ? incCtrl_ : expCtrl_;
    for (const MosraRowPtr &row : grid->rows())
        if (MosraCell *cell = row->cell(QStringLiteral("money")); cell && cell->value().toDouble() != 0)
            cell->setValue(0.0);
    // One notification after the loop redraws all the cleared cells together.
    if (MosraGridStateManager *sm = grid->stateManager())
        sm->notifyListeners();
}

void ExpensesInfoForm::save() {
    // The cell being edited ends first, so its amount counts.
    for (FormGridController *grid : {expCtrl_, incCtrl_})
        if (MosraGridStateManager *sm = grid->stateManager())
            sm->setEditing(false);
    // The sums are refreshed after the amounts are in, and the callback runs after that, so it
    // gets models whose items and totals agree. Closing comes last, because the form's members are
    // still needed until then.
    expense_info_form::takeAmounts(expCtrl_, expenseModel);
    expense_info_form::takeAmounts(incCtrl_, incomeModel);
    expenseModel.refreshMoney();
    incomeModel.refreshMoney();
    if (onSave_)
        onSave_(expenseModel, incomeModel);
    ModalRoute::closeOwn(this, true);
}

// Closes without the true that save gives, and without calling onSave_.
void ExpensesInfoForm::discard() { ModalRoute::closeOwn(this); }
