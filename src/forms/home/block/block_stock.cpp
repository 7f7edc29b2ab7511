/*
 * Shows stock as a ring with a legend, summed in memory from rows that are fetched once per load.
 * loadData stores the reply in rows_ and calls groupData, which records the chosen measure and
 * grouping, refreshes grouping_ through groupStockRows and rebuilds the body. The buttons in that
 * body call groupData again, so a changed choice needs no request. Legend and ring read grouping_
 * by the same index, which keeps names, colours and slices matched.
 */
#include "forms/home/block/block_stock.h"
#include "forms/report/stock/stock_query_form.h"

#include "forms/form_stand_ins.h"
#include "forms/home/block/block_parts.h"
#include "model/home_model.h"
#include "util/home_theme.h"
#include "util/env.h"
#include "util/pub_function.h"
#include "util/state_notify.h"
#include "widgets/button/ex_icon_button.h"
#include "widgets/list/tap_box.h"
#include "widgets/paint/decorated_box.h"
#include "widgets/routes/form_routes.h"
#include "widgets/routes/routes.h"
#include "widgets/text/super_rich_text.h"

#include <QChart>
#include <QHBoxLayout>
#include <QHash>
#include <QPieSeries>
#include <QPieSlice>
#include <QPointer>
#include <QVBoxLayout>
#include <algorithm>

// Adds the rows up by name in one pass: rows A 5, B 9, A 7 give A 12, B 9 and a total of 21. A
// missing name falls under the empty name and a missing amount adds 0. Any classType but "class"
// groups by warehouse, any totalType but "qty" sums stockTotal.
StockGrouping groupStockRows(const QList<StockRatioData> &rows, const QString &totalType, const QString &classType) {
    StockGrouping out;
    const bool byClass = classType == QLatin1String("class");
    const bool byQty = totalType == QLatin1String("qty");
    // Name to index in out.groups. The indexes hold only until the sort below moves the groups.
    QHash<QString, qsizetype> at;
    at.reserve(64);
    for (const StockRatioData &r : rows) {
        const QString key = (byClass ? r.className : r.whseName).value_or(QString());
        auto it = at.constFind(key);
        if (it == at.constEnd()) {
            it = at.insert(key, out.groups.size());
            out.groups.append(StockGroup{.name = key});
        }
        out.groups[*it].value += byQty ? r.stockQty.value_or(0) : r.stockTotal.value_or(0);
    }
    // Summed before the cut, so shares refer to the whole stock: twelve groups of 10 give 120, and
    // the ten that stay add up to about 83 %.
    for (const StockGroup &g : out.groups)
        out.total += g.value;
    // Largest first; equal values keep the order of first appearance.
    std::stable_sort(out.groups.begin(), out.groups.end(),
                     [](const StockGroup &a, const StockGroup &b) { return a.value > b.value; });
    if (out.groups.size() > 10)
        out.groups.resize(10);
    return out;
}

BlockStockRatio::BlockStockRatio(QWidget *parent) : HomeBlockState(parent) { BlockParts::followLook(this); }

QCoro::Task<> BlockStockRatio::loadData() {
    countLoad();
    QPointer<BlockStockRatio> self(this);
    // Numbers this load, so that a late reply to an earlier one can be told apart after the await.
    const int gen = ++generation_;
    auto loading = HomeModel::stockRatio();
    std::optional<QList<StockRatioData>> rows = co_await loading;
    // The widget may have been deleted during the await, so self is tested before its member is
    // read. An overtaken load or one without a result leaves the shown data alone.
    if (!self || gen != self->generation_ || !rows)
        co_return;
    self->rows_ = std::move(*rows);
    // Each load shows amounts by class again.
    self->groupData(QStringLiteral("total"), QStringLiteral("class"));
}

// An argument left out keeps the current choice, so a button can change one without knowing the
// other.
void BlockStockRatio::groupData(std::optional<QString> totalType, std::optional<QString> classType) {
    if (totalType)
        totalType_ = *totalType;
    if (classType)
        classType_ = *classType;
    // Starts from rows_ again, since grouping_ no longer holds the groups after the tenth.
    grouping_ = groupStockRows(rows_, totalType_, classType_);
    rebuild();
}

// Entry i belongs to group i. Values of 300 and 0 give 300 and 1, so the empty group still gets a
// thin slice. A total of 0 gives no sections.
QList<double> BlockStockRatio::showingSections() const {
    QList<double> out;
    if (grouping_.total == 0)
        return out;
    for (const StockGroup &g : grouping_.groups)
        out.append(g.value == 0 ? 1 : g.value);
    return out;
}

// i must be a valid group index. A value of 30 in a total of 120 gives a share of 25; a total of 0
// is caught first because it would be the divisor.
QString BlockStockRatio::legendText(int i) const {
    const StockGroup &g = grouping_.groups.at(i);
    const QString share = grouping_.total == 0 ? QStringLiteral("0") : roundToTotal(g.value / grouping_.total * 100);
    return roundToTotal(g.value) + QStringLiteral(" (") + share + QStringLiteral("%)");
}

void BlockStockRatio::tapCard() {
    if (!ENV::isDesktopApp) {
        (void)Routes::inst().toNamed(QStringLiteral("StockQueryPage"));
        return;
    }
    auto opening = FormRoutes::newTab(new StockQueryForm(), QStringLiteral("StockQueryForm"));
    Q_UNUSED(opening);
}

QWidget *BlockStockRatio::buildBody() {
    auto *body = new QWidget;
    auto *col = BlockParts::column(body, 6);
    col->addWidget(BlockParts::title(QStringLiteral("库存分布")));

    auto *inner = new QWidget;
    auto *row = new QHBoxLayout(inner);
    row->setContentsMargins(0, 0, 0, 0);
    auto *legend = new QWidget;
    auto *ll = BlockParts::column(legend, 4);
    for (int i = 0; i < grouping_.groups.size(); ++i) {
        const QColor colour = HomeColor::stockPalette(i);
        auto *line = new QHBoxLayout;
        line->setSpacing(10);
        auto *square = new QWidget;
        square->setFixedSize(12, 12);
        square->setAutoFillBackground(true);
        QPalette pal = square->palette();
        pal.setColor(QPalette::Window, colour);
        square->setPalette(pal);
        line->addWidget(square);
        line->addWidget(new SuperRichText({}, grouping_.groups[i].name,
                                          {.style = TextStyle{.fontSize = 12, .fontWeight = 700, .color = colour},
                                           .maxLines = 1, .overflow = TextOverflow::ellipsis, .softWrap = false}),
                        1);
        ll->addLayout(line);
        auto *value = textView(legendText(i), TST::caption());
        value->setObjectName(QStringLiteral("stockLegend"));
        // Lines the value up with the name above it: the square's 12 plus the spacing of 10 put
        // the name at 22.
        value->setContentsMargins(25, 0, 0, 0);
        ll->addWidget(value);
    }
    ll->addStretch(1);
    // With the width hint ignored, the stretch factors 3 and 2 divide the row, and a long name
    // cannot push the ring aside.
    legend->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    row->addWidget(legend, 3);

    auto *right = new QWidget;
    auto *rl = BlockParts::column(right, 2);
    auto choice = [this](const QString &text, bool chosen, std::function<void()> pick) {
        auto *b = new ExIconButton({.text = textView(text, chosen ? TextStyle{.fontSize = 13, .fontWeight = 700,
                                                                              .color = HomeColor::stockChosen()}
                                                                  : TST::body()),
                                    .onPressed = std::move(pick)});
        b->setObjectName(QStringLiteral("stockChoice"));
        b->setProperty("choice", text);
        return b;
    };
    auto *top = new QHBoxLayout;
    top->addWidget(choice(QStringLiteral("大类"), classType_ == QLatin1String("class"),
                          [this] { groupData(std::nullopt, QStringLiteral("class")); }));
    top->addWidget(choice(QStringLiteral("仓库"), classType_ == QLatin1String("stock"),
                          [this] { groupData(std::nullopt, QStringLiteral("stock")); }));
    rl->addLayout(top);
    // Tests the rows, not the total: rows that sum to 0 still get a chart, only without slices.
    // Without rows a space as high as the chart view keeps the two button lines apart.
    if (!rows_.isEmpty()) {
        auto *chart = new QChart;
        auto *pie = new QPieSeries;
        pie->setPieSize(0.95);
        // Both sizes are fractions of the plot area, so the ring is (0.95 - 0.55) / 2 = 0.2 of it
        // thick.
        pie->setHoleSize(0.55);
        const QList<double> sections = showingSections();
        for (int i = 0; i < sections.size(); ++i) {
            auto *slice = pie->append(QString(), sections[i]);
            slice->setColor(HomeColor::stockPalette(i));
            // The gap between sections: a border in the card's colour.
            slice->setBorderColor(ThemeColor::card());
            slice->setBorderWidth(2);
        }
        chart->addSeries(pie);
        QWidget *view = BlockParts::chartView(chart, 150, QStringLiteral("stockRing"));
        view->setFixedHeight(160);
        rl->addWidget(view);
    } else {
        rl->addSpacing(160);
    }
    auto *bottom = new QHBoxLayout;
    bottom->addWidget(choice(QStringLiteral("金额"), totalType_ == QLatin1String("total"),
                             [this] { groupData(QStringLiteral("total")); }));
    bottom->addWidget(choice(QStringLiteral("数量"), totalType_ == QLatin1String("qty"),
                             [this] { groupData(QStringLiteral("qty")); }));
    rl->addLayout(bottom);
    right->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    row->addWidget(right, 2);

    auto *tap = new TapBox(BlockParts::card(inner), {.onPressed = [this] { tapCard(); }, .radius = Radii::all(9), .shade = false});
    tap->setObjectName(QStringLiteral("stockCard"));
    col->addWidget(tap);
    return body;
}
