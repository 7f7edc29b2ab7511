/*
 * Supplies the column layout, title row, card frame and chart styling from which the dashboard
 * blocks assemble their bodies. The builders hand back new objects that the caller fills or places
 * in its own layout. followLook instead ties a block to the refreshHomePage notice, on which the
 * block restyles itself.
 */
#include "forms/home/block/block_parts.h"

#include "forms/home/block/home_block_state.h"
#include "util/state_notify.h"
#include "util/theme.h"
#include "widgets/paint/decorated_box.h"
#include "widgets/text/super_rich_text.h"

#include <QChart>
#include <QChartView>
#include <QEasingCurve>
#include <QHBoxLayout>
#include <QVBoxLayout>

QVBoxLayout *BlockParts::column(QWidget *w, int spacing) {
    auto *l = new QVBoxLayout(w);
    l->setContentsMargins(0, 0, 0, 0);
    l->setSpacing(spacing);
    return l;
}

QWidget *BlockParts::title(const QString &text) {
    auto *t = textView(text, TST::contentBold());
    t->setObjectName(QStringLiteral("blockTitle"));
    return t;
}

QHBoxLayout *BlockParts::head(const QString &text, QWidget *tabs) {
    auto *h = new QHBoxLayout;
    h->setContentsMargins(0, 0, 0, 0);
    // The stretch of 1 gives the title the spare width, which pushes the tabs to the right edge.
    h->addWidget(title(text), 1);
    if (tabs)
        h->addWidget(tabs);
    return h;
}

QWidget *BlockParts::card(QWidget *inner) {
    BoxDecoration d;
    d.color = ThemeColor::card();
    d.radius = Radii::all(9);
    d.shadows = {BoxShadow{.blurRadius = 5}};
    // A press on the card goes on to what holds it (the tap box of a card that opens a report).
    return new DecoratedBox(inner, {.decoration = d, .padding = Insets::all(10), .margin = Insets::all(2),
                                    .takesPresses = false});
}

QWidget *BlockParts::chartView(QChart *chart, int animationMs, const QString &name) {
    chart->legend()->hide();
    chart->setBackgroundVisible(false);
    chart->setPlotAreaBackgroundVisible(false);
    chart->setMargins(QMargins(0, 0, 0, 0));
    chart->setAnimationOptions(QChart::SeriesAnimations);
    chart->setAnimationDuration(animationMs);
    chart->setAnimationEasingCurve(QEasingCurve::Linear);
    // The view takes ownership of the chart, so a caller must not delete it or put it in a second
    // view.
    auto *view = new QChartView(chart);
    view->setRenderHint(QPainter::Antialiasing);
    view->setFrameShape(QFrame::NoFrame);
    view->setBackgroundBrush(ThemeColor::card());
    // Presses pass through to the widget behind, so a tap box around the chart still gets them.
    view->setAttribute(Qt::WA_TransparentForMouseEvents);
    view->setObjectName(name);
    return view;
}

void BlockParts::followLook(HomeBlockState *block) {
    StateNotify::inst().listen(QStringLiteral("refreshHomePage"), block, [block](const QVariant &) { block->restyle(); });
}
