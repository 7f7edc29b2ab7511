#pragma once

#include <QColor>
#include <QList>
#include <QWidget>

class QChart;
class QChartView;
class QPieSeries;
class SuperRichText;
class DecoratedBox;

// What the trend and staff reports draw their charts with.
namespace ReportCharts {

// A chart without legend, background or margins, its series animated linearly.
QChart *plainChart(int animationMs);
// The chart in a view of the ground behind it, antialiased, without frame.
QChartView *chartView(QChart *chart, const QString &name);
// The dark box of a chart's tooltip: white centred text of 13, margin 10.
DecoratedBox *tipBox(QWidget *parent, const QString &name);
void setTipText(DecoratedBox *tip, const QString &text);

struct RingSection {
    double value = 0;
    QColor colour;
};

// A ring in a square box: one section per value above 0 (a share not above 0
// cannot be drawn), `thickness` wide around a hole of radius `hole`, sections
// `gap` apart; a text centred over the hole.
class RingChart : public QWidget {
    Q_OBJECT
public:
    RingChart(int size, double hole, double thickness, QWidget *parent = nullptr);

    void setSections(const QList<RingSection> &sections);
    // Empty: no centre text.
    void setCentre(const QString &text, const QColor &colour);
    int sectionCount() const;
    QList<double> sectionValues() const;
    SuperRichText *centreLabel() const { return centre_; }
    QChartView *view() const { return view_; }

protected:
    void resizeEvent(QResizeEvent *e) override;

private:
    void placeCentre();

    QChartView *view_;
    QPieSeries *series_;
    SuperRichText *centre_;
};

} // namespace ReportCharts
