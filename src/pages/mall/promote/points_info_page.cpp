/*
 * Edits the shop's points programme: how points are earned, expire and pay for orders, and which
 * customers and goods count. loadData() fetches the record and buildBody() makes the fields;
 * either may finish first, so fill() does nothing without fields and buildBody() calls it again
 * once a programme is there. The boxes change points_ and redraw() sets their ticks from it, while
 * the earning and payment numbers stay in their fields until save() reads them. rules_ works on
 * points_ and tpList_ through pointers, so the two must stay in place while it is used.
 */
#include "pages/mall/promote/points_info_page.h"

#include "entity/base/id_list_entity.h"
#include "forms/login/login_parts.h"
#include "network/dio_utils.h"
#include "pages/mall/promote/coupon_info_page.h"
#include "pages/mall/promote/promote_rules.h"
#include "util/pub_function.h"
#include "util/theme.h"
#include "util/toast.h"
#include "widgets/button/ex_icon_button.h"
#include "widgets/button/switch_button.h"
#include "widgets/editor/text_editor.h"
#include "widgets/routes/routes.h"
#include "widgets/text/super_rich_text.h"

#include <QHBoxLayout>
#include <QVBoxLayout>
#include <cmath>

namespace points_info_page {
namespace {

using promote_fields::label;
using promote_fields::row;

// Only addresses are handed over, so both arguments must outlive whatever uses the result. The
// customer types have their own variable, tpList, which loadData() fills from the record and
// save() writes back.
PromoteFields pointsScopeFields(PointsInfoData &points, Opt<QString> &tpList) {
    PromoteFields f;
    f.selectGoodsType = &points.selectGoodsType;
    f.tpList = &tpList;
    return f;
}

// A missing value gives an empty field, while a stored 0 shows as "0".
QString pointsWhole(const Opt<qint64> &v) { return v ? QString::number(*v) : QString(); }

// A row of a check box's own line: the box (with its title) and what follows it.
QWidget *pointsBoxRow(ExCheckBox *box, const QList<QWidget *> &after, const QList<int> &stretch = {}) {
    QList<QWidget *> parts{box};
    parts += after;
    // The box gets stretch 0 in front of the caller's numbers, so {1, 0, 1, 0} becomes {0, 1, 0,
    // 1, 0} for a box and four parts.
    QList<int> s{0};
    s += stretch;
    return row(parts, s);
}

} // namespace
} // namespace points_info_page

using namespace points_info_page;

PointsInfoPage::PointsInfoPage(QWidget *parent)
    : InfoPageState(parent), rules_(new PromoteRules(pointsScopeFields(points_, tpList_), this)) {
    setObjectName(QStringLiteral("PointsInfoPage"));
    // Starts as a present but empty text, not as a missing value.
    tpList_ = QString();
}

PointsInfoPage::~PointsInfoPage() = default;

const QList<int> &PointsInfoPage::goodsList() const { return rules_->goodsList; }

// Gives whole percent: 0.2 shows as "20" and a missing rate as "0". The rounding after the product
// matters, since cutting off 28.999999999999996 would show 28 for a rate of 0.29.
QString PointsInfoPage::percentOf(std::optional<double> rate) {
    // the fraction's own decimals first: 0.29 × 100 is 28.999999999999996 in binary
    return QString::number(std::llround(roundTo(rate.value_or(0.0), 2) * 100));
}

QList<QWidget *> PointsInfoPage::buildHeaderActions() {
    const QPointer<PointsInfoPage> self(this);
    auto *save = login_parts::saveButton([self] {
        if (self)
            (void)self->save();
    });
    // The button may be built before or after the load ends: built later it reads loaded_ here,
    // built earlier it is enabled by loadData().
    save->setEnabled(loaded_);
    save_ = save;
    return {save};
}

QCoro::Task<> PointsInfoPage::loadData() {
    const QPointer<PointsInfoPage> self(this);
    FetchArgs args{.url = QStringLiteral("mall/points/config")};
    const auto reply = co_await DioUtils::instance().fetch<PointsInfoEntity>(std::move(args));
    // A failed load keeps the defaults, which must not be posted over the programme.
    if (!self || !reply.ok())
        co_return;
    // Set for a good reply even when it carries no programme, so a firm can save its first one.
    loaded_ = true;
    // A firm without a programme yet keeps the defaults.
    if (const auto programme = reply.payload()) {
        // Assigning into points_ keeps its address, so the pointers held by rules_ stay valid.
        // tpList_ is copied before rules_->load(), which then finds both in their new state.
        points_ = *programme;
        // Tells a later buildBody() to fill its fields from points_.
        programme_ = true;
        tpList_ = points_.tpList;
        rules_->load();
        fill();
    }
    // save_ is null when the load ends before the title bar is built.
    if (save_)
        save_->setEnabled(true);
    // Scope 0 needs no goods list, so the second request is skipped.
    if (rules_->scope() == 0)
        co_return;
    FetchArgs goods{.url = QStringLiteral("mall/points/id_list"), .getParam = QueryParams{}};
    const auto ids = co_await DioUtils::instance().fetch<IdListEntity>(std::move(goods));
    if (!self)
        co_return;
    // A failed goods request leaves the list as it was. The signal is sent by hand because
    // goodsList is assigned directly.
    if (const auto list = ids.payload()) {
        rules_->goodsList = *list;
        Q_EMIT rules_->changed();
    }
}

// "y" is the rule by amount and "d" the rule by number of orders. redraw() then ticks one box and
// unticks the other.
void PointsInfoPage::setBonusType(const char *type) {
    points_.bonusType = QString::fromLatin1(type);
    redraw();
}

// 0 stands for points that never expire; other values are the months until they do.
void PointsInfoPage::setExpire(qint64 months) {
    points_.expireMonth = months;
    redraw();
}

QWidget *PointsInfoPage::buildBody() {
    const QPointer<PointsInfoPage> self(this);
    // Wraps a handler so that it runs only while the page exists, and passes the page in, which
    // lets the handlers below go without captures.
    const auto typed = [self](std::function<void(PointsInfoPage &, const QString &)> then) {
        return [self, then](const QString &t) {
            if (self)
                then(*self, t);
        };
    };
    // These fields need no handler, since save() reads their text directly.
    const auto plain = [](int maxLength, std::optional<int> places = std::nullopt) {
        return promote_fields::numberField({}, QString(), maxLength, places);
    };
    // The fields are found by index, so a second build must start from an empty list.
    fields_.clear();
    // Typing in either field of a rule's row also chooses that rule. The text itself is not stored
    // here, as save() reads it. The months field does store its number, and emptying it counts as
    // 0, which ticks the permanent box.
    fields_ << promote_fields::numberField(typed([](PointsInfoPage &p, const QString &) { p.setBonusType("y"); }), QString(), 8)
            << promote_fields::numberField(typed([](PointsInfoPage &p, const QString &) { p.setBonusType("y"); }), QString(), 8)
            << promote_fields::numberField(typed([](PointsInfoPage &p, const QString &) { p.setBonusType("d"); }), QString(), 8)
            << promote_fields::numberField(typed([](PointsInfoPage &p, const QString &) { p.setBonusType("d"); }), QString(), 8)
            << promote_fields::numberField(
                   typed([](PointsInfoPage &p, const QString &t) { p.setExpire(promote_fields::wholeOf(t).value_or(0)); }),
                   QStringLiteral("12"), 3)
            << plain(10) << plain(10, promote_fields::totalPlaces());
    fields_ << promote_fields::numberField({}, QStringLiteral("20"), 10) << plain(5);
    // The names follow the order of the appends above. That order must also fit the index
    // constants such as months and payRate, so a new field has to be added in step everywhere.
    static const char *const names[] = {"amountTotal", "amountPoints", "orderTotal", "orderPoints", "months",
                                        "payPoints",   "payMoney",     "payRate",    "remindDays"};
    for (int i = 0; i < fields_.size(); ++i)
        fields_[i]->setObjectName(QString::fromLatin1(names[i]));
    fields_[months]->setFixedWidth(40);
    fields_[payPoints]->setFixedWidth(60);
    fields_[payMoney]->setFixedWidth(50);
    fields_[payRate]->setFixedWidth(50);
    fields_[remindDays]->setFixedWidth(40);

    // An empty title passes no text view at all. The object name comes from the trimmed title.
    const auto box = [self](const QString &title, std::function<void(PointsInfoPage &, bool)> onChanged) {
        auto *b = new ExCheckBox({.onChanged = [self, onChanged](bool v) {
                                      if (self)
                                          onChanged(*self, v);
                                  },
                                  .title = title.isEmpty() ? nullptr : textView(title, TST::body())});
        b->setObjectName(QStringLiteral("box:") + title.trimmed());
        return b;
    };
    // The two rules and the two expiries each tick from the record: a click never unticks by itself.
    boxes_.clear();
    boxes_ << box(QStringLiteral("\u3000每成交"), [](PointsInfoPage &p, bool) { p.setBonusType("y"); })
           << box(QStringLiteral("\u3000每成交"), [](PointsInfoPage &p, bool) { p.setBonusType("d"); })
           << box(QStringLiteral("    促销货品也要积分"),
                  [](PointsInfoPage &p, bool v) {
                      p.points_.repeatOtherPromote = v;
                      p.redraw();
                  })
           << box(QStringLiteral("\u3000永久生效"), [](PointsInfoPage &p, bool) { p.setExpire(0); })
           << box(QStringLiteral("    每笔生成的积分"),
                  [](PointsInfoPage &p, bool) {
                      // Goes back to the months in the field: "12" gives 12. With an empty field
                      // the result is 0, so the permanent box stays ticked.
                      p.setExpire(promote_fields::wholeOf(p.fields_[months]->text()).value_or(0));
                  })
           << box(QString(), [](PointsInfoPage &p, bool v) { p.points_.payPermit = v; })
           << box(QString(), [](PointsInfoPage &p, bool v) { p.points_.remindPermit = v; });
    // The first two boxes share a title and the last two have none, so they need names of their
    // own to be told apart.
    boxes_[0]->setObjectName(QStringLiteral("box:amountRule"));
    boxes_[1]->setObjectName(QStringLiteral("box:orderRule"));
    boxes_[5]->setObjectName(QStringLiteral("box:pay"));
    boxes_[6]->setObjectName(QStringLiteral("box:remind"));

    // Kept as a member because redraw() later puts the status choices into this row.
    statusRow_ = row({label(QStringLiteral("活动状态"), 90, true)}, {0});
    statusRow_->setObjectName(QStringLiteral("statusRow"));
    QWidget *first = promote_fields::card({statusRow_});

    QWidget *second = promote_fields::card(
        {row({label(QStringLiteral("积分生成规则"), 0, true)}),
         pointsBoxRow(boxes_[0], {fields_[amountTotal], label(QStringLiteral("元，赠送")), fields_[amountPoints], label(QStringLiteral("分"))},
                {1, 0, 1, 0}),
         pointsBoxRow(boxes_[1], {fields_[orderTotal], label(QStringLiteral("单，赠送")), fields_[orderPoints], label(QStringLiteral("分"))},
                {1, 0, 1, 0}),
         pointsBoxRow(boxes_[2], {}),
         row({label(QStringLiteral("积分有效期"), 0, true)}),
         pointsBoxRow(boxes_[3], {}),
         pointsBoxRow(boxes_[4], {fields_[months], label(QStringLiteral("月后过期"))}),
         row({label(QStringLiteral("积分抵扣规则"), 0, true)}),
         pointsBoxRow(boxes_[5], {label(QStringLiteral("\u3000每")), fields_[payPoints], label(QStringLiteral("积分，抵扣")),
                            fields_[payMoney], label(QStringLiteral("元"))}),
         row({label(QStringLiteral("    每单抵扣不超过订单额的")), fields_[payRate], label(QStringLiteral("%"))}),
         row({label(QStringLiteral("积分提醒规则"), 0, true)}),
         pointsBoxRow(boxes_[6], {label(QStringLiteral("\u3000积分过期前")), fields_[remindDays], label(QStringLiteral("天提醒客户"))})});

    // Two views of the same rules_: this one shows only the customer part and the next only the
    // goods part, so both act on one state.
    customers_ = new PromoteRuleRows(rules_, {.name = false, .dates = false, .window = false, .repeat = false,
                                              .goods = false, .customers = true, .status = false});
    goods_ = new PromoteRuleRows(rules_, {.name = false, .dates = false, .window = false, .repeat = false,
                                          .goods = true, .customers = false, .status = false});
    comment_ = new TextEditor({.showClear = true,
                               .height = 200,
                               .iniValue = points_.comment,
                               .onChanged = [self](const QString &t) {
                                   if (self)
                                       self->points_.comment = t;
                               },
                               .hintText = QStringLiteral("请输入"),
                               .style = TST::body(),
                               .maxLines = 10,
                               .maxLength = 200});
    comment_->setObjectName(QStringLiteral("pointsComment"));
    auto *commentRow = new QWidget;
    auto *cl = new QHBoxLayout(commentRow);
    cl->setContentsMargins(10, 5, 10, 5);
    cl->addWidget(label(QStringLiteral("备注说明"), 80), 0, Qt::AlignTop);
    cl->addWidget(comment_, 1);
    QWidget *third = promote_fields::card({customers_, goods_, commentRow});

    auto *body = new QWidget;
    auto *col = new QVBoxLayout(body);
    col->setContentsMargins(0, 0, 0, 10);
    col->setSpacing(0);
    for (QWidget *w : {first, second, third})
        col->addWidget(w);
    col->addStretch();
    // Without a programme only the ticks are set, which leaves the starting texts "12" for months
    // and "20" for the rate in their fields.
    if (programme_)
        fill();
    else
        redraw();
    return body;
}

// The loaded programme into the fields; typing starts from here.
void PointsInfoPage::fill() {
    // The load can end before the body exists; buildBody() then calls this again.
    if (fields_.isEmpty())
        return;
    // The record has a single pair of numbers for both rules, so only the chosen row is filled.
    // With "y", a total of 100 goes to amountTotal and the order fields are left alone.
    const bool amountRule = points_.bonusType == Opt<QString>(QStringLiteral("y"));
    fields_[amountRule ? amountTotal : orderTotal]->controller()->setText(pointsWhole(points_.bonusTotal));
    fields_[amountRule ? amountPoints : orderPoints]->controller()->setText(pointsWhole(points_.bonusPoints));
    // For permanent points the field keeps the text it has, such as the starting "12", so choosing
    // the other box has a number to use. A missing value becomes -1, not 0, and so empties the
    // field.
    if (points_.expireMonth.value_or(-1) != 0)
        fields_[months]->controller()->setText(pointsWhole(points_.expireMonth));
    fields_[payPoints]->controller()->setText(pointsWhole(points_.payPoints));
    fields_[payMoney]->controller()->setText(points_.payMoney ? roundToTotal(*points_.payMoney) : QString());
    fields_[payRate]->controller()->setText(percentOf(points_.payRate));
    fields_[remindDays]->controller()->setText(pointsWhole(points_.remindDays));
    comment_->controller()->setText(points_.comment);
    // The ticks are set last, from the complete record.
    redraw();
}

void PointsInfoPage::redraw() {
    // Nothing can be ticked before buildBody() has made the boxes.
    if (boxes_.isEmpty())
        return;
    const QString type = points_.bonusType.value_or(QString());
    boxes_[0]->setValue(!points_.bonusType || type == QLatin1String("y"));
    boxes_[1]->setValue(!points_.bonusType || type == QLatin1String("d"));
    boxes_[2]->setValue(points_.repeatOtherPromote);
    // This box and the next test opposite conditions, so just one is ticked. A missing expiry
    // counts as not permanent.
    boxes_[3]->setValue(points_.expireMonth == Opt<qint64>(0));
    boxes_[4]->setValue(points_.expireMonth != Opt<qint64>(0));
    // A missing permission shows as ticked, here and for the reminder.
    boxes_[5]->setValue(points_.payPermit.value_or(true));
    boxes_[6]->setValue(points_.remindPermit.value_or(true));
    // The status choices once the record has a status.
    if (points_.status && !status_) {
        // Made only once, as status_ is set from then on. The status is used as the index of the
        // choice: 0 is 停用 and 1 is 启用.
        const QPointer<PointsInfoPage> self(this);
        status_ = new CheckBoxList({.items = {QStringLiteral("停用"), QStringLiteral("启用")},
                                    .selectIndex = int(*points_.status),
                                    .onChanged = [self](const QList<int> &chosen) {
                                        if (self && !chosen.isEmpty())
                                            self->points_.status = chosen.first();
                                    },
                                    .textStyle = TST::body(),
                                    .titleWidth = 0});
        status_->setObjectName(QStringLiteral("statusChoices"));
        // Position 1 is right after the label. The cast is unchecked, so statusRow_ must keep a
        // horizontal box layout.
        static_cast<QHBoxLayout *>(statusRow_->layout())->insertWidget(1, status_, 0, Qt::AlignVCenter);
    }
}

QCoro::Task<> PointsInfoPage::save() {
    // Before a good load points_ holds only defaults, and saving them would replace the stored
    // programme. saving_ stops a second press during the request.
    if (!loaded_ || saving_)
        co_return;
    // The limit counts only when a goods scope is set, and a list of exactly kMaxGoods still
    // passes.
    if (rules_->scope() > 0 && rules_->goodsList.size() > PromoteRules::kMaxGoods) {
        Toast::show(QString::fromUtf8(PromoteRules::kTooManyGoods));
        co_return;
    }
    const QPointer<PointsInfoPage> self(this);
    saving_ = true;
    // Lives until the coroutine ends on whichever path. It is given the QPointer because the page
    // may be gone by then.
    login_parts::BusyReset<PointsInfoPage> reset{self, &PointsInfoPage::saving_};
    const bool amountRule = points_.bonusType == Opt<QString>(QStringLiteral("y"));
    // Only the chosen rule's row is read. With "y", 100 and 5 in the amount row are sent, and
    // whatever the order row holds is ignored.
    points_.bonusTotal = strToInt(fields_[amountRule ? amountTotal : orderTotal]->text());
    points_.bonusPoints = strToInt(fields_[amountRule ? amountPoints : orderPoints]->text());
    points_.payPoints = strToInt(fields_[payPoints]->text());
    points_.payMoney = strToDouble(fields_[payMoney]->text());
    // The field holds percent and the record a fraction: "20" is stored as 0.2, which percentOf()
    // turns back into "20".
    points_.payRate = strToDouble(fields_[payRate]->text()) / 100;
    points_.remindDays = strToInt(fields_[remindDays]->text());
    points_.comment = comment_->text();
    // rules_ was given the address of tpList_, not of the record's field, so the record gets the
    // current customer types here.
    points_.tpList = tpList_.value_or(QString());
    using Json = nlohmann::ordered_json;
    // An explicit array, so that an empty goods list is sent as [] and not as null.
    Json ids = Json::array();
    for (int id : rules_->goodsToSend())
        ids.push_back(id);
    Json body{{"points", points_.toJson()}, {"goods_id_list", std::move(ids)}};
    auto sending = promote_fields::send(Method::POST, QStringLiteral("mall/points/config"), std::move(body));
    // The wait comes first in the condition, so self is tested after it. A refused save leaves the
    // page open with its entries.
    if (!co_await std::move(sending) || !self)
        co_return;
    Toast::show(QStringLiteral("保存成功！"));
    Routes::inst().back(true);
}
