#pragma once

#include <QColor>
#include <QImage>
#include <QList>
#include <QPainterPath>
#include <QPointF>
#include <QWidget>

class QBarSeries;
class QChart;
class QChartView;
class SuperRichText;
class DecoratedBox;

// What the trend and staff reports draw their charts with.
namespace ReportCharts {

// A chart without legend, background or margins, its series animated linearly.
QChart *plainChart(int animationMs);
// The chart in a view of the ground behind it, antialiased, without frame; the
// axes' lines are drawn again over the series, where rods would cover them.
QChartView *chartView(QChart *chart, const QString &name);
// The dark box of a chart's tooltip: white centred text of 13, margin 10.
DecoratedBox *tipBox(QWidget *parent, const QString &name);
void setTipText(DecoratedBox *tip, const QString &text);

// A smooth curve through the points in order (a cubic between each two, its
// tangents from the neighbours), as a spline series draws them.
QPainterPath curvePath(const QList<QPointF> &points);

// A soft shadow of lines: the paths stroked `width` wide in `colour` and blurred
// as far as `blurRadius` reaches (a painted shadow, no graphics effect). It is
// worked out at half resolution, where a blur loses nothing: draw the image
// stretched over a rect of `size`.
QImage lineShadow(const QList<QPainterPath> &paths, QSize size, const QColor &colour, double width, double blurRadius);

// Grouped bars drawn as rods `rod` wide, `gap` apart in a group, whatever the
// plot's width: the series' bar width follows the plot area, and a pen of the
// `ground` colour (what lies behind the chart) keeps the rods apart.
void keepRodWidth(QChart *chart, QBarSeries *series, int groups, double rod, double gap, const QColor &ground);

struct RingSection {
    double value = 0;
    QColor colour;
};

// A ring in a square box: one section per value above 0 (a share not above 0
// cannot be drawn), `thickness` wide around a hole of radius `hole`, sections
// `gap` apart, clockwise from the top; a text centred over the hole. Painted in
// one pass: a chart series per section cost more than the whole page.
class RingChart : public QWidget {
    Q_OBJECT
public:
    RingChart(int size, double hole, double thickness, QWidget *parent = nullptr);

    void setSections(const QList<RingSection> &sections);
    // Empty: no centre text.
    void setCentre(const QString &text, const QColor &colour);
    int sectionCount() const { return int(sections_.size()); }
    QList<double> sectionValues() const;
    SuperRichText *centreLabel() const { return centre_; }

protected:
    void paintEvent(QPaintEvent *e) override;
    void resizeEvent(QResizeEvent *e) override;

private:
    void placeCentre();

    double hole_;
    double thickness_;
    QList<RingSection> sections_;
    double sum_ = 0;
    SuperRichText *centre_;
};

} // namespace ReportCharts
