/*
 * Builds the form for the chosen goods' trade switches and turns it into one request. The switches
 * write straight into the bool members, while the limits and days stay as text in four controllers
 * owned by the page. checkBeforeAsk refuses text that wholeNumber cannot read, and requestBody
 * then converts the same text again, so the two must agree on which fields count. The switches
 * start off and the fields empty, whatever the chosen goods have now.
 */
#include "pages/base/goods/batch_edit_trade_state.h"

#include "model/goods_list_model.h"
#include "util/firm.h"
#include "util/theme.h"
#include "util/toast.h"
#include "widgets/button/switch_button.h"
#include "widgets/editor/number_editor.h"
#include "widgets/editor/text_editor.h"
#include "widgets/paint/decorated_box.h"
#include "widgets/text/super_rich_text.h"

#include <QVBoxLayout>
#include <limits>

namespace batch_edit_trade_state {
namespace {
// The marks around the second line give it the caption style; the name above keeps the content
// style. The line must not contain the mark itself, or the pairing shifts.
SuperRichText *switchTitle(const QString &name, const QString &line) {
    return new SuperRichText({MarkerText{QStringLiteral("┋"), TST::caption()}},
                             name + QStringLiteral("\n┋") + line + QStringLiteral("┋"), {.style = TST::content()});
}

QWidget *divider() {
    auto *d = new QWidget;
    d->setFixedHeight(1);
    d->setAutoFillBackground(true);
    QPalette p = d->palette();
    p.setColor(QPalette::Window, ThemeColor::divider());
    d->setPalette(p);
    return d;
}
} // namespace
} // namespace batch_edit_trade_state

namespace bets = batch_edit_trade_state;

BatchEditTradeState::BatchEditTradeState(GoodsListModel *model, QWidget *parent)
    : BatchEditFrame(model,
                     {.path = QStringLiteral("base/goods/batch_edit_trade_state"),
                      .limit = 100,
                      .shortNoun = QStringLiteral("个商品, "),
                      .longNoun = QStringLiteral("个商品, 可能比较慢, "),
                      .toast = QStringLiteral("商品状态批量修改成功！")},
                     parent),
      upper_(new TextController(QString(), this)), lower_(new TextController(QString(), this)),
      expDays_(new TextController(QString(), this)), warnDays_(new TextController(QString(), this)) {}

std::optional<int> BatchEditTradeState::wholeNumber(const QString &text) {
    const QString t = text.trimmed();
    // An empty field and a lone minus sign both count as 0, which the field titles explain as no
    // limit.
    if (t.isEmpty() || t == QLatin1String("-"))
        return 0;
    bool ok = false;
    const qlonglong v = t.toLongLong(&ok);
    // Parsing into 64 bits first lets a number too big for int be refused instead of cut off:
    // 2147483647 passes, 2147483648 does not. "-1" parses but is refused as negative, and "3.5"
    // fails to parse at all.
    if (!ok || v < 0 || v > std::numeric_limits<int>::max())
        return std::nullopt;
    return int(v);
}

QWidget *BatchEditTradeState::buildContent() {
    auto *box = new QWidget;
    auto *l = new QVBoxLayout(box);
    l->setContentsMargins(0, 0, 0, 0);
    l->setSpacing(0);
    header_ = new SuperRichText({MarkerText{QStringLiteral("┋"), TextStyle{.fontSize = 15, .fontWeight = 700,
                                                                            .color = newValueColor()}}},
                                QString(), {.style = TST::body()});
    header_->setObjectName(QStringLiteral("header"));
    l->addWidget(padded(header_, {12, 10, 12, 10}));

    auto *cardBody = new QWidget;
    auto *cl = new QVBoxLayout(cardBody);
    cl->setContentsMargins(0, 0, 0, 0);
    cl->setSpacing(0);
    // Without a loaded firm configuration the limit fields get 0 decimal places.
    const int qtyDecimals = Firm::config ? Firm::config->decimalQty.get() : 0;
    // The object name goes on the inner editor, not on the row, so a lookup by name finds the
    // field that is typed into. The day fields pass no decimal places.
    const auto numberRow = [](const QString &title, TextController *c, double width, KeyboardType keys,
                              std::optional<int> decimals, const QString &name) {
        auto *e = new SelectEditor({.keyboardType = keys,
                                    .title = new SuperRichText({MarkerText{QStringLiteral("┋"), TST::caption()}}, title,
                                                               {.style = TST::content()}),
                                    .titleWidth = width,
                                    .controller = c,
                                    .decimalPlaces = decimals});
        e->editor()->setObjectName(name);
        return e;
    };
    auto *limits = new QWidget;
    auto *ll = new QVBoxLayout(limits);
    ll->setContentsMargins(10, 0, 10, 0);
    ll->setSpacing(0);
    ll->addWidget(numberRow(QStringLiteral("库存上限\n┋即不能超过的量,0=不限制┋"), upper_, 160, KeyboardType::decimal,
                            qtyDecimals, QStringLiteral("upperLimit")));
    ll->addWidget(numberRow(QStringLiteral("库存下限\n┋即不能低于的量,0=不限制┋"), lower_, 160, KeyboardType::decimal,
                            qtyDecimals, QStringLiteral("lowerLimit")));
    auto *days = new QWidget;
    auto *dl = new QVBoxLayout(days);
    dl->setContentsMargins(10, 0, 10, 0);
    dl->setSpacing(0);
    dl->addWidget(numberRow(QStringLiteral("保质期天数\n┋0=不限制┋"), expDays_, 80, KeyboardType::number, std::nullopt,
                            QStringLiteral("expDays")));
    dl->addWidget(numberRow(QStringLiteral("预警天数\n┋0=不限制┋"), warnDays_, 80, KeyboardType::number, std::nullopt,
                            QStringLiteral("warnDays")));

    // One row of the card: value points at the page's own bool, and panel holds the number fields
    // that belong to the switch, or is null where it has none.
    struct Switch {
        QString name, line, object;
        bool *value;
        QWidget *panel;
    };
    const Switch switches[] = {
        {QStringLiteral("库存预警"), QStringLiteral("开启库存超过上限和低于下限的预警，促进更积极的补货和调度"),
         QStringLiteral("stockWarn"), &stockWarn_, limits},
        {QStringLiteral("批次"), QStringLiteral("开启食品、医药、化工等行业批次、批号管理"), QStringLiteral("batch"), &batch_,
         nullptr},
        {QStringLiteral("保质期"), QStringLiteral("管理商品保质期，商品到期预警等"), QStringLiteral("exp"), &exp_, days},
        {QStringLiteral("序列号"), QStringLiteral("开启电脑通讯行业序列号跟踪管理"), QStringLiteral("sn"), &sn_, nullptr},
    };
    bool first = true;
    for (const Switch &s : switches) {
        if (!first)
            cl->addWidget(bets::divider());
        first = false;
        // The callback outlives this loop and the local array, so it captures a copy of the
        // pointer to the member; a reference to s would dangle by the first press.
        bool *value = s.value;
        auto *row = new StatusBar({.title = bets::switchTitle(s.name, s.line),
                                   .titleWidth = 260,
                                   .value = *value,
                                   .onChanged = [value](bool on) { *value = on; },
                                   .padding = Insets::symmetric(10, 0),
                                   .onPanel = s.panel});
        row->setObjectName(s.object);
        cl->addWidget(row);
    }
    l->addWidget(new DecoratedBox(cardBody, {.decoration = {.color = ThemeColor::card()}, .takesPresses = false}));
    return box;
}

void BatchEditTradeState::refresh() {
    // header_ is null until buildContent has run, and a refresh before that does nothing. The
    // count sits between two marks, which give it the bold new-value colour.
    if (header_)
        header_->setText(QStringLiteral("你选择了 ┋") + QString::number(model() ? model()->selectedCount : 0)
                         + QStringLiteral("┋ 个商品, 批量修改..."));
}

bool BatchEditTradeState::checkBeforeAsk() {
    // The request carries whole numbers: a text that is none is refused by name, nothing is sent.
    struct Field {
        const char *name;
        TextController *text;
        // Mirrors what requestBody sends: the limits go out only while the stock warning is on,
        // the days go out even with the shelf-life switch off. So "abc" as upper limit is ignored
        // with the warning off, but "abc" as shelf-life days stops the request.
        bool used;
    };
    const Field fields[] = {{"库存上限", upper_, stockWarn_},
                            {"库存下限", lower_, stockWarn_},
                            {"保质期天数", expDays_, true},
                            {"预警天数", warnDays_, true}};
    // Stops at the first bad field, so one message is shown at a time, in the order of the list
    // above.
    for (const Field &f : fields)
        if (f.used && !wholeNumber(f.text->text())) {
            Toast::show(QString::fromUtf8(f.name) + QStringLiteral("须为0或以上的整数"));
            return false;
        }
    return true;
}

nlohmann::ordered_json BatchEditTradeState::requestBody() const {
    using Json = nlohmann::ordered_json;
    // After checkBeforeAsk has passed, the fallback to 0 is not reached for a field that is sent;
    // it keeps this method from failing when it is called without the check.
    const auto whole = [](const TextController *c) { return wholeNumber(c->text()).value_or(0); };
    // With the stock warning off both limits are sent as JSON null rather than 0, because 0 means
    // "no limit". Both branches are wrapped in Json so that the conditional has a single type.
    return Json{{"edit_all", editAll()},
                {"id_list", idList()},
                {"batch_state", batch_},
                {"exp_state", exp_},
                {"sn_state", sn_},
                {"exp_days", whole(expDays_)},
                {"warn_days", whole(warnDays_)},
                {"stock_warn", stockWarn_},
                {"upper_limit", stockWarn_ ? Json(whole(upper_)) : Json()},
                {"lower_limit", stockWarn_ ? Json(whole(lower_)) : Json()}};
}
