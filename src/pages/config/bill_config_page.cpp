/*
 * Lists the bill types held in Firm::billConfigList and edits a single type's naming and
 * numbering. BillConfigPage loads the store, copies its values into shown_ and draws a row for
 * each; a tap hands a copy of the record to BillConfigInfoPage and waits for that page to close.
 * There the edit coroutines change only config_, and save posts it, puts it into the store and
 * closes the page. Both pages rebuild their rows in redraw, which needs the rows_ layout made by
 * buildBody. Each coroutine holds a QPointer to its page and tests it after waiting, because the
 * page can be deleted meanwhile.
 */
#include "pages/config/bill_config_page.h"
#include "clock/clock.h"

#include "forms/login/login_parts.h"
#include "network/dio_utils.h"
#include "util/firm.h"
#include "util/pub_function.h"
#include "util/theme.h"
#include "util/toast.h"
#include "widgets/button/ex_icon_button.h"
#include "widgets/dialog/dialog_function.h"
#include "widgets/dialog/input_dialog.h"
#include "widgets/editor/click_item.h"
#include "widgets/layout/flex_list.h"
#include "widgets/routes/form_routes.h"

#include <QDate>
#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QVBoxLayout>

namespace bill_config_page {

// Empties a layout for a rebuild. takeAt(0) hands over the item and returns null once nothing is
// left, which ends the loop. A layout item does not own its widget, so the two are disposed of
// separately.
void clear(QVBoxLayout *rows) {
    while (QLayoutItem *item = rows->takeAt(0)) {
        // Stretch items have no widget. deleteLater leaves the deletion to the event loop, so a
        // row whose event is still being handled is not destroyed under its own handler.
        if (QWidget *w = item->widget())
            w->deleteLater();
        delete item;
    }
}

QLabel *greyLine(const QString &t) {
    auto *l = login_parts::text(t, TST::hint());
    l->setContentsMargins(15, 10, 15, 8);
    return l;
}

QLabel *dialogTitle(const QString &t) { return login_parts::text(t, TST::contentBold()); }

} // namespace bill_config_page

using namespace bill_config_page;

BillConfigPage::BillConfigPage(QWidget *parent) : InfoPageState(parent) { setObjectName(QStringLiteral("BillConfigPage")); }

QList<QWidget *> BillConfigPage::buildHeaderActions() { return {login_parts::closeButton(this)}; }

QCoro::Task<> BillConfigPage::loadData() {
    QPointer<BillConfigPage> self(this);
    co_await Firm::loadBillConfig();
    if (!self)
        co_return;
    // shown_ is a snapshot: later changes to the store appear only when it is copied again, as
    // openEditor does.
    shown_ = Firm::billConfigList.values();
    redraw();
}

QWidget *BillConfigPage::buildBody() {
    auto *body = new QWidget;
    rows_ = new QVBoxLayout(body);
    rows_->setContentsMargins(0, 0, 0, 15);
    rows_->setSpacing(0);
    redraw();
    return body;
}

void BillConfigPage::redraw() {
    // loadData can get here before buildBody has run. Nothing is lost then, since buildBody ends
    // with its own redraw from shown_.
    if (!rows_)
        return;
    clear(rows_);
    rows_->addWidget(greyLine(QStringLiteral("  用于配置系统各类单据的相关规则")));
    QList<QWidget *> rows;
    for (const BillConfigData &c : shown_) {
        // A record without an id counts as type 0, both in the row's object name and in the key
        // that openEditor looks up.
        const int typeId = c.typeId.value_or(0);
        // The lambda captures the id, not the record: c refers to an element of shown_, which is
        // replaced on the next reload.
        auto *item = new ClickItem({.onTap = [this, typeId] { (void)openEditor(typeId); },
                                    .title = c.typeName.value_or(QString()),
                                    .value = QString(),
                                    .hint = QString(),
                                    .titleStyle = TST::content(),
                                    .titleWidth = 300});
        item->setObjectName(QStringLiteral("type:%1").arg(typeId));
        rows << item;
    }
    rows_->addWidget(new CardContainer(rows, {.padding = Insets::symmetric(0, 5)}));
    // clear removed the former stretch with the rows, so it is added anew on each redraw.
    rows_->addStretch(1);
}

QCoro::Task<> BillConfigPage::openEditor(int typeId) {
    // The record is looked up at the moment of the tap, so the editor starts from what the store
    // holds now and not from the shown_ snapshot. An id the store no longer has opens nothing.
    const auto it = Firm::billConfigList.constFind(typeId);
    if (it == Firm::billConfigList.constEnd())
        co_return;
    QPointer<BillConfigPage> self(this);
    // *it is copied into the editor before the wait. The iterator must not be used after it,
    // because saving inserts into the store and a reload may change it.
    auto editing = Routes::inst().to(new BillConfigInfoPage(*it));
    co_await editing;
    if (!self)
        co_return;
    // The list shows what the firm store holds now: a saved name, not an abandoned one.
    shown_ = Firm::billConfigList.values();
    redraw();
}

BillConfigInfoPage::BillConfigInfoPage(BillConfigData config, QWidget *parent)
    : InfoPageState(parent), config_(std::move(config)) {
    setObjectName(QStringLiteral("BillConfigInfoPage"));
}

QString BillConfigInfoPage::title() { return config_.typeName.value_or(QString()) + QStringLiteral("配置"); }

// Computed from the edited copy, so it already reflects a prefix or number that has not been
// saved.
QString BillConfigInfoPage::preview() const { return config_.codePreview(Clock::today()); }

QList<QWidget *> BillConfigInfoPage::buildHeaderActions() {
    auto *tick = new ExIconButton({.icon = kSaveIcon,
                                   .text = nullptr,
                                   .onPressed = [this] { (void)save(); },
                                   .iconSize = 22,
                                   .color = ThemeColor::titleText(),
                                   .tooltip = QStringLiteral("热键【Alt+S】")});
    tick->setObjectName(QStringLiteral("saveButton"));
    return {tick, login_parts::closeButton(this)};
}

QWidget *BillConfigInfoPage::buildBody() {
    auto *body = new QWidget;
    rows_ = new QVBoxLayout(body);
    rows_->setContentsMargins(0, 0, 0, 15);
    rows_->setSpacing(0);
    redraw();
    return body;
}

void BillConfigInfoPage::redraw() {
    if (!rows_)
        return;
    clear(rows_);
    auto *band = greyLine(QStringLiteral("单据编号配置"));
    band->setAutoFillBackground(true);
    rows_->addWidget(band);
    // Makes a row that opens one of the edit dialogs. An empty value is passed as no value at all;
    // the running number never takes that path, since a missing one is shown as 0.
    const auto row = [](const QString &title, const QString &value, std::function<void()> tap,
                        const QString &subtitle = QString()) {
        auto *item = new ClickItem({.onTap = std::move(tap),
                                    .title = title,
                                    .value = value.isEmpty() ? std::nullopt : std::optional<QString>(value),
                                    .textAlign = Qt::AlignRight,
                                    .subtitle = subtitle,
                                    .titleStyle = TST::content(),
                                    .titleWidth = 150});
        item->setObjectName(QStringLiteral("row:") + title);
        return item;
    };
    auto *previewRow = new QWidget;
    auto *pl = new QHBoxLayout(previewRow);
    pl->setContentsMargins(10, 12, 10, 12);
    pl->addWidget(login_parts::text(QStringLiteral("单据编号预览"), TST::content()));
    pl->addStretch(1);
    // The preview is worked out again on each redraw, which is why the edit methods call redraw
    // after changing config_.
    auto *code = login_parts::text(preview(), TST::hint());
    code->setObjectName(QStringLiteral("codePreview"));
    pl->addWidget(code);
    rows_->addWidget(new CardContainer(
        {row(QStringLiteral("类型名称"), config_.typeName.value_or(QString()), [this] { (void)editName(); }),
         row(QStringLiteral("单据编号前缀"), config_.prefix.value_or(QString()), [this] { (void)editPrefix(); }),
         row(QStringLiteral("编号当前流水号"), QString::number(config_.maxNumber.value_or(0)), [this] { (void)editNumber(); },
             QStringLiteral("流水号将在下一张单据生效")),
         previewRow},
        {.padding = Insets::symmetric(0, 5)}));
    rows_->addStretch(1);
}

QCoro::Task<> BillConfigInfoPage::editName() {
    QPointer<BillConfigInfoPage> self(this);
    InputDialogArgs args{.iniValue = config_.typeName.value_or(QString()), .maxLength = 20};
    const auto typed = co_await showInputDialog(dialogTitle(QStringLiteral("输入类型名称")), std::move(args));
    // No value from the dialog leaves config_ as it was. An empty text is a value and does replace
    // the name.
    if (!self || !typed)
        co_return;
    config_.typeName = *typed;
    redraw();
}

QCoro::Task<> BillConfigInfoPage::editPrefix() {
    QPointer<BillConfigInfoPage> self(this);
    InputDialogArgs args{.iniValue = config_.prefix.value_or(QString()), .maxLength = 20};
    const auto typed = co_await showInputDialog(dialogTitle(QStringLiteral("编号前缀")), std::move(args));
    // As in editName, only a dialog that returned a value changes the copy, and an empty prefix is
    // accepted.
    if (!self || !typed)
        co_return;
    config_.prefix = *typed;
    redraw();
}

QCoro::Task<> BillConfigInfoPage::editNumber() {
    QPointer<BillConfigInfoPage> self(this);
    InputDialogArgs args{.iniValue = QString::number(config_.maxNumber.value_or(0)),
                         .keyboardType = KeyboardType::number,
                         .maxLength = 20};
    const auto typed = co_await showInputDialog(dialogTitle(QStringLiteral("请输入起始流水号")), std::move(args));
    if (!self || !typed)
        co_return;
    bool ok = false;
    const QString t = typed->trimmed();
    // Blank text or a lone minus sign counts as 0 without being parsed, so ok stays false and the
    // test below has to exclude both. Parsing to 64 bits lets that test see numbers too large for
    // int: " 12 " gives 12, "3.5" fails to parse, "-5" is below 0, and "3000000000" parses but
    // exceeds 2147483647, so the last three are refused.
    const qint64 n = t.isEmpty() || t == QLatin1String("-") ? 0 : t.toLongLong(&ok);
    // Text that is no whole number of 0 or more keeps the number there was.
    if ((!t.isEmpty() && t != QLatin1String("-") && !ok) || n < 0 || n > std::numeric_limits<int>::max()) {
        Toast::show(QStringLiteral("流水号须为0或以上的整数"));
        co_return;
    }
    // The range test has already limited n to 0 up to the largest int, so the cast loses nothing.
    config_.maxNumber = int(n);
    redraw();
}

QCoro::Task<> BillConfigInfoPage::save() {
    // The tick button and onSaveInfo both lead here. The flag is raised before the confirmation
    // dialog, so a second call while the dialog or the request is pending ends at once.
    if (saving_)
        co_return;
    QPointer<BillConfigInfoPage> self(this);
    saving_ = true;
    // No other statement in this class lowers saving_. The reset object is given the guarded
    // pointer instead of a bare this, because the page may be gone when the coroutine ends.
    const login_parts::BusyReset<BillConfigInfoPage> reset{self, &BillConfigInfoPage::saving_};
    if (!co_await showConfirmDialog(QStringLiteral("确认保存当前配置吗？")) || !self)
        co_return;
    // All four fields are sent whether or not they were edited; absent ones go out as 0 or empty
    // text.
    nlohmann::ordered_json body;
    body["type_id"] = config_.typeId.value_or(0);
    body["max_number"] = config_.maxNumber.value_or(0);
    body["prefix"] = config_.prefix.value_or(QString()).toStdString();
    body["type_name"] = config_.typeName.value_or(QString()).toStdString();
    FetchArgs args{.method = Method::POST, .url = QStringLiteral("other/config/bill"), .postParam = std::move(body)};
    const auto reply = co_await DioUtils::instance().fetch<>(std::move(args));
    // On a failed reply the page stays open with the edits still in config_, and the store is
    // untouched.
    if (!reply.ok() || !self)
        co_return;
    // Only now does every screen that reads the type see the new name and numbering.
    Firm::billConfigList.insert(config_.typeId.value_or(0), config_);
    // The reload is started but not awaited, so the page closes at once. A QCoro task runs on
    // after its handle is dropped, and the insert above already serves readers until the reload
    // finishes.
    auto reloading = Firm::loadBillConfig();
    Q_UNUSED(reloading);
    Routes::inst().back(true);
}
