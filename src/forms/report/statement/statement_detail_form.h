#pragma once

#include "entity/report/statement_list_entity.h"
#include "forms/report/report_frame.h"
#include "model/statement_model.h"

#include <memory>
#include <qcoro/qcorotask.h>

class ExCheckBox;
class ExIconButton;
class SuperRichText;
class TwoDateSelector;

// One partner's statement of account: the period, the goods lines switch,
// the four summary figures, the bills oldest first with the balance after
// each (double-click opens one), print and "分享到Excel" of what is shown.
class StatementDetailForm : public ReportFrame {
    Q_OBJECT
public:
    explicit StatementDetailForm(const StatementListData &partner, QWidget *parent = nullptr);

    // Opens the statement of a partner as the tab "StatementDetailForm", titled name + "对账明细".
    static QCoro::Task<> open(StatementListData partner);

    StatementModel &model() { return *stm_; }
    int partnerType() const { return type_; }
    FormGridController *gridController() const { return controller(); }
    TwoDateSelector *dates() const { return dates_; }
    ExCheckBox *goodsSwitch() const { return goods_; }
    QWidget *exportButton() const { return export_; }
    // The summary texts, left to right, as shown.
    QStringList summaryTexts() const;
    // The print's header lines of the figures now held.
    QStringList printLines() const;
    // The rows of the workbook over the grid's: the partner and period, the summary as shown.
    QList<QVariantList> exportLead() const;

    static FormGridColumns buildColumns(const QString &payLabel = QStringLiteral("收款"));

private:
    QCoro::Task<QList<FormRecord>> loadPage(int page, int pageSize);
    void redraw();
    void openRow(const MosraRowPtr &row);

    std::unique_ptr<StatementModel> stm_;
    int type_;
    double balance_ = 0; // the partner's debt after the rows loaded so far
    TwoDateSelector *dates_ = nullptr;
    ExCheckBox *goods_ = nullptr;
    QWidget *export_ = nullptr;
    QList<SuperRichText *> summary_;
};
