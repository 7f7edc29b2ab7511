/*
 * Shows one member's sales results for a period: a head of cards with totals, leading goods and
 * leading customers, then a paged list of the bills behind them. The totals come from the data
 * passed to the constructor, while the rankings come from the same reply that brings a page of
 * bills. So each successful page load stores the reply, rebuilds the cards and only then hands its
 * bills to the list. The head and the footer are built by separate hooks, and the loading code
 * allows for either not existing yet. Pressing a bill opens its detail page by route name.
 */
#include "pages/report/owner/performance_info_page.h"

#include "forms/report/report_charts.h"
#include "json/number_text.h"
#include "network/dio_utils.h"
#include "pages/base/tp/tp_page_parts.h"
#include "pages/report/sale_trend/sale_trend_detail_page.h"
#include "util/date_utils.h"
#include "util/pub_function.h"
#include "util/report_chart_theme.h"
#include "util/theme.h"
#include "widgets/dialog/loading_dialog.h"
#include "widgets/layout/flex_list.h"
#include "widgets/list/list_accessories.h"
#include "widgets/paint/decorated_box.h"
#include "widgets/shell/widget_routes.h"
#include "widgets/text/super_rich_text.h"

#include <QHBoxLayout>
#include <QVBoxLayout>
#include <cmath>

namespace performance_info_page {
namespace {

// Delimiter for styled runs: text between a pair of these marks takes the style mapped to the
// mark, and the rest keeps the base style.
const QString kMark = QStringLiteral("┋");

// A number as its plain text: a whole amount keeps its ".0".
QString plain(double v) { return kelvo::realQText(v); }

// The index is zero-based and the printed rank starts at 1. The colour uses the same palette index
// as the ring section of that entry, so the badge doubles as the ring's legend.
QWidget *badge(int i) {
    auto *number = textView(QString::number(i + 1), {.fontSize = 13, .color = QColor(Qt::white)});
    BoxDecoration d;
    d.color = ReportChartColor::palette(i);
    d.radius = Radii::all(3);
    auto *box = new DecoratedBox(number, {.decoration = d}, nullptr);
    box->setFixedSize(18, 18);
    box->setObjectName(QStringLiteral("rankBadge"));
    return box;
}

// Empties a layout completely, going down into nested layouts. takeAt hands ownership of the item
// to the caller, so both the widget and the item have to be deleted here. Widgets go at once
// rather than through deleteLater, so no old card is left beside the new ones.
void clearCards(QLayout *l) {
    while (QLayoutItem *item = l->takeAt(0)) {
        if (QWidget *w = item->widget())
            delete w;
        else if (QLayout *inner = item->layout())
            clearCards(inner);
        // A nested layout is its own layout item, so this frees the layout as well, which is why
        // it must be emptied first.
        delete item;
    }
}

// Common shape for goods and customers, so that one card builder serves both rankings.
struct TopEntry {
    QString name;
    double total = 0;
};

// A card of the top three: the ranked entries on two thirds, their ring on the last third.
QWidget *topCard(const QString &heading, const QList<TopEntry> &entries, double saleTotal, bool amountFirst,
                 const char *name) {
    auto *body = new QWidget;
    auto *col = new QVBoxLayout(body);
    col->setContentsMargins(0, 0, 0, 0);
    col->addWidget(textView(heading, TST::contentBold()));
    auto *row = new QHBoxLayout;
    auto *list = new QVBoxLayout;
    // One line per entry passed in; an empty list leaves just the heading and a ring without
    // sections.
    for (int i = 0; i < entries.size(); ++i) {
        auto *line = new QHBoxLayout;
        line->setContentsMargins(0, 3, 0, 3);
        line->setSpacing(10);
        line->addWidget(badge(i), 0, Qt::AlignVCenter);
        const QString amount = roundToTotal(entries[i].total);
        // For 12.5 the customers' form puts the amount on the first line and the name below, all
        // in the base style. The goods' form puts the name first, then "￥" and the amount between
        // marks, which makes that part bold.
        SuperRichText *text = amountFirst
                                  ? new SuperRichText({}, amount + QStringLiteral("\n") + entries[i].name,
                                                      {.style = TST::detail()})
                                  : new SuperRichText({{kMark, TST::bodyBold()}},
                                                      entries[i].name + QStringLiteral("\n") + kMark + QStringLiteral("￥")
                                                          + amount + kMark,
                                                      {.style = TST::detail()});
        text->setObjectName(QStringLiteral("topEntry"));
        line->addWidget(text, 1);
        list->addLayout(line);
    }
    // Takes up the spare height, so a short ranking stays at the top beside the taller ring.
    list->addStretch(1);
    row->addLayout(list, 2);
    auto *ring = new ReportCharts::RingChart(90, 30, 10);
    ring->setObjectName(QString::fromUtf8(name));
    QList<double> totals;
    for (const TopEntry &e : entries)
        totals << e.total;
    QList<ReportCharts::RingSection> sections;
    // The shares come back in the order of the entries; the palette index below relies on that to
    // match each section with its badge.
    const QList<double> values = PerformanceInfoPage::shares(totals, saleTotal);
    for (int i = 0; i < values.size(); ++i)
        sections.append({values[i], ReportChartColor::palette(i)});
    ring->setSections(sections);
    row->addWidget(ring, 1, Qt::AlignCenter);
    col->addLayout(row);
    return new CardContainer({body});
}

} // namespace
} // namespace performance_info_page


PerformanceInfoPage::PerformanceInfoPage(PerformanceData data, std::optional<QDateTime> startTime,
                                         std::optional<QDateTime> endTime, QWidget *parent)
    : ListPageState<PerformanceInfoDataBillList>(parent), data_(std::move(data)), start_(std::move(startTime)),
      end_(std::move(endTime)) {
    setObjectName(QStringLiteral("PerformanceInfoPage"));
    tp_pages::fillWith(this, ThemeColor::scaffoldBackground());
    // Sent as page_size and also compared with the size of each reply to detect the last page, so
    // both uses must keep reading this one value.
    pageSize = 10;
    listMargin = Insets{10, 0, 10, 0};
    itemColor = ThemeColor::card();
}

// Each total as a fraction of all sales, not of the listed entries: 300 and 100 out of 1000 give
// 0.3 and 0.1, so the sum may stay below 1. With zero sales each entry gets 1.0, which avoids
// dividing by zero.
QList<double> PerformanceInfoPage::shares(const QList<double> &totals, double saleTotal) {
    QList<double> out;
    for (double t : totals)
        out << (saleTotal != 0 ? t / saleTotal : 1.0);
    return out;
}

QWidget *PerformanceInfoPage::title() {
    return textView(data_.name.get() + QStringLiteral("业绩"), TST::title());
}

// Fills the cards straight away, so the totals are visible even while no reply has supplied
// rankings.
QWidget *PerformanceInfoPage::buildListHead() {
    cards_ = new QWidget;
    cardColumn_ = new QVBoxLayout(cards_);
    cardColumn_->setContentsMargins(0, 10, 0, 0);
    cardColumn_->setSpacing(0);
    rebuildCards();
    return cards_;
}

// Throws all cards away and builds them again from data_ and detail_. If a reply arrives before
// the head exists, it returns early; the stored detail_ is then picked up when buildListHead calls
// it.
void PerformanceInfoPage::rebuildCards() {
    if (!cardColumn_)
        return;
    performance_info_page::clearCards(cardColumn_);
    auto *figures = new QWidget;
    auto *col = new QVBoxLayout(figures);
    col->setContentsMargins(0, 0, 0, 0);
    col->addWidget(textView(QStringLiteral("业绩数据"), TST::contentBold()));
    auto *period = textView(timeToStr(start_) + QStringLiteral(" ~ ") + timeToStr(end_), TST::note());
    period->setObjectName(QStringLiteral("periodLine"));
    col->addWidget(period);
    const QString pairs[3][2] = {
        {QStringLiteral("销售笔数：") + QString::number(data_.saleBillCount.get()),
         QStringLiteral("销售数量：") + performance_info_page::plain(data_.saleQty.get())},
        {QStringLiteral("销售金额：") + performance_info_page::plain(data_.saleTotal.get()), QStringLiteral("退货金额：") + performance_info_page::plain(data_.backTotal.get())},
        {QStringLiteral("销售回款：") + performance_info_page::plain(data_.returnMoney.get()),
         QStringLiteral("销售利润：") + roundToTotal(data_.profit.get())}};
    for (const auto &pair : pairs) {
        auto *line = new QHBoxLayout;
        for (const QString &t : pair) {
            auto *v = textView(t, TST::body());
            v->setObjectName(QStringLiteral("memberFigure"));
            line->addWidget(v, 1);
        }
        col->addLayout(line);
    }
    cardColumn_->addWidget(new CardContainer({figures}));
    // A missing list counts as empty, a missing name as blank and a missing total as 0, so the
    // cards can be built before any reply.
    QList<performance_info_page::TopEntry> goods, partners;
    for (const auto &g : detail_.goodsList.value_or(QList<PerformanceInfoDataGoodsList>()))
        goods.append({g.name.value_or(QString()), g.total.value_or(0)});
    for (const auto &p : detail_.tpList.value_or(QList<PerformanceInfoDataTpList>()))
        partners.append({p.name.value_or(QString()), p.total.value_or(0)});
    cardColumn_->addWidget(performance_info_page::topCard(QStringLiteral("商品前三"), goods, data_.saleTotal.get(), false, "goodsRing"));
    cardColumn_->addWidget(performance_info_page::topCard(QStringLiteral("客户前三"), partners, data_.saleTotal.get(), true, "customerRing"));
    // The count is taken from the member's totals, not from the rows loaded so far, so it doesn't
    // grow while paging.
    auto *bills = textView(QStringLiteral("历史单据  (共") + QString::number(data_.saleBillCount.get()) + QStringLiteral("单)"),
                           TST::labelBold());
    bills->setObjectName(QStringLiteral("billsHeading"));
    auto *holder = new QWidget;
    auto *h = new QHBoxLayout(holder);
    h->setContentsMargins(12, 12, 12, 12);
    h->addWidget(bills);
    cardColumn_->addWidget(holder);
}

// Starts hidden and is revealed by loadPageData once a page proves to be the last.
QWidget *PerformanceInfoPage::buildListLastWidget() {
    count_ = new ListFooter({.noMore = true, .length = 0});
    count_->setObjectName(QStringLiteral("billCount"));
    count_->hide();
    return count_;
}

QCoro::Task<std::optional<QList<PerformanceInfoDataBillList>>> PerformanceInfoPage::loadPageData(int p) {
    FetchArgs args{.url = QStringLiteral("report/performance/info"),
                   .getParam = QueryParams{{QStringLiteral("page"), p},
                                           {QStringLiteral("page_size"), pageSize},
                                           {QStringLiteral("start_time"), start_},
                                           {QStringLiteral("end_time"), end_},
                                           {QStringLiteral("owner_id"), data_.id}}};
    // The page may be destroyed while the request is pending, so after the co_await members are
    // reached through this guarded pointer, and only once it has been checked.
    QPointer<PerformanceInfoPage> self(this);
    const auto fetched = co_await DioUtils::instance().fetch<PerformanceInfoEntity>(std::move(args));
    if (!self || !fetched.ok())
        co_return std::nullopt;
    const std::optional<PerformanceInfoData> detail = fetched.payload();
    // A reply without data or bills leaves the page as it was.
    if (!detail || !detail->billList)
        co_return std::nullopt;
    // Every page's reply replaces the whole detail, so the rankings shown are those of the latest
    // reply.
    self->detail_ = *detail;
    self->rebuildCards();
    if (self->count_) {
        // A page that isn't full is taken as the last: 7 bills end the list, 10 don't. With
        // exactly 20 bills the footer therefore stays hidden unless an empty third page is loaded.
        const bool last = detail->billList->size() < self->pageSize;
        // This page's bills are added by hand because they reach the list only when this coroutine
        // returns: 20 rows present plus 7 new ones give 27.
        self->count_->setState(true, false, self->rowCount() + int(detail->billList->size()));
        self->count_->setVisible(last);
    }
    co_return *detail->billList;
}

QWidget *PerformanceInfoPage::buildListItem(int index, const PerformanceInfoDataBillList &row) {
    Q_UNUSED(index);
    auto *item = new QWidget;
    item->setObjectName(QStringLiteral("billRow"));
    item->setFixedHeight(75);
    auto *h = new QHBoxLayout(item);
    h->setContentsMargins(10, 4, 10, 4);
    auto *left = new QVBoxLayout;
    left->setSpacing(1);
    auto *type = textView(SaleTrendDetailPage::typeName(row.typeId.value_or(0)), TST::labelBold());
    type->setObjectName(QStringLiteral("billType"));
    left->addWidget(type);
    // Held to one line with an ellipsis, because the row's height is fixed and the figures at the
    // right don't wrap.
    auto *tp = new SuperRichText({}, row.tpName.value_or(QString()),
                                 {.style = TST::caption(), .maxLines = 1, .overflow = TextOverflow::ellipsis});
    left->addWidget(tp);
    left->addWidget(textView(readTimeStr(row.accountTime), TST::caption()));
    h->addLayout(left, 1);
    auto *right = new QVBoxLayout;
    right->setSpacing(1);
    // Keeps its sign, unlike the quantity and amount below; zero takes the gain colour.
    const double profit = row.profit.value_or(0);
    const TextStyle figure{.fontSize = 12, .fontWeight = 700};
    const TextStyle profitStyle{.fontSize = 12, .fontWeight = 700,
                                .color = profit >= 0 ? ReportChartColor::profitGain() : ReportChartColor::profitLoss()};
    // Adds one right-aligned figure; only the value sits between the marks, so the label keeps the
    // caption style.
    const auto line = [&](const QString &label, const QString &value, const TextStyle &style, const char *name) {
        auto *t = new SuperRichText({{performance_info_page::kMark, style}}, label + performance_info_page::kMark + value + performance_info_page::kMark,
                                    {.style = TST::caption(), .textAlign = Qt::AlignRight, .softWrap = false});
        t->setObjectName(QString::fromUtf8(name));
        right->addWidget(t, 0, Qt::AlignRight);
    };
    // Quantity and amount are shown without their sign, so -3 reads as 3; the bill type at the
    // left and the signed profit remain to tell bills apart.
    line(QStringLiteral("数量："), roundToQty(std::abs(row.qty.value_or(0))), figure, "billQty");
    line(QStringLiteral("金额："), roundToTotal(std::abs(row.total.value_or(0))), figure, "billTotal");
    line(QStringLiteral("利润："), roundToTotal(profit, {.sign = true}), profitStyle, "billProfit");
    h->addLayout(right);
    return item;
}

// Passes on only the type and bill ids, with 0 standing in for a missing one.
void PerformanceInfoPage::onPressedItem(const PerformanceInfoDataBillList &row) {
    LoadingDialog::showToast(QStringLiteral("正在加载单据信息..."));
    WidgetRoutes::Json arguments{{"typeId", row.typeId.value_or(0)}, {"billId", row.id.value_or(0)}};
    WidgetRoutes::toNamed(QStringLiteral("BillInfoPage"), arguments);
}
