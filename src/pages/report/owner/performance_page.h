#pragma once

#include "entity/report/performance_entity.h"
#include "util/date_scope.h"

#include <QDateTime>
#include <QList>
#include <QPointer>
#include <QWidget>
#include <memory>
#include <optional>
#include <qcoro/qcorotask.h>

class DateScopePageSelector;
class ExIconButton;
class LazyList;
class PageController;
class PageView;
class SuperRichText;
namespace ReportCharts {
class RingChart;
struct RingSection;
}

// "员工业绩" in the phone layout: the staff ranked by one of six measures over
// a period, their number, the measure's total, a ring of shares and a card per
// member that opens his detail.
class PerformancePage : public QWidget {
    Q_OBJECT
public:
    static constexpr int kPeriods = 12;

    explicit PerformancePage(QWidget *parent = nullptr);
    ~PerformancePage() override;

    int measureIndex() const { return measure_; }
    bool ascending() const { return ascending_; }
    double total() const { return total_; }
    const QList<PerformanceData> &staffRows() const { return rows_; }
    const std::optional<QDateTime> &periodStart() const { return start_; }
    const std::optional<QDateTime> &periodEnd() const { return end_; }
    TimeScopeType scopeType() const { return scope_; }

    ExIconButton *measureButton() const { return measureButton_; }
    DateScopePageSelector *selector() const { return selector_; }
    SuperRichText *countText() const { return countText_; }
    SuperRichText *totalText() const { return totalText_; }
    ReportCharts::RingChart *ringChart() const { return ring_; }
    PageView *pageView() const { return pages_; }
    LazyList *staffList() const { return list_; }

    // The figure after the measure's title on a card: the profit signed, the others rounded.
    static QString measureValue(const PerformanceData &row, const QString &key);

    // The measure chosen from the sheet: the same one again turns the order, another starts largest first.
    void pickMeasure(int index);
    QCoro::Task<> chooseMeasure();
    void openRow(int index);

protected:
    void showEvent(QShowEvent *e) override;

private:
    QCoro::Task<> loadData();
    void choosePeriod(const QList<DatePeriod> &list, int index, TimeScopeType type);
    void refreshSummary();
    void rebuildPages();
    QWidget *buildCard(int index);

    int measure_ = 0;
    bool ascending_ = false;
    double total_ = 0;
    QList<PerformanceData> rows_;
    std::optional<QDateTime> start_, end_;
    TimeScopeType scope_ = TimeScopeType::scope;
    std::shared_ptr<QList<DatePeriod>> periods_;
    int periodIndex_ = 0;
    quint64 generation_ = 0;
    bool started_ = false;

    ExIconButton *measureButton_ = nullptr;
    SuperRichText *measureTitle_ = nullptr;
    DateScopePageSelector *selector_ = nullptr;
    SuperRichText *countText_ = nullptr, *totalText_ = nullptr;
    ReportCharts::RingChart *ring_ = nullptr;
    PageController *controller_ = nullptr;
    QWidget *pageSlot_ = nullptr;
    PageView *pages_ = nullptr;
    LazyList *list_ = nullptr; // always inside the page in sight
};
