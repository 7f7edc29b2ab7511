/*
 * Runs a receipt or payment bill: accounts with money on the left, the partner's open bills to
 * write off on the right. The records in bm.cash and bm.writeOffBillList hold the data, and the
 * grid rows are JSON copies of them. An action therefore changes the records first, then updates
 * the row or rebuilds the grid, and calls calcWriteTotal when the write-off figures may have
 * changed. That fires writeTotalProvider, which renews the header and the select-all mark.
 * Loading, a new date range and a new partner replace the records and end in the same
 * recalculation.
 */
#include "forms/bill/money_bill_form.h"
#include "clock/clock.h"

#include "forms/bill/common/bill_footer_widgets.h"
#include "forms/bill/common/bill_form_widgets.h"
#include "forms/bill/common/money_columns.h"
#include "model/bill/bill_actions.h"
#include "model/bill/bill_groups.h"
#include "model/bill/bill_math.h"
#include "model/bill/write_off.h"
#include "pages/base/subject/subject_info_page.h"
#include "util/bill_theme.h"
#include "util/firm.h"
#include "util/num_util.h"
#include "util/pub_function.h"
#include "util/toast.h"
#include "util/ui_service.h"
#include "widgets/button/ex_icon_button.h"
#include "widgets/editor/date_picker.h"
#include "widgets/editor/date_selector.h"
#include "widgets/grid/mosra_grid/manager/mosra_grid_state_manager.h"
#include "widgets/grid/mosra_grid/model/mosra_cell.h"
#include "widgets/grid/mosra_grid/ui/mosra_grid.h"
#include "widgets/mouse_keyboard_control.h"
#include "widgets/text/super_rich_text.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QVBoxLayout>

namespace money_bill_form {
namespace {

using money_columns::numberOf;

MosraColumnPtr moneyFormColumn(const char *field, const QString &title, double width) {
    return MosraColumn::make({.title = title, .field = QString::fromLatin1(field), .readOnly = true, .width = width,
                              .minWidth = 40});
}

// Zero shows as an empty cell. Of the columns made here only "write_money" is editable; the
// balance and the open amount are results.
MosraColumnPtr amountColumn(const char *field, const QString &title, bool readOnly) {
    return MosraColumn::make({.title = title, .field = QString::fromLatin1(field),
                              .type = MosraColumnType::decimal({.decimalPoint = BillDecimals::total(), .emptyZero = true}),
                              .readOnly = readOnly, .width = 90, .minWidth = 40,
                              .textAlign = MosraColumnTextAlign::right});
}

const QString kNoWriteOff = QStringLiteral("没有需要核销的单据");

// The title of the "select" column: the select-all mark, drawn from the form's
// state, so that it follows every change without a new title.
class SelectAllMark : public QWidget {
public:
    explicit SelectAllMark(QPointer<MoneyBillForm> form) : form_(std::move(form)) {
        setObjectName(QStringLiteral("selectAll"));
        setToolTip(QStringLiteral("全选"));
        setCursor(Qt::PointingHandCursor);
        // Needs a live form at construction, which the titleWidget callback tests before making
        // one. Later uses test the pointer again, as the mark may outlast the form.
        connect(&form_->writeTotalProvider, &WriteTotalProvider::changed, this, qOverload<>(&QWidget::update));
    }
    QSize sizeHint() const override { return {26, 26}; }

protected:
    void paintEvent(QPaintEvent *) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        money_columns::paintCheckMark(p, rect(), form_ && form_->selectAll);
    }
    void mouseReleaseEvent(QMouseEvent *) override {
        if (form_)
            form_->toggleSelectAll();
    }

private:
    QPointer<MoneyBillForm> form_;
};

} // namespace
} // namespace money_bill_form

MoneyBillForm::MoneyBillForm(BillFormArgs args, QWidget *parent) : BillFormState(std::move(args), parent) {
    setObjectName(QStringLiteral("MoneyBillForm"));
    // Set before start(), because moneyArgs puts the word into a column title and builds its
    // columns just once.
    cashTypeName = BillGroup::moneyIn.contains(formArgs().typeId) ? QStringLiteral("收款") : QStringLiteral("付款");
    start();
}

MoneyBillForm::~MoneyBillForm() { bm.clearCache(); }

void MoneyBillForm::initData() {
    // An empty list from the opener leaves nextBillList as it is.
    if (!formArgs().nextBillList.isEmpty())
        nextBillList = formArgs().nextBillList;
    const BillFormArgs &a = formArgs();
    // A QCoro task starts running when called and goes on after its handle is dropped, so nothing
    // has to wait here. loadBillData guards itself against the form closing meanwhile.
    auto t = loadBillData(a.billId, a.typeId, a.tpId);
    Q_UNUSED(t);
}

// Extends the base load: once the bill is in, the columns are fitted to its status and the totals
// are computed. A failed load returns before any of that.
QCoro::Task<bool> MoneyBillForm::loadBillData(std::optional<int> billId, int typeId, std::optional<int> tpId) {
    QPointer<MoneyBillForm> self(this);
    const bool ok = co_await BillFormState::loadBillData(billId, typeId, tpId);
    if (!self || !ok)
        co_return ok;
    // The partner given by the opener shows in the picker.
    headProvider.refresh();
    const bool posted = bm.status == 1;
    // With status 1 the tick columns and the balance are hidden, otherwise they are shown. A grid
    // that isn't ready yet is passed over.
    if (gridController2->isInited()) {
        gridController2->showOrHideColumn(QStringLiteral("select"), !posted);
        gridController2->showOrHideColumn(QStringLiteral("un_total"), !posted);
    }
    if (gridController->isInited())
        gridController->showOrHideColumn(QStringLiteral("is_select"), !posted);
    calcWriteTotal();
    co_return true;
}

// ---- Head, body, footer, buttons

QList<QWidget *> MoneyBillForm::billHeaders() {
    const int typeId = formArgs().typeId;
    auto changed = [this](TpData partner) {
        // A partner without an id doesn't change the bill; the refresh makes the picker show the
        // bill's own partner again.
        if (!partner.id) {
            headProvider.refresh();
            return;
        }
        (void)changePartner(std::move(partner));
    };
    QList<QWidget *> out;
    // Type 14 picks from customers, every other type from suppliers.
    if (typeId == 14)
        out << new ComboCustomer(typeId, bm, headProvider, changed);
    else
        out << new ComboSupplier(typeId, bm, headProvider, changed);
    out << new ComboOwner(bm, headProvider) << new ComboShop(bm, headProvider) << new BillCommentEditor(bm, headProvider);
    return out;
}

QList<QWidget *> MoneyBillForm::billFooter() {
    return {new BillAttachWidget(bm, footerProvider), new BillOtherInfoWidget(bm, footerProvider)};
}

QList<QWidget *> MoneyBillForm::billButton() {
    const TextStyle plain{.fontSize = 13.6, .color = ThemeColor::text()};
    QList<QWidget *> out;
    out << actionButton(QStringLiteral("打印"), [this] { printBill(); }, BillColor::plainButton(), plain);
    // Printing is offered in any state, saving only for a new bill or one with status 0.
    if (bm.id == 0 || bm.status == 0) {
        out << actionButton(bm.getActionName(0), [this] { (void)saveWithStatus(0); }, BillColor::draftButton(), plain);
        out << actionButton(bm.getActionName(1), [this] { (void)saveWithStatus(1); }, BillColor::firstButton(),
                            {.fontSize = 14.2, .color = ThemeColor::highlight()});
    }
    return out;
}

FormGridArgs MoneyBillForm::moneyArgs() {
    // Kept for the life of the form: each redraw asks for new arguments but passes the same column
    // objects.
    if (!moneyCols_)
        moneyCols_ = money_columns::accountColumns(QStringLiteral("结算账户"), cashTypeName + QStringLiteral("金额"));
    FormGridArgs a = money_columns::accountGridArgs(
        bm, gridController, moneyCols_, QStringLiteral("money_bill_form_1"), [this] { followEditable(gridController); },
        [this](const MosraRowPtr &row) { fillAccount(row); });
    // Without this callback the grid has no way to add an account, so a locked bill leaves it
    // unset.
    if (bm.editable)
        a.onAddRow = [this] { (void)addAccount(); };
    return a;
}

// Called for the first build and again on each redraw. The columns are made once, while the mode
// is read anew from bm.editable, so a bill that becomes locked turns its grid to select mode.
FormGridArgs MoneyBillForm::billArgs() {
    using namespace money_bill_form;
    if (!billCols_) {
        billCols_ = std::make_shared<QList<MosraColumnPtr>>();
        auto type = moneyFormColumn("type_id", QStringLiteral("类型"), 80);
        // A type id that isn't in the configuration shows as blank.
        type->formatter = [](const MosraCell &cell) -> QVariant {
            const auto it = Firm::billConfigList.constFind(cell.value().toInt());
            return it != Firm::billConfigList.constEnd() ? it->typeName.value_or(QString()) : QString();
        };
        auto settle = moneyFormColumn("settle", QStringLiteral("结算状态"), 80);
        settle->formatter = [](const MosraCell &cell) -> QVariant {
            // A missing state is tested first, since toInt would turn it into 0 and show it as
            // "未结算".
            if (cell.value().isNull())
                return QString();
            switch (cell.value().toInt()) {
            case 0: return QStringLiteral("未结算");
            case 1: return QStringLiteral("部分付款");
            case 2: return QStringLiteral("已结清");
            default: return QString();
            }
        };
        auto need = amountColumn("need_total", QStringLiteral("待核销"), true);
        // Works from two other cells of the row and ignores its own value: a final total of 500
        // with 120 already settled shows 380, and a fully settled bill shows nothing.
        need->formatter = [](const MosraCell &cell) -> QVariant {
            const MosraRow &row = cell.row();
            const double open = NumUtil::subtract(numberOf(row, "final_total"), numberOf(row, "cash_money"));
            return open == 0 ? QString() : roundToTotal(open);
        };
        // The column is never edited as a cell. Ticks come through onCellTap, and with sorting and
        // dragging off the title is left to the select-all mark.
        auto select = MosraColumn::make({.title = QString(), .field = QStringLiteral("select"),
                                         .type = MosraColumnType::dynamic(), .readOnly = true, .width = 45,
                                         .minWidth = 45, .enableColumnDrag = false, .enableSorting = false,
                                         .enableDropToResize = false, .enableFilterMenuItem = false,
                                         .enableEditingMode = false});
        select->cellPainter = [](QPainter &p, const QRectF &box, const MosraColumnRendererContext &ctx) {
            money_columns::paintCheckMark(p, box, ctx.cell && ctx.cell->value().toBool());
        };
        // The columns are shared with the grid and may outlive the form, so the callback holds a
        // guarded pointer.
        QPointer<MoneyBillForm> self(this);
        select->titleWidget = [self](const MosraColumn &) -> QWidget * {
            return self ? new money_bill_form::SelectAllMark(self) : nullptr;
        };
        *billCols_ << type << moneyFormColumn("code", QStringLiteral("编号"), 120)
                   << moneyFormColumn("date", QStringLiteral("业务日期"), 90) << settle << need
                   << amountColumn("write_money", QStringLiteral("本次核销"), false)
                   << amountColumn("un_total", QStringLiteral("余额"), true) << select;
    }
    FormGridArgs a;
    a.columns = billCols_;
    a.mode = bm.editable ? MosraGridMode::normal : MosraGridMode::select;
    a.controller = gridController2;
    // Reads the records afresh each time it runs, which is why buildGridData is enough to show
    // changes made to them.
    a.loadData = [this](int, int) -> QCoro::Task<QList<FormRecord>> {
        followEditable(gridController2);
        QList<FormRecord> rows;
        for (const TpAcntBillData &r : bm.writeOffBillList)
            rows.append(r.toJson());
        co_return rows;
    };
    a.pageSize = 0;
    a.actions = {ActionColumn::number};
    a.saveConfigKey = QStringLiteral("money_bill_form_2");
    // One widget serves all later calls, so redraws don't pile up new ones.
    if (!empty_) {
        empty_ = textView(kNoWriteOff, {.fontSize = 14.2, .color = KitColor::secondaryText()}, this);
        empty_->setObjectName(QStringLiteral("noWriteOff"));
    }
    a.emptyView = empty_;
    // Each change, not only the submit: the last cell of the grid is left
    // without a move that would submit it.
    auto take = [this](const MosraColumnPtr &column, const MosraRowPtr &row, const QVariant &value) {
        // Both events may report the same entry. That does no harm to the sum, as the amount
        // itself is passed on and not a difference. Changes in other columns are ignored.
        if (column && row && column->field == QLatin1String("write_money"))
            takeWriteMoney(row, value.toDouble());
    };
    a.onCellSubmitted = [take](const MosraGridOnCellSubmittedEvent &e) { take(e.column, e.row, e.value); };
    a.onChanged = [take](const MosraGridOnChangedEvent &e) { take(e.column, e.row, e.value); };
    a.onCellTap = [this](const MosraGridOnCellTapEvent &e) {
        if (!e.cell || !e.cell->hasColumn() || e.cell->column().field != QLatin1String("select"))
            return;
        // The event gives the row by reference, while toggleWriteOff needs the shared pointer to
        // update it.
        if (MosraRowPtr row = money_columns::rowPtrOf(gridController2, e.cell->row()))
            toggleWriteOff(row);
    };
    return a;
}

QWidget *MoneyBillForm::billBody() {
    body_ = new QWidget(this);
    body_->setObjectName(QStringLiteral("billBody"));
    auto *row = new QHBoxLayout(body_);
    row->setContentsMargins(10, 10, 10, 10);
    row->setSpacing(0);

    left_ = new QWidget(body_);
    left_->setObjectName(QStringLiteral("accountPanel"));
    // The left panel has a fixed width that dragPanel changes; the right one has the stretch and
    // takes the rest.
    left_->setFixedWidth(int(leftWidth));
    auto *lc = new QVBoxLayout(left_);
    lc->setContentsMargins(0, 0, 0, 0);
    lc->setSpacing(0);
    auto *caption = textView(QStringLiteral("请填写收款金额"), {.fontSize = 14.2, .fontWeight = 700, .color = ThemeColor::text()}, left_);
    caption->setFixedHeight(40);
    lc->addWidget(caption);
    moneyGrid_ = new FormGrid(moneyArgs(), left_);
    moneyGrid_->setObjectName(QStringLiteral("moneyGrid"));
    lc->addWidget(moneyGrid_, 1);
    row->addWidget(left_);

    auto *handle = new MouseResizeWidget([this](const DragUpdate &d) { dragPanel(d.delta.x()); }, body_);
    handle->setObjectName(QStringLiteral("panelHandle"));
    row->addWidget(handle);

    auto *right = new QWidget(body_);
    auto *rc = new QVBoxLayout(right);
    rc->setContentsMargins(0, 0, 0, 0);
    rc->setSpacing(0);
    header_ = new QWidget(right);
    header_->setObjectName(QStringLiteral("writeHeader"));
    header_->setFixedHeight(40);
    auto *hl = new QHBoxLayout(header_);
    hl->setContentsMargins(0, 0, 0, 0);
    hl->setSpacing(10);
    // Until the user chooses a range, the selector shows the default dates that calcWriteTotal
    // takes from the open bills.
    range_ = new DateRangeSelector({.begin = startDate.value_or(defaultStartDate),
                                    .end = endDate.value_or(defaultEndDate),
                                    .onChanged = [this](const DateRange &r) { (void)chooseRange(r); },
                                    .style = TextStyle{.fontSize = 14.2, .fontWeight = 700, .color = ThemeColor::text()},
                                    .separator = textView(QStringLiteral(" ~ "), {.fontSize = 14.2, .color = ThemeColor::text()}),
                                    .showClear = false},
                                   header_);
    range_->setObjectName(QStringLiteral("writeRange"));
    range_->setFixedWidth(220);
    hl->addWidget(range_);
    needText_ = new SuperRichText({MarkerText{QStringLiteral("┋"), {.fontWeight = 700, .color = BillColor::debt()}}},
                                  QString(), {.style = TextStyle{.fontSize = 13.6, .color = ThemeColor::text()}}, header_);
    needText_->setObjectName(QStringLiteral("needTotal"));
    hl->addWidget(needText_);
    hl->addStretch(1);
    writeText_ = new SuperRichText({MarkerText{QStringLiteral("┋"), {.fontWeight = 700, .color = RGB::primary}}},
                                   QString(), {.style = TextStyle{.fontSize = 13.6, .color = ThemeColor::text()}}, header_);
    writeText_->setObjectName(QStringLiteral("writeTotal"));
    hl->addWidget(writeText_);
    autoButton_ = new ExIconButton({.text = textView(QStringLiteral("自动分摊"), {.fontSize = 13.6, .color = ThemeColor::highlight()}),
                                    .onPressed = [this] { autoAllocate(); },
                                    .padding = Insets::all(0),
                                    .width = 80,
                                    .height = 26,
                                    .backgroundColor = BillColor::firstButton(),
                                    .borderRadius = Radii::all(5)},
                                   header_);
    autoButton_->setObjectName(QStringLiteral("自动分摊"));
    hl->addWidget(autoButton_);
    rc->addWidget(header_);
    billGrid_ = new FormGrid(billArgs(), right);
    billGrid_->setObjectName(QStringLiteral("writeOffGrid"));
    rc->addWidget(billGrid_, 1);
    row->addWidget(right, 1);

    connect(&writeTotalProvider, &WriteTotalProvider::changed, this, [this] { refreshHeader(); });
    // Fills the header once by hand, since the signal comes only with the next change of the
    // totals.
    refreshHeader();
    return body_;
}

void MoneyBillForm::refreshHeader() {
    // Can be reached through redraw before billBody has made the header.
    if (!header_)
        return;
    const bool draft = bm.status == 0;
    range_->setRange(startDate.value_or(defaultStartDate), endDate.value_or(defaultEndDate));
    // What is still open and the automatic allocation matter only while the status is 0; the
    // written-off total stays visible in every state.
    needText_->setVisible(draft);
    // The "┋" marks enclose the parts drawn in the marker's style: 3 bills with 450 open put "3"
    // and the rounded 450 between them.
    needText_->setText(QStringLiteral("待核销 ┋%1┋ 笔 ┋%2┋ 元")
                           .arg(bm.writeOffBillList.size())
                           .arg(roundToTotal(needTotal)));
    writeText_->setText(QStringLiteral("本次核销 ┋%1┋ 笔 ┋%2┋ 元").arg(writeCount).arg(roundToTotal(writeTotal)));
    autoButton_->setVisible(draft);
}

void MoneyBillForm::redraw() {
    BillFormState::redraw();
    // a new bill (继续开单) starts with no open bills, so with nothing ticked
    if (bm.writeOffBillList.isEmpty() && selectAll)
        showSelectAll(false);
    if (moneyGrid_) {
        // The arguments are built again because mode and callbacks depend on bm.editable, which
        // may differ after a save or a new bill.
        moneyGrid_->updateArgs(moneyArgs());
        followEditable(gridController);
    }
    if (billGrid_) {
        billGrid_->updateArgs(billArgs());
        followEditable(gridController2);
    }
    refreshHeader();
}

void MoneyBillForm::dragPanel(double dx) {
    const double maxWidth = body_ ? body_->width() : width();
    // The right-hand limit is applied last. In a body 1000 wide the panel stops at 440, so a drag
    // of 100 from 400 moves it by 40; to the left it stops at 200.
    leftWidth = std::min(std::max(200.0, leftWidth + dx), maxWidth - 560);
    if (left_)
        left_->setFixedWidth(int(leftWidth));
}

// ---- Write-off arithmetic

void MoneyBillForm::calcWriteTotal() {
    // Recomputes everything from the records instead of adjusting the old totals, so it can be
    // called after any change, and repeated calls do no harm. It must run after the records are
    // changed, never before.
    const WriteOff::Totals t = WriteOff::totals(bm.writeOffBillList, Clock::now());
    defaultStartDate = t.start;
    defaultEndDate = t.end;
    needTotal = t.need;
    writeTotal = t.write;
    writeCount = t.count;
    // Last, because the listeners read the members set above.
    writeTotalProvider.refresh();
}

void MoneyBillForm::allocWriteTotal(double amount) { WriteOff::allocate(bm.writeOffBillList, amount); }

QCoro::Task<> MoneyBillForm::rebuildWriteOffGrid() {
    QPointer<MoneyBillForm> self(this);
    // A grid that isn't ready needs no rebuild: its first load reads the current records anyway.
    if (!gridController2->isInited())
        co_return;
    co_await gridController2->buildGridData();
}

void MoneyBillForm::autoAllocate() {
    // False means nothing was allocated, so totals, marks and rows stay as they are.
    if (!BillActions::autoWriteOff(bm))
        return;
    calcWriteTotal();
    showSelectAll(true);
    (void)rebuildWriteOffGrid();
}

QCoro::Task<> MoneyBillForm::chooseRange(DateRange range) {
    QPointer<MoneyBillForm> self(this);
    // Both end days count in full: 1 to 3 March runs from 00:00:00 on the 1st to 23:59:59 on the
    // 3rd.
    startDate = QDateTime(range.start, QTime(0, 0));
    endDate = QDateTime(range.end, QTime(23, 59, 59));
    co_await bm.refreshWriteOffBill(startDate, endDate);
    if (!self)
        co_return;
    if (bm.writeOffBillList.isEmpty())
        Toast::show(QStringLiteral("无时段内待核销单据！"));
    // Runs for an empty result too, so that the bills of the former range leave the grid.
    co_await rebuildWriteOffGrid();
    if (!self)
        co_return;
    calcWriteTotal();
}

QCoro::Task<> MoneyBillForm::changePartner(TpData partner) {
    QPointer<MoneyBillForm> self(this);
    // Choosing the present partner again would reload the open bills and lose the ticks and
    // amounts entered.
    if (partner.id == bm.tp.id)
        co_return;
    // Kept apart because partner is moved into changeTp. If A is picked and then B while A is
    // loading, A's call finds B in the bill on waking and stops.
    const std::optional<int> asked = partner.id;
    co_await bm.changeTp(std::move(partner));
    // A later choice runs its own rebuild.
    if (!self || bm.tp.id != asked)
        co_return;
    headProvider.refresh();
    // another partner's open bills: none is ticked yet
    showSelectAll(false);
    co_await rebuildWriteOffGrid();
    if (!self)
        co_return;
    // The totals come before the redraw, which writes them into the header.
    calcWriteTotal();
    redraw();
}

// Ties a grid row to its record by id, so the row order doesn't matter. The pointer leads into
// bm's list and holds only until that list changes; a record without an id is never found.
TpAcntBillData *MoneyBillForm::recordOf(const MosraRow &row) {
    const int id = int(money_columns::numberOf(row, "id"));
    for (TpAcntBillData &r : bm.writeOffBillList)
        if (r.id && *r.id == id)
            return &r;
    return nullptr;
}

void MoneyBillForm::rewriteRow(const MosraRowPtr &row, const TpAcntBillData &record) {
    // Overwrites the row from the whole record. takeWriteMoney avoids this, as the amount cell may
    // be in use.
    gridController2->updateRow(record.toJson(), row);
}

// Flips an account's mark and offers it the amount written off so far: bills written off with 100
// and 200 pass 300 to setSelect. When there are no write-offs, or the accounts come to 0, it works
// the other way and spreads the accounts' sum over the bills.
void MoneyBillForm::fillAccount(const MosraRowPtr &row) {
    if (!bm.editable)
        return;
    BillMath::Sum s;
    for (const TpAcntBillData &r : bm.writeOffBillList)
        s += r.writeMoney;
    // An account that isn't in the cash list leaves everything untouched.
    const int at = money_columns::indexOfCode(bm.cash, money_columns::textOf(*row, "code"));
    if (at < 0)
        return;
    const bool flag = !money_columns::cellOf(*row, "is_select").toBool();
    bm.cash.setSelect(at, flag, s.value(), bm);
    if (s.value() == 0 || bm.cash.sum == 0) {
        allocWriteTotal(bm.cash.sum);
        calcWriteTotal();
        // The records changed under the grid's copies of them.
        (void)rebuildWriteOffGrid();
    }
    writeTotalProvider.refresh();
    // Done last, from the item itself, so the row shows the mark and amount as setSelect left
    // them.
    gridController->updateRow(bm.cash.items[at]->toJson(), row);
}

// Sets the flag and its picture only. The records are ticked by the callers, which also see to the
// totals.
void MoneyBillForm::showSelectAll(bool on) {
    selectAll = on;
    // The grid keeps one picture of a title per title text: a title of its own
    // per state draws the mark anew.
    if (billCols_)
        for (const MosraColumnPtr &c : *billCols_)
            if (c->field == QLatin1String("select"))
                c->title = selectAll ? QStringLiteral(" ") : QString();
    if (billGrid_)
        billGrid_->grid()->update();
}

void MoneyBillForm::toggleSelectAll() {
    if (!bm.editable)
        return;
    // The flag turns first, since the loop below gives its new value to every record.
    showSelectAll(!selectAll);
    for (TpAcntBillData &r : bm.writeOffBillList)
        WriteOff::select(r, selectAll);
    calcWriteTotal();
    (void)rebuildWriteOffGrid();
}

void MoneyBillForm::toggleWriteOff(const MosraRowPtr &row) {
    if (!bm.editable)
        return;
    TpAcntBillData *r = recordOf(*row);
    if (!r)
        return;
    // The new state is the opposite of what the row shows. Only this row is rewritten, so the rest
    // of the grid needs no rebuild.
    const bool on = !money_columns::cellOf(*row, "select").toBool();
    WriteOff::select(*r, on);
    rewriteRow(row, *r);
    calcWriteTotal();
}

void MoneyBillForm::takeWriteMoney(const MosraRowPtr &row, double money) {
    TpAcntBillData *r = recordOf(*row);
    if (!r)
        return;
    // The record takes the amount and works out its balance, which is then copied to the grid from
    // unTotal.
    WriteOff::setWrite(*r, Decimal::fromDouble(money));
    // Only the balance: the amount's cell may still be in editing.
    if (MosraCell *balance = row->cell(QStringLiteral("un_total")))
        balance->setValue(r->unTotal);
    // The cell was set directly, so the grid is asked to paint the new balance.
    if (billGrid_)
        billGrid_->grid()->update();
    calcWriteTotal();
}

// ---- Accounts and saving

QCoro::Task<> MoneyBillForm::addAccount() {
    // New accounts are created under subject code "10" and go into both the cash list and the left
    // grid.
    co_await money_columns::addSubjectRow(this, bm.cash, gridController, QStringLiteral("10"));
}

QCoro::Task<> MoneyBillForm::saveWithStatus(int status) {
    QPointer<MoneyBillForm> self(this);
    const std::optional<QString> caption = co_await BillActions::moneyPrepare(bm, status);
    // No caption means the preparation ended the save. An empty caption lets it go on, just
    // without an acName.
    if (!self || !caption)
        co_return;
    BM::SaveBillArgs args;
    if (!caption->isEmpty())
        args.acName = *caption;
    // Tested after the preparation, where two presses may both have been waiting. Nothing suspends
    // between this test and setting the flag, so only one of them reaches saveBill.
    if (saving_)
        co_return;
    saving_ = true;
    const bool ok = co_await bm.saveBill(status, std::move(args));
    if (!self)
        co_return;
    // Reset after a failed save as well, so the user can try again. If the form is gone, the
    // return above keeps this line from touching it.
    saving_ = false;
    if (ok)
        co_await saveBillOkProcess(formArgs().billId, formArgs().onSavedBill);
}
