/*
 * Shows the mall's landing page: today's orders, today's customers, new goods and a fixed grid of
 * module icons, under a header whose button shares the mall through WeChat. The first showing
 * starts a load; the reply is kept in data_ and redraw() rebuilds the scrolling part from it. The
 * card builders only read that record, so they work before any reply has arrived. Their buttons go
 * through open(), which can load the figures again after the visit. Tap handlers and coroutines
 * hold the page through a QPointer and test it before use, since either may run after the page is
 * gone.
 */
#include "pages/mall/mall_desktop_page.h"

#include "network/dio_utils.h"
#include "pages/mall/mall_config_page.h"
#include "util/app_config.h"
#include "util/firm.h"
#include "util/image_utils.h"
#include "util/mall_desk_theme.h"
#include "util/pub_function.h"
#include "util/theme.h"
#include "util/wechat_share.h"
#include "widgets/button/ex_icon_button.h"
#include "widgets/layout/flex_list.h"
#include "widgets/list/pull_refresh.h"
#include "widgets/list/tap_box.h"
#include "widgets/routes/routes.h"
#include "widgets/text/super_rich_text.h"
#include "widgets/vanto/module_icon.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPointer>
#include <QScrollArea>
#include <QScrollBar>
#include <QTimer>
#include <QVBoxLayout>

namespace mall_desktop_page {

using Map = Json;

using MallDeskColor::customerBlue;
using MallDeskColor::goodsOrange;

constexpr int kShelvesIcon = 59105;
// A minimum height given to empty slots as well as filled ones, so a module row keeps its height
// whatever it holds.
constexpr int kModuleSlot = 84;

// Scales to the given height and lets the width follow the picture's proportions. An asset that
// can't be read gives an empty label, never null, so callers can add the result to a layout
// unchecked.
QLabel *picture(const QString &asset, int height) {
    auto *l = new QLabel;
    const QImage img = ImageUtils::getAssetImage(asset);
    if (!img.isNull())
        l->setPixmap(QPixmap::fromImage(img.scaledToHeight(height, Qt::SmoothTransformation)));
    l->setAlignment(Qt::AlignCenter);
    return l;
}

// An order button: its picture (28 high) over the label, the count's red badge at the top right from 1 on.
class OrderEntry : public QWidget {
public:
    // An absent count is stored as 0, and neither 0 nor absent creates a badge. The badge is a
    // child of this widget but stays out of the column layout, so it can overlap the picture;
    // resizeEvent has to place it.
    OrderEntry(const QString &asset, const QString &label, std::optional<int> count, QWidget *parent = nullptr)
        : QWidget(parent), count_(count.value_or(0)) {
        auto *col = new QVBoxLayout(this);
        col->setContentsMargins(0, 8, 0, 4);
        col->setSpacing(4);
        col->addWidget(picture(asset, 28), 0, Qt::AlignHCenter);
        col->addWidget(textView(label, {.fontSize = 11, .color = ThemeColor::text()}), 0, Qt::AlignHCenter);
        if (count_ >= 1) {
            auto *badge = new QLabel(QString::number(count_), this);
            badge->setObjectName(QStringLiteral("badge"));
            QFont f = badge->font();
            setFontPx(f, 10);
            badge->setFont(f);
            badge->setAlignment(Qt::AlignCenter);
            QPalette pal = badge->palette();
            pal.setColor(QPalette::WindowText, Qt::white);
            badge->setPalette(pal);
            badge_ = badge;
        }
    }
    int count() const { return count_; }

protected:
    // Places the badge by hand, starting 6 right of the centre and 2 from the top. It is as wide
    // as its text plus 8, but at least 16: text 6 wide gives 14, raised to 16, while text 20 wide
    // gives 28. In an entry 90 wide the badge starts at x = 51.
    void resizeEvent(QResizeEvent *) override {
        if (!badge_)
            return;
        const int w = std::max(16, badge_->fontMetrics().horizontalAdvance(badge_->text()) + 8);
        badge_->setGeometry(width() / 2 + 6, 2, w, 16);
    }
    // Paints the red shape on the entry itself; the badge label is a child, so its white digits
    // are drawn on top. The radius is half the badge's height of 16: a badge 16 wide is a circle,
    // a wider one a pill.
    void paintEvent(QPaintEvent *) override {
        if (!badge_)
            return;
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(Qt::NoPen);
        p.setBrush(MallDeskColor::badge());
        p.drawRoundedRect(badge_->geometry(), 8, 8);
    }

private:
    int count_;
    QLabel *badge_ = nullptr;
};

QString countText(const std::optional<int> &v) { return QString::number(v.value_or(0)); }

} // namespace mall_desktop_page

// Builds the parts that stay for the page's life, the header and the scroll area, then draws the
// rows once without data so that the page has its full shape before the first reply.
MallDesktopPage::MallDesktopPage(QWidget *parent) : QWidget(parent) {
    setObjectName(QStringLiteral("MallDesktopPage"));
    auto *l = new QVBoxLayout(this);
    l->setContentsMargins(0, 0, 0, 0);
    l->setSpacing(0);
    // The fixed header.
    auto *head = new QWidget;
    auto *hl = new QHBoxLayout(head);
    hl->setContentsMargins(15, 12, 10, 8);
    auto *titles = new QWidget;
    auto *tl = new QVBoxLayout(titles);
    tl->setContentsMargins(0, 0, 0, 0);
    tl->setSpacing(2);
    tl->addWidget(textView(QStringLiteral("Kelvo微商城"), TST::hugePrimaryBold()));
    tl->addWidget(textView(QStringLiteral("线上线下一体化微信小程序商城"), TST::note()));
    hl->addWidget(titles, 1);
    auto *shareBox = new QWidget;
    auto *sl = new QHBoxLayout(shareBox);
    sl->setContentsMargins(0, 0, 0, 0);
    sl->setSpacing(4);
    sl->addWidget(mall_desktop_page::picture(QStringLiteral("my/share"), 28));
    sl->addWidget(textView(QStringLiteral("分享\n商城"), TST::caption()));
    const QPointer<MallDesktopPage> self(this);
    auto *share = new TapBox(shareBox, {.onPressed =
                                            [self] {
                                                if (self)
                                                    self->shareMall();
                                            },
                                        .padding = Insets::all(4)});
    share->setObjectName(QStringLiteral("shareMall"));
    share_ = share;
    hl->addWidget(share);
    l->addWidget(head);

    scroll_ = new QScrollArea;
    scroll_->setWidgetResizable(true);
    scroll_->setFrameShape(QFrame::NoFrame);
    auto *content = new QWidget;
    // Only this layout's contents are replaced by redraw(); the scroll area and the header around
    // it are left alone.
    rows_ = new QVBoxLayout(content);
    rows_->setContentsMargins(0, 0, 0, 15);
    rows_->setSpacing(0);
    scroll_->setWidget(content);
    new PullRefresh(scroll_, [this] { (void)loadData(); });
    l->addWidget(scroll_, 1);
    redraw();
}

// The first load comes with the first showing: building the route table shows nothing.
void MallDesktopPage::showEvent(QShowEvent *e) {
    QWidget::showEvent(e);
    if (started_)
        return;
    // Set before the load starts, so hiding and showing the page during the request doesn't send a
    // second one. Later showings don't load either, even if the first load failed; a pull or a
    // return from the order list does.
    started_ = true;
    (void)loadData();
}

// Pulled down from the top by more than 60: loaded again.
QCoro::Task<> MallDesktopPage::loadData() {
    // The page may be destroyed while the request is running, so no member may be touched after
    // the co_await until this pointer has been tested.
    const QPointer<MallDesktopPage> self(this);
    // Numbers each load so that only the latest may store its answer. With loads 1 and 2 running,
    // generation_ is 2 and answer 1 is dropped whether it comes first or last, even if load 2
    // fails.
    const int mine = ++generation_;
    ++loading_;
    FetchArgs args{.url = QStringLiteral("mall/desktop/info")};
    const auto reply = co_await DioUtils::instance().fetch<MallDesktopEntity>(std::move(args));
    if (!self)
        co_return;
    // Counted down before the reply is judged, so failed and outdated loads are taken off too. It
    // is a counter, not a flag, because loads can overlap.
    --loading_;
    // A failed load leaves the last record; an older answer never replaces a newer one.
    if (!reply.ok() || mine != generation_)
        co_return;
    data_ = reply.payload();
    redraw();
}

// Searches the whole widget tree by object name, such as "goodsCount" or "goods:shelves", and
// gives null when nothing matches. Rows are rebuilt on each redraw, so look a widget up again
// instead of keeping the pointer.
QWidget *MallDesktopPage::entry(const QString &name) const { return findChild<QWidget *>(name); }

// Rebuilds all rows from data_. With keep left at 0 the old trailing stretch is taken out too,
// which is why a new one is added at the end to hold the cards at the top.
void MallDesktopPage::redraw() {
    mall_pages::takeRows(rows_);
    rows_->addWidget(ordersCard());
    rows_->addWidget(customersRow());
    rows_->addWidget(goodsRow());
    rows_->addWidget(modules());
    rows_->addStretch(1);
}

// Takes route and args by value: the coroutine suspends while callers' temporaries go away, so
// references would dangle. The reload comes after the awaited navigation has finished, and only if
// the page still exists.
QCoro::Task<> MallDesktopPage::open(QString route, std::optional<Json> args, bool reloadAfter) {
    const QPointer<MallDesktopPage> self(this);
    auto opening = Routes::inst().toNamed(route, std::move(args));
    co_await opening;
    if (self && reloadAfter)
        co_await loadData();
}

QWidget *MallDesktopPage::ordersCard() {
    using namespace mall_desktop_page;
    const QPointer<MallDesktopPage> self(this);
    // Without a record a default one stands in, and its unset figures are shown as 0.
    const MallDesktopData d = data_.value_or(MallDesktopData{});
    auto *card = new QWidget;
    auto *col = new QVBoxLayout(card);
    col->setContentsMargins(15, 10, 15, 5);
    col->setSpacing(4);
    auto *top = new QWidget;
    auto *tl = new QHBoxLayout(top);
    tl->setContentsMargins(0, 0, 0, 0);
    auto *figures = new QWidget;
    auto *fl = new QVBoxLayout(figures);
    fl->setContentsMargins(0, 0, 0, 0);
    fl->setSpacing(4);
    fl->addWidget(textView(QStringLiteral("今日订单"), TST::title()));
    const QString lines[] = {QStringLiteral("合计 ") + countText(d.sumCount) + QStringLiteral(" 笔"),
                             QStringLiteral("金额 ") + roundToTotal(d.sumTotal.value_or(0)) + QStringLiteral(" 元"),
                             QStringLiteral("付款 ") + countText(d.sumPay) + QStringLiteral(" 笔")};
    const char *names[] = {"sumCount", "sumTotal", "sumPay"};
    for (int i = 0; i < 3; ++i) {
        auto *t = textView(lines[i], TST::body());
        t->setObjectName(QString::fromLatin1(names[i]));
        fl->addWidget(t);
    }
    tl->addWidget(figures, 1);
    tl->addWidget(picture(QStringLiteral("mall/mall_back2"), 80), 0, Qt::AlignTop | Qt::AlignRight);
    col->addWidget(top);
    auto *buttons = new QWidget;
    auto *bl = new QHBoxLayout(buttons);
    bl->setContentsMargins(0, 0, 0, 0);
    struct Order {
        const char *label, *asset;
        std::optional<int> count;
        std::optional<int> state;
    };
    // The last entry has neither count nor state: it gets no badge, and its list is opened without
    // arguments.
    const Order orders[] = {{"审核下单", "home/dsh", d.sumNeedAudit, 0},
                            {"待付款", "home/dfk", d.sumNeedPay, 3},
                            {"待发货", "home/dfh", d.sumNeedSend, 1},
                            {"全部", "home/all_bill", std::nullopt, std::nullopt}};
    for (const Order &o : orders) {
        auto *e = new OrderEntry(QString::fromLatin1(o.asset), QString::fromUtf8(o.label), o.count);
        const std::optional<int> state = o.state;
        auto *tap = new TapBox(e, {.onPressed = [self, state] {
                                       if (!self)
                                           return;
                                       std::optional<Map> args;
                                       // Tests whether a state is present, not whether it is
                                       // non-zero. The first button's state is 0 and must still be
                                       // sent as {"state": 0}; only the button without a state
                                       // passes no arguments.
                                       if (state)
                                           args = Map{{"state", *state}};
                                       (void)self->open(QStringLiteral("MallBillListPage"), args, true);
                                   }});
        tap->setObjectName(QStringLiteral("order:") + QString::fromUtf8(o.label));
        bl->addWidget(tap, 1);
    }
    col->addWidget(buttons);
    auto *box = new CardContainer({card}, {.padding = Insets{}});
    return box;
}

QWidget *MallDesktopPage::customersRow() {
    using namespace mall_desktop_page;
    const QPointer<MallDesktopPage> self(this);
    auto *row = new QWidget;
    auto *l = new QHBoxLayout(row);
    l->setContentsMargins(10, 5, 10, 5);
    l->setSpacing(8);
    auto *head = new QWidget;
    auto *hl = new QVBoxLayout(head);
    hl->setContentsMargins(0, 0, 0, 0);
    hl->addWidget(picture(QStringLiteral("home/fkgl"), 30), 0, Qt::AlignHCenter);
    hl->addWidget(textView(QStringLiteral("今日客户"), {.fontSize = 13, .fontWeight = 700, .color = customerBlue()}));
    l->addWidget(head);
    // Only a loaded configuration with newCustIn set to 1 turns the middle button into the
    // applications one; a missing configuration, an unset field or another value gives
    // registrations. It is read on each redraw, so a changed setting shows after the next one.
    const bool approval = Firm::mallConfig && Firm::mallConfig->newCustIn.isSet() && *Firm::mallConfig->newCustIn == 1;
    // Picks a field through a member pointer and tells "not loaded" from "none": without a record
    // the number is left blank, while an unset field in a loaded record gives 0, as in "访客" over
    // "0人".
    const auto count = [this](Opt<int> MallDesktopData::*field) {
        return data_ ? QString::number((*data_.*field).value_or(0)) : QString();
    };
    struct Button {
        QString label, count, route;
        std::optional<Map> args;
    };
    const Button buttons[] = {
        {QStringLiteral("访客"), count(&MallDesktopData::visitorCount), QStringLiteral("WxCustomerApplyPage"), std::nullopt},
        approval ? Button{QStringLiteral("申请加入"), count(&MallDesktopData::visitorApply),
                          QStringLiteral("WxCustomerApplyPage"), Map{{"apply", true}}}
                 : Button{QStringLiteral("注册"), count(&MallDesktopData::registerCount), QStringLiteral("CustomerListPage"),
                          Map{{"source", 1}}},
        {QStringLiteral("成交"), count(&MallDesktopData::tradeCount), QStringLiteral("CustomerListPage"),
         Map{{"source", 1}, {"deal", true}}}};
    for (const Button &b : buttons) {
        // The handler copies the route and arguments, because the buttons array is gone once this
        // method returns. These visits pass false to open(), so coming back doesn't load the
        // figures again.
        auto *button = new ExIconButton({.text = textView(b.label + QStringLiteral("\n") + b.count + QStringLiteral("人"),
                                                          TST::onPrimary(13)),
                                         .onPressed =
                                             [self, route = b.route, args = b.args] {
                                                 if (self)
                                                     (void)self->open(route, args, false);
                                             },
                                         .height = 48,
                                         .backgroundColor = customerBlue(),
                                         .borderRadius = Radii::all(8)});
        button->setObjectName(QStringLiteral("customer:") + b.label);
        l->addWidget(button, 1);
    }
    return new CardContainer({row}, {.padding = Insets{}});
}

// The text lines and the icon beside them open the same goods page; only the icon adds goShelves
// to the arguments. Neither reloads this page afterwards.
QWidget *MallDesktopPage::goodsRow() {
    using namespace mall_desktop_page;
    const QPointer<MallDesktopPage> self(this);
    const MallDesktopData d = data_.value_or(MallDesktopData{});
    auto *row = new QWidget;
    auto *l = new QHBoxLayout(row);
    l->setContentsMargins(10, 5, 10, 5);
    l->setSpacing(8);
    auto *head = new QWidget;
    auto *hl = new QVBoxLayout(head);
    hl->setContentsMargins(0, 0, 0, 0);
    hl->addWidget(picture(QStringLiteral("home/xpss"), 30), 0, Qt::AlignHCenter);
    hl->addWidget(textView(QStringLiteral("新品上架"), {.fontSize = 13, .fontWeight = 700, .color = goodsOrange()}));
    l->addWidget(head);
    auto *lines = new QWidget;
    auto *ll = new QVBoxLayout(lines);
    ll->setContentsMargins(0, 0, 0, 0);
    auto *first = textView(QStringLiteral("近30日上新 ") + roundToQty(d.goodsCount.value_or(0)) + QStringLiteral(" 款"),
                           TST::body());
    first->setObjectName(QStringLiteral("goodsCount"));
    auto *second = textView(QStringLiteral("成交 ") + roundToQty(d.goodsTradeCount.value_or(0)) + QStringLiteral(" 款, 金额 ") +
                                roundToQty(d.goodsTotal.value_or(0)) + QStringLiteral(" 元"),
                            TST::body());
    second->setObjectName(QStringLiteral("goodsSales"));
    ll->addWidget(first);
    ll->addWidget(second);
    auto *tap = new TapBox(lines, {.onPressed = [self] {
                                       if (self)
                                           (void)self->open(QStringLiteral("MallGoodsListPage"), std::nullopt, false);
                                   }});
    tap->setObjectName(QStringLiteral("goods:lines"));
    l->addWidget(tap, 1);
    auto *shelves = new ExIconButton({.icon = kShelvesIcon,
                                      .text = nullptr,
                                      .onPressed =
                                          [self] {
                                              if (self)
                                                  (void)self->open(QStringLiteral("MallGoodsListPage"),
                                                                   Map{{"goShelves", true}}, false);
                                          },
                                      .iconSize = 26,
                                      .color = goodsOrange()});
    shelves->setObjectName(QStringLiteral("goods:shelves"));
    l->addWidget(shelves);
    return new CardContainer({row}, {.padding = Insets{}});
}

// Builds one card per group from a fixed table that doesn't depend on the loaded record. An id of
// 0 marks an empty slot, so {714, 0, 0, 0} gives one icon and three blanks. Each row must list
// four ids, because the inner loop reads indexes 0 to 3 without a check.
QWidget *MallDesktopPage::modules() {
    using mall_desktop_page::kModuleSlot;
    struct Group {
        const char *heading;
        QList<QList<int>> rows;
    };
    const Group groups[] = {{"商城装修", {{707, 708, 709, 0}}},
                            {"营销活动", {{710, 711, 712, 713}, {714, 0, 0, 0}}},
                            {"系统设置", {{705, 706, 715, 716}}}};
    auto *all = new QWidget;
    auto *col = new QVBoxLayout(all);
    col->setContentsMargins(0, 0, 0, 0);
    for (const Group &g : groups) {
        auto *box = new QWidget;
        box->setObjectName(QStringLiteral("modules:") + QString::fromUtf8(g.heading));
        auto *grid = new QGridLayout(box);
        grid->setContentsMargins(10, 5, 10, 5);
        grid->addWidget(textView(QString::fromUtf8(g.heading), TST::contentBold()), 0, 0, 1, 4);
        for (int r = 0; r < g.rows.size(); ++r)
            for (int c = 0; c < 4; ++c) {
                const int id = g.rows[r][c];
                // The cast gives both branches one pointer type, which the conditional operator
                // needs. A blank widget is added for id 0 so that the cell can still take a name
                // and a height.
                QWidget *slot = id ? static_cast<QWidget *>(new ModuleIcon({.id = id})) : new QWidget;
                // Row and column count from 0 within a group, so "module:0:0" occurs once in each
                // group; search inside the "modules:" box of the wanted heading to get a
                // particular one.
                slot->setObjectName(QStringLiteral("module:%1:%2").arg(r).arg(c));
                slot->setMinimumHeight(kModuleSlot);
                // Grid row 0 holds the heading across all four columns, so module row r goes to
                // grid row r + 1.
                grid->addWidget(slot, r + 1, c);
                grid->setColumnStretch(c, 1);
            }
        col->addWidget(new CardContainer({box}, {.padding = Insets{}}));
    }
    return all;
}

// Fills a WeChat mini-program card and hands it over for sharing. The path tells the mini program
// which firm and owner to open: firm 12 and owner 3 give "pages/home/index?firmId=12&ownerId=3",
// and an unset id is sent as 0.
void MallDesktopPage::shareMall() {
    const AppConfig &config = AppConfig::current();
    WxMiniProgramCard card;
    card.userName = config.wxMiniProgram;
    // WeChat opens this web page instead in clients too old to show mini-program cards.
    card.webpageUrl = config.wxFallbackPage;
    card.path = QStringLiteral("pages/home/index?firmId=%1&ownerId=%2")
                    .arg(Firm::data.firmId.value_or(0))
                    .arg(Firm::data.ownerId.value_or(0));
    card.title = Firm::data.firmName + QStringLiteral("在线商城");
    card.description = QStringLiteral("点击查看详情");
    card.thumbnail = WeChatShare::compressedThumbnail(QStringLiteral("assets/images/share/mall_share.png"));
    WeChatShare::shareMiniProgram(std::move(card));
}
