/*
 * Edits one coupon and sends it to the server, with a set of field, row, card and sending helpers
 * in promote_fields that carry no coupon state of their own. The constructor fills in defaults,
 * buildBody() creates widgets whose callbacks write each edit straight into coupon_, begin_ or
 * end_, and redraw() pushes the derived texts and picker range back out. save() therefore reads
 * those members, not the widgets: it checks them, turns the two days into text, and sends coupon
 * and goods ids together. The goods ids live in rules_, which loads them and supplies the list to
 * send. Callbacks and coroutines hold the page through a QPointer, since it may be destroyed while
 * a request or dialog is pending.
 */
#include "pages/mall/promote/coupon_info_page.h"

#include "forms/login/login_parts.h"
#include "network/dio_utils.h"
#include "pages/mall/promote/promote_rules.h"
#include "util/date_utils.h"
#include "util/firm.h"
#include "util/pub_function.h"
#include "util/theme.h"
#include "util/toast.h"
#include "widgets/button/ex_icon_button.h"
#include "widgets/dialog/dialog_function.h"
#include "widgets/editor/date_selector.h"
#include "widgets/editor/text_editor.h"
#include "widgets/layout/flex_list.h"
#include "widgets/paint/decorated_box.h"
#include "widgets/routes/routes.h"
#include "widgets/text/super_rich_text.h"

#include <QHBoxLayout>
#include <QPointer>
#include <QRegularExpression>
#include <QVBoxLayout>
#include <algorithm>

// ---- the fields shared by the promotion editors ----

TextEditor *promote_fields::numberField(std::function<void(const QString &)> onChanged, const QString &text,
                                        int maxLength, std::optional<int> places, Qt::Alignment align,
                                        const QString &hint) {
    TextEditorArgs args{.iniValue = text, .onChanged = std::move(onChanged), .hintText = hint,
                        .style = TST::body(), .textAlign = align, .maxLength = maxLength};
    // The test is for presence, not value, so 0 places still takes the decimal branch; leaving
    // places out gives a whole-number field.
    if (places) {
        args.keyboardType = KeyboardType::decimal;
        args.decimalPlaces = *places;
    } else {
        args.keyboardType = KeyboardType::number;
        // The pattern matches digits alone, so a sign or a decimal point is not part of an
        // accepted entry.
        args.inputFormatters = QList<InputFormatter>{allowFormatter(QRegularExpression(QStringLiteral("[0-9]+")))};
    }
    return new TextEditor(std::move(args));
}

// Empty text becomes no value rather than 0, which lets save() tell an emptied field from a typed
// zero.
std::optional<qint64> promote_fields::wholeOf(const QString &text) {
    if (text.isEmpty())
        return std::nullopt;
    return strToInt(text);
}

std::optional<double> promote_fields::decimalOf(const QString &text) {
    if (text.isEmpty())
        return std::nullopt;
    return strToDouble(text);
}

// Falls back to 2 places while no firm configuration is loaded.
int promote_fields::totalPlaces() { return Firm::config ? Firm::config->decimalTotal.get() : 2; }

QWidget *promote_fields::label(const QString &text, int width, bool bold) {
    auto *t = textView(text, bold ? TST::bodyBold() : TST::body());
    // A width of 0 leaves the label at its natural size, as for trailing units; a fixed width
    // lines up the leading labels of a card.
    if (width > 0)
        t->setFixedWidth(width);
    return t;
}

// Lays the parts out left to right and makes them children of the returned widget. stretch is
// matched by index and may be shorter than parts, the missing entries counting as 0. With {0, 1,
// 0} the middle part takes all the spare width.
QWidget *promote_fields::row(const QList<QWidget *> &parts, const QList<int> &stretch) {
    auto *w = new QWidget;
    auto *h = new QHBoxLayout(w);
    h->setContentsMargins(10, 5, 10, 5);
    h->setSpacing(0);
    bool stretched = false;
    for (int i = 0; i < parts.size(); ++i) {
        h->addWidget(parts[i], stretch.value(i, 0), Qt::AlignVCenter);
        stretched = stretched || stretch.value(i, 0) > 0;
    }
    // When no part stretches, a trailing spacer takes the spare width and keeps the parts packed
    // to the left.
    if (!stretched)
        h->addStretch(1);
    return w;
}

QWidget *promote_fields::card(const QList<QWidget *> &rows) {
    auto *column = new QWidget;
    auto *v = new QVBoxLayout(column);
    v->setContentsMargins(0, 0, 0, 0);
    v->setSpacing(0);
    for (QWidget *r : rows)
        v->addWidget(r);
    BoxDecoration look;
    look.color = ThemeColor::card();
    look.radius = Radii::all(9);
    return new DecoratedBox(column, {.decoration = look, .padding = Insets::symmetric(0, 8), .margin = Insets::all(10)});
}

// save is an output: it receives the new button before the list is built, so the caller can keep a
// pointer to it.
QList<QWidget *> promote_fields::saveActions(QWidget *page, std::function<void()> onSave, QWidget *&save) {
    save = login_parts::saveButton(std::move(onSave));
    return {save, login_parts::closeButton(page)};
}

QCoro::Task<bool> promote_fields::send(Method method, QString url, nlohmann::ordered_json body) {
    FetchArgs args{.method = method, .url = std::move(url), .postParam = std::move(body), .getParam = QueryParams{}};
    const auto reply = co_await DioUtils::instance().fetch<>(std::move(args));
    // Success needs both a completed request and a reply code of 0; a reply that arrives with
    // another code counts as failure.
    co_return reply.ok() && reply.code == 0;
}

// ---- the coupon editor ----

namespace coupon_info_page {
namespace {

QString couponNumber(std::optional<qint64> v) { return v ? QString::number(*v) : QString(); }

// Has three outcomes: absent text gives the `absent` day, readable text gives its day with the
// time of day dropped, and unreadable text gives no day. A new coupon without an end date thus
// gets the default, while a malformed one shows the hint to choose a range.
std::optional<QDate> couponDayOf(const Opt<QString> &text, QDate absent) {
    if (!text)
        return absent;
    try {
        if (const auto t = strToTime(text))
            return t->date();
    } catch (...) {
        // a stored day of another form opens empty
    }
    return std::nullopt;
}

QString couponDayText(QDate d) { return d.toString(QStringLiteral("yyyy-MM-dd")); }

// A stored day the picker does not offer (10,000 days ahead) opens it at its nearest one.
QDate couponPickerDay(QDate d) { return std::clamp(d, DateRangeSelector::kFirstDate, DateRangeSelector::lastDate()); }

} // namespace
} // namespace coupon_info_page

using namespace coupon_info_page;
using promote_fields::label;
using promote_fields::row;

CouponInfoPage::CouponInfoPage(CouponListData coupon, QWidget *parent)
    : InfoPageState(parent), coupon_(std::move(coupon)), rules_(new PromoteRules(coupon_, this)) {
    setObjectName(QStringLiteral("CouponInfoPage"));
    // Read once, so both defaults count from the same day even if midnight passes in between.
    const QDate today = Clock::today();
    begin_ = couponDayOf(coupon_.beginDate, today);
    end_ = couponDayOf(coupon_.endDate, today.addDays(30));
    // Fills in an absent limit on opening only; if the user empties the field later, it stays
    // unset and save() refuses it.
    if (!coupon_.tpLimit)
        coupon_.tpLimit = 1;
    if (coupon_.name.value_or(QString()).isEmpty())
        coupon_.name = QStringLiteral("满减券");
}

CouponInfoPage::~CouponInfoPage() = default;

// The page keeps no copy of the goods ids: this and save() both read the list held by rules_.
const QList<int> &CouponInfoPage::goodsList() const { return rules_->goodsList; }

QCoro::Task<> CouponInfoPage::loadData() {
    auto loading = rules_->loadGoods(QStringLiteral("mall/coupon/id_list"));
    co_await std::move(loading);
}

QList<QWidget *> CouponInfoPage::buildHeaderActions() {
    const QPointer<CouponInfoPage> self(this);
    return promote_fields::saveActions(this, [self] {
        // Dropping the task does not cancel it: a QCoro task starts at once and runs on by itself,
        // and save() guards against a second press.
        if (self)
            (void)self->save();
    }, save_);
}

QString CouponInfoPage::claimText() const {
    // Absent counts are taken as 0. With 100 issued and 30 claimed the text reports 30 claimed and
    // 70 left; the issued number is the one being edited, not the one last saved.
    const qint64 claimed = coupon_.tpCount.value_or(0), issued = coupon_.stock.value_or(0);
    return QStringLiteral("已被领取%1张, 剩余%2张").arg(claimed).arg(issued - claimed);
}

// Each field starts from coupon_ and writes back on every change, so no separate step gathers the
// input before saving.
QWidget *CouponInfoPage::buildBody() {
    const QPointer<CouponInfoPage> self(this);
    const int places = promote_fields::totalPlaces();
    // An emptied field is no value, whatever it held before.
    name_ = new TextEditor({.showClear = true,
                            .iniValue = coupon_.name.value_or(QString()),
                            .onChanged = [self](const QString &t) {
                                if (self)
                                    self->coupon_.name = t;
                            },
                            .hintText = QStringLiteral("请输入"),
                            .style = TST::body()});
    name_->setObjectName(QStringLiteral("couponName"));
    // An absent amount opens as an empty field instead of a zero.
    const auto amount = [](const Opt<double> &v, int) { return v ? roundToTotal(*v) : QString(); };
    reach_ = promote_fields::numberField(
        [self](const QString &t) {
            if (self)
                self->coupon_.reach = promote_fields::decimalOf(t);
        },
        amount(coupon_.reach, places), 10, places, Qt::AlignLeft);
    reach_->setObjectName(QStringLiteral("couponReach"));
    reduce_ = promote_fields::numberField(
        [self](const QString &t) {
            if (self)
                self->coupon_.reduce = promote_fields::decimalOf(t);
        },
        amount(coupon_.reduce, places), 10, places, Qt::AlignRight);
    reduce_->setObjectName(QStringLiteral("couponReduce"));
    stock_ = promote_fields::numberField(
        [self](const QString &t) {
            if (!self)
                return;
            self->coupon_.stock = promote_fields::wholeOf(t);
            // The remaining count in the claim text depends on the stock, so it is rebuilt once
            // the new stock is stored.
            self->redraw();
        },
        couponNumber(coupon_.stock), 8, std::nullopt, Qt::AlignLeft, QStringLiteral("请输入本次发放张数"));
    stock_->setObjectName(QStringLiteral("couponStock"));
    limit_ = promote_fields::numberField(
        [self](const QString &t) {
            if (self)
                self->coupon_.tpLimit = promote_fields::wholeOf(t);
        },
        couponNumber(coupon_.tpLimit), 3, std::nullopt, Qt::AlignLeft);
    limit_->setObjectName(QStringLiteral("couponLimit"));
    claim_ = textView(claimText(), TST::hint());
    claim_->setObjectName(QStringLiteral("couponClaims"));

    dates_ = new DateRangeSelector({.onChanged = [self](const DateRange &range) {
                                        if (!self)
                                            return;
                                        self->begin_ = range.start;
                                        self->end_ = range.end;
                                        self->redraw();
                                    },
                                    // the page's own days, also those the picker does not offer
                                    .builder = [self](const QString &, const QString &) -> QWidget * {
                                        // Draws from begin_ and end_ and ignores the texts the
                                        // picker passes in, because those may come from a range
                                        // clamped to what the picker offers. One missing day is
                                        // enough to show the hint.
                                        if (!self || !self->begin_ || !self->end_)
                                            return textView(QStringLiteral("请选择日期范围"), TST::hint());
                                        return textView(couponDayText(*self->begin_) + QStringLiteral("  至  ") + couponDayText(*self->end_),
                                                        TST::body());
                                    },
                                    .showClear = false});
    dates_->setObjectName(QStringLiteral("couponDates"));
    clear_ = new ExIconButton({.icon = 59136,
                               .text = nullptr,
                               .onPressed = [self] {
                                   if (!self)
                                       return;
                                   // Clearing both days is a valid state, not an error: save()
                                   // then puts in today and a day 10,000 days ahead.
                                   self->begin_.reset();
                                   self->end_.reset();
                                   self->redraw();
                               },
                               .padding = Insets::all(3),
                               .iconPadding = Insets{},
                               .iconSize = 20,
                               .color = ThemeColor::hint()});
    clear_->setObjectName(QStringLiteral("couponDatesClear"));

    QWidget *card = promote_fields::card(
        {row({label(QStringLiteral("名称"), 80), name_}, {0, 1}),
         row({label(QStringLiteral("满"), 80), reach_, label(QStringLiteral("元，减"), 60), reduce_,
              label(QStringLiteral("  元"), 0)},
             {0, 1, 0, 1, 0}),
         row({label(QStringLiteral("发放张数"), 80), stock_, sizedBox(10, 0), claim_}, {0, 1, 0, 0}),
         row({label(QStringLiteral("限领"), 80), limit_, label(QStringLiteral("张/人"), 0)}, {0, 1, 0}),
         row({label(QStringLiteral("有效期"), 85), dates_, clear_}, {0, 1, 0})});
    card->setObjectName(QStringLiteral("couponCard"));
    auto *body = new QWidget;
    auto *col = new QVBoxLayout(body);
    col->setContentsMargins(0, 0, 0, 0);
    col->addWidget(card);
    col->addStretch();
    // Must follow the creation of dates_, which gets its range here and not from its constructor
    // arguments.
    redraw();
    return body;
}

// Brings the claim text and picker in line with the members; the null checks let it run before the
// body exists.
void CouponInfoPage::redraw() {
    if (claim_)
        claim_->setText(claimText());
    if (dates_) {
        // Clamps copies only, so begin_ and end_ keep their real days for display and saving. The
        // max keeps the range from running backwards: a stored begin on the 10th with an end on
        // the 5th reaches the picker as the 10th to the 10th.
        if (begin_ && end_)
            dates_->setRange(couponPickerDay(*begin_).startOfDay(), std::max(couponPickerDay(*begin_), couponPickerDay(*end_)).startOfDay());
        else
            dates_->setRange(std::nullopt, std::nullopt);
    }
}

QCoro::Task<> CouponInfoPage::save() {
    if (saving_)
        co_return;
    const QList<int> &goods = rules_->goodsList;
    // The first failing check decides the message, so a coupon limited to chosen goods with none
    // picked reports the goods even if the amounts are empty too. A goods type of 0 or none
    // accepts an empty list.
    const QString refusal = coupon_.selectGoodsType.value_or(0) > 0 && goods.isEmpty() ? QStringLiteral("商品不能为空！")
                            : goods.size() > kMaxGoods                              ? QStringLiteral("商品限定不能超过999个")
                            : !coupon_.reach                                        ? QStringLiteral("满多少元不能为空！")
                            : !coupon_.reduce                                       ? QStringLiteral("减多少元不能为空！")
                            : !coupon_.stock                                        ? QStringLiteral("库存张数不能为空")
                            : !coupon_.tpLimit                                      ? QStringLiteral("限领张数不能为空")
                                                                                    : QString();
    if (!refusal.isEmpty()) {
        Toast::show(refusal);
        co_return;
    }
    const QPointer<CouponInfoPage> self(this);
    saving_ = true;
    // Lives in the coroutine frame and so is destroyed on every way out below, a failed send
    // included. It holds the QPointer because the page may be gone by then.
    login_parts::BusyReset<CouponInfoPage> reset{self, &CouponInfoPage::saving_};
    const QDate today = Clock::today();
    // Must be set before coupon_.toJson() is called. The begin day counts from its first second
    // and the end day through its last. begin_ and end_ themselves stay unset if cleared, so a
    // retry works the defaults out again.
    coupon_.beginDate = couponDayText(begin_.value_or(today)) + QStringLiteral(" 00:00:00");
    coupon_.endDate = couponDayText(end_.value_or(today.addDays(10000))) + QStringLiteral(" 23:59:59");
    using Json = nlohmann::ordered_json;
    // Created as an array explicitly, since a default Json is null and an empty goods list would
    // otherwise be sent as null instead of [].
    Json ids = Json::array();
    for (int id : rules_->goodsToSend())
        ids.push_back(id);
    // A new coupon sends a null id and goes out by POST; one with an id is updated by PUT.
    Json body{{"id", coupon_.id ? Json(*coupon_.id) : Json()}, {"coupon", coupon_.toJson()}, {"goods_id_list", std::move(ids)}};
    auto sending = promote_fields::send(coupon_.id ? Method::PUT : Method::POST, QStringLiteral("mall/coupon/info"), std::move(body));
    // The page is tested after the await, before anything else touches it. On failure the page
    // stays open with its input intact.
    if (!co_await std::move(sending) || !self)
        co_return;
    Toast::show(QStringLiteral("保存成功！"));
    Routes::inst().back(true);
}

// Does not leave by itself: it starts the question, and askToLeave() does the leaving once
// confirmed.
void CouponInfoPage::onCancelInfo() { (void)askToLeave(); }

QCoro::Task<> CouponInfoPage::askToLeave() {
    // A second cancel while the dialog is open is ignored, so the questions do not stack up.
    if (asking_)
        co_return;
    const QPointer<CouponInfoPage> self(this);
    asking_ = true;
    login_parts::BusyReset<CouponInfoPage> reset{self, &CouponInfoPage::asking_};
    auto asking = showConfirmDialog(QStringLiteral("确认放弃输入的内容吗？"));
    const bool leave = co_await std::move(asking);
    // The base version is named explicitly; a plain onCancelInfo() would reach this class's
    // override and ask again.
    if (self && leave)
        self->InfoPageState::onCancelInfo();
}
