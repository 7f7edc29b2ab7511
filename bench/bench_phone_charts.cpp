// The phone sales trend after its 12th page of 30 days (360 points per curve):
// the two curves built and the chart rendered into 390 × 200, beside QPainter
// stroking the same curves as paths into the same image; and a staff ring of
// 200 members built and rendered, beside the same ring as a chart pie.
#include "bench_main.h"
#include "forms/report/report_charts.h"
#include "pages/report/sale_trend/sale_trend_page.h"
#include "util/report_chart_theme.h"

#include <QApplication>
#include <QChart>
#include <QChartView>
#include <QDate>
#include <QImage>
#include <QPainter>
#include <QPainterPath>
#include <QPieSeries>
#include <QPieSlice>
#include <benchmark/benchmark.h>
#include <cmath>

namespace {

// Rows run newest first: row 0 is the fixed day 2026-03-16 and row 359 lies 359 days before it.
// Date and amounts come from the index alone, so each run plots the same curves.
QList<SaleTrendData> days360() {
    QList<SaleTrendData> rows;
    const QDate today(2026, 3, 16);
    for (int i = 0; i < 360; ++i) {
        SaleTrendData r;
        r.date = today.addDays(-i).toString(Qt::ISODate);
        // The swing and the stepped part keep sales between 2,000 and 16,700, so no point falls
        // below the axis; row 0 gives 8,000 here and 12,000 of cash.
        r.saleTotal = 8000 + 6000 * std::sin(i * 0.37) + (i % 7) * 450;
        r.cashMoney = 7000 + 5000 * std::cos(i * 0.29) + (i % 5) * 380;
        rows.append(r);
    }
    return rows;
}

// Rows and image are made once, outside the timed loop; building the view, laying it out,
// rendering and deleting it all count.
void chartAfterTwelvePages(benchmark::State &state) {
    const QList<SaleTrendData> rows = days360();
    QImage image(390, 200, QImage::Format_ARGB32_Premultiplied);
    for (auto _ : state) {
        QChartView *view = SaleTrendPage::trendChart(rows);
        // The frame the curves end on: the animation's last.
        view->chart()->setAnimationOptions(QChart::NoAnimation);
        // Lets show() polish and lay out the widget without a window appearing on the desktop.
        view->setAttribute(Qt::WA_DontShowOnScreen);
        view->resize(390, 200);
        view->show();
        // The image is reused, so the last round's curves must be wiped before this one is drawn.
        image.fill(Qt::white);
        QPainter p(&image);
        view->render(&p);
        p.end();
        delete view;
        benchmark::DoNotOptimize(image.constBits());
    }
}

// A curve through the points as cubic pieces, as a spline draws it.
QPainterPath curveOf(const QList<QPointF> &points) {
    // Both control points sit a third of the way in, each at the height of its own end, so the
    // curve leaves and enters every point level and does not overshoot between two. From (0,10) to
    // (3,40) they are (1,10) and (2,40).
    QPainterPath path;
    if (points.isEmpty())
        return path;
    path.moveTo(points.first());
    for (int i = 1; i < points.size(); ++i) {
        const QPointF a = points[i - 1], b = points[i];
        const double dx = (b.x() - a.x()) / 3;
        path.cubicTo(QPointF(a.x() + dx, a.y()), QPointF(b.x() - dx, b.y()), b);
    }
    return path;
}

void peerPainterPaths(benchmark::State &state) {
    const QList<SaleTrendData> rows = days360();
    QImage image(390, 200, QImage::Format_ARGB32_Premultiplied);
    for (auto _ : state) {
        // Starting at 1 keeps the divisions below from dividing by zero when all amounts are zero
        // or absent.
        double top = 1;
        for (const SaleTrendData &r : rows)
            top = std::max({top, r.saleTotal.value_or(0), r.cashMoney.value_or(0)});
        const QRectF plot(44, 30, 390 - 88, 200 - 60);
        QList<QPointF> sales, cash;
        const int last = int(rows.size()) - 1;
        // Walks from the oldest row to the newest so time runs left to right: row 359 lands at x =
        // 44, row 0 at x = 346. An amount equal to top lands at y = 30, zero at y = 170.
        for (int i = last; i >= 0; --i) {
            const double x = plot.left() + plot.width() * (last - i) / std::max(1, last);
            sales.append(QPointF(x, plot.bottom() - plot.height() * rows[i].saleTotal.value_or(0) / top));
            cash.append(QPointF(x, plot.bottom() - plot.height() * rows[i].cashMoney.value_or(0) / top));
        }
        image.fill(Qt::white);
        QPainter p(&image);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(QPen(QColor(0xFF716DA3), 2, Qt::SolidLine, Qt::RoundCap));
        p.drawPath(curveOf(sales));
        p.setPen(QPen(ReportChartColor::collections(), 2));
        p.drawPath(curveOf(cash));
        p.end();
        benchmark::DoNotOptimize(image.constBits());
    }
}

QList<ReportCharts::RingSection> staff200() {
    QList<ReportCharts::RingSection> sections;
    for (int i = 0; i < 200; ++i)
        sections.append({1.0 + (i % 13), ReportChartColor::palette(i)});
    return sections;
}

void staffRing200(benchmark::State &state) {
    const QList<ReportCharts::RingSection> sections = staff200();
    QImage image(100, 100, QImage::Format_ARGB32_Premultiplied);
    for (auto _ : state) {
        auto *ring = new ReportCharts::RingChart(100, 40, 10);
        ring->setSections(sections);
        ring->setAttribute(Qt::WA_DontShowOnScreen);
        ring->show();
        image.fill(Qt::white);
        QPainter p(&image);
        ring->render(&p);
        p.end();
        delete ring;
        benchmark::DoNotOptimize(image.constBits());
    }
}

// The same ring as a chart pie with a hole, a slice per member bordered in the
// ground's colour: how the ring was drawn before.
void peerChartsPie(benchmark::State &state) {
    const QList<ReportCharts::RingSection> sections = staff200();
    QImage image(100, 100, QImage::Format_ARGB32_Premultiplied);
    for (auto _ : state) {
        QChart *chart = ReportCharts::plainChart(150);
        // Without this the render could catch the slices partway through their opening animation.
        chart->setAnimationOptions(QChart::NoAnimation);
        auto *series = new QPieSeries;
        series->setPieSize(1.0);
        // Sizes are fractions of the plot area: a pie of 1.0 with a hole of 0.8 leaves a band a
        // tenth of the plot's side thick.
        series->setHoleSize(0.8);
        chart->addSeries(series);
        QChartView *view = ReportCharts::chartView(chart, QStringLiteral("peerRing"));
        QList<QPieSlice *> slices;
        for (const ReportCharts::RingSection &s : sections) {
            auto *slice = new QPieSlice(QString(), s.value);
            slice->setColor(s.colour);
            slice->setBorderColor(Qt::white);
            slice->setBorderWidth(3);
            slices.append(slice);
        }
        // One call adds all 200 slices as a single change to the series, which takes ownership of
        // them.
        series->append(slices);
        view->setAttribute(Qt::WA_DontShowOnScreen);
        view->resize(100, 100);
        view->show();
        image.fill(Qt::white);
        QPainter p(&image);
        view->render(&p);
        p.end();
        delete view;
        benchmark::DoNotOptimize(image.constBits());
    }
}

// Each pair shares the part of its name before the slash, so a filter on that part runs a chart
// together with its peer.
BENCHMARK(chartAfterTwelvePages)->Name("sale_trend_360/chart_built_and_rendered")->Unit(benchmark::kMillisecond);
BENCHMARK(peerPainterPaths)->Name("sale_trend_360/peer_painter_paths")->Unit(benchmark::kMillisecond);
BENCHMARK(staffRing200)->Name("staff_ring_200/built_and_rendered")->Unit(benchmark::kMillisecond);
BENCHMARK(peerChartsPie)->Name("staff_ring_200/peer_charts_pie")->Unit(benchmark::kMillisecond);

} // namespace

KELVO_WIDGET_BENCH_MAIN()
