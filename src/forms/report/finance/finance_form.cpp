/*
 * Builds a statement of two grids under one headline figure, for a chosen shop and period. query()
 * asks the model for the totals, and once it has an answer the headline and both grids are
 * refreshed from the lists the model holds; the grid loaders just turn those lists into records. A
 * change of shop leads back to query() through reload(), while start() runs once to load the shop
 * names before the first query. The left grid belongs to the frame and the right one is made here
 * with its own controller, so both have to be refreshed after a query.
 */
#include "forms/report/finance/finance_form.h"

#include "forms/report/finance/finance_columns.h"
#include "forms/report/report_frame.h"
#include "forms/report/finance/finance_detail_form.h"
#include "model/finance_model.h"
#include "model/shop_model.h"
#include "util/date_utils.h"
#include "util/pub_function.h"
#include "util/theme.h"
#include "widgets/button/preset_buttons.h"
#include "widgets/editor/date_scope_selector.h"
#include "widgets/grid/form_grid/form_grid.h"
#include "widgets/grid/mosra_grid/model/mosra_cell.h"
#include "widgets/grid/mosra_grid/model/mosra_row.h"
#include "widgets/list/tap_box.h"
#include "widgets/tabBar/text_tab_bar.h"
#include "widgets/text/money_text.h"

#include <QHBoxLayout>
#include <QPointer>
#include <QVBoxLayout>

namespace finance_form {
namespace {

namespace fc = finance_columns;
using Json = nlohmann::ordered_json;

// The id 0 is also what chosenShopId() falls back to, so this entry and a missing choice ask for
// the same thing. The entry stays first in shops_, which makes shopIndex_ 0 valid before the shops
// have loaded.
ShopListData allShops() {
    ShopListData all;
    all.id = 0;
    all.name = QStringLiteral("全部店铺");
    return all;
}

// One shared list serves both grids and printRows(), which fills its added records by these
// fields. A column added here appears in both grids and on paper.
FormGridColumns financeColumns() {
    auto cols = std::make_shared<QList<MosraColumnPtr>>();
    *cols << fc::text("subject_name", "科目名称", 200) << fc::amount("total", "金额", 100);
    return cols;
}

// A slot in a layout whose one child is replaced as the state changes.
QWidget *slot(QHBoxLayout *row) {
    auto *w = new QWidget;
    auto *l = new QHBoxLayout(w);
    l->setContentsMargins(0, 0, 0, 0);
    row->addWidget(w);
    return w;
}
// Works on widgets made by slot(), since the cast relies on their QHBoxLayout. Taking an item out
// of the layout does not delete its widget, so the widget and the item are disposed of separately.
// deleteLater keeps the old child alive until control is back in the event loop, so a child whose
// own handler led here can finish.
void fill(QWidget *slot, QWidget *child) {
    auto *l = static_cast<QHBoxLayout *>(slot->layout());
    while (QLayoutItem *item = l->takeAt(0)) {
        if (QWidget *old = item->widget())
            old->deleteLater();
        delete item;
    }
    l->addWidget(child);
}

} // namespace
} // namespace finance_form

using namespace finance_form;

// The base is initialised first and copies the title before title_ takes it over; isProfit() reads
// title_, so the body can rely on it. The first period runs from the start of the day 365 days ago
// to the end of today.
FinanceForm::FinanceForm(QString title, RouteArgs moduleArgs, QWidget *parent)
    : ReportFrame(title, OwnHead{}, parent), title_(std::move(title)), moduleArgs_(std::move(moduleArgs)),
      tabCols_(financeColumns()), gridCtrl2_(new FormGridController(this)), model_(new FinanceModel(this)),
      start_(TimeUtils::dayStart(Clock::now().addDays(-365))), end_(TimeUtils::dayEnd()), shops_{allShops()} {
    column()->setContentsMargins(10, 10, 10, 10);
    column()->setSpacing(10);
    // The lambdas below hold this guarded pointer, which turns null when the form is destroyed, so
    // a late call finds nothing to act on.
    QPointer<FinanceForm> self(this);

    QHBoxLayout *row = head();
    auto *heading = textView(title_, TST::headline());
    heading->setObjectName(QStringLiteral("heading"));
    row->addWidget(heading, 0, Qt::AlignVCenter);
    row->addSpacing(20);
    headlineSlot_ = slot(row);
    row->addStretch(1);
    row->addWidget(textView(QStringLiteral("店铺：  "), TST::body()), 0, Qt::AlignVCenter);
    shopSlot_ = slot(row);
    row->addSpacing(10);
    // The caption opens the periods as the menu button does.
    auto *period = new TapBox(textView(QStringLiteral("时间："), TST::body()), {.onPressed =
                                                                                   [self] {
                                                                                       // dates_ is created after this caption, so it is
                                                                                       // looked up at the tap and not captured here.
                                                                                       if (self && self->dates_)
                                                                                           self->dates_->openMenu();
                                                                                   },
                                                                               .fill = false});
    period->setObjectName(QStringLiteral("periodCaption"));
    row->addWidget(period, 0, Qt::AlignVCenter);
    dates_ = new DateScopeCombo({.begin = start_,
                                 .end = end_,
                                 .count = 6,
                                 .onChanged = reloadOnPeriod(start_, end_)});
    row->addWidget(dates_);
    row->addSpacing(10);
    // Both slots exist by now. Until start() gets its answers the headline shows the model's
    // initial figure and the menu has the single entry for all shops.
    rebuildHeadline();
    rebuildShopMenu();

    auto *body = new QHBoxLayout;
    body->setSpacing(10);
    auto *leftColumn = new QVBoxLayout;
    auto *leftHeading = textView(isProfit() ? QStringLiteral("收入明细") : QStringLiteral("资产明细"), TST::title());
    leftHeading->setObjectName(QStringLiteral("leftHeading"));
    leftColumn->addWidget(leftHeading);
    auto *leftBox = new QWidget;
    leftBox->setFixedWidth(500);
    leftBox->setLayout(leftColumn);
    leftColumn->setContentsMargins(0, 0, 0, 0);
    body->addWidget(leftBox);
    auto *rightColumn = new QVBoxLayout;
    auto *rightHeading = textView(isProfit() ? QStringLiteral("支出明细") : QStringLiteral("负债明细"), TST::title());
    rightHeading->setObjectName(QStringLiteral("rightHeading"));
    rightColumn->addWidget(rightHeading);
    const auto open = [self](const MosraRowPtr &row) {
        if (self)
            self->openRow(row);
    };
    // The frame knows nothing of this grid, so it gets its loader, controller and saved layout key
    // here; the left grid receives its own through build().
    grid2_ = new FormGrid({.columns = tabCols_,
                           .mode = MosraGridMode::select,
                           .controller = gridCtrl2_,
                           .loadData = [self](int page, int) -> QCoro::Task<QList<FormRecord>> {
                               // the whole list is the first page
                               if (!self || page > 1)
                                   co_return QList<FormRecord>();
                               // self lives in the lambda object, not in the coroutine's frame.
                               // That holds because nothing is awaited before this line; with a
                               // co_await above it, self would first have to be copied into a
                               // local.
                               co_return self->recordsOf(false);
                           },
                           .pageSize = kPageSize,
                           .actions = {ActionColumn::number},
                           .showSum = true,
                           .saveConfigKey = QStringLiteral("finance_form_out"),
                           .onRowDoubleTap = [open](const MosraRowPtr &row, int, const MosraColumnPtr &) { open(row); },
                           .onRefreshed =
                               [self] {
                                   if (self)
                                       ReportFrame::fitFigures(self->grid2_);
                               }},
                          this);
    rightColumn->addWidget(grid2_, 1);
    body->addLayout(rightColumn, 1);
    column()->addLayout(body, 1);
    build({.columns = tabCols_,
           .query = pagesOf(this, &FinanceForm::leftPage),
           .layoutKey = QStringLiteral("finance_form_in"),
           .pageSize = kPageSize,
           .onOpenRow = open,
           .printRows = [self] { return self ? self->printRows() : QList<MosraRowPtr>(); },
           .place = leftColumn});

    // Comes last because start() runs at once up to its first suspension and its later steps need
    // the grids and the head. Dropping the task does not stop the coroutine, hence the guarded
    // pointers inside start() and query().
    auto starting = start();
    Q_UNUSED(starting);
}

// With 70 subjects and a page size of 50, page 1 carries all 70 and page 2 is empty, so no row is
// added twice.
QCoro::Task<QList<FormRecord>> FinanceForm::leftPage(int page, int) {
    // the whole list is the first page
    co_return page > 1 ? QList<FormRecord>() : recordsOf(true);
}

// Replaces the frame's reload: the figures are asked first, and query() calls the frame's own
// version once the model has answered.
void FinanceForm::reload() {
    auto querying = query();
    Q_UNUSED(querying);
}

int FinanceForm::chosenShopId() const {
    return shopIndex_ >= 0 && shopIndex_ < shops_.size() ? shops_[shopIndex_].id.value_or(0) : 0;
}

void FinanceForm::rebuildHeadline() {
    const QString label = isProfit() ? QStringLiteral("利润：") : QStringLiteral("所有者权益：");
    const double figure = isProfit() ? model_->profit : model_->equity;
    headline_ = new MoneyText(textView(label, TST::title()), roundToTotal(figure), TST::amountBold(17));
    headline_->setObjectName(QStringLiteral("headline"));
    fill(headlineSlot_, headline_);
}

// The menu reports a position, which is used directly as an index into shops_. A shop without a
// name therefore gets an empty entry instead of being left out, which would shift the ones after
// it.
void FinanceForm::rebuildShopMenu() {
    QStringList names;
    for (const ShopListData &s : shops_)
        names << s.name.value_or(QString());
    QPointer<FinanceForm> self(this);
    shopMenu_ = new MenuButton({.texts = names,
                                .selectIndex = shopIndex_,
                                .onSelected =
                                    [self](int i) {
                                        if (!self)
                                            return;
                                        // Must be set before reload(), because query() reads the
                                        // chosen shop as soon as it starts.
                                        self->shopIndex_ = i;
                                        self->reload();
                                    }});
    shopMenu_->setObjectName(QStringLiteral("shopMenu"));
    fill(shopSlot_, shopMenu_);
}

QCoro::Task<> FinanceForm::start() {
    QPointer<FinanceForm> self(this);
    auto loading = ShopModel::loadList();
    const QList<ShopListData> found = co_await loading;
    if (!self)
        co_return;
    // The entry for all shops goes in front again, so index 0 keeps its meaning: with three shops
    // found the menu has four entries, and index 1 is the first shop found.
    shops_ = QList<ShopListData>{allShops()} + found;
    rebuildShopMenu();
    co_await query();
}

QCoro::Task<> FinanceForm::query() {
    QPointer<FinanceForm> self(this);
    FinanceModel::TotalArgs args{.startTime = start_, .endTime = end_, .shopId = chosenShopId()};
    auto querying = model_->getFinanceTotal(std::move(args));
    const FinanceModel::Outcome outcome = co_await querying;
    // A superseded answer changes nothing here; the newer query that overtook it refreshes the
    // form.
    if (!self || outcome == FinanceModel::Outcome::superseded)
        co_return;
    if (outcome == FinanceModel::Outcome::failed) {
        // the figures stay: so do the shop and period they belong to
        if (model_->startTime)
            start_ = *model_->startTime;
        if (model_->endTime)
            end_ = *model_->endTime;
        dates_->setRange(start_, end_);
        // The position is found again by id. If the figures belong to the shop at index 2 and the
        // failed query was for index 3, shopIndex_ returns to 2, and the menu is rebuilt to show
        // it.
        for (int i = 0; i < shops_.size(); ++i)
            if (shops_[i].id.value_or(0) == model_->shopId)
                shopIndex_ = i;
        rebuildShopMenu();
    }
    rebuildHeadline();
    // The qualified call is needed: a plain reload() would reach the override, which starts
    // another query.
    ReportFrame::reload();
    auto right = gridCtrl2_->buildGridData(true);
    co_await right;
}

// The side and isProfit() together choose one of the model's four lists. The records are copies,
// so the indent below does not reach the model.
QList<FormRecord> FinanceForm::recordsOf(bool left) const {
    const QList<FinanceTotalData> &list = left ? (isProfit() ? model_->incomeList : model_->assetList)
                                               : (isProfit() ? model_->expenseList : model_->liabilityList);
    QList<FormRecord> out;
    out.reserve(list.size());
    for (const FinanceTotalData &s : list) {
        FormRecord r = s.toJson();
        // sub-subjects show indented; the model's record keeps its code as it is
        if (s.subjectCode.value_or(QString()).size() > 4) {
            r["subject_code"] = ("      " + s.subjectCode.value_or(QString())).toStdString();
            r["subject_name"] = ("      " + s.subjectName.value_or(QString())).toStdString();
        }
        out.append(std::move(r));
    }
    return out;
}

// A row whose total is 0 opens nothing. The indent given by recordsOf() is trimmed off again, so
// the ledger receives the bare code and name.
void FinanceForm::openRow(const MosraRowPtr &row) {
    if (!row || fc::numOf(*row, "total") == 0)
        return;
    FinanceTotalData subject;
    subject.subjectName = fc::textOf(*row, "subject_name").trimmed();
    subject.subjectCode = fc::textOf(*row, "subject_code").trimmed();
    subject.total = fc::numOf(*row, "total");
    subject.shopId = chosenShopId();
    FinanceDetailForm::open(subject, TimeUtils::dayStart(start_), TimeUtils::dayEnd(end_), chosenShopId(),
                            moduleArgs_);
}

// Prints the left block, the right block and the closing figure as one list. The sums come from
// the model and are not added up from the rows.
QList<MosraRowPtr> FinanceForm::printRows() const {
    const bool profit = isProfit();
    QList<MosraRowPtr> out;
    int number = 0;
    const auto add = [&](const QString &name, std::optional<double> total) {
        FormRecord r = FormRecord::object();
        // Each column gets an empty text first, so a heading or spacer row has a blank amount
        // instead of a zero.
        for (const MosraColumnPtr &c : *tabCols_)
            r[c->field.toStdString()] = "";
        r["subject_name"] = name.toStdString();
        if (total)
            r["total"] = *total;
        // The count covers just the rows added here, from 1 for the first heading to 7 for the
        // closing figure; the grids' rows go in between as they are.
        out.append(controller()->buildRow(r, ++number));
    };
    const auto addGrid = [&](FormGridController *ctrl) {
        for (const MosraRowPtr &row : ctrl->rows())
            out.append(row);
    };
    add(profit ? QStringLiteral("收入") : QStringLiteral("资产"), std::nullopt);
    addGrid(controller());
    add(QStringLiteral("合计"), profit ? model_->incomeTotal : model_->assetTotal);
    add(QString(), std::nullopt);
    add(profit ? QStringLiteral("支出") : QStringLiteral("负债"), std::nullopt);
    addGrid(gridCtrl2_);
    add(QStringLiteral("合计"), profit ? model_->expenseTotal : model_->liabilityTotal);
    add(QString(), std::nullopt);
    add(profit ? QStringLiteral("利润") : QStringLiteral("所有者权益"), profit ? model_->profit : model_->equity);
    return out;
}
