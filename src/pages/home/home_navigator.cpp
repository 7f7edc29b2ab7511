/*
 * Builds the main frame of the phone layout and steers it. HomeNavigator stacks five tab pages
 * over a bottom bar inside a drawer host, and HomeTabPageProvider holds the selected index: a bar
 * press or a page change sets it, and its signal redraws the bar. HomePage and HomeDrawer hold no
 * pointer to the frame; they work through StateNotify topics, which each listener cancels in its
 * destructor. The back key unwinds drawer, tab and home view before it may end the app. The first
 * show of the frame queues the start-up work, ending with the offer to set a password.
 */
#include "pages/home/home_navigator.h"

#include "forms/home/home_search_page.h"
#include "forms/login/login_form.h"
#include "forms/login/login_parts.h"
#include "pages/config/about_page.h"
#include "pages/config/feedback_page.h"
#include "pages/config/firm_info_page.h"
#include "pages/home/home_report_page.h"
#include "pages/home/page_view/home_page_views.h"
#include "pages/login/reset_password_page.h"
#include "util/app_config.h"
#include "util/app_exit.h"
#include "util/date_utils.h"
#include "util/device_utils.h"
#include "util/env.h"
#include "util/firm.h"
#include "util/image_utils.h"
#include "util/phone_theme.h"
#include "util/print_utils.h"
#include "util/sp_util.h"
#include "util/state_notify.h"
#include "util/state_page/frame_parts.h"
#include "util/theme.h"
#include "util/toast.h"
#include "util/upgrade_util.h"
#include "util/utils.h"
#include "widgets/tabBar/notched_bar.h"
#include "widgets/button/ex_icon_button.h"
#include "widgets/button/logo_button.h"
#include "widgets/dialog/dialog_function.h"
#include "widgets/dialog/modal_route.h"
#include "widgets/layout/page_view.h"
#include "widgets/layout/side_drawer_host.h"
#include "widgets/media/load_image.h"
#include "widgets/routes/preparing_page.h"
#include "widgets/routes/routes.h"
#include "widgets/tabBar/scroll_page_bar.h"
#include "widgets/text/super_rich_text.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QTimer>
#include <QUrl>
#include <QVBoxLayout>

namespace {
using login_parts::text;

// A tab page from the route table (later versions put the real pages there).
QWidget *routePage(const QString &name) {
    // Keys in the route table carry a leading slash, so "BillListPage" is looked up as
    // "/BillListPage". A missing key and a builder that returns null both end in the
    // PreparingPage, so the caller gets a widget for its tab either way.
    const auto it = Routes::routesList.constFind(QLatin1Char('/') + name);
    if (it != Routes::routesList.constEnd())
        if (QWidget *w = (*it)(std::nullopt))
            return w;
    return new PreparingPage(name);
}

// The label strip of the home views: six labels, each (width − 35) / 6 wide with 7 between.
class HomeLabelStrip : public QWidget {
public:
    HomeLabelStrip(PageController *controller) : controller_(controller) {
        setFixedHeight(60);
        auto *l = new QVBoxLayout(this);
        l->setContentsMargins(0, 0, 0, 0);
    }

protected:
    // The label width is fixed when the bar is built, so a new strip width means a new bar. At 360
    // wide each label gets (360 - 35) / 6, about 54.2; six of these plus five gaps of 7 fill the
    // 360 again.
    void resizeEvent(QResizeEvent *) override {
        // A change of height alone keeps the bar. builtFor_ starts at -1, which no real width
        // equals, so the first resize builds it.
        if (width() == builtFor_)
            return;
        builtFor_ = width();
        delete bar_;
        const QStringList labels = HomePage::labels();
        bar_ = new ScrollPageBar({.controller = controller_,
                                  .itemCount = int(labels.size()),
                                  .itemWidth = (width() - 35) / 6.0,
                                  .maxVisible = int(labels.size()),
                                  .onPageSelected = [c = controller_](int page) { c->jumpToPage(page); },
                                  .spacing = 7,
                                  .labels = labels});
        bar_->setObjectName(QStringLiteral("homeLabelStrip"));
        // The bar would be one gap wider than its labels: it takes the strip's
        // width, so the last label is whole and the window can narrow again.
        bar_->setMinimumWidth(0);
        bar_->setMaximumWidth(QWIDGETSIZE_MAX);
        bar_->setSizePolicy(QSizePolicy::Ignored, bar_->sizePolicy().verticalPolicy());
        layout()->addWidget(bar_);
    }

private:
    PageController *controller_;
    // Null until the first resize, when deleting it does nothing.
    QPointer<ScrollPageBar> bar_;
    int builtFor_ = -1;
};

ExIconButton *iconButton(int icon, std::function<void()> onPressed, double size = 22) {
    return new ExIconButton({.icon = icon, .text = nullptr, .onPressed = std::move(onPressed), .iconSize = size,
                             .color = ThemeColor::text()});
}

// The top bar's buttons drop the returned task; QCoro lets the coroutine run on to its end without
// it. With scan set, the search page is created after the scan has finished and starts with its
// result; otherwise it starts with an empty string.
QCoro::Task<> openSearch(bool scan) {
    QString initial;
    if (scan) {
        auto scanning = Utils::scan();
        initial = co_await scanning;
    }
    auto opening = Routes::inst().to(new HomeSearchPage(initial));
    co_await opening;
}
} // namespace

void openCustomerService() {
    const QString address = AppConfig::current().wxServiceUrl;
    // An empty address skips the launch, and a launch that reports failure gives the same toast,
    // so the user gets an answer in both cases.
    if (address.isEmpty() || !ImageUtils::launchUrl(QUrl(address)))
        Toast::show(QStringLiteral("微信客服暂不可用"));
}

// ---- HomeTabPageProvider ----

void HomeTabPageProvider::setValue(int v) {
    // An equal value sends no signal. This matters because changed() makes the frame rebuild its
    // whole bottom bar, and one tab switch can arrive here twice, from selectTab and from
    // onPageChanged.
    if (v == value_)
        return;
    value_ = v;
    Q_EMIT changed();
}

// ---- HomePage ----

QStringList HomePage::labels() {
    // The order is that of the six views the constructor hands to its PageView, since a label's
    // index is used as the page to jump to. A new view needs its label at the same position, and
    // the strip's width formula counts on six labels with five gaps.
    return {QStringLiteral("首页"),   QStringLiteral("1.建档"), QStringLiteral("2.进货"),
            QStringLiteral("3.库存"), QStringLiteral("4.销售"), QStringLiteral("5.财务")};
}

void HomePage::showDrawer() {
    // Two listeners share the work: the frame opens its drawer host, and the drawer renews its
    // upgrade state and entries. Being static and going through topics, this needs no pointer to
    // either.
    StateNotify::inst().publish(QStringLiteral("showHomeDrawer"));
    StateNotify::inst().publish(QStringLiteral("refreshHomeDrawer"));
}

HomePage::HomePage(PageController *controller, QWidget *parent) : QWidget(parent) {
    setObjectName(QStringLiteral("HomePage"));
    auto *l = new QVBoxLayout(this);
    l->setContentsMargins(0, 0, 0, 0);
    l->setSpacing(0);

    auto *bar = new QWidget;
    bar->setObjectName(QStringLiteral("homeTopBar"));
    bar->setFixedHeight(56);
    fillBackground(bar, ThemeColor::scaffoldBackground());
    auto *bl = new QHBoxLayout(bar);
    bl->setContentsMargins(4, 0, 4, 0);
    bl->setSpacing(0);
    auto *menu = iconButton(59297, [] { showDrawer(); });
    menu->setObjectName(QStringLiteral("drawerButton"));
    bl->addWidget(menu);
    auto *titleBox = new QWidget;
    auto *tl = new QVBoxLayout(titleBox);
    tl->setContentsMargins(0, 0, 0, 0);
    tl->setSpacing(0);
    // Both labels start empty and are filled by refreshTitle at the end of the constructor, then
    // again on every "refreshHomePage".
    firm_ = text(QString(), TST::contentBold());
    firm_->setObjectName(QStringLiteral("firmName"));
    greeting_ = text(QString(), TST::caption().merged({.height = 1.2}));
    greeting_->setObjectName(QStringLiteral("greeting"));
    tl->addWidget(firm_);
    tl->addWidget(greeting_);
    auto *title = new ExIconButton({.text = titleBox, .onPressed = [] { showDrawer(); },
                                    .alignment = Qt::AlignLeft | Qt::AlignVCenter});
    title->setObjectName(QStringLiteral("homeTitle"));
    bl->addWidget(title, 1);
    auto *service = iconButton(59315, [] { openCustomerService(); });
    service->setObjectName(QStringLiteral("serviceButton"));
    auto *search = iconButton(59260, [] { (void)openSearch(false); });
    search->setObjectName(QStringLiteral("searchButton"));
    auto *scan = iconButton(58949, [] { (void)openSearch(true); });
    scan->setObjectName(QStringLiteral("scanButton"));
    bl->addWidget(service);
    bl->addWidget(search);
    bl->addWidget(scan);
    l->addWidget(bar);

    // Strip and views share one controller: the strip's press moves it and the PageView built
    // below is driven by it. The controller belongs to the frame, not to this page.
    l->addWidget(new HomeLabelStrip(controller));
    pages_ = new PageView({new TopPageView, new GoodsPageView, new PurchasePageView, new StockPageView,
                           new SalePageView, new FinancePageView},
                          controller, true);
    l->addWidget(pages_, 1);
    refreshTitle();
    StateNotify::inst().listen(QStringLiteral("refreshHomePage"), this, [this](const QVariant &) { refreshTitle(); });
}

// The callback captures this, so it must be gone before the widget is.
HomePage::~HomePage() { StateNotify::inst().cancel(QStringLiteral("refreshHomePage"), this); }

void HomePage::refreshTitle() {
    firm_->setText(Firm::data.firmName);
    // For the user name "Li" a new registration reads "您好，Li", any other sign-in "欢迎回来，Li".
    greeting_->setText((ENV::newRegistration ? QStringLiteral("您好，") : QStringLiteral("欢迎回来，"))
                       + Firm::data.userName);
}

// ---- HomeDrawer ----

HomeDrawer::HomeDrawer(QWidget *parent) : QWidget(parent) {
    setObjectName(QStringLiteral("HomeDrawer"));
    auto *l = new QVBoxLayout(this);
    l->setContentsMargins(20, 60, 0, 30);
    l->setSpacing(10);
    auto *logo = new LogoButton({.width = 60, .height = 60, .editable = true});
    logo->setObjectName(QStringLiteral("drawerLogo"));
    l->addWidget(logo, 0, Qt::AlignLeft);
    l->addSpacing(20);
    // Holds just the entries that rebuild replaces. The logo above and the account switch below
    // lie outside it and outlive a refresh.
    list_ = new QWidget;
    new QVBoxLayout(list_);
    list_->layout()->setContentsMargins(0, 0, 0, 0);
    l->addWidget(list_);
    l->addStretch(1);
    auto *switchAccount = new ExIconButton(
        {.icon = 59094,
         .text = textView(QStringLiteral("切换账号"), {.fontSize = 13.6, .color = ThemeColor::highlight()}),
         .onPressed =
             [] {
                 // The remembered state is switched off before the login form is entered.
                 SpUtil::putBool(QStringLiteral("rememberState"), false);
                 LoginForm::enter();
             },
         .infoStyle = ButtonInfoStyle::RIT,
         .iconSize = 21,
         .color = QColor(Qt::white),
         .alignment = Qt::AlignLeft | Qt::AlignVCenter});
    switchAccount->setObjectName(QStringLiteral("switchAccount"));
    l->addWidget(switchAccount, 0, Qt::AlignLeft);
    rebuild();
    StateNotify::inst().listen(QStringLiteral("refreshHomeDrawer"), this, [this](const QVariant &) {
        const auto &version = UpgradeUtil::versionData;
        // With no version data, or data without a download address, the flag keeps its last value.
        // Otherwise the type decides: 0 means up to date, 1 or more means an upgrade is offered.
        if (version && !version->downloadUrl.isEmpty())
            updateAvailable_ = version->upgradeType > 0;
        rebuild();
    });
}

HomeDrawer::~HomeDrawer() { StateNotify::inst().cancel(QStringLiteral("refreshHomeDrawer"), this); }

ExIconButton *HomeDrawer::entry(const QString &label) const {
    // Matches by the start of the text and returns the first hit, so a short prefix can be enough.
    // The search covers the whole drawer, including the account switch. A pointer to a list entry
    // is valid until the next rebuild, which deletes those buttons; no match gives null.
    for (auto *b : findChildren<ExIconButton *>())
        if (auto *t = qobject_cast<SuperRichText *>(b->textWidget()); t && t->text().startsWith(label))
            return b;
    return nullptr;
}

void HomeDrawer::rebuild() {
    QLayout *l = list_->layout();
    // takeAt hands over the layout item, but deleting an item does not delete its widget, so both
    // are deleted.
    while (QLayoutItem *item = l->takeAt(0)) {
        delete item->widget();
        delete item;
    }
    struct Entry {
        QString text;
        int icon;
        std::function<void()> action;
    };
    QList<Entry> entries;
    // The upgrade line exists on Android alone, giving seven entries there and six elsewhere. Its
    // icon 0 stands for no icon and becomes nullopt below.
    if (DeviceUtils::isAndroid())
        entries.append({updateAvailable_ ? QStringLiteral("升级到最新版") : QStringLiteral("已经升级最新版"), 0, [this] {
                            // Checked at press time, since the version data is dereferenced next.
                            // When no upgrade is offered the press does nothing.
                            if (updateAvailable_ && UpgradeUtil::versionData)
                                UpgradeUtil::appUpgrade(*UpgradeUtil::versionData);
                        }});
    entries.append({QStringLiteral("系统设置"), 59016,
                    [] { (void)Routes::inst().toNamed(QStringLiteral("SysConfigPage")); }});
    entries.append({QStringLiteral("员工管理"), 59007,
                    [] { (void)Routes::inst().toNamed(QStringLiteral("OwnerListPage")); }});
    entries.append({QStringLiteral("帮助中心"), 59089,
                    [] { (void)Routes::inst().toNamed(QStringLiteral("HelpCenterPage")); }});
    entries.append({QStringLiteral("意见反馈"), 59205, [] { (void)Routes::inst().to(new FeedBackPage()); }});
    entries.append({QStringLiteral("微信客服"), 59088, [] { openCustomerService(); }});
    entries.append({QStringLiteral("关于我们"), 59359, [] { (void)Routes::inst().to(new AboutPage()); }});
    // The last two entries get icons of 21 instead of 20. The test counts from the end, so it
    // holds with or without the upgrade line: indexes 5 and 6 of seven, 4 and 5 of six. An entry
    // appended later would shift which ones are larger.
    for (qsizetype i = 0; i < entries.size(); ++i) {
        const Entry &e = entries[i];
        auto *b = new ExIconButton({.icon = e.icon ? std::optional<int>(e.icon) : std::nullopt,
                                    .text = textView(e.text, {.fontSize = 13.6, .color = ThemeColor::highlight()}),
                                    .onPressed = e.action,
                                    .infoStyle = ButtonInfoStyle::RIT,
                                    .iconSize = i >= entries.size() - 2 ? 21.0 : 20.0,
                                    .color = QColor(Qt::white),
                                    .alignment = Qt::AlignLeft | Qt::AlignVCenter,
                                    .height = 40});
        b->setObjectName(QStringLiteral("drawerEntry"));
        l->addWidget(b);
    }
}

// ---- HomeNavigator ----

HomeNavigator::HomeNavigator(QWidget *parent)
    : QWidget(parent), provider_(new HomeTabPageProvider(this)), homeController_(new PageController(0, this)),
      tabController_(new PageController(0, this)) {
    setObjectName(QStringLiteral("HomeNavigator"));
    // Key events go to the widget with focus, so the frame must be able to take it for the back
    // key to reach keyPressEvent.
    setFocusPolicy(Qt::StrongFocus);
    // Must come before the listeners: their callbacks use host_ and bar_, which are created in
    // there.
    initNavigator();
    StateNotify::inst().listen(QStringLiteral("showHomeDrawer"), this, [this](const QVariant &) { host_->open(); });
    StateNotify::inst().listen(QStringLiteral("refreshHomePage"), this, [this](const QVariant &) { rebuildBar(); });
}

HomeNavigator::~HomeNavigator() {
    StateNotify::inst().cancel(QStringLiteral("showHomeDrawer"), this);
    StateNotify::inst().cancel(QStringLiteral("refreshHomePage"), this);
}

void HomeNavigator::initNavigator() {
    // One index runs through tabs_, the pages of tabView_, buttons_ and the provider's value, so
    // the order here must match the page list below.
    tabs_ = {{QStringLiteral("首页"), 59097},
             {QStringLiteral("单据"), 59098},
             {QStringLiteral("商城"), 59102},
             {QStringLiteral("统计"), 59099},
             {QStringLiteral("我的"), 59314}};
    homePage_ = new HomePage(homeController_);
    auto *frame = new QWidget;
    frame->setObjectName(QStringLiteral("homeFrame"));
    fillBackground(frame, ThemeColor::scaffoldBackground());
    auto *fl = new QVBoxLayout(frame);
    fl->setContentsMargins(0, 0, 0, 0);
    fl->setSpacing(0);
    tabView_ = new PageView({homePage_, routePage(QStringLiteral("BillListPage")),
                             routePage(QStringLiteral("MallDesktopPage")), new HomeReportPage, new FirmInfoPage},
                            tabController_, false);
    connect(tabView_, &PageView::pageChanged, this, &HomeNavigator::onPageChanged);
    fl->addWidget(tabView_, 1);
    bar_ = new NotchedBar;
    bar_->setObjectName(QStringLiteral("bottomBar"));
    bar_->setFixedHeight(60);
    auto *bl = new QHBoxLayout(bar_);
    bl->setContentsMargins(0, 0, 0, 0);
    bl->setSpacing(0);
    fl->addWidget(bar_);
    drawer_ = new HomeDrawer;
    host_ = new SideDrawerHost(drawer_, frame);
    host_->background = [] { return PhoneColor::drawerGround(); };
    auto *l = new QVBoxLayout(this);
    l->setContentsMargins(0, 0, 0, 0);
    l->addWidget(host_);
    // The bar and its layout exist by now, which rebuildBar relies on. The direct call draws the
    // bar for the starting value 0, for which no signal is sent.
    connect(provider_, &HomeTabPageProvider::changed, this, &HomeNavigator::rebuildBar);
    rebuildBar();
}

void HomeNavigator::rebuildBar() {
    QLayout *l = bar_->layout();
    while (QLayoutItem *item = l->takeAt(0)) {
        delete item->widget();
        delete item;
    }
    // The old pointers were deleted with their widgets just above. tabButton reads this list and
    // gives null for an index outside it.
    buttons_.clear();
    for (int i = 0; i < tabs_.size(); ++i) {
        const bool selected = provider_->value() == i;
        const TextStyle style = selected ? TST::tinyPrimaryBold()
                                         : TextStyle{.fontSize = 11, .color = PhoneColor::idleTab()};
        auto *b = new ExIconButton({.icon = tabs_[i].icon,
                                    .text = textView(tabs_[i].title, style),
                                    .onPressed = [this, i] { selectTab(i); },
                                    .infoStyle = ButtonInfoStyle::CIT,
                                    .padding = Insets::all(1),
                                    .iconSize = 22,
                                    .color = selected ? RGB::primary : PhoneColor::idleTab()});
        b->setObjectName(QStringLiteral("tab%1").arg(i));
        // With the width hint ignored and an equal stretch of 1, the five buttons share the bar
        // evenly, whatever the length of their titles.
        b->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Expanding);
        // QLayout's own addWidget takes no stretch. The cast holds because initNavigator gives the
        // bar a QHBoxLayout.
        static_cast<QHBoxLayout *>(l)->addWidget(b, 1);
        buttons_.append(b);
    }
}

void HomeNavigator::selectTab(int index) {
    // Page and provider are both set here, so the bar follows even if the view reports no change.
    // If it does report one, the second setValue finds an equal value and stops.
    tabView_->goTo(index, false);
    provider_->setValue(index);
}

void HomeNavigator::onPageChanged(int index) { provider_->setValue(index); }

// Takes one step back per call and returns true only when nothing is left to step back from: first
// to tab 0, then to the first home view, then the two-press rule. The first two steps leave
// lastBack_ untouched, so they do not count as the first press.
bool HomeNavigator::isExit() {
    if (provider_->value() != 0) {
        selectTab(0);
        return false;
    }
    if (homePage_->pageView()->currentPage() != 0) {
        homePage_->pageView()->goTo(0);
        return false;
    }
    const QDateTime now = Clock::now();
    // A press 1500 ms after the noted one leaves, and so does one at exactly 2000. At 2500 the
    // press counts as a new first one: its time is noted and the hint shows again.
    if (lastBack_ && lastBack_->msecsTo(now) <= 2000) {
        Toast::cancelToast();
        return true;
    }
    lastBack_ = now;
    Toast::show(QString::fromUtf8(kAgain));
    return false;
}

void HomeNavigator::keyPressEvent(QKeyEvent *e) {
    // Key_Back is Android's back key; Escape does the same job on a keyboard. Other keys go to the
    // base class.
    if (e->key() != Qt::Key_Back && e->key() != Qt::Key_Escape) {
        QWidget::keyPressEvent(e);
        return;
    }
    e->accept();
    // An open drawer takes the press for itself, so closing it neither changes the tab nor starts
    // the two-press count.
    if (host_->isOpen()) {
        host_->close();
        return;
    }
    if (isExit())
        AppExit::exit(0);
}

void HomeNavigator::showEvent(QShowEvent *e) {
    QWidget::showEvent(e);
    // A widget is shown again after being hidden, but the start-up work must run once per frame.
    if (started_)
        return;
    started_ = true;
    // Waits for the next turn of the event loop, so the show event is finished before focus moves
    // and a dialog opens. With this as context, the call is dropped if the frame is destroyed
    // first.
    QTimer::singleShot(0, this, [this] { (void)initSystemInfo(); });
}

QCoro::Task<> HomeNavigator::initSystemInfo() {
    // The frame can be destroyed while the dialog is awaited, for example by a change of account.
    // The pointer then turns null and the coroutine ends without opening a page.
    QPointer<HomeNavigator> self(this);
    // No field keeps the focus: the frame takes the keys (the back rule).
    setFocus(Qt::OtherFocusReason);
    // The upgrade check and the printer set-up are started without being awaited, so the password
    // question does not wait for them.
    if (DeviceUtils::isAndroid())
        (void)UpgradeUtil::checkAppUpgrade();
    (void)BluePrint::inst().init();
    Toast::cancelToast();
    // A value that is not set counts as false, so the user is asked unless a password is known to
    // exist.
    if (Firm::data.setPassword.raw().value_or(false))
        co_return;
    auto asking = showConfirmDialog(QString::fromUtf8(kSetPassword));
    const bool yes = co_await asking;
    if (!yes || !self)
        co_return;
    auto opening = Routes::inst().to(new ResetPasswordPage());
    co_await opening;
}
