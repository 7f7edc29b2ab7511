/*
 * Shows the receipts, payments and balance of each money account for one period and one shop. The
 * shop menu, the period selector and a swipe between pages change the request and then call
 * query(), whose reply replaces accounts_ and net_ and has rebuildCards() redraw the total and the
 * cards. The pages hold no data of their own: all seven are filled from the same accounts_. A
 * generation counter drops a slow reply once a newer query has started. Pressing a card opens the
 * detail page for the period and shop selected at that moment.
 */
#include "pages/report/finance/finance_cash_page.h"

#include "model/finance_model.h"
#include "model/shop_model.h"
#include "pages/base/tp/tp_page_parts.h"
#include "pages/report/finance/finance_detail_page.h"
#include "util/date_utils.h"
#include "util/finance_theme.h"
#include "util/num_util.h"
#include "util/pub_function.h"
#include "util/state_page/list_page_state.h"
#include "util/theme.h"
#include "widgets/editor/date_scope_selector.h"
#include "widgets/ex_icon.h"
#include "widgets/layout/page_view.h"
#include "widgets/list/tap_box.h"
#include "widgets/routes/routes.h"
#include "widgets/tabBar/scroll_page_bar.h"
#include "widgets/tabBar/text_tab_bar.h"
#include "widgets/text/money_text.h"
#include "widgets/text/super_rich_text.h"

#include <QHBoxLayout>
#include <QPointer>
#include <QScrollArea>
#include <QVBoxLayout>

namespace finance_cash_page {
namespace {

// Sets the length of weekPeriods(), the number of page bodies and the selector's count. They have
// to agree, because a page number is used directly as an index into the periods. Today sits at the
// last index, 6.
constexpr int kCashPageDays = 7;

// An empty color means the account has none of its own: the icon then takes the theme's text color
// and the name keeps the title style.
struct CashPageAccountIcon {
    int codePoint;
    double size;
    std::optional<QColor> color;
};

CashPageAccountIcon cashPageIconOf(const QString &code) {
    if (code == QLatin1String("1001"))
        return {0xE784, 30, FinanceColor::cashIcon()};
    if (code == QLatin1String("1002"))
        return {0xE63A, 30, FinanceColor::bankIcon()};
    if (code == QLatin1String("1003"))
        return {0xE646, 30, FinanceColor::weChatIcon()};
    if (code == QLatin1String("1004"))
        return {0xE636, 28, std::nullopt};
    // Every other code ends here, as does the empty text that stands for a missing code, so a card
    // always gets an icon.
    return {0xE79E, 28, std::nullopt};
}

// Id 0 equals the initial shopId_, so the menu entry at index 0 and the first query agree before
// the shop list has arrived.
ShopListData cashPageAllShops() {
    ShopListData all;
    all.id = 0;
    all.name = QStringLiteral("全部店铺");
    return all;
}

QWidget *cashPageAccountCard(const CashAccountData &a, std::function<void()> onPressed) {
    const CashPageAccountIcon icon = cashPageIconOf(a.subjectCode.value_or(QString()));
    auto *body = new QWidget;
    auto *col = new QVBoxLayout(body);
    col->setContentsMargins(12, 10, 12, 10);
    col->setSpacing(6);
    auto *top = new QHBoxLayout;
    top->setSpacing(8);
    top->addWidget(new ExIcon(icon.codePoint, {.color = icon.color.value_or(ThemeColor::text()), .size = icon.size}));
    TextStyle nameStyle = TST::title();
    if (icon.color)
        nameStyle.color = icon.color;
    auto *name = textView(a.subjectName.value_or(QString()), nameStyle);
    name->setObjectName(QStringLiteral("subjectName"));
    top->addWidget(name, 1);
    col->addLayout(top);
    auto *bottom = new QHBoxLayout;
    auto *amounts = new QVBoxLayout;
    amounts->setSpacing(2);
    auto *in = textView(QStringLiteral("收入：") + roundToTotal(a.receiptTotal.value_or(0)), TST::detail());
    in->setObjectName(QStringLiteral("receipt"));
    auto *out = textView(QStringLiteral("支出：") + roundToTotal(a.payTotal.value_or(0)), TST::detail());
    out->setObjectName(QStringLiteral("pay"));
    amounts->addWidget(in);
    amounts->addWidget(out);
    bottom->addLayout(amounts, 1);
    // Absent amounts count as 0 here as in the two texts above: 500 received and no payment gives
    // a balance of 500, and 200 against 350 gives -150.
    const double balance = NumUtil::subtract(a.receiptTotal.value_or(0), a.payTotal.value_or(0));
    auto *rest = new TotalText({.title = QStringLiteral("结余："), .titleStyle = TST::caption(), .total = balance,
                                .style = TST::bigPrimaryBold()});
    rest->setObjectName(QStringLiteral("balance"));
    bottom->addWidget(rest, 0, Qt::AlignRight | Qt::AlignBottom);
    col->addLayout(bottom);
    auto *card = new TapBox(body, {.onPressed = std::move(onPressed),
                                   .margin = Insets{10, 10, 10, 0},
                                   .color = ThemeColor::card(),
                                   .radius = Radii::all(9)});
    // cards() finds the cards by this object name, so the two strings must change together.
    card->setObjectName(QStringLiteral("cashPageAccountCard"));
    return card;
}

} // namespace
} // namespace finance_cash_page

using namespace finance_cash_page;

QList<DatePeriod> FinanceCashPage::weekPeriods(const QDate &today) {
    QList<DatePeriod> out;
    // Counts down so that the oldest day comes first and today lands on the last index. On 2 March
    // of a common year the first entry is back = 6, 24 February, labelled "24日"; addDays() takes
    // care of the month boundary.
    for (int back = kCashPageDays - 1; back >= 0; --back) {
        const QDate day = today.addDays(-back);
        out.append({back == 0 ? QStringLiteral("今日") : QString::number(day.day()) + QStringLiteral("日"),
                    TimeUtils::dayStart(day.startOfDay()), TimeUtils::dayEnd(day.startOfDay())});
    }
    return out;
}

// Each amount is turned into a Decimal before any arithmetic, so binary rounding errors do not
// pile up over the accounts. Receipts of 100 and 50 with payments of 30 and 80 add up as 70 +
// (-30) = 40.
QString FinanceCashPage::netOf(const QList<CashAccountData> &accounts) {
    Decimal sum;
    for (const CashAccountData &a : accounts)
        sum = sum + (Decimal::fromDouble(a.receiptTotal.value_or(0)) - Decimal::fromDouble(a.payTotal.value_or(0)));
    return sum.toString();
}

FinanceCashPage::FinanceCashPage(QWidget *parent)
    : QWidget(parent), shops_{cashPageAllShops()}, start_(TimeUtils::dayStart()), end_(TimeUtils::dayEnd()),
      periods_(std::make_shared<QList<DatePeriod>>(weekPeriods(Clock::today()))),
      periodIndex_(kCashPageDays - 1) {
    setObjectName(QStringLiteral("FinanceCashPage"));
    tp_pages::fillWith(this, ThemeColor::scaffoldBackground());
    auto *root = new QVBoxLayout(this);
    root->setContentsMargins(0, 0, 0, 0);
    root->setSpacing(0);

    // The slot and its layout must exist before rebuildShopMenu() runs, which adds the menu to
    // that layout.
    shopSlot_ = new QWidget;
    auto *slotLayout = new QHBoxLayout(shopSlot_);
    slotLayout->setContentsMargins(0, 0, 10, 0);
    root->addWidget(buildListTitleBar(textView(QStringLiteral("账户收支统计"), TST::contentBold()), true, {shopSlot_}));
    rebuildShopMenu();

    // One controller is shared by the page view and the period selector; both start on today's
    // page.
    controller_ = new PageController(kCashPageDays - 1, this);
    QList<QWidget *> bodies;
    for (int i = 0; i < kCashPageDays; ++i) {
        auto *scroll = new QScrollArea;
        scroll->setFrameShape(QFrame::NoFrame);
        scroll->setWidgetResizable(true);
        scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        tp_pages::fillWith(scroll->viewport(), ThemeColor::scaffoldBackground());
        bodies.append(scroll);
    }
    pageBodies_ = bodies;
    pages_ = new PageView(bodies, controller_, true);
    pages_->setObjectName(QStringLiteral("cashPages"));
    // This jump comes before pageChanged is connected, so it cannot set off a query from inside
    // the constructor.
    pages_->goTo(kCashPageDays - 1, false);
    QPointer<FinanceCashPage> self(this);
    // A swipe chooses its day as a tap on the strip would.
    connect(pages_, &PageView::pageChanged, this, [this](int page) {
        // Page numbers mean days only while the strip of days is in use. A change to the page
        // already chosen is ignored, so a day picked in the selector is not queried a second time
        // when its page comes into view.
        if (kind_ == TimeScopeType::section && page != periodIndex_ && page >= 0 && page < periods_->size())
            choosePeriod(*periods_, page, kind_);
    });

    auto *bar = new QWidget;
    auto *barLayout = new QHBoxLayout(bar);
    barLayout->setContentsMargins(0, 0, 10, 0);
    selector_ = new DateScopePageSelector({.pageController = controller_,
                                           .begin = start_,
                                           .end = end_,
                                           .onChanged =
                                               [self](const QList<DatePeriod> &list, int index, TimeScopeType kind) {
                                                   if (self)
                                                       self->choosePeriod(list, index, kind);
                                               },
                                           .count = kCashPageDays,
                                           .timeType = TimeScopeType::section,
                                           .list = periods_});
    barLayout->addWidget(selector_, 1);
    // rebuildCards() wraps the net figure in this same marker, which is what ties the big bold
    // style to the number alone.
    netText_ = new SuperRichText({MarkerText{QStringLiteral("┋"), TST::bigPrimaryBold()}}, QString(),
                                 {.style = TST::note(), .textAlign = Qt::AlignRight});
    netText_->setObjectName(QStringLiteral("cashNet"));
    barLayout->addWidget(netText_, 0, Qt::AlignRight | Qt::AlignVCenter);
    root->addWidget(bar);
    root->addWidget(pages_, 1);
    // Gives every page an empty list and shows the initial net of 0 until the first reply;
    // netText_ and pageBodies_ must be set by now.
    rebuildCards();

    // Queued, so the requests start from the event loop after construction has finished. The guard
    // covers a page destroyed before that turn comes.
    QMetaObject::invokeMethod(this, [self] {
        if (self) {
            auto starting = self->startUp();
            Q_UNUSED(starting);
        }
    }, Qt::QueuedConnection);
}

FinanceCashPage::~FinanceCashPage() = default;

QList<QWidget *> FinanceCashPage::cards() const {
    QWidget *page = pages_->page(pages_->currentPage());
    return page ? page->findChildren<QWidget *>(QStringLiteral("cashPageAccountCard")) : QList<QWidget *>();
}

QCoro::Task<> FinanceCashPage::startUp() {
    QPointer<FinanceCashPage> self(this);
    // Both requests are under way before either is awaited, so the accounts do not have to wait
    // for the shop list.
    auto querying = query();
    auto loading = ShopModel::loadList();
    const QList<ShopListData> found = co_await loading;
    if (!self)
        co_return;
    // The entry for all shops stays in front, so shopIndex_ 0, the only choice offered until now,
    // still means the same after the list grows.
    shops_ = QList<ShopListData>{cashPageAllShops()} + found;
    rebuildShopMenu();
    co_await querying;
}

// Call this after each change of shops_: the menu reports a position, and the callback looks that
// position up in the current shops_, so names and shops must stay in the same order.
void FinanceCashPage::rebuildShopMenu() {
    QStringList names;
    for (const ShopListData &s : shops_)
        names << s.name.value_or(QString());
    QPointer<FinanceCashPage> self(this);
    auto *menu = new MenuButton({.texts = names,
                                 .selectIndex = shopIndex_,
                                 .onSelected = [self](int i) {
                                     if (!self || i < 0 || i >= self->shops_.size())
                                         return;
                                     self->shopIndex_ = i;
                                     self->shopId_ = self->shops_[i].id.value_or(0);
                                     auto querying = self->query();
                                     Q_UNUSED(querying);
                                 }});
    menu->setObjectName(QStringLiteral("shopMenu"));
    // The old menu is removed by the event loop, not on the spot, and shopMenu_ already points to
    // the new one when that happens.
    if (shopMenu_)
        shopMenu_->deleteLater();
    shopMenu_ = menu;
    shopSlot_->layout()->addWidget(menu);
}

void FinanceCashPage::choosePeriod(const QList<DatePeriod> &list, int index, TimeScopeType kind) {
    if (index < 0 || index >= list.size())
        return;
    // The swipe handler passes *periods_ itself, which needs no copy. Any other list is copied
    // into the shared object, so the selector, holding the same pointer, sees the new periods too.
    if (periods_.get() != &list)
        *periods_ = list;
    kind_ = kind;
    // Only the strip of days turns by swiping: a range or all time is one page.
    pages_->setSwipeable(kind_ == TimeScopeType::section);
    periodIndex_ = index;
    // A period without a bound falls back to the start or end of today, so the query always has
    // both ends.
    start_ = list[index].start.value_or(TimeUtils::dayStart());
    end_ = list[index].end.value_or(TimeUtils::dayEnd());
    auto querying = query();
    Q_UNUSED(querying);
}

QCoro::Task<> FinanceCashPage::query() {
    QPointer<FinanceCashPage> self(this);
    // Every call takes a new number. If query 4 starts while query 3 is waiting, the reply to 3
    // finds generation_ at 4 and is dropped, in whatever order the two arrive. A dropped reply
    // leaves loading_ true, since the newer query is the one to clear it.
    const quint64 gen = ++generation_;
    loading_ = true;
    auto loading = FinanceModel::getCashAccount(start_, end_, shopId_);
    QList<CashAccountData> found = co_await loading;
    // Only the newest query's reply is shown.
    if (!self || gen != self->generation_)
        co_return;
    accounts_ = std::move(found);
    net_ = netOf(accounts_);
    loading_ = false;
    rebuildCards();
}

void FinanceCashPage::rebuildCards() {
    netText_->setText(QStringLiteral("￥ ┋") + net_ + u'┋');
    QPointer<FinanceCashPage> self(this);
    // Every page gets the same cards, so the visible one is right whichever it is; after a swipe
    // the previous cards stay until the reply comes. The cast holds because the constructor puts
    // nothing but scroll areas into pageBodies_.
    for (QWidget *w : std::as_const(pageBodies_)) {
        auto *scroll = static_cast<QScrollArea *>(w);
        auto *list = new QWidget;
        auto *col = new QVBoxLayout(list);
        col->setContentsMargins(0, 0, 0, 10);
        col->setSpacing(0);
        for (const CashAccountData &a : std::as_const(accounts_))
            col->addWidget(cashPageAccountCard(a, [self, a] {
                if (self)
                    self->openAccount(a);
            }));
        col->addStretch();
        list->setAutoFillBackground(false);
        // QScrollArea deletes the widget it held before, so the old cards need no cleanup here.
        scroll->setWidget(list);
    }
}

void FinanceCashPage::openAccount(const CashAccountData &a) {
    const double receipt = a.receiptTotal.value_or(0);
    const double pay = a.payTotal.value_or(0);
    // Both sides are tested, not the balance: 50 received and 50 paid nets to 0 but still has
    // bookings to show, while an account with no movement opens nothing.
    if (receipt == 0 && pay == 0)
        return;
    FinanceTotalData subject;
    subject.subjectName = a.subjectName;
    subject.subjectCode = a.subjectCode;
    subject.shopId = a.shopId;
    subject.total = NumUtil::subtract(receipt, pay);
    (void)Routes::inst().to(new FinanceDetailPage(subject, start_, end_, shopId_));
}
