#include "forms/report/report_charts.h"

#include "util/report_chart_theme.h"
#include "util/theme.h"
#include "widgets/paint/decorated_box.h"
#include "widgets/text/super_rich_text.h"

#include <QChart>
#include <QEasingCurve>
#include <QGraphicsLayout>
#include <QChartView>
#include <QPieSeries>
#include <QPieSlice>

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

QChartView *ReportCharts::chartView(QChart *chart, const QString &name) {
    auto *view = new QChartView(chart);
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
    box->setAttribute(Qt::WA_TransparentForMouseEvents);
    box->setObjectName(name);
    box->hide();
    return box;
}

void ReportCharts::setTipText(DecoratedBox *tip, const QString &text) {
    if (auto *t = tip->findChild<SuperRichText *>())
        t->setText(text);
    tip->adjustSize();
}

ReportCharts::RingChart::RingChart(int size, double hole, double thickness, QWidget *parent) : QWidget(parent) {
    setFixedSize(size, size);
    QChart *chart = ReportCharts::plainChart(150);
    // A ring redrawn while its slices animate crashes the charts library: rings change at once.
    chart->setAnimationOptions(QChart::NoAnimation);
    series_ = new QPieSeries;
    const double outer = hole + thickness;
    series_->setPieSize(std::min(1.0, 2 * outer / size));
    series_->setHoleSize(std::min(1.0, 2 * hole / size));
    chart->addSeries(series_);
    view_ = ReportCharts::chartView(chart, QStringLiteral("ringChart"));
    view_->setParent(this);
    view_->setAttribute(Qt::WA_TransparentForMouseEvents);
    view_->setGeometry(rect());
    centre_ = new SuperRichText({}, QString(), {.style = TST::bodyBold(), .textAlign = Qt::AlignHCenter, .softWrap = false},
                                this);
    centre_->setObjectName(QStringLiteral("ringCentre"));
    centre_->setAttribute(Qt::WA_TransparentForMouseEvents);
    centre_->hide();
}

void ReportCharts::RingChart::setSections(const QList<RingSection> &sections) {
    series_->clear();
    for (const ReportCharts::RingSection &s : sections) {
        if (!(s.value > 0))
            continue;
        auto *slice = series_->append(QString(), s.value);
        slice->setColor(s.colour);
        // The ground's colour between the sections.
        slice->setBorderColor(ThemeColor::background());
        slice->setBorderWidth(3);
    }
}

void ReportCharts::RingChart::setCentre(const QString &text, const QColor &colour) {
    TextStyle style = TST::bodyBold();
    style.color = colour;
    delete centre_;
    centre_ = new SuperRichText({}, text, {.style = style, .textAlign = Qt::AlignHCenter, .softWrap = false}, this);
    centre_->setObjectName(QStringLiteral("ringCentre"));
    centre_->setAttribute(Qt::WA_TransparentForMouseEvents);
    centre_->setVisible(!text.isEmpty());
    placeCentre();
}

int ReportCharts::RingChart::sectionCount() const { return series_->count(); }

QList<double> ReportCharts::RingChart::sectionValues() const {
    QList<double> out;
    for (QPieSlice *s : series_->slices())
        out << s->value();
    return out;
}

void ReportCharts::RingChart::resizeEvent(QResizeEvent *e) {
    QWidget::resizeEvent(e);
    view_->setGeometry(rect());
    placeCentre();
}

void ReportCharts::RingChart::placeCentre() {
    centre_->adjustSize();
    const QSize s = centre_->sizeHint();
    centre_->setGeometry((width() - s.width()) / 2, (height() - s.height()) / 2, s.width(), s.height());
    centre_->raise();
}
