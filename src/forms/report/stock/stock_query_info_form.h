#pragma once

#include "entity/report/stock_info_entity.h"
#include "forms/report/report_frame.h"

#include <QDate>
#include <QList>
#include <QString>
#include <QWidget>
#include <optional>
#include <qcoro/qcorotask.h>

class FormGrid;
class MouseResizeWidget;
class QVBoxLayout;

// What the stock of one goods shows, worked out from its record.
namespace stock_info {
// The rows of the stock grid: per warehouse (only the chosen one unless 0),
// per SKU, per batch or serial number; `shown` gets the optional columns the
// rows need ("color_name", "size_name", "sn") and those the goods' tracking
// shows or hides ("batch_code", "prod_date", "exp_date", "exp_days").
QList<FormRecord> stockRows(const StockInfoData &info, int whseId, const QDate &today,
                            QHash<QString, bool> *shown = nullptr);
// Whole days from today to the expiry date; none without a date.
std::optional<int> expiryDays(const QString &expDate, const QDate &today);
// "余N天", "过期N天", "已到期"; empty without a count.
QString expiryNote(std::optional<int> days);
// The two lines of the limit block (a line only for a limit that is set; an
// upper limit of 0 is none), with the overstock and shortage marked "┋".
QStringList limitLines(const StockInfoData &info, int whseId);
// The stock price of the chosen warehouse (0: all), or `previous` when no entry has it.
double stockPrice(const StockInfoData &info, int whseId, double previous);
// The left panel's width after a drag: at least 200, at most the width less 200, the upper bound winning.
double panelWidth(double width, double delta, double available);
// Asks the new cost price of the goods in the warehouse (offering `cost`) and
// posts the adjustment; true once posted. Refused without the cost right, and
// with all warehouses in view; the offer confirmed as it stands posts nothing.
QCoro::Task<bool> askAdjustCost(int goodsId, int whseId, QString whseName, double cost);
} // namespace stock_info

// "库存详情": the stock of one goods over its warehouses, by SKU, batch and
// serial number, its limits and its ledger; the cost price of one warehouse
// is adjusted from here.
class StockQueryInfoForm : public ReportFrame {
    Q_OBJECT
public:
    StockQueryInfoForm(int goodsId, int whseId = 0, QWidget *parent = nullptr);

    // Opens the form in a tab (titled by the module without a title); every opener goes through here.
    static QCoro::Task<> open(int goodsId, int whseId, std::optional<QString> title = std::nullopt);

    int goodsId() const { return goodsId_; }
    int whseId() const { return whseId_; }
    const QString &whseName() const { return whseName_; }
    std::optional<int> highlight() const { return highlight_; }
    double stockPrice() const { return stockPrice_; }
    double panelWidth() const { return leftWidth_; }
    const StockInfoData &record() const { return info_; }
    FormGridController *stockController() const { return controller(); }
    FormGridController *billController() const { return billCtrl_; }
    FormGrid *stockGrid() const { return grid(); }
    FormGrid *billGrid() const { return billGrid_; }
    QWidget *costButton() const { return costButton_; }
    QList<QWidget *> cards() const { return cards_; }
    QWidget *distribution() const { return distribution_; }
    QWidget *limitBlock() const { return limitBlock_; }
    MouseResizeWidget *handle() const { return handle_; }

    // Runs the stock load again (after a change of warehouse or cost).
    QCoro::Task<> loadStock();
    // The stock load, then both grids.
    void reload() override;

private:
    void redraw();
    QWidget *buildHeader();
    QWidget *buildDistribution();
    QWidget *buildLimits();
    void pressCard(int index);
    void pressOutsideCards();
    void chooseAll();
    QCoro::Task<> adjustCost();
    void openBill(const MosraRowPtr &row);
    void layoutPanels();
    QCoro::Task<QList<FormRecord>> loadBills(int page, int pageSize);

    int goodsId_;
    int whseId_;
    QString whseName_ = QStringLiteral("全部仓库");
    std::optional<int> highlight_;
    double stockPrice_ = 0;
    double leftWidth_ = 620;
    StockInfoData info_;
    int loadGeneration_ = 0;

    QVBoxLayout *upperLayout_ = nullptr;
    QWidget *upper_ = nullptr;
    QWidget *costButton_ = nullptr;
    QWidget *distribution_ = nullptr;
    QWidget *limitBlock_ = nullptr;
    QList<QWidget *> cards_;
    QWidget *leftPanel_ = nullptr;
    MouseResizeWidget *handle_ = nullptr;
    FormGridController *billCtrl_;
    FormGrid *billGrid_ = nullptr;
};
