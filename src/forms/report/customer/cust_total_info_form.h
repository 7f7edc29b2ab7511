#pragma once

#include "forms/report/report_frame.h"
#include "model/cust_total_model.h"
#include "widgets/grid/form_grid/form_grid_controller.h"

#include <QWidget>
#include <qcoro/qcorotask.h>

class FormGrid;
class QHBoxLayout;

struct CustTotalInfoFormArgs {
    int tpId = 0;
    std::optional<QString> tel;
    std::optional<QString> name;
    std::optional<QString> img;
    std::optional<QDateTime> startTime; // none: no lower bound
    std::optional<QDateTime> endTime;
};

// One customer's sales over a period: six figures over the customer's sales
// and returns; a double click opens a bill with the loaded ones as previous/next.
class CustTotalInfoForm : public ReportFrame {
    Q_OBJECT
public:
    explicit CustTotalInfoForm(CustTotalInfoFormArgs args, QWidget *parent = nullptr);

    // Opens it as the tab "CustTotalInfoForm" titled name + "销售详情".
    static QCoro::Task<> open(CustTotalInfoForm *form);

    const CustTotalInfoFormArgs &args() const { return args_; }
    FormGridController *gridController() const { return controller(); }
    const std::optional<CustSaleInfoData> &info() const { return info_; }
    bool infoLoaded() const { return infoLoaded_; }
    // The figures' texts as shown, label → value.
    QList<std::pair<QString, QString>> figures() const;

    // The figures and the bills again.
    void reload() override;

private:
    QCoro::Task<> loadInfo();
    QCoro::Task<QList<FormRecord>> loadPage(int page, int pageSize);
    void openRow(const MosraRowPtr &row);
    FormGridColumns buildColumns() const;
    void rebuildFigures();

    CustTotalInfoFormArgs args_;
    CustTotalModel model_;
    std::optional<CustSaleInfoData> info_;
    bool infoLoaded_ = false;
    int infoAsked_ = 0;
    QHBoxLayout *figureRow_ = nullptr;
};
