#pragma once

#include "entity/base/shop_list_entity.h"
#include "forms/report/report_frame.h"
#include "widgets/grid/form_grid/form_grid_controller.h"
#include "widgets/routes/route_args.h"

#include <QDateTime>
#include <QWidget>
#include <qcoro/qcorotask.h>

class DateScopeCombo;
class FinanceModel;
class FormGrid;
class MenuButton;
class QHBoxLayout;
class QLabel;

// "利润表" (income, expense, profit) or, under any other title, the balance
// view (assets, liabilities, owner's equity) of one shop and period; an
// amount opens its subject's ledger. The frame's grid is the left one.
class FinanceForm : public ReportFrame {
    Q_OBJECT
public:
    static constexpr int kPageSize = 50;

    // `moduleArgs`: the arguments the module opened with, handed on to the ledgers.
    explicit FinanceForm(QString title, RouteArgs moduleArgs = std::nullopt, QWidget *parent = nullptr);

    bool isProfit() const { return title_ == QStringLiteral("利润表"); }
    FinanceModel *model() const { return model_; }
    FormGrid *leftGrid() const { return grid(); }
    FormGrid *rightGrid() const { return grid2_; }
    FormGridController *leftController() const { return controller(); }
    FormGridController *rightController() const { return gridCtrl2_; }
    MenuButton *shopMenu() const { return shopMenu_; }
    DateScopeCombo *dates() const { return dates_; }
    QWidget *headline() const { return headline_; }
    int shopIndex() const { return shopIndex_; }
    const QList<ShopListData> &shops() const { return shops_; }
    // The rows the print button prints under the left grid's columns.
    QList<MosraRowPtr> printRows() const;

    // Asks the figures again, then both grids show them.
    void reload() override;

private:
    QCoro::Task<QList<FormRecord>> leftPage(int page, int pageSize);
    QCoro::Task<> start();
    QCoro::Task<> query();
    QList<FormRecord> recordsOf(bool left) const;
    void rebuildShopMenu();
    void rebuildHeadline();
    void openRow(const MosraRowPtr &row);
    int chosenShopId() const;

    QString title_;
    RouteArgs moduleArgs_;
    FormGridColumns tabCols_;
    FormGridController *gridCtrl2_;
    FinanceModel *model_;
    FormGrid *grid2_ = nullptr;
    QDateTime start_, end_;
    int shopIndex_ = 0;
    QList<ShopListData> shops_;
    QWidget *headline_ = nullptr;
    MenuButton *shopMenu_ = nullptr;
    QWidget *shopSlot_ = nullptr;
    QWidget *headlineSlot_ = nullptr;
    DateScopeCombo *dates_ = nullptr;
};
