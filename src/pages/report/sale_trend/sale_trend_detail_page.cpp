/*
 * Lists the bills behind one period and one type of a sales trend, page by page, through the hooks
 * of ListPageState. The period and type are set in the constructor and do not change afterwards:
 * the same values fill the heading, go out with each page request, and the type also decides which
 * amount a row shows. A row carries the bill's type, time and summary on the left, and tapping it
 * opens the bill by its ids.
 */
#include "pages/report/sale_trend/sale_trend_detail_page.h"

#include "network/dio_utils.h"
#include "pages/base/tp/tp_page_parts.h"
#include "util/date_utils.h"
#include "util/firm.h"
#include "util/pub_function.h"
#include "util/report_chart_theme.h"
#include "util/theme.h"
#include "widgets/dialog/loading_dialog.h"
#include "widgets/shell/widget_routes.h"
#include "widgets/text/super_rich_text.h"

#include <QHBoxLayout>
#include <QVBoxLayout>

namespace sale_trend_detail_page {
namespace {
// Put on both sides of a stretch of text to give that stretch the style listed for the mark; the
// mark needs to stand at both ends.
const QString kMark = QStringLiteral("┋");
// Decides the colour of the type name in a row. A bill without a type is read as 0 and so falls
// outside these ids.
bool isMoneyBill(int typeId) { return typeId == 13 || typeId == 14 || typeId == 15 || typeId == 16; }
} // namespace
} // namespace sale_trend_detail_page


SaleTrendDetailPage::SaleTrendDetailPage(QDateTime startTime, QDateTime endTime, QString type, QWidget *parent)
    : ListPageState<SaleTrendDetailData>(parent), start_(std::move(startTime)), end_(std::move(endTime)),
      type_(std::move(type)) {
    setObjectName(QStringLiteral("SaleTrendDetailPage"));
    tp_pages::fillWith(this, ThemeColor::scaffoldBackground());
    // Inherited fields cannot stand in the initializer list, so they are set here; loadPageData()
    // sends pageSize with its query.
    pageSize = 30;
    listMargin = Insets{10, 0, 10, 0};
}

// A configuration that has no name gives an empty text just as a missing one does. constFind only
// looks, so an unknown id adds no entry to the shared table.
QString SaleTrendDetailPage::typeName(int typeId) {
    const auto it = Firm::billConfigList.constFind(typeId);
    return it == Firm::billConfigList.constEnd() ? QString() : it->typeName.value_or(QString());
}

QWidget *SaleTrendDetailPage::title() { return textView(QStringLiteral("明细账"), TST::title()); }

QWidget *SaleTrendDetailPage::buildListHead() {
    auto *line = textView(timeToStr(start_) + QStringLiteral("  ~  ") + timeToStr(end_), TST::contentBold());
    line->setObjectName(QStringLiteral("periodLine"));
    auto *box = new QWidget;
    auto *l = new QHBoxLayout(box);
    l->setContentsMargins(20, 20, 20, 20);
    l->addWidget(line, 0, Qt::AlignCenter);
    return box;
}

QCoro::Task<std::optional<QList<SaleTrendDetailData>>> SaleTrendDetailPage::loadPageData(int p) {
    FetchArgs args{.url = QStringLiteral("report/sale_trend/detail"),
                   .getParam = QueryParams{{QStringLiteral("page"), p},
                                           {QStringLiteral("page_size"), pageSize},
                                           {QStringLiteral("start_time"), start_},
                                           {QStringLiteral("end_time"), end_},
                                           {QStringLiteral("type"), type_}}};
    const auto fetched = co_await DioUtils::instance().fetch<SaleTrendDetailEntity>(std::move(args));
    // A failed request returns nullopt and a good reply without a payload an empty list, so the
    // caller can tell an error from a page with no rows. Nothing after the await reads a member.
    if (!fetched.ok())
        co_return std::nullopt;
    co_return fetched.payload().value_or(QList<SaleTrendDetailData>());
}

QWidget *SaleTrendDetailPage::buildListItem(int index, const SaleTrendDetailData &row) {
    Q_UNUSED(index);
    auto *item = new QWidget;
    item->setObjectName(QStringLiteral("billRow"));
    auto *h = new QHBoxLayout(item);
    h->setContentsMargins(10, 10, 10, 10);
    auto *left = new QVBoxLayout;
    left->setSpacing(2);
    const int typeId = row.typeId.value_or(0);
    const TextStyle nameStyle = sale_trend_detail_page::isMoneyBill(typeId)
                                    ? TextStyle{.fontSize = 13.6, .color = ReportChartColor::moneyBill()}
                                    : TST::labelBold();
    // Two lines in one text: the type name in nameStyle, then the time between marks in small
    // grey. A bill of 5 March, 14:30 has "03-05 14:30" as its second line.
    auto *name = new SuperRichText({{sale_trend_detail_page::kMark, {.fontSize = 11, .fontWeight = 400, .color = KitColor::secondaryText()}}},
                                   typeName(typeId) + QStringLiteral("\n") + sale_trend_detail_page::kMark
                                       + readTimeStr(row.date, QStringLiteral("MM-dd HH:mm")) + sale_trend_detail_page::kMark,
                                   {.style = nameStyle});
    name->setObjectName(QStringLiteral("billType"));
    left->addWidget(name);
    auto *summary = textView(row.summary.value_or(QString()), TST::caption());
    summary->setObjectName(QStringLiteral("billSummary"));
    left->addWidget(summary);
    // The stretch hands the spare width to the left column, which pushes the amount to the right
    // edge.
    h->addLayout(left, 1);
    // "S" shows cartTotal and "P" shows cashMoney; with another type the row has no amount at all.
    // The comparison is case-sensitive.
    if (type_ == QLatin1String("S") || type_ == QLatin1String("P")) {
        const bool sales = type_ == QLatin1String("S");
        const QColor colour = sales ? KitColor::secondaryText() : ReportChartColor::moneyBill();
        const TextStyle marked = sales ? TST::bodyBold()
                                       : TextStyle{.fontSize = 13, .fontWeight = 700, .color = ReportChartColor::moneyBill()};
        // Only the number stands between marks and takes the bold style, while the label before it
        // keeps the small one. A missing sum is shown as zero, and softWrap is off to hold label
        // and number on one line.
        auto *amount = new SuperRichText({{sale_trend_detail_page::kMark, marked}},
                                         (sales ? QStringLiteral("销售：￥ ") : QStringLiteral("回款：￥ ")) + sale_trend_detail_page::kMark
                                             + roundToTotal(sales ? row.cartTotal.value_or(0) : row.cashMoney.value_or(0))
                                             + sale_trend_detail_page::kMark,
                                         {.style = TextStyle{.fontSize = 11, .color = colour}, .softWrap = false});
        amount->setObjectName(QStringLiteral("billAmount"));
        h->addWidget(amount, 0, Qt::AlignRight | Qt::AlignVCenter);
    }
    return item;
}

void SaleTrendDetailPage::onPressedItem(const SaleTrendDetailData &row) {
    LoadingDialog::showToast(QStringLiteral("正在加载单据信息..."));
    // Only the two ids are handed over, not the row, and a missing one goes as 0. The page is
    // found by its name as text, so the compiler will not notice if that name changes.
    WidgetRoutes::Json arguments{{"typeId", row.typeId.value_or(0)}, {"billId", row.id.value_or(0)}};
    WidgetRoutes::toNamed(QStringLiteral("BillInfoPage"), arguments);
}
