/*
 * Builds the desktop main window: the menu at the left, tabbed screens beside it, a title strip
 * and a status bar. The constructor makes the tab host with its home tab, and body() later takes
 * that same host into its layout. The first paint starts the one-time setup, and on Linux showing
 * the form also puts a filter on the enclosing window to catch its close. Closing a tab, closing
 * all and quitting each wait for an answer in a coroutine that holds guarded pointers, because the
 * window or a page may go away meanwhile.
 */
#include "forms/home/main_form.h"
#include "pages/home/home_navigator.h"

#include "forms/home/flow_widget.h"
#include "forms/home/help_widget.h"
#include "forms/home/home_search_page.h"
#include "forms/home/left_menu_widget.h"
#include "forms/home/right_block_widget.h"
#include "forms/home/top_total_widget.h"
#include "forms/login/login_form.h"
#include "forms/login/login_parts.h"
#include "pages/login/register_page.h"
#include "util/device_utils.h"
#include "util/env.h"
#include "util/firm.h"
#include "util/sp_util.h"
#include "util/toast.h"
#include "util/upgrade_util.h"
#include "widgets/button/ex_icon_button.h"
#include "widgets/button/logo_button.h"
#include "widgets/dialog/dialog_function.h"
#include "widgets/routes/form_routes.h"
#include "widgets/routes/form_tab_host.h"
#include "widgets/text/super_rich_text.h"
#include "util/theme.h"
#include "widgets/shell/theme_provider.h"

#include <QApplication>
#include <algorithm>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>
#include <QTabBar>
#include <QTimer>
#include <QVBoxLayout>

using namespace login_parts;

namespace {

// A rounded panel in a colour; the corners listed are drawn round.
class Panel : public QWidget {
public:
    // The colour comes from a function asked at every paint, so a theme switch shows at the next
    // repaint without rebuilding the panel.
    Panel(std::function<QColor()> color, Radii radii) : color_(std::move(color)), radii_(radii) {}

protected:
    void paintEvent(QPaintEvent *) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        BoxDecoration d;
        d.color = color_();
        d.radius = radii_;
        d.paint(p, QRectF(rect()));
    }

private:
    std::function<QColor()> color_;
    Radii radii_;
};

// Opens a screen of the route table as a floating window; nothing when the table lacks it.
void openFloating(const QString &name, ToArgs args = {}) {
    const auto it = Routes::routesList.constFind(QLatin1Char('/') + name);
    if (it == Routes::routesList.constEnd())
        return;
    auto task = Routes::inst().to((*it)(std::nullopt), args);
    Q_UNUSED(task);
}

} // namespace

MainForm::MainForm(QWidget *parent) : WindowState(parent) {
    setObjectName(QStringLiteral("MainForm"));
    addFormTabs();
}

// The filter sits on the enclosing window, not on this widget, so it is taken off in case that
// window lives on.
MainForm::~MainForm() {
    if (closeWatched_)
        closeWatched_->removeEventFilter(this);
}

void MainForm::enter() {
    // A phone run signs in to the phone home frame.
    QWidget *home = ENV::isDesktopApp ? static_cast<QWidget *>(new MainForm()) : new HomeNavigator();
    auto task = Routes::inst().removeUntil(home);
    Q_UNUSED(task);
}

// The order counts: the host needs the home page, the close-all button goes into the host's
// layout, and refreshCloseAll uses both tabs_ and closeAll_, so it comes last.
void MainForm::addFormTabs() {
    // Every main window starts with the home tab alone; the newest host is the one the navigator drives.
    // The home tab: totals, flow charts and help in a column at the left, the block column at the right.
    auto *home = new QWidget;
    home->setObjectName(QStringLiteral("homeTab"));
    auto *homeRow = new QHBoxLayout(home);
    homeRow->setContentsMargins(0, 0, 0, 0);
    homeRow->setSpacing(0);
    auto *column = new Panel([] { return ThemeColor::card(); }, Radii{0, 10, 10, 10});
    column->setObjectName(QStringLiteral("homeColumn"));
    auto *cl = new QVBoxLayout(column);
    cl->setContentsMargins(0, 0, 0, 0);
    cl->setSpacing(0);
    topTotal_ = new TopTotalWidget;
    flow_ = new FlowWidget;
    help_ = new HelpWidget;
    cl->addWidget(topTotal_);
    cl->addWidget(flow_, 1);
    cl->addSpacing(10);
    cl->addWidget(help_);
    homeRow->addWidget(column, 1);
    rightBlocks_ = new RightBlockWidget;
    homeRow->addWidget(rightBlocks_);
    // Ours until the body takes it: a window gone before its first build still deletes it.
    tabs_ = new FormTabHost(home, this);
    tabs_->setObjectName(QStringLiteral("tabHost"));
    tabs_->setCurrentIndex(0);
    closeAll_ = new ExIconButton({.icon = 59328, .text = nullptr, .onPressed = [this] { closeAllTabs(); },
                                  .iconSize = 18, .color = ThemeColor::hint(),
                                  .tooltip = QStringLiteral("关闭所有打开的页面")});
    closeAll_->setObjectName(QStringLiteral("closeAllTabs"));
    // The close-all button stands at the end of the tab strip.
    auto *l = static_cast<QVBoxLayout *>(tabs_->layout());
    // Taking the tab bar out of the layout neither deletes it nor changes its parent; the new row
    // then goes in at position 0, so the strip stays above the pages. The cast above relies on
    // FormTabHost having a QVBoxLayout.
    l->removeWidget(tabs_->tabBar());
    auto *row = new QHBoxLayout;
    row->setContentsMargins(0, 0, 0, 0);
    row->addWidget(tabs_->tabBar(), 1, Qt::AlignBottom | Qt::AlignLeft);
    row->addWidget(closeAll_, 0, Qt::AlignVCenter);
    l->insertLayout(0, row);
    // A close button closes its tab and selects the one just before it, whichever was selected.
    disconnect(tabs_->tabBar(), &QTabBar::tabCloseRequested, tabs_, nullptr);
    // Its screen is asked first: a bill with unsaved input may stay.
    connect(tabs_->tabBar(), &QTabBar::tabCloseRequested, this, [this](int i) {
        // Index 0 is the home tab, which a close request cannot remove.
        if (i <= 0 || !tabs_->isClosable(i))
            return;
        [](QPointer<FormTabHost> tabs, QPointer<QWidget> page) -> QCoro::Task<> {
            // Read before asking, since a closed page has no index any more. Closing tab 3 selects
            // tab 2; if other tabs went while the question was open and only two are left, index 1
            // is taken. A refused close leaves the selection alone.
            const int before = tabs->indexOfPage(page) - 1;
            if (!co_await tabs->closeAsked(page) || !tabs)
                co_return;
            tabs->setCurrentIndex(std::min(before, tabs->count() - 1));
        }(tabs_, tabs_->page(i));
    });
    connect(tabs_, &FormTabHost::tabsChanged, this, [this] { refreshCloseAll(); });
    refreshCloseAll();
}

// Runs at every tabsChanged and once after building; the button shows only while at least one tab
// can be closed.
void MainForm::refreshCloseAll() {
    bool any = false;
    for (int i = 0; i < tabs_->count(); ++i)
        any = any || tabs_->isClosable(i);
    closeAll_->setVisible(any);
}

void MainForm::closeAllTabs() {
    [](QPointer<MainForm> self) -> QCoro::Task<> {
        auto asking = showConfirmDialog(QStringLiteral("确认关闭所有打开的页面？"));
        const bool confirmed = co_await asking;
        if (!confirmed || !self)
            co_return;
        // The pages are noted before any is closed, since each closing shifts the indexes behind
        // it, and as guarded pointers, since one may vanish while another is asked. The order is
        // last to first: with closable tabs A, B and C it is C, B, A. If B stays, C is gone, B is
        // left in front and A is not asked.
        QList<QPointer<QWidget>> pages;
        for (int i = self->tabs_->count() - 1; i >= 0; --i)
            if (self->tabs_->isClosable(i))
                pages.append(self->tabs_->page(i));
        // Each screen is asked in turn, shown while it asks; one that stays ends the closing.
        for (const QPointer<QWidget> &page : pages) {
            // The window may have gone during the last question, so self is tested again before
            // each round uses it.
            if (!self)
                co_return;
            if (!page)
                continue;
            self->tabs_->setCurrentIndex(self->tabs_->indexOfPage(page));
            if (!co_await self->tabs_->closeAsked(page))
                co_return;
        }
        if (self && self->tabs_->count() > 0)
            self->tabs_->setCurrentIndex(0);
    }(QPointer<MainForm>(this));
}

// Returns while the dialog is still open, so a caller has to refuse the close itself and leave the
// rest to the coroutine. If the window is deleted in the meantime, a late yes does nothing.
void MainForm::onWindowClose() {
    if (!DeviceUtils::isDesktop())
        return;
    [](QPointer<MainForm> self) -> QCoro::Task<> {
        auto asking = showConfirmDialog(QStringLiteral("确认退出系统吗？"));
        const bool confirmed = co_await asking;
        if (confirmed && self)
            QApplication::quit();
    }(QPointer<MainForm>(this));
}

// Unlike closing the window this asks nothing. rememberState is set to false before the login form
// is entered, not after.
void MainForm::logout() {
    SpUtil::putBool(QStringLiteral("rememberState"), false);
    LoginForm::enter();
}

// The firm name takes the stretch, so it fills the room left over and keeps the search, theme and
// settings buttons at the right end.
QWidget *MainForm::title() {
    auto *strip = new QWidget;
    strip->setObjectName(QStringLiteral("mainTitle"));
    auto *l = new QHBoxLayout(strip);
    l->setContentsMargins(15, 0, 10, 0);
    l->setSpacing(0);
    auto *logo = new LogoButton({.width = 18, .height = 18, .editable = false});
    logo->setObjectName(QStringLiteral("firmLogo"));
    l->addWidget(logo);
    l->addSpacing(15);
    auto *name = text(Firm::data.firmName, {.fontSize = 14.2, .fontWeight = 700});
    name->setObjectName(QStringLiteral("firmName"));
    name->setWordWrap(false);
    l->addWidget(name, 1);
    auto *search = new ExIconButton(
        {.icon = 59260,
         .text = new SuperRichText({}, QStringLiteral("查找档案、单据、模块等...  "),
                                   {.style = TextStyle{.fontSize = 13, .color = ThemeColor::hint()}, .softWrap = false}),
         // Not a named route: the page opens by itself, at the default size.
         .onPressed =
             [] {
                 auto opening = Routes::inst().to(new HomeSearchPage());
                 Q_UNUSED(opening);
             },
         .infoStyle = ButtonInfoStyle::RIT,
         .padding = Insets::symmetric(8, 2),
         .iconSize = 18,
         .color = ThemeColor::hint(),
         .backgroundColor = ThemeColor::card(), // a pill that stands out of the strip's ground
         .borderRadius = Radii::all(30)});
    search->setObjectName(QStringLiteral("searchButton"));
    l->addWidget(search);
    l->addSpacing(5);
    auto *theme = new ExIconButton(
        {.icon = 59324, .text = nullptr,
         .onPressed = [] { ThemeProvider::inst().setTheme(ENV::isDark ? ThemeMode::light : ThemeMode::dark); },
         .iconSize = 20, .color = ThemeColor::titleBarIcon(),
         .tooltip = QStringLiteral("切换暗黑模式和白色模式")});
    theme->setObjectName(QStringLiteral("themeSwitch"));
    l->addWidget(theme);
    l->addSpacing(10);
    auto *settings = new ExIconButton({.icon = 59309, .text = nullptr,
                                       .onPressed = [] { openFloating(QStringLiteral("SysConfigPage")); },
                                       .iconSize = 20, .color = ThemeColor::text(),
                                       .tooltip = QStringLiteral("系统配置")});
    settings->setObjectName(QStringLiteral("settingsButton"));
    l->addWidget(settings);
    return strip;
}

// A missing shop name leaves the bare caption 店铺：. The stretch after the logout button moves the
// register button, made only for a demo firm, to the right end.
QWidget *MainForm::statusBar() {
    auto *bar = new Panel([] { return ThemeColor::scaffoldBackground(); }, Radii::all(5));
    bar->setObjectName(QStringLiteral("statusBar"));
    bar->setFixedHeight(32);
    auto *l = new QHBoxLayout(bar);
    l->setContentsMargins(10, 0, 10, 0);
    l->setSpacing(0);
    const TextStyle small{.fontSize = 12};
    auto *shop = text(QStringLiteral("店铺：") + Firm::data.shopName.raw().value_or(QString()), small);
    shop->setObjectName(QStringLiteral("shopName"));
    l->addWidget(shop);
    l->addSpacing(25);
    auto *user = text(QStringLiteral("操作员：") + Firm::data.userName, small);
    user->setObjectName(QStringLiteral("userName"));
    l->addWidget(user);
    l->addSpacing(15);
    auto *out = new ExIconButton({.icon = 59094,
                                  .text = new SuperRichText({}, QStringLiteral("  退出登录"), {.style = small, .softWrap = false}),
                                  .onPressed = [this] { logout(); },
                                  .infoStyle = ButtonInfoStyle::RIT,
                                  .iconSize = 14,
                                  .color = ThemeColor::text(),
                                  .tooltip = QStringLiteral("退出当前登录账号，重新登录")});
    out->setObjectName(QStringLiteral("logoutButton"));
    l->addWidget(out);
    l->addStretch(1);
    if (Firm::data.demo) {
        auto *reg = button(QStringLiteral("注册正式启用"), {.fontSize = 12, .color = QColor(Qt::white)},
                           [] {
                               auto opening = Routes::inst().to(new RegisterPage());
                               Q_UNUSED(opening);
                           }, std::nullopt, 18,
                           KitColor::positive());
        reg->setObjectName(QStringLiteral("registerButton"));
        l->addWidget(reg);
    }
    return bar;
}

// The top margin leaves kTitleHeight free above the content. Menu and status bar are made new
// here, but tabs_ is the host from addFormTabs, with whatever tabs it holds; the layout gives it a
// new parent, so from then on it is deleted with this body.
QWidget *MainForm::body() {
    auto *b = new QWidget;
    auto *row = new QHBoxLayout(b);
    row->setContentsMargins(0, kTitleHeight, 5, 5);
    row->setSpacing(0);
    menu_ = new LeftMenuWidget;
    row->addWidget(menu_);
    row->addSpacing(2);
    auto *col = new QVBoxLayout;
    col->setContentsMargins(0, 0, 0, 0);
    col->setSpacing(4);
    col->addWidget(tabs_, 1);
    col->addWidget(statusBar());
    row->addLayout(col, 1);
    return b;
}

void MainForm::showEvent(QShowEvent *e) {
    WindowState::showEvent(e);
    // The window frame hands its close button to us on Windows and macOS; elsewhere we ask the window itself.
    if (DeviceUtils::isLinux() && window() != this && window() != closeWatched_) {
        // A different window() means the form has moved; with the old filter left on, closing the
        // former window would still bring up the question.
        if (closeWatched_)
            closeWatched_->removeEventFilter(this);
        closeWatched_ = window();
        closeWatched_->installEventFilter(this);
    }
}

void MainForm::paintEvent(QPaintEvent *e) {
    WindowState::paintEvent(e);
    // The first frame is on screen: what needs the window shown comes now.
    if (initialised_)
        return;
    // Set before the timer fires, so a second paint in between does not queue the setup twice. The
    // zero timer lets this paint finish first, and with this as its context it is dropped if the
    // window is deleted.
    initialised_ = true;
    QTimer::singleShot(0, this, [this] { initSystemInfo(); });
}

bool MainForm::eventFilter(QObject *watched, QEvent *event) {
    if (watched == closeWatched_ && event->type() == QEvent::Close) {
        // ignore() refuses the close, and returning true keeps the event from the window's own
        // handler, which could accept it again.
        event->ignore();
        onWindowClose();
        return true;
    }
    return WindowState::eventFilter(watched, event);
}

// Runs once, from the timer set in paintEvent. The upgrade check is started but not awaited, so
// the toast, the combo width and the repaint do not wait for its result. The update() at the end
// causes another paint, which does not lead back here because initialised_ is already set.
void MainForm::initSystemInfo() {
    if (QWidget *f = QApplication::focusWidget())
        f->clearFocus();
    // Runs on while the user works; its dialog may come at any time.
    auto checking = UpgradeUtil::checkAppUpgrade();
    Q_UNUSED(checking);
    Toast::cancelToast();
    if (DeviceUtils::isPad())
        ENV::comboWidth = 220;
    update();
}

