/*
 * Lists the firm's backups, makes and restores them, and on a second page clears the firm's
 * business data. The buttons start coroutines whose tasks are dropped, so each coroutine looks
 * after itself: busy_ turns away a second start, and a QPointer tells after a wait whether the
 * page still exists. Restoring and initialising both pass through askMainPhone and then isMainCode
 * before they change anything, and both reload the firm configuration afterwards. The backup list
 * travels from the server into backups_ and from there into rows through redraw.
 */
#include "pages/config/sys_backup_page.h"

#include "forms/login/login_form.h"
#include "forms/login/login_parts.h"
#include "model/common_model.h"
#include "model/login_model.h"
#include "util/firm.h"
#include "util/theme.h"
#include "util/toast.h"
#include "util/ui_service.h"
#include "widgets/button/ex_icon_button.h"
#include "widgets/dialog/dialog_function.h"
#include "widgets/dialog/input_dialog.h"
#include "widgets/dialog/progress_dialog.h"
#include "widgets/routes/routes.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QRegularExpression>
#include <QVBoxLayout>

namespace sys_backup_page {

// The round button of both pages: a glyph over a white text, 100 across.
ExIconButton *roundButton(int glyph, const QString &text, std::function<void()> press) {
    // The radius of 50 is half of the fixed size of 100 set below, which rounds the square into a
    // circle.
    auto *b = new ExIconButton({.icon = glyph,
                                .text = login_parts::text(text, TST::onPrimary(13)),
                                .onPressed = std::move(press),
                                .infoStyle = ButtonInfoStyle::CIT,
                                .iconSize = 30,
                                .color = QColor(Qt::white),
                                .width = 100 - 12,
                                .height = 100 - 12,
                                .backgroundColor = RGB::deepPrimary,
                                .borderRadius = Radii::all(50)});
    b->setFixedSize(100, 100);
    return b;
}

QLabel *grey(const QString &t, const TextStyle &style = TST::hint()) {
    auto *l = login_parts::text(t, style);
    l->setWordWrap(true);
    return l;
}

// Asks for the firm's main phone number under `question`; none when closed or left empty.
QCoro::Task<std::optional<QString>> askMainPhone(QString question) {
    // The questions are long and hold line breaks, so the label wraps within 320 pixels instead of
    // stretching the dialog.
    auto *title = login_parts::text(question, TST::content());
    title->setWordWrap(true);
    title->setAlignment(Qt::AlignCenter);
    title->setMaximumWidth(320);
    InputDialogArgs args{.keyboardType = KeyboardType::number, .maxLength = 20};
    auto asking = showInputDialog(title, std::move(args));
    const auto typed = co_await asking;
    // An empty entry counts as a cancel, so callers have one case to test. isMainCode relies on
    // this too: it reads a missing main account as an empty string, which an empty entry would
    // equal.
    if (!typed || typed->isEmpty())
        co_return std::nullopt;
    co_return typed;
}

// Whether `typed` is the firm's main account (fetched now); a mismatch is told.
QCoro::Task<bool> isMainCode(QString typed) {
    const auto main = co_await LoginModel::getMainCode();
    // If no main account comes back, the comparison is with an empty string; a non-empty entry
    // then fails and gets the same notice as a wrong number.
    if (typed == main.value_or(QString()))
        co_return true;
    Toast::show(QStringLiteral("账号输入不正确"));
    co_return false;
}

} // namespace sys_backup_page

using namespace sys_backup_page;

SysBackupPage::SysBackupPage(QWidget *parent) : InfoPageState(parent) { setObjectName(QStringLiteral("SysBackupPage")); }

QList<QWidget *> SysBackupPage::buildHeaderActions() { return {login_parts::closeButton(this)}; }

QCoro::Task<> SysBackupPage::loadData() {
    // The page can be closed while the list is on its way; the pointer turns null then, and no
    // member may be touched after the wait until it has been tested.
    QPointer<SysBackupPage> self(this);
    const QStringList list = co_await CommonModel::getBackupList();
    if (!self)
        co_return;
    backups_ = list;
    redraw();
}

// Builds the fixed parts once and keeps list_ as the place for the changing rows. The last call to
// redraw shows whatever backups_ holds by then, so it does not matter whether loadData finishes
// before or after this method.
QWidget *SysBackupPage::buildBody() {
    auto *body = new QWidget;
    auto *l = new QVBoxLayout(body);
    l->setContentsMargins(15, 10, 15, 15);
    l->setSpacing(12);
    l->addWidget(grey(QStringLiteral("将你此时的数据备份起来，以备特殊情况下还原使用")));
    auto *now = roundButton(59294, QStringLiteral("立即备份"), [this] { (void)backupNow(); });
    now->setObjectName(QStringLiteral("backupButton"));
    l->addWidget(now, 0, Qt::AlignHCenter);
    auto *listBox = new QWidget;
    list_ = new QVBoxLayout(listBox);
    list_->setContentsMargins(0, 0, 0, 0);
    list_->setSpacing(4);
    l->addWidget(listBox);
    l->addWidget(grey(QStringLiteral("注：系统只保留5个最近历史数据"), TST::note()));
    l->addStretch(1);
    redraw();
    return body;
}

// Replaces the caption and all rows with the current backups_. Before buildBody has run there is
// no list_, and the call does nothing.
void SysBackupPage::redraw() {
    if (!list_)
        return;
    // takeAt hands the layout item over, so it is deleted here. The widget inside is a separate
    // object and goes later, once control is back in the event loop.
    while (QLayoutItem *item = list_->takeAt(0)) {
        if (QWidget *w = item->widget())
            w->deleteLater();
        delete item;
    }
    auto *caption = grey(QStringLiteral("已备份账套列表") + (backups_.isEmpty() ? QStringLiteral("（空）") : QString()));
    caption->setObjectName(QStringLiteral("backupCaption"));
    list_->addWidget(caption);
    for (const QString &name : backups_) {
        auto *row = new QWidget;
        row->setObjectName(QStringLiteral("backup:") + name);
        auto *rl = new QHBoxLayout(row);
        rl->setContentsMargins(0, 2, 0, 2);
        rl->addWidget(new ExIconButton({.icon = 59294, .text = nullptr, .iconSize = 20, .color = ThemeColor::hint()}));
        rl->addWidget(grey(name), 1);
        // The name is captured by value, and restore takes its own copy, so a redraw that removes
        // this row during the question cannot change which backup is meant.
        auto *restore = login_parts::button(QStringLiteral("还原"), TST::smallPrimaryBold(), [this, name] {
            (void)SysBackupPage::restore(name);
        });
        restore->setObjectName(QStringLiteral("restoreButton"));
        rl->addWidget(restore);
        list_->addWidget(row);
    }
}

// The pattern is anchored at the start only, so a suffix is allowed: "20240305_143007.bak" gives
// 2024年03月05日 14时30分07秒. It checks for digits, not for valid dates.
QString SysBackupPage::restoreQuestion(const QString &name) {
    static const QRegularExpression stamp(QStringLiteral("^(\\d{4})(\\d{2})(\\d{2})_(\\d{2})(\\d{2})(\\d{2})"));
    const auto m = stamp.match(name);
    const QString when = m.hasMatch() ? m.captured(1) + QStringLiteral("年") + m.captured(2) + QStringLiteral("月")
                                            + m.captured(3) + QStringLiteral("日") + QStringLiteral(" ") + m.captured(4)
                                            + QStringLiteral("时") + m.captured(5) + QStringLiteral("分") + m.captured(6)
                                            + QStringLiteral("秒")
                                      : name;
    return QStringLiteral("还原数据是危险操作！当前业务数据将全部删除，立即还原为【") + when
           + QStringLiteral("】的数据，同时还会影响其他正在使用人的操作，\n请输入您注册的主手机号确认");
}

QCoro::Task<> SysBackupPage::backupNow() {
    if (busy_)
        co_return;
    QPointer<SysBackupPage> self(this);
    // Set before the first wait, so a second press while the dialog is open returns at once. The
    // reset object lives in the coroutine frame and so ends with each of the returns below.
    busy_ = true;
    const login_parts::BusyReset<SysBackupPage> reset{self, &SysBackupPage::busy_};
    if (!co_await showConfirmDialog(QStringLiteral("确认进行备份吗？")))
        co_return;
    if (!co_await CommonModel::backupDb())
        co_return;
    // The success is told before the page is tested, since the toast needs no page and the backup
    // exists even if the user has left.
    Toast::show(QStringLiteral("备份成功！"));
    if (!self)
        co_return;
    // The list is fetched again rather than extended, because only a few recent backups are kept
    // and a new one may push out an old one.
    const QStringList list = co_await CommonModel::getBackupList();
    if (!self)
        co_return;
    backups_ = list;
    redraw();
}

// Shares busy_ with backupNow, so a backup and a restore started from this page cannot overlap. A
// cancelled question, a wrong number or a failed request each end it before the configuration is
// reloaded.
QCoro::Task<> SysBackupPage::restore(QString name) {
    if (busy_)
        co_return;
    QPointer<SysBackupPage> self(this);
    busy_ = true;
    const login_parts::BusyReset<SysBackupPage> reset{self, &SysBackupPage::busy_};
    auto asking = askMainPhone(restoreQuestion(name));
    const auto typed = co_await asking;
    if (!typed)
        co_return;
    auto checking = isMainCode(*typed);
    if (!co_await checking)
        co_return;
    if (!co_await CommonModel::RestoreDb(name))
        co_return;
    Toast::show(QStringLiteral("帐套还原成功！"));
    if (self)
        ProgressDialog::showProgress(self);
    // The data under the running program has been replaced, so the configuration is reloaded even
    // when the page is gone; just the progress display depends on the page.
    co_await Firm::initConfigData();
    if (self)
        ProgressDialog::dismiss(self);
}

AccountInitPage::AccountInitPage(QWidget *parent) : InfoPageState(parent) {
    setObjectName(QStringLiteral("AccountInitPage"));
}

QList<QWidget *> AccountInitPage::buildHeaderActions() { return {login_parts::closeButton(this)}; }

QWidget *AccountInitPage::buildBody() {
    auto *body = new QWidget;
    auto *l = new QVBoxLayout(body);
    l->setContentsMargins(15, 10, 15, 15);
    l->setSpacing(10);
    l->addWidget(grey(QStringLiteral("        账套初始化主要用于特殊情况下，需要将所有业务单据数据清空，类似用于清除此前试用数据或者混乱数据等。重新开始做单做账。"),
                      TST::contentBold()));
    l->addWidget(grey(QStringLiteral("1、将清除你所有业务单据及库存数据。\n2、将清除你财务数据。\n"
                                     "3、货品、分类、规格属性、客户、供应商、仓库、员工等基础相关资料将保留。")));
    auto *go = roundButton(59051, QStringLiteral("初始化"), [this] { (void)initialise(); });
    go->setObjectName(QStringLiteral("initButton"));
    l->addSpacing(10);
    l->addWidget(go, 0, Qt::AlignHCenter);
    l->addStretch(1);
    return body;
}

// Runs question, account check, initialisation, configuration reload and LoginForm::enter in that
// order. The page may vanish at any wait, so it is tested before each use, while the steps that
// concern the whole program go on without it.
QCoro::Task<> AccountInitPage::initialise() {
    if (busy_)
        co_return;
    QPointer<AccountInitPage> self(this);
    busy_ = true;
    const login_parts::BusyReset<AccountInitPage> reset{self, &AccountInitPage::busy_};
    auto asking = askMainPhone(QStringLiteral("警告!\n帐套初始化是危险操作！它将删除你所有的单据、库存、财务等相关信息\n"
                                              "请输入您注册的主手机号确认"));
    const auto typed = co_await asking;
    if (!typed)
        co_return;
    // The notice ends on every way out.
    UiService::showLoading(QStringLiteral("请稍后..."));
    auto checking = isMainCode(*typed);
    if (!co_await checking) {
        UiService::closeLoading();
        co_return;
    }
    const bool done = co_await Firm::initFirm(*typed);
    // Closed before the result is looked at, so success and failure both take the notice away.
    UiService::closeLoading();
    if (!done)
        co_return;
    if (self)
        ProgressDialog::showProgress(self);
    co_await Firm::initConfigData();
    if (self)
        ProgressDialog::dismiss(self);
    Toast::show(QStringLiteral("帐套初始化成功！"), {.position = ToastPosition::center()});
    LoginForm::enter();
}
