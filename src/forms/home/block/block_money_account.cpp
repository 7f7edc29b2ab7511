/*
 * Shows today's receipts and payments per account as a strip of coloured cards that scrolls
 * sideways. loadData fixes the day's range and loadAcntList fetches the rows for it; rebuild()
 * then leads to buildBody, which makes one card per row. A tap on a card opens the account's
 * detail for that same range, as a page or, in the desktop app, as a tab. The cards have no size
 * of their own: fitCards sets it once after building and again through eventFilter when the
 * strip's viewport is resized.
 */
#include "forms/home/block/block_money_account.h"

#include "entity/report/finance_total_entity.h"
#include "forms/form_stand_ins.h"
#include "forms/report/finance/finance_cash_form.h"
#include "forms/report/finance/finance_detail_form.h"
#include "forms/home/block/block_parts.h"
#include "pages/report/finance/finance_cash_page.h"
#include "pages/report/finance/finance_detail_page.h"
#include "util/env.h"
#include "widgets/routes/routes.h"
#include "model/home_model.h"
#include "util/date_utils.h"
#include "util/firm.h"
#include "util/home_theme.h"
#include "util/num_util.h"
#include "util/pub_function.h"
#include "widgets/button/ex_icon_button.h"
#include "widgets/ex_icon.h"
#include "widgets/list/tap_box.h"
#include "widgets/paint/decorated_box.h"
#include "widgets/routes/form_routes.h"
#include "widgets/text/super_rich_text.h"

#include <QEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QPointer>
#include <QScrollArea>
#include <QScrollBar>
#include <QVBoxLayout>
#include <cmath>

namespace block_money_account {

constexpr int kMoreArrow = 59148;
constexpr int kStripHeight = 160;

QColor white(double opacity) {
    QColor c(Qt::white);
    c.setAlphaF(opacity);
    return c;
}

// A figure in bold white, dimmed when it is 0.
SuperRichText *figure(double value, const QString &name) {
    // The sign is dropped, as the labels above already tell receipts from payments. Dimming looks
    // at the exact value, so a tiny amount stays bright even if its rounded text reads 0.
    auto *t = figureView(roundToTotal(std::abs(value)),
                       {.fontSize = 14.2, .fontWeight = 700, .color = value == 0 ? white(0.6) : QColor(Qt::white)});
    t->setObjectName(name);
    return t;
}

} // namespace block_money_account

BlockMoneyAccount::BlockMoneyAccount(QWidget *parent) : HomeBlockState(parent) { BlockParts::followLook(this); }

// The whole code has to match; a longer code that starts with one of these, or an empty one, gets
// the last icon.
int BlockMoneyAccount::getSubjectIcon(const QString &subjectCode) {
    if (subjectCode == QLatin1String("1001"))
        return 59268;
    if (subjectCode == QLatin1String("1002"))
        return 58938;
    if (subjectCode == QLatin1String("1003"))
        return 58950;
    return 59038;
}

QCoro::Task<> BlockMoneyAccount::loadData() {
    countLoad();
    // Read once for both ends, so midnight cannot fall between them and stretch the range over two
    // days.
    const QDateTime now = Clock::now();
    start_ = TimeUtils::dayStart(now);
    end_ = TimeUtils::dayEnd(now);
    auto loading = loadAcntList();
    co_await loading;
}

QCoro::Task<> BlockMoneyAccount::loadAcntList() {
    QPointer<BlockMoneyAccount> self(this);
    // Numbers this request. If a second load starts while the first one waits, generation_ moves
    // from 1 to 2 and the first reply is dropped, whichever comes in first.
    const int gen = ++generation_;
    auto loading = HomeModel::moneyAccount(start_, end_);
    std::optional<QList<MoneyAccountData>> rows = co_await loading;
    // `self` is tested first because generation_ is read through it. A reply without a value keeps
    // the rows shown so far, while an empty list replaces them and clears the strip.
    if (!self || gen != self->generation_ || !rows)
        co_return;
    self->rows_ = std::move(*rows);
    self->rebuild();
}

void BlockMoneyAccount::tapCard(int index) {
    if (index < 0 || index >= rows_.size())
        return;
    const MoneyAccountData &row = rows_[index];
    // A missing total counts as 0. An account with neither receipts nor payments opens nothing, as
    // the range holds no entries to show.
    const double r = row.receiptTotal.value_or(0), p = row.payTotal.value_or(0);
    if (r == 0 && p == 0)
        return;
    FinanceTotalData subject;
    subject.subjectName = row.subjectName;
    subject.subjectCode = row.subjectCode;
    // Added with the signs they come with: 300 and 120 give 420, 300 and -120 give 180.
    subject.total = NumUtil::add(r, p);
    // The default staff member's shop; 0 when there is none.
    subject.shopId = Firm::defaultOwner ? Firm::defaultOwner->shopId.value_or(0) : 0;
    if (!ENV::isDesktopApp) {
        (void)Routes::inst().to(new FinanceDetailPage(subject, start_, end_, 0));
        return;
    }
    auto opening = FormRoutes::newTab(new FinanceDetailForm(subject, start_, end_, 0),
                                      QStringLiteral("FinanceDetailForm"),
                                      {.title = row.subjectName.value_or(QString()) + QStringLiteral("明细账")});
    Q_UNUSED(opening);
}

void BlockMoneyAccount::tapMore() {
    if (!ENV::isDesktopApp) {
        (void)Routes::inst().to(new FinanceCashPage);
        return;
    }
    auto opening = FormRoutes::newTab(new FinanceCashForm(), QStringLiteral("FinanceCashForm"));
    Q_UNUSED(opening);
}

bool BlockMoneyAccount::eventFilter(QObject *o, QEvent *e) {
    // stripView_ is the viewport of the newest body, so events from an older one are passed over.
    // The event is not consumed here but goes on to the base class.
    if (e->type() == QEvent::Resize && stripView_ && o == stripView_.data())
        fitCards();
    return HomeBlockState::eventFilter(o, e);
}

void BlockMoneyAccount::fitCards() {
    if (!stripView_)
        return;
    // Three cards to the width, each a third less 5, as high as the strip
    // leaves above its scroll bar.
    const int w = std::max(1, stripView_->width() / 3 - 5);
    const int h = std::max(1, stripView_->height() - 4);
    for (QWidget *c : cards_)
        c->setFixedSize(w, h);
}

QWidget *BlockMoneyAccount::buildBody() {
    using namespace block_money_account;
    auto *body = new QWidget;
    auto *col = BlockParts::column(body, 6);
    auto *more = new ExIconButton({.icon = kMoreArrow,
                                   .text = textView(QStringLiteral("更多"), TST::caption()),
                                   .onPressed = [this] { tapMore(); },
                                   .iconSize = 14,
                                   .color = KitColor::secondaryText()});
    more->setObjectName(QStringLiteral("moneyMore"));
    col->addLayout(BlockParts::head(QStringLiteral("今日收支"), more));

    auto *row = new QWidget;
    auto *h = new QHBoxLayout(row);
    h->setContentsMargins(0, 0, 0, 0);
    h->setSpacing(5);
    // fitCards resizes whatever is in this list, so it must hold the cards of the new body alone.
    cards_.clear();
    for (int i = 0; i < rows_.size(); ++i) {
        const MoneyAccountData &m = rows_[i];
        const QString code = m.subjectCode.value_or(QString());
        auto *content = new QWidget;
        auto *cl = BlockParts::column(content, 0);
        cl->setContentsMargins(10, 10, 10, 10);
        auto *name = new SuperRichText({}, m.subjectName.value_or(QString()),
                                       {.style = TextStyle{.fontSize = 14.2, .color = QColor(Qt::white)},
                                        .maxLines = 2, .overflow = TextOverflow::ellipsis});
        name->setObjectName(QStringLiteral("moneyName"));
        cl->addWidget(name);
        cl->addSpacing(15);
        cl->addWidget(textView(QStringLiteral("收"), {.fontSize = 12, .color = white(0.72)}));
        cl->addWidget(figure(m.receiptTotal.value_or(0), QStringLiteral("moneyIn")));
        cl->addSpacing(5);
        cl->addWidget(textView(QStringLiteral("支"), {.fontSize = 12, .color = white(0.72)}));
        cl->addWidget(figure(m.payTotal.value_or(0), QStringLiteral("moneyOut")));
        cl->addStretch(1);
        const HomeColor::Gradient g = HomeColor::moneyCard(code);
        BoxDecoration d;
        d.radius = Radii::all(9);
        d.shadows = {BoxShadow{.color = ThemeColor::shadow(), .blurRadius = 5}};
        d.gradient = LinearGradient{.colors = {g.from, g.to}, .begin = {0, 0}, .end = {1, 1}};
        // The account's mark lies faint in the bottom right corner, under the texts.
        auto *face = new QWidget;
        auto *grid = new QGridLayout(face);
        grid->setContentsMargins(0, 0, 0, 0);
        auto *icon = new ExIcon(getSubjectIcon(code), {.color = white(0.2), .size = 50});
        icon->setObjectName(QStringLiteral("moneyIcon"));
        grid->addWidget(icon, 0, 0, Qt::AlignRight | Qt::AlignBottom);
        // In the same cell as the icon and added after it, so it is stacked above the icon.
        grid->addWidget(content, 0, 0);
        auto *card = new DecoratedBox(face, {.decoration = d, .margin = Insets::all(2), .takesPresses = false});
        // The index stays right because loadAcntList replaces rows_ and rebuilds without waiting
        // in between; tapCard checks the range as well.
        auto *tap = new TapBox(card, {.onPressed = [this, i] { tapCard(i); }, .shade = false});
        tap->setObjectName(QStringLiteral("moneyCard"));
        tap->setProperty("subjectCode", code);
        cards_.append(tap);
        h->addWidget(tap);
    }
    // Takes the spare width, so that one or two cards stay at the left.
    h->addStretch(1);
    strip_ = new QScrollArea;
    strip_->setObjectName(QStringLiteral("moneyStrip"));
    strip_->setFrameShape(QFrame::NoFrame);
    strip_->setWidgetResizable(true);
    strip_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    strip_->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    strip_->setFixedHeight(kStripHeight);
    strip_->setWidget(row);
    // Has to follow setWidget, which turns the background filling of its widget on. With both
    // fills off, what lies behind the strip shows between the cards.
    row->setAutoFillBackground(false);
    strip_->viewport()->setAutoFillBackground(false);
    stripView_ = strip_->viewport();
    stripView_->installEventFilter(this);
    col->addWidget(strip_);
    // The first sizing, needed because the filter reports just the resizes that come later.
    fitCards();
    return body;
}
