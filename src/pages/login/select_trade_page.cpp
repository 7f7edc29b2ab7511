/*
 * Finishes a registration by creating the firm with a name and a trade, or signs in to a demo firm
 * when the account is empty. The zone lookup starts in the constructor and runs beside the user's
 * input; zone_ is the shared marker that it has ended. loadData() fills the shared trade list and
 * rebuilds the grid once it has arrived. enterSystem() takes the chosen trade, waits for zone_,
 * then takes one of the two sign-in paths and opens the main form on success.
 */
#include "pages/login/select_trade_page.h"

#include "forms/home/main_form.h"
#include "forms/home/select_trade_form.h"
#include "forms/login/login_parts.h"
#include "forms/login/register_form.h"
#include "model/login_model.h"
#include "util/env.h"
#include "util/firm.h"
#include "util/toast.h"
#include "widgets/button/ex_icon_button.h"
#include "widgets/dialog/modal_route.h"
#include "widgets/editor/text_editor.h"
#include "util/theme.h"

#include <QLabel>
#include <QPointer>
#include <QVBoxLayout>

using namespace login_parts;

SelectTradePage::SelectTradePage(QString account, QString password, bool passwordChosen, QWidget *parent)
    : InfoPageState(parent), account_(std::move(account)), password_(std::move(password)),
      passwordChosen_(passwordChosen), zone_(std::make_shared<RouteState>()),
      nameCtrl_(new TextController(QString(), this)) {
    setObjectName(QStringLiteral("SelectTradePage"));
    // Looked up from the opening on; "进入系统" waits for it, so the firm is
    // created (or the demo entered) in the account's own zone.
    [](std::shared_ptr<RouteState> zone, QString code) -> QCoro::Task<> {
        // The lambda captures nothing and takes its values as parameters, because a coroutine
        // keeps its parameters in its own frame while captures would die with the temporary
        // lambda. The shared pointer also keeps the marker alive if the page closes before the
        // lookup ends.
        co_await LoginModel::setAvailableZone(code);
        // Set before the signal goes out, so whoever reacts to finished() already finds the marker
        // done.
        zone->done = true;
        Q_EMIT zone->finished();
    }(zone_, account_);
}

QList<QWidget *> SelectTradePage::buildHeaderActions() { return {closeButton(this)}; }

QCoro::Task<> SelectTradePage::loadData() {
    // The list is shared through Firm, so a later opening finds it filled and sends no request.
    if (!Firm::tradeList.isEmpty())
        co_return;
    QPointer<SelectTradePage> self(this);
    co_await Firm::loadTradeList();
    // trades_ is null until buildBody() has run, so both the page and the grid are checked after
    // the wait.
    if (self && self->trades_)
        self->trades_->rebuild();
}

QWidget *SelectTradePage::buildBody() {
    auto *body = new QWidget;
    auto *l = new QVBoxLayout(body);
    l->setContentsMargins(15, 15, 15, 20);
    l->setSpacing(12);
    const TextStyle bold{.fontSize = 14.2, .fontWeight = 700, .color = ThemeColor::text()};
    // Without an account no firm is created and no name is needed. name_ then stays null, while
    // nameCtrl_ exists either way and can still be read in enterSystem().
    if (!account_.isEmpty()) {
        l->addWidget(text(QStringLiteral("\u3000商户名称"), bold));
        name_ = new TextEditor({.controller = nameCtrl_, .borderColor = ThemeColor::outline(),
                                .hintText = QStringLiteral("请输入您的店铺名称或企业名称"),
                                .style = TextStyle{.fontSize = 14.2}});
        name_->setObjectName(QStringLiteral("firmNameEditor"));
        l->addWidget(name_);
        l->addSpacing(8);
    }
    l->addWidget(text(QStringLiteral("\u3000请选择你") + (account_.isEmpty() ? QStringLiteral("体验") : QStringLiteral("所属"))
                          + QStringLiteral("的行业"),
                      bold));
    // The colours are handed over as functions, so ENV::isDark is read when a colour is asked for
    // and not when the grid is built.
    trades_ = new TradeGrid({.columns = 3, .spacing = 10, .ratio = 3, .fontSize = 13.6,
                             // The light primary is near white in the dark look: a tint of the primary there.
                             .chosenFill = [] { return ENV::isDark ? tintOf(RGB::primary, 0.25) : RGB::lightPrimary; },
                             .chosenFrame = [] { return RGB::primary; },
                             .chosenText = [] { return RGB::primary; },
                             .fill = [] { return ThemeColor::card(); },
                             .frame = [] { return ThemeColor::outline(); },
                             .text = [] { return ThemeColor::text(); }});
    trades_->setObjectName(QStringLiteral("tradeGrid"));
    l->addWidget(trades_);
    feature_ = text(QString(), {.fontSize = 12, .color = KitColor::secondaryText()});
    feature_->setObjectName(QStringLiteral("featureLine"));
    feature_->hide(); // until a trade is tapped
    l->addWidget(feature_);
    connect(trades_, &TradeGrid::chosen, this, [this](int index) {
        // value() gives a default entry for an index outside the list, and a missing id becomes
        // -1, so an odd index cannot crash here. An empty line is hidden and takes no room.
        feature_->setText(SelectTradeForm::featureLine(Firm::tradeList.value(index).id.value_or(-1)));
        feature_->setVisible(!feature_->text().isEmpty());
    });
    l->addStretch(1);
    enter_ = button(QStringLiteral("进入系统"), {.fontSize = 15, .color = QColor(Qt::white)}, [this] { enterSystem(); },
                    260 - 12, 45 - 12, RGB::primary);
    enter_->setObjectName(QStringLiteral("enterButton"));
    l->addWidget(enter_, 0, Qt::AlignHCenter);
    return body;
}

// busy_ is set before the coroutine starts, so a second tap returns at once, also during the wait
// for the zone.
void SelectTradePage::enterSystem() {
    if (busy_)
        return;
    busy_ = true;
    [](QPointer<SelectTradePage> self) -> QCoro::Task<> {
        const BusyReset<SelectTradePage> reset{self, &SelectTradePage::busy_};
        const auto trade = self->trades_->selectedTradeId();
        if (!trade) {
            // Without trades there is nothing to choose: load them again.
            Toast::show(QString::fromUtf8(RegisterForm::kNoTrades));
            co_await Firm::loadTradeList();
            if (self)
                self->trades_->rebuild();
            co_return;
        }
        // Everything needed later is copied before the first wait on this path, so the sign-in no
        // longer depends on the page. A name left blank registers the account itself as the firm's
        // name.
        const QString account = self->account_;
        const QString typed = self->nameCtrl_->text();
        const QString name = typed.isEmpty() ? account : typed;
        const QString password = self->password_;
        const bool chosen = self->passwordChosen_;
        co_await ModalRoute::result(self->zone_);
        if (!self)
            co_return; // closed meanwhile: nothing is sent
        bool in = false;
        if (!account.isEmpty()) {
            in = co_await registerFirm(account, password, name, *trade, chosen);
        } else {
            auto result = co_await LoginModel::loginDemo(*trade);
            in = co_await LoginModel::LoginProcess(std::move(result));
        }
        // No check of the page here: once the request was sent, a successful sign-in opens the
        // main form even if the page was closed meanwhile.
        if (in)
            MainForm::enter();
    }(QPointer<SelectTradePage>(this));
}
