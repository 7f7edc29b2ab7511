/*
 * Supplies the drawing parts of the report charts: smooth curves with a blurred shadow, bars of a
 * fixed pixel width, bare transparent charts and views, a tip box, and a ring painted by hand.
 * Paths from curvePath() can be handed to lineShadow(), which rasterises, blurs and tints them
 * into an image. A chart from plainChart() goes into chartView(), whose view draws the axis lines
 * once more on top. The ring keeps only the sections it can draw together with their sum, paints
 * from those two, and carries a centre label that is replaced on every change.
 */
#include "forms/report/report_charts.h"

#include "util/report_chart_theme.h"
#include "util/theme.h"
#include "widgets/paint/decorated_box.h"
#include "widgets/text/super_rich_text.h"

#include <QAbstractAxis>
#include <QBarSeries>
#include <QBarSet>
#include <QChart>
#include <QEasingCurve>
#include <QGraphicsLayout>
#include <QChartView>
#include <QPainter>
#include <QtMath>
#include <cmath>
#include <vector>

namespace report_charts {
namespace {

// One box blur of radius r along `count` lines of `length` values (zeros outside).
void boxBlurLines(uchar *data, int length, int count, qsizetype along, qsizetype across, int r, std::vector<int> &line) {
    const int span = 2 * r + 1;
    line.resize(size_t(length));
    for (int l = 0; l < count; ++l) {
        uchar *at = data + l * across;
        // The line is copied first because results are written in place, and the sum still needs
        // the old values behind the current position.
        for (int i = 0; i < length; ++i)
            line[size_t(i)] = at[i * along];
        // Starts with the first r values; the loop adds value r at position 0, which completes the
        // first window.
        int sum = 0;
        for (int i = 0; i < std::min(r, length); ++i)
            sum += line[size_t(i)];
        for (int i = 0; i < length; ++i) {
            if (i + r < length)
                sum += line[size_t(i + r)];
            if (i - r - 1 >= 0)
                sum -= line[size_t(i - r - 1)];
            at[i * along] = uchar((sum + span / 2) / span);
        }
    }
}

// A chart view that draws the axes' lines again over the series.
class EdgedChartView : public QChartView {
public:
    using QChartView::QChartView;

protected:
    // The foreground is painted after the scene's items, so bars or lines touching the plot's edge
    // do not cover the axis line. Hidden axes and axes with their line switched off stay undrawn.
    void drawForeground(QPainter *p, const QRectF &rect) override {
        QChartView::drawForeground(p, rect);
        const QRectF plot = chart()->plotArea();
        for (QAbstractAxis *axis : chart()->axes()) {
            if (!axis->isVisible() || !axis->isLineVisible())
                continue;
            p->setPen(axis->linePen());
            switch (axis->alignment()) {
            case Qt::AlignBottom: p->drawLine(plot.bottomLeft(), plot.bottomRight()); break;
            case Qt::AlignLeft: p->drawLine(plot.topLeft(), plot.bottomLeft()); break;
            case Qt::AlignTop: p->drawLine(plot.topLeft(), plot.topRight()); break;
            case Qt::AlignRight: p->drawLine(plot.topRight(), plot.bottomRight()); break;
            default: break;
            }
        }
    }
};

} // namespace
} // namespace report_charts

// Joins the points with cubic pieces that pass through every one of them, each piece bent by the
// neighbours on both sides. At the ends the missing neighbour is the end point itself. For (0,0),
// (6,6), (12,0) the first piece has control points (1,1) and (4,6). The curve can dip a little
// below a flat run just before a rise. A single point gives a path that draws nothing.
QPainterPath ReportCharts::curvePath(const QList<QPointF> &points) {
    QPainterPath path;
    if (points.isEmpty())
        return path;
    path.moveTo(points.first());
    const qsizetype n = points.size();
    for (qsizetype i = 0; i + 1 < n; ++i) {
        const QPointF &p0 = points[std::max<qsizetype>(0, i - 1)], &p1 = points[i], &p2 = points[i + 1],
                      &p3 = points[std::min(n - 1, i + 2)];
        path.cubicTo(p1 + (p2 - p0) / 6, p2 - (p3 - p1) / 6, p2);
    }
    return path;
}

// The image comes back at half the given size, rounded up, so the caller has to stretch it over
// the full area. Working at half scale leaves a quarter of the pixels to blur.
QImage ReportCharts::lineShadow(const QList<QPainterPath> &paths, QSize size, const QColor &colour, double width,
                                double blurRadius) {
    if (size.isEmpty())
        return {};
    constexpr double kScale = 0.5;
    const QSize small(int(std::ceil(size.width() * kScale)), int(std::ceil(size.height() * kScale)));
    QImage alpha(small, QImage::Format_Alpha8);
    alpha.fill(0);
    {
        // The painter lives in its own block so that it has finished with the image before the raw
        // bytes are changed below.
        QPainter p(&alpha);
        p.setRenderHint(QPainter::Antialiasing);
        // Paths and pen width stay in full-size units; the painter shrinks them.
        p.scale(kScale, kScale);
        p.setPen(QPen(Qt::black, width, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        p.setBrush(Qt::NoBrush);
        for (const QPainterPath &path : paths)
            p.drawPath(path);
    }
    // A blur radius reaches as a Gaussian of sigma 0.577 r + 0.5 does; three box
    // passes of radius k make one of sigma² = ((2k + 1)² − 1) / 4.
    const double sigma = (blurRadius * 0.57735 + 0.5) * kScale;
    // Solves the formula above for k. A blur radius of 10 gives a sigma of about 3.14 at half
    // scale, k of about 2.68, and so r = 3. At least 1 is used, so a tiny radius still softens the
    // line.
    const int r = std::max(1, int(std::lround((std::sqrt(4 * sigma * sigma + 1) - 1) / 2)));
    std::vector<int> line;
    uchar *bits = alpha.bits();
    // Rows may be padded, so the step from one row to the next is the stride and not the width.
    const qsizetype stride = alpha.bytesPerLine();
    for (int pass = 0; pass < 3; ++pass) {
        report_charts::boxBlurLines(bits, small.width(), small.height(), 1, stride, r, line);
        report_charts::boxBlurLines(bits, small.height(), small.width(), stride, 1, r, line);
    }
    QImage out(small, QImage::Format_ARGB32_Premultiplied);
    const int ca = colour.alpha(), cr = colour.red(), cg = colour.green(), cb = colour.blue();
    for (int y = 0; y < small.height(); ++y) {
        const uchar *a = alpha.constScanLine(y);
        auto *o = reinterpret_cast<QRgb *>(out.scanLine(y));
        for (int x = 0; x < small.width(); ++x) {
            // The mask and the colour's own alpha multiply, and the premultiplied format needs
            // each channel scaled by the result: mask 255 with alpha 128 gives k = 128, and a red
            // of 200 is stored as 100.
            const int k = a[x] * ca / 255;
            o[x] = qRgba(cr * k / 255, cg * k / 255, cb * k / 255, k);
        }
    }
    return out;
}

// Qt takes the bar width as a fraction of a category's slot, so the fraction is worked out again
// whenever the plot area changes. With 600 pixels for 6 groups, two sets, rod 12 and gap 4, it is
// 2 * 16 / 100 = 0.32. The sets must already be in the series, as the pens are given out once.
void ReportCharts::keepRodWidth(QChart *chart, QBarSeries *series, int groups, double rod, double gap,
                                const QColor &ground) {
    for (QBarSet *set : series->barSets()) {
        // The outline in the ground's colour covers half a gap inside each edge, so a bar 16 wide
        // shows a rod of 12.
        QPen pen(ground, gap);
        pen.setJoinStyle(Qt::MiterJoin);
        set->setPen(pen);
    }
    const auto fit = [chart, series, groups, rod, gap] {
        const double slot = chart->plotArea().width() / std::max(1, groups);
        // Before the first layout the plot has no width, and the division would fail. The cap of 1
        // keeps crowded groups within their slots.
        if (slot > 0)
            series->setBarWidth(std::min(1.0, series->count() * (rod + gap) / slot));
    };
    // The series is the context, so the connection goes away with it.
    QObject::connect(chart, &QChart::plotAreaChanged, series, fit);
    fit();
}

// The chart has no parent; it belongs to the caller until a view takes it. Both the chart's
// margins and its layout's are cleared, since either would keep the plot off the edge.
QChart *ReportCharts::plainChart(int animationMs) {
    auto *chart = new QChart;
    chart->legend()->hide();
    chart->setBackgroundVisible(false);
    chart->setPlotAreaBackgroundVisible(false);
    chart->setMargins(QMargins(0, 0, 0, 0));
    chart->layout()->setContentsMargins(0, 0, 0, 0);
    chart->setBackgroundRoundness(0);
    chart->setAnimationOptions(QChart::SeriesAnimations);
    chart->setAnimationDuration(animationMs);
    chart->setAnimationEasingCurve(QEasingCurve::Linear);
    return chart;
}

// The view takes ownership of the chart. Frame, scene brush and viewport are all made clear so
// that the card behind shows through.
QChartView *ReportCharts::chartView(QChart *chart, const QString &name) {
    auto *view = new report_charts::EdgedChartView(chart);
    view->setRenderHint(QPainter::Antialiasing);
    view->setFrameShape(QFrame::NoFrame);
    view->setBackgroundBrush(Qt::NoBrush);
    view->setStyleSheet(QStringLiteral("background: transparent"));
    view->viewport()->setAutoFillBackground(false);
    view->setObjectName(name);
    return view;
}

DecoratedBox *ReportCharts::tipBox(QWidget *parent, const QString &name) {
    auto *text = new SuperRichText({}, QString(), {.style = TextStyle{.fontSize = 13, .color = QColor(Qt::white)},
                                                   .textAlign = Qt::AlignHCenter, .softWrap = false});
    text->setObjectName(name + QStringLiteral("Text"));
    BoxDecoration d;
    d.color = ReportChartColor::tipBackground();
    d.radius = Radii::all(4);
    auto *box = new DecoratedBox(text, {.decoration = d, .padding = Insets::all(10)}, parent);
    // Without this a tip under the cursor would take the mouse events from the chart below it.
    box->setAttribute(Qt::WA_TransparentForMouseEvents);
    box->setObjectName(name);
    box->hide();
    return box;
}

void ReportCharts::setTipText(DecoratedBox *tip, const QString &text) {
    if (auto *t = tip->findChild<SuperRichText *>())
        t->setText(text);
    // Resizes the box to its new text; showing and placing it is left to the caller.
    tip->adjustSize();
}

// hole is the inner radius and thickness the width of the band. Neither is scaled to size, so a
// size of at least twice their sum leaves room for the whole ring.
ReportCharts::RingChart::RingChart(int size, double hole, double thickness, QWidget *parent)
    : QWidget(parent), hole_(hole), thickness_(thickness) {
    setFixedSize(size, size);
    setAttribute(Qt::WA_TransparentForMouseEvents);
    centre_ = new SuperRichText({}, QString(), {.style = TST::bodyBold(), .textAlign = Qt::AlignHCenter, .softWrap = false},
                                this);
    centre_->setObjectName(QStringLiteral("ringCentre"));
    centre_->setAttribute(Qt::WA_TransparentForMouseEvents);
    centre_->hide();
}

void ReportCharts::RingChart::setSections(const QList<RingSection> &sections) {
    sections_.clear();
    sum_ = 0;
    for (const ReportCharts::RingSection &s : sections) {
        // Written as a negated comparison so that NaN is dropped along with zero and negative
        // values. Positions in sections_ can therefore differ from those in the caller's list.
        if (!(s.value > 0) || !std::isfinite(s.value))
            continue;
        sections_.append(s);
        sum_ += s.value;
    }
    update();
}

void ReportCharts::RingChart::paintEvent(QPaintEvent *) {
    // Finite values can still add up to infinity, which would spoil every angle.
    if (sections_.isEmpty() || !(sum_ > 0) || !std::isfinite(sum_))
        return;
    // Sections kGap apart, and the band kGap / 2 narrower at both edges, left
    // unpainted: whatever lies behind (a card in either theme) shows through.
    constexpr double kGap = 3;
    const QPointF c = QRectF(rect()).center();
    const double outer = hole_ + thickness_ - kGap / 2, inner = hole_ + kGap / 2;
    if (outer <= inner)
        return;
    const QRectF outerBox(c.x() - outer, c.y() - outer, 2 * outer, 2 * outer);
    const QRectF innerBox(c.x() - inner, c.y() - inner, 2 * inner, 2 * inner);
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    // A lone section is a closed ring without a gap. The path's default odd-even fill leaves the
    // inner circle open.
    if (sections_.size() == 1) {
        QPainterPath ring;
        ring.addEllipse(outerBox);
        ring.addEllipse(innerBox);
        p.setBrush(sections_.first().colour);
        p.drawPath(ring);
        return;
    }
    // Each section's straight edges run half a gap from its radius, so the
    // angle they take off is wider at the inner arc than at the outer one. A
    // section too narrow for the whole gap (a ring of 200 staff) gives up
    // space, keeping at least half its width, rather than vanishing.
    // Angles clockwise from twelve o'clock; Qt's run counter-clockwise from three.
    double done = 0;
    for (const ReportCharts::RingSection &s : sections_) {
        // Both ends come from the running sum, so one section ends exactly where the next begins
        // and rounding does not build up.
        const double from = 360 * done / sum_;
        done += s.value;
        const double to = 360 * done / sum_;
        // One of 200 equal sections spans 1.8 degrees, about 1.6 pixels at an inner radius of
        // 51.5; it gives up 0.4 on each side instead of 1.5.
        const double half = std::min(kGap / 2, qDegreesToRadians(to - from) * inner / 4);
        const double offOuter = qRadiansToDegrees(std::asin(half / outer));
        const double offInner = qRadiansToDegrees(std::asin(half / inner));
        const double o1 = from + offOuter, o2 = to - offOuter, i1 = from + offInner, i2 = to - offInner;
        if (i2 <= i1)
            continue;
        QPainterPath section;
        section.arcMoveTo(outerBox, 90 - o1);
        // The outer arc runs clockwise, hence the negative sweep, and the inner one runs back.
        // arcTo() adds the straight edge between them, and closing the path adds the other.
        section.arcTo(outerBox, 90 - o1, o1 - o2);
        section.arcTo(innerBox, 90 - i2, i2 - i1);
        section.closeSubpath();
        p.setBrush(s.colour);
        p.drawPath(section);
    }
}

// The label is deleted and made anew to carry the colour, so pointers to it must not be kept.
// Empty text hides it.
void ReportCharts::RingChart::setCentre(const QString &text, const QColor &colour) {
    TextStyle style = TST::bodyBold();
    style.color = colour;
    delete centre_;
    centre_ = new SuperRichText({}, text, {.style = style, .textAlign = Qt::AlignHCenter, .softWrap = false}, this);
    centre_->setObjectName(QStringLiteral("ringCentre"));
    centre_->setAttribute(Qt::WA_TransparentForMouseEvents);
    centre_->setVisible(!text.isEmpty());
    // A text change causes no resize event, so the new label has to be placed here.
    placeCentre();
}

// Gives the values that are drawn, in drawing order, without those setSections() dropped.
QList<double> ReportCharts::RingChart::sectionValues() const {
    QList<double> out;
    out.reserve(sections_.size());
    for (const ReportCharts::RingSection &s : sections_)
        out << s.value;
    return out;
}

void ReportCharts::RingChart::resizeEvent(QResizeEvent *e) {
    QWidget::resizeEvent(e);
    placeCentre();
}

void ReportCharts::RingChart::placeCentre() {
    centre_->adjustSize();
    const QSize s = centre_->sizeHint();
    centre_->setGeometry((width() - s.width()) / 2, (height() - s.height()) / 2, s.width(), s.height());
    centre_->raise();
}
