// The sales and collection trend chart of a year of days (366 rows: both
// curves with their shadows, the axes and the "MM-dd" labels) built and
// rendered into 1600 × 200, beside a plain QPainter drawing the same curves as
// QPainterPaths into the same image; and, on the large firm's sandbox (about
// 229,000 bills, made once outside the timing), the trend's page of 20 days and
// a year's staff performance list, beside the customer list's page 1.
#include "entity/home/sale_trend_entity.h"
#include "clock/clock.h"
#include "forms/report/finance/sale_trend_form.h"
#include "forms/report/report_charts.h"
#include "util/report_chart_theme.h"
#include "util/theme.h"
#include "sandbox_bills.h"

#include <QApplication>
#include <QChart>
#include <QChartView>
#include <QImage>
#include <QPainter>
#include <benchmark/benchmark.h>
#include <memory>

#include "bench_large_sandbox.h"

namespace {

using Pair = QPair<QString, QString>;

constexpr int kWidth = 1600, kHeight = 200;

// A year of days, newest first as the service sends them, with figures that rise and fall.
const QList<SaleTrendData> &yearOfDays() {
    static const QList<SaleTrendData> rows = [] {
        QList<SaleTrendData> out;
        const QDate today = Clock::today();
        quint32 seed = 12345;
        const auto next = [&seed] {
            seed = seed * 1103515245u + 12345u;
            return double((seed >> 8) % 10000) / 10000.0;
        };
        for (int i = 0; i < 366; ++i) {
            SaleTrendData r;
            r.id = i + 1;
            r.date = today.addDays(-i).toString(Qt::ISODate);
            r.saleTotal = std::round((8000 + 6000 * std::sin(i / 9.0) + 3000 * next()) * 100) / 100;
            r.cashMoney = std::round((5000 + 4000 * std::cos(i / 13.0) + 2000 * next()) * 100) / 100;
            out << r;
        }
        return out;
    }();
    return rows;
}

QImage &canvas() {
    static QImage image(kWidth, kHeight, QImage::Format_ARGB32_Premultiplied);
    return image;
}

// The form's chart, built, laid out and rendered as its last animation frame shows it.
void BM_TrendChartYear(benchmark::State &state) {
    const QList<SaleTrendData> &rows = yearOfDays();
    QImage &image = canvas();
    for (auto _ : state) {
        image.fill(ThemeColor::background());
        std::unique_ptr<QChartView> view(SaleTrendForm::trendChart(rows, false, false));
        view->setAttribute(Qt::WA_DontShowOnScreen);
        view->resize(kWidth, kHeight);
        view->show();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
        static_cast<QWidget *>(view.get())->render(&image); // the widget, not the scene alone
        benchmark::DoNotOptimize(image.constBits());
    }
    state.counters["points"] = double(rows.size() * 2);
}
BENCHMARK(BM_TrendChartYear)->Unit(benchmark::kMillisecond)->MinTime(1);

// The peer: the same two curves as paths, the axis lines and the same labels,
// painted straight into the image; with and without the painted shadows.
void peer(benchmark::State &state, bool shadows) {
    const QList<SaleTrendData> &rows = yearOfDays();
    QImage &image = canvas();
    QFont font;
    font.setPointSizeF(11 * 72.0 / 96);
    for (auto _ : state) {
        image.fill(ThemeColor::background());
        QPainter p(&image);
        p.setRenderHint(QPainter::Antialiasing);
        p.setFont(font);
        const QFontMetrics fm(font);
        const QRectF plot(50, 8, kWidth - 58, kHeight - 8 - 18 - 8);
        double top = 1;
        for (const SaleTrendData &r : rows)
            top = std::max({top, r.saleTotal.value_or(0), r.cashMoney.value_or(0)});
        const double xStep = plot.width() / std::max<qsizetype>(1, rows.size() - 1);
        QList<QPointF> sales, cash;
        for (int i = 0; i < rows.size(); ++i) {
            sales << QPointF(plot.left() + i * xStep, plot.bottom() - rows[i].saleTotal.value_or(0) / top * plot.height());
            cash << QPointF(plot.left() + i * xStep, plot.bottom() - rows[i].cashMoney.value_or(0) / top * plot.height());
        }
        const QPainterPath salesPath = ReportCharts::curvePath(sales), cashPath = ReportCharts::curvePath(cash);
        if (shadows)
            p.drawImage(QRectF(0, 0, kWidth, kHeight),
                        ReportCharts::lineShadow({salesPath, cashPath}, image.size(), ThemeColor::shadow(), 2, 10));
        p.setPen(QPen(ReportChartColor::axisEdge(), 1));
        p.drawLine(plot.bottomLeft(), plot.topLeft());
        p.drawLine(plot.bottomLeft(), plot.bottomRight());
        p.setBrush(Qt::NoBrush);
        p.setPen(QPen(RGB::primary, 2));
        p.drawPath(salesPath);
        p.setPen(QPen(ReportChartColor::collections(), 2));
        p.drawPath(cashPath);
        p.setPen(ThemeColor::text());
        for (int k = 0; k <= 5; ++k) {
            const QString label = QString::number(top * k / 5, 'f', 0);
            p.drawText(QPointF(plot.left() - 4 - fm.horizontalAdvance(label), plot.bottom() - plot.height() * k / 5 + fm.ascent() / 2.0), label);
        }
        for (double x : SaleTrendForm::labelPositions(int(rows.size()))) {
            const QString label = SaleTrendForm::axisLabel(rows, x, false);
            p.drawText(QPointF(plot.left() + x * xStep - fm.horizontalAdvance(label) / 2.0, plot.bottom() + 4 + fm.ascent()),
                       label);
        }
        p.end();
        benchmark::DoNotOptimize(image.constBits());
    }
}
void BM_PeerPainterCurves(benchmark::State &state) { peer(state, false); }
void BM_PeerPainterCurvesShadowed(benchmark::State &state) { peer(state, true); }
BENCHMARK(BM_PeerPainterCurves)->Unit(benchmark::kMillisecond)->MinTime(1);
BENCHMARK(BM_PeerPainterCurvesShadowed)->Unit(benchmark::kMillisecond)->MinTime(1);

// The trend's pages of 20 days: the first, and one half a year back.
void BM_SaleTrendDays(benchmark::State &state) {
    dispatchRounds(state, get(QStringLiteral("home/block/sale_trend"), {Pair("date_type", "day"),
                                                                        Pair("page", QString::number(state.range(0))),
                                                                        Pair("page_size", "20")}));
}
BENCHMARK(BM_SaleTrendDays)->Arg(1)->Arg(10)->Unit(benchmark::kMillisecond)->MinTime(1);

void BM_PerformanceYear(benchmark::State &state) {
    const QString from = Clock::today().addDays(-365).startOfDay().toString("yyyy-MM-dd HH:mm:ss.zzz");
    const QString to = QDateTime(Clock::today(), QTime(23, 59, 59)).toString("yyyy-MM-dd HH:mm:ss.zzz");
    dispatchRounds(state,
        get(QStringLiteral("report/performance/list"),
            {Pair("page", "1"), Pair("page_size", "50"), Pair("start_time", from), Pair("end_time", to),
             Pair("desc", "sale_total")}),
        state.range(0) != 0);
}
BENCHMARK(BM_PerformanceYear)->ArgName("afterEdit")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->MinTime(1);

// The peer of the sandbox figures: the landed customer list, page 1.
void BM_CustomerListPage1(benchmark::State &state) {
    dispatchRounds(state, get(QStringLiteral("base/customer/list"), {Pair("page", "1"), Pair("page_size", "50")}));
}
BENCHMARK(BM_CustomerListPage1)->Unit(benchmark::kMillisecond)->MinTime(1);

} // namespace

int main(int argc, char **argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
