/*
 * Lets the user pick a trade and signs in to a demo of it. loadData fills the shared
 * Firm::tradeList when it is empty, rebuild makes one tag per trade, and placeTags wraps the tags
 * to the width. A press on a tag goes through selectTrade, which stores the index and trade id and
 * rebuilds, updating the feature line as well. enterSystem then signs in with the selected trade
 * and opens the main window if the login process succeeds.
 */
#include "forms/home/select_trade_form.h"

#include "forms/home/main_form.h"
#include "forms/login/login_parts.h"
#include "model/login_model.h"
#include "util/firm.h"
#include "widgets/button/ex_button.h"
#include "widgets/button/preset_buttons.h"
#include "widgets/dialog/modal_route.h"
#include "util/theme.h"

#include <QGridLayout>
#include <QResizeEvent>
#include <algorithm>
#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QVBoxLayout>

using namespace login_parts;

// Collects the texts of the table rows that list the trade, in table order. Trade 8 gets 颜色尺码,
// 批次保质期 and 多规格; an id in no row, such as -1, gets an empty list.
QStringList SelectTradeForm::tradeFeatures(qint64 id) {
    struct Feature {
        const char16_t *text;
        QList<qint64> trades;
    };
    static const QList<Feature> table{
        {u"颜色尺码", {1, 8}},
        {u"序列号", {0, 6}},
        {u"批次保质期", {0, 4, 5, 8}},
        {u"多规格", {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10}},
        {u"车型车系", {10}},
    };
    QStringList out;
    for (const auto &f : table)
        if (f.trades.contains(id))
            out.append(QString::fromUtf16(f.text));
    return out;
}

// Trade 10 reads 含有多规格、车型车系的行业特性管理. Without features the line is empty rather than a sentence with
// a gap in it.
QString SelectTradeForm::featureLine(qint64 id) {
    const QStringList f = tradeFeatures(id);
    return f.isEmpty() ? QString() : QStringLiteral("含有") + f.join(QStringLiteral("、")) + QStringLiteral("的行业特性管理");
}

SelectTradeForm::SelectTradeForm(QWidget *parent) : QWidget(parent) {
    setObjectName(QStringLiteral("SelectTradeForm"));
    // 600 wide where the window allows; the trades wrap to the width there is.
    setMaximumWidth(600);
    auto *l = new QVBoxLayout(this);
    l->setContentsMargins(20, 15, 15, 25);
    l->setSpacing(15);
    auto *head = new QHBoxLayout;
    head->addWidget(text(QStringLiteral("\u3000请选择你体验的行业"), TST::title()), 1);
    close_ = new ExIconButton({.icon = 58912, .text = nullptr, .onPressed = [this] { ModalRoute::closeOwn(this); },
                               .iconSize = 20, .color = ThemeColor::text()});
    close_->setObjectName(QStringLiteral("closeButton"));
    head->addWidget(close_);
    l->addLayout(head);
    grid_ = new QGridLayout;
    grid_->setSpacing(kGap);
    grid_->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    l->addLayout(grid_);
    feature_ = text(QString(), TST::note());
    feature_->setObjectName(QStringLiteral("featureLine"));
    l->addWidget(feature_);
    enter_ = button(QStringLiteral("进入系统"), TST::onPrimary(), [this] { enterSystem(); },
                    160, 40 - 12, accent());
    enter_->setObjectName(QStringLiteral("enterButton"));
    l->addWidget(enter_, 0, Qt::AlignHCenter);
    // Both calls come last because rebuild uses grid_ and feature_. When the trades are already
    // loaded, loadData doesn't rebuild, so the call after it is what shows them.
    loadData();
    rebuild();
}

void SelectTradeForm::loadData() {
    // The form is passed as a parameter because parameters live in the coroutine's frame, while
    // captures would die with this temporary lambda at the first wait. The zone call is awaited
    // first and also runs when the trades are already there.
    [](QPointer<SelectTradeForm> self) -> QCoro::Task<> {
        auto zoning = LoginModel::setAvailableZone(QString());
        co_await zoning;
        if (!Firm::tradeList.isEmpty())
            co_return;
        auto loading = Firm::loadTradeList();
        co_await loading;
        if (self)
            self->rebuild();
    }(QPointer<SelectTradeForm>(this));
}

// Replaces all tags, since the selected look is fixed when a tag is made. The selection itself is
// kept in selected_ and featureTrade_.
void SelectTradeForm::rebuild() {
    // A tag may be the one whose press rebuilds: it goes once the press is over.
    for (auto *t : tags_) {
        grid_->removeWidget(t);
        // Deletion waits for the event loop, so the old tag is hidden now to keep it from showing
        // among the new ones.
        t->hide();
        t->deleteLater();
    }
    tags_.clear();
    for (int i = 0; i < Firm::tradeList.size(); ++i) {
        const bool on = i == selected_;
        ExIconButton *tag = selectButton({.text = Firm::tradeList[i].name.value_or(QString()),
                                          .selected = on,
                                          .onPressed = [this, i] { selectTrade(i); },
                                          .width = kTagWidth,
                                          .height = kTagHeight});
        tag->setObjectName(on ? QStringLiteral("tradeSelected") : QStringLiteral("trade"));
        tags_.append(tag);
    }
    // No real column count is 0, so this makes placeTags lay out the new tags even when the width
    // hasn't changed.
    columns_ = 0;
    placeTags();
    feature_->setText(featureTrade_ ? featureLine(*featureTrade_) : QString());
}

void SelectTradeForm::placeTags() {
    const QMargins m = layout()->contentsMargins();
    const int room = std::max(0, width() - m.left() - m.right());
    // Each tag but the last needs a gap after it, so one gap is added to the room before dividing.
    // Were tags 100 wide and gaps 10, a room of 320 would give 330 / 110 = 3 columns. At least one
    // column is kept, however narrow the form.
    const int columns = std::max(1, (room + kGap) / (kTagWidth + kGap));
    if (columns == columns_)
        return;
    columns_ = columns;
    for (auto *t : tags_)
        grid_->removeWidget(t);
    for (int i = 0; i < tags_.size(); ++i) {
        // Fills row by row: with 3 columns, tag 7 goes to row 2, column 1, counted from 0.
        grid_->addWidget(tags_[i], i / columns, i % columns);
        tags_[i]->show();
    }
}

// Runs on every resize, but the tags move only when the number of columns changes.
void SelectTradeForm::resizeEvent(QResizeEvent *e) {
    QWidget::resizeEvent(e);
    placeTags();
}

void SelectTradeForm::selectTrade(int index) {
    if (index < 0 || index >= Firm::tradeList.size())
        return;
    selected_ = index;
    // A trade without an id becomes -1, which is in no feature row, so its feature line stays
    // empty.
    featureTrade_ = Firm::tradeList[index].id.value_or(-1);
    rebuild();
}

// Does nothing without a valid selection or while a sign-in is running, so a second press can't
// start another one.
void SelectTradeForm::enterSystem() {
    if (busy_ || selected_ < 0 || selected_ >= Firm::tradeList.size())
        return;
    busy_ = true;
    // The trade id is read before the first wait, so picking another tag meanwhile doesn't change
    // the sign-in under way. busy_ is cleared as soon as loginDemo answers, whatever the answer,
    // which lets the user try again after a failure.
    [](QPointer<SelectTradeForm> self, qint64 trade) -> QCoro::Task<> {
        auto signing = LoginModel::loginDemo(trade);
        auto result = co_await signing;
        if (self)
            self->busy_ = false;
        auto processing = LoginModel::LoginProcess(std::move(result));
        if (co_await processing)
            MainForm::enter();
    }(QPointer<SelectTradeForm>(this), Firm::tradeList[selected_].id.value_or(0));
}
