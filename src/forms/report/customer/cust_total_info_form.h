#pragma once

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
class CustTotalInfoForm : public QWidget {
    Q_OBJECT
public:
    explicit CustTotalInfoForm(CustTotalInfoFormArgs args, QWidget *parent = nullptr);

    // Opens it as the tab "CustTotalInfoForm" titled name + "销售详情".
    static QCoro::Task<> open(CustTotalInfoForm *form);

    const CustTotalInfoFormArgs &args() const { return args_; }
    FormGridController *gridController() const { return gridCtrl_; }
    FormGrid *grid() const { return grid_; }
    const std::optional<CustSaleInfoData> &info() const { return info_; }
    bool infoLoaded() const { return infoLoaded_; }
    // The figures' texts as shown, label → value.
    QList<std::pair<QString, QString>> figures() const;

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
    FormGridColumns tabCols_;
    FormGridController *gridCtrl_;
    FormGrid *grid_ = nullptr;
    QHBoxLayout *figureRow_ = nullptr;
};
