/*
 * Shows the customers behind one figure of the trend report, page by page. The constructor turns
 * the figure's date text into a period once, and the head line and each page request read that
 * same period. Rows are built from the reply; tapping one opens the customer's statement, while
 * its call button hands the number to the system's dialler.
 */
#include "pages/report/customer/customer_trend_detail_page.h"

#include "entity/report/statement_list_entity.h"
#include "pages/report/statement/statement_detail_page.h"
#include "network/dio_utils.h"
#include "pages/base/tp/tp_page_parts.h"
#include "util/date_utils.h"
#include "util/format_exception.h"
#include "util/pub_function.h"
#include "util/theme.h"
#include "widgets/button/ex_icon_button.h"
#include "widgets/media/load_image.h"
#include "widgets/routes/routes.h"
#include "widgets/text/super_rich_text.h"

#include <QDesktopServices>
#include <QHBoxLayout>
#include <QUrl>
#include <QVBoxLayout>

namespace customer_trend_detail_page {
namespace {
constexpr int kTelIcon = 0xE62B;

// What a "tel:" address may hold of a partner's number.
QString dialable(const QString &tel) {
    // Spaces, brackets and letters are dropped: "+1 (23) 45-6" becomes "+12345-6". A text with
    // none of the kept characters gives an empty string, which the call button checks for.
    QString out;
    for (const QChar c : tel)
        if (c.isDigit() || c == u'+' || c == u'-')
            out += c;
    return out;
}
} // namespace
} // namespace customer_trend_detail_page


CustomerTrendDetailPage::CustomerTrendDetailPage(QString dateType, QString date, QString type, QWidget *parent)
    : ListPageState<CustomerTrendDetailData>(parent), dateType_(std::move(dateType)), date_(std::move(date)),
      type_(std::move(type)) {
    setObjectName(QStringLiteral("CustomerTrendDetailPage"));
    tp_pages::fillWith(this, ThemeColor::scaffoldBackground());
    pageSize = 20;
    // Read once, so later pages of the list ask for the same range even when midnight passes while
    // the user scrolls.
    period_ = periodOf(dateType_, date_, Clock::now());
}

CustomerTrendDetailPage::Period CustomerTrendDetailPage::periodOf(const QString &dateType, const QString &date,
                                                                  const QDateTime &now) {
    // The figure's date comes from a reply: one that is no number has no period.
    const auto number = [](const QString &text) -> std::optional<int> {
        // Turns the exception into an empty value, so periodOf can answer unreadable text with an
        // empty period instead of throwing out of the constructor.
        try {
            return int(strToInt(text));
        } catch (const FormatException &) {
            return std::nullopt;
        }
    };
    // Splitting gives at least one part even for an empty text, so first() and last() always have
    // something to read. Without a dash, as in "30", both are the same part.
    const QStringList parts = date.split(u'-');
    const std::optional<int> firstNumber = number(parts.first());
    if (!firstNumber)
        return {};
    const int first = *firstNumber;
    const QString lastPart = parts.last();
    // "2024-02" gives first 2024 and month 2, so the period starts on 2024-02-01 at 00:00. A month
    // outside 1 to 12 makes the date invalid and leaves the period empty.
    if (dateType == QLatin1String("month")) {
        const std::optional<int> month = number(lastPart);
        if (!month || !QDate(first, *month, 1).isValid())
            return {};
        const QDateTime start(QDate(first, *month, 1), QTime(0, 0));
        return {start, TimeUtils::monthEnd(start)};
    }
    // The last part has one character before its number, which mid(1) drops. "2024-Q3" gives q = 3
    // and the first month 3 * 3 - 2 = 7, so the quarter starts on 1 July. A q of 5 would give
    // month 13, which is refused as invalid.
    if (dateType == QLatin1String("quarter")) {
        const std::optional<int> q = number(lastPart.mid(1));
        if (!q || !QDate(first, *q * 3 - 2, 1).isValid())
            return {};
        const QDateTime start(QDate(first, *q * 3 - 2, 1), QTime(0, 0));
        return {start, TimeUtils::quarterEnd(start)};
    }
    // The range reaches back from today and includes it: "30" runs from the start of the day 30
    // days ago to the end of today, which touches 31 calendar days.
    if (dateType == QLatin1String("days"))
        return {TimeUtils::dayStart(now.addDays(-first)), TimeUtils::dayEnd(now)};
    // Today's birthdays count: the range starts at the beginning of today.
    if (dateType == QLatin1String("birthday"))
        return {TimeUtils::dayStart(now), TimeUtils::dayEnd(now.addDays(first))};
    // An unknown date type has neither start nor end, the same answer as for an unreadable date.
    return {};
}

QString CustomerTrendDetailPage::kindWord(const QString &type) {
    if (type == QLatin1String("new"))
        return QStringLiteral("新增");
    if (type == QLatin1String("active"))
        return QStringLiteral("活跃");
    if (type == QLatin1String("lazy"))
        return QStringLiteral("沉寂");
    // The fallback for every other type, so a new kind of figure needs its own branch above or it
    // is labelled as birthdays.
    return QStringLiteral("生日");
}

QString CustomerTrendDetailPage::headText() const {
    // A missing end of the period becomes an empty text; the "~" and the words after it still
    // stand.
    const auto day = [](const std::optional<QDateTime> &t) { return t ? t->toString(QStringLiteral("yyyy-MM-dd")) : QString(); };
    return day(period_.start) + QStringLiteral(" ~ ") + day(period_.end) + QStringLiteral(" ") + kindWord(type_)
           + QStringLiteral(" 客户");
}

QWidget *CustomerTrendDetailPage::title() { return textView(QStringLiteral("客户列表"), TST::title()); }

QWidget *CustomerTrendDetailPage::buildListHead() {
    auto *box = new QWidget;
    auto *l = new QVBoxLayout(box);
    l->setContentsMargins(10, 0, 10, 10);
    auto *line = textView(headText(), TST::note());
    line->setObjectName(QStringLiteral("periodLine"));
    l->addWidget(line);
    return box;
}

QCoro::Task<std::optional<QList<CustomerTrendDetailData>>> CustomerTrendDetailPage::loadPageData(int p) {
    // The period's ends go in as optionals, so a figure without a period still sends its request,
    // with the page, size and type filled as usual.
    FetchArgs args{.url = QStringLiteral("report/customer/list"),
                   .getParam = QueryParams{{QStringLiteral("page"), p},
                                           {QStringLiteral("page_size"), pageSize},
                                           {QStringLiteral("start_time"), period_.start},
                                           {QStringLiteral("end_time"), period_.end},
                                           {QStringLiteral("type"), type_}}};
    const auto fetched = co_await DioUtils::instance().fetch<CustomerTrendDetailEntity>(std::move(args));
    // A failed request answers with no list, a successful one without a payload with an empty
    // list. Keep the two apart, as the caller can tell an error from the end of the data only by
    // this. After the wait only the local reply is read; code that touches members here would
    // first have to check that the page still exists.
    if (!fetched.ok())
        co_return std::nullopt;
    co_return fetched.payload().value_or(QList<CustomerTrendDetailData>());
}

QWidget *CustomerTrendDetailPage::buildListItem(int index, const CustomerTrendDetailData &row) {
    Q_UNUSED(index);
    auto *item = new QWidget;
    item->setObjectName(QStringLiteral("customerRow"));
    // Leaves room for the 60 high photo plus the 4 above and below it.
    item->setFixedHeight(75);
    auto *h = new QHBoxLayout(item);
    h->setContentsMargins(2, 4, 8, 4);
    h->setSpacing(8);
    auto *photo = new LoadImage({.path = row.img.value_or(QString()),
                                 .width = 60,
                                 .height = 60,
                                 .style = QStringLiteral("?imageMogr2/crop/200x200/gravity/center"),
                                 .radius = 5});
    h->addWidget(photo, 1);
    auto *col = new QVBoxLayout;
    col->setSpacing(2);
    auto *top = new QHBoxLayout;
    auto *name = new SuperRichText({}, row.name.value_or(QString()),
                                   {.style = TST::bodyBold(), .maxLines = 1, .overflow = TextOverflow::ellipsis});
    name->setObjectName(QStringLiteral("customerName"));
    top->addWidget(name, 5);
    const QString tel = customer_trend_detail_page::dialable(row.tel.value_or(QString()));
    // The number is captured by value because the button outlives this call and the row is only a
    // reference. With nothing to dial the button stays visible but a press does nothing.
    auto *call = new ExIconButton({.icon = customer_trend_detail_page::kTelIcon, .text = nullptr, .onPressed = [tel] {
                                       if (!tel.isEmpty())
                                           QDesktopServices::openUrl(QUrl(QStringLiteral("tel:") + tel));
                                   },
                                   .iconSize = 20, .color = RGB::primary});
    call->setObjectName(QStringLiteral("callButton"));
    top->addWidget(call, 1, Qt::AlignRight);
    col->addLayout(top);
    // Without a readable creation time the line is left out altogether, unlike the trade line
    // below, which is there in both cases.
    if (const auto created = readTime(row.createTime)) {
        auto *c = textView(TimeUtils::pastFormat(*created) + QStringLiteral("创建"), TST::caption());
        c->setObjectName(QStringLiteral("createdLine"));
        col->addWidget(c);
    }
    // The date alone decides the wording: a row with a recent date but no amount shows the amount
    // as 0, and an amount without a date is not shown.
    const auto recent = readTime(row.recentDate);
    auto *trade = recent ? textView(TimeUtils::pastFormat(*recent) + QStringLiteral(" 交易金额：")
                                        + roundToTotal(row.finalTotal.value_or(0)) + QStringLiteral("元"),
                                    TST::tinyPrimary())
                         : textView(QStringLiteral("最近无交易"), TST::caption());
    trade->setObjectName(QStringLiteral("tradeLine"));
    col->addWidget(trade);
    h->addLayout(col, 4);
    return item;
}

void CustomerTrendDetailPage::onPressedItem(const CustomerTrendDetailData &row) {
    // Only the id, name and type are filled in; the other fields keep their defaults.
    StatementListData d;
    d.id = row.id;
    d.name = row.name;
    d.type = 1;
    // Nothing waits for the statement page to close, so its result is dropped.
    auto opening = Routes::inst().to(new StatementDetailPage(d));
    Q_UNUSED(opening);
}
