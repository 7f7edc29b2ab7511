#pragma once

#include "entity/report/performance_entity.h"
#include "forms/report/report_frame.h"

#include <QDateTime>
#include <QWidget>
#include <optional>
#include <qcoro/qcorotask.h>

class DateScopeCombo;
class ExIconButton;
class SuperRichText;
namespace ReportCharts {
class RingChart;
}

struct PerformanceMeasure {
    QString title;
    QString tips;
    QString key;
};

// "员工业绩统计": the staff ranked by a chosen measure over a period, with the
// number of staff, the measure's total and a ring of each member's share; a
// double click opens the member's detail.
class PerformanceForm : public ReportFrame {
    Q_OBJECT
public:
    explicit PerformanceForm(QWidget *parent = nullptr);

    static constexpr const char *kLayoutKey = "performance_form";
    static const QList<PerformanceMeasure> measures;

    int measureIndex() const { return measure_; }
    bool ascending() const { return ascending_; }
    double total() const { return total_; }
    const QList<PerformanceData> &staffRows() const { return rows_; }
    const std::optional<QDateTime> &periodStart() const { return start_; }
    const std::optional<QDateTime> &periodEnd() const { return end_; }
    FormGridController *gridController() const { return controller(); }
    DateScopeCombo *dateCombo() const { return dates_; }
    ExIconButton *measureButton() const { return measureButton_; }
    SuperRichText *countText() const { return countText_; }
    SuperRichText *totalText() const { return totalText_; }
    ReportCharts::RingChart *ringChart() const { return ring_; }

    // Each member's share of the total (1 each when the total is 0).
    static QList<double> shares(const QList<PerformanceData> &rows, const QString &key, double total);
    static double valueOf(const PerformanceData &row, const QString &key);

    // One entry of the measure sheet: "销售" + title over the tips; on the chosen one the hint to turn the order.
    static QWidget *measureEntry(int index, int chosen);

    QCoro::Task<> chooseMeasure();
    // The measure chosen from the list: another one sorts largest first, the same one again turns the order.
    void pickMeasure(int index);
    void openRow(const MosraRowPtr &row);

private:
    QCoro::Task<QList<FormRecord>> loadPage(int page, int pageSize);
    void refreshSummary();

    int measure_ = 0;
    bool ascending_ = false;
    double total_ = 0;
    QList<PerformanceData> rows_;
    std::optional<QDateTime> start_, end_;
    DateScopeCombo *dates_ = nullptr;
    ExIconButton *measureButton_ = nullptr;
    SuperRichText *measureTitle_ = nullptr;
    SuperRichText *countText_ = nullptr, *totalText_ = nullptr;
    ReportCharts::RingChart *ring_ = nullptr;
};
