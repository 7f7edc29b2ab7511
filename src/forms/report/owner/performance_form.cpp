/*
 * Shows sales performance per employee: a summary with head count, total and share ring above a
 * grid of the figures. A chosen measure decides the sort key, what is totalled and how the ring is
 * divided. loadPage fetches the complete list for the period, keeps it in rows_ with its sum in
 * total_, and refreshSummary draws the summary from those members. Picking a measure in the sheet
 * or changing the period triggers a reload, and opening a row leads to that employee's detail page
 * for the same period.
 */
#include "forms/report/owner/performance_form.h"

#include "forms/report/report_charts.h"
#include "model/owner_model.h"
#include "pages/report/owner/performance_info_page.h"
#include "util/firm.h"
#include "util/pub_function.h"
#include "util/report_chart_theme.h"
#include "util/theme.h"
#include "widgets/button/ex_icon_button.h"
#include "widgets/editor/date_scope_selector.h"
#include "widgets/layout/offset_height.h"
#include "widgets/list/list_sheet.h"
#include "widgets/routes/routes.h"
#include "widgets/text/super_rich_text.h"

#include <QHBoxLayout>
#include <QPointer>
#include <QVBoxLayout>

#include <cmath>

namespace performance_form {
// A sum of a reply's figures past the range of doubles has no text (rounding refuses it).
inline QString sumText(double v) { return std::isfinite(v) ? roundToTotal(v) : QString(); }
namespace {

constexpr int kSortIcon = 59378;
// Encloses the part of a text that gets the style paired with this mark in the SuperRichText; the
// rest keeps the base style.
const QString kMark = QStringLiteral("┋");

// Two places apply when there is no configuration yet or the setting has no value. Any kind other
// than 'q' takes the places for totals. The result goes into the column when it is made, so a
// later change of the setting does not reach an existing grid.
int decimals(char kind) {
    if (!Firm::config)
        return 2;
    const auto &places = kind == 'q' ? Firm::config->decimalQty : Firm::config->decimalTotal;
    return places.isSet() ? *places : 2;
}

// The field is the record key and must be ASCII; the title may hold Chinese and is read as UTF-8.
MosraColumnPtr figure(const char *field, const char *title, char kind) {
    return MosraColumn::make({.title = QString::fromUtf8(title),
                              .field = QLatin1String(field),
                              .type = MosraColumnType::decimal({.decimalPoint = decimals(kind), .emptyZero = true}),
                              .width = 110,
                              .textAlign = MosraColumnTextAlign::right,
                              .showTotal = true});
}

} // namespace
} // namespace performance_form


// measure_ is an index into this list, and the sheet returns the same index, so the order counts.
// Each key does two jobs: it is sent as the sort key and it names the JSON field that valueOf
// reads. A key that is not in the record would raise no error but make every value 0.
const QList<PerformanceMeasure> PerformanceForm::measures{
    {QStringLiteral("销售金额"), QStringLiteral("按销售总金额进行排序"), QStringLiteral("sale_total")},
    {QStringLiteral("销售数量"), QStringLiteral("按销售总数量进行排序"), QStringLiteral("sale_qty")},
    {QStringLiteral("销售毛利"), QStringLiteral("按销售总毛利进行排序"), QStringLiteral("profit")},
    {QStringLiteral("销售笔数"), QStringLiteral("按照共销售了多少单进行排序"), QStringLiteral("sale_bill_count")},
    {QStringLiteral("退货金额"), QStringLiteral("按照合计退货金额进行排序"), QStringLiteral("back_total")},
    {QStringLiteral("销售回款"), QStringLiteral("按照合计销售回款进行排序"), QStringLiteral("return_money")}};

// The order of construction matters: the period is read from the combo, and the summary widgets
// exist, before build hands loadPage to the grid, because loadPage uses both.
PerformanceForm::PerformanceForm(QWidget *parent)
    : ReportFrame(QStringLiteral("员工业绩统计"), QStringLiteral("用于统计每个员工的销售业绩等"), parent) {
    setObjectName(QStringLiteral("PerformanceForm"));
    QPointer<PerformanceForm> self(this);
    // Kept as a member although it sits inside the button, since refreshSummary changes its text
    // with the measure. It starts with the first entry of measures.
    measureTitle_ = new SuperRichText({}, measures[0].title,
                                      {.style = TST::smallPrimaryBold(), .textAlign = Qt::AlignHCenter, .maxLines = 1,
                                       .softWrap = false});
    measureButton_ = new ExIconButton({.icon = performance_form::kSortIcon,
                                       .text = measureTitle_,
                                       .onPressed =
                                           [self] {
                                               if (self)
                                                   self->chooseMeasure();
                                           },
                                       .iconSize = 20,
                                       .color = RGB::primary,
                                       .alignment = Qt::AlignLeft | Qt::AlignVCenter,
                                       .width = 120});
    measureButton_->setObjectName(QStringLiteral("measureButton"));
    addToHead(measureButton_);
    head()->addSpacing(10);
    addToHead(textView(QStringLiteral("时间范围："), TST::body()));
    dates_ = new DateScopeCombo({.count = 12,
                                 .height = 40,
                                 .width = 275,
                                 .timeType = TimeScopeType::scope,
                                 .onChanged = reloadOnPeriod(start_, end_)});
    addToHead(dates_, Qt::AlignRight | Qt::AlignVCenter);
    // The first load and the detail carry the range the combo shows.
    start_ = dates_->start();
    end_ = dates_->end();
    head()->addSpacing(15);

    auto *summary = new QHBoxLayout;
    summary->setContentsMargins(10, 10, 10, 10);
    auto *texts = new QVBoxLayout;
    texts->setSpacing(10);
    countText_ = new SuperRichText({{performance_form::kMark, TST::bigPrimaryBold()}}, QString(), {.style = TST::body(), .softWrap = false});
    countText_->setObjectName(QStringLiteral("staffCount"));
    totalText_ = new SuperRichText({{performance_form::kMark, TST::bigPrimaryBold()}}, QString(), {.style = TST::body(), .softWrap = false});
    totalText_->setObjectName(QStringLiteral("measureTotal"));
    texts->addWidget(countText_);
    texts->addWidget(totalText_);
    summary->addLayout(texts);
    summary->addSpacing(20);
    ring_ = new ReportCharts::RingChart(100, 40, 10);
    ring_->setObjectName(QStringLiteral("staffRing"));
    summary->addWidget(ring_);
    summary->addStretch(1);
    column()->addLayout(summary);

    FormGridColumns cols = std::make_shared<QList<MosraColumnPtr>>();
    *cols << MosraColumn::make({.title = QStringLiteral("名称"), .field = QStringLiteral("name"), .width = 200})
          << MosraColumn::make({.title = QStringLiteral("销售笔数"),
                                .field = QStringLiteral("sale_bill_count"),
                                .type = MosraColumnType::integer(),
                                .width = 100,
                                .textAlign = MosraColumnTextAlign::right,
                                .showTotal = true})
          << performance_form::figure("sale_qty", "销售数量", 'q') << performance_form::figure("sale_total", "销售金额", 't')
          << performance_form::figure("back_total", "退货金额", 't') << performance_form::figure("return_money", "销售回款", 't')
          << performance_form::figure("profit", "销售利润", 't');
    // The grid gets its own box with the stretch, so the summary above keeps its natural height
    // and the grid takes the rest.
    auto *gridBox = new QVBoxLayout;
    gridBox->setContentsMargins(10, 10, 10, 10);
    column()->addLayout(gridBox, 1);
    build({.columns = cols,
           .query = pagesOf(this, &PerformanceForm::loadPage),
           .layoutKey = QString::fromLatin1(kLayoutKey),
           .onOpenRow = [self](const MosraRowPtr &row) {
               if (self)
                   self->openRow(row);
           },
           .place = gridBox});
    // Gives the summary its texts before the first reply; with no rows yet it shows a head count
    // of 0 and an empty ring.
    refreshSummary();
}

// Goes through the JSON form so that a measure can be looked up by its key rather than by a
// member. A missing or non-numeric field counts as 0, which keeps the sum usable.
double PerformanceForm::valueOf(const PerformanceData &row, const QString &key) {
    const FormRecord j = row.toJson();
    const auto it = j.find(key.toStdString());
    return it != j.end() && it->is_number() ? it->get<double>() : 0.0;
}

// With a total of 400, values of 300 and 100 give 0.75 and 0.25. A total of 0 would mean dividing
// by zero, so every row then gets 1.0, an equal part for each.
QList<double> PerformanceForm::shares(const QList<PerformanceData> &rows, const QString &key, double total) {
    QList<double> out;
    for (const PerformanceData &r : rows)
        out << (total != 0 ? valueOf(r, key) / total : 1.0);
    return out;
}

// pageSize is ignored because the request has no paging. The reply feeds two places: the members
// behind the summary, and the records returned to the grid.
QCoro::Task<QList<FormRecord>> PerformanceForm::loadPage(int page, int pageSize) {
    Q_UNUSED(pageSize);
    // The list comes whole: a grid that asks for more gets nothing twice.
    if (page > 1)
        co_return {};
    QPointer<PerformanceForm> self(this);
    // A copy taken before the wait, so the rows are summed by the same key they were requested
    // with, even if another measure is picked meanwhile.
    const QString key = measures[measure_].key;
    auto loading = OwnerModel::performanceList(start_, end_, key, ascending_);
    QList<PerformanceData> rows = co_await loading;
    if (!self)
        co_return {};
    self->rows_ = std::move(rows);
    // total_ outlives a load, so it starts from 0 again; otherwise each reload would add to the
    // previous sum.
    self->total_ = 0;
    for (const PerformanceData &r : self->rows_)
        self->total_ += valueOf(r, key);
    self->refreshSummary();
    QList<FormRecord> records;
    for (const PerformanceData &r : self->rows_)
        records << r.toJson();
    co_return records;
}

// Reads only members and asks for nothing, so it can be called at any time once the widgets exist.
// Whoever changes rows_, total_ or measure_ has to call it, as nothing else updates the summary.
void PerformanceForm::refreshSummary() {
    const PerformanceMeasure &m = measures[measure_];
    measureTitle_->setText(m.title);
    countText_->setText(QStringLiteral("统计人数\n") + performance_form::kMark + QString::number(rows_.size()) + performance_form::kMark);
    totalText_->setText(QStringLiteral("总") + m.title + QStringLiteral("\n") + performance_form::kMark + performance_form::sumText(total_) + performance_form::kMark);
    QList<ReportCharts::RingSection> sections;
    const QList<double> values = shares(rows_, m.key, total_);
    // Colours go by position in the list, so an employee's colour can change when the sort order
    // does.
    for (int i = 0; i < values.size(); ++i)
        sections.append({values[i], ReportChartColor::palette(i)});
    ring_->setSections(sections);
}

// An index outside the list is ignored, which protects the lookups in measures that rely on
// measure_.
void PerformanceForm::pickMeasure(int index) {
    if (index < 0 || index >= measures.size())
        return;
    // Picking the current measure again flips the direction, and a different one starts with
    // ascending_ false. From measure 0 and false, picking 0 gives true, picking 0 again false, and
    // picking 2 false. The comparison needs the old measure_, so this must stay ahead of the
    // assignment below.
    ascending_ = index == measure_ ? !ascending_ : false;
    measure_ = index;
    refreshSummary();
    reload();
}

// Builds one line of the sheet from its two arguments and the static list alone, without any state
// of the form. The chosen entry stands out by its title style, its icon colour and the hint that
// another click reverses the order.
QWidget *PerformanceForm::measureEntry(int i, int chosen) {
    const PerformanceMeasure &m = measures[i];
    auto *row = new QWidget;
    row->setObjectName(QStringLiteral("measureEntry"));
    row->setFixedHeight(70);
    auto *h = new QHBoxLayout(row);
    h->setContentsMargins(10, 0, 10, 0);
    const TextStyle titleStyle = i == chosen ? TST::smallPrimary() : TST::body();
    auto *text = new SuperRichText({{performance_form::kMark, titleStyle}},
                                   performance_form::kMark + QStringLiteral("销售") + m.title + performance_form::kMark + QStringLiteral("\n") + m.tips,
                                   {.style = TST::caption()});
    text->setObjectName(QStringLiteral("measureText"));
    h->addWidget(text, 1, Qt::AlignVCenter);
    if (i == chosen) {
        auto *again = textView(QStringLiteral("再次点击切换升降序"), TST::detail());
        again->setObjectName(QStringLiteral("toggleHint"));
        h->addWidget(again, 0, Qt::AlignVCenter);
    }
    auto *icon = new ExIconButton({.icon = performance_form::kSortIcon,
                                   .text = nullptr,
                                   .color = i == chosen ? RGB::primary : ReportChartColor::unchosenIcon()});
    // The icon is only decoration: mouse events pass through it, so a click there reaches the
    // entry like a click beside it.
    icon->setAttribute(Qt::WA_TransparentForMouseEvents);
    h->addWidget(icon, 0, Qt::AlignVCenter);
    return row;
}

// Runs as a coroutine because the sheet answers later; the button's handler drops the task, and it
// continues by itself.
QCoro::Task<> PerformanceForm::chooseMeasure() {
    QPointer<PerformanceForm> self(this);
    ListSheetArgs args{.backColor = ThemeColor::scaffoldBackground(),
                       .itemCount = int(measures.size()),
                       .offsetHeight = getOffsetHeight(measureButton_, 16),
                       .position = SheetPosition::top};
    // The builder captures this copy and not the form, so entries can be built without the form,
    // and the marking stays as it was when the sheet opened.
    const int chosen = measure_;
    args.builder = [chosen](int i) { return measureEntry(i, chosen); };
    auto showing = showListSheet(std::move(args));
    const std::optional<int> picked = co_await showing;
    // No value means that the sheet was closed without a choice; measure and direction then stay
    // unchanged.
    if (!self || !picked)
        co_return;
    self->pickMeasure(*picked);
}

// Rebuilds the employee's data from the grid row instead of looking it up in rows_, so the result
// does not depend on the row's position in that list.
void PerformanceForm::openRow(const MosraRowPtr &row) {
    if (!row)
        return;
    PerformanceData data = PerformanceData::fromJson(gridRowMap(*row));
    auto opening = Routes::inst().to(new PerformanceInfoPage(std::move(data), start_, end_));
    Q_UNUSED(opening);
}
