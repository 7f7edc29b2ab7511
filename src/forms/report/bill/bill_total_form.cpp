/*
 * Shows the totals of one bill type in a paged grid under a head of period, dimension and filter
 * controls. The constructor builds the head and hands the grid loadPage as its source of rows. The
 * handlers first change begin_, end_, grouping_ or filter_ and then call reload; loadPage reads
 * all of them when it runs, so that order matters. openRow passes the same state on, so the bill
 * list opens for the period and grouping in force.
 */
#include "forms/report/bill/bill_total_form.h"

#include "forms/report/bill/bill_total_filter_page.h"
#include "forms/report/bill/report_form_parts.h"
#include "util/firm.h"
#include "util/theme.h"
#include "widgets/button/switch_button.h"
#include "widgets/editor/date_scope_selector.h"
#include "widgets/grid/form_grid/form_grid.h"
#include "widgets/routes/form_routes.h"
#include "widgets/text/super_rich_text.h"

#include <QHBoxLayout>
#include <QVBoxLayout>

namespace bill_total_form {
namespace {

bool partnerColumnShows(int typeId) { return (typeId >= 1 && typeId <= 6); }
// For types 7 and 11 a ticked warehouse box shows whse_ex_name beside whse_name; for type 4 it
// shows whse_name alone.
bool receivingColumnShows(int typeId) { return typeId == 7 || typeId == 11; }

} // namespace
} // namespace bill_total_form

using namespace bill_total_form;

BillTotalForm::BillTotalForm(int typeId, QWidget *parent)
    : ReportFrame(headingOf(typeId), OwnHead{}, parent), typeId_(typeId), begin_(report_form::defaultBegin()),
      end_(report_form::defaultEnd()) {
    column()->setContentsMargins(10, 10, 10, 10);
    column()->setSpacing(10);
    head()->setContentsMargins(5, 5, 5, 0);
    head()->setSpacing(0);

    QPointer<BillTotalForm> self(this);
    auto *title = textView(heading(), TST::headline());
    title->setObjectName(QStringLiteral("heading"));
    head()->addWidget(title, 1);
    dates_ = new DateScopeCombo({.begin = begin_,
                                 .end = end_,
                                 .onChanged =
                                     [self](const QDateTime &s, const QDateTime &e) {
                                         if (self)
                                             self->onPeriod(s, e);
                                     }});
    addToHead(dates_);
    // onDimensions reads these boxes by position, so a change of order has to be made there too.
    // The ticked index 0 matches grouping_, which starts with grpDate set.
    dims_ = new CheckBoxList({.items = {QStringLiteral("日期"), QStringLiteral("店铺"), QStringLiteral("仓库"),
                                        partnerLabel(typeId_), QStringLiteral("业务员"), QStringLiteral("货品")},
                              .selectIndexList = QList<int>{0},
                              .onChanged =
                                  [self](const QList<int> &ticked) {
                                      if (self)
                                          self->onDimensions(ticked);
                                  },
                              .textStyle = TST::bodyBold(),
                              .multiple = true});
    addToHead(dims_);
    head()->addSpacing(25);
    filterButton_ = report_form::filterButton([self] {
        if (self)
            self->openFilter();
    });
    addToHead(filterButton_);
    head()->addSpacing(20);
    build({.columns = buildColumns(),
           .query = pagesOf(this, &BillTotalForm::loadPage),
           .layoutKey = QString::fromLatin1(kLayoutKey),
           .pageSize = 50,
           .wholeFields = {QStringLiteral("goods_code")},
           .onOpenRow = [self](const MosraRowPtr &row) {
               if (self)
                   self->openRow(row);
           }});
}

QString BillTotalForm::partnerLabel(int typeId) {
    return typeId >= 1 && typeId <= 3 ? QStringLiteral("供应商") : QStringLiteral("客户");
}

// Called in the base-class initialiser, before any member of this class exists, so it works from
// typeId alone. Without a named menu entry it joins the bill type's short name and 汇总统计; a type
// not in billConfigList leaves just 汇总统计.
QString BillTotalForm::headingOf(int typeId) {
    // Headed as the menu names it, so the entry and the page read the same.
    const ModuleData module = Firm::findModule(QStringLiteral("BillTotalForm"), Json{{"typeId", typeId}});
    if (module.id && module.name && !module.name->isEmpty())
        return *module.name;
    const auto it = Firm::billConfigList.constFind(typeId);
    const QString name = it == Firm::billConfigList.constEnd() ? QString() : it->shortName.value_or(QString());
    return name + QStringLiteral("汇总统计");
}

// Declares the columns of all dimensions up front, since onDimensions switches them by field name;
// the names have to match there and in the rows. Types outside 1 to 6 fall to the 供应商 title, but
// onDimensions does not show that column for them.
FormGridColumns BillTotalForm::buildColumns() const {
    using namespace report_form;
    auto cols = std::make_shared<QList<MosraColumnPtr>>();
    const bool customers = typeId_ >= 4 && typeId_ <= 6;
    *cols << textCol("date", "业务日期", 100, true) << textCol("shop_name", "店铺", 80)
          << textCol("whse_name", "仓库", 80) << textCol("whse_ex_name", "入货仓库", 80)
          << textCol("tp_name", customers ? "客户" : "供应商", 100) << textCol("owner_name", "业务员", 100)
          << textCol("goods_code", "货号", 80) << textCol("goods_name", "货品名称", 180)
          << textCol("unit_name", "货品单位", 70) << numberCol("qty", "数量", 'q', true)
          << numberCol("total", "金额", 't', true) << numberCol("sum_round", "优惠", 't', true)
          << numberCol("price", "均价", 'p', true) << numberCol("cart_total", "成交金额", 't', true)
          << numberCol("profit", "利润", 't', true);
    return cols;
}

QCoro::Task<QList<FormRecord>> BillTotalForm::loadPage(int page, int pageSize) {
    QPointer<BillTotalForm> self(this);
    // The arguments are gathered before the wait, so a period or filter changed meanwhile does not
    // alter the request already made.
    BillTotalArgs args{.page = page,
                       .pageSize = pageSize,
                       .typeId = typeId_,
                       .startTime = begin_,
                       .endTime = end_,
                       .grouping = grouping_,
                       .filter = filter_};
    auto loading = ReportModel::billTotalPage(std::move(args));
    const ReportPage<ReportBillTotalData> reply = co_await loading;
    QList<FormRecord> records;
    // The form can be closed during the wait; an empty list is then returned without touching it.
    if (!self)
        co_return records;
    // Sums and count stand for the whole result, so they are set with page 1 and left alone by
    // later pages. A reply without a count sets nothing.
    if (page == 1 && reply.count)
        self->setWhole(reply.sums, *reply.count);
    records.reserve(reply.rows.size());
    for (const ReportBillTotalData &row : reply.rows) {
        FormRecord r = row.toJson();
        // Written into the row so print, export and sort carry it.
        r["price"] = report_form::averageOf(r, "cart_total", "qty");
        records << std::move(r);
    }
    co_return records;
}

// An invalid date keeps the earlier bound: a valid start with an invalid end moves begin_ alone.
// The grid reloads either way.
void BillTotalForm::onPeriod(const QDateTime &start, const QDateTime &end) {
    if (start.isValid())
        begin_ = start;
    if (end.isValid())
        end_ = end;
    reload();
}

// The numbers are box positions from the constructor: 0 date, 1 shop, 2 warehouse, 3 partner, 4
// owner, 5 goods. Designated initialisers have to follow the declaration order of ReportGrouping,
// so they do not run in box order. Ticking 0 and 5 groups by date and goods and shows the date
// column plus the three goods columns.
void BillTotalForm::onDimensions(const QList<int> &ticked) {
    grouping_ = {.grpShop = ticked.contains(1),
                 .grpDate = ticked.contains(0),
                 .grpTp = ticked.contains(3),
                 .grpWhse = ticked.contains(2),
                 .grpGoods = ticked.contains(5),
                 .grpOwner = ticked.contains(4)};
    const auto show = [this](const char *field, bool on) { controller()->showOrHideColumn(QLatin1String(field), on); };
    show("date", grouping_.grpDate);
    show("shop_name", grouping_.grpShop);
    show("tp_name", grouping_.grpTp && partnerColumnShows(typeId_));
    show("whse_name", grouping_.grpWhse);
    show("whse_ex_name", grouping_.grpWhse && receivingColumnShows(typeId_));
    for (const char *f : {"goods_code", "goods_name", "unit_name"})
        show(f, grouping_.grpGoods);
    show("owner_name", grouping_.grpOwner);
    reload();
}

QCoro::Task<> BillTotalForm::openFilter() {
    QPointer<BillTotalForm> self(this);
    auto opening = FormRoutes::inst().to(new BillTotalFilterPage(&filter_), {.width = 400});
    // The page edits filter_ through the pointer while this waits. Closing by the icon gives an
    // empty result and no reload. self is tested first, as the form may be gone by then.
    const std::any result = co_await opening;
    if (!self || !result.has_value())
        co_return;
    reload();
}

void BillTotalForm::openRow(const MosraRowPtr &row) {
    if (!row)
        return;
    // The grouping flags go along with the row, so a row grouped by date and shop is opened with
    // byDate and byShop set and the other dimensions false.
    const report_form::DrillDown how{.typeIds = {typeId_},
                                     .byDate = grouping_.grpDate,
                                     .byShop = grouping_.grpShop,
                                     .byWhse = grouping_.grpWhse,
                                     .byTp = grouping_.grpTp,
                                     .byGoods = grouping_.grpGoods,
                                     .byOwner = grouping_.grpOwner,
                                     .withWhseEx = true,
                                     .begin = begin_,
                                     .end = end_,
                                     .filter = &filter_};
    report_form::openBillList(report_form::billListArgs(gridRowMap(*row), how));
}
