/*
 * Edits the settings of the firm's online mall on a working copy, values_, and posts them together
 * on save. loadData() fills the copy from Firm::mallConfig, and redraw() rebuilds both cards from
 * it. The row callbacks change the copy and mostly redraw, so a control shows what is stored and
 * not merely what was pressed. Dialogs and pages are awaited in coroutines, which hold a QPointer
 * and check it after a wait before touching the page again. Apart from the payment state, which is
 * also written to Firm::mallConfig, an edit reaches nothing outside the page until save().
 */
#include "pages/mall/mall_config_page.h"

#include "forms/login/login_parts.h"
#include "model/warehouse_model.h"
#include "network/dio_utils.h"
#include "pages/mall/mall_license_page.h"
#include "pages/mall/select_sku_style_page.h"
#include "util/firm.h"
#include "util/pub_function.h"
#include "util/theme.h"
#include "util/toast.h"
#include "widgets/button/pressable.h"
#include "widgets/button/switch_button.h"
#include "widgets/common_widget.h"
#include "widgets/dialog/custom_dialog.h"
#include "widgets/dialog/dialog_function.h"
#include "widgets/dialog/input_dialog.h"
#include "widgets/dialog/modal_route.h"
#include "widgets/editor/click_item.h"
#include "widgets/editor/super_selector.h"
#include "widgets/layout/flex_list.h"
#include "widgets/list/tap_box.h"
#include "widgets/routes/routes.h"
#include "widgets/text/super_rich_text.h"

#include <QHBoxLayout>
#include <QPointer>
#include <QTimer>
#include <QVBoxLayout>

namespace mall_config_page {


// In these three lists the position is the stored code: entry 0 of this one belongs to newCustIn
// 0, entry 1 to newCustIn 1. Reordering a list would change the meaning of saved settings, so new
// entries belong at the end.
const QStringList kAdmission{QStringLiteral("开放进入"), QStringLiteral("需审核")};
const QStringList kBillFlow{QStringLiteral("生成草稿(不扣减库存)"), QStringLiteral("自动下单(扣减库存)")};
const QStringList kBillDebt{QStringLiteral("允许欠款下单"), QStringLiteral("支付后才能下单")};
const QString kAskOnboarding = QStringLiteral("开通支付需要提交你的相关营业资质进行审核，去开通吗？");

// A code outside the list shows nothing rather than a wrong label.
std::optional<QString> labelOf(const QStringList &labels, int code) {
    // With two labels, code 1 gives the second one, while 2 or -1 gives no value.
    return code >= 0 && code < labels.size() ? std::optional<QString>(labels[code]) : std::nullopt;
}

// Unlike labelOf(), this has no empty result: a code other than 0 and 1 gets the last name.
QString styleName(int style) {
    if (style == 0)
        return QStringLiteral("批量下单");
    if (style == 1)
        return QStringLiteral("零售下单");
    return QStringLiteral("Kelvo码下单");
}

// The height of 50 equals the itemHeight that pickRow() gives its list; change both together.
QWidget *sheetLine(const QString &text) {
    auto *w = new SuperRichText({}, text, {.style = TST::content(), .textAlign = Qt::AlignCenter});
    w->setFixedHeight(50);
    return w;
}

// The name is built from the row's title, and MallConfigPage::row() looks it up with the same
// prefix. Renaming a title therefore also changes the key under which its row is found.
QWidget *named(QWidget *w, const QString &title) {
    w->setObjectName(QStringLiteral("row:") + title);
    return w;
}

// For settings that are changed in a dialog or on another page. A value of nullopt leaves the
// value side without text, as for a warehouse that is not known yet.
QWidget *tapRow(const QString &title, const QString &subtitle, std::optional<QString> value, std::function<void()> tap,
                std::optional<TextStyle> valueStyle = std::nullopt) {
    return named(new ClickItem({.onTap = std::move(tap),
                                .title = title,
                                .value = std::move(value),
                                .subtitle = subtitle,
                                .titleStyle = TST::content(),
                                .valueStyle = valueStyle,
                                .titleWidth = 200}),
                 title);
}

// For settings chosen from a short list of texts. The current choice goes in as its text, but
// `picked` gets the index of the new one, so callers map the index back to a code or an id
// themselves.
QWidget *pickRow(const QString &title, const QString &subtitle, const QStringList &texts, std::optional<QString> value,
                 std::function<void(int)> picked) {
    return named(new ClickSelectItem(ClickSelectItemArgs<QString>{
                     .onSelected = std::move(picked),
                     .title = title,
                     .subtitle = subtitle,
                     .padding = Insets::symmetric(10, 5),
                     .titleStyle = TST::content(),
                     .titleWidth = 200,
                     .items = texts,
                     .itemHeight = 50,
                     .value = std::move(value),
                     .itemBuilder = [](const QString &t, int) { return sheetLine(t); }}),
                 title);
}

// A title with its note on a second line between "┋" marks.
SuperRichText *twoLineTitle(const QString &title, const QString &note, const TextStyle &noteStyle) {
    // A title "A" with the note "B" becomes "A", a line break, then "┋B┋"; the pattern list gives
    // the marked part noteStyle while the rest keeps the content style.
    return new SuperRichText({{QStringLiteral("┋"), noteStyle}}, title + QStringLiteral("\n┋") + note + QStringLiteral("┋"),
                             {.style = TST::content()});
}

QWidget *card(const QList<QWidget *> &rows) { return new CardContainer(rows, {.padding = Insets::symmetric(0, 5)}); }

// Both the firm's configuration and the field in it may be missing; amounts are then typed with 2
// decimals.
int decimalTotal() { return Firm::config && Firm::config->decimalTotal.isSet() ? *Firm::config->decimalTotal : 2; }

template <class T>
std::optional<T> setOr(const Req<T> &v) {
    // Hands out the optional inside, so an unset field can be given a default with value_or()
    // where dereferencing it would throw.
    return v.raw();
}

} // namespace mall_config_page


// Takes items from the front until `keep` are left, so the ones kept are the last ones. With 5
// items and keep 2, the first 3 go.
void mall_pages::takeRows(QLayout *layout, int keep) {
    while (layout->count() > keep) {
        QLayoutItem *item = layout->takeAt(0);
        if (QWidget *w = item->widget()) {
            // deleteLater() acts only when control is back in the event loop, so the old row is
            // hidden now to keep it from showing beside its replacement. Deleting it directly
            // could destroy a widget whose own signal is still being handled.
            w->hide();
            w->deleteLater();
        }
        // takeAt() hands the layout item over to the caller. Its widget, if it has one, is not
        // deleted with it and was dealt with above; a stretch has no widget and ends here.
        delete item;
    }
}

MallConfigPage::MallConfigPage(QWidget *parent) : InfoPageState(parent) {
    setObjectName(QStringLiteral("MallConfigPage"));
}

// The button's callback holds a QPointer, so a press that arrives after the page is gone does
// nothing.
QList<QWidget *> MallConfigPage::buildHeaderActions() {
    const QPointer<MallConfigPage> self(this);
    return {login_parts::saveButton([self] {
        if (self)
            (void)self->save();
    })};
}

// Gives null when no row of that title has been built. Do not keep the pointer, since the next
// redraw() replaces the rows.
QWidget *MallConfigPage::row(const QString &title) const {
    return findChild<QWidget *>(QStringLiteral("row:") + title);
}

// Works in two steps: the settings are shown as soon as they are loaded, and the warehouse name
// follows with a second redraw, because the configuration holds only the warehouse's id.
QCoro::Task<> MallConfigPage::loadData() {
    const QPointer<MallConfigPage> self(this);
    co_await Firm::loadMallConfig();
    if (!self)
        co_return;
    levels_.clear();
    // Levels of type "P" are left out of the choice, while a level without a type stays in.
    // firstCard() turns a picked index into an id through levels_, so the names it offers must
    // come from this same list.
    for (const PriceLevelData &p : Firm::priceLevelList)
        if (!p.type.isSet() || *p.type != QStringLiteral("P"))
            levels_ << p;
    Values &v = values_;
    if (const auto &c = Firm::mallConfig) {
        // Keys the reply lacks keep their start values instead of throwing.
        v.onlineBillFlow = mall_config_page::setOr(c->onlineBillFlow).value_or(0);
        v.lowTotal = c->onlineBillLowTotal ? roundToTotal(c->onlineBillLowTotal) : QString();
        v.freightType = mall_config_page::setOr(c->freightType).value_or(0);
        v.freight = c->freight ? roundToTotal(c->freight) : QString();
        v.open = mall_config_page::setOr(c->open).value_or(true);
        v.newCustIn = mall_config_page::setOr(c->newCustIn).value_or(0);
        // The optional ids get no default. An unset one stays unset, hides its price row in
        // firstCard() where it has one, and goes back as null in saveBody().
        v.newCustUserId = c->newCustUserId;
        v.newCustPriceLevel = mall_config_page::setOr(c->newCustPriceLevel);
        v.visitorPriceLevel = c->visitorPriceLevel;
        v.selectSkuStyle = mall_config_page::setOr(c->selectSkuStyle).value_or(0);
        v.billDebt = c->billDebt.value_or(0);
        v.onlinePay = mall_config_page::setOr(c->onlinePay).value_or(0);
        v.onlineWhseId = c->onlineWhseId;
    }
    loaded_ = true;
    redraw();
    // Looked up once the reload answered, with the id it gave: with none configured
    // the row stays empty rather than naming a warehouse that is not saved.
    const std::optional<int> whseId = v.onlineWhseId;
    if (!whseId)
        co_return;
    auto looking = WarehouseModel::loadList({.id = whseId});
    const QList<WhseData> found = co_await looking;
    // The user may have picked another warehouse during the lookup. If the id has changed since,
    // the answer belongs to the old one and is dropped, or its name would stand beside the new id.
    if (!self || found.isEmpty() || values_.onlineWhseId != whseId)
        co_return;
    values_.whseName = found.first().name.value_or(QString());
    redraw();
}

QWidget *MallConfigPage::buildBody() {
    auto *body = new QWidget;
    rows_ = new QVBoxLayout(body);
    rows_->setContentsMargins(0, 10, 0, 15);
    rows_->setSpacing(0);
    // Draws what values_ holds at this moment, which may still be the start values; loadData()
    // draws again when its answer is in.
    redraw();
    return body;
}

// The one place where the rows are made. Before buildBody() has run there is no layout, and
// returning is enough, as buildBody() draws the current values itself.
void MallConfigPage::redraw() {
    if (!rows_)
        return;
    mall_pages::takeRows(rows_);
    // Both cards and the heading go into one widget, so the next redraw() has just that widget and
    // the stretch to remove.
    auto *all = new QWidget;
    auto *l = new QVBoxLayout(all);
    l->setContentsMargins(0, 0, 0, 0);
    l->setSpacing(0);
    l->addWidget(firstCard());
    auto *heading = textView(QStringLiteral("交易设置"), TST::contentBold());
    auto *headBox = new QWidget;
    auto *hl = new QHBoxLayout(headBox);
    hl->setContentsMargins(15, 5, 15, 10);
    hl->addWidget(heading);
    l->addWidget(headBox);
    l->addWidget(tradeCard());
    rows_->addWidget(all);
    rows_->addStretch(1);
}

QWidget *MallConfigPage::firstCard() {
    const QPointer<MallConfigPage> self(this);
    Values &v = values_;
    QList<QWidget *> rows;
    // The switch keeps its own look, so its callback stores the value without a redraw.
    auto *open = new ItemSwitch({.title = mall_config_page::twoLineTitle(QStringLiteral("商城开启"), QStringLiteral("关闭后，所有客户都不能登录小程序"),
                                                       TST::caption()),
                                 .titleWidth = 300,
                                 .value = v.open,
                                 .onChanged = [this](bool on) { values_.open = on; },
                                 .padding = Insets::symmetric(10, 8)});
    rows << mall_config_page::named(open, QStringLiteral("商城开启"));
    rows << mall_config_page::tapRow(QStringLiteral("商城访客"), QStringLiteral("设置商城在线新客进入权限"), mall_config_page::labelOf(mall_config_page::kAdmission, v.newCustIn),
                   [self] {
                       if (self)
                           (void)self->pickAdmission();
                   });
    QStringList levelNames;
    for (const PriceLevelData &p : levels_)
        levelNames << *p.name;
    const auto levelName = [this](std::optional<int> id) -> std::optional<QString> {
        for (const PriceLevelData &p : levels_)
            if (id && *p.id == *id)
                return *p.name;
        return std::nullopt;
    };
    // The visitor price is offered only while visitors may enter freely (newCustIn 0) and a level
    // is already set. Choosing an admission redraws the card, so this row comes and goes with that
    // choice.
    if (v.newCustIn == 0 && v.visitorPriceLevel)
        rows << mall_config_page::pickRow(QStringLiteral("游客报价类型"), QStringLiteral("未注册客户访问商城使用的报价类型"), levelNames,
                        levelName(v.visitorPriceLevel), [this](int i) {
                            // An index outside the list leaves the level as it was; the redraw
                            // then puts the old name back in the row.
                            if (i >= 0 && i < levels_.size())
                                values_.visitorPriceLevel = *levels_[i].id;
                            redraw();
                        });
    // Depends only on a level being set, not on the admission choice: new customers get this price
    // whether or not they need approval.
    if (v.newCustPriceLevel)
        rows << mall_config_page::pickRow(QStringLiteral("新客报价类型"), QStringLiteral("新客户注册后默认报价类型"), levelNames,
                        levelName(v.newCustPriceLevel), [this](int i) {
                            if (i >= 0 && i < levels_.size())
                                values_.newCustPriceLevel = *levels_[i].id;
                            redraw();
                        });
    rows << mall_config_page::tapRow(QStringLiteral("下单样式"), QStringLiteral("小程序下单界面显示方式"), mall_config_page::styleName(v.selectSkuStyle), [self] {
        if (self)
            (void)self->pickStyle();
    });
    rows << mall_config_page::tapRow(QStringLiteral("线上库存"), QStringLiteral("商城库存对应仓库"),
                   v.whseName.isEmpty() ? std::nullopt : std::optional<QString>(v.whseName), [self] {
                       if (self)
                           (void)self->pickWarehouse();
                   });
    return mall_config_page::card(rows);
}

QWidget *MallConfigPage::tradeCard() {
    const QPointer<MallConfigPage> self(this);
    Values &v = values_;
    QList<QWidget *> rows;
    // Passes the member to edit as a pointer, so inputAmount() can serve any of the text amounts
    // in Values.
    rows << mall_config_page::tapRow(QStringLiteral("订单最低消费"), QStringLiteral("买家下单的最低额，0不限制"),
                   QStringLiteral("￥") + v.lowTotal,
                   [self] {
                       if (self)
                           (void)self->inputAmount(QStringLiteral("输入最低金额"), &Values::lowTotal);
                   },
                   TST::smallPrimaryBold());
    rows << mall_config_page::pickRow(QStringLiteral("订单支付"), QStringLiteral("客户在线付款到你的银行卡"), mall_config_page::kBillDebt,
                    mall_config_page::labelOf(mall_config_page::kBillDebt, v.billDebt), [self](int i) {
                        if (self)
                            (void)self->pickBillDebt(i);
                    });

    // Three states share one number: 0 is not opened, 1 is under review, and other values read as
    // opened. The switch below is on for exactly 2, so it stays off during the review.
    QString payState = v.onlinePay == 0   ? QStringLiteral("未开通")
                       : v.onlinePay == 1 ? QStringLiteral("资料审核中...（查看资料）")
                                          : QStringLiteral("已开通");
    auto *payTitle = mall_config_page::twoLineTitle(QStringLiteral("开通在线支付"), payState,
                                  {.fontSize = 11, .color = KitColor::accent()});
    // The title opens the documents on file; the switch moves the state.
    auto *titleTap = new TapBox(payTitle, {.onPressed =
                                               [self] {
                                                   if (self)
                                                       (void)self->viewLicense();
                                               },
                                           .radius = Radii{},
                                           .fill = false,
                                           .shade = false});
    titleTap->setObjectName(QStringLiteral("onlinePayTitle"));
    auto *pay = new ItemSwitch({.title = titleTap,
                                .titleWidth = 300,
                                .value = v.onlinePay == 2,
                                .onChanged =
                                    [self](bool on) {
                                        // after the switch's own press has returned
                                        QTimer::singleShot(0, self, [self, on] {
                                            if (self)
                                                (void)self->toggleOnlinePay(on);
                                        });
                                    },
                                .padding = Insets::symmetric(10, 8)});
    rows << mall_config_page::named(pay, QStringLiteral("开通在线支付"));
    rows << mall_config_page::pickRow(QStringLiteral("订单提交后"), QString(), mall_config_page::kBillFlow, mall_config_page::labelOf(mall_config_page::kBillFlow, v.onlineBillFlow), [this](int i) {
        values_.onlineBillFlow = i;
        redraw();
    });

    auto *flatEnd = new QWidget;
    auto *fl = new QHBoxLayout(flatEnd);
    fl->setContentsMargins(0, 0, 0, 0);
    // The amount is shown only while the flat rate applies, although v.freight may hold a value in
    // the free-shipping state too.
    if (v.freightType == 1) {
        auto *amount = textView(QStringLiteral("￥") + v.freight + QStringLiteral(" "), TST::smallPrimaryBold());
        amount->setObjectName(QStringLiteral("freightText"));
        fl->addWidget(amount);
    }
    // The two freight boxes are views of the one field freightType, 1 for the flat rate and 0 for
    // free shipping, so ticking one unticks the other after the redraw. The change is run from a
    // zero timer because that redraw removes the very box whose press is being handled.
    auto *flatBox = new ExCheckBox({.value = v.freightType == 1, .onChanged = [self](bool on) {
                                        QTimer::singleShot(0, self, [self, on] {
                                            if (self)
                                                (void)self->flatFreight(on);
                                        });
                                    }});
    flatBox->setObjectName(QStringLiteral("check:统一运费"));
    fl->addWidget(flatBox);
    rows << mall_config_page::named(new ExTile({.title = QStringLiteral("统一运费"),
                              .subtitle = QStringLiteral("订单默认运费，下单后卖家可修改"),
                              .trailing = flatEnd,
                              .padding = Insets::symmetric(10, 8),
                              .titleStyle = TST::content()}),
                  QStringLiteral("统一运费"));
    auto *freeBox = new ExCheckBox({.value = v.freightType == 0, .onChanged = [this](bool on) {
                                        // Unticking free shipping means the flat rate: freightType
                                        // goes from 0 to 1 with the amount already in
                                        // values_.freight, and no amount is asked for here, unlike
                                        // in flatFreight().
                                        values_.freightType = on ? 0 : 1;
                                        QTimer::singleShot(0, this, [this] { redraw(); });
                                    }});
    freeBox->setObjectName(QStringLiteral("check:包邮"));
    rows << mall_config_page::named(new ExTile({.title = QStringLiteral("包邮"),
                              .subtitle = QStringLiteral("全国所有地区包邮"),
                              .trailing = freeBox,
                              .padding = Insets::symmetric(10, 8),
                              .titleStyle = TST::content()}),
                  QStringLiteral("包邮"));
    return mall_config_page::card(rows);
}

// The choice is written by the tapped entry itself, not taken from the dialog's result. Closing
// the dialog without a tap therefore leaves newCustIn alone, and the redraw just shows the same
// value again.
QCoro::Task<> MallConfigPage::pickAdmission() {
    const QPointer<MallConfigPage> self(this);
    auto *box = new QWidget;
    box->setObjectName(QStringLiteral("admissionDialog"));
    auto *col = new QVBoxLayout(box);
    col->setContentsMargins(10, 10, 10, 10);
    const QStringList notes{QStringLiteral("游客可进入商城浏览，下单需注册为客户"),
                            QStringLiteral("游客不能进入小程序商城，需后台商户审核通过，适合批发商户对货品和价格的管控。")};
    for (int i = 0; i < 2; ++i) {
        const bool on = values_.newCustIn == i;
        // Shared by the check box and the whole tile. It stores the entry's own index and ignores
        // the box's new state, so tapping the entry already chosen keeps it chosen. The box widget
        // is passed to closeOwn() so that the dialog holding it is closed.
        const auto choose = [self, box, i] {
            if (self)
                self->values_.newCustIn = i;
            ModalRoute::closeOwn(box, true);
        };
        auto *check = new ExCheckBox({.value = on, .onChanged = [choose](bool) { choose(); }});
        auto *tile = new ExTile({.title = mall_config_page::kAdmission[i],
                                 .subtitle = notes[i],
                                 .trailing = check,
                                 .padding = Insets::symmetric(10, 8),
                                 .titleStyle = on ? TST::contentBold() : TST::tip()});
        auto *tap = new TapBox(tile, {.onPressed = choose, .radius = Radii{}});
        tap->setObjectName(QStringLiteral("admission:") + mall_config_page::kAdmission[i]);
        col->addWidget(tap);
    }
    auto asking = showScaffoldDialog(box, {.title = QStringLiteral("商城访客"), .width = 420});
    co_await asking;
    if (self)
        redraw();
}

QCoro::Task<> MallConfigPage::pickStyle() {
    const QPointer<MallConfigPage> self(this);
    auto picking = Routes::inst().to(new SelectSkuStylePage(values_.selectSkuStyle));
    const std::any got = co_await picking;
    if (!self)
        co_return;
    // The pointer form of any_cast gives null when the page was left without a choice or the
    // result is not an int, where the reference form would throw. The style then stays as it was.
    if (const int *style = std::any_cast<int>(&got)) {
        values_.selectSkuStyle = *style;
        redraw();
    }
}

QCoro::Task<> MallConfigPage::pickWarehouse() {
    const QPointer<MallConfigPage> self(this);
    // Missing keys and values that are not strings give an empty text, so an incomplete record can
    // still be listed.
    const auto textOf = [](const Json &r, const char *key) {
        const auto it = r.find(key);
        return it != r.end() && it->is_string() ? QString::fromStdString(it->get<std::string>()) : QString();
    };
    auto *selector = new SuperSelector({.pageSize = 30,
                                        .title = QStringLiteral("仓库列表"),
                                        .storageKey = QStringLiteral("SearchWarehouse"),
                                        .maxRecent = 9,
                                        .listUrl = QStringLiteral("base/warehouse/list"),
                                        .itemBuilder = [textOf](const Json &r, const QString &q) {
                                            return selectorRow(textOf(r, "code"), textOf(r, "name"), q);
                                        }});
    auto picking = Routes::inst().to(selector);
    const std::any got = co_await picking;
    const Json *picked = std::any_cast<Json>(&got);
    // The result must be a JSON object with a whole-number id before anything is stored. Id and
    // name are then set together, so the row cannot show one warehouse while another is saved.
    if (!self || !picked || !picked->is_object())
        co_return;
    const auto id = picked->find("id");
    if (id == picked->end() || !id->is_number_integer())
        co_return;
    values_.onlineWhseId = id->get<int>();
    values_.whseName = textOf(*picked, "name");
    redraw();
}

// Edits whichever text amount `field` points to, starting from its current value. Cancelling the
// dialog gives no value and changes nothing; negative amounts are switched off.
QCoro::Task<> MallConfigPage::inputAmount(QString title, QString Values::*field) {
    const QPointer<MallConfigPage> self(this);
    InputDialogArgs args{.decimalPlaces = mall_config_page::decimalTotal(),
                         .enableMinus = false,
                         .iniValue = values_.*field,
                         .keyboardType = KeyboardType::decimal};
    auto asking = showInputDialog(textView(title, TST::contentBold()), std::move(args));
    const auto typed = co_await asking;
    if (!self || !typed)
        co_return;
    values_.*field = *typed;
    redraw();
}

// Paying before the order is placed (index 1) needs online payment, so choosing it with payment
// not opened (onlinePay 0) leads to the application first. If the question is declined, the choice
// falls back to 0. In states 1 and 2 the index is stored without a question.
QCoro::Task<> MallConfigPage::pickBillDebt(int index) {
    const QPointer<MallConfigPage> self(this);
    values_.billDebt = index;
    if (index == 1 && values_.onlinePay == 0) {
        auto asking = askOnboarding();
        const std::optional<bool> submitted = co_await asking;
        if (!self)
            co_return;
        if (submitted) {
            // A submitted application puts payment under review, state 1. The shared configuration
            // gets the same state at once, so other readers of Firm::mallConfig do not have to
            // wait for a save.
            values_.onlinePay = *submitted ? 1 : 0;
            if (Firm::mallConfig)
                Firm::mallConfig->onlinePay = values_.onlinePay;
        } else {
            values_.billDebt = 0;
        }
    }
    redraw();
}

// Has three results: no value when the question was declined or this page is gone, true when the
// documents were submitted, and false when the licence page was left without that. Callers have to
// check their own pointer before they read "no value" as a refusal.
QCoro::Task<std::optional<bool>> MallConfigPage::askOnboarding() {
    const QPointer<MallConfigPage> self(this);
    // Drawn before the question opens, so a switch that was just pressed goes back to the stored
    // state while the user decides.
    redraw();
    auto asking = showConfirmDialog(mall_config_page::kAskOnboarding);
    if (!co_await asking || !self)
        co_return std::nullopt;
    auto opening = Routes::inst().to(new MallLicensePage(true));
    const std::any got = co_await opening;
    // Leaving the licence page some other way than with a bool gives null here, which counts as
    // not submitted.
    const bool *done = std::any_cast<bool>(&got);
    co_return done && *done;
}

// Opens the same page as askOnboarding(), but with false instead of true, and ignores its result,
// so looking at the documents changes no setting.
QCoro::Task<> MallConfigPage::viewLicense() {
    auto opening = Routes::inst().to(new MallLicensePage(false));
    co_await opening;
}

// The press is only a request; the new state depends on the old one. From 0, switching on needs a
// licence on file. In 1, either direction only shows the review notice. From 2, switching off
// needs a confirmation. Other combinations fall through to the last redraw, which sets the switch
// back to the stored state.
QCoro::Task<> MallConfigPage::toggleOnlinePay(bool on) {
    const QPointer<MallConfigPage> self(this);
    const int state = values_.onlinePay;
    if (state == 0 && on) {
        auto loading = Firm::loadLicense();
        const std::optional<FirmLicenseData> license = co_await loading;
        if (!self)
            co_return;
        // No licence yet leads to the application. One whose state is 1 opens payment straight
        // away, going from 0 to 2 without passing through 1; with another state onlinePay stays 0
        // and the switch returns to off.
        if (!license) {
            auto asking = askOnboarding();
            const std::optional<bool> submitted = co_await asking;
            if (!self)
                co_return;
            // The state is read again because the user may have spent a while in the dialog and on
            // the licence page; only a state that is still 0 moves to 1.
            if (submitted.value_or(false) && values_.onlinePay == 0) {
                values_.onlinePay = 1;
                if (Firm::mallConfig)
                    Firm::mallConfig->onlinePay = 1;
            }
        } else if (license->state == 1) {
            values_.onlinePay = 2;
        }
    } else if (state == 1) {
        // The redraw comes before the dialog so that the switch does not show "on" behind the
        // notice.
        redraw();
        auto telling = showTipsDialog({.content = QStringLiteral("微信支付开通审核中，一般完成需要1~5个工作日...")});
        co_await telling;
        if (!self)
            co_return;
    } else if (state == 2 && !on) {
        redraw();
        auto asking = showConfirmDialog(QStringLiteral("确认关闭商城的在线支付功能吗？"));
        const bool yes = co_await asking;
        if (!self)
            co_return;
        if (yes)
            values_.onlinePay = 0;
    }
    redraw();
}

QCoro::Task<> MallConfigPage::flatFreight(bool checked) {
    const QPointer<MallConfigPage> self(this);
    // Switching the flat rate off resets the amount to "0" and returns to free shipping, so a
    // later tick starts its dialog from "0" and not from the former amount.
    if (!checked) {
        values_.freight = QStringLiteral("0");
        values_.freightType = 0;
        redraw();
        co_return;
    }
    InputDialogArgs args{.decimalPlaces = mall_config_page::decimalTotal(),
                         .enableMinus = false,
                         .iniValue = values_.freight,
                         .keyboardType = KeyboardType::decimal};
    auto asking = showInputDialog(textView(QStringLiteral("输入统一运费"), TST::contentBold()), std::move(args));
    const auto typed = co_await asking;
    if (!self)
        co_return;
    // Cancelling the dialog keeps the earlier amount but still selects the flat rate: with "8"
    // stored, the box ends up ticked at "8".
    if (typed)
        values_.freight = *typed;
    values_.freightType = 1;
    redraw();
}

// Builds the request from values_ alone, so a new setting has to be added here as well as in
// loadData(). The two amounts go out as text, just as they are held.
Json MallConfigPage::saveBody() const {
    const Values &v = values_;
    // Keeps the key in the request with null for an id that is not set, instead of leaving it out
    // or sending a number such as 0.
    const auto orNull = [](const std::optional<int> &id) { return id ? Json(*id) : Json(); };
    Json body = Json::object();
    body["online_whse_id"] = orNull(v.onlineWhseId);
    body["online_bill_flow"] = v.onlineBillFlow;
    body["online_bill_low_total"] = v.lowTotal.toStdString();
    body["freight_type"] = v.freightType;
    body["freight"] = v.freight.toStdString();
    body["open"] = v.open;
    body["new_cust_in"] = v.newCustIn;
    body["new_cust_user_id"] = orNull(v.newCustUserId);
    body["new_cust_price_level"] = orNull(v.newCustPriceLevel);
    body["visitor_price_level"] = orNull(v.visitorPriceLevel);
    body["select_sku_style"] = v.selectSkuStyle;
    body["bill_debt"] = v.billDebt;
    body["online_pay"] = v.onlinePay;
    return body;
}

// saving_ holds off further presses from the first one until the reply has been dealt with. Each
// way out that leaves the page alive has to clear it, or the save button would stay dead.
QCoro::Task<> MallConfigPage::save() {
    if (saving_)
        co_return;
    const QPointer<MallConfigPage> self(this);
    saving_ = true;
    if (QWidget *f = focusWidget())
        f->clearFocus();
    // The body is put together at this point, so edits made while the request is running are not
    // part of it.
    FetchArgs args{.method = Method::POST, .url = QStringLiteral("other/config/mall"), .postParam = saveBody()};
    const auto reply = co_await DioUtils::instance().fetch<>(std::move(args));
    if (!self)
        co_return;
    if (!reply.ok()) {
        // After a failed request the page stays open with its values, and the flag is cleared so
        // the user can try again.
        saving_ = false;
        co_return;
    }
    Toast::show(QStringLiteral("系统配置信息保存成功!"));
    // The shared configuration is fetched again before the page closes, so code that reads
    // Firm::mallConfig afterwards gets what the service now holds. The firm's details are
    // refreshed as well, but nothing here waits for them.
    co_await Firm::loadMallConfig();
    if (!self)
        co_return;
    (void)Firm::loadFirmInfo();
    saving_ = false;
    // A tab stays open; only a floating window of this page closes.
    ModalRoute::closeOwn(this, true);
}
