/*
 * Turns one set of fetched totals into a title row and a row of clickable tiles, each holding
 * three labelled figures. The constructor makes two empty containers, draws once from default
 * figures and then starts a load. loadDesktopTotal stores an accepted reply in data_ and calls
 * showFigures, which replaces the old content with widgets built from data_. Later, one
 * notification redraws what is held and the other fetches again.
 */
#include "forms/home/top_total_widget.h"
#include "forms/report/stock/stock_query_form.h"

#include "forms/form_stand_ins.h"
#include "forms/report/finance/finance_cash_form.h"
#include "forms/report/bill/bill_total_form.h"
#include "model/home_model.h"
#include "util/device_utils.h"
#include "util/firm.h"
#include "util/home_theme.h"
#include "util/pub_function.h"
#include "util/state_notify.h"
#include "widgets/button/ex_icon_button.h"
#include "widgets/layout/flex_list.h"
#include "widgets/routes/form_routes.h"
#include "widgets/text/money_text.h"
#include "widgets/text/super_rich_text.h"

#include <QHBoxLayout>
#include <QPointer>
#include <QVBoxLayout>

namespace {

// A row of kind amount needs money set, because figureView reads through it. The other two kinds
// leave it null and have their field fixed in figureView.
struct TotalRow {
    const char *label;
    Opt<double> DesktopTotalData::*money = nullptr; // a money figure
    enum Kind { amount, quantity, count } kind = amount;
};

// One figure row: the text at the left taking the free width, the figure after it.
QWidget *homeLabel(const QString &label, QWidget *figure, const TextStyle &style) {
    auto *name = textView(label, style);
    name->setObjectName(QStringLiteral("totalLabel"));
    figure->setObjectName(QStringLiteral("totalFigure"));
    auto *row = new QWidget;
    row->setObjectName(QStringLiteral("totalRow"));
    // figureText finds the row by this property and the figure by its object name, so a change
    // here has to be made there too.
    row->setProperty("label", label);
    auto *l = new QHBoxLayout(row);
    l->setContentsMargins(0, 0, 0, 0);
    l->setSpacing(4);
    l->addWidget(name, 1);
    l->addWidget(figure, 0);
    return row;
}

// The kind is tested before row.money is used, since that pointer is null for quantity and count.
// An absent figure is shown as 0.
QWidget *figureView(const DesktopTotalData &d, const TotalRow &row, const TextStyle &style) {
    if (row.kind == TotalRow::amount) {
        return new TotalLabel({.total = (d.*row.money).value_or(0), .style = style, .align = 2});
    }
    const QString text = row.kind == TotalRow::quantity ? roundToQty(d.stockQty.value_or(0))
                                                        : doubleToStr(roundTo(qint64(d.warnCount.value_or(0)), 0));
    return new SuperRichText({}, text, {.style = style, .textAlign = Qt::AlignRight, .fitWidth = true});
}

void openReport(QWidget *screen, const QString &route, RouteArgs arguments) {
    auto opening = FormRoutes::newTab(screen, route, {.arguments = std::move(arguments)});
    Q_UNUSED(opening);
}

} // namespace

TopTotalWidget::TopTotalWidget(QWidget *parent) : QWidget(parent) {
    setObjectName(QStringLiteral("TopTotalWidget"));
    auto *l = new QVBoxLayout(this);
    l->setContentsMargins(10, 8, 10, 5);
    l->setSpacing(6);
    // Both containers need their layouts before the first showFigures, which casts layout() to
    // QHBoxLayout and fills it.
    header_ = new QWidget;
    new QHBoxLayout(header_);
    header_->layout()->setContentsMargins(0, 0, 0, 0);
    l->addWidget(header_);
    row_ = new QWidget;
    new QHBoxLayout(row_);
    row_->layout()->setContentsMargins(0, 0, 0, 0);
    row_->layout()->setSpacing(10);
    l->addWidget(row_);
    showFigures();
    // New decimals and colours apply to the figures held; no server call.
    StateNotify::inst().listen(QStringLiteral("refreshHomePage"), this, [this](const QVariant &) { showFigures(); });
    // A bill posted, rolled back or deleted moves the figures: ask again.
    StateNotify::inst().listen(kRefreshHomeBlock, this, [this](const QVariant &) { (void)loadDesktopTotal(); });
    (void)loadDesktopTotal();
}

// Both listeners capture this, so they are withdrawn under the names they were registered with.
TopTotalWidget::~TopTotalWidget() {
    StateNotify::inst().cancel(QStringLiteral("refreshHomePage"), this);
    StateNotify::inst().cancel(kRefreshHomeBlock, this);
}

QCoro::Task<> TopTotalWidget::loadDesktopTotal() {
    QPointer<TopTotalWidget> self(this);
    // The number is taken before the wait and compared after it. If refresh is pressed while load
    // 1 waits, generation_ becomes 2, so reply 1 compares 1 with 2 and is dropped even if it
    // arrives last.
    const int generation = ++generation_;
    auto fetching = HomeModel::desktopTotal();
    auto data = co_await fetching;
    // A newer load has been asked for, or the strip is gone; a failure keeps what was shown.
    if (!self || generation != self->generation_ || !data)
        co_return;
    self->data_ = std::move(data);
    self->showFigures();
}

void TopTotalWidget::showFigures() {
    static const TotalRow kRows[4][3] = {
        {{"今日进货", &DesktopTotalData::todayPurTotal}, {"昨日进货", &DesktopTotalData::yesterdayPurTotal},
         {"七日进货", &DesktopTotalData::sevenPurTotal}},
        {{"库存总额", &DesktopTotalData::stockTotal}, {"库存数量", nullptr, TotalRow::quantity},
         {"库存预警", nullptr, TotalRow::count}},
        {{"今日销售", &DesktopTotalData::todaySaleTotal}, {"昨日销售", &DesktopTotalData::yesterdaySaleTotal},
         {"七日销售", &DesktopTotalData::sevenSaleTotal}},
        {{"今日结余", &DesktopTotalData::balanceTotal}, {"今日收入", &DesktopTotalData::receiptTotal},
         {"今日支出", &DesktopTotalData::payTotal}},
    };
    // looks, opens and kRows share the index i: 0 purchase, 1 stock, 2 sales, 3 money. Reordering
    // one means reordering all three.
    const HomeColor::Tile looks[4] = {HomeColor::purchaseTile(), HomeColor::stockTile(), HomeColor::saleTile(),
                                      HomeColor::moneyTile()};
    // Each opens its report under the module that lists it with these arguments.
    const std::function<void()> opens[4] = {
        [] { openReport(new BillTotalForm(1), QStringLiteral("BillTotalForm"), Json{{"typeId", 1}}); },
        [] { openReport(new StockQueryForm(), QStringLiteral("StockQueryForm"), std::nullopt); },
        [] { openReport(new BillTotalForm(4), QStringLiteral("BillTotalForm"), Json{{"typeId", 4}}); },
        [] { openReport(new FinanceCashForm(), QStringLiteral("FinanceCashForm"), std::nullopt); },
    };
    // The title row in the current look.
    auto *hl = static_cast<QHBoxLayout *>(header_->layout());
    // showFigures runs many times on the same layout, so the former title and button go first;
    // refresh_ then points to the new button.
    clearLayout(hl);
    auto *title = textView(QStringLiteral("经营统计"), TST::contentBold());
    title->setObjectName(QStringLiteral("totalTitle"));
    refresh_ = new ExIconButton({.icon = kRefreshIcon, .text = nullptr,
                                 .onPressed = [this] { (void)loadDesktopTotal(); },
                                 .iconSize = 18, .color = ThemeColor::hint(), .tooltip = QStringLiteral("刷新")});
    refresh_->setObjectName(QStringLiteral("totalRefresh"));
    hl->addWidget(title);
    hl->addWidget(refresh_);
    hl->addStretch(1);
    const DesktopTotalData shown = data_.value_or(DesktopTotalData());
    // Deletion waits for the event loop, so a tile whose press is still being handled stays valid
    // until then. Qt takes a destroyed widget out of its layout by itself.
    for (ExIconButton *t : std::as_const(tiles_))
        t->deleteLater();
    tiles_.clear();
    auto *row = static_cast<QHBoxLayout *>(row_->layout());
    for (int i = 0; i < 4; ++i) {
        // Skipping keeps i tied to the tables. On a pad tiles_ holds three entries, and tiles_[1]
        // is the sales tile with its "tile" property at 2, so a list position is not a table
        // index.
        if (i == 1 && DeviceUtils::isPad())
            continue;
        const TextStyle first{.fontSize = 14.2, .fontWeight = 700, .color = looks[i].figure};
        const TextStyle rest{.fontSize = 13, .color = looks[i].figure};
        auto *column = new QWidget;
        auto *cl = new QVBoxLayout(column);
        cl->setContentsMargins(0, 0, 0, 0);
        cl->setSpacing(2);
        for (int r = 0; r < 3; ++r) {
            const TextStyle &style = r == 0 ? first : rest;
            cl->addWidget(homeLabel(QString::fromUtf8(kRows[i][r].label), figureView(shown, kRows[i][r], style), style));
            if (r == 0)
                cl->addSpacing(10);
        }
        auto *tile = new ExIconButton({.text = column, .onPressed = opens[i], .padding = Insets::all(5),
                                       .backgroundColor = looks[i].ground, .borderRadius = Radii::all(10),
                                       .fillContent = true});
        tile->setObjectName(QStringLiteral("totalTile"));
        tile->setProperty("tile", i);
        // The ignored width hint and the equal stretch give the tiles the same width however long
        // their figures are: in a row 830 wide, four tiles share 800 after three gaps of 10, so
        // 200 each.
        tile->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
        row->addWidget(tile, 1);
        tiles_.append(tile);
    }
}

// Reads the text back from the built widgets rather than from data_. tile must not be null; a
// label that no row carries gives an empty string.
QString TopTotalWidget::figureText(const QWidget *tile, const QString &label) {
    for (const QWidget *row : tile->findChildren<QWidget *>(QStringLiteral("totalRow")))
        if (row->property("label").toString() == label) {
            const QWidget *figure = row->findChild<QWidget *>(QStringLiteral("totalFigure"));
            // A quantity or count figure is itself a SuperRichText, while for an amount the text
            // is looked for among the children of the TotalLabel.
            if (const auto *t = qobject_cast<const SuperRichText *>(figure))
                return t->shownText();
            if (const auto *t = figure ? figure->findChild<SuperRichText *>() : nullptr)
                return t->shownText();
        }
    return {};
}
