/*
 * Runs the expense and other-income bill form: a subject grid on the left, an account grid on the
 * right and a draggable handle between them. Amounts typed on the left go to the bill's expenses,
 * and those on the right to its cash, matched by subject code. The grids' mode and their add-row
 * action depend on whether the bill is editable when the args are built, so redraw() builds the
 * args anew after a status change. Saving and rolling back are coroutines that check the form
 * still exists after each wait before touching it.
 */
#include "forms/bill/expense_bill_form.h"

#include "forms/bill/common/bill_footer_widgets.h"
#include "forms/bill/common/bill_form_widgets.h"
#include "forms/bill/common/money_columns.h"
#include "model/bill/bill_actions.h"
#include "model/bill/bill_groups.h"
#include "pages/base/subject/subject_info_page.h"
#include "util/bill_theme.h"
#include "util/firm.h"
#include "util/toast.h"
#include "util/ui_service.h"
#include "widgets/button/ex_icon_button.h"
#include "widgets/grid/mosra_grid/manager/mosra_grid_state_manager.h"
#include "widgets/grid/mosra_grid/model/mosra_cell.h"
#include "widgets/mouse_keyboard_control.h"
#include "widgets/text/super_rich_text.h"

#include <QHBoxLayout>
#include <cmath>

// The two names are set before start() because the column headings are made from them once and
// then kept.
ExpenseBillForm::ExpenseBillForm(BillFormArgs args, QWidget *parent) : BillFormState(std::move(args), parent) {
    setObjectName(QStringLiteral("ExpenseBillForm"));
    cashTypeName = BillActions::cashTypeName(formArgs().typeId);
    expenseTypeName = BillActions::expenseTypeName(formArgs().typeId);
    start();
}

ExpenseBillForm::~ExpenseBillForm() { bm.clearCache(); }

// The load is started and not awaited; a QCoro task runs on after its handle is dropped. A list of
// next bills is taken over only when the args bring one.
void ExpenseBillForm::initData() {
    if (!formArgs().nextBillList.isEmpty())
        nextBillList = formArgs().nextBillList;
    auto t = loadBillData(formArgs().billId, formArgs().typeId);
    Q_UNUSED(t);
}

QList<QWidget *> ExpenseBillForm::billHeaders() {
    return {new ComboShop(bm, headProvider), new ComboOwner(bm, headProvider),
            new ComboTp(formArgs().typeId, bm, headProvider, [](TpData) {}), new BillCommentEditor(bm, headProvider)};
}

QList<QWidget *> ExpenseBillForm::billFooter() {
    return {new BillAttachWidget(bm, footerProvider), new BillOtherInfoWidget(bm, footerProvider)};
}

// A bill with a status other than 0 can only be printed or turned back into a draft; a draft
// offers saving with status 0 or 1.
QList<QWidget *> ExpenseBillForm::billButton() {
    const TextStyle plain{.fontSize = 13.6, .color = ThemeColor::text()};
    QList<QWidget *> out;
    out << actionButton(QStringLiteral("打印"), [this] { printBill(); }, BillColor::plainButton(), plain);
    if (bm.status != 0) {
        out << actionButton(QStringLiteral("改为草稿"), [this] { (void)rollbackToDraft(); }, BillColor::plainButton(), plain);
    } else {
        out << actionButton(bm.getActionName(0), [this] { (void)saveWithStatus(0); }, BillColor::draftButton(), plain);
        out << actionButton(bm.getActionName(1), [this] { (void)saveWithStatus(1); }, BillColor::firstButton(),
                            {.fontSize = 14.2, .color = ThemeColor::highlight()});
    }
    return out;
}

// The columns are made once and reused, so a redraw hands the grid the same objects, while the
// mode and callbacks are built anew on each call.
FormGridArgs ExpenseBillForm::subjectArgs() {
    if (!subjectCols_) {
        subjectCols_ = std::make_shared<QList<MosraColumnPtr>>();
        *subjectCols_ << MosraColumn::make({.title = QStringLiteral("科目编号"), .field = QStringLiteral("code"),
                                            .readOnly = true, .width = 100, .minWidth = 40})
                      << MosraColumn::make({.title = expenseTypeName + QStringLiteral("名称"), .field = QStringLiteral("name"),
                                            .readOnly = true, .width = 100, .minWidth = 40})
                      << MosraColumn::make({.title = QStringLiteral("金额"), .field = QStringLiteral("money"),
                                            .type = MosraColumnType::decimal({.decimalPoint = BillDecimals::total(),
                                                                              .emptyZero = true}),
                                            .width = 100, .minWidth = 40, .textAlign = MosraColumnTextAlign::right,
                                            .showTotal = true});
    }
    FormGridArgs a;
    a.columns = subjectCols_;
    a.mode = bm.editable ? MosraGridMode::normal : MosraGridMode::select;
    a.controller = gridController;
    a.loadData = [this](int, int) -> QCoro::Task<QList<FormRecord>> {
        // Brings the grid in line with the bill's editable state before its rows arrive.
        followEditable(gridController);
        co_return money_columns::subjectRows(bm.expenses);
    };
    a.pageSize = 0;
    a.actions = {ActionColumn::number};
    a.showSum = true;
    a.saveConfigKey = QStringLiteral("expense_bill_form_1");
    // Keeps an emptied cell apart from a typed zero: an empty value passes no amount, "0" passes
    // 0.0 and "12.5" passes 12.5.
    auto take = [this](const MosraColumnPtr &column, const MosraRowPtr &row, const QVariant &value) {
        if (!column || !row || column->field != QLatin1String("money"))
            return;
        takeExpense(row, value.isNull() || value.toString().isEmpty() ? std::nullopt : std::optional<double>(value.toDouble()));
    };
    // Each change as well as the submit: the fill reads the new total at once.
    a.onCellSubmitted = [take](const MosraGridOnCellSubmittedEvent &e) { take(e.column, e.row, e.value); };
    a.onChanged = [take](const MosraGridOnChangedEvent &e) { take(e.column, e.row, e.value); };
    // Set only for an editable bill, so args built while it was locked must be rebuilt before rows
    // can be added.
    if (bm.editable)
        a.onAddRow = [this] { (void)addSubject(false); };
    return a;
}

// Adds to the shared account args what they leave out: the sum row and, for an editable bill, the
// adding of accounts.
FormGridArgs ExpenseBillForm::accountArgs() {
    if (!moneyCols_)
        moneyCols_ = money_columns::accountColumns(cashTypeName + QStringLiteral("账户"), cashTypeName + QStringLiteral("金额"));
    FormGridArgs a = money_columns::accountGridArgs(
        bm, gridController2, moneyCols_, QStringLiteral("expense_bill_form_2"), [this] { followEditable(gridController2); },
        [this](const MosraRowPtr &row) { fillAccount(row); });
    a.showSum = true;
    if (bm.editable)
        a.onAddRow = [this] { (void)addSubject(true); };
    return a;
}

// The left panel has a fixed width and the account grid the only stretch, so a drag or a window
// resize is absorbed on the right.
QWidget *ExpenseBillForm::billBody() {
    body_ = new QWidget(this);
    body_->setObjectName(QStringLiteral("billBody"));
    auto *row = new QHBoxLayout(body_);
    row->setContentsMargins(10, 10, 10, 10);
    row->setSpacing(0);
    left_ = new QWidget(body_);
    left_->setObjectName(QStringLiteral("subjectPanel"));
    left_->setFixedWidth(int(leftWidth));
    auto *ll = new QHBoxLayout(left_);
    ll->setContentsMargins(0, 0, 0, 0);
    subjectGrid_ = new FormGrid(subjectArgs(), left_);
    subjectGrid_->setObjectName(QStringLiteral("subjectGrid"));
    ll->addWidget(subjectGrid_);
    row->addWidget(left_);
    auto *handle = new MouseResizeWidget([this](const DragUpdate &d) { dragPanel(d.delta.x()); }, body_);
    handle->setObjectName(QStringLiteral("panelHandle"));
    row->addWidget(handle);
    accountGrid_ = new FormGrid(accountArgs(), body_);
    accountGrid_->setObjectName(QStringLiteral("accountGrid"));
    row->addWidget(accountGrid_, 1);
    return body_;
}

// The args come before followEditable, so that the grid already has the callbacks for the new
// state. The null checks cover a redraw before billBody() has made the grids.
void ExpenseBillForm::redraw() {
    BillFormState::redraw();
    if (subjectGrid_) {
        subjectGrid_->updateArgs(subjectArgs());
        followEditable(gridController);
    }
    if (accountGrid_) {
        accountGrid_->updateArgs(accountArgs());
        followEditable(gridController2);
    }
}

// Keeps at least 200 for each side while the body is 400 or wider. In a body of 1000, a drag from
// 460 by 500 stops at 800 and one by -300 stops at 200. The width stays a double so that fractions
// of small moves add up.
void ExpenseBillForm::dragPanel(double dx) {
    const double maxWidth = body_ ? body_->width() : width();
    leftWidth = std::min(std::max(200.0, leftWidth + dx), maxWidth - 200);
    if (left_)
        left_->setFixedWidth(int(leftWidth));
}

// The item is found by the row's code, not its position, so the order of the grid's rows need not
// match the bill's. A code the bill lacks is ignored.
void ExpenseBillForm::takeExpense(const MosraRowPtr &row, std::optional<double> money) {
    const int at = money_columns::indexOfCode(bm.expenses, money_columns::textOf(*row, "code"));
    if (at < 0)
        return;
    BillActions::setExpense(bm, at, money);
}

// A tap reaches this in a locked bill too, hence the check. The new mark is the reverse of the one
// the row shows, and an empty one counts as off.
void ExpenseBillForm::fillAccount(const MosraRowPtr &row) {
    if (!bm.editable)
        return;
    const int at = money_columns::indexOfCode(bm.cash, money_columns::textOf(*row, "code"));
    if (at < 0)
        return;
    const bool flag = !money_columns::cellOf(*row, "is_select").toBool();
    bm.cash.setSelect(at, flag, 0, bm);
    // The row is rewritten from the whole item, so whatever else the selection changed in it shows
    // as well.
    gridController2->updateRow(bm.cash.items[at]->toJson(), row);
}

// The parent code decides where the new subject goes: "10" for accounts, "6003" for the income of
// type 16 and "6403" for expenses. Passing this form as the guard covers the bill and both
// controllers, which are used after the window closes.
QCoro::Task<> ExpenseBillForm::addSubject(bool account) {
    const QString parent = account ? QStringLiteral("10") : formArgs().typeId == 16 ? QStringLiteral("6003") : QStringLiteral("6403");
    co_await money_columns::addSubjectRow(this, account ? bm.cash : bm.expenses, account ? gridController2 : gridController,
                                          parent);
}

QCoro::Task<bool> ExpenseBillForm::saveBillPrepare() { co_return co_await BillActions::expensePrepare(bm); }

// The saving flag is read after the question, with no wait between reading and setting it. If two
// clicks both get through the checks, the first sets the flag and the second stops here.
QCoro::Task<> ExpenseBillForm::saveWithStatus(int status) {
    QPointer<ExpenseBillForm> self(this);
    const bool go = co_await saveBillPrepare();
    if (!self || !go || saving_)
        co_return;
    saving_ = true;
    BM::SaveBillArgs args;
    if (status == 1)
        args.acName = bm.getActionName(1);
    const bool ok = co_await bm.saveBill(status, std::move(args));
    if (!self)
        co_return;
    // Cleared on failure as well, so that the user can try again.
    saving_ = false;
    if (!ok)
        co_return;
    co_await saveBillOkProcess(formArgs().billId, formArgs().onSavedBill);
    // The form may have closed during the follow-up, so it is checked once more. Status 0 leaves
    // the bill a draft and needs no redraw here.
    if (self && status == 1)
        redraw();
}

QCoro::Task<> ExpenseBillForm::rollbackToDraft() {
    QPointer<ExpenseBillForm> self(this);
    const bool done = co_await rollbackAsked();
    if (self && done)
        redraw(); // a draft now: the grids edit again
}
