/*
 * Lists purchases or sales per goods over a period, one page at a time, with totals for the whole
 * selection. The period is kept in model_.drawerData, which the date combo, the filter page and
 * the detail form all draw on, while the search text is kept beside it. A change to any of these
 * ends in a reload, which brings loadPage back to the model. openRow passes the goods and the
 * current period on to a GoodsTotalInfoForm, so the detail covers the same span as the list.
 */
#include "forms/report/goods/goods_total_list_form.h"

#include "forms/report/bill/report_form_parts.h"
#include "forms/report/goods/goods_total_info_form.h"
#include "pages/report/goods/goods_report_filter.h"
#include "util/date_utils.h"
#include "util/theme.h"
#include "widgets/editor/date_scope_selector.h"
#include "widgets/editor/search_editor.h"
#include "widgets/routes/form_routes.h"
#include "widgets/text/super_rich_text.h"

#include <QHBoxLayout>
#include <QPointer>

namespace goods_total_list_form {
namespace {

// A missing key and a value that is not a string, such as a JSON null, both give an empty text.
// Calling get on such a value without the check would throw.
QString listText(const FormRecord &row, const char *key) {
    const auto it = row.find(key);
    return it != row.end() && it->is_string() ? QString::fromStdString(it->get<std::string>()) : QString();
}

} // namespace
} // namespace goods_total_list_form

using namespace goods_total_list_form;

// The heading is built while totalType is still whole, as the base is initialised before the
// member that takes it over.
GoodsTotalListForm::GoodsTotalListForm(QString totalType, std::optional<bool> todayOnly, QWidget *parent)
    : ReportFrame(headingOf(totalType), QStringLiteral("用于统计货品在时段内的") + totalType + QStringLiteral("状况"), parent),
      totalType_(std::move(totalType)) {
    // Has to come before the combo is made, which takes its first range from drawerData. Today
    // runs from 00:00:00 to 23:59:59; without the flag the model's own starting period stands.
    if (todayOnly.value_or(false)) {
        const QString day = TimeUtils::formatDate(Clock::now());
        model_.drawerData.startTime = strToTime(day + QStringLiteral(" 00:00:00"));
        model_.drawerData.endTime = strToTime(day + QStringLiteral(" 23:59:59"));
    }
    QPointer<GoodsTotalListForm> self(this);
    addToHead(textView(QStringLiteral("时间范围："), TST::body()), Qt::AlignVCenter);
    dates_ = new DateScopeCombo({.begin = model_.drawerData.startTime,
                                 .end = model_.drawerData.endTime,
                                 .count = 12,
                                 .height = 40,
                                 .width = 275,
                                 .timeType = TimeScopeType::scope,
                                 .onChanged = reloadOnPeriod(model_.drawerData.startTime, model_.drawerData.endTime)});
    addToHead(dates_);
    search_ = new SearchEditor({.onSearch = reloadOnSearch(searchText_),
                                .width = 200,
                                .hint = QStringLiteral("输入货号，名称等找")});
    addToHead(search_);
    filterButton_ = report_form::filterButton([self] {
        if (self)
            self->openFilter();
    });
    addToHead(filterButton_);
    build({.columns = buildColumns(),
           .query = pagesOf(this, &GoodsTotalListForm::loadPage),
           .layoutKey = QString::fromLatin1(kLayoutKey),
           .pageSize = 50,
           .wholeFields = {QStringLiteral("code")},
           .onOpenRow = [self](const MosraRowPtr &row) {
               if (self)
                   self->openRow(row);
           }});
    // One stored layout serves both kinds: purchases never show 利润, nor change its entry.
    if (isPurchase())
        controller()->pinHidden(QStringLiteral("profit"));
}

// Both kinds get the same eight columns because they share a stored layout. Only the flag on the
// profit column differs, false for purchases.
FormGridColumns GoodsTotalListForm::buildColumns() const {
    using report_form::numberCol;
    using report_form::textCol;
    const auto listWidth = report_form::sized;
    auto count = report_form::countCol("count", "笔数", 100);
    auto cols = std::make_shared<QList<MosraColumnPtr>>();
    auto price = listWidth(numberCol("price", "单价", 'p', true), 120);
    *cols << textCol("code", "货号", 100, true) << textCol("name", "名称", 240, true) << count
          << listWidth(numberCol("qty", "数量", 'q', true), 100) << textCol("unit_name", "单位", 120, true) << price
          << listWidth(numberCol("total", "金额", 't', true), 120) << listWidth(numberCol("profit", "利润", 't', !isPurchase()), 120);
    return cols;
}

// The two kinds have their own model calls and row types, but both end up as plain records under
// the column keys. A failed request gives no data: the page is then empty and the totals keep
// their former values.
QCoro::Task<QList<FormRecord>> GoodsTotalListForm::loadPage(int page, int pageSize) {
    QPointer<GoodsTotalListForm> self(this);
    QList<FormRecord> records;
    if (isPurchase()) {
        auto loading = model_.getGoodsPurchaseList(page, pageSize, searchText_);
        const std::optional<GoodsPurListData> data = co_await loading;
        if (self && data) {
            for (const GoodsPurListDataLs &row : data->ls)
                records << row.toJson();
            // The reply's totals stand for the whole selection, so reading them once, with the
            // first page, is enough.
            if (page == 1)
                self->showWholeOf(*data);
        }
    } else {
        auto loading = model_.getGoodsSaleList(page, pageSize, searchText_);
        const std::optional<GoodsSaleListData> data = co_await loading;
        if (self && data) {
            for (const GoodsSaleListDataL &row : data->ls)
                records << row.toJson();
            if (page == 1)
                self->showWholeOf(*data);
        }
    }
    co_return records;
}

// Serves both reply types. The requires test is settled at compile time, so a type without a
// profit member gets no profit sum at all, rather than a zero.
template <class Data>
void GoodsTotalListForm::showWholeOf(const Data &data) {
    // Two counts must not be mixed up: the column count sums bills, while data.count is the number
    // of rows. Three goods sold on twelve bills give 12 under that column and 3 as the row count.
    // Missing totals count as 0.
    QHash<QString, double> sums{{QStringLiteral("count"), data.bills.value_or(0)},
                                {QStringLiteral("qty"), data.qty.value_or(0)},
                                {QStringLiteral("total"), data.total.value_or(0)}};
    if constexpr (requires { data.profit; })
        sums.insert(QStringLiteral("profit"), data.profit.value_or(0));
    setWhole(std::move(sums), data.count.value_or(0));
}

// The filter page gets a pointer to drawerData and works on the model's own copy, so no values
// have to be carried back from its result.
QCoro::Task<> GoodsTotalListForm::openFilter() {
    QPointer<GoodsTotalListForm> self(this);
    auto opening = FormRoutes::inst().to(new GoodsReportFilter(&model_.drawerData), {.width = 420});
    const std::any result = co_await opening;
    // An empty result means that the page was left without a choice, and the list stays as it is.
    if (!self || !result.has_value())
        co_return;
    // The filter may have moved the period, so the combo is brought in line before the list is
    // loaded again.
    dates_->setRange(model_.drawerData.startTime, model_.drawerData.endTime);
    reload();
}

// Without a row or a readable id there is no goods to ask about, and the double click does
// nothing.
void GoodsTotalListForm::openRow(const MosraRowPtr &row) {
    if (!row)
        return;
    const FormRecord r = gridRowMap(*row);
    const std::optional<int> id = report_form::rowId(r, "id");
    if (!id)
        return;
    const QString name = listText(r, "name");
    // name, code and photo are always set here, to an empty text if the row lacks them, so the
    // detail form sees empty strings and not absent values.
    auto *form = new GoodsTotalInfoForm({.totalType = totalType_,
                                         .goodsId = *id,
                                         .name = name,
                                         .code = listText(r, "code"),
                                         .photo = listText(r, "photo"),
                                         .startTime = model_.drawerData.startTime,
                                         .endTime = model_.drawerData.endTime});
    auto opening = GoodsTotalInfoForm::open(form, name);
    Q_UNUSED(opening);
}
