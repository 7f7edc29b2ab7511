#pragma once

#include "entity/report/statement_list_entity.h"
#include "model/statement_model.h"
#include "widgets/grid/form_grid/form_grid.h"

#include <QWidget>
#include <memory>
#include <qcoro/qcorotask.h>

class ExCheckBox;
class ExIconButton;
class SuperRichText;
class TwoDateSelector;

// One partner's statement of account: the period, the goods lines switch,
// the four summary figures, the bills (double-click opens one), print and
// "分享到Excel".
class StatementDetailForm : public QWidget {
    Q_OBJECT
public:
    explicit StatementDetailForm(const StatementListData &partner, QWidget *parent = nullptr);

    // Opens the statement of a partner as the tab "StatementDetailForm", titled name + "对账明细".
    static QCoro::Task<> open(StatementListData partner);

    StatementModel &model() { return *stm_; }
    int partnerType() const { return type_; }
    FormGridController *gridController() const { return gridCtrl_; }
    FormGrid *grid() const { return grid_; }
    TwoDateSelector *dates() const { return dates_; }
    ExCheckBox *goodsSwitch() const { return goods_; }
    QWidget *exportButton() const { return export_; }
    // The summary texts, left to right, as shown.
    QStringList summaryTexts() const;
    // The print's header lines of the figures now held.
    QStringList printLines() const;

    static FormGridColumns buildColumns();

private:
    QCoro::Task<QList<FormRecord>> loadPage(int page, int pageSize);
    void reload();
    void redraw();
    void openRow(const MosraRowPtr &row);

    std::unique_ptr<StatementModel> stm_;
    int type_;
    FormGridController *gridCtrl_;
    FormGridColumns tabCols_;
    FormGrid *grid_ = nullptr;
    TwoDateSelector *dates_ = nullptr;
    ExCheckBox *goods_ = nullptr;
    QWidget *export_ = nullptr;
    QList<SuperRichText *> summary_;
};
