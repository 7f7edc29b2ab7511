#pragma once

#include "entity/home/sale_trend_entity.h"
#include "util/paged_query.h"

#include <QList>
#include <QWidget>
#include <optional>
#include <qcoro/qcorotask.h>

class LazyList;
class ListFooter;
class QChartView;
class SuperRichText;
class TextTabBar;

// "销售回款趋势" in the phone layout: running sales and collections over the
// loaded days or months, their two curves and the rows, paged; an amount opens
// the bills behind it.
class SaleTrendPage : public QWidget {
    Q_OBJECT
public:
    explicit SaleTrendPage(QWidget *parent = nullptr);

    const QString &periodKind() const { return kind_; }
    const QList<SaleTrendData> &loadedRows() const { return rows_; }
    double salesTotal() const { return salesTotal_; }
    double collectionsTotal() const { return cashTotal_; }
    const PagedQuery &paging() const { return paging_; }

    TextTabBar *tabBar() const { return tabs_; }
    SuperRichText *salesText() const { return salesText_; }
    SuperRichText *collectionsText() const { return cashText_; }
    QChartView *lineChart() const { return chart_; }
    LazyList *listView() const { return list_; }
    ListFooter *footer() const { return footer_; }

    // The two curves over the rows in loading order: the last row at x = 0, the
    // first at the far right; a view to be sized by its holder.
    static QChartView *trendChart(const QList<SaleTrendData> &rows);
    // The period of row `row` ("day" or "month"); none without a readable date.
    static std::optional<std::pair<QDateTime, QDateTime>> periodOf(const SaleTrendData &row, const QString &kind);

    // A reload of `kind`, or (reBuild false) the next page of the kind loaded.
    QCoro::Task<> loadSaleData(QString kind, bool reBuild = true);
    void openDetail(int row, const QString &type);

protected:
    void showEvent(QShowEvent *e) override;

private:
    void rebuildHead();
    void rebuildChart();
    QWidget *buildRow(int index);
    void listenScroll();

    QString kind_ = QStringLiteral("day");
    PagedQuery paging_; // its page size follows the period kind
    QList<SaleTrendData> rows_;
    double salesTotal_ = 0, cashTotal_ = 0;
    bool started_ = false;

    TextTabBar *tabs_ = nullptr;
    SuperRichText *salesText_ = nullptr, *cashText_ = nullptr;
    QWidget *chartPanel_ = nullptr;
    QChartView *chart_ = nullptr;
    LazyList *list_ = nullptr;
    ListFooter *footer_ = nullptr;
};
