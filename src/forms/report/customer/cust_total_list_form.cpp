/*
 * Lists customers with their sales sums for a period and opens the detail form of a chosen one.
 * The period lives in model_.drawerData, which the constructor fills, the filter page is given to
 * work on, and openRow() copies into the detail form, so both forms cover the same time. The
 * search text is kept in the form and passed along with each page request. Rows come page by page,
 * while the footer sums are taken from the first page's answer.
 */
#include "forms/report/customer/cust_total_list_form.h"

#include "forms/report/bill/report_form_parts.h"
#include "forms/report/customer/cust_total_info_form.h"
#include "pages/report/customer/cust_report_filter.h"
#include "util/theme.h"
#include "widgets/editor/date_scope_selector.h"
#include "widgets/editor/search_editor.h"
#include "widgets/routes/form_routes.h"
#include "widgets/text/super_rich_text.h"

#include <QHBoxLayout>
#include <QPointer>

namespace cust_total_list_form {
namespace {

// Gives text only for a JSON string; null, a number or a missing key gives none, which the detail
// form's optional fields accept as it is.
std::optional<QString> rowText(const FormRecord &row, const char *key) {
    const auto it = row.find(key);
    if (it == row.end() || !it->is_string())
        return std::nullopt;
    return QString::fromStdString(it->get<std::string>());
}

} // namespace
} // namespace cust_total_list_form

// startOfPeriod_ and endOfPeriod_ hold the default period and are not written again here, so
// openFilter() can hand it to the filter page whatever period is currently chosen.
CustTotalListForm::CustTotalListForm(QWidget *parent)
    : ReportFrame(QStringLiteral("客户销售统计"), QStringLiteral("用于统计客户时段内销售情况"), parent),
      startOfPeriod_(report_form::defaultBegin()), endOfPeriod_(report_form::defaultEnd()) {
    // The figures are those of the period the combo shows from the start.
    model_.drawerData.startTime = startOfPeriod_;
    // Both bounds have to be set before the combo below is made, because it takes its starting
    // range from them.
    model_.drawerData.endTime = endOfPeriod_;
    // The callbacks capture this guarded pointer rather than the form, and do nothing once the
    // form is gone.
    QPointer<CustTotalListForm> self(this);
    addToHead(textView(QStringLiteral("时间范围："), TST::body()), Qt::AlignVCenter);
    dates_ = new DateScopeCombo({.begin = model_.drawerData.startTime,
                                 .end = model_.drawerData.endTime,
                                 .height = 40,
                                 .width = 275,
                                 .timeType = TimeScopeType::scope,
                                 .onChanged = reloadOnPeriod(model_.drawerData.startTime, model_.drawerData.endTime)});
    addToHead(dates_);
    search_ = new SearchEditor({.onSearch = reloadOnSearch(searchText_),
                                .width = 200,
                                .hint = QStringLiteral("输入电话，名称等找")});
    addToHead(search_);
    filterButton_ = report_form::filterButton([self] {
        if (self)
            self->openFilter();
    });
    addToHead(filterButton_);
    build({.columns = buildColumns(),
           .query = pagesOf(this, &CustTotalListForm::loadPage),
           .layoutKey = QString::fromLatin1(kLayoutKey),
           .pageSize = 50,
           .onOpenRow = [self](const MosraRowPtr &row) {
               if (self)
                   self->openRow(row);
           }});
}

FormGridColumns CustTotalListForm::buildColumns() const {
    using report_form::numberCol;
    using report_form::sized;
    using report_form::textCol;
    // The price is the one figure without a footer sum, since numberCol() leaves it off for 'p';
    // this matches the keys loadPage() passes to setWhole().
    auto cols = std::make_shared<QList<MosraColumnPtr>>();
    *cols << textCol("name", "名称", 240, true) << textCol("tel", "电话", 100, true)
          << report_form::countCol("count", "笔数", 100) << sized(numberCol("qty", "数量", 'q', true), 100)
          << sized(numberCol("price", "均价", 'p', true), 120) << sized(numberCol("total", "金额", 't', true), 120)
          << sized(numberCol("profit", "利润", 't', true), 120);
    return cols;
}

QCoro::Task<QList<FormRecord>> CustTotalListForm::loadPage(int page, int pageSize) {
    QPointer<CustTotalListForm> self(this);
    auto loading = model_.getCustSaleList(page, pageSize, searchText_);
    const std::optional<CustSaleListData> data = co_await loading;
    QList<FormRecord> records;
    // No answer gives an empty page and leaves the earlier sums as they were. self is needed for
    // setWhole() below.
    if (self && data) {
        for (const CustSaleListDataLs &row : data->ls)
            records << row.toJson();
        // The sums are set from page 1 only, so scrolling to further pages leaves them alone. The
        // "count" column adds up bills, hence data->bills under that key; data->count is passed
        // separately.
        if (page == 1)
            self->setWhole({{QStringLiteral("count"), data->bills.value_or(0)},
                            {QStringLiteral("qty"), data->qty.value_or(0)},
                            {QStringLiteral("total"), data->total.value_or(0)},
                            {QStringLiteral("profit"), data->profit.value_or(0)}},
                           data->count.value_or(0));
    }
    co_return records;
}

QCoro::Task<> CustTotalListForm::openFilter() {
    QPointer<CustTotalListForm> self(this);
    // The page gets a pointer to the model's own filter data, so the result serves only as a
    // signal: an empty one ends here without a reload.
    auto *page = new CustReportFilter(&model_.drawerData, {startOfPeriod_, endOfPeriod_});
    auto opening = FormRoutes::inst().to(page, {.width = 420});
    const std::any result = co_await opening;
    if (!self || !result.has_value())
        co_return;
    // Brings the combo in line with the period now in the filter data before the list is loaded
    // again.
    dates_->setRange(model_.drawerData.startTime, model_.drawerData.endTime);
    reload();
}

void CustTotalListForm::openRow(const MosraRowPtr &row) {
    if (!row)
        return;
    const FormRecord r = gridRowMap(*row);
    // The detail form queries by this id, so a row without one above 0 opens nothing.
    const std::optional<int> id = report_form::rowId(r, "id");
    if (!id)
        return;
    // The period is copied at the moment of opening; changing it in this list later does not
    // affect a detail form already open.
    auto *form = new CustTotalInfoForm({.tpId = *id,
                                        .tel = cust_total_list_form::rowText(r, "tel"),
                                        .name = cust_total_list_form::rowText(r, "name"),
                                        .img = cust_total_list_form::rowText(r, "img"),
                                        .startTime = model_.drawerData.startTime,
                                        .endTime = model_.drawerData.endTime});
    auto opening = CustTotalInfoForm::open(form);
    Q_UNUSED(opening);
}
