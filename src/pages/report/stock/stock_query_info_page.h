#pragma once

#include "entity/report/stock_history_entity.h"
#include "entity/report/stock_info_entity.h"
#include "util/linked_map.h"
#include "util/state_page/list_page_state.h"

#include <QDate>
#include <QList>
#include <QString>
#include <QStringList>
#include <optional>

class ExIconButton;

// One group of the SKU summary: a spec, colour or size with its stock.
struct StockSkuGroup {
    QString name;
    double unitRate = 0;
    double qty = 0;    // in units of the spec for a spec group
    double amount = 0;
    QString detail;    // marked text: ┋ normal, ║ due, ▓ expired
    bool operator==(const StockSkuGroup &) const = default;
};

// "库存详情" in the phone layout: one goods' cost, stock and value, its
// warehouses as tiles that narrow the view, the stock by spec, colour or size
// with batches and serial numbers, its limits and the searchable ledger. With
// one warehouse chosen, the cost price is set from here.
class StockQueryInfoPage : public ListPageState<StockHistoryData> {
    Q_OBJECT
public:
    static constexpr int kPageSize = 20;

    explicit StockQueryInfoPage(int goodsId, std::optional<int> whseId = std::nullopt, QWidget *parent = nullptr);

    int goodsId() const { return goodsId_; }
    int whseId() const { return whseId_; }
    const QString &whseName() const { return whseName_; }
    std::optional<int> highlight() const { return highlight_; }
    double averageCost() const { return averageCost_; }
    const StockInfoData &record() const { return info_; }
    const LinkedMap<int, StockSkuGroup> &skuSummary() const { return summary_; }
    const QString &searchText() const { return search_; }
    // Loads of the record answered so far.
    int infoLoads() const { return infoLoads_; }

    QWidget *goodsRow() const { return goodsRow_; }
    QWidget *costButton() const { return costButton_; }
    QWidget *distribution() const { return distribution_; }
    QWidget *tileArea() const { return tileArea_; }
    QList<QWidget *> tiles() const { return tiles_; }
    QWidget *summaryBlock() const { return summaryBlock_; }
    QWidget *warnBlock() const { return warnBlock_; }
    ExIconButton *searchButton() const { return searchButton_; }

    // Every warehouse's SKU rows merged by spec, colour and size (batch goods
    // keep a row per warehouse), first-seen order.
    static QList<StockInfoDataWhseListDetail> mergeWarehouses(const StockInfoData &info);
    // The groups of the rows in view; none when the goods has nothing to group by.
    static std::optional<LinkedMap<int, StockSkuGroup>> groupSkus(const StockInfoData &info,
                                                                  const QList<StockInfoDataWhseListDetail> &rows,
                                                                  const QDate &today);
    // The lines one after the other, each but the empty and "\n" ones followed by "，".
    static QString joinChildStr(const QStringList &lines);
    // "库存上限：…" and "库存下限：…" with the overstock or shortage marked "┋";
    // only the limits given, an upper limit of 0 being none.
    static QStringList warnLines(const StockInfoData &info, int whseId);

    // Runs the record's load (at the start and after a cost change).
    QCoro::Task<> loadStockInfo();

protected:
    QWidget *title() override;
    QCoro::Task<> initialData() override;
    QCoro::Task<std::optional<QList<StockHistoryData>>> loadPageData(int page) override;
    QWidget *buildListHead() override;
    QWidget *buildListFirstWidget() override;
    QWidget *buildItem(int index) override;
    QWidget *buildListItem(int index, const StockHistoryData &row) override;

private:
    // The rows in view and the average cost for a warehouse (0: all); false
    // when the record does not hold the warehouse (the page then closes).
    bool buildSkuList(int whseId);
    void redraw();
    void fillHead();
    QWidget *buildFirst();
    QWidget *buildDistribution();
    QWidget *buildSummary();
    QWidget *buildWarn();
    QWidget *buildLedgerHead();
    void pressTile(int index);
    void pressOutsideTiles();
    void chooseAll();
    void reloadLedger();
    void closePage();
    QCoro::Task<> adjustCost();
    QCoro::Task<> askSearch();
    void openGoods();

    int goodsId_;
    int whseId_;
    QString whseName_ = QStringLiteral("全部仓库");
    std::optional<int> highlight_;
    double averageCost_ = 0;
    StockInfoData info_;
    bool loaded_ = false;
    bool closing_ = false;
    QList<StockInfoDataWhseListDetail> allRows_;
    QList<StockInfoDataWhseListDetail> rowsInView_;
    LinkedMap<int, StockSkuGroup> summary_;
    QString search_;
    int infoGeneration_ = 0;
    int infoLoads_ = 0;

    QWidget *headBox_ = nullptr;
    QWidget *firstBox_ = nullptr;
    QWidget *goodsRow_ = nullptr;
    QWidget *costButton_ = nullptr;
    QWidget *distribution_ = nullptr;
    QWidget *tileArea_ = nullptr;
    QList<QWidget *> tiles_;
    QWidget *summaryBlock_ = nullptr;
    QWidget *warnBlock_ = nullptr;
    ExIconButton *searchButton_ = nullptr;
};
