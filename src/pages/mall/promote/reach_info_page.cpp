/*
 * Edits one scheme of reductions by tier: the fields all promotions share are shown through a
 * PromoteRules object that points into record_, while the tiers and the stacking flag are written
 * into record_ straight from their widgets. An existing scheme starts locked; loadData replaces
 * record_, lets the rules read it, fetches the goods and only then unlocks the form. A change of
 * tier kind or count redraws all tiers from record_, whereas typing only updates it. save checks
 * the goods, then the tiers, sends the record with the goods ids and closes the page on success.
 */
#include "pages/mall/promote/reach_info_page.h"
#include "clock/clock.h"

#include "pages/mall/promote/limit_info_page.h"
#include "pages/mall/promote/promote_rules.h"
#include "util/firm.h"
#include "util/pub_function.h"
#include "util/theme.h"
#include "util/toast.h"
#include "widgets/button/ex_icon_button.h"
#include "widgets/button/switch_button.h"
#include "widgets/dashed_container.h"
#include "widgets/dialog/dialog_function.h"
#include "widgets/dialog/modal_route.h"
#include "widgets/editor/item_editor.h"
#include "widgets/editor/text_editor.h"
#include "widgets/text/super_rich_text.h"

#include <QDateTime>
#include <QHBoxLayout>
#include <QTimer>
#include <QVBoxLayout>

namespace reach_info_page {
namespace {

constexpr int kRemoveIcon = 58883;

TextStyle rowLabel() { return {.fontSize = 13.6, .color = ThemeColor::text()}; }

// A value as its field shows it: empty when none was entered.
QString valueText(const Opt<double> &v) { return v ? roundToTotal(*v) : QString(); }

// The value of a field: none when empty, so an erased field counts as missing.
Opt<double> fieldValue(const QString &text) {
    // An erased field has to become none here, since save tells a missing figure from an entered 0
    // by it.
    if (text.isEmpty())
        return std::nullopt;
    // Text that strToDouble throws on, which half-typed input may be, also ends as none, so no
    // exception escapes into the editor's change callback.
    try {
        return strToDouble(text);
    } catch (...) {
        return std::nullopt;
    }
}

// save asks this of both figures of a tier before it dereferences them. A value whose rounded text
// comes out empty counts as missing too.
bool present(const Opt<double> &v) { return v && !roundToTotal(*v).isEmpty(); }

} // namespace
} // namespace reach_info_page

// The rules take the addresses of members of record_, so later loads must assign into record_ and
// not swap it for another object.
ReachInfoPage::ReachInfoPage(std::optional<qint64> id, QWidget *parent)
    : InfoPageState(parent), id_(id), rules_(new PromoteRules(record_, this)) {
    setObjectName(QStringLiteral("ReachInfoPage"));
    const QDate today = Clock::today();
    // 2592000 seconds are 30 days of 86400: opened on 1 June, a new scheme runs to 1 July when no
    // clock change falls in between.
    rules_->startNew(today, QDateTime(today, Clock::now().time()).addSecs(2592000).date());
    // A new scheme carries an explicit no here instead of a null.
    record_.repeatOtherPromote = false;
    // A new scheme has nothing to fetch and can be edited at once; with an id, the form and save
    // stay locked until loadData has finished.
    loaded_ = !id_;
}

QList<QWidget *> ReachInfoPage::buildHeaderActions() {
    const QList<QWidget *> actions = InfoPageState::buildHeaderActions();
    // The first header action is taken as the save button; value(0) yields null instead of failing
    // if the list is empty.
    save_ = actions.value(0);
    return actions;
}

QWidget *ReachInfoPage::buildBody() {
    // The callbacks below can run after the page is gone, so each holds this guarded pointer and
    // tests it before touching the page.
    QPointer<ReachInfoPage> self(this);
    form_ = new QWidget;
    auto *col = new QVBoxLayout(form_);
    col->setContentsMargins(0, 0, 0, 0);
    col->setSpacing(0);
    // Several row sets share the one rules_, each placing a few rows, so that the stacking row can
    // stand between them. This one shows name, dates and status.
    col->addWidget(new PromoteRuleRows(rules_, {.window = false, .repeat = false, .goods = false, .customers = false}));

    // "促销叠加": whether the reduction adds to the other promotions.
    auto *stackRow = new QWidget;
    stackRow->setObjectName(QStringLiteral("row:促销叠加"));
    auto *sl = new QHBoxLayout(stackRow);
    sl->setContentsMargins(10, 5, 10, 5);
    auto *label = textView(QStringLiteral("促销叠加"), reach_info_page::rowLabel());
    label->setFixedWidth(80);
    sl->addWidget(label);
    sl->addWidget(textView(QStringLiteral("例如在限时折扣或特价促销基础上再满减"), TST::note()), 1);
    // The box reads the flag once, when built. A scheme that arrives later has to be pushed into
    // it, which loadData does.
    stack_ = new ExCheckBox({.value = record_.repeatOtherPromote.value_or(false), .onChanged = [self](bool on) {
                                 if (self)
                                     self->record_.repeatOtherPromote = on;
                             }});
    stack_->setObjectName(QStringLiteral("stackBox"));
    sl->addWidget(stack_);
    col->addWidget(stackRow);

    col->addWidget(new PromoteRuleRows(rules_, {.name = false, .dates = false, .window = false, .repeat = false,
                                                .goods = false, .status = false}));
    col->addWidget(new PromoteRuleRows(rules_, {.name = false, .dates = false, .window = false, .repeat = false,
                                                .customers = false, .status = false}));
    // Only this inner box is emptied and refilled when tiers change, so the rows above and the add
    // button below keep their widgets and input.
    tierBox_ = new QWidget;
    auto *tl = new QVBoxLayout(tierBox_);
    tl->setContentsMargins(0, 0, 0, 0);
    tl->setSpacing(0);
    col->addWidget(tierBox_);
    col->addWidget(promote_info::divider());

    auto *add = new ExIconButton({.text = textView(QStringLiteral("+ 增加更多满减方式"), TST::hint()),
                                  .onPressed = [self] {
                                      if (self)
                                          self->addTier();
                                  },
                                  .padding = Insets::all(6),
                                  .fillContent = true});
    add->setObjectName(QStringLiteral("addTier"));
    addTier_ = add;
    auto *dashed = new DashedContainer(add, {.color = ThemeColor::hint(), .dashLength = 4, .gapLength = 3, .radius = 5});
    auto *addRow = new QWidget;
    auto *al = new QVBoxLayout(addRow);
    al->setContentsMargins(10, 12, 10, 12);
    al->addWidget(dashed);
    col->addWidget(addRow);
    col->addStretch(1);
    // Needs tierBox_ in place. If the load finished before the body was built, the loaded tiers
    // are drawn here.
    buildTiers();
    // Until a stored scheme has arrived the form takes no input, as the load would overwrite
    // whatever was entered.
    form_->setEnabled(loaded_);
    return promote_info::card(form_);
}

// An index out of range gives null, and so does a block already deleted, since the list holds
// guarded pointers.
QWidget *ReachInfoPage::tierBlock(int index) const { return tiers_.value(index).data(); }

// Redraws every tier, not just the changed one, because each block has its index fixed in its
// callbacks and its title. After a removal the later blocks need new indexes.
void ReachInfoPage::buildTiers() {
    // A load can end before the body exists; buildBody then draws the tiers itself.
    if (!tierBox_)
        return;
    QLayout *l = tierBox_->layout();
    while (QLayoutItem *item = l->takeAt(0)) {
        if (QWidget *w = item->widget()) {
            // the press that changed the tier may still be on its way out
            w->hide();
            w->deleteLater();
        }
        // takeAt hands the layout item over to the caller, and deleting it does not delete the
        // widget it held.
        delete item;
    }
    tiers_.clear();
    for (int i = 0; i < record_.reach.size(); ++i) {
        QWidget *block = tierView(i);
        tiers_.append(block);
        l->addWidget(block);
    }
}

// Builds the widgets of one tier from its current state. The callbacks keep the index and look the
// tier up again when they run, since a reference into the list would not survive an append or a
// removal.
QWidget *ReachInfoPage::tierView(int index) {
    QPointer<ReachInfoPage> self(this);
    const ReachInfoDataReach &tier = record_.reach[index];
    // A tier without a type is shown as an amount of money and as a fixed sum off; a value other
    // than "y" selects the second item.
    const bool money = tier.reachType.value_or(QStringLiteral("y")) == QLatin1String("y");
    const bool off = tier.reduceType.value_or(QStringLiteral("y")) == QLatin1String("y");
    auto *block = new QWidget;
    block->setObjectName(QStringLiteral("tier:%1").arg(index + 1));
    auto *col = new QVBoxLayout(block);
    col->setContentsMargins(0, 0, 0, 0);
    col->setSpacing(0);
    col->addWidget(promote_info::divider());

    // A choice rebuilds the tiers on a later turn: the box that was pressed is in them.
    const auto choice = [&](const char *title, QStringList items, bool first, std::function<void(ReachInfoDataReach &, bool)> set) {
        auto *list = new CheckBoxList({.items = std::move(items),
                                       .selectIndex = first ? 0 : 1,
                                       .onChanged =
                                           [self, index, set](const QList<int> &chosen) {
                                               // An empty selection leaves the tier as it is, and
                                               // the index is checked because the list may have
                                               // become shorter since this block was built.
                                               if (!self || chosen.isEmpty() || index >= self->record_.reach.size())
                                                   return;
                                               set(self->record_.reach[index], chosen.first() == 0);
                                               QTimer::singleShot(0, self, [self] {
                                                   if (self)
                                                       self->buildTiers();
                                               });
                                           },
                                       .textStyle = TST::body(),
                                       .title = textView(QString::fromUtf8(title), reach_info_page::rowLabel()),
                                       .titleWidth = 80});
        list->setObjectName(QStringLiteral("choice:") + QString::fromUtf8(title));
        auto *row = new QWidget;
        auto *rl = new QHBoxLayout(row);
        rl->setContentsMargins(10, 5, 10, 5);
        rl->addWidget(list);
        rl->addStretch(1);
        col->addWidget(row);
    };
    // The order of the items decides the code stored: index 0 writes "y" for money, index 1 writes
    // "j" for pieces.
    choice("前提条件", {QStringLiteral("满元"), QStringLiteral("满件")}, money,
           [](ReachInfoDataReach &t, bool first) { t.reachType = first ? QStringLiteral("y") : QStringLiteral("j"); });
    auto *reach = new ItemEditor({.title = textView(money ? QStringLiteral("满多少元") : QStringLiteral("满多少件"), reach_info_page::rowLabel()),
                                  .hintText = QStringLiteral("请输入"),
                                  .keyboardType = KeyboardType::decimal,
                                  .onChanged = [self, index](const QString &t) {
                                      // Typing updates the record without a redraw; rebuilding
                                      // here would replace the editor under the cursor.
                                      if (self && index < self->record_.reach.size())
                                          self->record_.reach[index].reach = reach_info_page::fieldValue(t);
                                  },
                                  .showClear = false,
                                  .iniValue = reach_info_page::valueText(tier.reach)});
    reach->setObjectName(QStringLiteral("reach"));
    col->addWidget(reach);
    // Index 0 stores "y", a sum off, and index 1 stores "d", a discount. The figure already typed
    // is kept and takes on the new meaning, so 8 goes from 8 yuan off to a price of 80 %.
    choice("优惠方式", {QStringLiteral("立减"), QStringLiteral("折扣")}, off,
           [](ReachInfoDataReach &t, bool first) { t.reduceType = first ? QStringLiteral("y") : QStringLiteral("d"); });
    // Made before the reduction editor because it is handed over as that editor's suffix.
    auto *remove = new ExIconButton({.icon = reach_info_page::kRemoveIcon,
                                     .text = nullptr,
                                     .onPressed = [self, index] {
                                         if (self)
                                             (void)self->removeTier(index);
                                     },
                                     .iconSize = 20,
                                     .color = ThemeColor::hint()});
    remove->setObjectName(QStringLiteral("removeTier"));
    auto *reduce = new ItemEditor({.title = textView(off ? QStringLiteral("立减(元)") : QStringLiteral("打几折"), reach_info_page::rowLabel()),
                                   .hintText = off ? QStringLiteral("输入金额") : QStringLiteral("示例：输入8代表8折"),
                                   .keyboardType = KeyboardType::decimal,
                                   .onChanged = [self, index](const QString &t) {
                                       if (self && index < self->record_.reach.size())
                                           self->record_.reach[index].reduce = reach_info_page::fieldValue(t);
                                   },
                                   .showClear = false,
                                   .suffix = remove,
                                   .iniValue = reach_info_page::valueText(tier.reduce),
                                   .decimalPlaces = Firm::config ? Firm::config->decimalTotal.get() : 2});
    reduce->setObjectName(QStringLiteral("reduce"));
    col->addWidget(reduce);
    return block;
}

// Both kinds are set but the figures stay none, so save refuses the tier until they are filled in.
void ReachInfoPage::addTier() {
    ReachInfoDataReach tier;
    tier.reachType = QStringLiteral("y");
    tier.reduceType = QStringLiteral("y");
    record_.reach.append(tier);
    buildTiers();
}

QCoro::Task<> ReachInfoPage::removeTier(int index) {
    QPointer<ReachInfoPage> self(this);
    auto asking = showConfirmDialog(QStringLiteral("确认删除当前满减方式吗？"));
    // The order of the tests matters: the answer is awaited first, then the page is checked, and
    // only then record_ is read. The index is tested after the wait because the tiers may have
    // changed while the dialog was open.
    if (!co_await std::move(asking) || !self || index < 0 || index >= record_.reach.size())
        co_return;
    record_.reach.removeAt(index);
    buildTiers();
}

QCoro::Task<> ReachInfoPage::loadData() {
    if (!id_)
        co_return;
    QPointer<ReachInfoPage> self(this);
    auto loading = promote_info::loadScheme<ReachInfoData, ReachInfoEntity>(QStringLiteral("mall/reach/info"), *id_);
    std::optional<ReachInfoData> got = co_await std::move(loading);
    // On a failed load loaded_ stays false, so the form remains disabled and save only shows the
    // toast.
    if (!self || !got)
        co_return;
    // Assigning in place keeps the addresses rules_ holds, but its own dates, window and levels
    // are still the old ones until load() takes them from the record.
    record_ = std::move(*got);
    rules_->load();
    auto goods = rules_->loadGoods(QStringLiteral("mall/reach/id_list"));
    co_await std::move(goods);
    if (!self)
        co_return;
    if (stack_)
        stack_->setValue(record_.repeatOtherPromote.value_or(false));
    buildTiers();
    // Set only after the goods list has been asked for, so that save cannot run while that request
    // is pending and send a list not yet filled.
    loaded_ = true;
    if (form_)
        form_->setEnabled(true);
}

QCoro::Task<> ReachInfoPage::save() {
    // A second press while a request is under way is dropped, which keeps one scheme from being
    // sent twice.
    if (saving_)
        co_return;
    if (!loaded_) {
        Toast::show(QString::fromUtf8(promote_info::kNotLoaded));
        co_return;
    }
    // Shows its own toast on failure. It must come before toJson below, as it puts the dates and
    // daily window into the record.
    if (!rules_->writeForSave())
        co_return;
    if (record_.reach.isEmpty()) {
        Toast::show(QStringLiteral("没有设置任何满减方式，不能保存"));
        co_return;
    }
    // Stops at the first incomplete tier and names it counting from 1, the way the blocks are
    // numbered.
    for (int i = 0; i < record_.reach.size(); ++i) {
        const ReachInfoDataReach &t = record_.reach[i];
        if (!reach_info_page::present(t.reach) || !reach_info_page::present(t.reduce)) {
            Toast::show(QStringLiteral("第%1种满减方式输入不完整！\n不能保存").arg(i + 1));
            co_return;
        }
    }
    // A second pass, which may dereference reduce because the first found it present in every
    // tier. For discounts 0.5, 8 and 10 pass while 0 and 10.5 are refused; a sum off has no such
    // limits.
    for (int i = 0; i < record_.reach.size(); ++i) {
        const ReachInfoDataReach &t = record_.reach[i];
        // A discount is typed as 8 for 80 %: 10 or more takes nothing off, 0 gives it away.
        if (t.reduceType.value_or(QString()) == QLatin1String("d") && (!(*t.reduce > 0) || *t.reduce > 10)) {
            Toast::show(QStringLiteral("第%1种满减方式折扣必须大于0，不能超过10").arg(i + 1));
            co_return;
        }
    }

    QPointer<ReachInfoPage> self(this);
    // Set right before the first wait, so none of the returns above has to reset it.
    saving_ = true;
    auto saving = promote_info::saveScheme(QStringLiteral("mall/reach/info"), record_.id, "reach", record_.toJson(),
                                           "goods_id_list", promote_info::idList(rules_->goodsToSend()));
    const promote_info::Saved saved = co_await std::move(saving);
    if (!self)
        co_return;
    // Cleared on failure as well: the page then stays open with its input, and save can be pressed
    // again.
    saving_ = false;
    if (saved.ok)
        promote_info::closeSaved(this, record_, saved);
}
