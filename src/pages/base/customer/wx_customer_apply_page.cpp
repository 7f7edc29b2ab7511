/*
 * Lists shop visitors by the state of their application and sends the staff's answer to the
 * server. The tab index becomes a reply filter in loadPageData, and buildListItem turns a row into
 * a card whose buttons start coroutines on the page. allow first searches for a customer with the
 * same telephone, then goes on to either bind or answer, while refuse goes straight to answer.
 * Both endings reload the list after success, so the card shown follows the server's state.
 * Firm::mallConfig must be set for listing and answering. Code that touches the page after a wait
 * checks a QPointer first.
 */
#include "pages/base/customer/wx_customer_apply_page.h"
#include "model/cust_info_model.h"
#include "model/tp_model.h"
#include "network/dio_utils.h"
#include "pages/base/customer/customer_info_page.h"
#include "pages/base/tp/tp_page_parts.h"
#include "util/bill_list_theme.h"
#include "util/date_utils.h"
#include "util/firm.h"
#include "util/theme.h"
#include "widgets/button/ex_button.h"
#include "widgets/button/ex_icon_button.h"
#include "widgets/dialog/dialog_function.h"
#include "widgets/media/load_image.h"
#include "widgets/routes/form_routes.h"
#include "widgets/tabBar/text_tab_bar.h"
#include "widgets/text/super_rich_text.h"

#include <QDesktopServices>
#include <QHBoxLayout>
#include <QPointer>
#include <QUrl>
#include <QVBoxLayout>

namespace wx_customer_apply_page {
namespace {

constexpr int kApplyCallIcon = 58923;
constexpr int kApplyArrowIcon = 59148;
constexpr int kApplyRefusedIcon = 57676;
constexpr double kAvatarSize = 48;

const QString kHint = QStringLiteral("提示\n1、注册新客，绑定老客都将允许客户访问小程序商城。\n2、绑定需设定客户货品的默认报价类型。");

// A missing URL and an empty one both lead to the bundled picture. Only that fallback carries the
// object name noneCust, which tells it apart from a loaded avatar.
QWidget *avatarView(const CustomerApplyData &row) {
    const QString url = row.avatarUrl.value_or(QString());
    if (!url.isEmpty())
        return new LoadImage({.path = url, .width = kAvatarSize, .height = kAvatarSize, .radius = 4});
    auto *w = new LoadAssetImage({.name = QStringLiteral("none_cust"), .width = kAvatarSize, .height = kAvatarSize});
    w->setObjectName(QStringLiteral("noneCust"));
    return w;
}

} // namespace
} // namespace wx_customer_apply_page

using namespace wx_customer_apply_page;

// Settles tab_ before the head is built, because buildListHead hands it to the tab bar as the
// initial index. newCustIn 0 starts on tab 2; any other value, or no settings at all, starts on
// tab 0.
WxCustomerApplyPage::WxCustomerApplyPage(QWidget *parent) : ListPageState<CustomerApplyData>(parent) {
    setObjectName(QStringLiteral("WxCustomerApplyPage"));
    tp_pages::fillWith(this, ThemeColor::scaffoldBackground());
    // Without the mall's settings no answer can carry the new customers' level.
    if (!Firm::mallConfig)
        emptyWidget = QStringLiteral("未读取到商城设置，无法处理访客申请");
    // Open entry needs no approval: what there is to see are the passed ones.
    tab_ = Firm::mallConfig && Firm::mallConfig->newCustIn.get() == 0 ? 2 : 0;
}

// Tabs and reply codes run in different orders: tab 0 asks for reply 1, tab 1 for 3, tab 2 for 2.
// Any other index would give 1, but selectTab lets none through.
int WxCustomerApplyPage::replyOfTab(int tab) { return tab == 1 ? 3 : tab == 2 ? 2 : 1; }

QWidget *WxCustomerApplyPage::title() {
    return textView(QStringLiteral("商城访客管理"), TST::title());
}

QWidget *WxCustomerApplyPage::buildListHead() {
    tabBar_ = new TextTabBar({.tabs = {QStringLiteral("新的申请"), QStringLiteral("已拒绝"), QStringLiteral("已通过 ")},
                              .onChanged = [this](int i) { selectTab(i); },
                              .initIndex = tab_});
    return tabBar_;
}

// An index outside 0 to 2 changes nothing. tab_ has to be set before the two calls below, since
// syncHint reads it for visibility and loadPageData for the filter.
void WxCustomerApplyPage::selectTab(int tab) {
    if (tab < 0 || tab > 2)
        return;
    tab_ = tab;
    syncHint();
    loadListData(true);
}

// Ends with syncHint because the page may start on tab 2, where the hint must be hidden from the
// outset.
QWidget *WxCustomerApplyPage::buildListFirstWidget() {
    auto *box = new QWidget;
    auto *l = new QVBoxLayout(box);
    l->setContentsMargins(10, 8, 10, 8);
    hint_ = new SuperRichText({}, kHint, {.style = TST::note()});
    hint_->setObjectName(QStringLiteral("applyHint"));
    l->addWidget(hint_);
    syncHint();
    return box;
}

// hint_ is null until buildListFirstWidget has run, and a tab change before that must not fail.
// The later build applies the right visibility itself.
void WxCustomerApplyPage::syncHint() {
    if (hint_)
        hint_->setVisible(tab_ == 0);
}

// Keeps failure apart from emptiness: a failed fetch gives nullopt, while a success without
// payload gives an empty list. Without mall settings it returns an empty list and sends no
// request. The filter is taken from tab_ when the request is built, so a later tab change doesn't
// alter one already under way.
QCoro::Task<std::optional<QList<CustomerApplyData>>> WxCustomerApplyPage::loadPageData(int p) {
    if (!Firm::mallConfig)
        co_return QList<CustomerApplyData>();
    FetchArgs args{.url = QStringLiteral("mina/apply/list"),
                   .getParam = QueryParams{{QStringLiteral("page"), p},
                                           {QStringLiteral("page_size"), pageSize},
                                           {QStringLiteral("reply"), replyOfTab(tab_)}}};
    const auto fetched = co_await DioUtils::instance().fetch<CustomerApplyEntity>(std::move(args));
    if (!fetched.ok())
        co_return std::nullopt;
    co_return fetched.payload().value_or(QList<CustomerApplyData>());
}

// The card's foot depends on two fields. A non-zero tpId shows the registered mark and the details
// button; otherwise a present tel shows refuse and allow; with neither there is no foot.
QWidget *WxCustomerApplyPage::buildListItem(int index, const CustomerApplyData &row) {
    Q_UNUSED(index);
    auto *card = new QWidget;
    card->setObjectName(QStringLiteral("applyCard"));
    auto *col = new QVBoxLayout(card);
    col->setContentsMargins(12, 10, 12, 10);
    col->setSpacing(6);

    auto *top = new QHBoxLayout;
    top->setSpacing(10);
    top->addWidget(avatarView(row), 0, Qt::AlignTop);
    auto *who = new QVBoxLayout;
    who->setSpacing(2);
    const QString nick = row.nickName.value_or(QString());
    auto *name = textView(nick.isEmpty() ? QStringLiteral("访客") : nick, TST::contentBold());
    name->setObjectName(QStringLiteral("nickName"));
    who->addWidget(name);
    const QString tel = row.tel.value_or(QString());
    auto *telText = textView(tel, TST::body());
    telText->setObjectName(QStringLiteral("tel"));
    who->addWidget(telText);
    auto *time = textView(readTimeStr(row.replyTime, QStringLiteral("yyyy-MM-dd HH:mm")), TST::note());
    time->setObjectName(QStringLiteral("replyTime"));
    who->addWidget(time);
    top->addLayout(who, 1);
    if (!tel.isEmpty()) {
        // The callback holds its own copy of the number, because row is only a reference and the
        // button is pressed long after this method returns.
        auto *call = new ExIconButton({.icon = kApplyCallIcon, .text = nullptr, .onPressed = [tel] {
                                           const QUrl url(QStringLiteral("tel:") + tel);
                                           if (url.isValid())
                                               QDesktopServices::openUrl(url);
                                       },
                                       .color = RGB::primary});
        call->setObjectName(QStringLiteral("callButton"));
        top->addWidget(call, 0, Qt::AlignVCenter);
    }
    col->addLayout(top);

    const QString message = row.message.value_or(QString());
    if (!message.isEmpty()) {
        // With reply 2 the marks around the message take the same note style as the text. Any
        // other reply, including a missing one counted as 0, gives them the bold accent colour.
        const bool passed = row.reply.value_or(0) == 2;
        TextStyle marked = passed ? TST::note() : TextStyle{.fontSize = 12, .fontWeight = 700, .color = KitColor::accent()};
        auto *text = new SuperRichText({{QStringLiteral("┋"), marked}},
                                       QStringLiteral("留言：┋") + message + QStringLiteral("┋"), {.style = TST::note()});
        text->setObjectName(QStringLiteral("message"));
        col->addWidget(text);
    }

    // Becomes null when the page is destroyed, so the callbacks below can tell whether there is
    // still a page to call.
    const QPointer<WxCustomerApplyPage> self(this);
    // A missing tpId and 0 are treated alike: not yet a customer.
    const int tpId = row.tpId.value_or(0);
    if (tpId != 0) {
        auto *foot = new QHBoxLayout;
        foot->addWidget(textView(QStringLiteral("已注册"), {.fontSize = 13, .color = BillListColor::orange()}));
        foot->addStretch();
        auto *detail = new ExIconButton({.icon = kApplyArrowIcon,
                                         .text = textView(QStringLiteral("查看详情"), TST::note()),
                                         .onPressed = [self, tpId] {
                                             if (self)
                                                 self->openCustomer(tpId);
                                         },
                                         .color = ThemeColor::hint()});
        detail->setObjectName(QStringLiteral("detailButton"));
        foot->addWidget(detail);
        col->addLayout(foot);
    } else if (row.tel) {
        // The condition tests that tel is present, not that it has text. An empty string therefore
        // gets these buttons but no call button, and allow then asks its question about the
        // missing number.
        auto *foot = new QHBoxLayout;
        foot->addStretch();
        // A refused row keeps both actions: its state is itself the button that sends reply 3
        // again, and allow beside it can still turn the refusal round.
        const bool refused = row.reply.value_or(0) == 3;
        QWidget *refuse = nullptr;
        auto onRefuse = [self, row] {
            if (self)
                self->refuse(row);
        };
        if (refused)
            refuse = new ExIconButton({.icon = kApplyRefusedIcon,
                                       .text = textView(QStringLiteral("已拒绝"),
                                                        {.fontSize = 13, .color = BillListColor::orange()}),
                                       .onPressed = onRefuse,
                                       .color = BillListColor::orange()});
        else
            refuse = new ExButton({.text = QStringLiteral("拒绝"),
                                   .radius = 4,
                                   .textStyle = TST::body(),
                                   .borderColor = ThemeColor::outline(),
                                   .onPressed = onRefuse,
                                   .padding = Insets::symmetric(14, 4)});
        refuse->setObjectName(QStringLiteral("refuseButton"));
        foot->addWidget(refuse);
        auto *allowButton = new ExButton({.text = QStringLiteral("允许"),
                                          .radius = 4,
                                          .textStyle = TextStyle{.fontSize = 13, .color = ThemeColor::background()},
                                          .color = RGB::primary,
                                          .onPressed = [self, row] {
                                              if (self)
                                                  self->allow(row);
                                          },
                                          .padding = Insets::symmetric(14, 4)});
        allowButton->setObjectName(QStringLiteral("allowButton"));
        foot->addWidget(allowButton);
        col->addLayout(foot);
    }
    return card;
}

// Asks for no confirmation, unlike allow. The row is taken by value so that the coroutine has its
// own copy while it waits.
QCoro::Task<> WxCustomerApplyPage::refuse(CustomerApplyData row) {
    co_await answer(row.openId.value_or(QString()), 3);
}

// Example: with a telephone that belongs to customer 12, a yes calls bind(openId, 12). With a
// telephone nobody has, a yes to the second question calls answer(openId, 2). Without a telephone
// the search is skipped.
QCoro::Task<> WxCustomerApplyPage::allow(CustomerApplyData row) {
    const QPointer<WxCustomerApplyPage> self(this);
    const QString openId = row.openId.value_or(QString());
    const QString tel = row.tel.value_or(QString());
    if (!tel.isEmpty()) {
        const TpModel::BindSearch found = co_await TpModel::findBindTp(tel);
        // A failed search says nothing about duplicates: registering now could
        // make a second customer of an old one (the failure was shown).
        if (!self || !found.answered)
            co_return;
        // A match counts only with an integer id, since bind needs one; otherwise the flow goes on
        // to the registration question.
        if (found.tp && found.tp->contains("id") && (*found.tp)["id"].is_number_integer()) {
            const int id = (*found.tp)["id"].get<int>();
            const QString name = QString::fromStdString(found.tp->value("name", std::string()));
            const bool yes = co_await showConfirmDialog(QStringLiteral("系统发现有老客户【") + name
                                                        + QStringLiteral("】与该申请手机号相同，是否绑定为此客户？"));
            if (self && yes)
                co_await self->bind(openId, id);
            // Declining the binding ends the matter here. Going on would offer to register a
            // second customer under the same telephone.
            co_return;
        }
    }
    const bool yes = co_await showConfirmDialog(tel.isEmpty() ? QStringLiteral("用户未提交手机号，确认进行注册码？")
                                                              : QStringLiteral("确认允许该微信客户访问商城，并注册到客户资料中吗？"));
    // The page may have been closed while the dialog was open, so self is tested before any
    // further member call.
    if (self && yes)
        co_await self->answer(openId, 2);
}

// The settings are tested first because the body reads newCustPriceLevel from them; level_id goes
// along with refusals too. After success the list is reloaded: a row answered with 3 on tab 0 no
// longer fits that tab's filter, reply 1. On failure the list stays as it is.
QCoro::Task<> WxCustomerApplyPage::answer(QString openId, int reply) {
    if (!Firm::mallConfig)
        co_return;
    const QPointer<WxCustomerApplyPage> self(this);
    FetchArgs args{.method = Method::PUT,
                   .url = QStringLiteral("mina/apply/reply"),
                   .postParam = nlohmann::ordered_json{{"open_id", openId.toStdString()},
                                                       {"reply", reply},
                                                       {"level_id", Firm::mallConfig->newCustPriceLevel.get()}}};
    const auto fetched = co_await DioUtils::instance().fetch<>(std::move(args));
    if (self && fetched.ok())
        co_await self->loadListData(true);
}

// Needs no mall settings, as the body carries only the visitor's open id and the customer's id.
// The reload follows only if the request succeeded and the page still exists.
QCoro::Task<> WxCustomerApplyPage::bind(QString openId, int tpId) {
    const QPointer<WxCustomerApplyPage> self(this);
    FetchArgs args{.method = Method::PUT,
                   .url = QStringLiteral("mina/apply/bind"),
                   .postParam = nlohmann::ordered_json{{"open_id", openId.toStdString()}, {"tp_id", tpId}}};
    const auto fetched = co_await DioUtils::instance().fetch<>(std::move(args));
    if (self && fetched.ok())
        co_await self->loadListData(true);
}

// Uses no member after the wait, so it needs no QPointer. If the customer can't be loaded, no page
// is opened.
QCoro::Task<> WxCustomerApplyPage::openCustomer(int tpId) {
    const std::optional<CustomerData> data = co_await CustInfoModel::loadCustomerInfo(tpId);
    if (!data)
        co_return;
    co_await Routes::inst().to(new CustomerInfoPage(data, true));
}
