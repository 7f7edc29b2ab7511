#pragma once

#include "entity/home/sale_trend_entity.h"
#include "forms/report/report_frame.h"

#include <qcoro/qcorotask.h>

class QChartView;
class QHBoxLayout;
class SuperRichText;
class TextTabBar;

// "销售回款趋势": sales and collections per day or month as two running totals,
// two curves and a grid; a double click opens the bills of the row's period.
class SaleTrendForm : public ReportFrame {
    Q_OBJECT
public:
    explicit SaleTrendForm(QWidget *parent = nullptr);

    static constexpr const char *kLayoutKey = "sale_trend_form";

    const QString &periodKind() const { return kind_; }
    double salesTotal() const { return salesTotal_; }
    double collectionsTotal() const { return cashTotal_; }
    const QList<SaleTrendData> &loadedRows() const { return rows_; }
    FormGridController *gridController() const { return controller(); }
    TextTabBar *tabBar() const { return tabs_; }
    QChartView *lineChart() const { return chart_; }
    SuperRichText *salesText() const { return salesText_; }
    SuperRichText *collectionsText() const { return cashText_; }
    SuperRichText *periodText() const { return periodText_; }

    // The bottom label of the row at x: its day, or its month's first day, as "MM-dd".
    static QString axisLabel(const QList<SaleTrendData> &rows, double x, bool monthly);
    // The x of every bottom label: one every rows ÷ 10.
    static QList<double> labelPositions(int rows);
    // The two curves of the rows, their shadows and their labels (what the form
    // shows); without animation it is drawn as it ends at once.
    static QChartView *trendChart(const QList<SaleTrendData> &rows, bool monthly, bool animate = true);

    void choose(int tab);
    // The bills of a row's period: sales ("S"), or collections ("P") from the 回款金额 column.
    void openRow(const MosraRowPtr &row, const MosraColumnPtr &column);

private:
    QCoro::Task<QList<FormRecord>> loadPage(int page, int pageSize);
    void refreshTrendLine(const QList<SaleTrendData> &page);
    void rebuildHead();
    void rebuildChart();

    QString kind_ = QStringLiteral("day");
    quint64 kindGeneration_ = 0;
    double salesTotal_ = 0, cashTotal_ = 0;
    QList<SaleTrendData> rows_;
    TextTabBar *tabs_ = nullptr;
    SuperRichText *periodText_ = nullptr, *salesText_ = nullptr, *cashText_ = nullptr;
    QWidget *chartPanel_ = nullptr;
    QChartView *chart_ = nullptr;
};
