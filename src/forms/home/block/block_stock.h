#pragma once

#include "entity/home/stock_ratio_entity.h"
#include "forms/home/block/home_block_state.h"

#include <QList>
#include <QString>
#include <optional>

class QWidget;

struct StockGroup {
    QString name;
    double value = 0;
    bool operator==(const StockGroup &) const = default;
};

struct StockGrouping {
    QList<StockGroup> groups; // largest first, ten at most
    double total = 0;         // of every group, also those cut off
};

// The rows summed by class name ("class") or warehouse name ("stock"), of
// their value ("total") or quantity ("qty").
StockGrouping groupStockRows(const QList<StockRatioData> &rows, const QString &totalType, const QString &classType);

// "库存分布": the stock value or quantity by goods class or warehouse, as a ring.
class BlockStockRatio : public HomeBlockState {
    Q_OBJECT
public:
    explicit BlockStockRatio(QWidget *parent = nullptr);
    QCoro::Task<> loadData() override;
    // Regroups on the client (no request) with the given measure and grouping.
    void groupData(std::optional<QString> totalType = std::nullopt, std::optional<QString> classType = std::nullopt);
    QString totalType() const { return totalType_; }
    QString classType() const { return classType_; }
    const StockGrouping &grouping() const { return grouping_; }
    const QList<StockRatioData> &rows() const { return rows_; }
    // The values the ring divides its circle among: a group of 0 counts 1.
    QList<double> showingSections() const;
    void tapCard();
    // A group's legend text: value and share of the total.
    QString legendText(int i) const;

protected:
    QWidget *buildBody() override;

private:
    QList<StockRatioData> rows_;
    QString totalType_ = QStringLiteral("total");
    QString classType_ = QStringLiteral("class");
    StockGrouping grouping_;
    int generation_ = 0;
};
