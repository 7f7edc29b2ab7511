/*
 * Shows the signed-in firm and user as a column of cards and lets a tap on a row change one value.
 * buildBody creates the column and redraw fills it from Firm::data, discarding what stood there
 * before. Each edit runs as a coroutine: ask the user, send the change, write Firm::data only on
 * acceptance, then redraw if the page still exists. Logo changes take a separate path that runs
 * one at a time under logoBusy_, handles the stored picture as well, and refreshes only the
 * picker. A page can close during any wait, so the coroutines hold it through a QPointer.
 */
#include "pages/config/firm_info_page.h"

#include "forms/login/login_form.h"
#include "forms/login/login_parts.h"
#include "pages/config/cancel_register_page.h"
#include "pages/config/feedback_page.h"
#include "pages/login/reset_password_page.h"
#include "util/env.h"
#include "util/firm.h"
#include "util/image_utils.h"
#include "util/sp_util.h"
#include "util/state_notify.h"
#include "util/tencent_cos.h"
#include "util/theme.h"
#include "widgets/button/ex_icon_button.h"
#include "widgets/dialog/dialog_function.h"
#include "widgets/dialog/input_dialog.h"
#include "widgets/editor/click_item.h"
#include "widgets/layout/flex_list.h"
#include "widgets/list/list_sheet.h"
#include "widgets/media/select_image.h"
#include "widgets/routes/form_routes.h"
#include "widgets/routes/routes.h"
#include "widgets/shell/theme_provider.h"
#include "widgets/text/super_rich_text.h"
#include "widgets/vanto/module_icon.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QVBoxLayout>
#include <chrono>
#include <qcoro/qcorotimer.h>

namespace firm_info_page {

// The margins indent the heading by 15 on both sides and leave twice as much room above it (12) as
// below (6), which ties it to the card that follows.
QLabel *heading(const QString &t) {
    auto *l = login_parts::text(t, TST::contentBold());
    l->setContentsMargins(15, 12, 15, 6);
    return l;
}

QWidget *card(const QList<QWidget *> &rows, const QString &name) {
    auto *c = new CardContainer(rows, {.padding = Insets::symmetric(0, 5)});
    c->setObjectName(name);
    return c;
}

// The module shortcuts of the account set, with what each does.
struct Shortcut {
    // Handed to ModuleHorzIcon and also built into the object name, so 606 gives "module:606".
    int id;
    const char *description;
};
// The order here is the order on the page, since redraw walks the array from front to back.
constexpr Shortcut kShortcuts[] = {
    {606, "清除试用数据，清除单据账务，保留货品客户等"},
    {602, "让更多同事加入，一起共同使用系统"},
    {501, "建立更多的分店，一起纳入业务管理"},
    {605, "备份你当前数据到服务器，可以进行还原"},
};

// Makes a bold label, not an entry field; it titles the edit dialogs and the trade sheet and
// captions the password button.
QLabel *input(const QString &t) { return login_parts::text(t, TST::contentBold()); }

} // namespace firm_info_page

using namespace firm_info_page;

FirmInfoPage::FirmInfoPage(QWidget *parent) : InfoPageState(parent) {
    setObjectName(QStringLiteral("FirmInfoPage"));
    // Set before any body exists, because redraw hands the picker a pointer to logo_ and the
    // picker shows what it finds there.
    logo_ = ImgData::fromName(Firm::data.logo);
    // The event may come before buildBody has run; redraw then returns at once because rows_ is
    // still null.
    StateNotify::inst().listen(QStringLiteral("refreshHomePage"), this, [this](const QVariant &) { redraw(); });
}

QWidget *FirmInfoPage::buildHeaderLeading() {
    if (ENV::isDesktopApp)
        return nullptr;
    // On phones the page is a tab of the home frame: this opens the frame's drawer.
    auto *menu = new ExIconButton({.icon = 59297, .onPressed = [] {
                                       StateNotify::inst().publish(QStringLiteral("showHomeDrawer"));
                                       StateNotify::inst().publish(QStringLiteral("refreshHomeDrawer"));
                                   }, .color = ThemeColor::titleBarIcon()});
    menu->setObjectName(QStringLiteral("drawerButton"));
    return menu;
}

QList<QWidget *> FirmInfoPage::buildHeaderActions() {
    auto *theme = new ExIconButton({.icon = 59324,
                                    .onPressed =
                                        [] {
                                            // ENV::isDark is read at the press, so the button asks
                                            // for the opposite of the theme in force at that
                                            // moment. The icon's colour, by contrast, is chosen
                                            // when the header is built.
                                            ThemeProvider::inst().setTheme(ENV::isDark ? ThemeMode::light
                                                                                           : ThemeMode::dark);
                                        },
                                    .color = ENV::isDark ? KitColor::secondaryText() : ThemeColor::titleBarIcon(),
                                    .tooltip = QStringLiteral("切换明暗主题")});
    theme->setObjectName(QStringLiteral("themeSwitch"));
    return {theme, login_parts::closeButton(this)};
}

QWidget *FirmInfoPage::buildBody() {
    auto *body = new QWidget;
    // rows_ has to be set before redraw is called, as redraw does nothing without it.
    rows_ = new QVBoxLayout(body);
    rows_->setContentsMargins(0, 10, 0, 15);
    rows_->setSpacing(0);
    redraw();
    return body;
}

void FirmInfoPage::redraw() {
    if (!rows_)
        return;
    // takeAt gives up the layout item but not the widget inside it, so both have to be disposed
    // of. The widget goes through deleteLater because a redraw can follow from a tap on one of
    // these very rows, whose handler may still be running. The closing stretch is an item with no
    // widget, hence the test.
    while (QLayoutItem *item = rows_->takeAt(0)) {
        if (QWidget *w = item->widget())
            w->deleteLater();
        delete item;
    }
    const FirmData &firm = Firm::data;
    // Turns an empty text into "no value", so that a row is told the detail is unset instead of
    // being given a blank text to show.
    const auto value = [](const QString &v) -> std::optional<QString> {
        return v.isEmpty() ? std::nullopt : std::optional<QString>(v);
    };

    auto *note = new SuperRichText({{QStringLiteral("┋"), TST::contentBold()}},
                                   QStringLiteral("┋公司信息┋\n公司名和logo在打印或分享用到，此处可修改"),
                                   {.style = TST::hint()});
    note->setObjectName(QStringLiteral("firmNote"));
    auto *noteBox = new QWidget;
    auto *nl = new QVBoxLayout(noteBox);
    nl->setContentsMargins(15, 0, 15, 8);
    nl->addWidget(note);
    rows_->addWidget(noteBox);

    // Firm details.
    logoPicker_ = new SelectImage(&logo_, {.title = login_parts::text(QStringLiteral("公司logo"), TST::content()),
                                           .width = 70,
                                           .height = 70,
                                           .showChange = true,
                                           .onDelete = [this] { (void)logoRemoved(); },
                                           .onChanged = [this](const ImgData &) { (void)logoPicked(); },
                                           .maxWidth = 512});
    // The picker works on the page's own logo_ through a pointer: logoPicked reads the new picture
    // from there, and after each change the page rewrites logo_ and calls refresh. Every redraw
    // makes a new picker and moves logoPicker_ to it, so a coroutine that ends later refreshes the
    // current one.
    logoPicker_->setObjectName(QStringLiteral("logoPicker"));
    logoPicker_->setContentsMargins(10, 5, 10, 5);
    // Builds one tappable detail row. Only the user name row passes a trailing widget, the
    // password button; a lambda that captures by reference is enough because it is used only
    // within this call.
    const auto row = [&](const QString &title, std::optional<QString> v, std::function<void()> tap,
                         QWidget *trailing = nullptr, QWidget *valueWidget = nullptr) {
        auto *item = new ClickItem({.onTap = std::move(tap),
                                    .title = title,
                                    .value = std::move(v),
                                    .valueWidget = valueWidget,
                                    .trailing = trailing});
        item->setObjectName(QStringLiteral("row:") + title);
        return item;
    };
    auto *password = new ExIconButton({.icon = 59148,
                                       .text = input(QStringLiteral("修改密码")),
                                       .onPressed =
                                           [this] {
                                               // The result is dropped on purpose: nothing here
                                               // needs to know when the password page closes.
                                               auto opening = Routes::inst().to(new ResetPasswordPage());
                                               Q_UNUSED(opening);
                                           },
                                       .infoStyle = ButtonInfoStyle::RTI,
                                       .iconSize = 16,
                                       .color = KitColor::secondaryText()});
    password->setObjectName(QStringLiteral("changePassword"));
    // The taps start their coroutines and drop the returned task. A QCoro task begins at the call
    // and runs to its end without being awaited, so the edit still completes.
    rows_->addWidget(card({logoPicker_,
                           row(QStringLiteral("商户名称"), value(firm.firmName), [this] { (void)editFirmName(); }),
                           row(QStringLiteral("所属行业"), value(firm.tradeName.value_or(QString())), [this] { (void)changeTrade(); }),
                           row(QStringLiteral("联系方式"), value(firm.tel.value_or(QString())), [this] { (void)editTel(); }),
                           row(QStringLiteral("我的名称"), value(firm.userName), [this] { (void)editUserName(); },
                               password)},
                          QStringLiteral("firmCard")));

    // The account set's modules the firm has.
    rows_->addWidget(heading(QStringLiteral("帐套设置")));
    QList<QWidget *> shortcuts;
    for (const Shortcut &s : kShortcuts) {
        auto *icon = new ModuleHorzIcon(
            {.id = s.id, .description = QString::fromUtf8(s.description), .padding = Insets::symmetric(10, 6)});
        icon->setObjectName(QStringLiteral("module:%1").arg(s.id));
        shortcuts.append(icon);
    }
    rows_->addWidget(card(shortcuts, QStringLiteral("moduleCard")));

    rows_->addWidget(heading(QStringLiteral("其他")));
    struct Other {
        int glyph;
        const char *title;
        const char *subtitle;
        std::function<void()> tap;
    };
    const QList<Other> others{
        {59205, "意见反馈", "提供你宝贵的意见，让我们把软件做的更好",
         [] {
             auto opening = Routes::inst().to(new FeedBackPage());
             Q_UNUSED(opening);
         }},
        {59249, "注销商户", "注销你的商户。商户所有账号将再也无法使用",
         [] {
             auto opening = Routes::inst().to(new CancelRegisterPage());
             Q_UNUSED(opening);
         }},
        {58900, "切换账号", "回到账号密码输入界面，重新登录，刷新信息", [this] { switchAccount(); }},
    };
    QList<QWidget *> otherRows;
    for (const Other &o : others) {
        auto *lead = new ExIconButton({.icon = o.glyph, .iconSize = 22, .color = ThemeColor::titleText()});
        // Lets a press on the icon fall through to the row beneath it; otherwise the icon button
        // would take the press and the row's onTap would not run there.
        lead->setAttribute(Qt::WA_TransparentForMouseEvents);
        auto *item = new ClickItem({.onTap = o.tap,
                                    .title = QString::fromUtf8(o.title),
                                    .value = QString(),
                                    .hint = QString(),
                                    .subtitle = QString::fromUtf8(o.subtitle),
                                    .leading = lead,
                                    .titleWidth = 200});
        item->setObjectName(QStringLiteral("row:") + QString::fromUtf8(o.title));
        otherRows.append(item);
    }
    rows_->addWidget(card(otherRows, QStringLiteral("otherCard")));
    // Takes up the spare height, so the cards stay together at the top of a tall page.
    rows_->addStretch(1);
}

namespace firm_info_page {

// One text of the firm asked for and sent on its own; `store` takes it into
// Firm::data once the server accepted it, then the page redraws.
QCoro::Task<> editText(QPointer<FirmInfoPage> page, QString title, QString current, int maxLength, bool allowEmpty,
                       std::optional<QString> UpdateFirmArgs::*field, std::function<void(const QString &)> store) {
    // The parameters are taken by value because the coroutine outlives the call that started it;
    // references to the caller's temporaries would dangle after the first co_await.
    InputDialogArgs args{.iniValue = current, .maxLength = maxLength};
    const auto typed = co_await showInputDialog(input(title), std::move(args));
    // No value means the dialog gave no text, which ends the edit. An empty text is a real answer
    // and goes on when allowEmpty is set, so a firm name or contact can be cleared.
    if (!typed || (!allowEmpty && typed->isEmpty()))
        co_return;
    UpdateFirmArgs update;
    // The member pointer picks the one field to fill: with &UpdateFirmArgs::tel and the text
    // "123", update.tel becomes "123" and the other fields keep their defaults.
    update.*field = *typed;
    const bool done = co_await Firm::updateFirm(std::move(update));
    if (!done)
        co_return;
    // Runs even if the page has closed meanwhile, because Firm::data is shared beyond this page
    // and must match what the server accepted.
    store(*typed);
    if (page)
        page->redraw();
}

} // namespace firm_info_page

QCoro::Task<> FirmInfoPage::editFirmName() {
    // `this` becomes a QPointer in the call, which turns null if the page is destroyed while the
    // dialog or the request is open.
    return editText(this, QStringLiteral("请输入您的公司名或店铺名"), Firm::data.firmName, 50, true, &UpdateFirmArgs::name,
                    [](const QString &t) { Firm::data.firmName = t; });
}

QCoro::Task<> FirmInfoPage::editTel() {
    return editText(this, QStringLiteral("请输入您商户的联系方式"), Firm::data.tel.value_or(QString()), 20, true,
                    &UpdateFirmArgs::tel, [](const QString &t) { Firm::data.tel = t; });
}

// An empty user name is not sent.
QCoro::Task<> FirmInfoPage::editUserName() {
    return editText(this, QStringLiteral("请输入我的名称"), Firm::data.userName, 20, false, &UpdateFirmArgs::userName,
                    [](const QString &t) { Firm::data.userName = t; });
}

QCoro::Task<> FirmInfoPage::changeTrade() {
    QPointer<FirmInfoPage> self(this);
    co_await Firm::loadTradeList();
    if (!self)
        co_return;
    // A copy, so that the index picked from the sheet refers to the same entries the sheet showed,
    // even if Firm::tradeList is loaded again while it is open.
    const QList<SysTradeData> trades = Firm::tradeList;
    auto *title = input(QStringLiteral("切换你商户所属的行业"));
    title->setContentsMargins(0, 10, 0, 10);
    title->setAlignment(Qt::AlignCenter);
    ListSheetArgs sheet{.builder = [trades](int i) -> QWidget * {
                            auto *w = new SuperRichText({}, trades[i].name.value_or(QString()),
                                                        {.style = TST::content(), .textAlign = Qt::AlignCenter});
                            w->setFixedHeight(50);
                            return w;
                        },
                        .itemCount = int(trades.size()),
                        .position = SheetPosition::bottom,
                        .titleWidget = title};
    const auto picked = co_await showListSheet(std::move(sheet));
    // The range test keeps the index usable below; with an empty list no index passes it.
    if (!self || !picked || *picked < 0 || *picked >= trades.size())
        co_return;
    const SysTradeData trade = trades[*picked];
    const QString question = QStringLiteral("修改后会导致各类特性进行改变，确认修改你商户所属行业从【")
                             + Firm::data.tradeName.value_or(QString()) + QStringLiteral("】为【")
                             + trade.name.value_or(QString()) + QStringLiteral("】吗？");
    ConfirmArgs ask{.textAlign = Qt::AlignLeft};
    // Both conditions must hold before anything is sent: the user agreed, and the trade has an id
    // to send.
    if (!co_await showConfirmDialog(question, std::move(ask)) || !trade.id)
        co_return;
    // The firm takes the trade only once the server has it: a refusal leaves it as it was.
    if (!co_await Firm::updateFirmTrade(int(*trade.id)))
        co_return;
    // Id and name are set together so that they describe the same trade, and before the page is
    // tested, since the change is valid without it.
    Firm::data.tradeId = int(*trade.id);
    Firm::data.tradeName = trade.name;
    if (self)
        self->redraw();
}

// A logo change waits for the one still running, so none is dropped; false when the page went meanwhile.
QCoro::Task<bool> FirmInfoPage::waitForLogo(QPointer<FirmInfoPage> self) {
    // Looks again every 20 ms. The page is tested first on each round, so logoBusy_ is not read
    // from a page that was destroyed during the sleep.
    while (self && self->logoBusy_)
        co_await QCoro::sleepFor(std::chrono::milliseconds(20));
    co_return bool(self);
}

// Uploads the new picture, points the firm at it and only then deletes the old
// one; a refused update deletes the new picture instead and shows the old again.
QCoro::Task<> FirmInfoPage::logoPicked() {
    QPointer<FirmInfoPage> self(this);
    // Copied before the wait, because the change still running resets logo_ to the firm's logo
    // when it ends, and the new choice would be lost.
    const ImgData picked = logo_;
    if (!co_await waitForLogo(self))
        co_return;
    logoBusy_ = true;
    // Read after the wait, so it names the logo left by the previous change and not one that
    // change has already deleted.
    const QString old = Firm::data.logo;
    ImgData upload = picked;
    upload.name.clear(); // the old object stays until the firm no longer names it
    const auto stored = co_await ImageUtils::upLoadImage(upload, QStringLiteral("firm"));
    bool done = false;
    // A failed upload skips the update and the removal; done stays false and the picker goes back
    // to the firm's logo below.
    if (stored && !stored->isEmpty()) {
        UpdateFirmArgs update{.logo = *stored};
        done = co_await Firm::updateFirm(std::move(update));
        // Exactly one of the two pictures is left without use. With old "a" and new "b", an
        // accepted update removes "a" and a refused one removes "b". A firm that had no logo has
        // an empty old name, so nothing is removed after its first one is accepted.
        const QString gone = done ? old : *stored;
        if (!gone.isEmpty()) {
            auto removing = TencentCos::instance().remove(QStringList{gone});
            co_await removing;
        }
    }
    if (done)
        Firm::data.logo = *stored;
    // Firm::data is already up to date here; what follows touches members, which are gone if the
    // page is.
    if (!self)
        co_return;
    logoBusy_ = false;
    // The picker shows the firm's logo again in place: a question it may have open stays.
    logo_ = ImgData::fromName(Firm::data.logo);
    if (logoPicker_)
        logoPicker_->refresh();
}

// Takes the logo off the firm first, then deletes the picture.
QCoro::Task<> FirmInfoPage::logoRemoved() {
    QPointer<FirmInfoPage> self(this);
    if (!co_await waitForLogo(self))
        co_return;
    logoBusy_ = true;
    const QString old = Firm::data.logo;
    // The optional holds an empty text instead of being unset, which marks the logo as the field
    // to change.
    UpdateFirmArgs update{.logo = QString()};
    const bool done = co_await Firm::updateFirm(std::move(update));
    // The picture is deleted only after the firm has stopped naming it. On a refusal it stays
    // stored, Firm::data.logo is unchanged, and the lines below bring it back into the picker.
    if (done) {
        Firm::data.logo = QString();
        if (!old.isEmpty()) {
            auto removing = TencentCos::instance().remove(QStringList{old});
            co_await removing;
        }
    }
    if (!self)
        co_return;
    logoBusy_ = false;
    // The picker shows the firm's logo again in place: a question it may have open stays.
    logo_ = ImgData::fromName(Firm::data.logo);
    if (logoPicker_)
        logoPicker_->refresh();
}

void FirmInfoPage::switchAccount() {
    // Written before the login form is entered, so whatever reads the flag from then on finds it
    // false.
    SpUtil::putBool(QStringLiteral("rememberState"), false);
    LoginForm::enter();
}
